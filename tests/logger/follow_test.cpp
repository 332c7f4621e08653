// Following a logger through the whole program: datagrams sent over loopback
// to the ports of the program's settings, the calculator, the station table,
// the Logger window and the menu entries as the user sees them; the rotator
// packets against a real rotctld.
#include "../rotator/rotctld.h"
#include "calculator/loggerhost.h"
#include "calculator/yuqbd2.h"
#include "logger/follower.h"
#include "logger/loggerwindow.h"
#include "logger/wsjtxmessage.h"
#include "platform/numtext.h"
#include "platform/settings.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"
#include "udp_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class FollowTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        QSettings settings = platform::ProgramSettings();
        settings.clear();
        settings.beginGroup(QStringLiteral("Logger"));
        settings.setValue(QStringLiteral("WsjtxPort"), wsjtxPort);
        settings.setValue(QStringLiteral("XmlPort"), xmlPort);
        settings.setValue(QStringLiteral("RotorPort"), rotorPort);
        settings.setValue(QStringLiteral("RotorAnswerPort"), answerPort);
        // The home station in EM13NA; W5ABC is in the station table.
        WriteFile("bd.cfg", kHomeConfig);
        WriteFile("stations.txt", "3\r\n3\r\nGrid\r\nEM15FL\r\nFN42\r\nCall\r\nW5ABC\r\nK1ABC\r\n"
                                  "Name\r\nBob\r\nAnn\r\n");
    }

    void StartFollowing()
    {
        Start();
        Form1->show();
        Form1->Followlogger1->trigger();
        ASSERT_TRUE(Follower().Following());
        ASSERT_TRUE(Follower().ListenProblems().isEmpty()) << Follower().ListenProblems().toStdString();
    }

    // Following with "Turn with the logger" ticked and the rotator on `server`
    // connected; a grid must stay `stableMs` before the antenna turns to it.
    void FollowAndTurnWith(const Rotctld& server, int stableMs)
    {
        server.UseInSettings();  // connects as soon as the program starts
        StartFollowing();
        ASSERT_TRUE(WaitFor([] { return rotator::Window()->IsConnected(); }, 10000));
        Follower().SetStableDelay(stableMs);
        Window().TurnBox->setChecked(true);
    }
    static logger::Follower& Follower() { return Form1->Logger().Follower(); }
    // The window is refreshed a moment after a datagram, later under load:
    // every age in `text` reads "n s ago".
    static QString AnyAge(QString text)
    {
        static const QRegularExpression ago(QStringLiteral(" [0-9]+ s ago"));
        return text.replace(ago, QStringLiteral(" n s ago"));
    }
    static logger::LoggerWindow& Window() { return Form1->Logger().Window(); }

    void Send(const QByteArray& datagram, quint16 port) { sender_.writeDatagram(datagram, QHostAddress::LocalHost, port); }
    void SendWsjtx(const QByteArray& datagram) { Send(datagram, wsjtxPort); }

    const quint16 wsjtxPort = FreeUdpPort();
    const quint16 xmlPort = FreeUdpPort();
    const quint16 rotorPort = FreeUdpPort();
    const quint16 answerPort = FreeUdpPort();

private:
    QUdpSocket sender_;
};

const QString kId = QStringLiteral("WSJT-X");

}  // namespace

TEST_F(FollowTest, StatusWithGridCalculatesAndCallAloneIsLookedUp)
{
    Start();
    // "Follow logger" is off at every start: heard, shown, but nothing changes.
    EXPECT_FALSE(Form1->Followlogger1->isChecked());
    Window().show();
    SendWsjtx(logger::WsjtxHeartbeat(kId));
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Window().StatusLabel->text().contains(QStringLiteral("EM15FL")); }));
    EXPECT_TRUE(AnyAge(Window().StatusLabel->text()).startsWith(QStringLiteral("WSJT-X (schema 2) status n s ago; DX W5ABC EM15FL")))
        << Window().StatusLabel->text().toStdString();
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("EM13KF"));  // as designed

    Form1->Followlogger1->trigger();
    EXPECT_TRUE(Window().FollowBox->isChecked());
    // Turning following on takes the station being worked at once.
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    EXPECT_EQ(Form1->Label1->text(), QStringLiteral("347.5°"));
    EXPECT_EQ(Form1->Label3->text(), QStringLiteral("279.5 km."));
    Form1->CopyResult1->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("EM13NA\tEM15FL\t347.5°")))
        << QApplication::clipboard()->text().toStdString();

    // An extended locator is taken as the calculator's box takes it, not counted as malformed.
    const qint64 malformed = Follower().Malformed();
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FM45")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FM45"); }));
    EXPECT_TRUE(Form1->Results().IsCurrent());
    EXPECT_EQ(Follower().Malformed(), malformed);

    // A call without a grid: its grid comes from the station table's call column.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("k1abc"), QString()));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }))
        << Follower().LastAction().toStdString() << " / " << gridspreadsheet->StringGrid1->Cells(1, 2).toStdString();
    EXPECT_TRUE(Form1->ResultsCurrent());
    // One the table does not know changes nothing and says so.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("N0NE"), QString()));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("N0NE: no grid")); }));
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("FN42"));

    // The contest loggers' lookup does the same.
    Send("<?xml version=\"1.0\" encoding=\"utf-8\"?><lookupinfo><app>N1MM</app><call>W5ABC</call>"
         "<gridsquare>EM15FL</gridsquare></lookupinfo>",
         xmlPort);
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    EXPECT_TRUE(WaitFor([] { return Window().StatusLabel->text().startsWith(QStringLiteral("N1MM (XML) entering")); }));

    Form1->Followlogger1->trigger();
    EXPECT_FALSE(Follower().Following());
    EXPECT_FALSE(Window().FollowBox->isChecked());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FollowTest, WhatTheUserTypesIsNeverOverwritten)
{
    StartFollowing();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Edit6->setFocus();
    Form1->Edit6->clear();
    QTest::keyClicks(Form1->Edit6, QStringLiteral("FN3"));
    ASSERT_TRUE(Form1->Edit6->isModified());
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("EM15FL not calculated")); }));
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("FN3"));
    // The user clicks into another window (the logger's, here the Logger
    // window): the calculator loses the focus, the typed to-grid stays theirs.
    Window().show();
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    ASSERT_FALSE(Form1->Edit6->hasFocus());
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K1ABC"), QStringLiteral("EN34")));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("EN34 not calculated")); }))
        << Follower().LastAction().toStdString();
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("FN3"));
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Edit6->setFocus();
    Form1->Edit6->end(false);
    // Once the user has calculated, the logger's next message is taken.
    QTest::keyClicks(Form1->Edit6, QStringLiteral("1"));
    QTest::keyClick(Form1->Edit6, Qt::Key_Return);
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
}

