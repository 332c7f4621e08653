#include "geodesy.h"
#include "clarke1866.h"

#include <cmath>
#include <optional>

#include <GeographicLib/Geodesic.hpp>

#include "extended.h"

namespace geo {
namespace {

using detail::Divide;
using detail::Ext;
using detail::Fail;
using detail::Sqrt;
using detail::Store;

constexpr Ext kRho = 0.017453292519943295769L;  // pi / 180
constexpr Ext kPi = 3.14159265358979323846264L;
// Extended 2*pi lies above the double nearest 2*pi, so an azimuth that rounds
// to that double stays put in the range loop and comes out as exactly 360.
constexpr Ext kTwoPi = 6.283185307179586477L;

// Angle of the point (x, y) in (-pi, pi]; the sign of a zero never matters.
inline Ext Atan2(Ext y, Ext x) {
    if (y == 0) return x < 0 ? kPi : 0;
    return std::atan2(y, x);
}

inline double Wrap(double alpha) {
    while (alpha < 0 || alpha >= kTwoPi) {
        alpha = Store(alpha >= kTwoPi ? alpha - kTwoPi : alpha + kTwoPi);
    }
    return alpha;
}

// Lines the steps cannot be trusted on (see geodesy.h): the longitude
// difference at an odd multiple of 90 degrees, and central angles beyond 170
// degrees.
constexpr double kCosLambdaBound = 1e-9;
constexpr double kFarCentralAngle = 170 * kPi / 180;
// |cos L| < 1e-9 means |tan L| > 1e9; the tangent is at hand anyway, so only
// lines past this cheaper bound pay for the cosine.
constexpr Ext kTanLambdaScreen = 1e8;

// Degrees into [0, 360); -0 and values that round up to 360 become 0.
double Direction(double degrees) {
    double x = std::fmod(degrees, 360.0);
    if (x < 0) x += 360;
    if (x >= 360) x -= 360;
    return x + 0.0;
}

// The exact geodesic on the same ellipsoid. The steps use a latitude only
// through tan(phi), so one beyond +-90 stands for the latitude 180 degrees
// away; GeographicLib wants it within range.
Bearing ExactGeodesic(double lat1, double lon1, double lat2, double lon2, const Ellipsoid& earth) {
    const double a = earth.SemiMajorAxis;
    const double f = 1 - earth.SemiMinorAxis / a;
    double s12 = 0, azi1 = 0, azi2 = 0;
    try {
        const bool isClarke = a == Clarke1866.SemiMajorAxis && earth.SemiMinorAxis == Clarke1866.SemiMinorAxis;
        std::optional<GeographicLib::Geodesic> other;
        const GeographicLib::Geodesic& geodesic = isClarke ? Clarke1866Geodesic() : other.emplace(a, f);
        geodesic.Inverse(std::remainder(lat1, 180.0), lon1, std::remainder(lat2, 180.0), lon2, s12,
                         azi1, azi2);
    } catch (const std::exception&) {
        Fail(kInvalidOperation);  // an ellipsoid GeographicLib refuses
    }
    if (!std::isfinite(s12) || !std::isfinite(azi1) || !std::isfinite(azi2)) Fail(kInvalidOperation);
    // azi2 is the forward direction at the second point; the way back is opposite.
    return Bearing{Direction(azi1), Direction(azi2 + 180), s12 / 1000};
}

}  // namespace

const GeographicLib::Geodesic& Clarke1866Geodesic()
{
    static const GeographicLib::Geodesic earth(Clarke1866.SemiMajorAxis,
                                               1 - Clarke1866.SemiMinorAxis / Clarke1866.SemiMajorAxis);
    return earth;
}

// Each statement below is one step: its arithmetic runs in Ext and its result
// is rounded into a double, which is what the due-north (exactly 360) and
// near-antipode results depend on. Do not merge steps or keep a named
// quantity in Ext across statements.
Bearing BearingDistance(double lat1, double lon1, double lat2, double lon2,
                        const Ellipsoid& earth) {
    // Non-finite input would fault in the first trigonometric call or in the
    // range loop; stop here with the same error.
    if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) ||
        !std::isfinite(lon2)) {
        Fail(kInvalidOperation);
    }
    // A longitude past +-180 names the same meridian as its remainder by 360,
    // which is exact; in radians a huge value would lose the meridian to
    // rounding (1e18 degrees came out as another place than -80).
    if (std::fabs(lon1) > 180) lon1 = std::remainder(lon1, 360.0);
    if (std::fabs(lon2) > 180) lon2 = std::remainder(lon2, 360.0);
    const double a = earth.SemiMajorAxis;
    const double b = earth.SemiMinorAxis;

    const double R = Store(Divide(b, a));
    const double f = Store(1.0L - R);

    const double phi1 = Store(lat1 * kRho);
    const double lambda1 = Store(lon1 * kRho);
    const double phi2 = Store(lat2 * kRho);
    const double lambda2 = Store(lon2 * kRho);
    const double Lambda = Store(Ext(lambda2) - lambda1);  // no reduction to +-pi

    const double beta1 = Store(std::atan(std::tan(Ext(phi1)) * R));
    const double beta2 = Store(std::atan(std::tan(Ext(phi2)) * R));

    const double thetaM = Store((Ext(beta1) + beta2) / 2);
    const double dThetaM = Store((Ext(beta2) - beta1) / 2);

    // sin and cos of one angle are computed together (sincosl); the values
    // are the same as from separate calls.
    const Ext sinThetaM = std::sin(Ext(thetaM));
    const Ext cosThetaM = std::cos(Ext(thetaM));
    const Ext sinDThetaM = std::sin(Ext(dThetaM));
    const Ext cosDThetaM = std::cos(Ext(dThetaM));
    const double sTheta = Store(sinThetaM);
    const double cTheta = Store(cosThetaM);
    const double sDelta = Store(sinDThetaM);
    const double cDelta = Store(cosDThetaM);
    const double P = Store(Ext(sTheta) * cDelta);
    const double Q = Store(Ext(sDelta) * cTheta);
    const double sLambda = Store(std::sin(Ext(Lambda) / 2));

    const double k = Store(Ext(sDelta) * sDelta +
                           Ext(sLambda) * sLambda * (Ext(cDelta) * cDelta - Ext(sTheta) * sTheta));

    const double cosD = Store(1 - 2 * Ext(k));
    // Within a hair of the antipode the steps fault (1 - 2k below -1 under the
    // square root here, 1 - k = 0 in step 9): the exact geodesic answers there,
    // as it does for the other nearly antipodal lines.
    const Ext underRoot = (1 + Ext(cosD)) * (1 - Ext(cosD));
    if (underRoot < 0) return ExactGeodesic(lat1, lon1, lat2, lon2, earth);
    // arccos x = atan2(sqrt((1 + x)(1 - x)), x)
    const double d = Store(Atan2(Sqrt(underRoot), cosD));

    // Coincident points, or so close that the central angle vanishes: the
    // answer is plain, and the steps below would divide 0 by 0.
    if (d == 0) return Bearing{0, 0, 0};

    const Ext sinD = std::sin(Ext(d));
    if (sinD == 0 || 1 - Ext(k) == 0) return ExactGeodesic(lat1, lon1, lat2, lon2, earth);
    const double T = Store(Divide(d, sinD));

    const double U = Store(Divide(2 * Ext(P) * P, 1 - Ext(k)));
    const double V = Store(Divide(2 * Ext(Q) * Q, k));

    const double X = Store(Ext(U) + V);
    const double Y = Store(Ext(U) - V);
    const double D = Store(4 * Ext(T) * T);
    const double E = Store(2 * Ext(cosD));
    const double A = Store(Ext(D) * E);
    const double B = Store(2 * Ext(D));
    const double C = Store(T - (Ext(A) - E) / 2);

    const double S = Store(a * sinD *
                           (T - (f / 4.0L) * (Ext(T) * X - Y) +
                            (Ext(f) * f / 64) * (X * (A + Ext(C) * X) - Y * (B + Ext(E) * Y) +
                                                 Ext(D) * X * Y)));
    const double distanceKm = Store(S / 1000.0L);

    const double F = Store(2 * Ext(Y) - E * (4 - Ext(X)));
    const double M = Store(32 * Ext(T) - (20 * Ext(T) - A) * X - (B + 4.0L) * Y);
    const double G = Store((f / 2.0L) * T + (Ext(f) * f / 64) * M);
    const Ext tanLambda = std::tan(Ext(Lambda));
    const double QLambda = Store(-(Ext(F) * G / 4) * tanLambda);

    const double t = Store(std::tan((Ext(Lambda) + QLambda) / 2));

    const double Y1 = Store(Atan2(sDelta, Ext(cTheta) * t));
    const double Y2 = Store(Atan2(cDelta, Ext(sTheta) * t));

    const double alpha1 = Wrap(Store(kTwoPi + Y2 - Y1));
    const double alpha2 = Wrap(Store(kTwoPi - Y2 - Y1));

    const Bearing steps{Store(alpha1 / kRho), Store(alpha2 / kRho), distanceKm};

    // The steps ran to the end; on the two kinds of line they get wrong, the
    // exact geodesic replaces their values.
    const bool quarterTurn =
        std::fabs(tanLambda) > kTanLambdaScreen && std::fabs(std::cos(Lambda)) < kCosLambdaBound;
    if (quarterTurn || d > kFarCentralAngle) return ExactGeodesic(lat1, lon1, lat2, lon2, earth);
    return steps;
}

}  // namespace geo
