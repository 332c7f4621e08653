#pragma once
// How the windows look, as the operator chooses in "View": the designed
// colours, a dark palette, or night (red on black, for eyes used to the dark
// in a car at night), and a size for the whole program (Ctrl++, Ctrl+-,
// Ctrl+0 in every window), every window's controls, gaps and texts grown or
// shrunk alike. The choices apply to every window at once and are kept in
// the program's settings file ([appearance]). They are the screen's alone:
// printouts and saved or exported files keep their own colours and sizes.
#include <QObject>
#include <QPalette>

class QMenu;
class QMenuBar;

namespace appearance {

enum class Scheme { Designed, Dark, Night };

// The palette of a scheme (Designed: the style's own).
QPalette PaletteOf(Scheme scheme);

Scheme CurrentScheme();
// Applies the scheme to every window, now and later, and keeps it.
void SetScheme(Scheme scheme);
// Applies the kept scheme (at start, once the windows exist).
void Restore();

// What a control that sets its own colours should start from: its designed
// palette under the designed scheme, the scheme's palette otherwise (where
// the designed light-yellow boxes and navy texts would be lost in the dark).
QPalette ScreenPalette(const QPalette& designed);

// The program's size in percent of the designed one: 100, and the steps
// Larger and Smaller go through.
inline constexpr int kSizeSteps[] = {70, 85, 100, 115, 130, 150, 175, 200};
int SizePercent();
// Resizes every window's controls and texts to `percent` and keeps it.
void SetSizePercent(int percent);
void Larger();
void Smaller();

// Adds the schemes and the size to the menu bar's "View" menu (made when it
// has none); the marks follow the choice.
QMenu* AddViewMenu(QMenuBar* bar);

}  // namespace appearance
