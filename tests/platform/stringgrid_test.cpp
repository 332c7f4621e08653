#include "platform/stringgrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::GridError;
using platform::StringGrid;
using platform::StringTable;

namespace {

// Every cell of the grid, column by column, "" where empty.
QStringList Texts(const StringGrid& grid)
{
    QStringList texts;
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            texts << grid.Cells(c, r);
    return texts;
}

void Fill(StringGrid& grid)
{
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            grid.SetCells(c, r, QStringLiteral("%1.%2").arg(c).arg(r));
}

TEST(StringGrid, CountsAreAtLeastOneAndCutCellsAreGone)
{
    StringGrid grid;
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.FixedRows(), 1);

    grid.SetColCount(3);
    grid.SetRowCount(3);
    Fill(grid);
    // Shrink, then grow again: the cells cut off come back empty.
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    EXPECT_EQ(Texts(grid), QStringList({"0.0", "0.1", "", "1.0", "1.1", "", "", "", ""}));

    for (int bad : {0, -1, -100000}) {
        grid.SetColCount(bad);
        EXPECT_EQ(grid.ColCount(), 1) << bad;
    }
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(0, 0), "0.0");
    // Outside the grid a cell reads as empty and cannot be written.
    EXPECT_EQ(grid.Cells(1, 0), "");
    EXPECT_EQ(grid.Cells(0, -1), "");
    EXPECT_THROW(grid.SetCells(1, 0, "x"), GridError);
    EXPECT_THROW(grid.SetCells(0, 1, "x"), GridError);
}

TEST(StringGrid, GrowingRowByRowKeepsEveryCell)
{
    StringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    for (int r = 0; r < 500; ++r) {
        grid.SetRowCount(r + 1);
        for (int c = 0; c < 3; ++c)
            grid.SetCells(c, r, QString::number(c * 1000 + r));
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 500; ++r)
            ASSERT_EQ(grid.Cells(c, r), QString::number(c * 1000 + r)) << c << "," << r;
}

TEST(StringGrid, HeaderRowIsFixedUntilTheCountFallsToOne)
{
    StringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    Fill(grid);
    QAbstractItemModel* model = grid.model();
    // Row 0 is the header, the view's rows are grid rows 1 and 2.
    EXPECT_TRUE(grid.horizontalHeader()->isVisibleTo(&grid));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "1.0");
    EXPECT_EQ(model->index(0, 1).data().toString(), "1.1");
    EXPECT_THROW(grid.SetRow(0), GridError);

    grid.SetRowCount(1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_FALSE(grid.horizontalHeader()->isVisibleTo(&grid));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 1).data().toString(), "1.0");
    EXPECT_EQ(grid.Row(), 0);

    // It does not come back when rows are added, by count or by a whole table.
    grid.SetRowCount(4);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(model->rowCount(), 4);
    grid.Assign(StringTable(2, 6));
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_THROW(grid.SetFixedRows(1), GridError);
    grid.SetRow(0);
    EXPECT_EQ(grid.Row(), 0);
}

TEST(StringGrid, ColumnWidthsStayWithTheirColumns)
{
    StringGrid grid;
    grid.SetColCount(4);
    EXPECT_EQ(grid.ColWidths(3), StringGrid::kDefaultColWidth);
    grid.SetColWidths(1, 15);
    grid.SetColWidths(3, 136);
    grid.SetRowCount(100);
    grid.SetRowCount(1);
    grid.Assign(StringTable(4, 20));
    EXPECT_EQ(grid.ColWidths(1), 15);
    EXPECT_EQ(grid.ColWidths(3), 136);
    grid.SetColCount(2);
    grid.SetColCount(4);
    EXPECT_EQ(grid.ColWidths(1), 15);
    EXPECT_EQ(grid.ColWidths(3), StringGrid::kDefaultColWidth);  // a new column
}

TEST(StringGrid, CurrentCellAndSelection)
{
    StringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 0);
    grid.SetRow(4);
    grid.SetCol(2);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Selection(), QRect(2, 4, 1, 1));
    for (int bad : {-1, 0, 6})
        EXPECT_THROW(grid.SetRow(bad), GridError) << bad;
    EXPECT_THROW(grid.SetCol(3), GridError);

    grid.SetSelection(QRect(QPoint(0, 2), QPoint(1, 5)));
    EXPECT_EQ(grid.Selection(), QRect(QPoint(0, 2), QPoint(1, 5)));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_THROW(grid.SetSelection(QRect(QPoint(0, 0), QPoint(1, 1))), GridError);  // the fixed row

    // Rows cut under the current cell move it to a row that exists.
    grid.SetRow(5);
    grid.SetRowCount(3);
    EXPECT_GE(grid.Row(), 1);
    EXPECT_LE(grid.Row(), 2);
}

TEST(StringGrid, RemoveAndPermuteRowsMoveWholeRows)
{
    StringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(5);
    Fill(grid);
    grid.PermuteRows(1, {3, 1, 4, 2});
    EXPECT_EQ(Texts(grid), QStringList({"0.0", "0.3", "0.1", "0.4", "0.2", "1.0", "1.3", "1.1", "1.4", "1.2"}));
    EXPECT_THROW(grid.PermuteRows(1, {1, 1, 2, 3}), GridError);
    EXPECT_THROW(grid.PermuteRows(1, {0, 1, 2, 3}), GridError);

    grid.RemoveRows(1, 2);
    EXPECT_EQ(Texts(grid), QStringList({"0.0", "0.4", "0.2", "1.0", "1.4", "1.2"}));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_THROW(grid.RemoveRows(2, 2), GridError);

    grid.RemoveRows(0, 3);  // every row: one empty row stays, unfixed
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(Texts(grid), QStringList({"", ""}));
}

