// A drive replayed through the real gpsd (gpsfake on a free loopback port)
// into the GPS window: the look-ahead, the crossings and the record.
#include "../gps/gps_fixture.h"
#include "../gps/fakegpsd.h"
#include "../gps/nmealog.h"

#include "gps/gpsform.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr double kCycle = 0.1;  // two sentences a fix: a fix every 0.2 s
constexpr int kWait = 40;

using DriveGpsd = GpsdFormsTest;

// North over a sub-square line, then along that line (the fix wandering
// 16 m either side of it), then east over a square line, then standing with
// neither track nor speed.
QByteArray Drive()
{
    std::vector<testgps::Epoch> e;
    const double line = 33 + 1.0 / 24;
    for (int i = 0; i < 30; ++i)  // 55 m a fix, due north
        e.push_back({33.035 + 0.0005 * i, -96.01, true, 25, 0});
    for (int i = 0; i < 20; ++i)  // along the line
        e.push_back({line + (i % 2 ? 0.00015 : -0.00015), -96.01 + 0.0002 * i, true, 25, 90});
    for (int i = 0; i < 30; ++i)  // due east over -96
        e.push_back({33.045, -96.006 + 0.0005 * i, true, 25, 90});
    for (int i = 0; i < 40; ++i)
        e.push_back({33.045, -95.99, true, std::nan(""), std::nan("")});
    return testgps::NmeaLog(e);
}

TEST_F(DriveGpsd, LookAheadAndCrossingsWithoutChatterAndTheRecordOfTheDrive)
{
    QStringList alerts;
    QObject::connect(&GpsForm->Drive(), &drive::Drive::alert, [&](const QString& text) { alerts << text; });
    GpsForm->AnnounceSubsquares1->trigger();  // sub-squares as well as squares
    ASSERT_TRUE(GpsForm->Drive().SubsquaresAnnounced());

    fake_->Start(Drive(), kCycle);
    GpsForm->FollowGPS1->trigger();
    const auto label = [] { return GpsForm->LookAheadLabel->text(); };

    // Heading north in EM13XA: the sub-square line ahead is EM13XB's, the square line EM14's.
    // gpsd may report a fix before the sentence with its track (no direction
    // yet), and which fix comes first depends on the load: the corner is
    // checked over the first leg, 3.99 km (fix 0) to 4.6 km (the line).
    ASSERT_TRUE(WaitUntil([&] { return label().startsWith("In EM13XA\n") && label().contains("\nSquare EM14: "); }, kWait))
        << label().toStdString();
    EXPECT_TRUE(label().contains("\nSub-square EM13XB: 0.")) << label().toStdString();
    const QRegularExpression corner(QStringLiteral("\nCorner of EM12 EM13 EM22 EM23:\n[34]\\.\\d\\d km \\(2\\.\\d\\d mi\\) at 16[5-8]°$"));
    EXPECT_TRUE(corner.match(label()).hasMatch()) << label().toStdString();

    // Standing in EM23AB: no track, no speed.
    ASSERT_TRUE(WaitUntil([&] { return label().startsWith("In EM23AB\n") && label().contains("Square: no direction of travel"); },
                          kWait))
        << label().toStdString();
    // Once each, the wandering along the line said nothing.
    ASSERT_EQ(alerts.size(), 2) << alerts.join('\n').toStdString();
    EXPECT_TRUE(alerts[0].startsWith("Entering EM13XB at ")) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[1].startsWith("Entering EM23AB at ")) << alerts[1].toStdString();
    EXPECT_TRUE(alerts[1].endsWith(" UTC"));
    EXPECT_EQ(GpsForm->AlertLabel->toolTip(), alerts[1]);

    // The record: two squares, a contact with the sub-square it was made from.
    GpsForm->Drive().AddContact("W5ABC", "EM15FL", "2m", QDateTime(QDate(2027, 1, 3), QTime(12, 0, 5), Qt::UTC));
    const drive::DriveRecord& record = GpsForm->Drive().Record();
    ASSERT_EQ(record.Visits().size(), 2);
    EXPECT_EQ(record.Visits()[0].square, "EM13");
    EXPECT_TRUE(record.Visits()[0].left.isValid());
    EXPECT_EQ(record.Visits()[1].square, "EM23");
    EXPECT_FALSE(record.Visits()[1].left.isValid());
    GpsForm->SaveDriveRecord(Path("drive.adi"));
    GpsForm->SaveDriveRecord(Path("drive.csv"));
    QFile adi(Path("drive.adi")), csv(Path("drive.csv"));
    ASSERT_TRUE(adi.open(QIODevice::ReadOnly) && csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(adi.readAll().endsWith("<CALL:5>W5ABC <GRIDSQUARE:6>EM15FL <BAND:2>2m <QSO_DATE:8>20270103 "
                                       "<TIME_ON:6>120005 <MY_GRIDSQUARE:6>EM23AB <EOR>\n"));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    ASSERT_EQ(rows.size(), 4);  // the header, EM13 without contacts, EM23 with one, the end
    EXPECT_TRUE(rows[1].startsWith("EM13,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith(",,,,,\r")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith(",W5ABC,EM15FL,2m,2027-01-03T12:00:05Z,EM23AB\r")) << rows[2].toStdString();
}

// Speech through the real Qt TextToSpeech: a test can tell that the engine
// took the text and finished it, or that it failed and said so once; it
// cannot hear the words.
TEST_F(DriveGpsd, ACrossingIsSpokenOrTheWindowSaysOnceWhySpeechFails)
{
    QStringList alerts;
    QObject::connect(&GpsForm->Drive(), &drive::Drive::alert, [&](const QString& text) { alerts << text; });
    GpsForm->AnnounceCrossings1->trigger();
    ASSERT_TRUE(GpsForm->Drive().Announcing());
    drive::Announcer& speech = GpsForm->Drive().Speech();
    speech.Say(drive::SpokenText("EM23"));
    speech.Say(drive::SpokenText("EM23AB"));
    ASSERT_TRUE(WaitUntil([&] { return speech.Spoken() > 0 || !speech.Problem().isEmpty(); }, kWait));
    if (!speech.Problem().isEmpty()) {
        EXPECT_TRUE(speech.Problem().startsWith("Crossings are not spoken: ")) << speech.Problem().toStdString();
        speech.Say(drive::SpokenText("EM24"));
        QTest::qWait(200);
        EXPECT_EQ(alerts.count(speech.Problem()), 1) << alerts.join('\n').toStdString();
        EXPECT_EQ(GpsForm->AlertLabel->toolTip(), speech.Problem());
    }
    EXPECT_EQ(drive::SpokenText("EM23"), "Entering E M 2 3");
    EXPECT_EQ(drive::SpokenText("EM23AB"), "E M 2 3 A B");
}

}  // namespace
