// Forward Universal Transverse Mercator projection on the WGS 84 ellipsoid:
// degrees to easting and northing in metres of the zone in use. The raster
// imagery layer uses it to lay tiles cut in UTM grid coordinates.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace korvel {

class UtmProjection {
public:
    // Zone codes: 100 no zone, 101..160 zones 1..60 north, 201..260 south.
    static constexpr int32_t kNoZone = 100;
    // Written to both outputs for a position that cannot be projected.
    static constexpr double kErrorMarker = std::numeric_limits<double>::infinity();

    UtmProjection();
    virtual ~UtmProjection();
    UtmProjection(const UtmProjection&) = delete;
    UtmProjection& operator=(const UtmProjection&) = delete;

    // Recomputes the parameters of zone 1..60 in the given hemisphere.
    void setZone(int zone, bool south);
    // Switches to a zone code when it differs and is valid; answers the code
    // in force afterwards.
    int32_t selectZone(int32_t zoneCode);
    // The zone code of the six-degree zone and hemisphere that hold a
    // position (the equator counts as north, 180 degrees east as zone 60).
    static int32_t zoneCodeAt(double longitude, double latitude);
    void degreesToGrid(double longitude, double latitude, double& easting, double& northing) const;

    int32_t zoneCode() const { return zoneCode_; }
    double centralMeridian() const { return centralMeridian_; }
    double falseNorthing() const { return falseNorthing_; }

private:
    // Coefficients of the meridian-arc series for one e^2.
    struct MeridianSeries {
        int32_t nb = 0;  // number of coefficients minus one
        double es = 0;   // the e^2 it was made for
        double E = 0;    // the factor of the latitude
        std::vector<double> b;
    };

    static std::unique_ptr<MeridianSeries> buildSeries(double es);
    double meridianArc(double phi, double sn, double cs) const;

    double semiMajorAxis_ = 6378137.0;  // WGS 84, e = 0.0818191913305
    double eccentricitySquared_ = 0.006694380069976967;
    double centralMeridian_ = -0.15707963267948966;  // zone 29 until a zone is set
    double originLatitude_ = 0.0;
    double falseEasting_ = 500000.0;
    double falseNorthing_ = 0.0;
    double scaleFactor_ = 0.9996;
    double fromMetre_ = 1.0;
    double secondEccentricitySquared_ = 0.006739496823191814;
    double originMeridianArc_ = 0.0;
    std::unique_ptr<MeridianSeries> meridianSeries_;
    int32_t zoneCode_ = kNoZone;
};

}  // namespace korvel
