// The status line's texts, the rounding of positions and the remembered address.
#include "gps/tracker.h"
#include "support/forms_fixture.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

namespace {

using gps::State;

TEST(GpsStatusLine, ReadsStateThenPositionThenEvent)
{
    const gps::Position moving = gps::Position::From(33.045, -95.99, 12.861);  // 25 knots
    const gps::Position still = gps::Position::From(-33.5, 151.25, std::nan(""));
    const std::optional<gps::Position> none;
    struct Case {
        State state;
        std::optional<gps::Position> last;
        double age;
        const char* event;
        const char* line;
    };
    const Case cases[] = {
        {State::Off, none, 0, "", "not connected"},
        {State::NoGpsd, none, 0, "", "no gpsd at localhost:2947"},
        {State::NoFix, none, 0, "", "no fix"},
        {State::Fix3D, moving, 0.4, "", "3D fix | EM23AB | lat 33.045000 lon -95.990000 | 46.3 km/h (28.8 mph) | 0 s old"},
        {State::Fix2D, moving, 1.0, "Now in EM23AB",
         "2D fix | EM23AB | lat 33.045000 lon -95.990000 | 46.3 km/h (28.8 mph) | 1 s old | Now in EM23AB"},
        // No speed from the receiver: none shown.
        {State::Fix3D, still, 3, "", "3D fix | QF56PL | lat -33.500000 lon 151.250000 | 3 s old"},
        // Without a current fix the last position stays, marked as such, without a speed.
        {State::NoFix, moving, 119.9, "Fix lost", "no fix | last EM23AB | lat 33.045000 lon -95.990000 | 119 s old | Fix lost"},
        {State::NoGpsd, moving, 120, "gpsd lost",
         "no gpsd at localhost:2947 | last EM23AB | lat 33.045000 lon -95.990000 | 2 min old | gpsd lost"},
        {State::NoGpsd, moving, 7200, "", "no gpsd at localhost:2947 | last EM23AB | lat 33.045000 lon -95.990000 | 2 h old"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gps::StatusLine(c.state, "localhost:2947", c.last, c.age, QString::fromUtf8(c.event)),
                  QString::fromUtf8(c.line));
}

// Texts that read back as the numbers the locator was made from, in the
// program's number syntax, and the locator LatLonToGrid gives for them.
TEST(GpsPosition, RoundsToMicrodegreesAndAgreesWithItsTexts)
{
    struct Case {
        double latitude, longitude;
        const char* latitudeText;
        const char* longitudeText;
        const char* locator;
    };
    const Case cases[] = {
        {33.0350000001, -96.0099999999, "33.035", "-96.01", "EM13XA"},
        {33.04166649, -96.0, "33.041666", "-96", "EM13XA"},    // a hair south of the sub-square edge
        {33.04166651, -96.0, "33.041667", "-96", "EM13XB"},    // rounds onto the north side
        {-0.0000004, 0.0000004, "0", "0", "JJ00AA"},           // rounds to zero on both axes, no "-0"
        {51.4778123456, -0.0015, "51.477812", "-0.0015", "IO91XL"},
    };
    for (const Case& c : cases) {
        const gps::Position p = gps::Position::From(c.latitude, c.longitude, 1);
        EXPECT_EQ(p.latitudeText, c.latitudeText) << c.latitude;
        EXPECT_EQ(p.longitudeText, c.longitudeText) << c.longitude;
        EXPECT_EQ(p.locator, c.locator) << c.latitude << ", " << c.longitude;
        EXPECT_DOUBLE_EQ(p.speedKmh, 3.6);
    }
}

TEST(GpsAddress, RemembersOnlyUsableAddresses)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());

    EXPECT_EQ(gps::SavedAddress().host, "localhost");
    EXPECT_EQ(gps::SavedAddress().port, 2947);
    gps::SaveAddress({QStringLiteral("gps-box.local"), 3000});
    EXPECT_EQ(gps::SavedAddress().host, "gps-box.local");
    EXPECT_EQ(gps::SavedAddress().port, 3000);
    EXPECT_THROW(gps::SaveAddress({QStringLiteral("a b"), 3000}), std::runtime_error);
    EXPECT_EQ(gps::SavedAddress().host, "gps-box.local");

    // A settings file edited by hand into something unusable gives the default.
    {
        QSettings settings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq"));
        settings.setValue(QStringLiteral("gps/host"), QStringLiteral("-oProxyCommand=x y"));
    }
    EXPECT_EQ(gps::SavedAddress().host, "localhost");
    EXPECT_EQ(gps::SavedAddress().port, 2947);
}

}  // namespace
