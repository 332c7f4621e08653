// The station database window in the running program: its files, the
// calculation through the main window, sorting, finding, the status line,
// dragging and the two-way matrix.
#include "contest/ui/contestview.h"
#include "rotator/rotator.h"
#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "platform/cp1252.h"
#include "platform/dragdata.h"
#include "stations/gssheet.h"
#include "stations/importlog.h"
#include "stations/logtable.h"
#include "stations/stationfile.h"
#include "support/forms_fixture.h"

#include <QDrag>
#include <QHeaderView>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("         NOT    FOUND                     ");

// A station file of 14 columns from rows of texts (missing cells empty).
QByteArray StationFile(const std::vector<QStringList>& rows, int cols = 14)
{
    QByteArray bytes = QByteArray::number(cols) + "\r\n" + QByteArray::number(int(rows.size())) + "\r\n";
    for (int c = 0; c < cols; ++c)
        for (const QStringList& row : rows) {
            QByteArray cell;
            EXPECT_TRUE(platform::EncodeWindows1252(c < row.size() ? row[c] : QString(), cell));
            bytes += cell + "\r\n";
        }
    return bytes;
}

class StationWindow : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
    }
    void TearDown() override
    {
        Tgridspreadsheet::SetSaveNameAsker({});
        stations::SetImportQuestions({});
        FormsTest::TearDown();
    }

    // "Import..." of `file` answered without dialogs: replace (true) or append,
    // and whether the log's own locator is taken.
    void Import(const QString& file, bool replace, bool takeLocator)
    {
        stations::SetImportQuestions({
            [file](QWidget*, const QString&) { return file; },
            [replace](QWidget*) { return replace ? 1 : 2; },
            [takeLocator](QWidget*, const QString&) { return takeLocator; },
            [](QWidget*, const QString&) {},
        });
        gridspreadsheet->Import1->trigger();
    }

    void StartWith(const std::vector<QStringList>& rows)
    {
        WriteFile("stations.txt", StationFile(rows));
        Start();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    }

    platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }

    QStringList Row(int row)
    {
        QStringList texts;
        for (int c = 0; c < Table().ColCount(); ++c)
            texts << Table().Cells(c, row);
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        return texts;
    }

    QStringList Column(int col)
    {
        QStringList texts;
        for (int r = 0; r < Table().RowCount(); ++r)
            texts << Table().Cells(col, r);
        return texts;
    }

    QStringList Status()
    {
        Tgridspreadsheet* w = gridspreadsheet;
        return {w->Label6->text(), w->Label2->text(), w->Label3->text(), w->Label4->text(), w->Label5->text()};
    }

    static void SetHomeGrid(const QString& grid) { ConfigForm1->Label2->setText(grid); }

    static bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }

    // Centre of a cell in the grid's coordinates (the window must be shown).
    QPoint CellCentre(int col, int row)
    {
        platform::StringGrid& grid = Table();
        if (row == 0 && grid.FixedRows() == 1) {
            QHeaderView* header = grid.horizontalHeader();
            return header->mapTo(&grid, QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        }
        const QRect rect = grid.visualRect(grid.model()->index(row - grid.FixedRows(), col));
        return grid.viewport()->mapTo(&grid, rect.center());
    }

    void Press(Qt::MouseButton button, const QPoint& inGrid)
    {
        platform::StringGrid& grid = Table();
        QWidget* target = grid.viewport();
        if (grid.horizontalHeader()->isVisible() &&
            grid.horizontalHeader()->rect().contains(grid.horizontalHeader()->mapFrom(&grid, inGrid)))
            target = grid.horizontalHeader()->viewport();
        const QPoint at = target->mapFrom(&grid, inGrid);
        QTest::mousePress(target, button, {}, at);
        QTest::mouseRelease(target, button, {}, at);
    }

    void ShowWindow()
    {
        gridspreadsheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gridspreadsheet));
    }
};

// A contest log naming JO62QM as its own locator, with one station that has a grid.
const QByteArray kEdi = "[REG1TEST;1]\r\nPWWLo=JO62QM\r\nPBand=144 MHz\r\n[QSORecords;1]\r\n"
                        "240601;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\r\n";

const std::vector<QStringList> kStations = {
    {"GRID", "EM13NA", "NAME", "Distance / Azimuth", "6 Mtrs", "2 Mtrs", "220 Mhz", "10 Ghz", "Other1", "9", "10", "11",
     "12", "13"},
    {"EM13KF", "W5ABC", "José", "0", "yes"},
    {"em14na", "K5XYZ", "Ann"},
    {"EM13NA", "N0CALL", "Self"},
    {"", "", "Empty grid"},
    {"EM13", "KB5Q", "Short grid"},
};

TEST_F(StationWindow, StartLoadsTheStationFileAndShowsTheFirstStation)
{
    StartWith(kStations);
    Tgridspreadsheet* w = gridspreadsheet;
    EXPECT_EQ(w->windowTitle(), "STATION's Grid Database");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(167, 363));
    EXPECT_EQ(w->width(), 608);
    // The client area under the menu, then the summary line.
    EXPECT_EQ(w->height() - w->menuBar()->sizeHint().height() - w->statusBar()->sizeHint().height(), 420);
    EXPECT_EQ(Table().ColCount(), 14);
    EXPECT_EQ(Table().RowCount(), 6);
    EXPECT_EQ(Table().FixedRows(), 1);
    EXPECT_EQ(Row(1), QStringList({"EM13KF", "W5ABC", "José", "0", "yes"}));
    // Column widths fitted to the texts; the status line shows row 1 with its "0" as it stands.
    for (int c = 0; c < 14; ++c) {
        int widest = 10;
        for (int r = 0; r < 6; ++r)
            widest = std::max(widest, Table().fontMetrics().horizontalAdvance(Table().Cells(c, r)));
        EXPECT_EQ(Table().ColWidths(c), widest + 5) << c;
    }
    // No home station: the status line names the grid the file's distances are from, its header's.
    EXPECT_EQ(Status(), QStringList({"EM13NA to ", "EM13KF", "W5ABC", "José", "0"}));

    for (QWidget* shown : std::initializer_list<QWidget*>{w->StringGrid1, w->Edit2, w->Button14, w->Button1, w->CheckBox1,
                                                          w->Button6, w->Button4, w->Button7, w->Button8, w->Button9,
                                                          w->Edit4, w->Button11, w->Label7})
        EXPECT_TRUE(Shown(shown)) << shown->objectName().toStdString();
    for (QWidget* hidden : std::initializer_list<QWidget*>{w->Edit1, w->Button3, w->Button2, w->Button15, w->Button12,
                                                           w->Button13, w->Button10, w->CheckBox2, w->Button5,
                                                           w->Button16})
        EXPECT_FALSE(Shown(hidden)) << hidden->objectName().toStdString();
    EXPECT_EQ(w->Edit2->text(), "stations.txt");
    EXPECT_EQ(w->Edit4->text(), "N0CALL");
    EXPECT_EQ(w->Button5->text(), "Calculate R&eciprocal");  // drawn on two lines, Alt+E
    EXPECT_FALSE(w->CheckBox1->isChecked());
}

