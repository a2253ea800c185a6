/*
 * Tests a serial port on two kinds of partner: a pseudo-terminal, and a TCP listener on the
 * loopback reached through a path that begins with "gpsd:". The usual order is open, configure,
 * setTimeouts, then read. A read gives the number of bytes received, 0 when the time ran out in
 * silence, and -1 once the other side is gone. The two partners share these rules, so a caller
 * reads both in the same way.
 */
#include "platform/SerialPort.h"

#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <string>

namespace korvel::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Measures on the steady clock, so a change of the system time during a test cannot distort the
// result. Fractions of a millisecond are cut off.
int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(SerialPortTest, OpenReportsMissingBusyAndNonTerminalDevices) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    test::TempDir dir;
    SerialPort port;
    EXPECT_EQ(port.open(dir.file("ttyUSB9")), SerialOpenResult::kNotFound);
    EXPECT_EQ(port.open(dir.write("plain", "x")), SerialOpenResult::kNotATerminal);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(port.open(pty.path()), SerialOpenResult::kOpened);
    SerialPort second;
    // Both ports belong to this one process, so the busy check has to work between two opens of
    // the same process. The refused object stays usable and opens the line once the first port
    // lets go.
    EXPECT_EQ(second.open(pty.path()), SerialOpenResult::kBusy);
    port.close();
    EXPECT_EQ(second.open(pty.path()), SerialOpenResult::kOpened);
}

