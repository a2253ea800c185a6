/*
 * Checks how one configured base address is read and how the addresses of the services are derived
 * from it. Reading gives an address, a refusal or neither, and an empty setting means offline
 * without being an error. The service addresses are then built from an accepted base, and they
 * stay empty when there is none.
 */
#include "content/ServiceAddress.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(ServiceBase, PlainHttpOnlyForThisMachine) {
    struct Case {
        const char* configured;
        const char* address;  // "" when offline
        bool refused;
    };
    // One trailing slash is dropped, and the scheme is matched in any case but kept as written.
    // Plain http needs the whole host to be a loopback name, so "127.0.0.1.example.org" is refused
    // although it begins like one.
    const Case cases[] = {
        {"", "", false},
        {"https://services.example.org/", "https://services.example.org", false},
        {"HTTPS://services.example.org/api", "HTTPS://services.example.org/api", false},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", false},
        {"http://localhost:1/", "http://localhost:1", false},
        {"http://[::1]:9/x", "http://[::1]:9/x", false},
        {"http://services.example.org", "", true},
        {"http://127.0.0.1.example.org/", "", true},
        {"http://user@127.0.0.1@evil.example.org/", "", true},
        {"http://localhost.example.org", "", true},
        {"ftp://127.0.0.1/", "", true},
        {"file:///etc/passwd", "", true},
        {"https://", "", true},
        {"https://host name/", "", true},
    };
    for (const Case& c : cases) {
        const ServiceBase base = readServiceBase(c.configured);
        EXPECT_EQ(base.address, c.address) << c.configured;
        EXPECT_EQ(!base.refusal.empty(), c.refused) << c.configured;
        EXPECT_EQ(base.online(), *c.address != '\0') << c.configured;
    }
}

TEST(ServiceBase, EveryServiceLiesBelowTheBase) {
    const ServiceAddresses addresses = readServiceBase("https://s.example.org/").addresses();
    EXPECT_EQ(addresses.updates, "https://s.example.org/updates/");
    EXPECT_EQ(addresses.voices, "https://s.example.org/updates/voices/");
    // Differs from the updates address by the missing slash, so the two cannot be swapped.
    EXPECT_EQ(addresses.productLists, "https://s.example.org/updates");
    EXPECT_EQ(addresses.catalogue, "https://s.example.org/otastore");
    EXPECT_EQ(addresses.search, "https://s.example.org");
    EXPECT_EQ(addresses.portugalFeed, "https://s.example.org/feeds/poi/PRT");
    EXPECT_EQ(addresses.brazilFeed, "https://s.example.org/feeds/poi/BRA");
    // The "%s" stays in the address as a place still to be filled.
    EXPECT_EQ(addresses.trafficFeeds, "https://s.example.org/feeds/traffic/%s");
    EXPECT_TRUE(readServiceBase("").addresses().trafficFeeds.empty()) << "offline: no feed either";
    EXPECT_TRUE(readServiceBase("").addresses().updates.empty()) << "offline: no address at all";
}

}  // namespace
}  // namespace korvel