TEST_F(FollowTest, MalformedDatagramsAreCountedAndNeverShownInABox)
{
    StartFollowing();
    Window().show();
    const QByteArray good = logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL"));
    const QList<QByteArray> bad = {
        good.left(20),
        QByteArray(65000, 'x'),  // the largest a loopback datagram can be
        QByteArray("\xad\xbc\xcb\xda\x00\x00\x00\x07\x00\x00\x00\x01", 12),
        good.left(12) + QByteArray("\xff\xff\xff\xf0", 4),
    };
    for (const QByteArray& datagram : bad)
        SendWsjtx(datagram);
    Send("<!DOCTYPE x [<!ENTITY a \"a\">]><lookupinfo><call>&a;</call></lookupinfo>", xmlPort);
    Send("<lookupinfo><gridsquare>EM15FL</gridsquare></lookupinfo>", xmlPort);
    Send("<N1MMRotor><goazi>x</goazi></N1MMRotor>", rotorPort);
    ASSERT_TRUE(WaitFor([] { return Window().MalformedLabel->text() == QStringLiteral("7 malformed datagrams ignored"); }))
        << Window().MalformedLabel->text().toStdString();
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("EM13KF"));
    // The good one after them is followed as ever.
    SendWsjtx(good);
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FollowTest, LoggedContactsJoinTheTableOnlyWhenAsked)
{
    StartFollowing();
    Window().show();
    platform::StringGrid& table = *gridspreadsheet->StringGrid1;
    const auto rowsOf = [&table](const QString& call) {
        QList<int> rows;
        for (int r = 1; r < table.RowCount(); ++r)
            if (table.Cells(1, r) == call)
                rows << r;
        return rows;
    };
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("N5XX"), QStringLiteral("EM12"), 144174000));
    ASSERT_TRUE(WaitFor([] { return Window().Messages->toPlainText().contains(QStringLiteral("logged N5XX EM12 2m")); }))
        << Window().Messages->toPlainText().toStdString();
    EXPECT_TRUE(rowsOf(QStringLiteral("N5XX")).isEmpty());  // off by default

    Window().AddBox->setChecked(true);
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("N5XX"), QStringLiteral("EM12"), 144174000));
    ASSERT_TRUE(WaitFor([&] { return !rowsOf(QStringLiteral("N5XX")).isEmpty(); }));
    const int row = rowsOf(QStringLiteral("N5XX")).front();
    EXPECT_EQ(row, 3);  // after the last station
    EXPECT_EQ(table.Cells(0, row), QStringLiteral("EM12"));
    EXPECT_EQ(table.Cells(5, row), QStringLiteral("X"));  // "2 Mtrs"
    EXPECT_TRUE(table.Cells(4, row).isEmpty());
    EXPECT_EQ(table.Cells(1, 1), QStringLiteral("W5ABC"));  // the stations before stay
    // The same call and grid on 6 m: one row, both bands marked.
    Send("<contactinfo><app>N1MM</app><call>N5XX</call><gridsquare>EM12</gridsquare><band>50</band></contactinfo>", xmlPort);
    ASSERT_TRUE(WaitFor([&] { return table.Cells(4, row) == QStringLiteral("X"); }));
    EXPECT_EQ(table.Cells(5, row), QStringLiteral("X"));
    EXPECT_EQ(rowsOf(QStringLiteral("N5XX")), QList<int>{row});
    // Another grid is another row; a contact without a grid makes none.
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("N5XX"), QStringLiteral("EM22"), 144174000));
    ASSERT_TRUE(WaitFor([&] { return rowsOf(QStringLiteral("N5XX")).size() == 2; }));
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("N6YY"), QString(), 144174000));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("N6YY not added")); }));
    EXPECT_TRUE(rowsOf(QStringLiteral("N6YY")).isEmpty());
}

// A logged contact never closes the cell editor the user types in, nor
// changes the table under Calculate: it waits and goes in when that ends.
TEST_F(FollowTest, LoggedContactsWaitForTheEditorAndForCalculate)
{
    StartFollowing();
    Window().AddBox->setChecked(true);
    Tgridspreadsheet* w = gridspreadsheet;
    platform::StringGrid& table = *w->StringGrid1;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const auto hasRow = [&table](const QString& call) {
        for (int r = 1; r < table.RowCount(); ++r)
            if (table.Cells(1, r) == call)
                return true;
        return false;
    };

    table.edit(table.model()->index(1 - table.FixedRows(), 2));
    ASSERT_TRUE(table.Editing());
    auto* editor = table.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Richard"));
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("N5XX"), QStringLiteral("EM12"), 144174000));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("N5XX")); }));
    EXPECT_EQ(Follower().LastAction(), QStringLiteral("N5XX EM12 added to the table"));
    EXPECT_TRUE(table.Editing());
    EXPECT_EQ(editor->text(), QStringLiteral("Richard"));
    EXPECT_FALSE(hasRow(QStringLiteral("N5XX")));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return hasRow(QStringLiteral("N5XX")); }));
    EXPECT_EQ(table.Cells(2, 1), QStringLiteral("Richard"));

    // A table large enough that the contact arrives while Calculate runs.
    const platform::StringTable small = table.Table();
    const int stations = 300000;
    platform::StringTable big(small.cols, stations + 1);
    for (int c = 0; c < small.cols; ++c)
        big.At(c, 0) = small.At(c, 0);
    for (int r = 1; r <= stations; ++r) {
        big.At(0, r) = QStringLiteral("EM%1").arg(10 + r % 90);
        big.At(1, r) = QStringLiteral("W%1").arg(r);
    }
    table.Assign(std::move(big));
    QTimer::singleShot(20, [this] {
        SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("N6ZZ"), QStringLiteral("FN31"), 144174000));
    });
    w->Button6->click();
    ASSERT_TRUE(Follower().LastAction().startsWith(QStringLiteral("N6ZZ")))
        << "Calculate ended before the contact arrived: " << Follower().LastAction().toStdString();
    EXPECT_EQ(Follower().LastAction(), QStringLiteral("N6ZZ FN31 added to the table"));
    EXPECT_FALSE(hasRow(QStringLiteral("N6ZZ")));  // not yet: the table was busy
    EXPECT_FALSE(table.Cells(3, stations).isEmpty());  // Calculate went to the end
    ASSERT_TRUE(WaitFor([&] { return table.RowCount() == stations + 2; }));
    EXPECT_EQ(table.Cells(1, stations + 1), QStringLiteral("N6ZZ"));
    EXPECT_EQ(table.Cells(0, stations + 1), QStringLiteral("FN31"));

    // A contact without a call is refused for that reason.
    SendWsjtx(logger::WsjtxQsoLogged(kId, QString(), QStringLiteral("EM12"), 144174000));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().contains(QStringLiteral("not added")); }));
    EXPECT_TRUE(Follower().LastAction().endsWith(QStringLiteral("not added to the table: no call sign")))
        << Follower().LastAction().toStdString();
    // And one without a grid in the import's own words.
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("K7NOG"), QString(), 144174000));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("K7NOG")); }));
    EXPECT_EQ(Follower().LastAction(), QStringLiteral("K7NOG not added to the table: no grid"));
}

