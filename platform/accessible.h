#pragma once
// What a screen reader learns of the program beyond what Qt tells it by
// itself (captions, buddies, roles). Names of controls in .ui files are set
// there; these helpers are for controls made in code and for texts that
// change while the operator listens.
#include <QString>

class QLabel;
class QWidget;

namespace platform {

// Plain widgets shown as windows (the converter, the GPS window...) are
// windows to a screen reader, not unnamed fillers. Call before the first
// window is made.
void InstallWindowRoles();

// Names a control made in code, and describes it where its caption is terse.
void SetAccessible(QWidget* control, const QString& name, const QString& description = QString());

// A label that shows a result, an error or a status line: its accessible
// name becomes what it is (`what`, or the name it was given in its .ui file)
// followed by what it shows ("Azimuth result: 314.8°"), and a screen reader
// is told each time that changes, whoever set the text. Call once per label.
void AnnounceChanges(QLabel* label, const QString& what = QString());

// The name AnnounceChanges gives a label showing `text`.
QString AnnouncedName(const QString& what, const QString& text);

}  // namespace platform
