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

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <cmath>
#include <functional>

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
        WriteFile("bd.cfg", "W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n");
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

    // The rotator window connects to the server as soon as the program starts.
    static void RotatorConnectsAtStartTo(const Rotctld& server)
    {
        QSettings settings = platform::ProgramSettings();
        settings.setValue(QStringLiteral("rotator/model"), rotator::kNetworkModel);
        settings.setValue(QStringLiteral("rotator/port"), server.Address());
        settings.setValue(QStringLiteral("rotator/connectAtStart"), true);
        settings.sync();
    }
    static logger::Follower& Follower() { return Form1->Logger().Follower(); }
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
    EXPECT_TRUE(Window().StatusLabel->text().startsWith(QStringLiteral("WSJT-X (schema 2) status 0 s ago; DX W5ABC EM15FL")))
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

    // A call without a grid: its grid comes from the station table's call column.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("k1abc"), QString()));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }))
        << Follower().LastAction().toStdString() << " / " << gridspreadsheet->StringGrid1->Cells(1, 2).toStdString();
    EXPECT_TRUE(Form1->ResultsCurrent());
    // One the table does not know changes nothing and says so.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("N0NE"), QString()));
    ASSERT_TRUE(WaitFor([] { return Window().ActionLabel->text().startsWith(QStringLiteral("N0NE: no grid")); }));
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
    RotatorConnectsAtStartTo(server);
    StartFollowing();
    rotator::RotatorWindow* rotor = rotator::Window();
    ASSERT_TRUE(WaitFor([rotor] { return rotor->IsConnected(); }, 10000));
    Follower().SetStableDelay(600);
    Window().TurnBox->setChecked(true);
    const QString idle = rotor->TargetLabel->text();

    // The operator moves on from EM15FL to FN42 at once: only FN42 is turned to.
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("W5ABC"), QStringLiteral("EM15FL")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }));
    SendWsjtx(logger::WsjtxStatus(kId, QStringLiteral("K1ABC"), QStringLiteral("FN42")));
    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("FN42"); }));
    const QString fn42 = Form1->Label1->text();
    QTest::qWait(300);
    EXPECT_EQ(rotor->TargetLabel->text(), idle);  // not yet settled
    ASSERT_TRUE(WaitFor([&] { return rotor->TargetLabel->text() == fn42; }, 3000))
        << rotor->TargetLabel->text().toStdString();
    EXPECT_EQ(Follower().LastAction(), QStringLiteral("Antenna turned to %1 for FN42").arg(fn42));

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
    ASSERT_TRUE(WaitFor([] { return Follower().LastAction().startsWith(QStringLiteral("Antenna not turned")); }, 3000))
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
    RotatorConnectsAtStartTo(server);
    StartFollowing();
    rotator::RotatorWindow* rotor = rotator::Window();
    ASSERT_TRUE(WaitFor([rotor] { return rotor->IsConnected(); }, 10000));
    Follower().SetStableDelay(600);
    Window().TurnBox->setChecked(true);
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
        QTest::qWait(1000);  // well past the 600 ms the first grid was waiting for
        EXPECT_EQ(rotor->TargetLabel->text(), idle) << Follower().LastAction().toStdString();
        EXPECT_FALSE(Follower().LastAction().contains(QStringLiteral("turn"), Qt::CaseInsensitive))
            << Follower().LastAction().toStdString();
    }
}

// Without a rotator the Logger window says the antenna was not turned; once
// the rotator connects, the station still being worked is turned to.
TEST_F(FollowTest, ATurnIsReportedAsTheRotatorDidIt)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    {
        QSettings settings = platform::ProgramSettings();
        settings.setValue(QStringLiteral("rotator/model"), rotator::kNetworkModel);
        settings.setValue(QStringLiteral("rotator/port"), server.Address());
        settings.setValue(QStringLiteral("rotator/connectAtStart"), false);
    }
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
    EXPECT_TRUE(WaitFor([] { return Window().ActionLabel->text().startsWith(QStringLiteral("Antenna not turned")); }));

    rotor->Connect();
    ASSERT_TRUE(WaitFor([rotor] { return rotor->IsConnected(); }, 10000));
    double wanted = 0;
    ASSERT_TRUE(platform::TryStrToFloat(azimuth.chopped(1), wanted));
    ASSERT_TRUE(WaitFor([rotor, wanted] {
        const auto heading = rotor->Heading();
        return heading && std::fabs(*heading - wanted) <= 0.1;
    }, 20000)) << Follower().LastAction().toStdString() << " / " << rotor->Heading().value_or(-999);
    EXPECT_EQ(Follower().LastAction(), QStringLiteral("Antenna turned to %1 for EM66OD").arg(azimuth));
}

TEST_F(FollowTest, RotatorPacketsTurnTheAntennaAndAreAnswered)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    RotatorConnectsAtStartTo(server);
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
