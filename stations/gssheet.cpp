#include "stations/gssheet.h"

#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "geo/runerror.h"
#include "gps/tracker.h"
#include "platform/boxtext.h"
#include "platform/busycursor.h"
#include "platform/dragstart.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/uppercase.h"
#include "rotator/rotator.h"
#include "platform/wholefile.h"
#include "platform/windowkeys.h"
#include "rover/printgrid.h"
#include "stations/distances.h"
#include "stations/exports.h"
#include "stations/importlog.h"
#include "stations/stationfile.h"
#include "stations/summary.h"

#include <QCollator>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>
#include <climits>
#include <numeric>
#include <stdexcept>

using platform::Guarded;
using platform::Progress;
using platform::StringGrid;
using platform::StringTable;

Tgridspreadsheet* gridspreadsheet = nullptr;

namespace {

constexpr int kClientWidth = 608;
constexpr int kClientHeight = 420;
constexpr int kLoad2Rows = 151;

const QString kNotFound = QStringLiteral("         NOT    FOUND                     ");
const QString kHeader[] = {QStringLiteral("GRID"),   QString(),          QStringLiteral("NAME"),
                           QStringLiteral("Distance / Azimuth"), QStringLiteral("6 Mtrs"),
                           QStringLiteral("2 Mtrs"), QStringLiteral("220 Mhz"), QStringLiteral("10 Ghz"),
                           QStringLiteral("Other1")};

// Letters a-z to capitals; every other character stays as it is.
QString UpperAscii(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

// A row whose every cell is empty or blanks and control characters only.
bool RowIsEmpty(const StringGrid& table, int row)
{
    for (int c = 0; c < table.ColCount(); ++c)
        if (!IsBlank(table.Cells(c, row)))
            return false;
    return true;
}

Tgridspreadsheet::SaveNameAsker& SaveNameQuestion()
{
    static Tgridspreadsheet::SaveNameAsker asker;
    return asker;
}

QString AskSaveName(QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save the station table"), QDir::currentPath(),
                                        QStringLiteral("Station files (*.txt);;All files (*)"));
}

// Runs the pairs of one calculation and leaves the main window as running
// its grid-to-grid calculation for each of them would have: its grid boxes
// hold the last pair, its coordinate boxes and results those of the last pair
// actually calculated. A failing pair is run through the main window, which
// raises its own error and is left as that leaves it.
class PairRun {
public:
    using Point = stations::DistanceTexts::Point;

    explicit PairRun(bool kilometres)
        : texts_(geo::Ellipsoid{Form1->SemiMajorAxis, Form1->SemiMinorAxis}, kilometres)
    {
    }

    std::optional<Point> Decode(const QString& grid) { return texts_.Decode(grid); }

    // The cell of one pair, given the grids' points (Decode): "0", "Invalid
    // grid" when either grid (the home grid included) is no locator, or the
    // distance and azimuth (and the distance in km through `distanceKm`).
    QString Text(const QString& from, const std::optional<Point>& a, const QString& to, const std::optional<Point>& b,
                 std::optional<double>* distanceKm = nullptr)
    {
        if (distanceKm)
            distanceKm->reset();
        lastFrom_ = from;
        lastTo_ = to;
        any_ = true;
        if (from == to || from.isEmpty() || to.isEmpty())
            return stations::kNoDistance;
        if (!a || !b)
            return stations::kInvalidGrid;
        QString text;
        double km = 0;
        try {
            text = texts_.Text(*a, *b, &km);
        } catch (const std::exception&) {
            Finish();
            ThroughMainWindow(from, to);
            throw;
        }
        calculated_ = true;
        calcFrom_ = from;
        calcTo_ = to;
        if (distanceKm)
            *distanceKm = km;
        return text;
    }

