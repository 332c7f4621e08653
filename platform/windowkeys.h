#pragma once
// The keys every window of the program answers alike, in one place rather
// than in each window:
// - Escape closes a secondary window (never the main one), once the focused
//   control has not used it (an open list); in a table it only ends a cell
//   edit, and Ctrl+Tab first leaves the table;
// - F10 opens the window's menu bar, where it has one, with its first item
//   highlighted; once the menu closes the keyboard is back where it was;
// - F12 in any other window brings the main window back with the keyboard;
// - Enter or Return presses the focused push button, and in a box given an
//   Enter button (SetEnterButton) presses that button instead of typing;
// - Ctrl+Tab and Ctrl+Shift+Tab leave a table, whose own Tab moves between cells;
// - an Alt letter presses no button that lies outside its window's area;
// - a label or push button that has the focus shows it with a focus frame;
// - a program key (SetProgramKey) does the same in every window.
#include <QList>

#include <functional>

class QAbstractButton;
class QKeySequence;
class QLineEdit;
class QMenuBar;
class QWidget;

namespace platform {

// Starts the keys for every window of the application, now and later;
// `main` is the one window Escape never closes. Calling it again replaces
// the main window.
void InstallWindowKeys(QWidget* main);
// Stops them (the windows are gone).
void RemoveWindowKeys();

// Opens the bar's first menu with its first item highlighted, as F10 does.
void OpenMenuBar(QMenuBar* bar);

// Shows a window and gives it the keyboard, also where no window manager
// (or one whose focus follows the mouse) would do it.
void ShowWindow(QWidget* window);

// Enter or Return in `box` presses `button` as a click would; the key never
// reaches the box's own key handling.
void SetEnterButton(QLineEdit* box, QAbstractButton* button);

// `key` (one key with its modifiers) runs `action` in whichever window has
// the keyboard, dialogs and menus included; an empty action removes it.
void SetProgramKey(const QKeySequence& key, std::function<void()> action);

// Escape never closes `window`: the window gives it a meaning of its own
// (it reaches the window's keyPressEvent once no control has used it).
void KeepEscape(QWidget* window);

// While `cover` (a table drawn over other controls of its window) is shown,
// the controls it hides take no focus and no input: Tab must not wander
// onto what cannot be seen. `covering` false gives them back as they were.
void CoverControls(QWidget* cover, bool covering);

}  // namespace platform