TEST_F(FollowTest, ListenSettingsAreKeptAndApplied)
{
    Start();
    Window().show();
    EXPECT_EQ(Window().WsjtxPort->value(), wsjtxPort);
    const quint16 other = FreeUdpPort();
    Window().WsjtxPort->setValue(other);
    Window().ForwardTo->setText(QStringLiteral("x"));
    Window().ListenClick();
    EXPECT_TRUE(Window().StatusLabel->text().contains(QStringLiteral("no list of ports")));
    // Every datagram, good or not, is re-sent unchanged to the forward ports.
    QUdpSocket second;
    ASSERT_TRUE(second.bind(QHostAddress::LocalHost, 0));
    Window().ForwardTo->setText(QString::number(second.localPort()));
    Window().ListenClick();
    EXPECT_EQ(platform::ProgramSettings().value(QStringLiteral("Logger/WsjtxPort")).toInt(), other);
    const QByteArray garbage("not a WSJT-X datagram");
    Send(garbage, other);
    ASSERT_TRUE(WaitFor([&] { return second.hasPendingDatagrams(); }));
    EXPECT_EQ(second.receiveDatagram().data(), garbage);
    // A multicast group that is none is refused in the status line.
    Window().MulticastGroup->setText(QStringLiteral("127.0.0.1"));
    Window().ListenClick();
    EXPECT_TRUE(Window().StatusLabel->text().contains(QStringLiteral("no IPv4 multicast group")))
        << Window().StatusLabel->text().toStdString();
}

TEST_F(FollowTest, TheAntennaTurnsOnceTheGridHasSettledAndOncePerTarget)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    // Wide enough that a stalled event loop does not end it under the test's steps.
    ASSERT_NO_FATAL_FAILURE(FollowAndTurnWith(server, 1500));
    rotator::RotatorWindow* rotor = rotator::Window();
    const QString idle = rotor->TargetLabel->text();

    // The operator moves on from EM15FL to FN42 at once: only FN42 is turned to.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K1ABC"), QStringLiteral("FN42")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }));
    const QString fn42 = Form1->Label1->text();
    QTest::qWait(300);
    EXPECT_EQ(rotor->TargetLabel->text(), idle);  // not yet settled
    ASSERT_TRUE(WaitFor([&] { return rotor->TargetLabel->text() == fn42; }, 5000))
        << rotor->TargetLabel->text().toStdString();
    // The target shows when the turn is sent; the rotator's answer follows.
    EXPECT_TRUE(WaitFor([&] { return Follower().LastAction() == QStringLiteral("Antenna turned to %1 for FN42").arg(fn42); }))
        << Follower().LastAction().toStdString();

    // The same target again (WSJT-X repeats its Status) sends no second turn.
    rotor->TargetLabel->clear();
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K1ABC"), QStringLiteral("FN42")));
    SendWsjtx(logger::WsjtxHeartbeat(kId));
    QTest::qWait(1000);
    EXPECT_TRUE(rotor->TargetLabel->text().isEmpty()) << rotor->TargetLabel->text().toStdString();

    // A result that went stale (a failed calculation) is never turned to.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    Form1->Edit5->setText(QStringLiteral("XX"));
    EXPECT_THROW(Form1->Button7Click(), InvalidGridError);
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("Antenna not turned")); }, 5000))
        << Follower().LastAction().toStdString();
    EXPECT_TRUE(rotor->TargetLabel->text().isEmpty()) << rotor->TargetLabel->text().toStdString();
}

// WSJT-X empties its grid on the first key of a new call: a turn still
// waiting for the previous station is dropped, never made to it.
TEST_F(FollowTest, AWaitingTurnIsDroppedWhenTheStationChangesToOneWithoutAGrid)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(FollowAndTurnWith(server, 1500));  // wide enough for a stalled event loop
    rotator::RotatorWindow* rotor = rotator::Window();
    const QString idle = rotor->TargetLabel->text();
    const char* const grids[] = {"", "ZZ99", "EM"};
    int n = 0;
    for (const char* grid : grids) {
        SCOPED_TRACE(grid);
        // A new station each round, so that the first one is calculated again.
        const QString first = n++ % 2 ? QStringLiteral("JO62QM") : QStringLiteral("JO62QL");
        SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("DL1ABC"), first));
        ASSERT_TRUE(WaitFor([&] { return Form1->Edit6->text() == first; }));
        QTest::qWait(200);
        SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K9ZZZ"), QLatin1String(grid)));
        ASSERT_TRUE(WaitFor([] { return Follower().StatusLine().contains(QStringLiteral("K9ZZZ")); }));
        QTest::qWait(2500);  // well past the 1.5 s the first grid was waiting for
        EXPECT_EQ(rotor->TargetLabel->text(), idle) << Follower().LastAction().toStdString();
        EXPECT_FALSE(Follower().LastAction().contains(QStringLiteral("turn"), Qt::CaseInsensitive))
            << Follower().LastAction().toStdString();
    }
}

