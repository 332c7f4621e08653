#pragma once
// Checks a printed page (read back with pdfpage.h) against the layout of
// printed tables, in the printer's device units.
#include "pdfpage.h"

class QPrinter;

namespace platform {
class StringGrid;
}

inline constexpr double kTolerance = 0.1;             // points
inline constexpr double kLineHeightPerPoint = 1.107;  // Liberation Serif, ascent + descent

// Device units of a printer to points on its PDF page.
struct Sheet {
    double left = 0, top = 0, scale = 1;
    double X(double x) const { return left + x * scale; }
    double Y(double y) const { return top + y * scale; }
};

// The printable area's origin and the printer's resolution.
Sheet SheetOf(QPrinter& printer);

// The words of one line that start at (x, y), up to the bound, joined by
// blanks; a note of what is there instead when no word starts at that point.
QString TextAt(const PdfPage& page, double x, double y, double bound);

// The title at (0, 100); for every grid column but the first, each cell's text
// 50 units into its column, the header at y = 350 and row r at 350 + 150 r;
// and nothing else on the page.
void ExpectLayout(const PdfPage& page, const Sheet& sheet, const platform::StringGrid& grid, const QString& title);
