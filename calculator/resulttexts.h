#pragma once
// The texts of the calculator's result labels. The station table and the
// rover matrix copy them into their cells, so every caller formats through here.
#include "geo/geodesy.h"
#include "platform/numtext.h"

#include <QString>

namespace calculator {

inline QString AzimuthText(double azimuth) { return platform::DegreesText(azimuth); }

inline QString ReciprocalText(double reciprocal)
{
    return platform::FloatToFixed(reciprocal, 1) + QStringLiteral("° reciprocal");
}

inline QString KilometresText(double distanceKm) { return platform::FloatToFixed(distanceKm, 1) + QStringLiteral(" km."); }

inline QString MilesText(double distanceKm)
{
    return platform::FloatToFixed(distanceKm * geo::kMilesPerKm, 1) + QStringLiteral(" miles");
}

}  // namespace calculator
