#include "geodesy.h"

#include <cmath>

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

}  // namespace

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
    // arccos x = atan2(sqrt((1 + x)(1 - x)), x)
    const double d = Store(Atan2(Sqrt((1 + Ext(cosD)) * (1 - Ext(cosD))), cosD));

    // Coincident points, or so close that the central angle vanishes: the
    // answer is plain, and the steps below would divide 0 by 0.
    if (d == 0) return Bearing{0, 0, 0};

    const Ext sinD = std::sin(Ext(d));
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
    const double QLambda = Store(-(Ext(F) * G / 4) * std::tan(Ext(Lambda)));

    const double t = Store(std::tan((Ext(Lambda) + QLambda) / 2));

    const double Y1 = Store(Atan2(sDelta, Ext(cTheta) * t));
    const double Y2 = Store(Atan2(cDelta, Ext(sTheta) * t));

    const double alpha1 = Wrap(Store(kTwoPi + Y2 - Y1));
    const double alpha2 = Wrap(Store(kTwoPi - Y2 - Y1));

    return Bearing{Store(alpha1 / kRho), Store(alpha2 / kRho), distanceKm};
}

}  // namespace geo
