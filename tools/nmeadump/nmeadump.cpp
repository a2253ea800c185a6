// Feeds a recording of NMEA bytes through the receiver the serial GPS
// source uses and prints, one JSON object per line, each RMC sentence the
// parser accepts ("class":"RMC") and each publication of the fix ("class":"FIX").
#include "geometry/MapPoint.h"
#include "geometry/WorldUnits.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "usage/ToolUsage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace korvel {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;

const char kUsage[] =
    "usage: nmeadump FILE   (- reads standard input)\n"
    "  feeds a receiver's NMEA recording through the receiver and prints one JSON object a line:\n"
    "  each RMC sentence it accepts (\"class\":\"RMC\") and each fix it publishes (\"class\":\"FIX\")\n";

// Position fields from world units, 7 decimals of a degree.
std::string degrees(const char* name, int32_t units) {
    char text[48];
    std::snprintf(text, sizeof text, ",\"%s\":%.7f", name, unitsToDegreesD(units));
    return text;
}

class FixPrinter : public GpsFixListener {
public:
    void recordFix(const GpsFix& fix) override {
        std::string position;
        if (fix.latitude != kUnsetCoordinate && fix.longitude != kUnsetCoordinate) {
            position = degrees("lat", fix.latitude) + degrees("lon", fix.longitude);
        }
        std::printf(
            "{\"class\":\"FIX\",\"quality\":%d%s,\"speed_kmh\":%.3f,\"heading\":%d,\"sats\":%d,\"hdop\":%.2f}\n",
            fix.quality, position.c_str(), static_cast<double>(fix.speedKmh), fix.heading, fix.satellitesUsed,
            fix.hdop);
    }
};

// Prints each accepted RMC before the fix it gives is published.
class DumpingReceiver : public NmeaReceiver {
public:
    using NmeaReceiver::NmeaReceiver;

    void onFix() override {
        const GpsFix& f = *fix();
        std::printf(
            "{\"class\":\"RMC\",\"time\":\"%02d:%02d:%02d\",\"date\":\"%04d-%02d-%02d\"%s%s,"
            "\"speed_kmh\":%.3f,\"heading\":%d}\n",
            f.hour, f.minute, f.second, f.year, f.month, f.day, degrees("lat", f.rawLatitude).c_str(),
            degrees("lon", f.rawLongitude).c_str(), static_cast<double>(f.rawSpeedKmh), f.rawHeading);
        NmeaReceiver::onFix();
    }
};

int dump(std::FILE* in, const char* name) {
    GpsFix fix;
    FixPrinter printer;
    fix.addListener(&printer);
    DumpingReceiver receiver(&fix);
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        receiver.feed(std::string_view(buffer, n));
    }
    if (std::ferror(in)) {
        std::fprintf(stderr, "nmeadump: cannot read %s: %s\n", name, std::strerror(errno));
        return kExitUnreadable;
    }
    // Lines lost to a full disk or a closed pipe show only in the flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "nmeadump: cannot write standard output: %s\n", std::strerror(errno));
        return kExitUnreadable;
    }
    // A file without one sentence the receiver reads is no receiver log.
    if (receiver.sentencesRead() == 0) {
        std::fprintf(stderr, "nmeadump: %s holds no NMEA sentence\n", name);
        return kExitUnreadable;
    }
    return kExitOk;
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(korvel::kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty())
        return usageError("nmeadump", unknown, korvel::kUsage);
    if (argc != 2) return usageError("nmeadump", argc < 2 ? "no file given" : "too many arguments", korvel::kUsage);
    if (std::strcmp(argv[1], "-") == 0) {
        return korvel::dump(stdin, "standard input");
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "nmeadump: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return korvel::kExitUnreadable;
    }
    int result = korvel::dump(in, argv[1]);
    std::fclose(in);
    return result;
}