    void Finish()
    {
        if (calculated_) {
            Form1->Edit5->setText(calcFrom_);
            Form1->Edit6->setText(calcTo_);
            Form1->Button7Click();
        }
        if (any_) {
            Form1->Edit5->setText(lastFrom_);
            Form1->Edit6->setText(lastTo_);
        }
    }

private:
    QString ThroughMainWindow(const QString& from, const QString& to)
    {
        Form1->Edit5->setText(from);
        Form1->Edit6->setText(to);
        Form1->Button7Click();
        const bool km = texts_.Kilometres();
        return (km ? Form1->Label3->text() : Form1->Label5->text()) + QStringLiteral("  ") + Form1->Label1->text();
    }

    stations::DistanceTexts texts_;
    QString lastFrom_, lastTo_, calcFrom_, calcTo_;
    bool any_ = false;
    bool calculated_ = false;
};

}  // namespace

class Tgridspreadsheet::BusyScope {
public:
    explicit BusyScope(Tgridspreadsheet* window) : window_(window) { ++window_->busy_; }
    ~BusyScope() { --window_->busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Tgridspreadsheet* window_;
};

// A sort puts the same stations in another order: the summary stays true.
class Tgridspreadsheet::SummaryKept {
public:
    explicit SummaryKept(Tgridspreadsheet* window)
        : window_(window), valid_(window->StringGrid1->Revision() == window->summaryRevision_)
    {
        ++window_->keepSummary_;
    }
    ~SummaryKept()
    {
        --window_->keepSummary_;
        if (valid_)
            window_->summaryRevision_ = window_->StringGrid1->Revision();
        window_->SummaryStillTrue();
    }
    SummaryKept(const SummaryKept&) = delete;
    SummaryKept& operator=(const SummaryKept&) = delete;

private:
    Tgridspreadsheet* window_;
    bool valid_;
};

Tgridspreadsheet::Tgridspreadsheet(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    move(167, 363);
    // The summary of the last Calculate, on a line of its own under the designed client area.
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SummaryLabel->setIndent(22);  // in line with the table
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(SummaryLabel, 1);
    // A long summary is cut at the home grid rather than pushing it away; its tooltip has all of it.
    SummaryLabel->setMinimumWidth(1);
    SummaryLabel->setSizePolicy(QSizePolicy::Ignored, SummaryLabel->sizePolicy().verticalPolicy());
    HomeGridLabel = new QLabel(this);
    HomeGridLabel->setObjectName(QStringLiteral("HomeGridLabel"));
    statusBar()->addPermanentWidget(HomeGridLabel);
    setFixedSize(kClientWidth,
                 menuBar()->sizeHint().height() + kClientHeight + statusBar()->sizeHint().height());
    // Any change of the table but a sort makes the summary stale.
    QAbstractItemModel* model = StringGrid1->model();
    const auto stale = [this] { SummaryStillTrue(); };
    connect(model, &QAbstractItemModel::dataChanged, this, stale);
    connect(model, &QAbstractItemModel::headerDataChanged, this, stale);
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::columnsInserted, this, stale);
    connect(model, &QAbstractItemModel::columnsRemoved, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    StringGrid1->SetColWidths(3, 136);
    platform::SetUpperCase(Edit4);
    platform::TooltipFollowsText(Edit2);  // a path longer than the box

    connect(Button14, &QPushButton::clicked, this, Guarded([this] { Button14Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button15, &QPushButton::clicked, this, Guarded([this] { Button15Click(); }));
    connect(Button12, &QPushButton::clicked, this, Guarded([this] { Button12Click(); }));
    connect(Button13, &QPushButton::clicked, this, Guarded([this] { Button13Click(); }));
    connect(Button6, &QPushButton::clicked, this, Guarded([this] { Button6Click(); }));
    connect(Button7, &QPushButton::clicked, this, Guarded([this] { Button7Click(); }));
    connect(Button8, &QPushButton::clicked, this, Guarded([this] { Button8Click(); }));
    connect(Button10, &QPushButton::clicked, this, Guarded([this] { Button10Click(); }));
    connect(Button11, &QPushButton::clicked, this, Guarded([this] { Button11Click(); }));
    connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    connect(Button16, &QPushButton::clicked, this, Guarded([this] { Button16Click(); }));
    connect(CheckBox2, &QCheckBox::toggled, this, Guarded([this] { CheckBox2Click(); }));
    connect(Close2, &QAction::triggered, this, Guarded([this] { Close2Click(); }));
    connect(N2waymatrix1, &QAction::triggered, this, Guarded([this] { N2waymatrix1Click(); }));
    connect(Export1, &QAction::triggered, this, Guarded([this] { Export1Click(); }));
    connect(Import1, &QAction::triggered, this, Guarded([this] { Import1Click(); }));
    // The same entries on the table's context menu (built below).
    StringGrid1->addAction(Import1);
    StringGrid1->addAction(Export1);
    connect(Edit4, &QLineEdit::returnPressed, this, Guarded([this] { Button9Click(); }));
    platform::SetEnterButton(Edit2, Button14);  // Enter in the file box loads it
    // The menu item is never shown, and a hidden item's shortcut does nothing.
    auto* twoWay = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5), this);
    connect(twoWay, &QShortcut::activated, this, Guarded([this] { N2waymatrix1Click(); }));

    // Right-click on a station (or Ctrl+T in this window): turn the antenna to it.
    auto* turnAntenna = new QAction(QStringLiteral("Turn antenna to this station"), this);
    turnAntenna->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    addAction(turnAntenna);
    connect(turnAntenna, &QAction::triggered, this, [this] { TurnAntenna1Click(); });
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this, turnAntenna](const QPoint& pos) {
        int col = -1;
        int row = -1;
        StringGrid1->MouseToCell(StringGrid1->viewport()->mapTo(StringGrid1, pos), col, row);
        QMenu menu(this);
        menu.addActions(StringGrid1->actions());
        // On a station: that station becomes the current row and can be turned to.
        if (row >= 1) {
            StringGrid1->SetRow(row);
            menu.addSeparator();
            menu.addAction(turnAntenna);
        }
        menu.exec(StringGrid1->viewport()->mapToGlobal(pos));
    });

    connect(StringGrid1, &StringGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
                Guarded([this, button, at] { StringGrid1MouseDown(button, at); })();
            });
    // The rover matrix takes the station from the current row when the drag lands.
    for (QWidget* handle : {StringGrid1->viewport(), StringGrid1->horizontalHeader()->viewport()})
        platform::DragStarter::Attach(handle, [this] { return StringGrid1; });

    MarkSaved(QString());  // the empty table has nothing to lose
    // Configure's home grid is the table's own again once the user changes it there.
    if (ConfigForm1)
        connect(ConfigForm1, &TConfigForm1::homeChanged, this, [this] { SetTableHome(QString()); });
    ShowHomeGrid();
    Guarded([this] {
        try {
            FormCreate();
        } catch (const std::exception&) {
            // A first start has no station file yet and the table simply starts
            // empty: say that, with the file's name, instead of the bare load error.
            const QString name = Edit2->text();
            if (name.isEmpty() || QFileInfo::exists(name))
                throw;
            MarkSaved(name);  // the empty table stands for that file, which Save makes
            platform::ShowNotice(QStringLiteral("File not found: %1. The station table starts empty.").arg(name));
        }
    })();
}

