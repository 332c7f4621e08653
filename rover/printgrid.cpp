#include "rover/printgrid.h"

#include "platform/stringgrid.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace rover {

namespace {

PrinterSource& Source()
{
    static PrinterSource source;
    return source;
}

// Layout of the page in units of 1/600 inch, whatever the printer's
// resolution, so the same table looks the same on every printer.
constexpr int kUnitsPerInch = 600;
constexpr int kTitleY = 100;
constexpr int kHeaderTop = 300;
constexpr int kRowPitch = 150;
constexpr int kTextInset = 50;     // from the column's left edge to its text
constexpr int kTextTopInset = 50;  // from the row's top to its text
constexpr int kRightGap = 30;      // kept free at each column's right edge
constexpr int kUnitsPerPixel = 5;  // screen pixels of column width to units

// The painter draws in 1/7200 inch, where a point is exactly 100 pixels. Qt
// gives a font a whole number of device pixels, so fonts sized in device
// pixels would come out a little larger or smaller, and texts a little wider
// or narrower, on each printer; in this fine grid they are exact everywhere.
constexpr int kFine = 7200;
constexpr int kFinePerUnit = kFine / kUnitsPerInch;
constexpr int kFinePerPoint = kFine / 72;

QFont PageFont(int pointSize, bool bold, bool underline = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pointSize * kFinePerPoint);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// One of the page's fonts with its metrics.
struct PageText {
    explicit PageText(const QFont& f) : font(f), metrics(f) {}
    QFont font;
    QFontMetricsF metrics;
};

// Draws in layout units on a printer of any resolution.
class Page {
public:
    Page(QPainter& painter, const QPrinter& printer) : painter_(painter)
    {
        const int dpi = printer.resolution();
        // Qt puts the device origin at the printable area's corner rounded to
        // a whole device pixel; start from the exact corner instead.
        const QPageLayout layout = printer.pageLayout();
        painter_.translate(layout.paintRect(QPageLayout::Point).topLeft() * dpi / 72 -
                           QPointF(layout.paintRectPixels(dpi).topLeft()));
        painter_.scale(double(dpi) / kFine, double(dpi) / kFine);
        width_ = double(printer.width()) * kUnitsPerInch / dpi;
        height_ = double(printer.height()) * kUnitsPerInch / dpi;
    }

    double Width() const { return width_; }
    double Height() const { return height_; }

    double TextWidth(const PageText& style, const QString& text) const
    {
        return style.metrics.horizontalAdvance(text) / kFinePerUnit;
    }

    // Text whose top left is at (x, y).
    void Draw(const PageText& style, double x, double y, const QString& text)
    {
        painter_.setFont(style.font);
        painter_.drawText(QPointF(x * kFinePerUnit, y * kFinePerUnit + style.metrics.ascent()), text);
    }

    // The same, cut at the rectangle's edges.
    void DrawClipped(const PageText& style, const QRectF& clip, double x, double y, const QString& text)
    {
        if (text.isEmpty() || clip.isEmpty())
            return;
        painter_.save();
        painter_.setClipRect(QRectF(clip.topLeft() * kFinePerUnit, clip.size() * kFinePerUnit));
        Draw(style, x, y, text);
        painter_.restore();
    }

private:
    QPainter& painter_;
    double width_ = 0, height_ = 0;  // of the printable area, in units
};

// The printed columns of each sheet across, left to right: the first sheet
// takes grid columns from 1 on while they fit the printable width; each
// further sheet repeats column 1, so every row can still be told by its first
// text, and takes the next columns. A column wider than the sheet goes on a
// sheet of its own, cut at its edge.
std::vector<std::vector<int>> ColumnsPerSheet(const std::vector<double>& widths, double pageWidth)
{
    const int cols = int(widths.size());
    std::vector<std::vector<int>> sheets;
    int next = 1;
    while (next < cols) {
        std::vector<int> sheet;
        double used = 0;
        if (!sheets.empty()) {
            sheet.push_back(1);
            used = widths[1];
        }
        do {
            sheet.push_back(next);
            used += widths[std::size_t(next)];
            ++next;
        } while (next < cols && used + widths[std::size_t(next)] <= pageWidth);
        sheets.push_back(std::move(sheet));
    }
    if (sheets.empty())
        sheets.emplace_back();  // the title alone
    return sheets;
}

// The grid rows of each sheet down, as [first, end): as many as stand whole
// inside the printable height below the header line, and at least one.
std::vector<std::pair<int, int>> RowsPerSheet(int rowCount, double pageHeight, const PageText& cell)
{
    const double lineHeight = cell.metrics.height() / kFinePerUnit;
    const int fit = int(std::floor((pageHeight - kHeaderTop - kTextTopInset - lineHeight) / kRowPitch));
    const int perSheet = std::max(fit, 1);
    std::vector<std::pair<int, int>> sheets;
    for (int first = 1; first < rowCount; first += perSheet)
        sheets.emplace_back(first, std::min(rowCount, first + perSheet));
    if (sheets.empty())
        sheets.emplace_back(1, 1);  // the header line alone
    return sheets;
}

}  // namespace

