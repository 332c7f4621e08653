#include "printedlayout.h"

#include "platform/stringgrid.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
bool Near(double a, double b) { return std::abs(a - b) <= kTolerance; }
}  // namespace

Sheet SheetOf(QPrinter& printer)
{
    const QRectF paint = printer.pageRect(QPrinter::Point);
    return {paint.left(), paint.top(), 72.0 / printer.resolution()};
}

QString TextAt(const PdfPage& page, double x, double y, double bound)
{
    std::vector<const PdfWord*> line;
    bool start = false;
    for (const PdfWord& w : page.words)
        if (Near(w.yMin, y) && w.xMin > x - kTolerance && w.xMin < bound - kTolerance) {
            line.push_back(&w);
            start = start || Near(w.xMin, x);
        }
    if (!start)
        return QStringLiteral("<no word at %1,%2>").arg(x).arg(y);
    std::sort(line.begin(), line.end(), [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
    QStringList texts;
    for (const PdfWord* w : line)
        texts << w->text;
    return texts.join(' ');
}

void ExpectLayout(const PdfPage& page, const Sheet& sheet, const platform::StringGrid& grid, const QString& title)
{
    int words = 0;
    EXPECT_EQ(TextAt(page, sheet.X(0), sheet.Y(100), 1e9), title);
    words += int(title.split(' ', Qt::SkipEmptyParts).size());

    double left = 0;
    for (int c = 1; c < grid.ColCount(); ++c) {
        const double right = left + 5.0 * grid.ColWidths(c);
        for (int r = 0; r < grid.RowCount(); ++r) {
            const QString text = grid.Cells(c, r).simplified();
            if (text.isEmpty())
                continue;
            EXPECT_EQ(TextAt(page, sheet.X(left + 50), sheet.Y(350 + 150 * r), sheet.X(right + 50)), text)
                << "cell " << c << "," << r;
            words += int(text.split(' ').size());
        }
        left = right;
    }
    EXPECT_EQ(int(page.words.size()), words) << "words on the page";
}
