#include "platform/windowkeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QPen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

#include <map>

namespace platform {

namespace {

const char* const kEnterButton = "bdyuqEnterButton";
const char* const kCoveredBy = "bdyuqCoveredBy";
const char* const kMenuWatched = "bdyuqMenuWatched";
const char* const kKeepsEscape = "bdyuqKeepsEscape";

std::map<int, std::function<void()>>& ProgramKeys()
{
    static std::map<int, std::function<void()>> keys;
    return keys;
}

// A frame over a focused label or push button, drawn by a child that takes
// no input, so the control keeps its place, size and text. A label gets a
// dotted line; a button a solid one in the highlight colour, since the
// style's own outline on a button is too faint to find at a glance.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* control) : QWidget(control), solid_(qobject_cast<QAbstractButton*>(control))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (solid_) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
            return;
        }
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        // Some styles draw no frame for a plain widget; a dotted line is always seen.
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    bool solid_;
};

bool ShowsFocusFrame(QObject* watched) { return qobject_cast<QLabel*>(watched) || qobject_cast<QPushButton*>(watched); }

bool IsEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsPlain(const QKeyEvent* key, Qt::Key which)
{
    return key->key() == which && key->modifiers() == Qt::NoModifier;
}

// Inside a table, a list, a box with a list of its own or a menu bar opened
// by F10: Escape belongs to it first.
bool OwnsEscape(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QMenuBar*>(w))
            return true;
    return false;
}

QAbstractItemView* TableOf(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    return nullptr;
}

// The control Tab (or Shift+Tab) would reach from outside `table`.
QWidget* BeyondTable(QAbstractItemView* table, bool forward)
{
    QWidget* window = table->window();
    QWidget* w = table;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == table)
            return nullptr;
        if (table->isAncestorOf(w) || w->window() != window)
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy())
            return w;
    }
    return nullptr;
}

QMenuBar* MenuBarOf(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return qobject_cast<QMenuBar*>(main->menuWidget());
    return window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Where the keyboard was when F10 opened each bar's menu; guarded pointers,
// since that control (a cell editor, say) may be gone when the menu closes.
QHash<const QMenuBar*, QPointer<QWidget>>& MenuReturns()
{
    static QHash<const QMenuBar*, QPointer<QWidget>> returns;
    return returns;
}

// Once a menu opened by F10 closes with no other menu opened (Escape, or an
// item chosen), the keyboard goes back where it was: a menu bar that keeps
// the focus, its highlight faint or gone, would take the next typed letter
// for a menu's. Losing the focus also ends the bar's own keyboard mode.
void ReturnFromMenuBar(QMenuBar* bar)
{
    // (The window's own focus, not the application's: the window may not be
    // active again yet.)
    if (QApplication::activePopupWidget() || bar->window()->focusWidget() != bar)
        return;
    QWidget* previous = MenuReturns().take(bar);
    if (previous && previous->isVisible() && previous->isEnabled() && previous->window() == bar->window())
        previous->setFocus(Qt::PopupFocusReason);
    else
        bar->window()->setFocus(Qt::PopupFocusReason);  // the control is gone: the window, not the bar
}

void WatchMenus(QMenuBar* bar)
{
    if (bar->property(kMenuWatched).toBool())
        return;
    bar->setProperty(kMenuWatched, true);
    QObject::connect(bar, &QObject::destroyed, [bar] { MenuReturns().remove(bar); });
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu())
            QObject::connect(menu, &QMenu::aboutToHide, bar, [bar] {
                // The bar decides what stays highlighted only after the menu has gone.
                QTimer::singleShot(0, bar, [bar] { ReturnFromMenuBar(bar); });
            });
}

QAction* FirstItem(QMenu* menu)
{
    for (QAction* item : menu->actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator())
            return item;
    return nullptr;
}

// A window Escape may close: an ordinary top-level window, not the main one,
// not a dialog or message box (those close themselves), not a menu.
bool ClosesOnEscape(QWidget* window, QWidget* main)
{
    return window && window != main && window->windowType() != Qt::Dialog && window->windowType() != Qt::Popup &&
           !qobject_cast<QDialog*>(window) && window->isVisible() && !window->property(kKeepsEscape).toBool();
}

