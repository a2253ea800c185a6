/*
 * Builds each table once, on first use, and turns a length or time into a code by searching the
 * rising values for the nearest.
 */
#include "RouteTables.h"

#include <algorithm>
#include <cmath>

namespace korvel::osm2map {
namespace {

// exact values 0 .. exactCount - 1, then a geometric run up to `largest`.
std::vector<uint32_t> makeTable(int codes, int exactCount, double largest) {
    std::vector<uint32_t> table;
    for (int code = 0; code < exactCount; ++code) {
        table.push_back(static_cast<uint32_t>(code));
    }
    const int steps = codes - exactCount;
    // Chosen so that the run starts at `exactCount` and its last step reaches `largest`: for
    // lengths, code 32 is 32 and code 127 is 65535.
    const double ratio = std::pow(largest / exactCount, 1.0 / (steps - 1));
    for (int i = 0; i < steps; ++i) {
        const auto value = static_cast<uint32_t>(std::lround(exactCount * std::pow(ratio, i)));
        // Keeps the table strictly rising, as the binary search needs.
        table.push_back(std::max(value, table.back() + 1));
    }
    return table;
}

uint8_t nearestCode(const std::vector<uint32_t>& table, double value) {
    // Written as a negation so that NaN gets code 0 too.
    if (!(value > 0)) {
        return 0;
    }
    const auto above = std::lower_bound(table.begin(), table.end(), value);
    if (above == table.end()) {
        return static_cast<uint8_t>(table.size() - 1);
    }
    // A tie goes to the higher code: between 32 and 35, 33 gives 32 but 33.5 gives 35.
    if (above != table.begin() && value - *(above - 1) < *above - value) {
        return static_cast<uint8_t>(above - 1 - table.begin());
    }
    return static_cast<uint8_t>(above - table.begin());
}

}  // namespace

const std::vector<uint32_t>& lengthTable() {
    static const std::vector<uint32_t> table = makeTable(kLengthCodes, 32, 65535);
    return table;
}

const std::vector<uint32_t>& timeTable() {
    static const std::vector<uint32_t> table = makeTable(kTimeCodes, 64, 36000);
    return table;
}

uint8_t lengthCode(double metres) {
    return nearestCode(lengthTable(), metres);
}

uint8_t timeCode(double seconds) {
    return nearestCode(timeTable(), seconds);
}

}  // namespace korvel::osm2map
