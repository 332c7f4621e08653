#pragma once
// Every message of the program reaches the user through one presenter: the
// error box for errors raised in handlers, and notices (such as help texts).
// Tests install their own presenter and read what would have been shown.
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

class QWidget;

namespace platform {

enum class MessageKind { Error, Notice };

// Thrown by an operation the user cancelled (platform/progress.h); it ends the
// handler quietly, with nothing to report.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("Cancelled") {}
};

using MessagePresenter = std::function<void(MessageKind, const QString&)>;

// Installs a presenter; an empty function restores the modal message boxes.
void SetMessagePresenter(MessagePresenter presenter);

// Caption of every box, and the application's title.
QString ApplicationTitle();

void ShowError(const QString& text);
void ShowNotice(const QString& text);

// A question about unsaved work: save it, discard it, or cancel what was asked.
enum class Answer { Save, Discard, Cancel };
using QuestionPresenter = std::function<Answer(const QString&)>;
// Installs a presenter; an empty function restores the modal question box.
void SetQuestionPresenter(QuestionPresenter presenter);
Answer AskSaveDiscardCancel(const QString& text);
// A file changed on disk since the program read or wrote it: overwrite it
// (Answer::Save), load it as it is now (Answer::Discard, what is shown is
// dropped) or cancel. Through the same presenter as the question above.
Answer AskOverwriteLoadCancel(const QString& text);
// The width a message box keeps at least, so that its title is not cut off.
int MinimumBoxWidth(const QWidget& box);

// The text of an exception as the user sees it (what() is UTF-8).
QString ErrorText(const std::exception& e);

// Runs a handler as Guarded does and tells whether it finished without an
// error, for callers that must undo or refuse something when it did not
// (a window that stays open when its close handler fails).
template <class F>
bool RunGuarded(F&& handler)
{
    try {
        handler();
        return true;
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

// Wraps a handler so an error it raises ends that handler only: the text goes to
// the error box and control returns to the event loop. Handlers that run other
// handlers call them directly, so an inner error also ends the outer one.
template <class F>
auto Guarded(F handler)
{
    return [handler](auto&&...) { RunGuarded(handler); };
}

}  // namespace platform
