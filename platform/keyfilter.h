#pragma once
// Per-character key handlers for edit boxes: the handler sees each typed
// character before the box does and may discard it. Only typed characters are
// filtered; keys that type nothing (Delete, arrows), pasting through the
// context menu and setText reach the box unfiltered.
#include <QChar>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace platform {

// The character a key press types, or a null QChar for a key that types none.
// Ctrl+letter types its control code (1-26), Backspace 8, Return and Enter 13,
// Esc 27; Delete, Tab and the other editing and moving keys type nothing. The event's
// text alone is not enough: Qt reports Ctrl+C with the text "c".
QChar TypedChar(const QKeyEvent* event);

// Select all, copy, cut, paste (Shift+Insert too), undo and redo: the box's
// own editing, which a character filter lets through untouched.
bool IsEditingShortcut(const QKeyEvent* event);

// Receives the typed character; setting it to a null QChar discards it.
using KeyPressHandler = std::function<void(QChar& key)>;

// Puts `handler` in front of the box's own key handling, for the box's
// lifetime. Editing shortcuts bypass it: what they paste is as unchecked as a
// paste through the context menu. Input methods are switched off on the box, since composed text
// would arrive without key presses.
void SetKeyPress(QLineEdit* edit, KeyPressHandler handler);

}  // namespace platform