Tgridspreadsheet::~Tgridspreadsheet() = default;

void Tgridspreadsheet::FormCreate()
{
    Button14Click();
    FillStatusLine(1, false);
}

QString Tgridspreadsheet::HomeGrid() const
{
    if (!tableHome_.isEmpty())
        return tableHome_;
    return ConfigForm1 ? ConfigForm1->Label2->text() : QString();
}

void Tgridspreadsheet::SetTableHome(const QString& grid)
{
    const QString before = HomeGrid();
    tableHome_ = grid;
    // A summary of distances from another grid no longer holds.
    if (HomeGrid() != before)
        SetSummary(QString());
    ShowHomeGrid();
}

void Tgridspreadsheet::ShowHomeGrid()
{
    const QString home = HomeGrid();
    if (home.isEmpty())
        HomeGridLabel->setText(QStringLiteral("No home grid"));
    else
        HomeGridLabel->setText(QStringLiteral("From %1 (%2)")
                                   .arg(home, tableHome_.isEmpty() ? QStringLiteral("home station")
                                                                   : QStringLiteral("the imported log's")));
}

void Tgridspreadsheet::TableImported(bool replaced, const QString& locator)
{
    if (replaced)
        tableFile_.clear();  // no file holds this table; Save asks for one
    if (replaced || !locator.isEmpty())
        SetTableHome(locator);
}

