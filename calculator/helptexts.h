#pragma once
// The fixed texts of the "Help" and "About" menus and of the sub-grid window.
// They are shown exactly as written here, double blanks and all.
#include <QStringList>

namespace calculator {

extern const char* const kGridToGridHelp;
extern const char* const kLatLongHelp;
extern const char* const kMagneticVariationHelp;
extern const char* const kRoverMatrixHelp;
extern const char* const kRoverStationHelp;
extern const char* const kAccuracyNotice;
extern const char* const kPrecisionNotice;

// Three lines; the outer two are indented to sit roughly centred under the middle one.
extern const char* const kAboutText;

// The lines of the sub-grid window's memo, blanks included.
QStringList SubGridNotes();

}  // namespace calculator