// The station's band picks the rotator: WSJT-X's dial on 70 cm turns the
// rotator whose profile lists 70cm, on 2 m the first one.
TEST_F(FollowTest, TheDialsBandPicksTheRotator)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld twoMetres, seventy;
    ASSERT_TRUE(twoMetres.Started()) << twoMetres.Error().toStdString();
    ASSERT_TRUE(seventy.Started()) << seventy.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(FollowAndTurnWith(twoMetres, 100));
    rotator::RotatorWindow* first = rotator::Window();
    rotator::RotatorWindow* second = rotator::AddProfile();
    ASSERT_NE(second, nullptr);
    second->BandsEdit->setText(QStringLiteral("70cm"));
    emit second->BandsEdit->editingFinished();
    second->PortEdit->setText(seventy.Address());
    second->Connect();
    ASSERT_TRUE(WaitFor([second] { return second->IsConnected(); }, 10000));

    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("DL1ABC"), QStringLiteral("JO62QM"), 432174000));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("JO62QM"); }));
    const QString azimuth = Form1->Label1->text();
    ASSERT_TRUE(WaitFor([second, azimuth] { return second->TargetLabel->text() == azimuth; }, 5000))
        << Follower().LastAction().toStdString();
    EXPECT_EQ(first->TargetLabel->text(), QStringLiteral("---"));
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("Antenna turned")); }, 5000))
        << Follower().LastAction().toStdString();

    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL"), 144174000));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    const QString other = Form1->Label1->text();
    ASSERT_TRUE(WaitFor([first, other] { return first->TargetLabel->text() == other; }, 5000))
        << Follower().LastAction().toStdString();
    EXPECT_EQ(second->TargetLabel->text(), azimuth);
    rotator::RemoveProfile(1);
}

// Without a rotator the Logger window says the antenna was not turned; once
// the rotator connects, the station still being worked is turned to.
TEST_F(FollowTest, ATurnIsReportedAsTheRotatorDidIt)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    server.UseInSettings(false);
    StartFollowing();
    rotator::RotatorWindow* rotor = rotator::Window();
    rotor->SetPollInterval(200);
    Follower().SetStableDelay(300);
    Window().TurnBox->setChecked(true);
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM66OD")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM66OD"); }));
    const QString azimuth = Form1->Label1->text();
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("Antenna not turned")); }, 3000))
        << Follower().LastAction().toStdString();
    EXPECT_EQ(Follower().LastAction(),
              QStringLiteral("Antenna not turned to %1 for EM66OD: No rotator is connected: the antenna was not turned to %1.")
                  .arg(azimuth));
    Window().show();
    // The newest action heads the window's list, after its time.
    EXPECT_TRUE(WaitFor([] { return Window().ActionLabel->text().section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" Antenna not turned")); }));

    rotor->Connect();
    ASSERT_TRUE(WaitFor([rotor] { return rotor->IsConnected(); }, 10000));
    double wanted = 0;
    ASSERT_TRUE(platform::TryStrToFloat(azimuth.chopped(1), wanted));
    ASSERT_TRUE(WaitFor([rotor, wanted] {
        const auto heading = rotor->Heading();
        return heading && std::fabs(*heading - wanted) <= 0.1;
    }, 20000)) << Follower().LastAction().toStdString() << " / " << rotor->Heading().value_or(-999);
    EXPECT_TRUE(WaitFor([&] { return Follower().LastAction() == QStringLiteral("Antenna turned to %1 for EM66OD").arg(azimuth); }))
        << Follower().LastAction().toStdString();
}

TEST_F(FollowTest, RotatorPacketsTurnTheAntennaAndAreAnswered)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    server.UseInSettings();  // connects as soon as the program starts
    QUdpSocket answers;
    ASSERT_TRUE(answers.bind(QHostAddress::LocalHost, answerPort));
    Start();
    rotator::RotatorWindow* rotor = rotator::Window();
    rotor->SetPollInterval(200);
    ASSERT_TRUE(WaitFor([rotor] { return rotor->IsConnected(); }, 10000));
    Form1->Logger().Window();  // opens the ports
    const QByteArray turn = "<N1MMRotor><rotor>Yagi</rotor><goazi>12.3</goazi><offset>0</offset>"
                            "<bidirectional>0</bidirectional><freqband>144</freqband></N1MMRotor>";
    // Without "Turn with the logger" the request is only shown.
    Send(turn, rotorPort);
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("Turn request ignored")); }));
    Window().TurnBox->setChecked(true);
    Send(turn, rotorPort);
    ASSERT_TRUE(WaitFor([rotor] {
        const auto heading = rotor->Heading();
        return heading && std::fabs(*heading - 12.3) <= 0.05;
    }, 20000)) << Follower().LastAction().toStdString() << " / " << rotor->ConnectionLabel->text().toStdString() << " / "
       << rotor->Heading().value_or(-999) << " / " << rotor->TargetLabel->text().toStdString();
    // The logger hears where the antenna points: "name @ heading×10".
    ASSERT_TRUE(WaitFor([&] {
        while (answers.hasPendingDatagrams())
            if (answers.receiveDatagram().data() == "Yagi @ 123")
                return true;
        return false;
    }, 5000));
    // A bidirectional antenna turns to the end nearer where it points: 190° is 10° here.
    Send("<N1MMRotor><rotor>Yagi</rotor><goazi>190</goazi><offset>0</offset><bidirectional>1</bidirectional>"
         "</N1MMRotor>",
         rotorPort);
    ASSERT_TRUE(WaitFor([rotor] {
        const auto heading = rotor->Heading();
        return heading && std::fabs(*heading - 10.0) <= 0.05;
    }, 20000)) << Follower().LastAction().toStdString();
}

