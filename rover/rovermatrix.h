#pragma once
// The rover FROM/TO matrix inside the calculator window: up to seven locators
// down the first column, copied across the header row, every cell the
// distance and azimuth from its row's locator to its column's. It computes
// nothing itself; each cell comes from the window's grid-to-grid calculation.
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class StringGrid;
}

namespace rover {

// What the matrix needs of the window it lives in.
class MatrixWindow {
public:
    virtual ~MatrixWindow() = default;

    virtual platform::StringGrid* MatrixGrid() = 0;

    // The calculator's from-grid and to-grid boxes.
    virtual QString FromGrid() const = 0;
    virtual void SetFromGrid(const QString& text) = 0;
    virtual QString ToGrid() const = 0;
    virtual void SetToGrid(const QString& text) = 0;

    // Runs the grid-to-grid calculation as a click would; its errors
    // propagate, except that a box without a usable locator gives false (and
    // nothing computed).
    virtual bool CalculateGridToGrid() = 0;
    // The azimuth of the calculation just run; nothing when it failed.
    virtual std::optional<double> Azimuth() const = 0;
    // The GPS position's locator while "Follow GPS" is on with a fix, else empty.
    virtual QString FollowedLocator() const = 0;
    // The result texts of the last calculation.
    virtual QString AzimuthText() const = 0;
    virtual QString KilometresText() const = 0;
    virtual QString MilesText() const = 0;
    // The matrix's "kilometers" box.
    virtual bool KilometresTicked() const = 0;

    // The wide layout: the matrix and its buttons shown and the banner hidden,
    // or the other way round.
    virtual void ShowMatrixControls(bool shown) = 0;
    virtual void SetOuterWidth(int width) = 0;
    // The window's own caption, and the caption to show.
    virtual QString PlainCaption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // The check mark of the menu item that shows and hides the matrix.
    virtual bool MenuChecked() const = 0;
    virtual void SetMenuChecked(bool checked) = 0;
};

class RoverMatrix : public QObject {
public:
    // Sets up the window's grid (counts, widths, drops) for the matrix.
    explicit RoverMatrix(MatrixWindow& window);

    static constexpr int kRows = 8;
    static constexpr int kCols = 8;
    static constexpr int kWideWidth = 870;
    static constexpr int kNarrowWidth = 265;

    // The menu item: Show when it has no check mark, else Hide.
    void Toggle();
    void Show();
    void Hide();
    // Fills the header row and the 7 x 7 block, column by column.
    void Compute();
    // Whether Compute has run (and so whether the block holds results).
    bool Computed() const { return computed_; }
    // Recalculates one row of the block against the header row as it stands
    // (after its FROM locator changed); the header and the other rows stay.
    void ComputeRow(int row);
    // Prints the matrix under `title`: a FROM column naming each row, and
    // only the rows and columns of the locators given. A table that no longer
    // matches its locators or the "kilometers" box (or was never filled) is
    // calculated again first, so the paper never shows a stale unit.
    void Print(const QString& title);
    // The table as it goes on paper (grid column 0 is left off paper, so it
    // is blank; column 1 is FROM).
    void PaperTable(platform::StringGrid& paper) const;
    // Whether the block was filled from the FROM column and unit as they stand.
    bool Current() const;

    // Whether the matrix is shown (its menu item has its check mark).
    bool Shown() const { return window_.MenuChecked(); }

    // A drag is welcome when it comes from a string grid or an edit box.
    static bool AcceptsDrag(QObject* source);
    // A drop at `at` (grid coordinates) writes the first column of the row
    // under it; where no cell lies nothing changes.
    void Drop(QObject* source, const QPoint& at);
    // A locator carried by the drag itself (from the map) into the first
    // column of the row under `at`.
    void DropLocator(const QString& locator, const QPoint& at);

    // The azimuth of a cell (col, row >= 1): read from its text, or
    // calculated from its row's locator to its column's when it holds none.
    // While the GPS places the vehicle (`fromLocator` non-empty) it is
    // calculated from there to the column's locator instead. Nothing for a
    // cell between a locator and itself or an empty one; an unusable locator
    // raises an error.
    std::optional<double> AzimuthAt(int col, int row, const QString& fromLocator = QString());
    // Turns the antenna along a cell; every problem goes to the rotator window.
    void TurnAntennaAt(int col, int row);

    // The calculator's locator boxes as they were when the matrix was shown.
    QString SavedFromGrid;
    QString SavedToGrid;

    // The caption while the matrix is shown: the plain one, 81 blanks and
    // "Rover Spreadsheet" (128 characters with the calculator's caption).
    QString WideCaption() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Cell (c, r) from its row's FROM locator to its column's TO locator.
    void ComputeCell(int c, int r);

    // The FROM locators (rows 1 to 7) as the computation reads them.
    QStringList FromLocators() const;

    MatrixWindow& window_;
    bool computed_ = false;
    bool filled_ = false;  // the built-in route went into rows 2 to 7
    // What the block was filled from: locators and unit; a row calculated
    // in the other unit leaves the block mixed.
    QStringList computedFrom_;
    bool computedKilometres_ = false;
    bool mixedUnits_ = false;
};

}  // namespace rover
