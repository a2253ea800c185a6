#include "platform/ConnectionManager.h"

#include "support/TempDir.h"
#include "support/TestMessageLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel::platform {
namespace {

using test::PostedMessage;

// A TCP listener on 127.0.0.1 that never accepts; `backlog` 0 and two
// waiting clients make it stop answering new connections.
class Listener {
public:
    explicit Listener(int backlog = 8) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, backlog);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/updates"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class ConnectionManagerTest : public ::testing::Test {
protected:
    ConnectionManagerTest() : connection(&loop, dir.path().string()) {
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        connection.setTimings(0, 2000, 200);
    }
    void defaultRoute(bool present) const {
        std::filesystem::create_directories(dir.path() / "proc/net");
        std::ofstream(dir.path() / "proc/net/route")
            << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
            << "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
            << (present ? "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" : "");
    }
    // The events posted, in order, as "code:param".
    std::vector<std::string> events() {
        std::vector<std::string> all;
        PostedMessage message;
        while (loop.next(message, 0)) {
            all.push_back(std::to_string(message.wParam) + ":" + std::to_string(message.lParam));
        }
        return all;
    }

    test::TempDir dir;
    test::TestMessageLoop loop;
    ConnectionManager connection;
};

TEST(ConnectionTargetTest, HostAndPortOfUrlsAndProxies) {
    struct Case {
        const char* url;
        const char* host;
        uint16_t port;
    };
    for (const Case& c :
         {Case{"http://updates.example.org/x?y", "updates.example.org", 80},
          Case{"https://a.example.org:8443", "a.example.org", 8443}, Case{"http://user:pw@proxy:3128/", "proxy", 3128},
          Case{"http://[::1]:81/", "::1", 81}, Case{"ftp://host/", "host", 0}}) {
        const ConnectionTarget target = connectionTarget(c.url);
        EXPECT_EQ(target.host, c.host) << c.url;
        EXPECT_EQ(target.port, c.port) << c.url;
    }
    setenv("http_proxy", "http://anna:secret@proxy.example.org:3128/", 1);
    EXPECT_EQ(proxyFor("http://x/"), "http://proxy.example.org:3128/");
    unsetenv("http_proxy");
    EXPECT_EQ(proxyFor("http://x/"), "");
}

TEST_F(ConnectionManagerTest, ConnectsOnceThenAnswersAtOnce) {
    defaultRoute(true);
    Listener listener;
    EXPECT_TRUE(connection.connect(listener.url()));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(events(), (std::vector<std::string>{"28:0", "29:1"}));
    EXPECT_TRUE(connection.connect(listener.url()));
    EXPECT_EQ(events(), std::vector<std::string>{"29:0"});
    connection.disconnect(true);
    EXPECT_EQ(events(), std::vector<std::string>{"31:0"});
}

TEST_F(ConnectionManagerTest, NoRouteOrAClosedPortFails) {
    Listener listener;
    defaultRoute(false);
    EXPECT_FALSE(connection.connect(listener.url()));
    EXPECT_EQ(events(), (std::vector<std::string>{"28:0", "30:0"}));
    EXPECT_EQ(connection.status(), ConnectionManager::kDisconnected);
    defaultRoute(true);
    std::string closed;
    {
        Listener gone;
        closed = gone.url();
    }
    EXPECT_FALSE(connection.connect(closed));
    EXPECT_EQ(events(), (std::vector<std::string>{"28:0", "30:0"}));
}

// A connect held after its notice ends only by the cancel, whenever that
// comes; a cancel that came while no connect waited (it met the answer of
// the last) does not end the next one.
TEST_F(ConnectionManagerTest, OnlyACancelWhileItWaitsEndsAConnect) {
    defaultRoute(true);
    Listener listener;
    connection.hold(true);
    bool connected = true;
    std::thread connecting([this, &connected, &listener] { connected = connection.connect(listener.url()); });
    PostedMessage notice;
    ASSERT_TRUE(loop.next(notice, 60000)) << "waited 60 s for the connecting notice, none was posted";
    EXPECT_EQ(notice.wParam, uintptr_t(kConnectionStartingEvent));
    connection.abort();
    connecting.join();
    EXPECT_FALSE(connected);
    EXPECT_EQ(events(), std::vector<std::string>{"30:0"});

    connection.hold(false);
    connection.abort();
    EXPECT_TRUE(connection.connect(listener.url()));
    EXPECT_EQ(events(), (std::vector<std::string>{"28:0", "29:1"}));
}

TEST_F(ConnectionManagerTest, AvailableOnlyWhenTheHostAnswersInTime) {
    defaultRoute(true);
    Listener listener;
    EXPECT_TRUE(connection.checkAvailable(listener.url()));
    // A listener whose queue is full lets new connections wait unanswered.
    Listener full(0);
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(std::stoi(full.url().substr(17))));
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        clients.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(connection.checkAvailable(full.url()));
    for (int fd : clients) {
        close(fd);
    }
    defaultRoute(false);
    EXPECT_FALSE(connection.checkAvailable(listener.url()));
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace korvel::platform
