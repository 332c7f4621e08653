/*
 * Answers the sun and moon window from live state: each call reads the home label, the last result
 * or the rotator window afresh.
 */
#include "calculator/skyhost.h"

#include "astro/ui/sunmoonwindow.h"
#include "calculator/DConfig.h"
#include "calculator/currentresult.h"
#include "geo/locator.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"

namespace calculator {

std::optional<astro::NamedPlace> SkyHostWindow::Home() const
{
    const QString home = ConfigForm1 ? ConfigForm1->Label2->text() : QString();
    const geo::CheckedGrid grid = geo::CheckGrid(home.toStdString());
    if (home.isEmpty() || grid.invalid)
        return std::nullopt;
    const geo::GridPoint p = geo::GridToLatLon(grid.locator);
    // GridPoint counts longitude positive to the west, NamedPlace to the east: 75 west becomes
    // -75.
    return astro::NamedPlace{{p.latitude, -p.westLongitude, 0}, QString::fromStdString(grid.locator)};
}

std::optional<astro::NamedPlace> SkyHostWindow::ToPoint() const
{
    const CurrentResult* record = Record();
    // Last() also gives a stale result, so this point can differ from what the boxes now show.
    if (!record || !record->Last())
        return std::nullopt;
    const ResultPoint& to = record->Last()->to;
    return astro::NamedPlace{{to.latitude, to.longitude, 0}, to.locator};
}

bool SkyHostWindow::TurnAntenna(double trueAzimuth, double elevation, const QString& fromLocator)
{
    const rotator::RotatorWindow* rotor = rotator::Window();
    // Taken before the turn is ordered: the return value tells whether the rotator has elevation,
    // not whether the turn succeeded.
    const bool withElevation = rotor && rotor->IsConnected() && rotor->Range().HasElevation();
    rotator::TurnAntenna(trueAzimuth, fromLocator, {}, elevation);
    return withElevation;
}

void ShowSunAndMoon(QWidget* calculator)
{
    static SkyHostWindow host;
    astro::ShowSunMoonWindow(host, calculator);
}

}  // namespace calculator