void Tgridspreadsheet::SetSaveNameAsker(SaveNameAsker asker) { SaveNameQuestion() = std::move(asker); }

QString Tgridspreadsheet::StationFileName() const
{
    const QString name = Edit2->text();
    if (name.isEmpty())
        throw std::runtime_error("There is no file name: type the name of the station file in the box first.");
    return name;
}

// ---- Files and exports ------------------------------------------------------

bool Tgridspreadsheet::Edited() const
{
    if (beforeMatrix_)
        return beforeMatrix_->edited;
    return StringGrid1->Revision() != savedRevision_;
}

void Tgridspreadsheet::MarkSaved(const QString& file)
{
    tableFile_ = file;
    savedRevision_ = StringGrid1->Revision();
    if (beforeMatrix_)
        beforeMatrix_->edited = false;
}

bool Tgridspreadsheet::ConfirmDiscard(const QString& before)
{
    if (!Edited())
        return true;
    // The question and the save are about the table's own file, never the one
    // named in the box (which may be the file about to be loaded).
    const QString where = tableFile_.isEmpty() ? QStringLiteral("any file") : QStringLiteral("\"%1\"").arg(tableFile_);
    const QString question = QStringLiteral("The station table has changes that are not saved in %1.\n\n"
                                            "Save the changes to the station table before %2?")
                                 .arg(where, before);
    switch (platform::AskSaveDiscardCancel(question)) {
    case platform::Answer::Save: {
        QString name = tableFile_;
        if (name.isEmpty()) {
            name = SaveNameQuestion() ? SaveNameQuestion()(this) : AskSaveName(this);
            if (name.isEmpty())
                return false;  // no file named: nothing saved, nothing lost
        }
        bool saved = false;
        platform::RunGuarded([this, &saved, &name] { saved = SaveStationFile(name); });
        return saved;
    }
    case platform::Answer::Discard:
        return true;
    case platform::Answer::Cancel:
        break;
    }
    return false;
}

bool Tgridspreadsheet::SaveStationFile(const QString& name)
{
    const StringTable* kept = beforeMatrix_ ? &beforeMatrix_->table : nullptr;
    const QString& callSign = kept ? (kept->cols > 1 && kept->rows > 1 ? kept->At(1, 1) : QString())
                                   : StringGrid1->Cells(1, 1);
    if (callSign.isEmpty()) {
        // The rule keeps an emptied table from replacing the station file; say so.
        platform::ShowNotice(QStringLiteral(
            "Nothing was saved: the first station (the row under the header) has no call sign.\n\n"
            "A table whose first station has no call sign is never saved over the station file. Type the call sign "
            "into the second column of the first station's row, then press Save again."));
        return false;
    }
    platform::BusyCursor busy;
    BusyScope scope(this);
    Progress progress(this, QStringLiteral("Saving the station table..."));
    if (kept)
        platform::ReplaceWholeFile(name, stations::StationFileBytes(*kept));
    else
        stations::WriteStationFile(*StringGrid1, name, &progress);
    MarkSaved(name);
    return true;
}

void Tgridspreadsheet::Button14Click()
{
    const QString name = StationFileName();
    if (!ConfirmDiscard(QStringLiteral("loading \"%1\"").arg(name)))
        return;
    platform::BusyCursor busy;
    BusyScope scope(this);
    Progress progress(this, QStringLiteral("Loading the station table..."));
    stations::LoadStationFile(*StringGrid1, name, &progress);
    MarkSaved(name);
    SetTableHome(QString());
}

