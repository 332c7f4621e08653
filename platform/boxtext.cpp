#include "platform/boxtext.h"

#include <QLineEdit>

namespace platform {

void ShowBoxText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
    box->setToolTip(box->text());
}

void TooltipFollowsText(QLineEdit* box)
{
    box->setToolTip(box->text());
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) { box->setToolTip(text); });
}

}  // namespace platform
