// Runs every recorded receiver log through nmeadump and compares the RMC
// positions it prints with the reference decoding kept beside each log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kLogFolder = KORVEL_SOURCE_DIR "/tests/fixtures/nmea";
const char* const kNmeaDump = KORVEL_BINARY_DIR "/bin/nmeadump";
constexpr double kTolerance = 2e-6;

// Logs whose reference RMCs the receiver refuses on purpose, with the reason.
const std::map<std::string, std::string> kRefusedOnPurpose = {
    {"magellan-ec10.log", "its checksums are written in lower-case hexadecimal, which never match"},
};

struct Position {
    std::string time;  // hh:mm:ss
    std::string date;  // YYYY-MM-DD
    double lat = 0.0;
    double lon = 0.0;
    bool hasPosition = false;  // the reference reported where it puts the fix
    bool lowerCaseChecksum = false;
};

// The number after "key": in a JSON line; false when the key is absent.
bool jsonNumber(const std::string& line, const std::string& key, double& value) {
    size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) {
        return false;
    }
    value = std::strtod(line.c_str() + at + key.size() + 3, nullptr);
    return true;
}

std::string jsonText(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":\"");
    if (at == std::string::npos) {
        return {};
    }
    at += key.size() + 4;
    return line.substr(at, line.find('"', at) - at);
}

std::vector<std::string> split(const std::string& sentence) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = sentence.find(',', start)) != std::string::npos; start = comma + 1) {
        fields.push_back(sentence.substr(start, comma - start));
    }
    fields.push_back(sentence.substr(start));
    return fields;
}

// An RMC of an accepted talker with status A whose checksum holds in either
// case of hexadecimal digits (as the reference decoder takes it).
bool isValidFixRmc(std::string line, Position& out) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    static const std::set<std::string> kTalkers = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ"};
    if (line.size() < 10 || line[0] != '$' || line.compare(3, 3, "RMC") != 0 ||
        kTalkers.count(line.substr(1, 2)) == 0) {
        return false;
    }
    size_t star = line.find('*');
    if (star == std::string::npos || star + 3 > line.size()) {
        return false;
    }
    unsigned computed = 0;
    for (size_t i = 1; i < star; ++i) {
        computed ^= static_cast<unsigned char>(line[i]);
    }
    std::string digits = line.substr(star + 1, 2);
    if (computed != std::strtoul(digits.c_str(), nullptr, 16)) {
        return false;
    }
    out.lowerCaseChecksum = digits.find_first_of("abcdef") != std::string::npos;
    std::vector<std::string> f = split(line.substr(0, star));
    if (f.size() < 10 || f[2] != "A" || f[1].size() < 6 || f[9].size() != 6) {
        return false;
    }
    out.time = f[1].substr(0, 2) + ":" + f[1].substr(2, 2) + ":" + f[1].substr(4, 2);
    out.date = "20" + f[9].substr(4, 2) + "-" + f[9].substr(2, 2) + "-" + f[9].substr(0, 2);
    return true;
}

// The valid RMCs with status A of the reference, each with the position of
// the TPV report that follows it when there is one.
std::vector<Position> referenceFixes(const fs::path& check) {
    std::vector<Position> fixes;
    std::ifstream in(check);
    std::string line;
    bool waiting = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '$') {
            Position rmc;
            waiting = isValidFixRmc(line, rmc);
            if (waiting) {
                fixes.push_back(rmc);
            }
            continue;
        }
        // `waiting` means the last entry is the RMC this report belongs to.
        if (waiting && line.find("\"class\":\"TPV\"") != std::string::npos &&
            jsonNumber(line, "lat", fixes.back().lat) && jsonNumber(line, "lon", fixes.back().lon)) {
            fixes.back().hasPosition = true;
            waiting = false;
        }
    }
    return fixes;
}

std::vector<Position> dumpedRmcs(const fs::path& log, int& exitCode) {
    std::vector<Position> rmcs;
    std::string command = std::string(kNmeaDump) + " '" + log.string() + "'";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        exitCode = -1;
        return rmcs;
    }
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        std::string line = buffer;
        if (line.find("\"class\":\"RMC\"") == std::string::npos) {
            continue;
        }
        Position p;
        p.time = jsonText(line, "time");
        p.date = jsonText(line, "date");
        jsonNumber(line, "lat", p.lat);
        jsonNumber(line, "lon", p.lon);
        rmcs.push_back(p);
    }
    exitCode = pclose(out);
    return rmcs;
}

TEST(ReceiverLogTest, EveryRecordedRmcPositionMatchesTheReferenceDecoding) {
    int logs = 0;
    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(kLogFolder)) {
        if (entry.path().extension() != ".log") {
            continue;
        }
        ++logs;
        const std::string name = entry.path().filename().string();
        int exitCode = 0;
        std::vector<Position> dumped = dumpedRmcs(entry.path(), exitCode);
        ASSERT_EQ(exitCode, 0) << name;
        std::vector<Position> reference = referenceFixes(entry.path().string() + ".chk");
        bool refused = kRefusedOnPurpose.count(name) != 0;
        // One to one and in order: every reference fix is printed, and every
        // printed RMC (a fix the receiver publishes) is a reference fix.
        size_t next = 0;
        for (const Position& expected : reference) {
            if (refused && expected.lowerCaseChecksum) {
                continue;  // dropped on purpose; see kRefusedOnPurpose
            }
            ASSERT_LT(next, dumped.size())
                << name << ": the RMC of " << expected.date << " " << expected.time << " was missed";
            const Position& printed = dumped[next];
            ASSERT_TRUE(printed.time == expected.time && printed.date == expected.date)
                << name << ": printed the RMC of " << printed.date << " " << printed.time << " where the reference has "
                << expected.date << " " << expected.time;
            if (expected.hasPosition) {
                EXPECT_NEAR(printed.lat, expected.lat, kTolerance) << name << " " << expected.time;
                EXPECT_NEAR(printed.lon, expected.lon, kTolerance) << name << " " << expected.time;
                ++compared;
            }
            ++next;
        }
        EXPECT_EQ(next, dumped.size()) << name << ": the RMC of " << dumped[std::min(next, dumped.size() - 1)].date
                                       << " " << dumped[std::min(next, dumped.size() - 1)].time
                                       << " is printed but has no reference fix";
    }
    EXPECT_GT(logs, 30);
    EXPECT_GT(compared, 200u);
}

TEST(ReceiverLogTest, NmeaDumpExitCodes) {
    std::string missing = std::string(kNmeaDump) + " /nonexistent/gps.log 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
    std::string folder = std::string(kNmeaDump) + " " + kLogFolder + " 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(folder.c_str())), 1);
    // A text that is no receiver log, and a log whose lines cannot be written.
    std::string notALog =
        std::string(kNmeaDump) + " " + KORVEL_SOURCE_DIR "/README.md 2>&1 | grep -q 'holds no NMEA sentence'";
    EXPECT_EQ(WEXITSTATUS(std::system(notALog.c_str())), 0);
    std::string noText = std::string(kNmeaDump) + " " + KORVEL_SOURCE_DIR "/README.md 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(noText.c_str())), 1);
    std::string full = std::string(kNmeaDump) + " " + kLogFolder + "/bt451.log >/dev/full 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(full.c_str())), 1);
    std::string usage = std::string(kNmeaDump) + " 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
    std::string stdinInput = "printf '$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\\r\\n' | " +
                             std::string(kNmeaDump) + " - | grep -q '\"class\":\"RMC\".*\"lat\":48.1173000'";
    EXPECT_EQ(WEXITSTATUS(std::system(stdinInput.c_str())), 0);
}

}  // namespace