void Tgridspreadsheet::Button1Click() { SaveStationFile(StationFileName()); }

void Tgridspreadsheet::Button3Click()
{
    if (Edit1->text().isEmpty())
        return;
    const QString name = Edit1->text() + QStringLiteral(".xls");
    bool saved = false;
    {
        platform::BusyCursor busy;
        saved = stations::SaveAsXls(*StringGrid1, name);
    }
    if (saved)
        platform::ShowNotice(name + QStringLiteral(" saved!"));
}

void Tgridspreadsheet::Button2Click()
{
    const QString name = StationFileName();
    if (!ConfirmDiscard(QStringLiteral("loading \"%1\"").arg(name)))
        return;
    platform::BusyCursor busy;
    stations::ReadStationFileRows(*StringGrid1, name, kLoad2Rows);
    MarkSaved(name);
    SetTableHome(QString());
}

void Tgridspreadsheet::Button15Click()
{
    const QString name = StationFileName();
    if (!ConfirmDiscard(QStringLiteral("loading \"%1\"").arg(name)))
        return;
    platform::BusyCursor busy;
    stations::ReadStationFile(*StringGrid1, name);
    MarkSaved(name);
    SetTableHome(QString());
}

void Tgridspreadsheet::Button12Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    BusyScope scope(this);
    Progress progress(this, QStringLiteral("Saving the station table..."));
    stations::WriteStationFile(*StringGrid1, name, &progress);
    MarkSaved(name);
}

void Tgridspreadsheet::Button13Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    stations::SaveCommaText(*StringGrid1, name);
}

void Tgridspreadsheet::Export1Click()
{
    BusyScope scope(this);
    stations::ExportTable(this, *StringGrid1);
}

void Tgridspreadsheet::Import1Click()
{
    BusyScope scope(this);
    bool replaced = false;
    const QString locator = stations::ImportIntoTable(this, *StringGrid1, &replaced);
    if (replaced)
        ClearStatusLine();  // it described a station that has left the table
    TableImported(replaced, locator);
}

// ---- Calculation -------------------------------------------------------------

void Tgridspreadsheet::Button6Click()
{
    platform::BusyCursor busy;
    BusyScope scope(this);
    StringGrid& table = *StringGrid1;
    const QString home = HomeGrid();
    ShowHomeGrid();  // the grid these distances are from, whoever set it last
    const int rows = table.RowCount();
    const bool kilometres = CheckBox1->isChecked();
    PairRun run(kilometres);
    const std::optional<PairRun::Point> homePoint = run.Decode(home);
    SetSummary(QString());
    stations::TableSummary summary;
    Progress progress(this, QStringLiteral("Calculating distances and azimuths..."), rows - 1);
    bool cancelled = false;
    {
        StringGrid::UpdateScope batch(&table);
        const int headerColumns = std::min(table.ColCount(), int(std::size(kHeader)));
        for (int c = 0; c < headerColumns; ++c)
            table.SetCells(c, 0, c == 1 ? home : kHeader[c]);

        const bool calls = table.ColCount() > 1;
        for (int r = 1; r < rows; ++r) {
            if (!progress.Step(r - 1)) {
                cancelled = true;  // the rows done keep their new texts, the others their old ones
                break;
            }
            const QString station = UpperAscii(table.Cells(0, r));
            const std::optional<PairRun::Point> point = run.Decode(station);
            std::optional<double> distanceKm;
            const QString text = run.Text(home, homePoint, station, point, &distanceKm);
            if (table.ColCount() > 3)
                table.SetCells(3, r, text);
            summary.Add(station, point.has_value(), calls ? table.Cells(1, r) : QString(), distanceKm);
        }
    }
    run.Finish();
    if (cancelled)
        return;  // a summary of part of the table would mislead
    stations::AutoSizeColumns(table, &progress);
    SetSummary(summary.Text(kilometres));
}

void Tgridspreadsheet::SetSummary(const QString& text)
{
    SummaryLabel->setText(text);
    SummaryLabel->setToolTip(text);
    summaryRevision_ = StringGrid1->Revision();
}

