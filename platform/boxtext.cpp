#include "platform/boxtext.h"

#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace platform {

namespace {

constexpr char kHint[] = "designedHint";

QString Tooltip(const QLineEdit* box, const QString& text)
{
    const QString hint = box->property(kHint).toString();
    if (hint.isEmpty() || text.isEmpty())
        return text.isEmpty() ? hint : text;
    return text + QLatin1Char('\n') + hint;
}

}  // namespace

void ShowBoxText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
    box->setToolTip(Tooltip(box, box->text()));
}

void TooltipFollowsText(QLineEdit* box)
{
    if (!box->property(kHint).isValid())
        box->setProperty(kHint, box->toolTip());
    box->setToolTip(Tooltip(box, box->text()));
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box](const QString& text) { box->setToolTip(Tooltip(box, text)); });
}

QString CaptionOf(const QLabel* label)
{
    const QString text = label->text();
    QString caption;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;  // "&&" is one "&", "&L" is "L"
        caption += text[i];
    }
    return caption;
}

}  // namespace platform
