#include "rover/printgrid.h"

#include "platform/stringgrid.h"
#include "platform/winsize.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <QTextOption>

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

    // Lines of text one below the other from (x, y), each line's pitch the font's.
    void DrawLines(const PageText& style, const QRectF& clip, double x, double y, const QStringList& lines)
    {
        const double pitch = LinePitch(style);
        for (qsizetype i = 0; i < lines.size(); ++i)
            DrawClipped(style, clip, x, y + pitch * double(i), lines[i]);
    }

    static double LinePitch(const PageText& style) { return style.metrics.lineSpacing() / kFinePerUnit; }

private:
    QPainter& painter_;
    double width_ = 0, height_ = 0;  // of the printable area, in units
};

// A text as the lines it takes within `width` units: at word boundaries, and
// inside a word only where one word alone is wider. A text that fits is one line.
QStringList WrappedLines(const PageText& style, const QString& text, double width)
{
    if (style.metrics.horizontalAdvance(text) <= width * kFinePerUnit)
        return {text};
    QTextLayout layout(text, style.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width * kFinePerUnit);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The printed columns of each sheet across, left to right: the first sheet
// takes grid columns from 1 on while they fit the printable width; each
// further sheet repeats column 1, so every row can still be told by its first
// text, and takes the next columns. No column is wider than a sheet leaves
// it (see ColumnWidths), so every column fits beside column 1.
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
// inside the printable height below the header line, and at least one. A row
// is `pitches[r]` row pitches high (more than one where a text wraps).
std::vector<std::pair<int, int>> RowsPerSheet(const std::vector<int>& pitches, double pageHeight, const PageText& cell)
{
    const int rowCount = int(pitches.size());
    const double lineHeight = cell.metrics.height() / kFinePerUnit;
    const double headerBottom = kHeaderTop + double(kRowPitch) * (rowCount > 0 ? pitches[0] : 1);
    std::vector<std::pair<int, int>> sheets;
    int first = 1;
    while (first < rowCount) {
        int end = first;
        double top = headerBottom;
        do {
            // The row's last line must stand whole on the sheet.
            const double textBottom =
                top + kTextTopInset + lineHeight + double(kRowPitch) * (pitches[std::size_t(end)] - 1);
            if (end > first && textBottom > pageHeight)
                break;
            top += double(kRowPitch) * pitches[std::size_t(end)];
            ++end;
        } while (end < rowCount);
        sheets.emplace_back(first, end);
        first = end;
    }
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
    PrintGrid(*printer, grid, title);
}

void PrintGrid(QPrinter& printer, const platform::StringGrid* grid, const QString& title)
{
    printer.setDocName(title);

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(kJobNotStarted);

    const PageText heading(PageFont(12, true, true));
    const PageText numbering(PageFont(12, false));
    const PageText header(PageFont(7, true));
    const PageText cell(PageFont(7, false));
    Page page(painter, printer);

    // Every column as wide as on screen, and wider where a text needs the
    // room, so no text is cut at its column's edge; the same on every sheet,
    // so sheets laid side by side line up. A text wider than a sheet allows
    // its column wraps onto further lines within the column instead.
    const int cols = grid->ColCount();
    const int rows = grid->RowCount();
    std::vector<double> widths(std::size_t(std::max(cols, 1)), 0.0);
    for (int c = 1; c < cols; ++c) {
        double widest = 0;
        for (int r = 0; r < rows; ++r)
            if (!grid->Cells(c, r).isEmpty())
                widest = std::max(widest, page.TextWidth(r == 0 ? header : cell, grid->Cells(c, r)));
        // Screen pixels at the designed size: the program's size leaves the paper alone.
        double width = double(kUnitsPerPixel) * std::round(grid->ColWidths(c) / platform::DesignScale());
        if (widest > 0)
            width = std::max(width, std::ceil(kTextInset + widest + kRightGap));
        widths[std::size_t(c)] = width;
    }
    // Column 1 heads every further sheet across: it takes at most half a
    // sheet, and every other column at most what column 1 leaves.
    if (cols > 1) {
        const double half = std::floor(page.Width() / 2);
        if (cols > 2 && widths[1] > half)
            widths[1] = half;
        widths[1] = std::min(widths[1], std::floor(page.Width()));
        for (int c = 2; c < cols; ++c)
            widths[std::size_t(c)] = std::min(widths[std::size_t(c)], std::floor(page.Width() - widths[1]));
    }
    // Each cell's lines, and each row's height in row pitches.
    std::vector<std::vector<QStringList>> lines(std::size_t(std::max(cols, 1)));
    std::vector<int> pitches(std::size_t(std::max(rows, 1)), 1);
    for (int c = 1; c < cols; ++c) {
        lines[std::size_t(c)].resize(pitches.size());
        const double room = widths[std::size_t(c)] - kTextInset - kRightGap;
        for (int r = 0; r < rows; ++r) {
            const PageText& style = r == 0 ? header : cell;
            QStringList& cellLines = lines[std::size_t(c)][std::size_t(r)];
            cellLines = WrappedLines(style, grid->Cells(c, r), room);
            const double textHeight = Page::LinePitch(style) * double(cellLines.size() - 1) +
                                      style.metrics.height() / kFinePerUnit;
            const int needed = int(std::ceil((kTextTopInset + textHeight) / kRowPitch));
            pitches[std::size_t(r)] = std::max(pitches[std::size_t(r)], needed);
        }
    }

    const std::vector<std::vector<int>> across = ColumnsPerSheet(widths, page.Width());
    const std::vector<std::pair<int, int>> down = RowsPerSheet(pitches, page.Height(), cell);
    const int sheets = int(across.size() * down.size());

    int sheet = 0;
    for (const auto& [firstRow, endRow] : down)
        for (const std::vector<int>& columns : across) {
            if (sheet > 0 && !printer.newPage())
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
                double top = kHeaderTop;
                for (int r = 0; r < endRow; r = (r == 0 ? firstRow : r + 1)) {
                    const double bottom = top + double(kRowPitch) * pitches[std::size_t(r)];
                    const QRectF clip(QPointF(left, top), QPointF(clipRight, bottom));
                    page.DrawLines(r == 0 ? header : cell, clip, left + kTextInset, top + kTextTopInset,
                                   lines[std::size_t(c)][std::size_t(r)]);
                    top = bottom;
                }
                left = right;
            }
        }

    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw PrintError(kJobNotFinished);
}

}  // namespace rover
