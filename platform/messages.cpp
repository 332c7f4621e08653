#include "platform/messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace platform {

namespace {
MessagePresenter& Presenter()
{
    static MessagePresenter presenter;
    return presenter;
}

void ShowBox(MessageKind kind, const QString& text)
{
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ApplicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    // Texts are shown as they are: a typed "<b>" in an error stays visible, double blanks stay double.
    box.setTextFormat(Qt::PlainText);
    // A box sized to a short text gets its title cut by the window manager
    // ("Be… ce"). QMessageBox fixes its own size, so widen it from inside its layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MinimumBoxWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}
}  // namespace

void SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }

QString ApplicationTitle() { return QStringLiteral("Bearing/Distance"); }

static void Present(MessageKind kind, const QString& text)
{
    if (Presenter())
        Presenter()(kind, text);
    else
        ShowBox(kind, text);
}

void ShowError(const QString& text) { Present(MessageKind::Error, text); }
void ShowNotice(const QString& text) { Present(MessageKind::Notice, text); }

namespace {
QuestionPresenter& Questioner()
{
    static QuestionPresenter presenter;
    return presenter;
}
}  // namespace

void SetQuestionPresenter(QuestionPresenter presenter) { Questioner() = std::move(presenter); }

Answer AskSaveDiscardCancel(const QString& text)
{
    if (Questioner())
        return Questioner()(text);
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // The style's captions carry no Alt letters.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    default:
        return Answer::Cancel;
    }
}

Answer AskOverwriteLoadCancel(const QString& text)
{
    if (Questioner())
        return Questioner()(text);
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* load = box.addButton(QStringLiteral("&Load the file as it is now"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return Answer::Save;
    if (box.clickedButton() == load)
        return Answer::Discard;
    return Answer::Cancel;
}

int MinimumBoxWidth(const QWidget& box)
{
    // The title bar's font is the window manager's; a bold one of the box's
    // size is a fair guess. Beside the title go the icon and the buttons.
    constexpr int kTitleBarExtras = 120;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
}

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace platform
