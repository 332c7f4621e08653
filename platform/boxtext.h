#pragma once
// Boxes the program fills are often narrower than their value ("-72.6851" in a
// 49-pixel box). Show the start of the text, where the sign is, and keep the
// whole value in the tooltip.
#include <QString>

class QLabel;
class QLineEdit;

namespace platform {

// Puts text into the box with the caret at the start and the whole text as tooltip.
void ShowBoxText(QLineEdit* box, const QString& text);

// Keeps the box's tooltip equal to its whole text, whoever changes it. A box
// that has a designed hint as its tooltip keeps it: the hint alone while the
// box is empty, under the value otherwise.
void TooltipFollowsText(QLineEdit* box);

// A caption as messages name its box: "&Latitude:" without its Alt-letter mark.
QString CaptionOf(const QLabel* label);

}  // namespace platform
