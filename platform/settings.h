#pragma once
// The program's one settings file (Qt's "bdyuq" file under ~/.config); "bd.cfg"
// and the station file stay apart from it. Every window opens it here, so the
// organisation and application names are said once.
#include <QObject>
#include <QSettings>
#include <QString>

class QAction;

namespace platform {

// A handle on the settings file; changes are written when it goes out of scope.
QSettings ProgramSettings();

// An on/off choice of the operator's, kept in the settings file under its
// key; Changed tells every window's menu entry, so they stay in step.
class SettingChoice : public QObject {
    Q_OBJECT
public:
    explicit SettingChoice(QString key);
    bool Shown() const { return shown_; }
    void SetShown(bool shown);
    // A checkable menu entry that sets the choice and follows it.
    QAction* NewAction(const QString& text, const QString& objectName, const QString& toolTip, QObject* parent);

signals:
    void Changed(bool shown);

private:
    QString key_;
    bool shown_ = false;
};

}  // namespace platform
