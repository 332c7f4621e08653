#include "rover/rovermatrix.h"

#include "contest/ui/contestview.h"
#include "convert/convertdegrees.h"
#include "geo/locator.h"
#include "geo/runerror.h"
#include "magnetic/ui/magneticview.h"
#include "platform/dragdata.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"
#include "rover/printgrid.h"
#include "rotator/rotator.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>

#include <climits>
#include <stdexcept>

namespace rover {

namespace {

// The rest of the default list under the current grid in the first column.
const char* const kDefaultLocators[] = {"EM12LL", "EM22NA", "EM15NA", "EM32NA", "EM00LL", "EM17NA"};

constexpr int kFirstColWidth = 57;
constexpr int kColWidth = 110;

// Locators compare as typed apart from the letters a to z.
QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

}  // namespace

RoverMatrix::RoverMatrix(MatrixWindow& window) : window_(window)
{
    platform::StringGrid* grid = window_.MatrixGrid();
    grid->SetColCount(kCols);
    grid->SetRowCount(kRows);
    grid->horizontalHeader()->setDefaultSectionSize(kColWidth);
    grid->SetColWidths(0, kFirstColWidth);
    for (int c = 1; c < kCols; ++c)
        grid->SetColWidths(c, kColWidth);

    // Drops land on the rows (the viewport) and on the header row alike.
    grid->setAcceptDrops(true);
    for (QWidget* target : {grid->viewport(), grid->horizontalHeader()->viewport()}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

    // Right-click on a cell: turn the antenna along it.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        int col = -1;
        int row = -1;
        grid->MouseToCell(grid->viewport()->mapTo(grid, pos), col, row);
        if (col < 1 || row < 1)
            return;
        QMenu menu(grid);
        QAction* turn = menu.addAction(QStringLiteral("Turn antenna to this station"));
        if (menu.exec(grid->viewport()->mapToGlobal(pos)) == turn)
            TurnAntennaAt(col, row);
    });
}

QString RoverMatrix::WideCaption() const
{
    return window_.PlainCaption() + QString(81, QLatin1Char(' ')) + QStringLiteral("Rover Spreadsheet");
}

void RoverMatrix::Toggle()
{
    if (window_.MenuChecked())
        Hide();
    else
        Show();
}

void RoverMatrix::Show()
{
    platform::StringGrid* grid = window_.MatrixGrid();
    SavedFromGrid = window_.FromGrid();
    SavedToGrid = window_.ToGrid();
    window_.SetOuterWidth(kWideWidth);
    grid->SetCells(0, 1, window_.FromGrid());
    // The built-in route is a first showing's start; later showings keep the
    // route the user typed or dropped and only follow the from-box.
    if (!filled_) {
        for (int r = 2; r <= 7; ++r)
            grid->SetCells(0, r, QLatin1String(kDefaultLocators[r - 2]));
        filled_ = true;
    }
    window_.SetMenuChecked(true);
    window_.ShowMatrixControls(true);
    window_.SetCaption(WideCaption());
}

void RoverMatrix::Hide()
{
    window_.SetFromGrid(SavedFromGrid);
    window_.SetToGrid(SavedToGrid);
    window_.SetOuterWidth(kNarrowWidth);
    window_.ShowMatrixControls(false);
    window_.SetMenuChecked(false);
    window_.SetCaption(window_.PlainCaption());
}

void RoverMatrix::Compute()
{
    platform::StringGrid* grid = window_.MatrixGrid();
    // An error stops the loop at its cell; the view still learns of the cells written before it.
    platform::StringGrid::UpdateScope scope(grid);
    for (int k = 1; k <= 7; ++k)
        grid->SetCells(k, 0, AsciiUpper(grid->Cells(0, k)));
    computed_ = true;
    computedFrom_ = FromLocators();
    computedKilometres_ = window_.KilometresTicked();
    mixedUnits_ = false;
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 7; ++r)
            ComputeCell(c, r);
}