namespace {

// Sends `count` datagrams of 20 to 200 bytes of junk to a loopback port from
// a thread of its own, `perMs` every millisecond, with plain sockets so that
// the sender never waits for the event loop it floods.
class Flood {
public:
    Flood(quint16 port, int count, int perMs)
        : thread_([this, port, count, perMs] {
              const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
              sockaddr_in to{};
              to.sin_family = AF_INET;
              to.sin_port = htons(port);
              to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
              char junk[200];
              for (std::size_t i = 0; i < sizeof junk; ++i)
                  junk[i] = char(i * 37 + 11);
              auto next = std::chrono::steady_clock::now();
              for (int sent = 0; sent < count;) {
                  for (int k = 0; k < perMs && sent < count; ++k, ++sent) {
                      junk[0] = char(sent);
                      ::sendto(fd, junk, 20 + std::size_t(sent % 181), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                  }
                  next += std::chrono::milliseconds(1);
                  std::this_thread::sleep_until(next);
              }
              ::close(fd);
              finished_ = true;
          })
    {
    }
    ~Flood() { thread_.join(); }
    // Whether every datagram has been sent.
    bool Done() const { return finished_; }

private:
    std::atomic<bool> finished_{false};  // before the thread that sets it
    std::thread thread_;
};

}  // namespace

// 30,000 datagrams in 3 s overflow the socket's receive buffer many times
// over; the reader must keep reading all the same, so that a Status sent
// right after the flood is followed at once.
TEST_F(FollowTest, AFloodNeverLeavesTheFollowerDeaf)
{
    StartFollowing();
    Window().show();
    const qint64 before = Follower().Malformed();
    {
        Flood flood(wsjtxPort, 30000, 10);
        while (!flood.Done())
            QTest::qWait(5);
    }
    QElapsedTimer clock;
    clock.start();
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }, 100))
        << "counted " << Follower().Malformed() - before << " of 30,000; " << clock.elapsed() << " ms";
    // Most of the flood was read (the kernel may drop some while the tests share the machine).
    EXPECT_GT(Follower().Malformed() - before, 3000);
    // And the next Status is taken too.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K1ABC"), QStringLiteral("FN42")));
    EXPECT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }, 1000));
}

// "Forward to" one of the program's own ports would send each datagram
// round for ever: it is refused and the window says why; the other forward
// ports still get each datagram once.
TEST_F(FollowTest, ForwardingToAnOwnPortIsRefused)
{
    Start();
    Window().show();
    QUdpSocket second;
    ASSERT_TRUE(second.bind(QHostAddress::LocalHost, 0));
    for (const quint16 own : {wsjtxPort, xmlPort, rotorPort}) {
        SCOPED_TRACE(own);
        Window().ForwardTo->setText(QStringLiteral("%1, %2").arg(second.localPort()).arg(own));
        Window().ListenClick();
        EXPECT_TRUE(Window().StatusLabel->text().contains(
            QStringLiteral("Forward to port %1 refused: it is this program's own").arg(own)))
            << Window().StatusLabel->text().toStdString();
        const qint64 bad = Follower().Malformed();
        SendWsjtx(logger::WsjtxHeartbeat(kId));
        int received = 0;
        const auto drain = [&] {
            while (second.hasPendingDatagrams())
                received += second.receiveDatagram().isValid();
            return received;
        };
        WaitFor([&] { return drain() > 0; });
        WaitFor([&] { return drain() > 1; }, 500);  // a second copy would be there by now
        EXPECT_EQ(received, 1);
        EXPECT_EQ(Follower().Malformed(), bad);
    }
    // The refusal goes with the port.
    Window().ForwardTo->setText(QString::number(second.localPort()));
    Window().ListenClick();
    EXPECT_FALSE(Window().StatusLabel->text().contains(QStringLiteral("refused")));
}

// A forward is a relay: what the program behind a forward port answers
// (udp_daemon, the protocol's reference server, answers a Heartbeat with its
// own and asks for a Replay) reaches the WSJT-X instance it answers, from
// the port that instance sends to.
TEST_F(FollowTest, RepliesOfAForwardTargetReachTheWsjtxInstance)
{
    if (QStandardPaths::findExecutable(QStringLiteral("udp_daemon")).isEmpty())
        GTEST_SKIP() << "udp_daemon is not installed (wsjtx)";
    const quint16 daemonPort = FreeUdpPort();
    QProcess daemon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    daemon.setProcessEnvironment(environment);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(QStringLiteral("udp_daemon"), {QStringLiteral("-p"), QString::number(daemonPort)});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    QSettings(platform::ProgramSettings()).setValue(QStringLiteral("Logger/ForwardTo"), QString::number(daemonPort));
    StartFollowing();
    QTest::qWait(500);  // the daemon's socket bound

    QUdpSocket wsjtx;  // plays the WSJT-X instance
    ASSERT_TRUE(wsjtx.bind(QHostAddress::LocalHost, 0));
    QList<logger::WsjtxMessage> answers;
    const bool answered = WaitFor([&] {
        if (answers.isEmpty())
            wsjtx.writeDatagram(logger::WsjtxHeartbeat(kId, 3), QHostAddress::LocalHost, wsjtxPort);
        while (wsjtx.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = wsjtx.receiveDatagram();
            EXPECT_EQ(datagram.senderPort(), wsjtxPort);
            if (const auto m = logger::ParseWsjtx(datagram.data()))
                answers << *m;
        }
        return answers.size() >= 2;
    }, 10000);
    daemon.terminate();
    daemon.waitForFinished(3000);
    ASSERT_TRUE(answered) << daemon.readAll().toStdString();
    EXPECT_TRUE(daemon.readAll().contains("Discovered WSJT-X instance"));
    EXPECT_EQ(answers[0].type, logger::WsjtxMessage::Type::Heartbeat);
    EXPECT_EQ(answers[0].schema, 3u);
    EXPECT_EQ(answers[0].id, kId);
    EXPECT_EQ(answers[1].type, logger::WsjtxMessage::Type::Other);  // the Replay request
    EXPECT_EQ(answers[1].id, kId);
}

