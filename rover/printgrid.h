#pragma once
// Puts a string grid on paper under a title: one job, text only, on the
// default printer, on the queue's own paper and inside its printable area.
// Positions are in units of 1/600 inch on every printer, so rows are a
// quarter inch apart at any resolution, and a column is widened where a text
// would not fit, so no text is cut at a column's edge; a text wider than the
// sheet allows wraps onto more lines within its column, its row taking as
// many row pitches as its lines need. A table that does not
// fit one sheet goes on as many as it needs, each with the title, the header
// line and "page N of M"; no row or column is left off.
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QPrinter;

namespace platform {
class StringGrid;
}

namespace rover {

// A print job that cannot be started or finished.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kNoPrinter = "There is no default printer to print on.";
inline constexpr const char* kJobNotStarted = "The print job could not be started.";
inline constexpr const char* kJobNotFinished = "The print job could not be finished.";

// Prints grid columns 1 to the last (column 0 is left off) and every row,
// row 0 as the header, under the title; the title also names the job. Rows
// that do not fit the first sheet go on further sheets below the same header
// line; columns that do not fit across go on further sheets led by column 1.
void PrintGrid(const platform::StringGrid* grid, const QString& title);
// The same on a printer already opened (OpenPrinter), for a caller that must
// know there is one before it prepares the grid.
void PrintGrid(QPrinter& printer, const platform::StringGrid* grid, const QString& title);

// Where PrintGrid's page goes: the default printer unless another source is
// installed (such as a PDF file); the page is drawn the same way for either.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
// An empty function restores the default printer.
void SetPrinterSource(PrinterSource source);

// The system's default printer; PrintError when there is none.
std::unique_ptr<QPrinter> DefaultPrinter();
// The installed source's printer, else the default printer.
std::unique_ptr<QPrinter> OpenPrinter();

}  // namespace rover
