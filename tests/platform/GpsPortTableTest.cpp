/*
 * Checks how the table of GPS ports is put together and how profile files are read. A scan numbers
 * the serial devices found in a folder, appends the extra ports from a list, and frames the result
 * with a "no port" entry and an end entry. A shared port, when configured, goes second under a
 * number of its own, so the numbers of the other ports do not move. Temporary folders stand in for
 * the device folder, which keeps the results independent of the machine.
 */
#include "platform/GpsPortTable.h"

#include "platform/PlatformProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvel::platform {
namespace {

TEST(GpsPortTableTest, ListsTheSerialDevicesInNumericOrderThenTheExtraPorts) {
    test::TempDir dev;
    // Files are created out of order, and ttyS10 would sort before ttyS2 as text. The last three
    // names look similar or unrelated and must not be listed.
    for (const char* name : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB0", "ttyACM1", "rfcomm0", "ttySX", "tty5", "console"}) {
        dev.write(name, "");
    }
    // The extra ports are separated by colons, and the empty entry between the two colons must not
    // use up a port number.
    GpsPortTable table = GpsPortTable::scan(dev.path().string(), "/tmp/gps-a::/dev/rfcomm7", "");
    struct Expected {
        int32_t port;
        bool bluetooth;
        std::string name;
    };
    // Port numbers count positions from 1 and do not follow the device's own number: ttyS10 is
    // port 3 because two devices come before it.
    const std::vector<Expected> expected = {
        {kNoGpsPort, false, ""},   {1, false, "ttyS0"},         {2, false, "ttyS2"},  {3, false, "ttyS10"},
        {4, false, "ttyUSB0"},     {5, false, "ttyACM1"},       {6, true, "rfcomm0"}, {7, false, "/tmp/gps-a"},
        {8, true, "/dev/rfcomm7"}, {kEndOfGpsPorts, false, ""},
    };
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(table.entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const GpsPortEntry& entry = table.entries()[i];
        EXPECT_EQ(entry.port, expected[i].port) << i;
        EXPECT_EQ(entry.bluetooth, expected[i].bluetooth) << i;
        // A name with a leading slash is an extra port and is expected unchanged, as is the empty
        // path of the two framing entries. Other names lie in the scanned folder.
        if (expected[i].name.empty() || expected[i].name[0] == '/') {
            EXPECT_EQ(entry.path, expected[i].name) << i;
        } else {
            EXPECT_EQ(entry.path, (dev.path() / expected[i].name).string()) << i;
        }
    }
    EXPECT_TRUE(table.isBluetooth(6));
    EXPECT_FALSE(table.isBluetooth(1));
    // A number that is not in the table is simply not Bluetooth.
    EXPECT_FALSE(table.isBluetooth(42));
    EXPECT_EQ(table.devicePath(3), (dev.path() / "ttyS10").string());
    EXPECT_EQ(table.devicePath(0), "");
}

TEST(GpsPortTableTest, TheDeviceTableTakesTheFakeDeviceAndTheSharedPort) {
    test::TempDir root;
    root.write("dev/ttyUSB3", "");
    PlatformProfile profile;
    ASSERT_TRUE(profile.load(root.write("device.ini", "[GPS]\nDriverInterface=/dev/gpsmux\n")));
    ::setenv("KORVEL_ROOT", root.path().c_str(), 1);
    ::setenv("KORVEL_GPS_PORTS", "/dev/pts/77", 1);
    ::unsetenv("KORVEL_GPS_SHARED");
    // With KORVEL_GPS_SHARED unset, the shared port comes from DriverInterface in the profile's
    // [GPS] section.
    GpsPortTable fromProfile = GpsPortTable::scanDevice(profile);
    ::setenv("KORVEL_GPS_SHARED", "/dev/other", 1);
    // Once the variable is set, it wins over the same profile.
    GpsPortTable fromEnvironment = GpsPortTable::scanDevice(profile);
    ::unsetenv("KORVEL_ROOT");
    ::unsetenv("KORVEL_GPS_PORTS");
    ::unsetenv("KORVEL_GPS_SHARED");

    // "No port" first, the shared port second, then the device's ports.
    ASSERT_EQ(fromProfile.entries().size(), 5u);
    EXPECT_EQ(fromProfile.entries()[0].port, kNoGpsPort);
    EXPECT_EQ(fromProfile.entries()[1].port, kSharedGpsPort);
    EXPECT_EQ(fromProfile.devicePath(kSharedGpsPort), "/dev/gpsmux");
    // The device folder is looked up below KORVEL_ROOT, and its device is numbered before the one
    // from KORVEL_GPS_PORTS.
    EXPECT_EQ(fromProfile.devicePath(1), (root.path() / "dev/ttyUSB3").string());
    EXPECT_EQ(fromProfile.devicePath(2), "/dev/pts/77");
    EXPECT_EQ(fromEnvironment.devicePath(kSharedGpsPort), "/dev/other");
}

// The GPS service takes the shared port only when it is asked for.
TEST(GpsPortTableTest, TheGpsServiceIsTheSharedPortWhenAskedFor) {
    test::TempDir dev;
    dev.write("ttyS3", "");
    dev.write("ttyS5", "");
    // An empty setting leaves the shared port out and its path empty. A bare "gpsd" is completed
    // with a default host and port, while a full setting is kept as written.
    const struct {
        const char* shared;
        std::vector<int32_t> ports;
        const char* sharedPath;
    } cases[] = {
        {"", {kNoGpsPort, 1, 2, kEndOfGpsPorts}, ""},
        {"gpsd", {kNoGpsPort, kSharedGpsPort, 1, 2, kEndOfGpsPorts}, "gpsd:127.0.0.1:2947"},
        {"gpsd:10.0.0.2:3000", {kNoGpsPort, kSharedGpsPort, 1, 2, kEndOfGpsPorts}, "gpsd:10.0.0.2:3000"},
    };
    for (const auto& c : cases) {
        GpsPortTable table = GpsPortTable::scan(dev.path().string(), "", c.shared);
        std::vector<int32_t> ports;
        for (const GpsPortEntry& entry : table.entries()) ports.push_back(entry.port);
        EXPECT_EQ(ports, c.ports) << c.shared;
        EXPECT_EQ(table.devicePath(kSharedGpsPort), c.sharedPath) << c.shared;
    }
}

TEST(PlatformProfileTest, ReadsSectionsNumbersAndFlags) {
    test::TempDir dir;
    PlatformProfile profile;
    EXPECT_FALSE(profile.load(dir.file("missing.ini")));
    // Top stands before the first section and is found without a prefix; later keys are found as
    // "GPS." plus their name. Spaces around names and values are dropped, and a line without an
    // equals sign is skipped without failing the load.
    ASSERT_TRUE(profile.load(dir.write("device.ini",
                                       "; device\nTop=1\n[GPS]\n Port = 4 \nBaud=4800\n"
                                       "GpsIsBuiltIn=TRUE\nForceBT=x\n# note\nbroken line\n")));
    EXPECT_EQ(profile.number("Top", -1), 1);
    EXPECT_EQ(profile.gpsPort(), 4);
    EXPECT_EQ(profile.gpsBaudRate(), 4800);
    EXPECT_TRUE(profile.isTrue("GPS.GpsIsBuiltIn"));
    EXPECT_FALSE(profile.isTrue("GPS.UseGpsFile"));
    // The caller's fallback is returned for text that does not parse, although the key itself is
    // present.
    EXPECT_EQ(profile.number("GPS.ForceBT", 0), 0);  // not a number
    EXPECT_TRUE(profile.has("GPS.ForceBT"));
    EXPECT_EQ(profile.text("GPS.Missing"), "");
}

}  // namespace
}  // namespace korvel::platform
