// The GPS entries and what a position does to the other windows, with
// positions handed to the window as the tracker would hand them.
#include "gps_fixture.h"

#include "calculator/DConfig.h"
#include "fakegpsd.h"
#include "rover/rovermatrix.h"

#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QTest>

namespace {

// EM23AB, 25 knots.
const gps::Position kHere = gps::Position::From(33.045, -95.99, 12.861);

class GpsWindow : public GpsFormsTest {
protected:
    void SetUp() override
    {
        GpsFormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
        Start();
    }
    static void Arrive(const gps::Position& position) { emit GpsForm->Tracker().positionChanged(position); }
    static QStringList CalculatorBoxes()
    {
        return {Form1->Edit5->text(), Form1->Edit1->text(), Form1->Edit2->text(), Form1->Edit6->text(),
                Form1->Label1->text()};
    }
};

QMenu* MenuTitled(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions())
        if (a->menu() && QString(a->text()).remove(QLatin1Char('&')) == title)
            return a->menu();
    return nullptr;
}

TEST_F(GpsWindow, EntriesAreAddedOffAndUnconnected)
{
    QMenu* menu = MenuTitled(Form1->menuBar(), QStringLiteral("GPS"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"GPS Status", "Follow GPS", "", "Announce crossings", "Announce sub-squares",
                                    "Save drive record..."}));
    // Following and speaking are off until chosen.
    for (QAction* a : {GpsForm->FollowGPS1, GpsForm->AnnounceCrossings1, GpsForm->AnnounceSubsquares1}) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_FALSE(a->isChecked());
    }
    QMenu* home = MenuTitled(ConfigForm1->menuBar(), QStringLiteral("GPS"));
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->actions().size(), 1);
    EXPECT_EQ(home->actions()[0]->text(), "Set home from GPS");

    EXPECT_FALSE(GpsForm->isVisible());
    EXPECT_FALSE(GpsForm->Tracker().Active());
    EXPECT_EQ(Status(), "not connected");
    EXPECT_EQ(gps::Instance(), &GpsForm->Tracker());
    GpsForm->GPSStatus1->trigger();
    EXPECT_TRUE(GpsForm->isVisible());
    EXPECT_EQ(GpsForm->Edit1->text(), "localhost");
    EXPECT_EQ(GpsForm->Edit2->text(), "2947");
}

TEST_F(GpsWindow, PositionFillsTheFromBoxesOnlyWhileFollowing)
{
    const QStringList before = CalculatorBoxes();
    Arrive(kHere);
    EXPECT_EQ(CalculatorBoxes(), before);
    EXPECT_EQ(Cell(0, 1), "");

    GpsForm->Tracker().SetFollowing(true);
    EXPECT_TRUE(GpsForm->FollowGPS1->isChecked());
    Arrive(kHere);
    // The to-grid box and the results stay: nothing is calculated.
    EXPECT_EQ(CalculatorBoxes(), (QStringList{"EM23AB", "33.045", "-95.99", before[3], before[4]}));
    EXPECT_EQ(Cell(0, 1), "EM23AB");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GpsWindow, FirstRowIsRecalculatedOnlyWhenShownAndCalculated)
{
    GpsForm->Tracker().SetFollowing(true);
    const gps::Position there = gps::Position::From(33.035, -96.01, 0);  // EM13XA

    // Hidden and never calculated: only the FROM cell changes.
    Arrive(kHere);
    EXPECT_EQ(Row(1), QStringList(7, QString()));
    // Shown, not calculated yet.
    Form1->RoverSpreadsheet1Click();
    Arrive(there);
    EXPECT_EQ(Row(1), QStringList(7, QString()));

    Form1->Button3Click();
    const QStringList header = [] {
        QStringList h;
        for (int c = 1; c <= 7; ++c)
            h << Cell(c, 0);
        return h;
    }();
    EXPECT_EQ(header[0], "EM13XA");
    QList<QStringList> others;
    for (int r = 2; r <= 7; ++r)
        others << Row(r);

    // Moved: row 1 runs from the new locator to the header as it stands (its
    // first column still the place where "Calculate " ran).
    Arrive(kHere);
    EXPECT_EQ(Cell(0, 1), "EM23AB");
    EXPECT_EQ(Row(1), ExpectedFirstRow(QStringLiteral("EM23AB")));
    EXPECT_NE(Cell(1, 1), "0");
    for (int r = 2; r <= 7; ++r)
        EXPECT_EQ(Row(r), others[r - 2]) << "row " << r;
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(Cell(c, 0), header[c - 1]);
    // The calculator's from boxes hold the position, not the row's last pair.
    EXPECT_EQ(Form1->Edit5->text(), "EM23AB");
    EXPECT_EQ(Form1->Edit1->text(), "33.045");
    EXPECT_EQ(Form1->Edit2->text(), "-95.99");

    // A fix in the same sub-square calculates nothing.
    Form1->StringGrid1->SetCells(3, 1, QStringLiteral("kept"));
    Arrive(gps::Position::From(33.046, -95.985, 0));
    EXPECT_EQ(Cell(3, 1), "kept");
    EXPECT_EQ(Form1->Edit1->text(), "33.046");

    // Hidden again: the FROM cell follows, the row does not.
    Form1->Button10Click();
    Arrive(there);
    EXPECT_EQ(Cell(0, 1), "EM13XA");
    EXPECT_EQ(Cell(3, 1), "kept");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GpsWindow, HidingTheMatrixLeavesTheFollowedLocator)
{
    GpsForm->Tracker().SetFollowing(true);
    Form1->RoverSpreadsheet1Click();
    Arrive(kHere);
    Form1->Button10Click();
    EXPECT_EQ(Form1->Edit5->text(), "EM23AB");
}

