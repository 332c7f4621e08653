#include "calculator/yuqbd2.h"
#include "contest/ui/contestview.h"
#include "rotator/rotator.h"
#include "convert/convertdegrees.h"
#include "platform/dragdata.h"
#include "platform/stringgrid.h"
#include "rover/rovermatrix.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLocale>

namespace {

const QString kCaption = QStringLiteral("YUQ Bearing/Distance    V.1.03");
// Three stations, 4 columns by 4 rows, column by column.
const QByteArray kStations = "4\r\n4\r\n"
                             "GRID\r\nFN20XR\r\nEM13KF\r\nDM79LR\r\n"
                             "CALL\r\nW2XR\r\nK5KF\r\nN0LR\r\n"
                             "NAME\r\nXavier\r\nKay\r\nLars\r\n"
                             "Distance / Azimuth\r\n\r\n\r\n\r\n";

class RoverMatrixTest : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
        WriteFile("stations.txt", kStations);
        Start();
        Form1->show();
    }

    static platform::StringGrid* Grid() { return Form1->StringGrid1; }
    static QString Cell(int c, int r) { return Grid()->Cells(c, r); }
    static QStringList Column(int c, int firstRow = 1, int lastRow = 7)
    {
        QStringList texts;
        for (int r = firstRow; r <= lastRow; ++r)
            texts << Cell(c, r);
        return texts;
    }
    static void SetColumn0(const QStringList& locators)
    {
        for (int r = 1; r <= 7; ++r)
            Grid()->SetCells(0, r, locators[r - 1]);
    }
    static bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }

    // The result text of one pair as the calculator itself gives it.
    static QString Pair(const QString& from, const QString& to, bool km)
    {
        Form1->Edit5->setText(from);
        Form1->Edit6->setText(to);
        Form1->Button7Click();
        return (km ? Form1->Label3->text() : Form1->Label5->text()) + "  " + Form1->Label1->text();
    }
};

