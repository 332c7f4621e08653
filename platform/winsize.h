#pragma once
#include <QWidget>

namespace platform {

// Fixes a window's outer width (frame included) and its client height.
// The frame is known only once a window manager has framed the window, so
// call it again from showEvent.
void SetOuterWidth(QWidget* window, int outerWidth);

// The window flags of a small fixed tool-like window that still quits the
// program when it is the main window and is closed.
Qt::WindowFlags FixedToolWindowFlags();

}  // namespace platform
