#include "platform/wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform {

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::ButtonText));
    // Lines break at blanks only: "Convert to D/M/S" must not end a line with "D/".
    QString caption = text();
    caption.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
    // "&" marks the Alt letter, underlined as on every other button.
    painter.drawText(contents, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

}  // namespace platform