QStringList RoverMatrix::FromLocators() const
{
    platform::StringGrid* grid = window_.MatrixGrid();
    QStringList from;
    for (int r = 1; r <= 7; ++r)
        from << AsciiUpper(grid->Cells(0, r));
    return from;
}

bool RoverMatrix::Current() const
{
    return computed_ && !mixedUnits_ && computedKilometres_ == window_.KilometresTicked() &&
           computedFrom_ == FromLocators();
}

void RoverMatrix::Print(const QString& title)
{
    // Without a printer nothing is calculated either.
    const std::unique_ptr<QPrinter> printer = OpenPrinter();
    if (!Current())
        Compute();  // an error ends here, before anything is printed
    platform::StringGrid paper;
    PaperTable(paper);
    PrintGrid(*printer, &paper, title);
}

void RoverMatrix::PaperTable(platform::StringGrid& paper) const
{
    const platform::StringGrid* grid = window_.MatrixGrid();
    // The rows of the locators given, in their order; their columns alike.
    std::vector<int> given;
    for (int r = 1; r <= 7; ++r)
        if (!grid->Cells(0, r).trimmed().isEmpty())
            given.push_back(r);
    const int n = int(given.size());
    paper.SetColCount(2 + n);
    paper.SetRowCount(1 + n);
    paper.SetColWidths(0, 0);
    paper.SetColWidths(1, grid->ColWidths(0));
    paper.SetCells(1, 0, QStringLiteral("FROM"));
    for (int i = 0; i < n; ++i) {
        const int at = given[std::size_t(i)];
        paper.SetColWidths(2 + i, grid->ColWidths(at));
        paper.SetCells(2 + i, 0, grid->Cells(at, 0));
        paper.SetCells(1, 1 + i, grid->Cells(0, at));
        for (int j = 0; j < n; ++j)
            paper.SetCells(2 + j, 1 + i, grid->Cells(given[std::size_t(j)], at));
    }
}

void RoverMatrix::ComputeRow(int row)
{
    if (computed_ && window_.KilometresTicked() != computedKilometres_)
        mixedUnits_ = true;
    if (computed_ && row >= 1 && row <= 7 && row - 1 < computedFrom_.size())
        computedFrom_[row - 1] = AsciiUpper(window_.MatrixGrid()->Cells(0, row));
    platform::StringGrid::UpdateScope scope(window_.MatrixGrid());
    for (int c = 1; c <= 7; ++c)
        ComputeCell(c, row);
}

void RoverMatrix::ComputeCell(int c, int r)
{
    platform::StringGrid* grid = window_.MatrixGrid();
    const QString from = AsciiUpper(grid->Cells(0, r));
    window_.SetFromGrid(from);
    const QString to = grid->Cells(c, 0);
    window_.SetToGrid(to);
    if (from == to || from.isEmpty() || to.isEmpty()) {
        grid->SetCells(c, r, QStringLiteral("0"));
        return;
    }
    if (!window_.CalculateGridToGrid()) {
        grid->SetCells(c, r, QStringLiteral("Invalid grid"));
        return;
    }
    const QString distance = window_.KilometresTicked() ? window_.KilometresText() : window_.MilesText();
    QString text = contest::WithPoints(distance, window_.AzimuthText(), from, to);
    if (const std::optional<double> azimuth = window_.Azimuth())
        text = magnetic::WithMagnetic(text, from, *azimuth);  // the compass is at the row's FROM locator
    grid->SetCells(c, r, text);
}