// What the network sends is shown and used only when it looks like what it
// claims to be; anything else is counted as malformed and shown nowhere, and
// no text from the network widens the window. A well-formed message sent to
// the other contest-logger port is ignored on either port alike.
TEST_F(FollowTest, OnlyCallsAndLocatorsAreShownOrUsed)
{
    StartFollowing();
    Window().show();
    Window().adjustSize();
    QTest::qWait(50);
    const int width = Window().width();
    const QString huge(60000, QLatin1Char('W'));
    const QString fake = QStringLiteral("W5ABC\nROTATOR (XML), 0 S AGO: TURN 2M YAGI TO 180.0\u00b0");
    enum Port { Wsjtx, Xml, Rotor };
    const struct {
        const char* what;
        Port port;
        QByteArray datagram;
        bool malformed;
    } cases[] = {
        {"a 60,000-character call", Wsjtx, logger::WsjtxStatus(kId, huge, QString()), true},
        {"a call with a line of its own", Wsjtx, logger::WsjtxStatus(kId, fake, QString()), true},
        {"a 14-character call", Wsjtx, logger::WsjtxStatus(kId, QStringLiteral("VE3/W5ABCD/QRP"), QString()), true},
        // A bad grid beside a good call is counted, and the call followed without it
        // (K9ZZZ is in no table, so nothing changes).
        {"a grid that is no locator", Wsjtx, logger::WsjtxStatus(kId, QStringLiteral("K9ZZZ"), QStringLiteral("XX99ZZ")), true},
        {"a grid of 3 characters", Wsjtx, logger::WsjtxStatus(kId, QStringLiteral("K9ZZZ"), QStringLiteral("EM1")), true},
        {"a 60,000-character instance", Wsjtx, logger::WsjtxHeartbeat(huge), true},
        {"an instance with a line break", Wsjtx, logger::WsjtxHeartbeat(QStringLiteral("WSJT-X\nfake")), true},
        {"a logged contact with a call of 60,000", Wsjtx, logger::WsjtxQsoLogged(kId, huge, QStringLiteral("EM12"), 144174000), true},
        {"an empty DX (no station entered)", Wsjtx, logger::WsjtxStatus(kId, QString(), QString()), false},
        {"a 13-character call", Wsjtx, logger::WsjtxStatus(kId, QStringLiteral("VE3/W5ABC/QRP"), QString()), false},
        {"a lookup of 60,000", Xml, "<lookupinfo><call>" + huge.toUtf8() + "</call></lookupinfo>", true},
        {"a lookup with a line break", Xml, "<lookupinfo><call>" + fake.toUtf8() + "</call></lookupinfo>", true},
        {"a lookup of a grid that is none", Xml, "<lookupinfo><call>K9ZZZ</call><gridsquare>EM1</gridsquare></lookupinfo>", true},
        {"a logger name of 60,000", Xml, "<lookupinfo><app>" + huge.toUtf8() + "</app><call>W5ABC</call></lookupinfo>", true},
        {"a cleared entry", Xml, "<lookupinfo><app>N1MM</app><call></call></lookupinfo>", false},
        {"a rotator packet on the XML port", Xml, "<N1MMRotor><rotor>Yagi</rotor><goazi>10</goazi></N1MMRotor>", false},
        {"a lookup on the rotator port", Rotor, "<lookupinfo><call>W5ABC</call></lookupinfo>", false},
        {"a rotator named with a line break", Rotor, "<N1MMRotor><rotor>" + fake.toUtf8() + "</rotor><goazi>10</goazi></N1MMRotor>", true},
        {"a rotator name of 60,000", Rotor, "<N1MMRotor><rotor>" + huge.toUtf8() + "</rotor><goazi>10</goazi></N1MMRotor>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = Follower().Malformed();
        if (c.port == Wsjtx)
            Follower().WsjtxDatagram(c.datagram);
        else if (c.port == Xml)
            Follower().XmlDatagram(c.datagram);
        else
            Follower().RotorDatagram(c.datagram, QHostAddress(QHostAddress::LocalHost));
        EXPECT_EQ(Follower().Malformed() - before, c.malformed ? 1 : 0);
    }
    QTest::qWait(400);  // the window brought up to date
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("EM13KF"));  // nothing was followed
    const QString shown = Window().Messages->toPlainText() + Window().StatusLabel->text() + Window().ActionLabel->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("WWWWWWWWWWWWWW"))) << shown.left(300).toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("ROTATOR"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("fake"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("VE3/W5ABC/QRP"))) << shown.toStdString();
    // The longest a network text may be, everywhere at once: the window keeps its width.
    Follower().WsjtxDatagram(logger::WsjtxStatus(QString(32, QLatin1Char('I')), QStringLiteral("VE3/W5ABC/QRP"),
                                                 QStringLiteral("EM15FL"), 144174000, QString(32, QLatin1Char('M'))));
    Follower().XmlDatagram("<lookupinfo><app>" + QByteArray(32, 'A') + "</app><call>VE3/W5ABC/QRP</call></lookupinfo>");
    QTest::qWait(400);
    EXPECT_EQ(Window().width(), width);
    EXPECT_LE(Window().minimumSizeHint().width(), width);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Two sources at once: each keeps its own line; the status line stays with
