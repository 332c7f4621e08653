#include "stations/gssheet.h"

#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "contest/ui/contestview.h"
#include "magnetic/ui/magneticview.h"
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
#include "stations/callindex.h"
#include "stations/distances.h"
#include "stations/exports.h"
#include "stations/importlog.h"
#include "stations/logtable.h"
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
#include <QTimer>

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

// The name to save under: the test's answer when a test set one.
QString AskSaveName(QWidget* parent, const QString& proposed)
{
    if (SaveNameQuestion())
        return SaveNameQuestion()(parent);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save the station table"),
                                        proposed.isEmpty() ? QDir::currentPath() : proposed,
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

    // `showInCalculator` false: the pairs are from a grid that is the table's
    // alone (an imported log's), which never becomes the calculator's from-point.
    PairRun(bool kilometres, bool showInCalculator)
        : texts_(geo::Ellipsoid{Form1->SemiMajorAxis, Form1->SemiMinorAxis}, kilometres), show_(showInCalculator)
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
            if (show_)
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
        // The calculator takes the pairs only as proposals: points the user
        // holds stay as typed, and then nothing is calculated there.
        if (!show_)
            return;
        if (calculated_ && Propose(calcFrom_, calcTo_))
            Form1->Button7Click();
        if (any_)
            Propose(lastFrom_, lastTo_);
    }

private:
    static bool Propose(const QString& from, const QString& to)
    {
        using calculator::End;
        using calculator::PointSource;
        if (Form1->Points().HeldByUser(End::From) || Form1->Points().HeldByUser(End::To))
            return false;
        return Form1->ProposePoint(End::From, PointSource::StationTable, from) &&
               Form1->ProposePoint(End::To, PointSource::StationTable, to);
    }

    QString ThroughMainWindow(const QString& from, const QString& to)
    {
        if (!Propose(from, to))
            return QString();
        Form1->Button7Click();
        const bool km = texts_.Kilometres();
        return (km ? Form1->Label3->text() : Form1->Label5->text()) + QStringLiteral("  ") + Form1->Label1->text();
    }

    stations::DistanceTexts texts_;
    bool show_ = true;
    QString lastFrom_, lastTo_, calcFrom_, calcTo_;
    bool any_ = false;
    bool calculated_ = false;
};

}  // namespace