TEST(StringGrid, AssignAndTableRoundTrip)
{
    StringTable table(3, 4);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            table.At(c, r) = QStringLiteral("%1/%2").arg(c).arg(r);
    StringGrid grid;
    grid.Assign(table);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(2, 3), "2/3");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "2/0");
    const StringTable copy = grid.Table();
    EXPECT_EQ(copy.cols, 3);
    EXPECT_EQ(copy.rows, 4);
    EXPECT_EQ(copy.cells, table.cells);
    // After adopting a table the grid grows and shrinks as usual.
    grid.SetRowCount(6);
    grid.SetCells(1, 5, "new");
    EXPECT_EQ(grid.Cells(1, 3), "1/3");
    EXPECT_EQ(grid.Cells(1, 5), "new");
}

TEST(StringGrid, UpdateScopeTellsTheViewOnce)
{
    StringGrid grid;
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    {
        StringGrid::UpdateScope outer(&grid);
        {
            StringGrid::UpdateScope inner(&grid);
            grid.SetCells(1, 1, "a");
        }
        grid.SetCells(2, 2, "b");
        EXPECT_EQ(changes.count(), 0);
    }
    EXPECT_EQ(changes.count(), 1);
    grid.SetCells(3, 3, "c");
    EXPECT_EQ(changes.count(), 2);
}

TEST(StringGrid, TextWidthMatchesTheFontsOwnMeasure)
{
    QWidget window;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    window.setFont(font);
    StringGrid grid(&window);
    EXPECT_EQ(grid.font().family(), font.family());  // the window's font, kerning off
    EXPECT_FALSE(grid.font().kerning());
    const QFontMetrics metrics(grid.font());
    for (const QString& text : {QStringLiteral("EM13NA"), QStringLiteral("W5XYZ/R"), QStringLiteral("Distance / Azimuth"),
                                QStringLiteral("32.8 km.  314.8°"), QStringLiteral("José Müller, AVAWATT"),
                                QStringLiteral("  two  blanks  "), QString(), QStringLiteral("€ 10 Ghz")})
        EXPECT_EQ(grid.TextWidth(text), metrics.horizontalAdvance(text)) << text.toStdString();

    // A change of font is measured anew.
    font.setPointSize(14);
    window.setFont(font);
    EXPECT_EQ(grid.TextWidth("EM13NA"), QFontMetrics(grid.font()).horizontalAdvance("EM13NA"));
}

class ShownGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.SetColCount(3);
        grid.SetRowCount(4);
        Fill(grid);
        grid.resize(300, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Centre of a cell, in the grid's coordinates.
    QPoint CellCentre(int col, int row)
    {
        if (row == 0) {
            QHeaderView* header = grid.horizontalHeader();
            return header->mapTo(&grid, QPoint(header->sectionViewportPosition(col) + 10, header->height() / 2));
        }
        const QRect rect = grid.visualRect(grid.model()->index(row - grid.FixedRows(), col));
        return grid.viewport()->mapTo(&grid, rect.center());
    }
    StringGrid grid;
};

TEST_F(ShownGrid, MouseToCellFindsHeaderBodyAndNothing)
{
    struct Case {
        QPoint at;
        int col;
        int row;
    };
    const Case cases[] = {
        {CellCentre(0, 0), 0, 0},
        {CellCentre(2, 0), 2, 0},
        {CellCentre(1, 1), 1, 1},
        {CellCentre(2, 3), 2, 3},
        {CellCentre(2, 3) + QPoint(StringGrid::kDefaultColWidth, 0), -1, 3},   // right of the last column
        {CellCentre(1, 3) + QPoint(0, StringGrid::kDefaultRowHeight), 1, -1},  // below the last row
    };
    for (const Case& c : cases) {
        int col = 99, row = 99;
        grid.MouseToCell(c.at, col, row);
        EXPECT_EQ(col, c.col) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(row, c.row) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(ShownGrid, OnlyALeftPressMovesTheCurrentCell)
{
    QSignalSpy downs(&grid, &StringGrid::MouseDown);
    const QPoint body = grid.viewport()->mapFrom(&grid, CellCentre(2, 3));
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, body);
    EXPECT_EQ(grid.Row(), 1);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, body);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, body);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);

    const QPoint head = grid.horizontalHeader()->viewport()->mapFrom(&grid, CellCentre(1, 0));
    QTest::mousePress(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, head);
    EXPECT_EQ(grid.Row(), 3);  // the header row never becomes current
    EXPECT_EQ(grid.Selection(), QRect(2, 3, 1, 1));

    ASSERT_EQ(downs.count(), 3);
    EXPECT_EQ(downs[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(downs[0][2].toPoint(), CellCentre(2, 3));
    EXPECT_EQ(downs[2][2].toPoint(), CellCentre(1, 0));
}

TEST_F(ShownGrid, EditingInPlaceKeepsACellOnOneLine)
{
    grid.SetRow(2);
    grid.SetCol(1);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("new call"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view commits the editor's text from a queued call
    EXPECT_EQ(grid.Cells(1, 2), "new call");

    // A pasted line break would split the cell in a saved file.
    grid.model()->setData(grid.model()->index(0, 0), QStringLiteral("a\r\nb\nc\rd"));
    EXPECT_EQ(grid.Cells(0, 1), "a b c d");
}

}  // namespace