TEST_F(StationWindow, StartWithoutStationFile)
{
    ASSERT_TRUE(QFile::remove(Path("stations.txt")));
    Start();
    EXPECT_EQ(messages, QStringList({"File not found: stations.txt. The station table starts empty."}));
    EXPECT_EQ(Table().ColCount(), 14);
    EXPECT_EQ(Table().RowCount(), 15);
    EXPECT_EQ(Table().FixedRows(), 1);
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(Column(c).join(""), "");
        EXPECT_EQ(Table().ColWidths(c), c == 3 ? 136 : 64);
    }
    EXPECT_EQ(Status(), QStringList({"--", "--", "--", "--", "--"}));
}

TEST_F(StationWindow, EmptyFileNameChangesNothing)
{
    StartWith(kStations);
    gridspreadsheet->Edit2->clear();
    for (QPushButton* button : {gridspreadsheet->Button14, gridspreadsheet->Button1, gridspreadsheet->Button2,
                                gridspreadsheet->Button15, gridspreadsheet->Button12, gridspreadsheet->Button13})
        button->click();
    EXPECT_EQ(messages.size(), 6);
    for (const QString& message : messages)
        EXPECT_EQ(message, "There is no file name: type the name of the station file in the box first.");
    EXPECT_EQ(Table().RowCount(), 6);
    EXPECT_EQ(FileBytes("stations.txt"), StationFile(kStations));
}

TEST_F(StationWindow, FailedLoadLeavesTheTableAsItWas)
{
    StartWith(kStations);
    Table().SetCells(2, 1, "edited");
    Table().SetColWidths(2, 99);
    struct Case {
        QByteArray file;
        QString message;
    };
    const Case cases[] = {
        {"2\r\nx\r\na\r\n", "Invalid numeric input"},  // the column count alone would already have changed
        {"7\r\n9999999\r\n",
         "\"stations.txt\" asks for a table of 7 columns and 9,999,999 rows; a station table holds at most 1,000 "
         "columns and 10,000,000 cells. Nothing was loaded."},
    };
    for (const Case& c : cases) {
        messages.clear();
        WriteFile("stations.txt", c.file);
        gridspreadsheet->Button14->click();
        EXPECT_EQ(messages, QStringList({c.message}));
        EXPECT_EQ(Table().ColCount(), 14);
        EXPECT_EQ(Table().RowCount(), 6);
        EXPECT_EQ(Table().Cells(2, 1), "edited");
        EXPECT_EQ(Table().ColWidths(2), 99);
    }
    QFile::remove(Path("stations.txt"));
    messages.clear();
    gridspreadsheet->Button14->click();
    EXPECT_EQ(messages, QStringList({"File not found"}));
    EXPECT_EQ(Table().Cells(2, 1), "edited");
}

