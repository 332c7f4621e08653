#pragma once
// Everything the "Sun and Moon" window needs of the rest of the program, in
// the shape of map/maphost.h: the window never includes calculator/; the
// calculator implements this.
#include "astro/sky.h"

#include <QString>

#include <optional>

namespace astro {

struct NamedPlace {
    Place place;
    QString locator;  // what the window names it by
};

class SkyHost {
public:
    virtual ~SkyHost() = default;
    // The home station (its grid's centre); nothing without a usable home grid.
    virtual std::optional<NamedPlace> Home() const = 0;
    // The far end of the calculator's last result; nothing before one.
    virtual std::optional<NamedPlace> ToPoint() const = 0;
    // Turns the antenna to a true azimuth, computed from `fromLocator`, and,
    // on a rotator that has elevation, to `elevation`. Answers whether the
    // elevation goes to the rotator too.
    virtual bool TurnAntenna(double trueAzimuth, double elevation, const QString& fromLocator) = 0;
};

}  // namespace astro