// the one whose station the calculator has, however often the other sends a
// heartbeat; a logged contact is named as such, apart from the DX WSJT-X has
// moved on to; the last actions come with their times and say where a grid
// came from.
TEST_F(FollowTest, EachSourceHasItsLineAndActionsAreKept)
{
    StartFollowing();
    Window().show();
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("N0NEW"), QStringLiteral("EN35AB")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EN35AB"); }));
    SendWsjtx(logger::WsjtxQsoLogged(kId, QStringLiteral("K5NEW"), QStringLiteral("EM12"), 144174000));
    ASSERT_TRUE(WaitFor([] { return Follower().StatusLine().startsWith(QStringLiteral("WSJT-X (schema 2) logged K5NEW EM12 2m")); }))
        << Follower().StatusLine().toStdString();
    EXPECT_TRUE(Follower().StatusLine().endsWith(QStringLiteral("DX N0NEW EN35AB"))) << Follower().StatusLine().toStdString();

    Send("<lookupinfo><app>N1MM</app><call>K1ABC</call></lookupinfo>", xmlPort);  // its grid from the table
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }));
    SendWsjtx(logger::WsjtxHeartbeat(kId));
    ASSERT_TRUE(WaitFor([] { return Window().Messages->toPlainText().contains(QStringLiteral("heartbeat")); }));
    EXPECT_TRUE(AnyAge(Window().StatusLabel->text()).startsWith(QStringLiteral("N1MM (XML) entering n s ago; DX K1ABC")))
        << Window().StatusLabel->text().toStdString();
    const QStringList lines = AnyAge(Window().Messages->toPlainText()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << Window().Messages->toPlainText().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("N1MM (XML), n s ago: entering K1ABC")));  // its DX said once
    EXPECT_TRUE(lines.contains(QStringLiteral("WSJT-X (schema 2), n s ago: heartbeat; DX N0NEW EN35AB")));

    const QStringList actions = Follower().Actions();
    ASSERT_GE(actions.size(), 2);
    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    EXPECT_TRUE(stamped.match(actions[0]).hasMatch()) << actions[0].toStdString();
    EXPECT_TRUE(actions[0].endsWith(QStringLiteral("FN42 calculated (K1ABC's grid in the station table)"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[1].endsWith(QStringLiteral("EN35AB calculated (sent by WSJT-X)"))) << actions[1].toStdString();
    EXPECT_TRUE(WaitFor([&] { return Window().ActionLabel->text() == actions.join(QLatin1Char('\n')); }));

    // A thousand made-up instances: a bounded number of lines, the followed source among them.
    for (int i = 0; i < 1000; ++i)
        Follower().WsjtxDatagram(logger::WsjtxHeartbeat(QStringLiteral("Fake%1").arg(i)));
    ASSERT_TRUE(WaitFor([] { return Window().Messages->toPlainText().contains(QStringLiteral("Fake999")); }));
    const QStringList after = Window().Messages->toPlainText().split(QLatin1Char('\n'));
    EXPECT_LE(after.size(), 16);
    EXPECT_EQ(after.filter(QStringLiteral("N1MM (XML)")).size(), 1);
    EXPECT_TRUE(Window().StatusLabel->text().startsWith(QStringLiteral("N1MM (XML) entering")));
}

// Every control of the Logger window and both entries of the Logger menu
// have an Alt letter, none twice; the window comes back where it was left.
TEST_F(FollowTest, TheLoggerWindowHasAltLettersAndKeepsItsPlace)
{
    Start();
    const auto letter = [](QString text) {
        text.remove(QLatin1String("&&"));
        const int at = int(text.indexOf(QLatin1Char('&')));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    QList<QChar> letters;
    for (QAbstractButton* button : Window().findChildren<QAbstractButton*>())
        letters << letter(button->text());
    for (QLabel* label : Window().findChildren<QLabel*>())
        if (label->buddy())
            letters << letter(label->text());
    for (QWidget* box : QList<QWidget*>{Window().WsjtxPort, Window().MulticastGroup, Window().Interface, Window().ForwardTo, Window().XmlPort,
                                         Window().RotorPort, Window().RotorAnswerPort, Window().Messages}) {
        bool labelled = false;
        for (QLabel* label : Window().findChildren<QLabel*>())
            labelled = labelled || label->buddy() == box;
        EXPECT_TRUE(labelled) << box->metaObject()->className();
    }
    EXPECT_EQ(letters.size(), 4 + 8);  // Listen and three boxes; eight labelled fields
    EXPECT_FALSE(letters.contains(QChar()));
    EXPECT_EQ(QSet<QChar>(letters.begin(), letters.end()).size(), letters.size());
    EXPECT_NE(letter(Form1->LoggerWindow1->text()), QChar());
    EXPECT_NE(letter(Form1->Followlogger1->text()), QChar());
    EXPECT_NE(letter(Form1->LoggerWindow1->text()), letter(Form1->Followlogger1->text()));

    Window().show();
    Window().move(300, 211);
    Window().resize(600, 500);
    QTest::qWait(50);
    const QRect place = Window().geometry();
    app::DestroyForms();
    Start();
    Window().show();
    QTest::qWait(50);
    EXPECT_EQ(Window().geometry(), place);
}

// In multicast mode only what was sent to the joined group is followed: not
// another group a second program of the machine joined on the same port,
// not a unicast datagram to the port.
TEST_F(FollowTest, MulticastTakesOnlyItsOwnGroup)
{
    StartFollowing();
    Window().show();
    Window().MulticastGroup->setText(QStringLiteral("224.0.0.1"));
    Window().ListenClick();
    ASSERT_TRUE(Follower().ListenProblems().isEmpty()) << Follower().ListenProblems().toStdString();
    QNetworkInterface loopback;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (i.flags() & QNetworkInterface::IsLoopBack)
            loopback = i;
    // Another program on 239.255.0.1, same port.
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress(QStringLiteral("239.255.0.1")), wsjtxPort,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    ASSERT_TRUE(other.joinMulticastGroup(QHostAddress(QStringLiteral("239.255.0.1")), loopback));
    QUdpSocket wsjtx;  // sends as WSJT-X does, on the loopback interface
    ASSERT_TRUE(wsjtx.bind(QHostAddress::LocalHost, 0));
    wsjtx.setMulticastInterface(loopback);
    wsjtx.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    const auto send = [&](const QString& to, const QString& grid) {
        wsjtx.writeDatagram(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), grid), QHostAddress(to), wsjtxPort);
    };

    send(QStringLiteral("224.0.0.1"), QStringLiteral("EM15FL"));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    send(QStringLiteral("239.255.0.1"), QStringLiteral("FN42"));
    ASSERT_TRUE(WaitFor([&] { return other.hasPendingDatagrams(); }));  // it was sent
    send(QStringLiteral("127.0.0.1"), QStringLiteral("EN35"));
    QTest::qWait(300);
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("EM15FL"));
    send(QStringLiteral("224.0.0.1"), QStringLiteral("DM79"));
    EXPECT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("DM79"); }));
    EXPECT_EQ(Follower().Malformed(), 0);

    // A named interface that is none is said so, and the loopback is listened on.
    Window().MulticastGroup->clear();
    Window().Interface->setText(QStringLiteral("nosuch0"));
    Window().ListenClick();
    EXPECT_TRUE(Window().StatusLabel->text().contains(QStringLiteral("'nosuch0' is no network interface")))
        << Window().StatusLabel->text().toStdString();
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K1ABC"), QStringLiteral("FN42")));
    EXPECT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }));
}