class Tgridspreadsheet::BusyScope {
public:
    explicit BusyScope(Tgridspreadsheet* window) : window_(window) { ++window_->busy_; }
    ~BusyScope()
    {
        if (--window_->busy_ == 0)
            window_->AddWaitingContactsLater();
    }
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
    calls_ = new stations::CallIndex(*StringGrid1, this);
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
    // Magnetic azimuths and the contest's points beside the distances (at the
    // next Calculate), and the check of an EDI log's claimed points.
    Table1->addSeparator();
    Table1->addAction(magnetic::NewMagneticAction(this));
    Table1->addAction(contest::NewPointsAction(this));
    Table1->addAction(contest::NewEdiCheckAction(this));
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
    auto* turnLongPath = new QAction(QStringLiteral("Turn antenna (long path)"), this);
    connect(turnLongPath, &QAction::triggered, this, [this] { TurnAntenna1Click(true); });
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this, turnAntenna, turnLongPath](const QPoint& pos) {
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
            menu.addAction(turnLongPath);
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

    // Logged contacts that waited for an edit go in once its editor has closed.
    connect(StringGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { AddWaitingContactsLater(); });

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
            MarkSaved(name, platform::FileStamp::Absent());  // the empty table stands for that file, which Save makes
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

QString Tgridspreadsheet::DistancesFrom() const { return loadedFrom_.isEmpty() ? HomeGrid() : loadedFrom_; }

void Tgridspreadsheet::ShowHomeGrid()
{
    const QString home = HomeGrid();
    if (!loadedFrom_.isEmpty() && loadedFrom_ != home)
        HomeGridLabel->setText(QStringLiteral("From %1 (as saved; Calculate uses %2)")
                                   .arg(loadedFrom_, home.isEmpty() ? QStringLiteral("no grid") : home));
    else if (home.isEmpty())
        HomeGridLabel->setText(QStringLiteral("No home grid"));
    else
        HomeGridLabel->setText(QStringLiteral("From %1 (%2)")
                                   .arg(home, tableHome_.isEmpty() ? QStringLiteral("home station")
                                                                   : QStringLiteral("the imported log's")));
}

void Tgridspreadsheet::TableImported(bool replaced, const QString& locator, const QString& logPath)
{
    if (replaced) {
        // No file holds this table: the box no longer names one, and Save asks for a name.
        tableFile_.clear();
        tableStamp_ = {};
        loadedFrom_.clear();
        Edit2->clear();
        Edit2->setPlaceholderText(QStringLiteral("not saved in any file"));
        if (!logPath.isEmpty()) {
            const QFileInfo log(logPath);
            proposedName_ = log.dir().filePath(log.completeBaseName() + QStringLiteral(".txt"));
        }
    }
    if (replaced || !locator.isEmpty())
        SetTableHome(locator);
}

void Tgridspreadsheet::AddLoggedContact(logs::LogImport contact)
{
    waitingContacts_.push_back(std::move(contact));
    AddWaitingContacts();
}

void Tgridspreadsheet::AddWaitingContactsLater()
{
    if (!waitingContacts_.empty())
        QTimer::singleShot(0, this, Guarded([this] { AddWaitingContacts(); }));
}

void Tgridspreadsheet::AddWaitingContacts()
{
    // Assigning the table would close the editor under the user's typing,
    // or change the table under a long operation.
    if (waitingContacts_.empty() || Busy() || StringGrid1->Editing())
        return;
    const std::vector<logs::LogImport> contacts = std::move(waitingContacts_);
    waitingContacts_.clear();
    if (!beforeMatrix_) {
        // In place through the call index: only the rows of the contact's call are touched.
        for (const logs::LogImport& contact : contacts)
            stations::AppendLogInPlace(*StringGrid1, Calls(), contact);
        return;
    }
    StringTable table = beforeMatrix_->table;
    for (const logs::LogImport& contact : contacts)
        table = stations::TableWithLog(table, contact, true);
    beforeMatrix_->table = std::move(table);
    beforeMatrix_->edited = true;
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

void Tgridspreadsheet::MarkSaved(const QString& file, const platform::FileStamp& stamp)
{
    tableFile_ = file;
    tableStamp_ = stamp;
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
            name = AskSaveName(this, proposedName_);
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
    if (!MayOverwrite(name))
        return false;
    platform::BusyCursor busy;
    BusyScope scope(this);
    Progress progress(this, QStringLiteral("Saving the station table..."));
    platform::FileStamp stamp;
    if (kept) {
        const QByteArray bytes = stations::StationFileBytes(*kept);
        platform::ReplaceWholeFile(name, bytes);
        stamp = platform::FileStamp::Of(bytes);
    } else {
        stamp = stations::WriteStationFile(*StringGrid1, name, &progress);
    }
    MarkSaved(name, stamp);
    return true;
}

bool Tgridspreadsheet::MayOverwrite(const QString& name)
{
    // Only the table's own file has a known content to compare; a name typed
    // into the box is the user's choice of where to save.
    if (tableFile_.isEmpty() || QFileInfo(name).absoluteFilePath() != QFileInfo(tableFile_).absoluteFilePath() ||
        tableStamp_.MayReplace(name))
        return true;
    const QString question =
        QStringLiteral("\"%1\" has changed on disk since the station table was loaded from it or saved to it "
                       "(another program, or another copy of this one, wrote it).\n\n"
                       "Overwrite it with the station table, load the file as it is now (the table's changes are "
                       "dropped), or cancel?")
            .arg(name);
    switch (platform::AskOverwriteLoadCancel(question)) {
    case platform::Answer::Save:
        return true;
    case platform::Answer::Discard:
        LoadAsItIsNow(name);
        return false;
    case platform::Answer::Cancel:
        break;
    }
    return false;
}

void Tgridspreadsheet::LoadAsItIsNow(const QString& name)
{
    if (!beforeMatrix_) {
        LoadTableFile(name);
        return;
    }
    // The matrix stays on screen; leaving it brings back the file's table.
    platform::BusyCursor busy;
    BusyScope scope(this);
    const QByteArray bytes = platform::ReadWholeFile(name);
    beforeMatrix_->table = stations::ParseStationFile(bytes, name);
    MarkSaved(name, platform::FileStamp::Of(bytes));
}

void Tgridspreadsheet::LoadTableFile(const QString& name)
{
    platform::BusyCursor busy;
    BusyScope scope(this);
    Progress progress(this, QStringLiteral("Loading the station table..."));
    TableLoaded(name, stations::LoadStationFile(*StringGrid1, name, &progress));
}

void Tgridspreadsheet::TableLoaded(const QString& name, const platform::FileStamp& stamp)
{
    MarkSaved(name, stamp);
    Edit2->setPlaceholderText(QString());
    // The distances a file holds were calculated from the grid its header names.
    const QString from = StringGrid1->ColCount() > 1 ? StringGrid1->Cells(1, 0).trimmed() : QString();
    loadedFrom_ = !from.isEmpty() && !geo::CheckGrid(from.toStdString()).invalid ? from.toUpper() : QString();
    ClearStatusLine();  // it showed a station of the table that has gone
    SetTableHome(QString());
}

void Tgridspreadsheet::Button14Click()
{
    const QString name = StationFileName();
    if (!ConfirmDiscard(QStringLiteral("loading \"%1\"").arg(name)))
        return;
    LoadTableFile(name);
}

void Tgridspreadsheet::Button1Click()
{
    // A table that no file holds, with no name typed since, is saved where
    // the user names it: never into the file the box named before.
    if (tableFile_.isEmpty() && Edit2->text().isEmpty()) {
        const QString name = AskSaveName(this, proposedName_);
        if (!name.isEmpty() && SaveStationFile(name))
            Edit2->setText(name);
        return;
    }
    SaveStationFile(StationFileName());
}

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
    TableLoaded(name, stations::ReadStationFileRows(*StringGrid1, name, kLoad2Rows));
}

void Tgridspreadsheet::Button15Click()
{
    const QString name = StationFileName();
    if (!ConfirmDiscard(QStringLiteral("loading \"%1\"").arg(name)))
        return;
    platform::BusyCursor busy;
    TableLoaded(name, stations::ReadStationFile(*StringGrid1, name));
}

void Tgridspreadsheet::Button12Click()
{
    const QString name = StationFileName();
    if (!MayOverwrite(name))
        return;
    platform::BusyCursor busy;
    BusyScope scope(this);
    Progress progress(this, QStringLiteral("Saving the station table..."));
    MarkSaved(name, stations::WriteStationFile(*StringGrid1, name, &progress));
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
    QString logPath;
    const QString locator = stations::ImportIntoTable(
        this, *StringGrid1, &replaced,
        [this] { return ConfirmDiscard(QStringLiteral("replacing its stations with the log's")); }, &logPath);
    if (replaced)
        ClearStatusLine();  // it described a station that has left the table
    TableImported(replaced, locator, logPath);
}

// ---- Calculation -------------------------------------------------------------

void Tgridspreadsheet::Button6Click()
{
    platform::BusyCursor busy;
    BusyScope scope(this);
    StringGrid& table = *StringGrid1;
    const QString home = HomeGrid();
    loadedFrom_.clear();  // the distances are about to be this grid's
    ShowHomeGrid();  // the grid these distances are from, whoever set it last
    const int rows = table.RowCount();
    const bool kilometres = CheckBox1->isChecked();
    PairRun run(kilometres, tableHome_.isEmpty());
    const std::optional<PairRun::Point> homePoint = run.Decode(home);
    SetSummary(QString());
    stations::TableSummary summary;
    Progress progress(this, QStringLiteral("Calculating distances and azimuths..."), rows - 1);
    bool cancelled = false;
    {
        StringGrid::UpdateScope batch(&table);
        const int headerColumns = std::min(table.ColCount(), int(std::size(kHeader)));
        // The home grid and the distance header describe what is computed
        // here; the other fixed names only fill cells that name nothing, so a
        // file's own band columns ("432 Mhz") keep their names.
        for (int c = 0; c < headerColumns; ++c)
            if (c == 1 || c == 3 || IsBlank(table.Cells(c, 0)))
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
    PairRun run(CheckBox1->isChecked(), true);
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
        ShowStatusLine({kNotFound});
    }
}

void Tgridspreadsheet::ShowStatusLine(const std::array<QString, 5>& texts)
{
    // Left to right: the grid the distance is from, the station's grid, call,
    // name and distance. A label grows with its text; the call and the name
    // only up to the next label that shows a text, a longer one elided, the
    // whole of it in the tooltip.
    const std::array<QLabel*, 5> line{Label6, Label2, Label3, Label4, Label5};
    for (std::size_t i = 0; i < line.size(); ++i) {
        int room = QWIDGETSIZE_MAX;
        if (line[i] == Label3 || line[i] == Label4)
            for (std::size_t j = i + 1; j < line.size() && room == QWIDGETSIZE_MAX; ++j)
                if (!texts[j].isEmpty())
                    room = line[j]->x() - line[i]->x() - 6;
        const QString shown = line[i]->fontMetrics().elidedText(texts[i], Qt::ElideRight, room);
        line[i]->setText(shown);
        line[i]->setToolTip(shown == texts[i] ? QString() : texts[i]);
        line[i]->adjustSize();
    }
}

void Tgridspreadsheet::FillStatusLine(int row, bool zeroAsNotDeterminable)
{
    const StringGrid& table = *StringGrid1;
    const QString& distance = table.Cells(3, row);
    QString shown = zeroAsNotDeterminable && distance == QLatin1String("0") ? QStringLiteral("Not determinable")
                                                                              : distance;
    // The points from the grid the shown distance is from, so the two agree.
    if (contest::PointsShown() && row >= 1) {
        const QString region1 = contest::Region1Text(DistancesFrom(), table.Cells(0, row));
        if (!region1.isEmpty())
            shown += QStringLiteral("   ") + region1;
    }
    ShowStatusLine({DistancesFrom() + QStringLiteral(" to "), table.Cells(0, row), table.Cells(1, row),
                    table.Cells(2, row), shown});
}

void Tgridspreadsheet::ClearStatusLine() { ShowStatusLine({}); }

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
            MarkSaved(tableFile_, tableStamp_);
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

void Tgridspreadsheet::TurnAntenna1Click(bool longPath)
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
            rotator::TurnAntenna(longPath ? rotator::LongPath(*azimuth) : *azimuth, here);
        else if (here.isEmpty())
            rotator::ReportProblem(QStringLiteral("No azimuth from the home grid to %1.").arg(name));
        else
            rotator::ReportProblem(QStringLiteral("No azimuth from %1 to %2.").arg(here, name));
    } catch (const std::exception& e) {
        // The rotator's problems stay in its window; no box stops the operator.
        rotator::ReportProblem(platform::ErrorText(e));
    }
}