void Tgridspreadsheet::SummaryStillTrue()
{
    if (keepSummary_ == 0 && StringGrid1->Revision() != summaryRevision_ && !SummaryLabel->text().isEmpty())
        SetSummary(QString());
}

void Tgridspreadsheet::Button5Click()
{
    platform::BusyCursor busy;
    BusyScope scope(this);
    SetSummary(QString());
    StringGrid& table = *StringGrid1;
    const int rows = table.RowCount();
    const int cols = table.ColCount();
    const int labelled = std::min(rows, cols);
    PairRun run(CheckBox1->isChecked());
    std::vector<QString> grids(static_cast<std::size_t>(rows));
    std::vector<std::optional<PairRun::Point>> points(static_cast<std::size_t>(rows));
    for (int r = 1; r < rows; ++r) {
        grids[std::size_t(r)] = UpperAscii(table.Cells(0, r));
        points[std::size_t(r)] = run.Decode(grids[std::size_t(r)]);
    }
    Progress progress(this, QStringLiteral("Calculating the two-way matrix..."),
                      qint64(std::max(0, labelled - 1)) * (rows - 1));
    bool cancelled = false;
    {
        StringGrid::UpdateScope batch(&table);
        for (int c = 1; c < cols; ++c)
            table.SetCells(c, 0, QString());
        for (int r = 1; r < labelled; ++r)
            table.SetCells(r, 0, grids[std::size_t(r)]);
        qint64 done = 0;
        for (int c = 1; c < labelled && !cancelled; ++c)
            for (int r = 1; r < rows; ++r) {
                if (!progress.Step(done++)) {
                    cancelled = true;
                    break;
                }
                // Column c is labelled with station c's grid.
                table.SetCells(c, r, run.Text(grids[std::size_t(r)], points[std::size_t(r)], grids[std::size_t(c)],
                                              points[std::size_t(c)]));
            }
    }
    run.Finish();
    if (!cancelled)
        Button16Click();
}

void Tgridspreadsheet::Button16Click()
{
    Progress progress(this, QStringLiteral("Fitting the column widths..."));
    stations::AutoSizeColumns(*StringGrid1, &progress);
}

// ---- Sorting and rows ----------------------------------------------------------

QCollator Tgridspreadsheet::StationCollator()
{
    // Without a language (the C locale) the collator would compare code points,
    // putting digits before "@"; the common collation keeps "@" first.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void Tgridspreadsheet::SortRows(StringGrid& table, int keyColumn, Progress* progress)
{
    const int rows = table.RowCount();
    if (rows < 3)
        return;
    const QString rowEnd = QStringLiteral("\r\n");
    std::vector<QString> keys(std::size_t(rows - 1));
    if (progress)
        progress->Stage(QStringLiteral("Sorting the station table..."), 0);
    for (int r = 1; r < rows; ++r) {
        if (progress)
            progress->StepOrThrow(r);
        QString key = table.Cells(keyColumn, r) + QLatin1Char('@');
        for (int c = 0; c < table.ColCount(); ++c)
            key += table.Cells(c, r) + rowEnd;
        keys[std::size_t(r - 1)] = std::move(key);
    }
    const QCollator collator = StationCollator();
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 1);
    // A cancel unwinds out of the sort; the table has not been touched yet.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (progress)
            progress->StepOrThrow(0);
        return collator.compare(keys[std::size_t(a - 1)], keys[std::size_t(b - 1)]) < 0;
    });
    table.PermuteRows(1, order);
}

void Tgridspreadsheet::DeleteRow(StringGrid& table, int row, int count)
{
    table.SetRow(row);
    table.RemoveRows(row, count);
}

void Tgridspreadsheet::Button7Click()
{
    SummaryKept kept(this);
    {
        platform::BusyCursor busy;
        BusyScope scope(this);
        Progress progress(this, QStringLiteral("Sorting the station table..."));
        SortRows(*StringGrid1, 0, &progress);
    }
    Button10Click();
}