// Sends a drag of `source` onto `target` at `at` (target's coordinates) and
// drops it there, as the event loop would. False when the drag was refused.
bool DragAndDrop(QWidget* source, QWidget* target, const QPoint& at)
{
    platform::DragData data(source);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A point inside cell (c, r) of a grid row r >= 1, in viewport coordinates.
QPoint InCell(platform::StringGrid* grid, int c, int r)
{
    return {grid->columnViewportPosition(c) + 5, grid->rowViewportPosition(r - grid->FixedRows()) + 5};
}

TEST_F(RoverMatrixTest, ShowAndHideSwitchTheLayoutAndKeepTheLocatorBoxes)
{
    // Hiding before the matrix was ever shown puts back the empty saved texts.
    Form1->Button10->click();
    EXPECT_EQ(Form1->Edit5->text(), "");
    EXPECT_EQ(Form1->Edit6->text(), "");
    EXPECT_EQ(Form1->windowTitle(), kCaption);
    EXPECT_EQ(Form1->frameGeometry().width(), 265);

    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM13KF");
    Grid()->SetCells(3, 4, "typed");
    Form1->RoverSpreadsheet1->trigger();  // the menu item, check mark and all

    EXPECT_TRUE(Form1->RoverSpreadsheet1->isChecked());
    EXPECT_EQ(Form1->frameGeometry().width(), 870);
    const QString wide = kCaption + QString(81, ' ') + "Rover Spreadsheet";
    EXPECT_EQ(Form1->windowTitle(), wide);
    EXPECT_EQ(wide.size(), 128);
    for (QWidget* w : std::initializer_list<QWidget*>{Grid(), Form1->Button3, Form1->Button9, Form1->CheckBox1,
                                                      Form1->Button8, Form1->Button10, Form1->Label11})
        EXPECT_TRUE(Shown(w)) << w->objectName().toStdString();
    EXPECT_FALSE(Shown(Form1->Image2));
    EXPECT_FALSE(Form1->CheckBox1->isChecked());
    EXPECT_EQ(Form1->Rover().SavedFromGrid, "EM13NA");
    EXPECT_EQ(Form1->Rover().SavedToGrid, "EM13KF");

    EXPECT_EQ(Grid()->ColCount(), 8);
    EXPECT_EQ(Grid()->RowCount(), 8);
    EXPECT_EQ(Grid()->FixedRows(), 1);
    EXPECT_EQ(Grid()->ColWidths(0), 57);
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(Grid()->ColWidths(c), 110) << c;
    EXPECT_EQ(Column(0), QStringList({"EM13NA", "EM12LL", "EM22NA", "EM15NA", "EM32NA", "EM00LL", "EM17NA"}));
    EXPECT_EQ(Cell(3, 4), "typed");

    // What a computation leaves in the boxes does not survive hiding.
    Form1->Edit5->setText("EM17NA");
    Form1->Edit6->setText("EM17NA");
    Grid()->SetCells(0, 2, "FN20");
    Form1->RoverSpreadsheet1->trigger();

    EXPECT_FALSE(Form1->RoverSpreadsheet1->isChecked());
    EXPECT_EQ(Form1->Edit5->text(), "EM13NA");
    EXPECT_EQ(Form1->Edit6->text(), "EM13KF");
    EXPECT_EQ(Form1->frameGeometry().width(), 265);
    EXPECT_EQ(Form1->windowTitle(), kCaption);
    // The rover label lies at the narrow window's edge: hidden, so no letter of it peeks in.
    for (QWidget* w : std::initializer_list<QWidget*>{Grid(), Form1->Button3, Form1->Button9, Form1->CheckBox1,
                                                      Form1->Label11})
        EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
    EXPECT_TRUE(Shown(Form1->Image2));

    // Showing again takes the boxes afresh and follows the from-box in row 1
    // only: the route typed below it stays.
    Form1->Edit5->setText("FN20XR");
    Form1->RoverSpreadsheet1Click();
    EXPECT_EQ(Form1->Rover().SavedFromGrid, "FN20XR");
    EXPECT_EQ(Column(0), QStringList({"FN20XR", "FN20", "EM22NA", "EM15NA", "EM32NA", "EM00LL", "EM17NA"}));
    EXPECT_EQ(Cell(3, 4), "typed");

    // "Hide Rover Sheet" hides whatever the state, also twice.
    Form1->Button10->click();
    Form1->Button10->click();
    EXPECT_FALSE(Form1->RoverSpreadsheet1->isChecked());
    EXPECT_FALSE(Shown(Grid()));
    EXPECT_EQ(Form1->Edit5->text(), "FN20XR");
    EXPECT_EQ(Form1->frameGeometry().width(), 265);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(RoverMatrixTest, ComputeFillsEveryPairInMilesOrKilometres)
{
    // Lower case, an empty row, and locators that meet their equals off the diagonal.
    const QStringList locators = {"em13na", "EM13KF", "", "EM13NA", "EM14NA", "EM13KF", "em14na"};
    const QStringList upper = {"EM13NA", "EM13KF", "", "EM13NA", "EM14NA", "EM13KF", "EM14NA"};
    struct Case {
        bool km;
        const char* naToKf;
        const char* kfToNa;
        const char* north;
        const char* south;
    };
    const Case cases[] = {
        {false, "20.4 miles  314.8°", "20.4 miles  134.7°", "68.9 miles  360.0°", "68.9 miles  180.0°"},
        {true, "32.8 km.  314.8°", "32.8 km.  134.7°", "110.9 km.  360.0°", "110.9 km.  180.0°"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.km ? "kilometres" : "miles");
        Form1->RoverSpreadsheet1Click();
        SetColumn0(locators);
        Grid()->SetCells(0, 0, "corner");
        Form1->CheckBox1->setChecked(k.km);
        Form1->Button3->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

        // Afterwards the boxes hold the last pair: row 7 against itself.
        EXPECT_EQ(Form1->Edit5->text(), "EM14NA");
        EXPECT_EQ(Form1->Edit6->text(), "EM14NA");

        QStringList header;
        for (int c = 1; c <= 7; ++c)
            header << Cell(c, 0);
        EXPECT_EQ(header, upper);
        EXPECT_EQ(Column(0), locators);
        EXPECT_EQ(Cell(0, 0), "corner");

        EXPECT_EQ(Cell(2, 1), k.naToKf);
        EXPECT_EQ(Cell(1, 2), k.kfToNa);
        EXPECT_EQ(Cell(5, 1), k.north);
        EXPECT_EQ(Cell(1, 5), k.south);

        // Every cell: "0" where the locators are equal or one is empty, else the calculator's texts.
        const platform::StringTable table = Grid()->Table();
        for (int c = 1; c <= 7; ++c)
            for (int r = 1; r <= 7; ++r) {
                const QString& from = upper[r - 1];
                const QString& to = upper[c - 1];
                const QString expected = from == to || from.isEmpty() || to.isEmpty() ? "0" : Pair(from, to, k.km);
                EXPECT_EQ(table.At(c, r), expected) << "cell " << c << "," << r;
            }
        Form1->Button10Click();
    }
}

// With the contest's points chosen, each cell carries the IARU Region 1
// points between the distance and the azimuth, which stays last.
TEST_F(RoverMatrixTest, ContestPointsGoBetweenDistanceAndAzimuth)
{
    contest::PointsChoice::Instance().SetShown(true);
    Form1->RoverSpreadsheet1Click();
    SetColumn0({"EM13NA", "EM13KF", "EM14NA", "FN20XR", "DM79LR", "", ""});
    Form1->CheckBox1->setChecked(true);
    Form1->Button3->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Cell(2, 1), "32.8 km. 33 pts  314.8°");
    EXPECT_EQ(Cell(3, 1), "110.9 km. 112 pts  360.0°");
    EXPECT_TRUE(Cell(4, 1).contains(" 2197 pts  ")) << Cell(4, 1).toStdString();
    EXPECT_TRUE(Cell(5, 1).contains(" 1044 pts  ")) << Cell(5, 1).toStdString();
    EXPECT_EQ(Cell(1, 1), "0");
    EXPECT_EQ(rotator::AzimuthInText(Cell(2, 1)), 314.8);
    contest::PointsChoice::Instance().SetShown(false);
    Form1->Button3->click();
    EXPECT_EQ(Cell(2, 1), "32.8 km.  314.8°");
    Form1->Button10Click();
}

TEST_F(RoverMatrixTest, AnInvalidLocatorMarksItsCellsAndTheRestIsComputed)
{
    Form1->RoverSpreadsheet1Click();
    SetColumn0({"EM13NA", "EM14NA", "EM1", "XYZ", "ZZ99", "", ""});
    Form1->Button3->click();

    const QString north = "68.9 miles  360.0°";
    const QString south = "68.9 miles  180.0°";
    const QString bad = "Invalid grid";
    EXPECT_EQ(Column(1), QStringList({"0", south, bad, bad, bad, "0", "0"}));
    EXPECT_EQ(Column(2), QStringList({north, "0", bad, bad, bad, "0", "0"}));
    EXPECT_EQ(Column(3), QStringList({bad, bad, "0", bad, bad, "0", "0"}));
    EXPECT_EQ(Column(4), QStringList({bad, bad, bad, "0", bad, "0", "0"}));
    EXPECT_EQ(Column(5), QStringList({bad, bad, bad, bad, "0", "0", "0"}));
    for (int c = 6; c <= 7; ++c)
        EXPECT_EQ(Column(c), QStringList(7, "0")) << c;
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(RoverMatrixTest, AnErrorStopsTheComputationAtItsCell)
{
    Form1->RoverSpreadsheet1Click();
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 7; ++r)
            Grid()->SetCells(c, r, "old");
    SetColumn0({"", "JJ00AA", "AI09AX", "EM14NA", "", "", ""});
    // An ellipsoid the geodesic refuses: every pair it calculates faults, so the first one stops it.
    Form1->SemiMajorAxis = 0;
    Form1->Button3->click();

    EXPECT_EQ(messages, QStringList({"Floating point division by zero"}));
    // Column by column: all of column 1, then column 2 down to the failing row 3.
    EXPECT_EQ(Column(1), QStringList(7, "0"));
    EXPECT_EQ(Column(2), QStringList({"0", "0", "old", "old", "old", "old", "old"}));
    for (int c = 3; c <= 7; ++c)
        EXPECT_EQ(Column(c), QStringList(7, "old")) << c;
    // The header row is written before any cell.
    QStringList header;
    for (int c = 1; c <= 7; ++c)
        header << Cell(c, 0);
    EXPECT_EQ(header, QStringList({"", "JJ00AA", "AI09AX", "EM14NA", "", "", ""}));
    // The boxes hold the pair that failed, both decoded.
    EXPECT_EQ(Form1->Edit5->text(), "AI09AX");
    EXPECT_EQ(Form1->Edit6->text(), "JJ00AA");
    EXPECT_EQ(Form1->Edit1->text(), "-0.0208333333333334");
    EXPECT_EQ(Form1->Edit3->text(), "0.0208333333333333");
}

TEST_F(RoverMatrixTest, DropsWriteTheFirstColumnOfTheRowUnderThePointer)
{
    Form1->RoverSpreadsheet1Click();
    QWidget* rows = Grid()->viewport();
    QWidget* header = Grid()->horizontalHeader()->viewport();

    // The converter's locator box: its text at the moment of the drop, onto row 5.
    ConvertDMS->Edit8->setText("FN31PR");
    EXPECT_TRUE(DragAndDrop(ConvertDMS->Edit8, rows, InCell(Grid(), 4, 5)));
    EXPECT_EQ(Cell(0, 5), "FN31PR");
    EXPECT_EQ(Cell(1, 5), "");
    EXPECT_EQ(Grid()->RowCount(), 8);

    // The station table: locator and call sign of its current row, onto row 3; one row more.
    platform::StringGrid* stations = gridspreadsheet->StringGrid1;
    ASSERT_EQ(stations->Cells(1, 2), "K5KF");
    stations->SetRow(2);
    EXPECT_TRUE(DragAndDrop(stations, rows, InCell(Grid(), 6, 3)));
    EXPECT_EQ(Cell(0, 3), "EM13KF");
    EXPECT_EQ(Cell(1, 3), "K5KF");
    EXPECT_EQ(Grid()->RowCount(), 9);
    EXPECT_EQ(Column(0, 8, 8), QStringList({""}));
    EXPECT_EQ(Column(1, 8, 8), QStringList({""}));

    // Onto the header row: cells (0, 0) and (1, 0).
    stations->SetRow(3);
    EXPECT_TRUE(DragAndDrop(stations, header, {Grid()->columnViewportPosition(5) + 5, 5}));
    EXPECT_EQ(Cell(0, 0), "DM79LR");
    EXPECT_EQ(Cell(1, 0), "N0LR");
    EXPECT_EQ(Grid()->RowCount(), 10);

    // A station dropped below the block stays out of computations.
    Grid()->SetRow(8);
    EXPECT_TRUE(DragAndDrop(stations, rows, InCell(Grid(), 1, 8)));
    EXPECT_EQ(Cell(0, 8), "DM79LR");
    Form1->Button3->click();
    EXPECT_EQ(Column(0, 8, 9), QStringList({"DM79LR", ""}));
    EXPECT_EQ(Column(1, 8, 9), QStringList({"N0LR", ""}));
    EXPECT_EQ(Cell(1, 0), "EM13NA");              // the header row is rewritten,
    EXPECT_EQ(Cell(1, 3), "20.4 miles  134.7°");  // and so is the call sign inside the block
    EXPECT_EQ(Cell(3, 3), "0");
    EXPECT_EQ(Cell(3, 0), "EM13KF");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(RoverMatrixTest, DragsFromOtherControlsAreRefused)
{
    Form1->RoverSpreadsheet1Click();
    const platform::StringTable before = Grid()->Table();
    EXPECT_FALSE(DragAndDrop(ConvertDMS->Label15, Grid()->viewport(), InCell(Grid(), 1, 2)));
    EXPECT_FALSE(DragAndDrop(Form1->Button3, Grid()->horizontalHeader()->viewport(), {70, 5}));

    // A plain text drag from elsewhere names no source of ours.
    QMimeData text;
    text.setText("EM99ZZ");
    QDragEnterEvent enter(InCell(Grid(), 1, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    EXPECT_TRUE(Form1->StringGrid1DragOver(ConvertDMS->Edit8));
    EXPECT_TRUE(Form1->StringGrid1DragOver(Grid()));
    EXPECT_FALSE(Form1->StringGrid1DragOver(ConvertDMS->Label16));
    EXPECT_FALSE(Form1->StringGrid1DragOver(nullptr));
    EXPECT_EQ(Grid()->Table().cells, before.cells);
}

// Where no cell lies the drop changes nothing and shows nothing.
TEST_F(RoverMatrixTest, ADropBesideOrBelowTheCellsChangesNothing)
{
    Form1->RoverSpreadsheet1Click();
    for (int c = 0; c < 8; ++c)
        Grid()->SetColWidths(c, 30);
    platform::StringGrid* stations = gridspreadsheet->StringGrid1;
    stations->SetRow(1);
    ConvertDMS->Edit8->setText("FN31PR");
    const platform::StringTable before = Grid()->Table();

    const int rightOfColumns = Grid()->columnViewportPosition(7) + 30 + 20;
    const int belowRows = Grid()->rowViewportPosition(6) + Grid()->rowHeight(6) + 5;
    ASSERT_LT(rightOfColumns, Grid()->viewport()->width());
    ASSERT_LT(belowRows, Grid()->viewport()->height());
    const QPoint blanks[] = {{rightOfColumns, InCell(Grid(), 1, 3).y()}, {20, belowRows}};
    for (const QPoint& at : blanks) {
        EXPECT_TRUE(DragAndDrop(stations, Grid()->viewport(), at));
        EXPECT_TRUE(DragAndDrop(ConvertDMS->Edit8, Grid()->viewport(), at));
    }
    EXPECT_TRUE(DragAndDrop(stations, Grid()->horizontalHeader()->viewport(), {rightOfColumns, 5}));
    EXPECT_EQ(Grid()->RowCount(), 8);
    EXPECT_EQ(Grid()->Table().cells, before.cells);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(RoverMatrixTest, RoverStationSpreadsheetShowsTheStationWindow)
{
    ASSERT_FALSE(gridspreadsheet->isVisible());
    Form1->RoverStationSpreadsheet1->trigger();
    EXPECT_TRUE(gridspreadsheet->isVisible());
    EXPECT_FALSE(Form1->RoverSpreadsheet1->isChecked());
    EXPECT_FALSE(Shown(Grid()));
}

}  // namespace
