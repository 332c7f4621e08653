#pragma once
// An editable grid of texts, addressed as (column, row) from 0, with the rules
// the program's tables rely on:
// - column and row counts are at least 1; a smaller count discards the cells
//   it cuts off, and rows or columns added later start empty;
// - row 0 is a fixed header row (shown as the horizontal header: it never
//   scrolls and is not edited in place) while the grid has at least 2 rows;
//   once the row count falls to 1 the grid has no fixed row, for good;
// - per-column widths, a current cell, range selection, the cell under a
//   point and the width of a text in the grid's font.
// Cells live column by column in one vector, so a table of 100,000 rows costs
// little more than its texts. Usable from Designer as a promoted QTableView.
#include <QAbstractTableModel>
#include <QRect>
#include <QTableView>

#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {

// Access to a cell or current row the grid does not have.
class GridError : public std::runtime_error {
public:
    GridError() : std::runtime_error("Grid index out of range") {}
};

// The texts of a grid and nothing else, column by column.
struct StringTable {
    StringTable() = default;
    StringTable(int colCount, int rowCount);

    QString& At(int col, int row) { return cells[std::size_t(col) * std::size_t(rows) + std::size_t(row)]; }
    const QString& At(int col, int row) const { return cells[std::size_t(col) * std::size_t(rows) + std::size_t(row)]; }

    int cols = 1;
    int rows = 1;
    std::vector<QString> cells = std::vector<QString>(1);
};

class StringGridModel;

class StringGrid : public QTableView {
    Q_OBJECT
    // For Designer: <property name="ColCount" stdset="0"> in a .ui file.
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)

public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    static constexpr int kDefaultColWidth = 64;
    static constexpr int kDefaultRowHeight = 24;

    int ColCount() const;
    int RowCount() const;
    // Counts below 1 become 1.
    void SetColCount(int count);
    void SetRowCount(int count);

    // 1 while row 0 is the fixed header row, else 0.
    int FixedRows() const;
    // 0 drops the fixed row for good; 1 needs at least 2 rows and a grid that
    // has not lost its fixed row.
    void SetFixedRows(int count);

    // The text of a cell; a cell outside the grid reads as empty.
    const QString& Cells(int col, int row) const;
    // Raises GridError for a cell outside the grid.
    void SetCells(int col, int row, const QString& text);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

    // The current cell. Setting it scrolls it into view; a fixed row or a
    // cell outside the grid raises GridError.
    int Col() const;
    int Row() const;
    void SetCol(int col);
    void SetRow(int row);

    // The selected range (left, top, right, bottom in grid coordinates); a
    // single current cell when nothing else is selected.
    QRect Selection() const;
    void SetSelection(const QRect& range);

    // The cell under a point in the grid's own coordinates. Each of col and
    // row is -1 where no cell lies (past the last column or row, on the frame).
    void MouseToCell(const QPoint& at, int& col, int& row) const;

    // A cell's editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Takes an open cell editor's text into its cell and closes the editor,
    // as Enter would (before the program ends, say).
    void CommitEdit();

    // Width in pixels of a text in the grid's font, as the grid draws it.
    int TextWidth(const QString& text) const;

    // The whole table at once: counts and texts. Widths of columns that stay
    // are kept; the fixed-row rule applies as for SetRowCount.
    void Assign(StringTable table);
    StringTable Table() const;

    // Grows with every change of the counts or of a text (writing a cell's own
    // text again is none), so a caller can tell whether the table changed.
    quint64 Revision() const;

    // Removes `count` rows from `first` on, moving the rows below up.
    void RemoveRows(int first, int count);
    // Puts rows first.. first + order.size() - 1 in the given order, where
    // order[i] is the row that moves to place first + i.
    void PermuteRows(int first, const std::vector<int>& order);

    // Many cell writes in a row: the view is told once when the outermost
    // scope ends (also by an exception).
    class UpdateScope {
    public:
        explicit UpdateScope(StringGrid* grid);
        ~UpdateScope();
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        StringGrid* grid_;
    };

signals:
    // A mouse button went down on the grid or its header row, after the grid
    // has moved its current cell. `at` is in the grid's own coordinates.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SyncHeader();
    void EnsureCurrent();
    int ViewRow(int row) const;  // model row of a grid row, or -1

    StringGridModel* model_;
    mutable std::vector<int> advances_;  // per-character widths, -1 when not measured yet
};

}  // namespace platform
