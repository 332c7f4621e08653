#pragma once
#include <QWidget>

namespace platform {

// Fixes a window's outer width (frame included) and its client height.
// The frame is known only once a window manager has framed the window, so
// call it again from showEvent.
// The width is a designed one: it grows with the program's size (SetDesignScale).
void SetOuterWidth(QWidget* window, int outerWidth);
// The designed width a window was last given, 0 if none.
int DesignedOuterWidth(const QWidget* window);

// The program's size as a factor of the designed one (appearance/ sets it).
void SetDesignScale(double scale);
double DesignScale();

// The window flags of a small fixed tool-like window that still quits the
// program when it is the main window and is closed.
Qt::WindowFlags FixedToolWindowFlags();

}  // namespace platform
