/*
 * Projects degrees to UTM easting and northing with a series expansion around the central meridian
 * of the zone in use. selectZone or setZone must run first: they build the meridian-arc
 * coefficients and zone constants that degreesToGrid reads, and until then it writes kErrorMarker.
 * Angles are in radians and lengths in units of the semi-major axis until the last step, which
 * scales to metres and adds the false origin.
 */
#include "geometry/UtmProjection.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansPerHalfZone = 0.10471975511965977;  // pi / 30

}  // namespace

UtmProjection::UtmProjection() = default;
UtmProjection::~UtmProjection() = default;

std::unique_ptr<UtmProjection::MeridianSeries> UtmProjection::buildSeries(double es) {
    constexpr int kMaxTerms = 20;
    double E[kMaxTerms] = {};
    double ens = es, numf = 1, twoNMinusOne = 1, denfi = 1, denf = 1, twon = 4;
    double Es = 1, El = 1;
    int i = 1;
    // Each pass subtracts the next power of e^2 from Es, starting with es / 4, and the loop ends
    // once a term no longer changes the double. The term at index i is then negligible, so indices
    // 0..i - 1 are kept.
    for (; i < kMaxTerms; ++i) {
        numf *= twoNMinusOne * twoNMinusOne;
        double den = twon * denf * denf * twoNMinusOne;
        E[i] = numf / den * ens;
        Es -= E[i];
        ens *= es;
        twon *= 4;
        denfi += 1;
        denf *= denfi;
        twoNMinusOne += 2;
        if (Es == El) {
            break;
        }
        El = Es;
    }
    auto series = std::make_unique<MeridianSeries>();
    series->nb = i - 1;
    series->es = es;
    series->E = Es;
    series->b.resize(static_cast<size_t>(i));
    double r = 1 - Es;
    series->b[0] = r;
    double numfi = 2, oddDenominator = 3;
    numf = denf = 1;
    // r is what remains of 1 - Es after the first j terms, weighted by (2 * 4 * ...) / (3 * 5 *
    // ...); b[1] is thus (b[0] - E[1]) * 2 / 3.
    for (int j = 1; j < i; ++j) {
        r -= E[j];
        numf *= numfi;
        denf *= oddDenominator;
        series->b[j] = r * numf / denf;
        numfi += 2;
        oddDenominator += 2;
    }
    return series;
}

// Distance from the equator to phi along the meridian, for a semi-major axis of 1. The caller
// passes the sine and cosine of phi, and meridianSeries_ must exist. The loop evaluates the
// polynomial in sn2 by Horner's scheme, from the highest coefficient down.
double UtmProjection::meridianArc(double phi, double sn, double cs) const {
    const MeridianSeries& s = *meridianSeries_;
    double sn2 = sn * sn;
    double sum = s.b[s.nb];
    for (int i = s.nb; i > 0; --i) {
        sum = s.b[i - 1] + sn2 * sum;
    }
    return phi * s.E - s.es * sn * cs / std::sqrt(1.0 - s.es * sn2) + sn * cs * sum;
}

void UtmProjection::setZone(int zone, bool south) {
    // The program always works on the ellipsoid (e^2 is never 0).
    meridianSeries_ = buildSeries(eccentricitySquared_);
    originMeridianArc_ = meridianArc(originLatitude_, std::sin(originLatitude_), std::cos(originLatitude_));
    secondEccentricitySquared_ = eccentricitySquared_ / (1.0 - eccentricitySquared_);
    // The southern offset keeps northings positive below the equator.
    falseNorthing_ = south ? 10000000.0 : 0.0;
    falseEasting_ = 500000.0;
    // Middle of the six-degree zone: zone 31 gives 30.5 * 6 - 180 = 3 degrees east.
    centralMeridian_ = (zone - 1 + 0.5) * kRadiansPerHalfZone - kPi;
    originLatitude_ = 0.0;
    scaleFactor_ = 0.9996;
}

int32_t UtmProjection::selectZone(int32_t zoneCode) {
    // An unchanged code skips rebuilding the series. A code outside both ranges, kNoZone included,
    // leaves the zone in force; 231 selects zone 31 south.
    if (zoneCode != zoneCode_) {
        if (zoneCode >= 101 && zoneCode <= 160) {
            setZone(zoneCode - 100, false);
            zoneCode_ = zoneCode;
        } else if (zoneCode >= 201 && zoneCode <= 260) {
            setZone(zoneCode - 200, true);
            zoneCode_ = zoneCode;
        }
    }
    return zoneCode_;
}

int32_t UtmProjection::zoneCodeAt(double longitude, double latitude) {
    // Longitude 3 gives floor(183 / 6) + 1 = 31; 180 would give 61, which the clamp brings back to
    // 60.
    const int zone = std::clamp(int(std::floor((longitude + 180.0) / 6.0)) + 1, 1, 60);
    return (latitude < 0 ? 200 : 100) + zone;
}

void UtmProjection::degreesToGrid(double longitude, double latitude, double& easting, double& northing) const {
    double lambda = longitude * kDegreesToRadians;
    double phi = latitude * kDegreesToRadians;
    // Without a zone there is no series yet: treat it as unprojectable.
    if (!meridianSeries_ || !(std::fabs(phi) - kHalfPi <= 1e-12) || !(std::fabs(lambda) <= 10.0)) {
        easting = northing = kErrorMarker;
        return;
    }
    // Latitudes that rounding put a hair off a pole are snapped onto it.
    if (std::fabs(std::fabs(phi) - kHalfPi) <= 1e-12) {
        phi = phi < 0 ? -kHalfPi : kHalfPi;
    }
    lambda -= centralMeridian_;
    // Brings the difference from the central meridian back into a half turn either way: longitude
    // 179 in zone 1 (centre -177) is 356 degrees off and becomes -4.
    if (std::fabs(lambda / kPi) - 1.0 > 1e-14) {
        double f = (lambda / kPi + 1.0) / 2.0;
        lambda = (f - std::floor(f) - 0.5) * 6.283185307179586;
    }

    double sn = std::sin(phi);
    double cs = std::cos(phi);
    // The squared tangent is set to 0 next to the poles, where the division by cs would blow up.
    double t = std::fabs(cs) > 1e-10 ? (sn / cs) * (sn / cs) : 0.0;
    double A = cs * lambda;
    // als must be taken before A is divided by the root on the next line; both series expect the
    // undivided square.
    double als = A * A;
    A /= std::sqrt(1.0 - eccentricitySquared_ * sn * sn);
    double n = secondEccentricitySquared_ * cs * cs;
    double k0 = scaleFactor_;

    double x = k0 * A *
               (1.0 + als / 6.0 *
                          (1.0 - t + n +
                           als / 20.0 *
                               (5.0 + t * (t - 18.0) + n * (14.0 - 58.0 * t) +
                                als / 42.0 * (61.0 + t * (t * (179.0 - t) - 479.0)))));
    double y = k0 * (meridianArc(phi, sn, cs) - originMeridianArc_ +
                     sn * A * lambda / 2.0 *
                         (1.0 + als / 12.0 *
                                    (5.0 - t + n * (9.0 + 4.0 * n) +
                                     als / 30.0 *
                                         (61.0 + t * (t - 58.0) + n * (270.0 - 330.0 * t) +
                                          als / 56.0 * (1385.0 + t * (t * (543.0 - t) - 3111.0))))));
    easting = fromMetre_ * (semiMajorAxis_ * x + falseEasting_);
    northing = fromMetre_ * (semiMajorAxis_ * y + falseNorthing_);
}

}  // namespace korvel