class WindowKeys : public QObject {
public:
    explicit WindowKeys(QObject* parent) : QObject(parent) {}
    QPointer<QWidget> main;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (auto* w = qobject_cast<QWidget*>(watched))
                return KeyPress(w, static_cast<QKeyEvent*>(event));
            break;
        case QEvent::Shortcut:
            // An Alt letter acts only on a button that can be seen: the
            // calculator's narrow layout keeps buttons past its right edge.
            if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                const QRect place(button->mapTo(button->window(), QPoint(0, 0)), button->size());
                if (!button->window()->rect().intersects(place))
                    return true;
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (ShowsFocusFrame(watched))
                ShowFocus(static_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
            break;
        case QEvent::Resize:
            if (ShowsFocusFrame(watched)) {
                auto* control = static_cast<QWidget*>(watched);
                if (auto* frame = control->findChild<FocusFrame*>(QString(), Qt::FindDirectChildrenOnly))
                    frame->setGeometry(control->rect());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void ShowFocus(QWidget* control, bool focused)
    {
        auto* frame = control->findChild<FocusFrame*>(QString(), Qt::FindDirectChildrenOnly);
        if (!frame && focused)
            frame = new FocusFrame(control);
        if (frame)
            frame->setVisible(focused);
    }

    // Seen once as the focused control receives the key, and again for each
    // parent the key travels up to while no one has used it.
    bool KeyPress(QWidget* receiver, QKeyEvent* key)
    {
        QWidget* window = receiver->window();
        const bool first = receiver == QApplication::focusWidget();
        // Taken where the key is first seen, so it never travels on.
        const auto program = ProgramKeys().find(key->keyCombination().toCombined());
        if (program != ProgramKeys().end()) {
            const std::function<void()> action = program->second;
            action();
            return true;
        }
        if (qobject_cast<QDialog*>(window) || qobject_cast<QMenu*>(window))
            return false;

        if (first && IsEnter(key)) {
            if (auto* button = qobject_cast<QAbstractButton*>(
                    receiver->property(kEnterButton).value<QObject*>())) {
                if (button->isEnabled())
                    button->click();
                return true;
            }
            if (qobject_cast<QPushButton*>(receiver) || qobject_cast<QToolButton*>(receiver)) {
                static_cast<QAbstractButton*>(receiver)->click();
                return true;
            }
        }

        if (first && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            if (QAbstractItemView* table = TableOf(receiver)) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                if (QWidget* next = BeyondTable(table, forward))
                    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }

        if (IsPlain(key, Qt::Key_Escape) && ClosesOnEscape(window, main)) {
            // A box's own key filter would take Escape for a typed character,
            // so it closes the window before the box sees it. A list or a menu
            // bar uses it first and passes it on when it has not. In a table
            // it only ever ends a cell edit: a second Escape meant for the
            // edit must not close the window under the user's work.
            QWidget* focus = QApplication::focusWidget();
            if (focus && TableOf(focus)) {
                if (receiver == window)
                    return true;
            } else if ((first && !OwnsEscape(receiver)) || receiver == window) {
                window->close();
                return true;
            }
        }

        if (receiver == window && IsPlain(key, Qt::Key_F10))
            if (QMenuBar* bar = MenuBarOf(window)) {
                OpenMenuBar(bar);
                return true;
            }
        if (receiver == window && IsPlain(key, Qt::Key_F12) && main && window != main) {
            ShowWindow(main);
            return true;
        }
        return false;
    }
};

QPointer<WindowKeys>& Keys()
{
    static QPointer<WindowKeys> keys;
    return keys;
}

}  // namespace

void InstallWindowKeys(QWidget* main)
{
    if (!Keys()) {
        Keys() = new WindowKeys(qApp);
        qApp->installEventFilter(Keys());
    }
    Keys()->main = main;
}

void RemoveWindowKeys() { delete Keys(); }

void OpenMenuBar(QMenuBar* bar)
{
    for (QAction* action : bar->actions())
        if (action->isVisible() && action->isEnabled()) {
            // The bar itself never takes the focus: the box keeps it, and the
            // bar's own keyboard mode knows where to give it back.
            WatchMenus(bar);
            QWidget* previous = QApplication::focusWidget();
            if (previous != bar)
                MenuReturns().insert(bar, previous);
            bar->setActiveAction(action);
            if (QMenu* menu = action->menu())
                if (QAction* first = FirstItem(menu))
                    menu->setActiveAction(first);
            return;
        }
}

void ShowWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void SetEnterButton(QLineEdit* box, QAbstractButton* button)
{
    box->setProperty(kEnterButton, QVariant::fromValue<QObject*>(button));
}

void SetProgramKey(const QKeySequence& key, std::function<void()> action)
{
    if (key.isEmpty())
        return;
    const int combined = key[0].toCombined();
    if (action)
        ProgramKeys()[combined] = std::move(action);
    else
        ProgramKeys().erase(combined);
}

void KeepEscape(QWidget* window) { window->setProperty(kKeepsEscape, true); }

void CoverControls(QWidget* cover, bool covering)
{
    QWidget* parent = cover->parentWidget();
    if (!parent)
        return;
    for (QWidget* w : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == cover || w->isWindow())
            continue;
        const bool covered = w->property(kCoveredBy).value<QObject*>() == cover;
        if (covering && !covered && w->isEnabled() && cover->geometry().intersects(w->geometry())) {
            w->setProperty(kCoveredBy, QVariant::fromValue<QObject*>(cover));
            w->setEnabled(false);
        } else if (!covering && covered) {
            w->setProperty(kCoveredBy, QVariant());
            w->setEnabled(true);
        }
    }
}

}  // namespace platform