TEST_F(GpsWindow, FailingRowCalculationIsReportedInTheStatusLine)
{
    const gps::Position centre = gps::Position::From(33.479167, -95.041667, 0);
    ASSERT_EQ(centre.locator, "EM23LL");
    const QString antipode = QString::fromStdString(geo::LatLonToGrid(-33.479167, 84.958333));
    Form1->RoverSpreadsheet1Click();
    Form1->StringGrid1->SetCells(0, 3, antipode);
    Form1->Button3Click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    GpsForm->Tracker().SetFollowing(true);
    // An ellipsoid the geodesic refuses: the row's first pair faults.
    Form1->SemiMajorAxis = 0;
    Arrive(centre);

    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(Status().endsWith("rover matrix: Floating point division by zero")) << Status().toStdString();
    // The row stops at the failing cell, its first, as "Calculate " does: the cells keep their texts.
    EXPECT_EQ(Cell(2, 1), PairText("EM13NA", Cell(2, 0)));
    EXPECT_EQ(Cell(4, 1), PairText("EM13NA", Cell(4, 0)));
    EXPECT_EQ(Form1->Edit5->text(), "EM23LL");
    EXPECT_EQ(Form1->Edit1->text(), "33.479167");
    EXPECT_EQ(Form1->Edit2->text(), "-95.041667");
}

TEST_F(GpsWindow, FollowEntryConnectsWithTheRememberedAddress)
{
    const int port = testgps::FreePort();
    gps::SaveAddress({QStringLiteral("127.0.0.1"), port});
    GpsForm->FollowGPS1->trigger();
    EXPECT_TRUE(GpsForm->Tracker().Following());
    EXPECT_TRUE(GpsForm->FollowGPS1->isChecked());
    EXPECT_TRUE(GpsForm->Tracker().Active());
    EXPECT_TRUE(Status().startsWith(QStringLiteral("no gpsd at 127.0.0.1:%1").arg(port))) << Status().toStdString();
    EXPECT_EQ(GpsForm->Edit2->text(), QString::number(port));

    // Off again: following stops, the connection stays.
    GpsForm->FollowGPS1->trigger();
    EXPECT_FALSE(GpsForm->Tracker().Following());
    EXPECT_FALSE(GpsForm->FollowGPS1->isChecked());
    EXPECT_TRUE(GpsForm->Tracker().Active());
    GpsForm->Button2->click();
    EXPECT_FALSE(GpsForm->Tracker().Active());
    EXPECT_EQ(Status(), "not connected");
}

TEST_F(GpsWindow, ConnectRemembersAGoodAddressAndRefusesABadOne)
{
    GpsForm->GPSStatus1Click();
    struct Case {
        const char* host;
        const char* port;
        const char* message;
    };
    const Case bad[] = {
        {"", "2947", "The gpsd host must be a host name or an address."},
        {"gps host", "2947", "The gpsd host must be a host name or an address."},
        {"gps;reboot", "2947", "The gpsd host must be a host name or an address."},
        {"localhost", "0", "The gpsd port must be a number from 1 to 65535."},
        {"localhost", "65536", "The gpsd port must be a number from 1 to 65535."},
        {"localhost", "29x7", "The gpsd port must be a number from 1 to 65535."},
    };
    for (const Case& c : bad) {
        messages.clear();
        GpsForm->Edit1->setText(QString::fromUtf8(c.host));
        GpsForm->Edit2->setText(QString::fromUtf8(c.port));
        GpsForm->Button1->click();
        EXPECT_EQ(messages, QStringList{c.message}) << c.host << ":" << c.port;
        EXPECT_FALSE(GpsForm->Tracker().Active());
    }
    EXPECT_EQ(gps::SavedAddress().host, "localhost");

    const int port = testgps::FreePort();
    GpsForm->Edit1->setText(QStringLiteral(" ::1 "));
    GpsForm->Edit2->setText(QString::number(port));
    GpsForm->Button1->click();
    EXPECT_TRUE(GpsForm->Tracker().Active());
    EXPECT_EQ(gps::SavedAddress().host, "::1");
    EXPECT_EQ(gps::SavedAddress().port, port);

    // The next start shows the remembered address.
    app::DestroyForms();
    Start();
    GpsForm->GPSStatus1Click();
    EXPECT_EQ(GpsForm->Edit1->text(), "::1");
    EXPECT_EQ(GpsForm->Edit2->text(), QString::number(port));
}

