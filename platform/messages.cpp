#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>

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
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    default:
        return Answer::Cancel;
    }
}

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace platform