void Tgridspreadsheet::Button8Click()
{
    SummaryKept kept(this);
    {
        platform::BusyCursor busy;
        BusyScope scope(this);
        Progress progress(this, QStringLiteral("Sorting the station table..."));
        SortRows(*StringGrid1, 1, &progress);
    }
    Button10Click();
}

void Tgridspreadsheet::Button10Click()
{
    // Sorting brings empty rows to the top; those go, and only those: a station
    // with a short or unusable grid is still a station. The last station row
    // stays even when empty, so the table keeps a row under its header.
    StringGrid& table = *StringGrid1;
    const int rows = table.RowCount();
    int empty = 0;
    while (1 + empty < rows - 1 && RowIsEmpty(table, 1 + empty))
        ++empty;
    if (empty > 0)
        DeleteRow(table, 1, empty);
    table.SetRow(1);
}

void Tgridspreadsheet::Button11Click()
{
    StringGrid& table = *StringGrid1;
    if (table.RowCount() == INT_MAX)
        throw geo::RunError(geo::kIntegerOverflow);
    table.SetRowCount(table.RowCount() + 1);
    // The next typing belongs in the new row.
    table.SetRow(table.RowCount() - 1);
    table.SetCol(0);
    table.setFocus(Qt::OtherFocusReason);
}

// ---- Find and the status line ---------------------------------------------------

void Tgridspreadsheet::Button9Click()
{
    platform::BusyCursor busy;
    BusyScope scope(this);
    StringGrid& table = *StringGrid1;
    const QString wanted = Edit4->text();
    const QCollator collator = StationCollator();
    const int rows = table.RowCount();
    Progress progress(this, QStringLiteral("Finding \"%1\"...").arg(wanted));
    for (int c = 1; c < rows && c < table.ColCount(); ++c) {
        int found = -1;
        for (int r = 0; r < rows && found < 0; ++r) {
            progress.StepOrThrow(r);  // a cancelled search leaves the status line as it was
            if (collator.compare(table.Cells(c, r), wanted) == 0)
                found = r;
        }
        if (found >= 1) {
            table.SetRow(found);
            FillStatusLine(found);
            return;
        }
        for (QLabel* label : {Label2, Label3, Label4, Label5})
            SetStatus(label, QString());
        SetStatus(Label6, kNotFound);
    }
}

void Tgridspreadsheet::SetStatus(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();  // the label grows with its text
}

void Tgridspreadsheet::FillStatusLine(int row, bool zeroAsNotDeterminable)
{
    const StringGrid& table = *StringGrid1;
    SetStatus(Label2, table.Cells(0, row));
    SetStatus(Label3, table.Cells(1, row));
    SetStatus(Label4, table.Cells(2, row));
    const QString& distance = table.Cells(3, row);
    SetStatus(Label5, zeroAsNotDeterminable && distance == QLatin1String("0") ? QStringLiteral("Not determinable")
                                                                                : distance);
    SetStatus(Label6, HomeGrid() + QStringLiteral(" to "));
}

void Tgridspreadsheet::ClearStatusLine()
{
    for (QLabel* label : {Label6, Label2, Label3, Label4, Label5})
        SetStatus(label, QString());
}

void Tgridspreadsheet::StringGrid1MouseDown(Qt::MouseButton, const QPoint& at)
{
    // A left press has already made its cell current; the drag starter
    // watches the move that follows.
    int col = -1;
    int row = -1;
    StringGrid1->MouseToCell(at, col, row);
    if (CheckBox2->isChecked()) {
        ClearStatusLine();
        return;
    }
    if (col < 0 || row < 0)
        return;  // no cell under the pointer: the status line stays
    FillStatusLine(row);
}

// ---- Two-way matrix mode -----------------------------------------------------------

void Tgridspreadsheet::N2waymatrix1Click() { CheckBox2->setHidden(!CheckBox2->isHidden()); }

