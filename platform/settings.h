#pragma once
// The program's one settings file (Qt's "bdyuq" file under ~/.config); "bd.cfg"
// and the station file stay apart from it. Every window opens it here, so the
// organisation and application names are said once.
#include <QSettings>

namespace platform {

// A handle on the settings file; changes are written when it goes out of scope.
QSettings ProgramSettings();

}  // namespace platform