std::optional<double> RoverMatrix::AzimuthAt(int col, int row, const QString& fromLocator)
{
    platform::StringGrid* grid = window_.MatrixGrid();
    if (fromLocator.isEmpty())
        if (std::optional<double> azimuth = rotator::AzimuthInText(grid->Cells(col, row)))
            return azimuth;
    // As Compute would fill it: the header row holds the column's locator
    // once calculated, else it is the first column's locator of that number.
    const QString from = fromLocator.isEmpty() ? AsciiUpper(grid->Cells(0, row)) : AsciiUpper(fromLocator);
    QString to = grid->Cells(col, 0);
    if (to.isEmpty())
        to = AsciiUpper(grid->Cells(0, col));
    if (from == to || from.isEmpty() || to.isEmpty())
        return std::nullopt;
    for (const QString& locator : {from, to})
        if (geo::CheckGrid(locator.toStdString()).invalid)
            throw std::runtime_error(QStringLiteral("'%1' is not a usable locator.").arg(locator).toStdString());
    window_.SetFromGrid(from);
    window_.SetToGrid(to);
    if (!window_.CalculateGridToGrid())
        return std::nullopt;
    return window_.Azimuth();
}

void RoverMatrix::TurnAntennaAt(int col, int row)
{
    platform::StringGrid* grid = window_.MatrixGrid();
    if (col < 1 || row < 1 || col >= grid->ColCount() || row >= grid->RowCount()) {
        rotator::ReportProblem(QStringLiteral("Choose a cell of the rover matrix first."));
        return;
    }
    try {
        // The antenna is where the vehicle is: while the GPS is followed, from there.
        const QString here = window_.FollowedLocator();
        if (const std::optional<double> azimuth = AzimuthAt(col, row, here))
            rotator::TurnAntenna(*azimuth, here);
        else
            rotator::ReportProblem(QStringLiteral("This cell of the rover matrix has no azimuth."));
    } catch (const std::exception& e) {
        // The rotator's problems stay in its window; no box stops the operator.
        rotator::ReportProblem(platform::ErrorText(e));
    }
}

bool RoverMatrix::AcceptsDrag(QObject* source)
{
    return qobject_cast<platform::StringGrid*>(source) != nullptr || qobject_cast<QLineEdit*>(source) != nullptr;
}

void RoverMatrix::DropLocator(const QString& locator, const QPoint& at)
{
    platform::StringGrid* grid = window_.MatrixGrid();
    int col = -1;
    int row = -1;
    grid->MouseToCell(at, col, row);
    if (col >= 0 && row >= 0)
        grid->SetCells(0, row, locator);
}

void RoverMatrix::Drop(QObject* source, const QPoint& at)
{
    platform::StringGrid* grid = window_.MatrixGrid();
    int col = -1;
    int row = -1;
    grid->MouseToCell(at, col, row);
    if (col < 0 || row < 0)
        return;  // blank area beside or below the cells: nothing to write into

    if (auto* table = qobject_cast<platform::StringGrid*>(source)) {
        const int station = table->Row();
        grid->SetCells(0, row, table->Cells(0, station));
        grid->SetCells(1, row, table->Cells(1, station));
        if (grid->RowCount() == INT_MAX)
            throw geo::RunError(geo::kIntegerOverflow);
        grid->SetRowCount(grid->RowCount() + 1);
    } else if (qobject_cast<QLineEdit*>(source)) {
        if (ConvertDMS)
            grid->SetCells(0, row, ConvertDMS->Edit8->text());
    }
}

bool RoverMatrix::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);

    auto* drop = static_cast<QDropEvent*>(event);
    QObject* source = platform::DragSource(drop);
    if (!source)
        source = drop->source();
    // A drag from the map carries its locator with it.
    const platform::DraggedPoint* point = platform::DraggedPointOf(drop);
    if (!point && !AcceptsDrag(source)) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        auto* target = static_cast<QWidget*>(watched);
        const QPoint at = target->mapTo(window_.MatrixGrid(), drop->position().toPoint());
        if (point)
            DropLocator(point->locator, at);
        else
            platform::Guarded([this, source, at] { Drop(source, at); })();
    }
    // The grid's own drop handling would take the drag as a text or item drop.
    return true;
}

}  // namespace rover