// The contest logger's stop halts the antenna where it is (Hamlib's dummy
// rotator behind rotctld turns a few degrees a second, so a turn across the
// compass is still under way when the stop comes).
TEST_F(FollowTest, TheLoggersStopStopsTheAntenna)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    server.UseInSettings();  // connects as soon as the program starts
    Start();
    rotator::RotatorWindow* rotor = rotator::Window();
    rotor->SetPollInterval(100);
    ASSERT_TRUE(WaitFor([rotor] { return rotor->IsConnected(); }, 10000));
    Form1->Logger().Window();  // opens the ports
    const QByteArray turn = "<N1MMRotor><rotor>2M Yagi</rotor><goazi>300</goazi><offset>0</offset>"
                            "<bidirectional>0</bidirectional></N1MMRotor>";
    const QByteArray stop = "<N1MMRotor><stop>2M Yagi</stop></N1MMRotor>";
    // Without "Turn with the logger" the stop is only shown, as a turn would be.
    Send(stop, rotorPort);
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("Stop request ignored")); }));

    Window().TurnBox->setChecked(true);
    Send(turn, rotorPort);
    // Degrees between two headings, either way round.
    const auto apart = [](double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); };
    ASSERT_TRUE(WaitFor([&] { return apart(rotor->Heading().value_or(0), 0) > 2.0; }, 10000));  // under way
    Send(stop, rotorPort);
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction() == QStringLiteral("Antenna stopped at the logger's request"); }));
    // The stop is done when the rotator's worker says so; then a reading after it.
    ASSERT_TRUE(WaitFor([rotor] { return rotor->StatusLabel->text().startsWith(QStringLiteral("Stopped")); }, 5000))
        << rotor->StatusLabel->text().toStdString();
    QTest::qWait(500);
    const double stopped = rotor->Heading().value_or(-1);
    QTest::qWait(1500);
    const double later = rotor->Heading().value_or(-1);
    EXPECT_GT(apart(stopped, 300.0), 10.0) << stopped;  // short of the target
    EXPECT_LT(apart(later, stopped), 0.5) << "the antenna went on turning: " << stopped << " then " << later;
}

// A port another program holds is reported with the way out.
TEST_F(FollowTest, AHeldPortNamesTheRemedy)
{
    QUdpSocket holder, xmlHolder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, wsjtxPort, QUdpSocket::DontShareAddress));
    ASSERT_TRUE(xmlHolder.bind(QHostAddress::LocalHost, xmlPort, QUdpSocket::DontShareAddress));
    Start();
    Window().show();
    const QString problems = Follower().ListenProblems();
    EXPECT_TRUE(problems.contains(QStringLiteral("WSJT-X port %1").arg(wsjtxPort))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("have WSJT-X send to a multicast group and enter it here, or let that "
                                                 "program forward to another port")))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("XML port %1").arg(xmlPort))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("choose another port here and in the logger's broadcast settings")));
    EXPECT_EQ(Window().StatusLabel->text(), problems);
    EXPECT_LE(Window().minimumSizeHint().width(), Window().width());  // wrapped, not widened
}

// A tracker behind "Forward to" answers as JTAlert or GridTracker do: its
// Halt Tx and Location reach the WSJT-X instance unchanged, one naming
// another instance goes to the one heard last, and garbage is counted.
TEST_F(FollowTest, ATrackersRequestsAreRelayedUnchanged)
{
    QUdpSocket tracker;
    ASSERT_TRUE(tracker.bind(QHostAddress::LocalHost, 0));
    QSettings(platform::ProgramSettings()).setValue(QStringLiteral("Logger/ForwardTo"), QString::number(tracker.localPort()));
    StartFollowing();
    QUdpSocket wsjtx;
    ASSERT_TRUE(wsjtx.bind(QHostAddress::LocalHost, 0));
    wsjtx.writeDatagram(logger::WsjtxHeartbeat(kId), QHostAddress::LocalHost, wsjtxPort);
    QNetworkDatagram forwarded;
    ASSERT_TRUE(WaitFor([&] {
        if (tracker.hasPendingDatagrams())
            forwarded = tracker.receiveDatagram();
        return forwarded.isValid();
    }));
    EXPECT_EQ(forwarded.data(), logger::WsjtxHeartbeat(kId));
    const auto message = [](quint32 type, const QString& id, const QByteArray& payload) {
        QByteArray bytes;
        for (const quint32 v : {logger::kWsjtxMagic, quint32(2), type, quint32(id.toUtf8().size())})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.append(char((v >> shift) & 0xff));
        return bytes + id.toUtf8() + payload;
    };
    const QByteArray halt = message(8, kId, QByteArray(1, '\1'));
    const QByteArray location = message(11, kId, QByteArray("\0\0\0\4FN42", 8));
    const QByteArray elsewhere = message(9, QStringLiteral("JTDX"), QByteArray("\0\0\0\2CQ\0", 7));
    const qint64 bad = Follower().Malformed();
    for (const QByteArray& reply : {halt, location, QByteArray("not a reply"), elsewhere})
        tracker.writeDatagram(reply, forwarded.senderAddress(), quint16(forwarded.senderPort()));
    QList<QByteArray> received;
    ASSERT_TRUE(WaitFor([&] {
        while (wsjtx.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = wsjtx.receiveDatagram();
            EXPECT_EQ(datagram.senderPort(), wsjtxPort);
            received << datagram.data();
        }
        return received.size() >= 3;
    }));
    EXPECT_EQ(received, (QList<QByteArray>{halt, location, elsewhere}));
    EXPECT_TRUE(WaitFor([&] { return Follower().Malformed() == bad + 1; }));
}