TEST_F(StationWindow, SaveWritesWhereLoadReads)
{
    StartWith(kStations);
    // Nothing edited: saved back byte for byte, in the working directory.
    ASSERT_TRUE(QFile::remove(Path("stations.txt")));
    gridspreadsheet->Button1->click();
    EXPECT_EQ(FileBytes("stations.txt"), StationFile(kStations));

    Table().SetCells(2, 2, "Ann Edited");
    gridspreadsheet->Button1->click();
    Table().SetCells(2, 2, "lost");
    gridspreadsheet->Button14->click();
    EXPECT_EQ(Table().Cells(2, 2), "Ann Edited");

    // Load2 reads the same file, 151 rows.
    gridspreadsheet->Button2->click();
    EXPECT_EQ(Table().RowCount(), 151);
    EXPECT_EQ(Table().Cells(0, 6), "EM13NA");  // column 0 runs on into column 1's lines
    EXPECT_EQ(Table().Cells(0, 12), "NAME");
    // load3 keeps the widths.
    Table().SetColWidths(0, 33);
    gridspreadsheet->Button15->click();
    EXPECT_EQ(Table().RowCount(), 6);
    EXPECT_EQ(Table().ColWidths(0), 33);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(StationWindow, SaveNeedsAFirstCallSignButButton12DoesNot)
{
    StartWith(kStations);
    Table().SetCells(1, 1, "");
    Table().SetCells(0, 5, "changed");
    gridspreadsheet->Button1->click();
    EXPECT_EQ(FileBytes("stations.txt"), StationFile(kStations));
    // Nothing written, and the user is told why.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Nothing was saved: the first station (the row under the header) has no call "
                                       "sign."))
        << messages[0].toStdString();
    messages.clear();
    gridspreadsheet->Button12->click();
    EXPECT_NE(FileBytes("stations.txt"), StationFile(kStations));
    EXPECT_EQ(FileBytes("stations.txt"), stations::StationFileBytes(Table()));

    // The comma-separated save replaces the file named in the box.
    gridspreadsheet->Button13->click();
    EXPECT_EQ(FileBytes("stations.txt"), stations::CommaText(Table()));
    EXPECT_TRUE(FileBytes("stations.txt").startsWith("GRID,EM13NA,NAME,\"Distance / Azimuth\",\"6 Mtrs\""));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(StationWindow, ExportWritesTheXlsAndSaysSo)
{
    StartWith(kStations);
    gridspreadsheet->Button3->click();
    EXPECT_EQ(messages, QStringList({"stations.xls saved!"}));
    EXPECT_EQ(FileBytes("stations.xls"), stations::XlsBytes(Table()));

    messages.clear();
    gridspreadsheet->Edit1->clear();
    gridspreadsheet->Button3->click();
    EXPECT_TRUE(messages.isEmpty());

    gridspreadsheet->Edit1->setText("nofolder/stations");
    gridspreadsheet->Button3->click();
    EXPECT_EQ(messages, QStringList({"Cannot create file \"" + Path("nofolder/stations.xls") +
                                     "\". No such file or directory"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone after a failure too
}

TEST_F(StationWindow, CalculateThroughTheMainWindow)
{
    StartWith(kStations);
    SetHomeGrid("EM13NA");
    // What the main window says for the short grid, computed there directly.
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM13");
    Form1->Button7Click();
    const QString shortMiles = Form1->Label5->text() + "  " + Form1->Label1->text();

    gridspreadsheet->Button6->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Row(0), QStringList({"GRID", "EM13NA", "NAME", "Distance / Azimuth", "6 Mtrs", "2 Mtrs", "220 Mhz",
                                   "10 Ghz", "Other1", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(Column(3), QStringList({"Distance / Azimuth", "20.4 miles  314.8°", "68.9 miles  360.0°", "0", "0",
                                      shortMiles}));
    EXPECT_EQ(Table().Cells(0, 2), "em14na");  // the typed text stays
    // The main window is left with the home grid and the last station's grid.
    EXPECT_EQ(Form1->Edit5->text(), "EM13NA");
    EXPECT_EQ(Form1->Edit6->text(), "EM13");
    int widest = 0;
    for (const QString& text : Column(3))
        widest = std::max(widest, Table().fontMetrics().horizontalAdvance(text));
    EXPECT_EQ(Table().ColWidths(3), widest + 5);
    // The summary under the table: the row with only a name is no station;
    // EM13KF, EM13NA and EM13 are one 4-character grid.
    const QString summary = gridspreadsheet->SummaryLabel->text();
    EXPECT_TRUE(summary.startsWith("4 stations in 2 grids, total ")) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(" miles, longest 68.9 miles (K5XYZ)")) << summary.toStdString();
    // The total sums the unrounded distances: within the cells' rounding of their sum.
    const double total = summary.section(' ', 6, 6).toDouble();
    EXPECT_NEAR(total, 20.4 + 68.9 + shortMiles.section(' ', 0, 0).toDouble(), 0.15);

    gridspreadsheet->CheckBox1->setChecked(true);
    gridspreadsheet->Button6->click();
    EXPECT_EQ(Table().Cells(3, 1), "32.8 km.  314.8°");
    EXPECT_EQ(Table().Cells(3, 2), "110.9 km.  360.0°");
    EXPECT_TRUE(gridspreadsheet->SummaryLabel->text().endsWith(" km, longest 110.9 km (K5XYZ)"))
        << gridspreadsheet->SummaryLabel->text().toStdString();
    EXPECT_NEAR(gridspreadsheet->SummaryLabel->text().section(' ', 6, 6).toDouble(), total / 0.6214, 0.1);
}

// With the contest's points chosen (the Table menu's entry), Calculate puts
// them between the distance and the azimuth, which stays last for the
// rotator, and the status line gives the rule's kilometres and points.
TEST_F(StationWindow, ContestPointsBesideTheDistances)
{
    StartWith(kStations);
    SetHomeGrid("EM13NA");
    QAction* choice = gridspreadsheet->findChild<QAction*>("ContestPoints1");
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    ASSERT_TRUE(contest::PointsShown());
    gridspreadsheet->Button6->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // EM13NA to EM13KF: 32.84 km on the rule's sphere, 33 points; to EM14NA one degree north, 112.
    EXPECT_EQ(Column(3).mid(1, 4), QStringList({"20.4 miles 33 pts  314.8°", "68.9 miles 112 pts  360.0°", "0", "0"}));
    EXPECT_EQ(rotator::AzimuthInText(Table().Cells(3, 1)), 314.8);
    ShowWindow();
    Press(Qt::LeftButton, CellCentre(0, 1));
    EXPECT_EQ(Status().last(), "20.4 miles 33 pts  314.8°   IARU R1: 32 km, 33 points");
    choice->trigger();
    EXPECT_FALSE(contest::PointsShown());
    gridspreadsheet->Button6->click();
    EXPECT_EQ(Table().Cells(3, 1), "20.4 miles  314.8°");
}

TEST_F(StationWindow, TheSummaryStaysWhileItIsTrue)
{
    StartWith(kStations);
    SetHomeGrid("EM13NA");
    QLabel* summary = gridspreadsheet->SummaryLabel;
    EXPECT_EQ(summary->text(), "");
    EXPECT_TRUE(Shown(summary));
    gridspreadsheet->Button6->click();
    const QString calculated = summary->text();
    ASSERT_TRUE(calculated.startsWith("4 stations")) << calculated.toStdString();

    // Sorting moves the same stations: still true.
    gridspreadsheet->Button8->click();
    gridspreadsheet->Button7->click();
    EXPECT_EQ(summary->text(), calculated);
    // An edited cell, a new row, a load: no longer true.
    Table().SetCells(1, 1, "W5NEW");
    EXPECT_EQ(summary->text(), "");
    gridspreadsheet->Button6->click();
    EXPECT_FALSE(summary->text().isEmpty());
    gridspreadsheet->Button11->click();
    EXPECT_EQ(summary->text(), "");
    gridspreadsheet->Button6->click();
    gridspreadsheet->Button14->click();
    EXPECT_EQ(summary->text(), "");
    // A failing Calculate leaves none.
    Table().SetCells(0, 1, "AI09AX");
    gridspreadsheet->Button6->click();
    EXPECT_FALSE(summary->text().isEmpty());
    SetHomeGrid("JJ00AA");
    // An ellipsoid the geodesic refuses: every pair it calculates faults, so the first one stops it.
    Form1->SemiMajorAxis = 0;
    gridspreadsheet->Button6->click();
    EXPECT_EQ(messages, QStringList({"Floating point division by zero"}));
    EXPECT_EQ(summary->text(), "");
}

TEST_F(StationWindow, CalculateWithoutHomeGrid)
{
    StartWith(kStations);
    SetHomeGrid("");
    gridspreadsheet->Button6->click();
    EXPECT_EQ(Table().Cells(1, 0), "");
    EXPECT_EQ(Column(3), QStringList({"Distance / Azimuth", "0", "0", "0", "0", "0"}));
    ShowWindow();
    Press(Qt::LeftButton, CellCentre(1, 2));
    EXPECT_EQ(Status(), QStringList({" to ", "em14na", "K5XYZ", "Ann", "Not determinable"}));
}

TEST_F(StationWindow, CalculateStopsAtTheFirstFailingStation)
{
    std::vector<QStringList> rows = {{"GRID"}, {"", "A", "", "old"}, {"AI09AX", "B", "", "old"},
                                     {"EM14NA", "C", "", "old"}};
    StartWith(rows);
    const int width = Table().ColWidths(3);
    SetHomeGrid("JJ00AA");
    // An ellipsoid the geodesic refuses: every pair it calculates faults, so the first one stops it.
    Form1->SemiMajorAxis = 0;
    gridspreadsheet->Button6->click();
    EXPECT_EQ(messages, QStringList({"Floating point division by zero"}));
    EXPECT_EQ(Column(3), QStringList({"Distance / Azimuth", "0", "old", "old"}));
    EXPECT_EQ(Table().ColWidths(3), width);
}

TEST_F(StationWindow, InvalidGridsAreMarkedAndTheCalculationGoesOn)
{
    const std::vector<QStringList> rows = {{"GRID"},
                                           {"EM13KF", "A", "", "old"},
                                           {"XYZ", "B", "", "old"},
                                           {"ZZ99", "C", "", "old"},
                                           {"EM14NA", "D", "", "old"},
                                           {"", "E", "", "old"}};
    StartWith(rows);
    // A usable home grid: only the unusable rows are marked.
    SetHomeGrid("EM13NA");
    gridspreadsheet->Button6->click();
    EXPECT_EQ(Column(3), QStringList({"Distance / Azimuth", "20.4 miles  314.8°", "Invalid grid", "Invalid grid",
                                      "68.9 miles  360.0°", "0"}));
    EXPECT_EQ(gridspreadsheet->SummaryLabel->text(),
              "5 stations in 2 grids (2 invalid grids), total 89.3 miles, longest 68.9 miles (D)");
    // An unusable home grid: no station has a distance from it.
    SetHomeGrid("RS00");
    gridspreadsheet->Button6->click();
    EXPECT_EQ(Column(3), QStringList({"Distance / Azimuth", "Invalid grid", "Invalid grid", "Invalid grid",
                                      "Invalid grid", "0"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(gridspreadsheet->SummaryLabel->text(), "5 stations in 2 grids (2 invalid grids), no distances");

    // The two-way matrix marks its cells the same way.
    gridspreadsheet->N2waymatrix1Click();
    gridspreadsheet->CheckBox2->click();
    gridspreadsheet->Button5->click();
    EXPECT_EQ(Row(1).mid(0, 4), QStringList({"EM13KF", "0", "Invalid grid", "Invalid grid"}));
    EXPECT_EQ(Row(2).mid(0, 4), QStringList({"XYZ", "Invalid grid", "0", "Invalid grid"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(gridspreadsheet->SummaryLabel->text(), "");  // the summary is Calculate's alone
}

TEST_F(StationWindow, SortGridRemovesOnlyEmptyRows)
{
    StartWith({{"GRID", "CALL"},
               {"EM15NA", "W5C"},
               {},
               {"em12kx", "W5B", "lower case"},
               {"", "", "", "", "", "", "", "", "", "", "", "", "", "  "},  // blanks only
               {"EM10", "W5A", "4-character grid"},
               {"", "W5NOGRID"}});
    gridspreadsheet->Button7->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_EQ(Table().RowCount(), 5);
    EXPECT_EQ(Row(0), QStringList({"GRID", "CALL"}));
    EXPECT_EQ(Row(1), QStringList({"", "W5NOGRID"}));  // a station without a grid is still a station
    EXPECT_EQ(Row(2), QStringList({"EM10", "W5A", "4-character grid"}));
    EXPECT_EQ(Row(3), QStringList({"em12kx", "W5B", "lower case"}));
    EXPECT_EQ(Row(4), QStringList({"EM15NA", "W5C"}));
    EXPECT_EQ(Table().Row(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StationWindow, SortOfAnEmptyTableKeepsOneStationRow)
{
    Start();  // the empty 14 x 15 table
    gridspreadsheet->Button7->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Table().RowCount(), 2);
    EXPECT_EQ(Table().FixedRows(), 1);
    EXPECT_EQ(Table().Row(), 1);
}

TEST_F(StationWindow, SortCallOrdersByCallThenByTheWholeRow)
{
    StartWith({{"GRID", "CALL"},
               {"EM15NA", "K5B"},
               {"EM12KX", "k5a"},
               {"EM13AA", "K5B"},
               {"EM11AA", "9A1A"},
               {"EM10AA", "@X"},
               {"EM16AA", "K5"}});
    gridspreadsheet->Button8->click();
    EXPECT_EQ(Column(1), QStringList({"CALL", "@X", "9A1A", "K5", "k5a", "K5B", "K5B"}));
    EXPECT_EQ(Column(0), QStringList({"GRID", "EM10AA", "EM11AA", "EM16AA", "EM12KX", "EM13AA", "EM15NA"}));
}

TEST_F(StationWindow, FindSearchesOneColumnPerStationRow)
{
    StartWith({{"GRID", "CALL", "NAME"},
               {"EM10AA", "W5A", "Al"},
               {"EM11AA", "W5B", "Bo"},
               {"EM12AA", "W5C", "Cy"},
               {"EM13AA", "W5D", "Di"},
               {"EM14AA", "w5xyz", "Ed", "0"},
               {"EM15AA", "W5F", "Fay", "", "six"}});
    SetHomeGrid("EM13NA");
    gridspreadsheet->Edit4->setText("w5xyz");
    EXPECT_EQ(gridspreadsheet->Edit4->text(), "W5XYZ");
    gridspreadsheet->Button9->click();
    EXPECT_EQ(Table().Row(), 5);
    EXPECT_EQ(Status(), QStringList({"EM13NA to ", "EM14AA", "w5xyz", "Ed", "Not determinable"}));

    // A name, found in column 2 once column 1 has none.
    gridspreadsheet->Edit4->setText("CY");
    gridspreadsheet->Button9->click();
    EXPECT_EQ(Table().Row(), 3);

    // Only the header holds it, or nothing does.
    for (const QString text : {QStringLiteral("CALL"), QStringLiteral("NOBODY")}) {
        gridspreadsheet->Edit4->setText(text);
        gridspreadsheet->Button9->click();
        EXPECT_EQ(Status(), QStringList({kNotFound, "", "", "", ""})) << text.toStdString();
        EXPECT_EQ(Table().Row(), 3);
    }
    EXPECT_EQ(kNotFound.size(), 42);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StationWindow, FindInASmallTableSearchesColumnsOneToThree)
{
    StartWith({{"GRID", "CALL"}, {"EM10AA", "W5A"}, {"EM11AA", "W5B"}, {"EM12AA", "W5C", "", "", "six"}});
    gridspreadsheet->Edit4->setText("SIX");
    gridspreadsheet->Button9->click();
    EXPECT_EQ(Status(), QStringList({kNotFound, "", "", "", ""}));
    // With a fourth station, column 4 is searched too.
    gridspreadsheet->Button11->click();
    gridspreadsheet->Button9->click();
    EXPECT_EQ(Table().Row(), 3);
    EXPECT_EQ(Status()[2], "W5C");
}

TEST_F(StationWindow, AddRow)
{
    StartWith({{"GRID", "CALL"}, {"EM10AA", "W5A"}});
    gridspreadsheet->Button11->click();
    EXPECT_EQ(Table().RowCount(), 3);
    EXPECT_EQ(Row(2), QStringList());

    WriteFile("stations.txt", "2\r\n1\r\nEM13NA\r\nW5XYZ\r\n");
    gridspreadsheet->Button14->click();
    EXPECT_EQ(Table().FixedRows(), 0);
    gridspreadsheet->Button11->click();
    EXPECT_EQ(Table().RowCount(), 2);
    EXPECT_EQ(Table().FixedRows(), 0);
}

TEST_F(StationWindow, PressInTheTableFillsTheStatusLine)
{
    StartWith(kStations);
    SetHomeGrid("EM13NA");
    ShowWindow();
    Press(Qt::LeftButton, CellCentre(2, 3));
    EXPECT_EQ(Table().Row(), 3);
    EXPECT_EQ(Status(), QStringList({"EM13NA to ", "EM13NA", "N0CALL", "Self", ""}));

    // Another button fills the status line but leaves the current cell.
    Press(Qt::RightButton, CellCentre(0, 1));
    EXPECT_EQ(Table().Row(), 3);
    EXPECT_EQ(Status(), QStringList({"EM13NA to ", "EM13KF", "W5ABC", "José", "Not determinable"}));

    // The header row fills it too; where no cell lies nothing changes.
    Press(Qt::LeftButton, CellCentre(1, 0));
    EXPECT_EQ(Status(), QStringList({"EM13NA to ", "GRID", "EM13NA", "NAME", "Distance / Azimuth"}));
    Press(Qt::LeftButton, CellCentre(1, 5) + QPoint(0, 3 * platform::StringGrid::kDefaultRowHeight / 2));
    EXPECT_EQ(Status(), QStringList({"EM13NA to ", "GRID", "EM13NA", "NAME", "Distance / Azimuth"}));
    EXPECT_EQ(Table().Row(), 3);
}

TEST_F(StationWindow, LeftPressAndMoveDragsTheTable)
{
    StartWith(kStations);
    ShowWindow();
    QWidget* viewport = Table().viewport();
    const QPoint at = viewport->mapFrom(&Table(), CellCentre(1, 2));
    // Should the platform run a loop of its own for the drag, a release ends it.
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] { QTest::mouseRelease(viewport, Qt::LeftButton, {}, at); });
    release.start(2000);

    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(Table().Row(), 2);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(0, -5), viewport->mapToGlobal(at + QPoint(0, -5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The finished drag object lives on until the event loop deletes it.
    auto* drag = Table().findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    auto* data = dynamic_cast<platform::DragData*>(drag->mimeData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->source(), &Table());
    EXPECT_EQ(Table().Row(), 2);  // the rover matrix reads the pressed station from the current row
}

TEST_F(StationWindow, AMoveBelowFivePixelsStartsNoDrag)
{
    StartWith(kStations);
    ShowWindow();
    QWidget* viewport = Table().viewport();
    const QPoint at = viewport->mapFrom(&Table(), CellCentre(1, 2));
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(4, 4), viewport->mapToGlobal(at + QPoint(4, 4)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(Table().findChild<QDrag*>(), nullptr);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(4, 4));
}

TEST_F(StationWindow, TwoWayMatrixAndBack)
{
    StartWith({{"GRID", "CALL", "NAME", "DIST", "6 Mtrs"},
               {"EM13NA", "W5A", "Al", "", "yes"},
               {"em13kf", "W5B", "Bo"},
               {"EM14NA", "W5C", "Cy"}});
    Tgridspreadsheet* w = gridspreadsheet;
    ShowWindow();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    // Ctrl+F5 shows and hides the box without touching its check.
    QTest::keyClick(w, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(Shown(w->CheckBox2));
    QTest::keyClick(w, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_FALSE(Shown(w->CheckBox2));
    w->N2waymatrix1Click();
    EXPECT_TRUE(Shown(w->CheckBox2));
    EXPECT_FALSE(w->CheckBox2->isChecked());

    Table().SetCells(2, 1, "unsaved edit");
    const platform::StringTable before = Table().Table();
    const int widthBefore = Table().ColWidths(2);
    w->CheckBox2->click();
    EXPECT_TRUE(Shown(w->Button5));
    for (QWidget* hidden : std::initializer_list<QWidget*>{w->Button1, w->Button14, w->Button6, w->Edit2, w->Label7})
        EXPECT_FALSE(Shown(hidden)) << hidden->objectName().toStdString();
    EXPECT_EQ(Status(), QStringList({"", "", "", "", ""}));

    w->Button5->click();
    EXPECT_EQ(Row(0), QStringList({"GRID", "EM13NA", "EM13KF", "EM14NA"}));
    EXPECT_EQ(Row(1), QStringList({"EM13NA", "0", "20.4 miles  314.8°", "68.9 miles  360.0°", "yes"}));
    EXPECT_EQ(Row(2)[2], "0");
    EXPECT_EQ(Row(3)[3], "0");
    EXPECT_EQ(Row(3)[1], "68.9 miles  180.0°");
    EXPECT_EQ(Table().Cells(0, 2), "em13kf");

    // A press in this mode empties the status line.
    Press(Qt::LeftButton, CellCentre(1, 1));
    EXPECT_EQ(Status(), QStringList({"", "", "", "", ""}));

    // Leaving puts back the table as it was, edits included, without the file.
    ASSERT_TRUE(QFile::remove(Path("stations.txt")));
    w->CheckBox2->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Table().Table().cells, before.cells);
    EXPECT_EQ(Table().ColWidths(2), widthBefore);
    EXPECT_FALSE(Shown(w->Button5));
    for (QWidget* shown : std::initializer_list<QWidget*>{w->Button1, w->Button14, w->Button6, w->Edit2, w->Label7})
        EXPECT_TRUE(Shown(shown)) << shown->objectName().toStdString();
    EXPECT_EQ(Status(), QStringList({"", "", "", "", ""}));
}

// Closing the main window asks first when the station table was edited since
// it was last loaded or saved.
TEST_F(StationWindow, EndingTheProgramAsksAboutUnsavedEdits)
{
    struct Case {
        const char* what;
        QString edit;  // the new call sign of the first station; empty: no edit
        platform::Answer answer;
        bool ends;
        bool saved;
        int notices;
        QString typed = "stations.txt";  // the file name box; the table's own file is stations.txt
    };
    const Case cases[] = {
        {"unedited", "", platform::Answer::Cancel, true, false, 0},
        {"discard", "W5NEW", platform::Answer::Discard, true, false, 0},
        {"cancel", "W5NEW", platform::Answer::Cancel, false, false, 0},
        {"save", "W5NEW", platform::Answer::Save, true, true, 0},
        {"save without a call sign", "-", platform::Answer::Save, false, false, 1},
        // Another name typed into the box, not loaded: the table still belongs to stations.txt.
        {"save, another name typed", "W5NEW", platform::Answer::Save, true, true, 0, "typed.txt"},
    };
    for (const Case& c : cases) {
        WriteFile("stations.txt", StationFile(kStations));
        StartWith(kStations);
        Form1->show();
        questions.clear();
        answer = c.answer;
        if (!c.edit.isEmpty())
            Table().SetCells(1, 1, c.edit == "-" ? QString() : c.edit);
        gridspreadsheet->Edit2->setText(c.typed);
        QTimer::singleShot(0, Form1, [] { Form1->close(); });
        QTimer stayed;  // ends the loop of a program that did not end; gone with this case
        stayed.setSingleShot(true);
        QObject::connect(&stayed, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stayed.start(1000);
        EXPECT_EQ(QApplication::exec(), c.ends ? 0 : 1) << c.what;
        QCoreApplication::removePostedEvents(nullptr);
        EXPECT_EQ(questions.size(), c.edit.isEmpty() ? 0 : 1) << c.what;
        if (!questions.isEmpty())
            EXPECT_EQ(questions[0], "The station table has changes that are not saved in \"stations.txt\".\n\n"
                                    "Save the changes to the station table before the program ends?");
        EXPECT_EQ(FileBytes("stations.txt").contains("W5NEW"), c.saved) << c.what;
        EXPECT_FALSE(QFile::exists(Path("typed.txt"))) << c.what;
        EXPECT_EQ(messages.size(), c.notices) << c.what << messages.join('|').toStdString();
        messages.clear();
        app::DestroyForms();
    }
}

TEST_F(StationWindow, LoadOverAnEditedTableAsksFirst)
{
    StartWith(kStations);
    Table().SetCells(2, 1, "edited");
    answer = platform::Answer::Cancel;
    gridspreadsheet->Button14->click();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.value(0).endsWith("Save the changes to the station table before loading \"stations.txt\"?"));
    EXPECT_EQ(Table().Cells(2, 1), "edited");

    answer = platform::Answer::Save;
    gridspreadsheet->Button14->click();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(Table().Cells(2, 1), "edited");
    EXPECT_TRUE(FileBytes("stations.txt").contains("edited"));

    // Saved or freshly loaded, the table asks nothing.
    gridspreadsheet->Button14->click();
    EXPECT_EQ(questions.size(), 2);
    Table().SetCells(2, 1, "again");
    answer = platform::Answer::Discard;
    gridspreadsheet->Button14->click();
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(Table().Cells(2, 1), "edited");
    // Writing a cell's own text again, or Calculate twice, is no edit.
    SetHomeGrid("EM13NA");
    gridspreadsheet->Button6->click();
    gridspreadsheet->Button1->click();
    gridspreadsheet->Button6->click();
    Table().SetCells(2, 1, "edited");
    EXPECT_FALSE(gridspreadsheet->Edited());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The question before Load is about the table's own file, and Save writes
// there: the file about to be loaded is never written. A table built by an
// import has no file, and Save asks for one.
TEST_F(StationWindow, LoadOverAnEditedTableSavesToTheTablesOwnFile)
{
    std::vector<QStringList> other = {{"GRID", "CALL"}};
    for (int i = 1; i <= 60; ++i)
        other.push_back({QString("EM%1AA").arg(10 + i % 10), QString("W5O%1").arg(i)});
    WriteFile("contest.edi", kEdi);
    struct Case {
        const char* what;
        bool imported;
        platform::Answer answer;
        QString dialog;   // the name the file dialog gives; empty: cancelled
        QString asked;    // the file the question names
        QString savedTo;  // the file that receives the edit; empty: none
        bool loaded;
    };
    const Case cases[] = {
        {"save", false, platform::Answer::Save, "", "\"stations.txt\"", "stations.txt", true},
        {"discard", false, platform::Answer::Discard, "", "\"stations.txt\"", "", true},
        {"cancel", false, platform::Answer::Cancel, "", "\"stations.txt\"", "", false},
        {"imported, saved as", true, platform::Answer::Save, "mine.txt", "any file", "mine.txt", true},
        {"imported, dialog cancelled", true, platform::Answer::Save, "", "any file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("other.txt", StationFile(other));
        QFile::remove(Path("mine.txt"));
        StartWith(kStations);
        if (c.imported)
            Import(Path("contest.edi"), true, false);
        int dialogs = 0;
        const QString dialogName = c.dialog.isEmpty() ? QString() : Path(c.dialog);
        Tgridspreadsheet::SetSaveNameAsker([&dialogs, dialogName](QWidget*) {
            ++dialogs;
            return dialogName;
        });
        Table().SetCells(2, 1, "EDITED");
        gridspreadsheet->Edit2->setText("other.txt");
        answer = c.answer;
        questions.clear();
        gridspreadsheet->Button14->click();

        EXPECT_EQ(questions, QStringList({"The station table has changes that are not saved in " + c.asked +
                                          ".\n\nSave the changes to the station table before loading "
                                          "\"other.txt\"?"}));
        EXPECT_EQ(FileBytes("other.txt"), StationFile(other));
        EXPECT_EQ(FileBytes("stations.txt").contains("EDITED"), c.savedTo == "stations.txt");
        EXPECT_EQ(FileBytes("mine.txt").contains("EDITED"), c.savedTo == "mine.txt");
        EXPECT_EQ(dialogs, c.imported && c.answer == platform::Answer::Save ? 1 : 0);
        EXPECT_EQ(Table().RowCount(), c.loaded ? 61 : c.imported ? 2 : int(kStations.size()));
        EXPECT_EQ(Table().Cells(2, 1), c.loaded ? "" : "EDITED");
        EXPECT_EQ(gridspreadsheet->TableFile(),
                  c.loaded ? "other.txt" : c.imported ? "" : "stations.txt");
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        app::DestroyForms();
    }
}

// An imported log's locator is the home grid of that table only: a load, a
// Replace import, a change in Configure and the end of the two-way matrix
// bring back the home station's grid, and the line beside the summary says
// which grid the distances are from.
TEST_F(StationWindow, AnImportedLocatorIsTheHomeOfThatTableOnly)
{
    WriteFile("bd.cfg", kHomeConfig);
    WriteFile("contest.edi", kEdi);
    StartWith(kStations);
    answer = platform::Answer::Discard;
    Tgridspreadsheet* w = gridspreadsheet;
    EXPECT_TRUE(w->statusBar()->isAncestorOf(w->HomeGridLabel));
    const QString edi = Path("contest.edi");
    const QStringList station = {"EM13NA", "From EM13NA (home station)"};
    const QStringList log = {"JO62QM", "From JO62QM (the imported log's)"};
    const QStringList moved = {"DN70KM", "From DN70KM (home station)"};
    struct Case {
        const char* what;
        std::function<void()> act;
        QStringList home;  // Calculate's header grid, the line beside the summary
    };
    const Case cases[] = {
        {"replace, taken", [&] { Import(edi, true, true); }, log},
        {"append, declined", [&] { Import(edi, false, false); }, log},
        // After a Replace the box names no file: the user names the one to load.
        {"load",
         [&] {
             w->Edit2->setText("stations.txt");
             w->Button14->click();
         },
         station},
        {"append, taken", [&] { Import(edi, false, true); }, log},
        {"replace, declined", [&] { Import(edi, true, false); }, station},
        {"replace, taken", [&] { Import(edi, true, true); }, log},
        {"Configure's Save",
         [] {
             ConfigForm1->Edit2->setText("40.5");
             ConfigForm1->Edit3->setText("-105.1");
             ConfigForm1->Button1->click();
         },
         moved},
        {"replace, taken", [&] { Import(edi, true, true); }, log},
        {"Configure closed",
         [] {
             ConfigForm1->show();
             ConfigForm1->close();
         },
         moved},
        {"replace, taken", [&] { Import(edi, true, true); }, log},
        {"the two-way matrix ended",
         [w] {
             w->N2waymatrix1Click();
             w->CheckBox2->click();
             w->CheckBox2->click();
         },
         moved},
    };
    QStringList before = station;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->Button6->click();
        ASSERT_FALSE(w->SummaryLabel->text().isEmpty());
        c.act();
        EXPECT_EQ(w->HomeGridLabel->text(), c.home[1]);
        // A summary of distances from another grid does not stay.
        if (c.home != before)
            EXPECT_EQ(w->SummaryLabel->text(), "");
        w->Button6->click();
        EXPECT_EQ(QStringList({Table().Cells(1, 0), w->HomeGridLabel->text()}), c.home);
        before = c.home;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// A Replace import over unsaved edits asks first; the table it builds belongs
// to no file, and Save asks for one instead of writing the old box's file.
TEST_F(StationWindow, AReplaceImportAsksFirstAndSaveNamesANewFile)
{
    WriteFile("contest.edi", kEdi);
    StartWith(kStations);
    const QByteArray original = StationFile(kStations);
    Tgridspreadsheet* w = gridspreadsheet;
    Table().SetCells(2, 1, "Richard");

    answer = platform::Answer::Cancel;
    Import(Path("contest.edi"), true, false);
    EXPECT_EQ(questions, QStringList({"The station table has changes that are not saved in \"stations.txt\".\n\n"
                                      "Save the changes to the station table before replacing its stations with "
                                      "the log's?"}));
    EXPECT_EQ(Table().RowCount(), int(kStations.size()));
    EXPECT_EQ(Table().Cells(2, 1), "Richard");
    EXPECT_EQ(w->Edit2->text(), "stations.txt");

    answer = platform::Answer::Discard;
    Import(Path("contest.edi"), true, false);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(Row(1).mid(0, 2), QStringList({"JO70FD", "OK1KZ"}));
    EXPECT_EQ(w->TableFile(), "");
    EXPECT_EQ(w->Edit2->text(), "");
    EXPECT_EQ(w->Edit2->placeholderText(), "not saved in any file");
    EXPECT_TRUE(w->Edited());

    QStringList proposed;
    QString given;  // the dialog's answer; empty: cancelled
    Tgridspreadsheet::SetSaveNameAsker([&](QWidget*) {
        proposed << gridspreadsheet->ProposedSaveName();
        return given;
    });
    w->Button1->click();  // the dialog cancelled: nothing written
    given = Path("mine.txt");
    w->Button1->click();
    EXPECT_EQ(proposed, QStringList({Path("contest.txt"), Path("contest.txt")}));
    EXPECT_EQ(FileBytes("stations.txt"), original);
    EXPECT_EQ(FileBytes("mine.txt"), stations::StationFileBytes(Table()));
    EXPECT_EQ(w->Edit2->text(), Path("mine.txt"));
    EXPECT_EQ(w->TableFile(), Path("mine.txt"));
    EXPECT_FALSE(w->Edited());
    EXPECT_FALSE(QFile::exists(Path("contest.txt")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Writes `bytes` into `path` from another process, as another editor or a
// second copy of the program would.
void WriteFromAnotherProcess(const QString& path, const QByteArray& bytes)
{
    QProcess writer;
    writer.start("python3", {"-c", "import sys; open(sys.argv[1], 'wb').write(sys.stdin.buffer.read())", path});
    ASSERT_TRUE(writer.waitForStarted(10000));
    writer.write(bytes);
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
}

// Save compares the table's file with what was loaded or last saved: a file
// another process changed is overwritten, loaded or kept only as the user says.
TEST_F(StationWindow, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    std::vector<QStringList> theirs = kStations;
    theirs[2][1] = "WALT2";  // the other copy's station
    const QByteArray theirBytes = StationFile(theirs);
    struct Case {
        const char* what;
        QByteArray written;  // what the other process writes between Load and Save
        platform::Answer answer;
        bool asked;
        QString onDisk;  // the call of station 2 in the file afterwards
        QString inTable;
    };
    const Case cases[] = {
        {"unchanged", StationFile(kStations), platform::Answer::Cancel, false, "BETH1", "BETH1"},
        {"overwrite", theirBytes, platform::Answer::Save, true, "BETH1", "BETH1"},
        {"load it as it is now", theirBytes, platform::Answer::Discard, true, "WALT2", "WALT2"},
        {"cancel", theirBytes, platform::Answer::Cancel, true, "WALT2", "BETH1"},
        {"removed", QByteArray(), platform::Answer::Cancel, false, "BETH1", "BETH1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(kStations);
        Table().SetCells(1, 2, "BETH1");
        if (c.written.isEmpty())
            ASSERT_TRUE(QFile::remove(Path("stations.txt")));
        else
            WriteFromAnotherProcess(Path("stations.txt"), c.written);
        answer = c.answer;
        questions.clear();
        gridspreadsheet->Button1->click();
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_TRUE(questions[0].startsWith("\"stations.txt\" has changed on disk since the station table was "
                                                "loaded from it or saved to it"));
        platform::StringGrid onDisk;
        stations::ReadStationFile(onDisk, Path("stations.txt"));
        EXPECT_EQ(onDisk.Cells(1, 2), c.onDisk);
        EXPECT_EQ(Table().Cells(1, 2), c.inTable);
        // Overwritten or loaded, the file is the table's again: the next Save asks nothing.
        if (c.answer != platform::Answer::Cancel) {
            questions.clear();
            gridspreadsheet->Button1->click();
            EXPECT_TRUE(questions.isEmpty());
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        app::DestroyForms();
    }
}

// Calculate writes the home grid and the distance header; header cells that
// already name a column keep their names, in the table, the file and the ADIF export.
TEST_F(StationWindow, CalculateKeepsTheFilesOwnColumnNames)
{
    WriteFile("bd.cfg", kHomeConfig);
    const std::vector<QStringList> file = {
        {"Locator", "", "NAME", "", "6 Mtrs", "", "220 Mhz", "432 Mhz", "902 Mhz"},
        {"EM13KF", "W5ABC", "Ann", "", "", "", "", "yes", ""},
    };
    StartWith(file);
    gridspreadsheet->Button6->click();
    EXPECT_EQ(Row(0), QStringList({"Locator", "EM13NA", "NAME", "Distance / Azimuth", "6 Mtrs", "2 Mtrs", "220 Mhz",
                                   "432 Mhz", "902 Mhz"}));
    gridspreadsheet->Button1->click();
    std::vector<QStringList> saved = file;
    saved[0] = Row(0);
    saved[1][3] = Table().Cells(3, 1);
    EXPECT_EQ(FileBytes("stations.txt"), StationFile(saved));
    const QByteArray adif = stations::AdifBytes(Table());
    EXPECT_TRUE(adif.contains("<BAND:4>70cm")) << adif.toStdString();
    EXPECT_FALSE(adif.contains("3cm")) << adif.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// A loaded file's distances are from the grid its header names, whatever the
// home station is now, until Calculate replaces them; a load clears the
// status line of the table it replaced.
TEST_F(StationWindow, ALoadedFilesDistancesAreFromItsHeadersGrid)
{
    WriteFile("bd.cfg", kHomeConfig);
    StartWith(kStations);
    Tgridspreadsheet* w = gridspreadsheet;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const std::vector<QStringList> fromEngland = {
        {"GRID", "IO84NI", "NAME", "Distance / Azimuth"},
        {"JJ00AA", "W5JJ", "Zero", "3746.3 miles  97.1°"},
    };
    WriteFile("england.txt", StationFile(fromEngland));
    Press(Qt::LeftButton, CellCentre(1, 2));
    ASSERT_EQ(Status()[2], "K5XYZ");
    Table().SetCells(2, 2, "discarded");
    answer = platform::Answer::Discard;
    w->Edit2->setText("england.txt");
    w->Button14->click();
    EXPECT_EQ(Status(), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(w->HomeGridLabel->text(), "From IO84NI (as saved; Calculate uses EM13NA)");
    Press(Qt::LeftButton, CellCentre(1, 1));
    EXPECT_EQ(Status(), QStringList({"IO84NI to ", "JJ00AA", "W5JJ", "Zero", QString::fromUtf8("3746.3 miles  97.1°")}));

    w->Button6->click();
    EXPECT_EQ(Table().Cells(1, 0), "EM13NA");
    EXPECT_EQ(w->HomeGridLabel->text(), "From EM13NA (home station)");
    Press(Qt::LeftButton, CellCentre(1, 1));
    EXPECT_EQ(Status()[0], "EM13NA to ");
    EXPECT_NE(Status()[4], QString::fromUtf8("3746.3 miles  97.1°"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(StationWindow, EnterInTheFindBoxRunsFind)
{
    StartWith(kStations);
    ShowWindow();
    gridspreadsheet->Edit4->setFocus();
    gridspreadsheet->Edit4->setText("K5XYZ");
    QTest::keyClick(gridspreadsheet->Edit4, Qt::Key_Return);
    EXPECT_EQ(Table().Row(), 2);
    EXPECT_EQ(Status()[2], "K5XYZ");
}

TEST_F(StationWindow, CloseHidesTheWindow)
{
    StartWith(kStations);
    ShowWindow();
    Table().SetCells(1, 1, "kept");
    gridspreadsheet->Close2->trigger();
    EXPECT_FALSE(gridspreadsheet->isVisible());
    gridspreadsheet->show();
    gridspreadsheet->close();
    EXPECT_FALSE(gridspreadsheet->isVisible());
    EXPECT_EQ(Table().Cells(1, 1), "kept");
}

}  // namespace
