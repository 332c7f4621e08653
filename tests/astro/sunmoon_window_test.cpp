// The "Sun and Moon" window over a host of the test's own: its lines for a
// chosen moment, and the antenna turned at the sun and kept on the moon.
#include "astro/sky.h"
#include "astro/sun.h"
#include "astro/ui/sunmoonwindow.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class FakeHost : public astro::SkyHost {
public:
    std::optional<astro::NamedPlace> home, to;
    std::vector<std::pair<double, QString>> turns;
    std::vector<double> elevations;
    bool hasElevation = false;
    std::optional<astro::NamedPlace> Home() const override { return home; }
    std::optional<astro::NamedPlace> ToPoint() const override { return to; }
    bool TurnAntenna(double azimuth, double elevation, const QString& from) override
    {
        turns.emplace_back(azimuth, from);
        elevations.push_back(elevation);
        return hasElevation;
    }
};

TEST(SunMoonWindow, LinesForAChosenMoment)
{
    FakeHost host;
    host.home = astro::NamedPlace{{39.742476, -105.1786, 1830.14}, "DM79LR"};
    astro::SunMoonWindow window(host);
    window.NowBox->setChecked(false);
    // The Solar Position Algorithm's example: 2003-10-17 19:30:30 UT.
    window.MomentEdit->setDateTime(QDateTime(QDate(2003, 10, 17), QTime(19, 30, 30), Qt::UTC));
    window.Refresh();
    EXPECT_EQ(window.HomeSunLabel->text(), "DM79LR: azimuth 194.3°, elevation 39.9°");
    EXPECT_EQ(window.SunDayLabel->text(), "sunrise 10-17 13:13, sunset 10-18 00:19 UTC");
    EXPECT_EQ(window.ToSunLabel->text(), "No to-point yet (calculate one).");
    EXPECT_EQ(window.MoonWindowLabel->text(), "No to-point yet (calculate one).");
    host.to = astro::NamedPlace{{51.5, -0.1, 0}, "IO91WM"};
    window.Refresh();
    EXPECT_TRUE(window.ToMoonLabel->text().startsWith("IO91WM: azimuth ")) << window.ToMoonLabel->text().toStdString();
    EXPECT_TRUE(window.MoonWindowLabel->text().endsWith(" UTC (the next 24 hours)") ||
                window.MoonWindowLabel->text() == "no common window in the next 24 hours")
        << window.MoonWindowLabel->text().toStdString();
    host.home.reset();
    window.Refresh();
    EXPECT_EQ(window.HomeSunLabel->text(), "No home grid (Configure QTH).");
}

TEST(SunMoonWindow, TheAntennaTurnsToTheSunAndFollowsTheMoon)
{
    FakeHost host;
    const double now = double(QDateTime::currentSecsSinceEpoch());
    // Home under the sun: it stands high whatever the clock says.
    const astro::SubsolarPoint sun = astro::SubsolarPointAt(now);
    host.home = astro::NamedPlace{{sun.latitude * 0.5, sun.longitude, 0}, "HOME"};
    astro::SunMoonWindow window(host);
    window.SunButton->click();
    ASSERT_EQ(host.turns.size(), 1u);
    EXPECT_EQ(host.turns[0].second, "HOME");
    EXPECT_NEAR(std::remainder(host.turns[0].first - astro::SunAt(host.home->place, now).azimuth, 360.0), 0, 0.1);
    const auto status = [&window] { return window.StatusLabel->text(); };
    EXPECT_TRUE(status().startsWith("Turned to the sun at ")) << status().toStdString();
    // The elevation goes with the azimuth; without an elevation rotator the window says so.
    ASSERT_EQ(host.elevations.size(), 1u);
    EXPECT_NEAR(host.elevations[0], astro::SunAt(host.home->place, now).elevation, 0.1);
    EXPECT_TRUE(status().endsWith(" (the rotator has no elevation).")) << status().toStdString();
    host.hasElevation = true;
    window.SunButton->click();
    EXPECT_FALSE(status().contains("no elevation")) << status().toStdString();
    host.turns.erase(host.turns.begin() + 1, host.turns.end());

    // On the far side of the Earth the sun is down: nothing is sent.
    host.home->place = {-sun.latitude * 0.5, std::remainder(sun.longitude + 180, 360.0), 0};
    window.SunButton->click();
    EXPECT_EQ(host.turns.size(), 1u);
    EXPECT_TRUE(status().startsWith("The sun is below the horizon")) << status().toStdString();

    // Following the moon turns at once, then at the interval, until unticked.
    const astro::Equatorial moon = astro::MoonGeocentric(now);
    const astro::Equatorial solar = astro::SunGeocentric(now);
    host.home->place = {moon.declination * 0.5,
                        std::remainder(sun.longitude + moon.rightAscension - solar.rightAscension, 360.0), 0};
    window.IntervalBox->setValue(5);
    window.FollowBox->setChecked(true);
    ASSERT_EQ(host.turns.size(), 2u);
    EXPECT_NEAR(std::remainder(host.turns[1].first - astro::MoonAt(host.home->place, now).azimuth, 360.0), 0, 0.1);
    window.FollowBox->setChecked(false);
    window.MoonButton->click();
    EXPECT_EQ(host.turns.size(), 3u);
}

}  // namespace
