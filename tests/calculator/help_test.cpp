#include "calculator/PicGrid.h"
#include "calculator/yuqbd2.h"
#include "support/forms_fixture.h"
#include "support/modal_box.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

class HelpMenus : public FormsTest {};

QStringList ActionNames(const QMenu* menu)
{
    QStringList names;
    for (const QAction* action : menu->actions())
        names << action->objectName();
    return names;
}

TEST_F(HelpMenus, EntriesInTheirOrder)
{
    Start();
    EXPECT_EQ(ActionNames(Form1->Help1), QStringList({"GridtoGrid1", "LatLong1", "MagneticVariation1", "Spreadsheet1",
                                                      "RoverStationSS1", "SubGrids1"}));
    EXPECT_EQ(ActionNames(Form1->About1), QStringList({"Program1", "Accurracy1", "Precision1"}));
}

TEST_F(HelpMenus, EachEntryShowsItsNoticeWordForWord)
{
    Start();
    // Double blanks, the stray blank before a comma and the misspellings are the program's own.
    const std::pair<QAction*, const char*> notices[] = {
        {Form1->GridtoGrid1,
         "Enter 6 or 4 character locators in both the origin and destination boxes and  press Calculate.  With 4 "
         "character grids, the grid center, i.e. the 5/6th characters , is assumed to be LL and is the QTH used for "
         "the calculation."},
        {Form1->LatLong1,
         "Enter Latitude/Longitude as decimal degrees (minutes/seconds as a decimal).  Lat. is + North and - South "
         "of equator.  West longitude from 0 to 180 are negative. The entries should include a decimal point, i.e. "
         "30.  not 30"},
        {Form1->MagneticVariation1,
         "Calculated azimuths/bearings are based on true North.  Be sure to compensate for magnetic variation when "
         "positioning antennas using magnetic compasses."},
        {Form1->Spreadsheet1,
         "Enter grids of interest in the first column.  Remember to include your current grid in the first row.  "
         "Click the Calculate button to create the FROM / TO table."},
        {Form1->RoverStationSS1,
         "Enter grid in the first column, call in second, name in third. Az/distance is calculated from your grid "
         "when you Click the Calculate button."},
        {Form1->Accurracy1,
         "Distances derived using grids are calculated from the center of the 5th and 6th characters subgrid, not "
         "the stations exact QTH and are not precise.  5th characters represent 5 min. of long.(~8km),6th "
         "characters, 2.5 min. of lat.(4.5km)"},
        {Form1->Precision1,
         "Using oblate Earth geometry in the algorithm results in a precision of about 0.3% with latitude/longitude "
         "coordinates, signifantly less using grid-grid coordinates. A geoid Earth model would result in further "
         "precision."},
    };
    for (const auto& [action, text] : notices) {
        messages.clear();
        action->trigger();
        EXPECT_EQ(messages, QStringList({QString::fromUtf8(text)})) << action->objectName().toStdString();
    }
    EXPECT_FALSE(GridPic->isVisible());
}

TEST_F(HelpMenus, AboutProgramNamesTheVersionAndTheMethod)
{
    Start();
    Form1->Program1->trigger();
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages[0].split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("Version 1.03")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Based on algorithms developed by P.D. Thomas, 1970, for an oblate Earth.");
    // The outer lines are indented to sit roughly under the middle of the second, in the box's font.
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const double middle = metrics.horizontalAdvance(lines[1]) / 2.0;
    for (const QString& line : {lines[0], lines[2]}) {
        EXPECT_TRUE(line.startsWith(' ')) << line.toStdString();
        const QString words = line.trimmed();
        const double centre = metrics.horizontalAdvance(line) - metrics.horizontalAdvance(words) / 2.0;
        EXPECT_NEAR(centre, middle, middle * 0.15) << line.toStdString();
    }
}

TEST_F(HelpMenus, NoticeIsTheModalBoxAndTheWindowGoesOnAfterwards)
{
    Start();
    Form1->show();
    platform::SetMessagePresenter({});
    const SeenBox box = RunAndCloseBox([] { Form1->Precision1->trigger(); });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, "Bearing/Distance");
    EXPECT_TRUE(box.text.startsWith("Using oblate Earth geometry"));
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.modal);
    EXPECT_TRUE(box.labelWraps);

    // Afterwards the calculator works as before.
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM13KF");
    Form1->Button7Click();
    EXPECT_EQ(Form1->Label1->text(), QString::fromUtf8("314.8°"));
}

class SubGridWindow : public FormsTest {
protected:
    static QStringList MemoLines() { return GridPic->Memo1->toPlainText().split('\n'); }
};

