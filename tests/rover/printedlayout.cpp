#include "printedlayout.h"

#include "platform/stringgrid.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
bool Near(double a, double b) { return std::abs(a - b) <= kTolerance; }

// The words of one line from x up to the bound, left to right.
std::vector<const PdfWord*> LineAt(const PdfPage& page, double x, double y, double bound)
{
    std::vector<const PdfWord*> line;
    for (const PdfWord& w : page.words)
        if (Near(w.yMin, y) && w.xMin > x - kTolerance && w.xMin < bound - kTolerance)
            line.push_back(&w);
    std::sort(line.begin(), line.end(), [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
    return line;
}
}  // namespace

Sheet SheetOf(const QPrinter& printer)
{
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
    return {paint.left(), paint.top()};
}

QString TextAt(const PdfPage& page, double x, double y, double bound)
{
    const std::vector<const PdfWord*> line = LineAt(page, x, y, bound);
    if (line.empty() || !Near(line.front()->xMin, x))
        return QStringLiteral("<no word at %1,%2>").arg(x).arg(y);
    QStringList texts;
    for (const PdfWord* w : line)
        texts << w->text;
    return texts.join(' ');
}

int ExpectLayout(const PdfPage& page, const Sheet& sheet, const platform::StringGrid& grid, const QString& title)
{
    int words = 0;
    int widened = 0;
    EXPECT_EQ(TextAt(page, sheet.X(0), sheet.Y(100), 1e9), title);
    words += int(title.split(' ', Qt::SkipEmptyParts).size());

    double left = 0;
    for (int c = 1; c < grid.ColCount(); ++c) {
        // The widest text of the column as it came out on paper, in units.
        double widest = 0;
        for (int r = 0; r < grid.RowCount(); ++r) {
            const std::vector<const PdfWord*> line =
                LineAt(page, sheet.X(left + 50), sheet.Y(350 + 150 * r), 1e9);
            const int count = int(grid.Cells(c, r).simplified().split(' ', Qt::SkipEmptyParts).size());
            if (count > 0 && int(line.size()) >= count)
                widest = std::max(widest, (line[std::size_t(count - 1)]->xMax - line[0]->xMin) / Sheet::kScale);
        }
        double width = 5.0 * grid.ColWidths(c);
        if (50 + widest + 30 > width) {
            width = std::ceil(50 + widest + 30 - 1e-3);
            ++widened;
        }
        const double right = left + width;
        for (int r = 0; r < grid.RowCount(); ++r) {
            const QString text = grid.Cells(c, r).simplified();
            if (text.isEmpty())
                continue;
            EXPECT_EQ(TextAt(page, sheet.X(left + 50), sheet.Y(350 + 150 * r), sheet.X(right + 50)), text)
                << "cell " << c << "," << r;
            for (const PdfWord* w : LineAt(page, sheet.X(left + 50), sheet.Y(350 + 150 * r), sheet.X(right + 50)))
                EXPECT_LE(w->xMax, sheet.X(right - 30) + kTolerance)
                    << "cell " << c << "," << r << " reaches past its column: " << w->text.toStdString();
            words += int(text.split(' ').size());
        }
        left = right;
    }
    EXPECT_EQ(int(page.words.size()), words) << "words on the page";
    return widened;
}
