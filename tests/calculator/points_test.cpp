// The calculator's two points through the real windows: a point the user
// has typed in is theirs until Enter, whatever outside source proposes
// another and wherever the focus went; and the places where sources meet
// (an imported home grid, the quit question, Enter and the next locator).
#include "calculator/DConfig.h"
#include "calculator/loggerhost.h"
#include "calculator/points.h"
#include "calculator/yuqbd2.h"
#include "gps/gpshost.h"
#include "gps/tracker.h"
#include "logger/follower.h"
#include "logger/wsjtxmessage.h"
#include "map/maphost.h"
#include "platform/stringgrid.h"
#include "stations/gssheet.h"
#include "stations/importlog.h"
#include "support/forms_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using calculator::End;
using calculator::PointSource;

class PointsTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
        WriteFile("stations.txt", "3\r\n3\r\nGrid\r\nEM15FL\r\nFN42\r\nCall\r\nW5ABC\r\nK1ABC\r\nName\r\nBob\r\nAnn\r\n");
        Start();
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
    static void Mode(int index)
    {
        Form1->SetItemIndex(1 - index);
        Form1->SetItemIndex(index);
    }
    // Typed with real key events, as the user would, replacing what the box held.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

}  // namespace

// Each outside source proposes a point into a box the user typed in and then
// left (the focus elsewhere): the box keeps the typed text. After Enter
// calculated it, the same proposal goes in. A map click is the user's own
// choice and goes in at once.
TEST_F(PointsTest, AProposalNeverWritesOverATypedPointInEitherMode)
{
    gps::GpsHost& gpsHost = Form1->GpsHost();
    logger::Follower& follower = Form1->Logger().Follower();
    follower.SetFollowing(true);
    const gps::Position there = gps::Position::From(32.5, -95.5, 0);
    const auto gps = [&] { gpsHost.FollowTo(there); };
    int logged = 0;
    const auto logger = [&] {
        // A new station each time: the logger's grid is offered again.
        const QString grid = ++logged % 2 ? QStringLiteral("EM15FL") : QStringLiteral("EM15FM");
        follower.WsjtxDatagram(logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABC"), grid));
    };
    const auto table = [] { gridspreadsheet->Button6Click(); };
    const auto homeSave = [] {
        ConfigForm1->Edit2->setText(QStringLiteral("34.5"));
        ConfigForm1->Button1Click();
    };
    const auto homeClose = [] {
        ConfigForm1->show();
        ConfigForm1->Edit2->setText(QStringLiteral("34.5"));
        ConfigForm1->close();
    };
    const auto mapClick = [] { Form1->MapHost().PickToGrid(QStringLiteral("EM15FL")); };

    const struct Row {
        const char* name;
        int mode;  // 0 latitude/longitude, 1 grid
        End end;
        QLineEdit* box;
        const char* typed;
        std::function<void()> propose;
        PointSource source;  // of the point once the proposal was taken
        bool refused;
    } rows[] = {
        {"GPS, grid mode", 1, End::From, Form1->Edit5, "EM10", gps, PointSource::Gps, true},
        {"GPS, lat/lon mode", 0, End::From, Form1->Edit1, "32.75", gps, PointSource::Gps, true},
        {"logger, grid mode", 1, End::To, Form1->Edit6, "DM79", logger, PointSource::Logger, true},
        {"logger, lat/lon mode", 0, End::To, Form1->Edit4, "-105.5", logger, PointSource::Logger, true},
        // Its grid would switch to grid mode and hide the typed from-point.
        {"logger, lat/lon mode, from typed", 0, End::From, Form1->Edit1, "32.75", logger, PointSource::Typed, true},
        {"station table, grid mode", 1, End::From, Form1->Edit5, "EM10", table, PointSource::StationTable, true},
        {"station table, lat/lon mode", 0, End::To, Form1->Edit3, "33.75", table, PointSource::StationTable, true},
        {"home station's Save, grid mode", 1, End::From, Form1->Edit5, "EM10", homeSave, PointSource::HomeStation, true},
        {"home station closed, lat/lon mode", 0, End::From, Form1->Edit2, "-97.5", homeClose, PointSource::HomeStation,
         true},
        {"map click, grid mode", 1, End::To, Form1->Edit6, "DM79", mapClick, PointSource::MapClick, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mode(row.mode);
        Form1->Edit5->setText(QStringLiteral("EM13NA"));
        Form1->Edit6->setText(QStringLiteral("EM13KF"));
        Form1->ReleasePoints();
        Type(row.box, QString::fromLatin1(row.typed));
        // The focus leaves the box (to the other point's box): still the user's.
        (row.end == End::From ? Form1->Edit6 : Form1->Edit5)->setFocus(Qt::OtherFocusReason);
        if (row.mode == 0)
            (row.end == End::From ? Form1->Edit3 : Form1->Edit1)->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(Form1->Points().HeldByUser(row.end));

        row.propose();
        if (!row.refused) {
            EXPECT_NE(row.box->text(), QString::fromLatin1(row.typed));
            EXPECT_EQ(Form1->Points().Source(row.end), row.source);
            EXPECT_FALSE(Form1->Points().HeldByUser(row.end));
            continue;
        }
        EXPECT_EQ(row.box->text(), QString::fromLatin1(row.typed));
        EXPECT_EQ(Form1->ItemIndex(), row.mode);
        EXPECT_EQ(Form1->Points().Source(row.end), PointSource::Typed);

        // Enter calculates what the user typed; then the point is proposed again and taken.
        row.box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(row.box, Qt::Key_Return);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        messages.clear();
        EXPECT_FALSE(Form1->Points().HeldByUser(row.end));
        row.propose();
        EXPECT_EQ(Form1->Points().Source(row.end), row.source);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Escape in a box gives the point back to the outside sources.
TEST_F(PointsTest, EscapeGivesTheTypedPointBack)
{
    logger::Follower& follower = Form1->Logger().Follower();
    follower.SetFollowing(true);
    Type(Form1->Edit6, QStringLiteral("DM79"));
    follower.WsjtxDatagram(logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    EXPECT_EQ(Form1->Edit6->text(), "DM79");
    QTest::keyClick(Form1->Edit6, Qt::Key_Escape);
    EXPECT_FALSE(Form1->Points().HeldByUser(End::To));
    follower.WsjtxDatagram(logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("K1ABC"), QStringLiteral("FN42")));
    EXPECT_EQ(Form1->Edit6->text(), "FN42");
    EXPECT_EQ(Form1->Points().Source(End::To), PointSource::Logger);
    EXPECT_TRUE(Form1->ResultsCurrent());
}

// Enter selects the box's text, so the next locator typed replaces it and is
// what the result is of.
TEST_F(PointsTest, EnterSelectsTheBoxSoTheNextLocatorReplacesIt)
{
    Type(Form1->Edit6, QStringLiteral("EM15FL"));
    QTest::keyClick(Form1->Edit6, Qt::Key_Return);
    EXPECT_EQ(Form1->Edit6->selectedText(), "EM15FL");
    QTest::keyClicks(Form1->Edit6, QStringLiteral("EM22II"));
    QTest::keyClick(Form1->Edit6, Qt::Key_Return);
    EXPECT_EQ(Form1->Edit6->text(), "EM22II");
    ASSERT_TRUE(Form1->Results().Current().has_value());
    EXPECT_EQ(Form1->Results().Current()->to.locator, "EM22II");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// A log's own locator taken as the station table's home grid is the table's
// alone: its Calculate leaves the calculator's from-point the operator's.
TEST_F(PointsTest, AnImportedHomeGridNeverBecomesTheCalculatorsFromPoint)
{
    WriteFile("log.adi", "Log\n<EOH>\n<CALL:4>W1AW <GRIDSQUARE:6>FN31PR <MY_GRIDSQUARE:6>FN31PR <BAND:2>2m <EOR>\n"
                         "<CALL:5>W5QTH <GRIDSQUARE:4>EM12 <MY_GRIDSQUARE:6>FN31PR <BAND:2>2m <EOR>\n");
    const QString file = Path("log.adi");
    QStringList offered;
    stations::SetImportQuestions({
        [file](QWidget*, const QString&) { return file; },
        [](QWidget*) { return 2; },  // append
        [&offered](QWidget*, const QString& locator) {
            offered << locator;
            return true;  // taken as the table's home grid
        },
        [](QWidget*, const QString&) {},
    });
    gridspreadsheet->Import1->trigger();
    stations::SetImportQuestions({});
    EXPECT_EQ(offered, QStringList{"FN31PR"});
    ASSERT_EQ(gridspreadsheet->HomeGrid(), "FN31PR") << messages.join(QLatin1Char('|')).toStdString();
    gridspreadsheet->Button6Click();
    EXPECT_EQ(gridspreadsheet->StringGrid1->Cells(1, 0), "FN31PR");
    EXPECT_EQ(Form1->Edit5->text(), "EM13NA");
    EXPECT_EQ(Form1->Label10->text(), "W5XYZ");

    QApplication::clipboard()->clear();
    Type(Form1->Edit6, QStringLiteral("EM12"));
    QTest::keyClick(Form1->Edit6, Qt::Key_Return);
    Form1->CopyResult1->trigger();
    EXPECT_EQ(Form1->Edit5->text(), "EM13NA");
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("EM13NA\tEM12LL\t")) << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Quitting takes an open cell editor's text into the table and asks about
// every unsaved thing, the home-station window's boxes included; Save writes them.
TEST_F(PointsTest, QuittingAsksAboutEveryUnsavedThingAndSaveKeepsIt)
{
    platform::StringGrid& table = *gridspreadsheet->StringGrid1;
    gridspreadsheet->show();
    gridspreadsheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(gridspreadsheet));
    table.setFocus();
    table.SetCol(2);
    table.SetRow(1);
    QTest::keyClick(&table, Qt::Key_F2);
    auto* editor = table.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Unsaved"));
    ConfigForm1->show();
    ConfigForm1->Edit1->setText(QStringLiteral("W5NEW"));
    ConfigForm1->Edit2->setText(QStringLiteral("33.5"));

    // Cancel: nothing ends, nothing is lost.
    answer = platform::Answer::Cancel;
    Form1->close();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(table.Cells(2, 1), "Unsaved");
    ASSERT_TRUE(Form1->isVisible());

    questions.clear();
    answer = platform::Answer::Save;
    Form1->close();
    ASSERT_EQ(questions.size(), 2) << questions.join('|').toStdString();
    EXPECT_TRUE(questions[0].contains("station table")) << questions[0].toStdString();
    EXPECT_TRUE(questions[1].contains("home station")) << questions[1].toStdString();
    EXPECT_TRUE(FileBytes("stations.txt").contains("Unsaved"));
    EXPECT_EQ(FileBytes("bd.cfg"), QByteArray("W5NEW\r\n33.5\r\n-96.892\r\nEM13NM\r\n"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}
