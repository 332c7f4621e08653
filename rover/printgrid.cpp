#include "rover/printgrid.h"

#include "platform/stringgrid.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace rover {

namespace {

PrinterSource& Source()
{
    static PrinterSource source;
    return source;
}

// Layout of the page in device units.
constexpr int kTitleY = 100;
constexpr int kHeaderTop = 300;
constexpr int kRowPitch = 150;
constexpr int kTextInset = 50;     // from the column's left edge to its text
constexpr int kTextTopInset = 50;  // from the row's top to its text
constexpr int kRightGap = 30;      // kept free at each column's right edge
constexpr int kUnitsPerPixel = 5;  // screen pixels of column width to device units

QFont PageFont(int pointSize, bool bold, bool underline = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Text whose top left is at (x, y), cut at the rectangle's edges.
void DrawClipped(QPainter& painter, const QRect& clip, int x, int y, const QString& text)
{
    if (text.isEmpty() || clip.isEmpty())
        return;
    painter.save();
    painter.setClipRect(clip);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
    painter.restore();
}

}  // namespace

void SetPrinterSource(PrinterSource source) { Source() = std::move(source); }

std::unique_ptr<QPrinter> DefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without this check QPrinter would quietly turn into a PDF writer with no file.
    if (info.isNull())
        throw PrintError(kNoPrinter);
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> OpenPrinter() { return Source() ? Source()() : DefaultPrinter(); }

void PrintGrid(const platform::StringGrid* grid, const QString& title)
{
    std::unique_ptr<QPrinter> printer = OpenPrinter();
    printer->setDocName(title);

    QPainter painter;
    if (!painter.begin(printer.get()))
        throw PrintError(kJobNotStarted);

    painter.setFont(PageFont(12, true, true));
    painter.drawText(QPoint(0, kTitleY + painter.fontMetrics().ascent()), title);

    // Text beyond the page is never on paper; leaving it out keeps a long
    // station table from costing a pass over every one of its cells.
    const qint64 pageWidth = painter.device()->width();
    const qint64 pageHeight = painter.device()->height();
    const QFont headerFont = PageFont(7, true);
    const QFont cellFont = PageFont(7, false);

    qint64 left = 0;
    for (int c = 1; c < grid->ColCount() && left < pageWidth; ++c) {
        const qint64 right = left + qint64(kUnitsPerPixel) * grid->ColWidths(c);
        const int clipRight = int(std::min<qint64>(right - kRightGap, pageWidth));
        for (int r = 0; r < grid->RowCount(); ++r) {
            const qint64 top = kHeaderTop + qint64(kRowPitch) * r;
            if (top >= pageHeight)
                break;
            painter.setFont(r == 0 ? headerFont : cellFont);
            const QRect clip(QPoint(int(left), int(top)), QPoint(clipRight - 1, int(top) + kRowPitch - 1));
            DrawClipped(painter, clip, int(left) + kTextInset, int(top) + kTextTopInset, grid->Cells(c, r));
        }
        left = right;
    }

    if (!painter.end() || printer->printerState() == QPrinter::Error)
        throw PrintError(kJobNotFinished);
}

}  // namespace rover
