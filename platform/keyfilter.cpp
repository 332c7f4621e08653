#include "platform/keyfilter.h"

#include "platform/messages.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace platform {

QChar TypedChar(const QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(char16_t(8));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(char16_t(13));
    case Qt::Key_Escape:
        return QChar(char16_t(27));
    case Qt::Key_Delete:
    case Qt::Key_Tab:  // moves the focus; it types nothing into a single-line box
    case Qt::Key_Backtab:
        return QChar();
    default:
        break;
    }
    // Other Ctrl and Alt chords are shortcuts and menu accelerators, not typing.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    const QString text = event->text();
    if (text.size() != 1)
        return QChar();
    return text.front().isPrint() ? text.front() : QChar();
}

bool IsEditingShortcut(const QKeyEvent* event)
{
    for (const QKeySequence::StandardKey editing : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                                    QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (event->matches(editing))
            return true;
    // Not among the paste keys of every platform theme, but what X11 users press.
    return event->key() == Qt::Key_Insert && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

namespace {
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QLineEdit* edit, KeyPressHandler handler) : QObject(edit), handler_(std::move(handler))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* press = static_cast<QKeyEvent*>(event);
        if (IsEditingShortcut(press))
            return false;
        QChar key = TypedChar(press);
        if (key.isNull())
            return false;
        if (!RunGuarded([&] { handler_(key); }))
            key = QChar();  // a handler that failed has not accepted the character
        if (!key.isNull())
            return false;
        press->accept();
        return true;
    }

private:
    KeyPressHandler handler_;
};
}  // namespace

void SetKeyPress(QLineEdit* edit, KeyPressHandler handler)
{
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    new KeyPressFilter(edit, std::move(handler));
}

}  // namespace platform