TEST_F(SubGridWindow, StartsHiddenWithItsControls)
{
    Start();
    EXPECT_FALSE(GridPic->isVisible());
    EXPECT_EQ(GridPic->windowTitle(), "Maidenhead Sub-Grids");
    EXPECT_EQ(GridPic->size(), QSize(581, 602));
    EXPECT_EQ(GridPic->pos(), QPoint(0, 0));
    EXPECT_EQ(GridPic->Image1->geometry(), QRect(8, 0, 569, 417));
    EXPECT_EQ(GridPic->Memo1->geometry(), QRect(8, 423, 569, 129));
    EXPECT_EQ(GridPic->Button1->geometry(), QRect(248, 564, 73, 25));
    EXPECT_EQ(GridPic->Button1->text(), "&Hide");  // Alt+H
    EXPECT_EQ(GridPic->Image1->pixmap().size(), QSize(570, 415));

    // An ordinary editable memo with a vertical scroll bar that wraps its lines.
    EXPECT_FALSE(GridPic->Memo1->isReadOnly());
    EXPECT_EQ(GridPic->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(GridPic->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(SubGridWindow, MemoHoldsTheThirtyFourLinesBlanksIncluded)
{
    Start();
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 34);
    EXPECT_EQ(GridPic->Memo1->document()->blockCount(), 34);
    EXPECT_EQ(lines.first(), "Accuracy of Calculations");
    for (int blank : {1, 5, 11, 16, 24, 30, 33})
        EXPECT_EQ(lines[blank], "") << "line " << blank + 1;
    // Trailing blanks stay; so do the double blanks and the spellings.
    EXPECT_EQ(lines[2], "When precise latitude/longjitude coordinates are used to calculate distances between two "
                        "stations, this program ");
    EXPECT_EQ(lines[3], "is extremely accurate.  However, when calculating distances between two grids six "
                        "character grids, precision ");
    EXPECT_EQ(lines[21], "no 'center' subgrid. Therefore calculations need to be made from the dividing line "
                         "between the L and K grids, ");
    EXPECT_EQ(lines[23], "subgrid. ");
    EXPECT_EQ(lines[32], "character grids but it can using latitude/longitude coordinates.");
    int withTrailingBlank = 0;
    for (const QString& line : lines)
        withTrailingBlank += line.endsWith(' ');
    EXPECT_EQ(withTrailingBlank, 21);
}

TEST_F(SubGridWindow, SubGridsShowsItModelessAndAgainChangesNothing)
{
    Start();
    Form1->show();
    Form1->SubGrids1->trigger();
    ASSERT_TRUE(GridPic->isVisible());
    EXPECT_FALSE(GridPic->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(messages.isEmpty());

    // The user moves it, resizes it and types; choosing SubGrids again keeps all of that.
    GridPic->move(40, 30);
    GridPic->resize(700, 650);
    GridPic->Memo1->setPlainText("my own notes");
    Form1->SubGrids1->trigger();
    EXPECT_TRUE(GridPic->isVisible());
    EXPECT_EQ(GridPic->pos(), QPoint(40, 30));
    EXPECT_EQ(GridPic->size(), QSize(700, 650));
    EXPECT_EQ(GridPic->Memo1->toPlainText(), "my own notes");
    // Controls keep their places in a resized window.
    EXPECT_EQ(GridPic->Button1->geometry(), QRect(248, 564, 73, 25));

    // The calculator stays usable beside it.
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM14NA");
    QTest::mouseClick(Form1->Button7, Qt::LeftButton);
    EXPECT_EQ(Form1->Label3->text(), "110.9 km.");
}

TEST_F(SubGridWindow, HideAndTheCloseBoxOnlyHideIt)
{
    Start();
    QPointer<TGridPic> window = GridPic;
    for (int way = 0; way < 2; ++way) {
        Form1->SubGrids1->trigger();
        ASSERT_TRUE(GridPic->isVisible());
        GridPic->Memo1->appendPlainText(QString("edit %1").arg(way));
        if (way == 0)
            QTest::mouseClick(GridPic->Button1, Qt::LeftButton);
        else
            EXPECT_TRUE(GridPic->close());
        EXPECT_FALSE(GridPic->isVisible());
        ASSERT_FALSE(window.isNull());
    }
    // Both edits are still there when it comes back.
    Form1->SubGrids1->trigger();
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines.mid(34), QStringList({"edit 0", "edit 1"}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SubGridWindow, HideIsFirstInTheTabOrderBeforeTheMemo)
{
    Start();
    GridPic->show();
    GridPic->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(GridPic));
    EXPECT_EQ(QApplication::focusWidget(), GridPic->Button1);
    QTest::keyClick(GridPic->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), GridPic->Memo1);
    // Tab leaves the memo instead of going into its text.
    const QString before = GridPic->Memo1->toPlainText();
    QTest::keyClick(GridPic->Memo1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), GridPic->Button1);
    EXPECT_EQ(GridPic->Memo1->toPlainText(), before);
    // Space on the focused button hides the window, as a click would.
    QTest::keyClick(GridPic->Button1, Qt::Key_Space);
    EXPECT_FALSE(GridPic->isVisible());
}

TEST_F(SubGridWindow, RestartBringsBackTheOriginalText)
{
    Start();
    GridPic->Memo1->setPlainText("scribbles");
    app::DestroyForms();
    Start();
    EXPECT_EQ(MemoLines().size(), 34);
    EXPECT_EQ(MemoLines().first(), "Accuracy of Calculations");
}

}  // namespace