void Tgridspreadsheet::CheckBox2Click()
{
    StringGrid& table = *StringGrid1;
    if (CheckBox2->isChecked()) {
        Kept kept{table.Table(), {}, table.Col(), table.Row(), Edited()};
        for (int c = 0; c < table.ColCount(); ++c)
            kept.widths.push_back(table.ColWidths(c));
        beforeMatrix_ = std::move(kept);
        Button5->show();
        for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button14, Button6, Edit2})
            w->hide();
        ClearStatusLine();
        Label7->hide();
        return;
    }
    Button5->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button14, Edit2})
        w->show();
    // The table comes back as it was, unsaved edits included; the matrix is dropped.
    if (beforeMatrix_) {
        Kept kept = std::move(*beforeMatrix_);
        beforeMatrix_.reset();
        table.Assign(std::move(kept.table));
        if (!kept.edited)
            MarkSaved(tableFile_);
        for (int c = 0; c < table.ColCount() && c < int(kept.widths.size()); ++c)
            table.SetColWidths(c, kept.widths[std::size_t(c)]);
        if (kept.row >= table.FixedRows() && kept.row < table.RowCount())
            table.SetRow(kept.row);
        if (kept.col < table.ColCount())
            table.SetCol(kept.col);
    }
    // The matrix ends the table's own home grid as a load would.
    SetTableHome(QString());
    Button6->show();
    Label7->show();
}

void Tgridspreadsheet::Button4Click() { rover::PrintGrid(StringGrid1, QStringLiteral("Print Grid")); }

void Tgridspreadsheet::Close2Click() { hide(); }

void Tgridspreadsheet::TurnAntenna1Click()
{
    const StringGrid& table = *StringGrid1;
    const int row = table.Row();
    if (row < 1 || row >= table.RowCount()) {
        rotator::ReportProblem(QStringLiteral("Choose a station in the table first."));
        return;
    }
    const QString name = table.Cells(1, row).isEmpty() ? table.Cells(0, row) : table.Cells(1, row);
    try {
        // The antenna is where the vehicle is: while the GPS is followed, the
        // azimuth is calculated from there, not from the home grid.
        const QString here = gps::FollowedLocator();
        // The distance column holds azimuths from the home grid, except in
        // the two-way matrix, where it belongs to another pair. "Calculate"
        // names its grid in the header: from another grid it is stale.
        const QString calculatedFrom = table.Cells(1, 0).trimmed();
        const bool staleColumn = !geo::CheckGrid(calculatedFrom.toStdString()).invalid &&
                                 calculatedFrom.compare(HomeGrid(), Qt::CaseInsensitive) != 0;
        std::optional<double> azimuth;
        if (!CheckBox2->isChecked() && here.isEmpty() && !staleColumn)
            azimuth = rotator::AzimuthInText(table.Cells(3, row));
        if (!azimuth) {
            const QString home = here.isEmpty() ? HomeGrid() : here;
            const QString station = UpperAscii(table.Cells(0, row));
            for (const QString& locator : {home, station})
                if (!locator.isEmpty() && geo::CheckGrid(locator.toStdString()).invalid)
                    throw std::runtime_error(
                        QStringLiteral("'%1' is not a usable locator.").arg(locator).toStdString());
            stations::DistanceTexts texts(geo::Ellipsoid{Form1->SemiMajorAxis, Form1->SemiMinorAxis},
                                          CheckBox1->isChecked());
            const auto from = texts.Decode(home);
            const auto to = texts.Decode(station);
            if (from && to && home != station)
                azimuth = rotator::AzimuthInText(texts.Text(*from, *to));
        }
        if (azimuth)
            rotator::TurnAntenna(*azimuth, here);
        else if (here.isEmpty())
            rotator::ReportProblem(QStringLiteral("No azimuth from the home grid to %1.").arg(name));
        else
            rotator::ReportProblem(QStringLiteral("No azimuth from %1 to %2.").arg(here, name));
    } catch (const std::exception& e) {
        // The rotator's problems stay in its window; no box stops the operator.
        rotator::ReportProblem(platform::ErrorText(e));
    }
}