void SetPrinterSource(PrinterSource source) { Source() = std::move(source); }

std::unique_ptr<QPrinter> DefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without this check QPrinter would quietly turn into a PDF writer with no file.
    if (info.isNull())
        throw PrintError(kNoPrinter);
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Qt starts every job on A4 whatever the queue holds; take the queue's own
    // paper, which also brings its printable area as the page's margins.
    const QPageSize paper = info.defaultPageSize();
    if (paper.isValid())
        printer->setPageSize(paper);
    // Qt would work at 1200 dpi whatever the queue offers; take the finest
    // resolution the queue itself names, where it names any.
    const QList<int> resolutions = info.supportedResolutions();
    if (!resolutions.isEmpty())
        printer->setResolution(*std::max_element(resolutions.begin(), resolutions.end()));
    return printer;
}

std::unique_ptr<QPrinter> OpenPrinter() { return Source() ? Source()() : DefaultPrinter(); }

void PrintGrid(const platform::StringGrid* grid, const QString& title)
{
    std::unique_ptr<QPrinter> printer = OpenPrinter();
    printer->setDocName(title);

    QPainter painter;
    if (!painter.begin(printer.get()))
        throw PrintError(kJobNotStarted);

    const PageText heading(PageFont(12, true, true));
    const PageText numbering(PageFont(12, false));
    const PageText header(PageFont(7, true));
    const PageText cell(PageFont(7, false));
    Page page(painter, *printer);

    // Every column as wide as on screen, and wider where a text needs the
    // room, so no text is cut at its column's edge; the same on every sheet,
    // so sheets laid side by side line up.
    const int cols = grid->ColCount();
    std::vector<double> widths(std::size_t(std::max(cols, 1)), 0.0);
    for (int c = 1; c < cols; ++c) {
        double widest = 0;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (!grid->Cells(c, r).isEmpty())
                widest = std::max(widest, page.TextWidth(r == 0 ? header : cell, grid->Cells(c, r)));
        double width = double(kUnitsPerPixel) * grid->ColWidths(c);
        if (widest > 0)
            width = std::max(width, std::ceil(kTextInset + widest + kRightGap));
        widths[std::size_t(c)] = width;
    }

    const std::vector<std::vector<int>> across = ColumnsPerSheet(widths, page.Width());
    const std::vector<std::pair<int, int>> down = RowsPerSheet(grid->RowCount(), page.Height(), cell);
    const int sheets = int(across.size() * down.size());

    int sheet = 0;
    for (const auto& [firstRow, endRow] : down)
        for (const std::vector<int>& columns : across) {
            if (sheet > 0 && !printer->newPage())
                throw PrintError(kJobNotFinished);
            ++sheet;
            page.Draw(heading, 0, kTitleY, title);
            // A table of one sheet looks as it always has; one of several
            // says which sheet this is, on the title's line at the right.
            if (sheets > 1) {
                const QString number = QStringLiteral("page %1 of %2").arg(sheet).arg(sheets);
                page.Draw(numbering, std::floor(page.Width() - page.TextWidth(numbering, number)), kTitleY, number);
            }
            double left = 0;
            for (const int c : columns) {
                const double right = left + widths[std::size_t(c)];
                const double clipRight = std::min(right - kRightGap, page.Width());
                // Row 0, the header, heads every sheet; the sheet's rows follow it.
                for (int r = 0, line = 0; r < endRow; r = (r == 0 ? firstRow : r + 1), ++line) {
                    const double top = kHeaderTop + double(kRowPitch) * line;
                    const QRectF clip(QPointF(left, top), QPointF(clipRight, top + kRowPitch));
                    page.DrawClipped(r == 0 ? header : cell, clip, left + kTextInset, top + kTextTopInset,
                                     grid->Cells(c, r));
                }
                left = right;
            }
        }

    if (!painter.end() || printer->printerState() == QPrinter::Error)
        throw PrintError(kJobNotFinished);
}

}  // namespace rover