TEST(SerialPortTest, ConfiguresRaw8N1AndRestoresTheLineOnClose) {
    test::PseudoTerminal pty;
    // Terminal settings belong to the device, not to a descriptor, so this second descriptor sees
    // what the port sets and restores. O_NOCTTY keeps the line from becoming the controlling
    // terminal, and O_NONBLOCK keeps the open from waiting for a carrier.
    int observer = ::open(pty.path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(observer, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(observer, &before), 0);

    SerialPort port;
    ASSERT_EQ(port.open(pty.path()), SerialOpenResult::kOpened);
    EXPECT_FALSE(port.configure(14400));  // no such rate in termios
    // The refused rate above must leave the port open and still ready to be configured.
    ASSERT_TRUE(port.configure(4800));
    termios applied{};
    ASSERT_EQ(::tcgetattr(observer, &applied), 0);
    EXPECT_EQ(::cfgetispeed(&applied), static_cast<speed_t>(B4800));
    // CSIZE is a mask over several bits, so the whole field is compared with CS8; testing for a
    // single set bit would not do.
    EXPECT_EQ(applied.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(applied.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(applied.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // With ICANON on, input would be held back until a line end; with ECHO on, received bytes
    // would be sent back to the device.
    EXPECT_EQ(applied.c_lflag & (ICANON | ECHO), 0u);
    // IXON and IXOFF would take two byte values out of the data for flow control, and ICRNL would
    // turn each carriage return into a line feed.
    EXPECT_EQ(applied.c_iflag & (IXON | IXOFF | ICRNL), 0u);

    port.close();
    termios after{};
    ASSERT_EQ(::tcgetattr(observer, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    ::close(observer);
}

TEST(SerialPortTest, ReadsWithinItsTimeOutsAndReportsAHangUp) {
    test::PseudoTerminal pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.path()), SerialOpenResult::kOpened);
    ASSERT_TRUE(port.configure(4800));
    // For the 64 bytes asked for below, the last two numbers give 3 x 64 + 5 = 197 ms. The limit
    // of 1000 ms leaves room for a slow machine.
    port.setTimeouts({500, 3, 5});
    uint8_t buffer[64];

    auto start = Clock::now();
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);
    EXPECT_LT(millisecondsSince(start), 1000);  // 3 x 64 + 5 ms budget

    ASSERT_EQ(pty.write("$GPGGA\r\n"), 8u);
    // Six characters plus CR and LF make 8, so the carriage return came through and a partly
    // filled buffer is a normal result.
    EXPECT_EQ(port.read(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "$GPGGA");

    // Closing the pseudo-terminal's side hangs up the line. The read must then answer -1 and not
    // 0, or a lost device would look like a silent one.
    pty.close();
    start = Clock::now();
    EXPECT_EQ(port.read(buffer, sizeof buffer), -1);
    EXPECT_LT(millisecondsSince(start), 1000);
}

// A stand-in for the system's GPS service: a listener on the loopback.
class FakeGpsService {
public:
    // The port number is left at 0 in the address, so the system picks a free one and getsockname
    // reads it back. If any step fails, port_ stays 0, which the test checks before going on.
    FakeGpsService() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 1) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    // Both descriptors are set to -1 when closed early, so nothing is closed twice here.
    ~FakeGpsService() {
        if (client_ >= 0) ::close(client_);
        stop();
    }
    std::string path() const { return "gpsd:127.0.0.1:" + std::to_string(port_); }
    // Takes the program's connection and answers its request.
    std::string accept() {
        // Blocks until a client connects. The system completes connections to a listening socket
        // by itself, so the port's open can return before this is called.
        client_ = ::accept(listener_, nullptr, nullptr);
        char request[128] = {};
        const ssize_t n = client_ >= 0 ? ::recv(client_, request, sizeof request - 1, 0) : -1;
        return n > 0 ? std::string(request, size_t(n)) : std::string();
    }
    // MSG_NOSIGNAL turns a send to a closed connection into an error; without it SIGPIPE would end
    // the test program.
    void send(const std::string& text) { ::send(client_, text.data(), text.size(), MSG_NOSIGNAL); }
    void hangUp() {
        ::close(client_);
        client_ = -1;
    }
    void stop() {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }
    uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};

// The service's NMEA sentences arrive as a line's; its status lines (JSON
// objects, even split over two reads) never do.
TEST(SerialPortTest, TheGpsServiceGivesItsSentencesWithoutItsStatusLines) {
    FakeGpsService service;
    ASSERT_NE(service.port(), 0);
    SerialPort port;
    ASSERT_EQ(port.open(service.path()), SerialOpenResult::kOpened);
    EXPECT_EQ(service.accept(), "?WATCH={\"enable\":true,\"nmea\":true};\n");
    ASSERT_TRUE(port.configure(4800));
    port.setTimeouts({200, 3, 5});
    // The second status object is cut inside its name: "DEV" ends this send and "ICES" begins the
    // next. The filter therefore has to remember between reads that it is inside a status line.
    service.send("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n$GPGGA,1*00\r\n{\"class\":\"DEV");
    service.send("ICES\"}\r\n$GPRMC,2*00\r\n");
    std::string received;
    uint8_t buffer[256];
    // Each sentence is 13 bytes with its CR and LF, so both make 26. A read may give 0 without
    // failing, hence the loop, and the limit of 20 reads ends the test if bytes stay away.
    for (int i = 0; i < 20 && received.size() < 26; ++i) {
        const int n = port.read(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        received.append(reinterpret_cast<char*>(buffer), size_t(n));
    }
    EXPECT_EQ(received, "$GPGGA,1*00\r\n$GPRMC,2*00\r\n");
    service.hangUp();
    EXPECT_EQ(port.read(buffer, sizeof buffer), -1);
}

TEST(SerialPortTest, AnAbsentOrMistypedGpsServiceIsNotFound) {
    // Listening first and then stopping gives a well-formed path with a port number on which
    // nobody listens any more.
    FakeGpsService closed;
    const std::string closedPath = closed.path();
    closed.stop();
    SerialPort port;
    for (const std::string& path : {closedPath, std::string("gpsd:localhost:2947"), std::string("gpsd:127.0.0.1:0"),
                                    std::string("gpsd:127.0.0.1:29x"), std::string("gpsd:")}) {
        EXPECT_EQ(port.open(path), SerialOpenResult::kNotFound) << path;
        EXPECT_FALSE(port.isOpen()) << path;
    }
}

}  // namespace
}  // namespace korvel::platform