TEST_F(GpsWindow, SetHomeWithoutAFixChangesNothing)
{
    const QStringList before{ConfigForm1->Edit2->text(), ConfigForm1->Edit3->text(), ConfigForm1->Edit4->text()};
    GpsForm->SetHomefromGPS1->trigger();
    EXPECT_EQ(messages, QStringList{"There is no GPS fix to take the home position from."});
    EXPECT_EQ((QStringList{ConfigForm1->Edit2->text(), ConfigForm1->Edit3->text(), ConfigForm1->Edit4->text()}),
              before);
}

// Following never writes over what the user is typing: a rover cell with its
// editor open, or a box the position would fill that has the focus while the
// user types in it. The position waits (the status line says so) and goes in
// when the editing ends.
TEST_F(GpsWindow, PositionWaitsWhileTheUserEdits)
{
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->RoverSpreadsheet1Click();
    Form1->Button3Click();
    GpsForm->Tracker().SetFollowing(true);
    platform::StringGrid* grid = Form1->StringGrid1;

    struct Case {
        const char* name;
        std::function<QLineEdit*()> open;  // starts the editing, gives the editor
        QString typed;                     // before and after the position arrives
        std::function<void(QLineEdit*)> end;
        std::function<QString()> kept;  // where the typing ends up, when it stays
        QString waits;                  // the status line's note meanwhile
    };
    const auto cellEditor = [grid] {
        grid->setFocus(Qt::OtherFocusReason);
        grid->SetCol(0);
        grid->SetRow(3);
        QTest::keyClick(grid, Qt::Key_F2);
        return grid->viewport()->findChild<QLineEdit*>();
    };
    const auto box = [](QLineEdit* b) {
        return [b] {
            // The shown matrix covers the calculator's boxes: they take no typing then.
            Form1->Button10Click();
            b->setFocus(Qt::OtherFocusReason);
            b->selectAll();
            return b;
        };
    };
    const Case cases[] = {
        {"a cell of the rover matrix", cellEditor, "EM2", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); },
         [] { return Cell(0, 3); }, "a cell of the rover matrix"},
        // Leaving the box keeps it the user's: only Enter (a calculation) ends the editing.
        {"the from-grid box", box(Form1->Edit5), "EM1",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_Tab);
             QTest::qWait(50);
             EXPECT_EQ(e->text(), "EM14NA") << "after leaving the box";
             e->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(e, Qt::Key_Return);
         },
         nullptr, "the from-grid box"},
    };
    const gps::Position places[] = {gps::Position::From(33.045, -95.99, 0), gps::Position::From(33.035, -96.01, 0)};
    int n = 0;
    for (const Case& c : cases) {
        const gps::Position& there = places[n++ % 2];
        QLineEdit* editor = c.open();
        ASSERT_NE(editor, nullptr) << c.name;
        QTest::keyClicks(editor, c.typed);
        const QString from = Form1->Edit5->text();
        const QStringList row = Row(1);
        Arrive(there);
        EXPECT_EQ(editor->text(), c.typed) << c.name;
        EXPECT_EQ(Form1->Edit5->text(), from) << c.name;
        EXPECT_EQ(Row(1), row) << c.name;
        EXPECT_TRUE(Status().endsWith(there.locator + " waits while you edit " + c.waits)) << Status().toStdString();
        QTest::keyClicks(editor, "4NA");
        EXPECT_EQ(editor->text(), c.typed + "4NA") << c.name;

        c.end(editor);
        EXPECT_TRUE(WaitUntil([&] { return Form1->Edit5->text() == there.locator; }, 5)) << c.name;
        if (c.kept)  // the from-grid box takes the position now
            EXPECT_EQ(c.kept(), c.typed + "4NA") << c.name;
        EXPECT_EQ(Cell(0, 1), there.locator) << c.name;
        if (grid->isVisible())  // a hidden matrix is calculated when it shows again
            EXPECT_EQ(Row(1), ExpectedFirstRow(there.locator)) << c.name;
        EXPECT_FALSE(Status().contains("waits while")) << Status().toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
