// Magnetic bearings in the windows, when chosen (the calculator's View
// menu): the calculator's line under its results, and the "mag" azimuth in
// the rover matrix's cells before the true one. The declinations are the
// model's published test values at their points and dates.
#include "calculator/yuqbd2.h"
#include "magnetic/ui/magneticview.h"
#include "platform/stringgrid.h"
#include "rotator/rotator.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"

#include <QAction>
#include <QLocale>

#include <cmath>

namespace {

constexpr double k2025 = 1735689600;  // 2025-01-01 00:00 UTC, the model's epoch

class MagneticWindows : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
        WriteFile("stations.txt", "4\r\n2\r\nGRID\r\nEM13KF\r\nCALL\r\nK5KF\r\nNAME\r\nKay\r\n"
                                  "Distance / Azimuth\r\n\r\n");
        Start();
        magnetic::SetClockForTests(k2025);
    }
    void TearDown() override
    {
        magnetic::MagneticChoice::Instance().SetShown(false);
        magnetic::SetClockForTests(NAN);
        FormsTest::TearDown();
    }
    static QLabel* Line() { return Form1->findChild<QLabel*>("MagneticLine1"); }
    static double Number(const QString& text) { return text.section(QChar(0x00B0), 0, 0).section(' ', -1).toDouble(); }
};

TEST_F(MagneticWindows, TheCalculatorsLineTakesEachEndsDeclination)
{
    QAction* choice = Form1->findChild<QAction*>("MagneticBearings1");
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(Line(), nullptr);
    // From (80 N, 0) to (0, 120 E): declinations 1.28 and -0.16 at 2025.0.
    Form1->SetItemIndex(0);
    Form1->Edit1->setText("80");
    Form1->Edit2->setText("0");
    Form1->Edit3->setText("0");
    Form1->Edit4->setText("120");
    Form1->Button1->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FALSE(Line()->isVisibleTo(Form1));  // not chosen: nothing shown

    choice->trigger();
    ASSERT_TRUE(Line()->isVisibleTo(Form1));
    const QString text = Line()->text();
    ASSERT_TRUE(text.startsWith("mag ")) << text.toStdString();
    const double azimuth = Number(Form1->Label1->text());
    const double reciprocal = Number(Form1->Label2->text());
    const double magAzimuth = Number(text.section('/', 0, 0));
    const double magReciprocal = Number(text.section('/', 1, 1));
    EXPECT_NEAR(magAzimuth, azimuth - 1.28, 0.11) << text.toStdString();
    EXPECT_NEAR(magReciprocal, reciprocal + 0.16, 0.11) << text.toStdString();
    EXPECT_TRUE(Line()->toolTip().contains("1.3° E at the first point")) << Line()->toolTip().toStdString();
    EXPECT_TRUE(Line()->toolTip().contains("0.2° W at the second")) << Line()->toolTip().toStdString();

    // A date outside the model: no magnetic bearing, and the reason.
    magnetic::SetClockForTests(1924992000);  // 2031-01-01
    Form1->Button1->click();
    EXPECT_EQ(Line()->text(), "mag: not for this date");
    EXPECT_TRUE(Line()->toolTip().startsWith("2031.000 is outside the World Magnetic Model 2025's validity"))
        << Line()->toolTip().toStdString();

    // Near the north magnetic pole the line warns.
    magnetic::SetClockForTests(k2025);
    Form1->Edit1->setText("85.8");
    Form1->Edit2->setText("139.3");
    Form1->Button1->click();
    EXPECT_TRUE(Line()->text().endsWith(" !")) << Line()->text().toStdString();
    EXPECT_TRUE(Line()->toolTip().contains("Too near a magnetic pole")) << Line()->toolTip().toStdString();

    choice->trigger();
    EXPECT_FALSE(Line()->isVisibleTo(Form1));
}

TEST_F(MagneticWindows, RoverCellsPutTheMagneticAzimuthBeforeTheTrueOne)
{
    magnetic::MagneticChoice::Instance().SetShown(true);
    Form1->RoverSpreadsheet1Click();
    platform::StringGrid* grid = Form1->StringGrid1;
    const QStringList column = {"EM13NA", "EM13KF", "", "", "", "", ""};
    for (int r = 1; r <= 7; ++r)
        grid->SetCells(0, r, column[r - 1]);
    Form1->CheckBox1->setChecked(true);
    Form1->Button3->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QString cell = grid->Cells(2, 1);
    ASSERT_TRUE(cell.startsWith("32.8 km.  mag ")) << cell.toStdString();
    ASSERT_TRUE(cell.endsWith("  314.8°")) << cell.toStdString();
    // The rotator still reads the true azimuth at the end.
    EXPECT_EQ(rotator::AzimuthInText(cell), 314.8);
    // North Texas in 2025: a declination of some 2 to 4 degrees east.
    const double mag = Number(cell.section("mag ", 1, 1));
    EXPECT_GT(314.8 - mag, 1.5);
    EXPECT_LT(314.8 - mag, 4.5);
    Form1->Button10Click();
}

TEST_F(MagneticWindows, TheStationTableTakesTheHomeStationsDeclination)
{
    QAction* choice = gridspreadsheet->findChild<QAction*>("MagneticBearings1");
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    EXPECT_TRUE(magnetic::BearingsShown());
    ASSERT_TRUE(Form1->findChild<QAction*>("MagneticBearings1")->isChecked());  // every entry follows
    gridspreadsheet->Button6->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QString cell = gridspreadsheet->StringGrid1->Cells(3, 1);
    ASSERT_TRUE(cell.startsWith("20.4 miles  mag ")) << cell.toStdString();
    ASSERT_TRUE(cell.endsWith("  314.8°")) << cell.toStdString();
    EXPECT_EQ(rotator::AzimuthInText(cell), 314.8);
    // The home station in north Texas, 2025: a declination of some 2 to 4 degrees east.
    const double mag = Number(cell.section("mag ", 1, 1));
    EXPECT_GT(314.8 - mag, 1.5);
    EXPECT_LT(314.8 - mag, 4.5);
}

}  // namespace
