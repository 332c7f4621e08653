#pragma once
// Checks a printed page (read back with pdfpage.h) against the layout of
// printed tables, in units of 1/600 inch from the printable area's corner.
#include "pdfpage.h"

class QPrinter;

namespace platform {
class StringGrid;
}

inline constexpr double kTolerance = 0.1;             // points
inline constexpr double kLineHeightPerPoint = 1.107;  // Liberation Serif, ascent + descent

// Layout units to points on a printer's PDF page.
struct Sheet {
    double left = 0, top = 0;
    static constexpr double kScale = 72.0 / 600;
    double X(double x) const { return left + x * kScale; }
    double Y(double y) const { return top + y * kScale; }
};

// The printable area's corner.
Sheet SheetOf(const QPrinter& printer);

// The words of one line that start at (x, y), up to the bound, joined by
// blanks; a note of what is there instead when no word starts at that point.
QString TextAt(const PdfPage& page, double x, double y, double bound);

// The title at (0, 100); for every grid column but the first, each cell's text
// 50 units into its column, the header at y = 350 and row r at 350 + 150 r;
// and nothing else on the page. A column is 5 units per screen pixel wide, or
// where its widest text (as printed) needs more, exactly 50 + that text + 30
// rounded up to a whole unit, and every text ends 30 units short of its
// column's right edge. Returns how many columns were widened.
int ExpectLayout(const PdfPage& page, const Sheet& sheet, const platform::StringGrid& grid, const QString& title);
