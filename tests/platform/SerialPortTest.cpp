#include "platform/SerialPort.h"

#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>

namespace korvel::platform {
namespace {

using Clock = std::chrono::steady_clock;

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
    EXPECT_EQ(second.open(pty.path()), SerialOpenResult::kBusy);
    port.close();
    EXPECT_EQ(second.open(pty.path()), SerialOpenResult::kOpened);
}

TEST(SerialPortTest, ConfiguresRaw8N1AndRestoresTheLineOnClose) {
    test::PseudoTerminal pty;
    int observer = ::open(pty.path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(observer, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(observer, &before), 0);

    SerialPort port;
    ASSERT_EQ(port.open(pty.path()), SerialOpenResult::kOpened);
    EXPECT_FALSE(port.configure(14400));  // no such rate in termios
    ASSERT_TRUE(port.configure(4800));
    termios applied{};
    ASSERT_EQ(::tcgetattr(observer, &applied), 0);
    EXPECT_EQ(::cfgetispeed(&applied), static_cast<speed_t>(B4800));
    EXPECT_EQ(applied.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(applied.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(applied.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(applied.c_lflag & (ICANON | ECHO), 0u);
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
    port.setTimeouts({500, 3, 5});
    uint8_t buffer[64];

    auto start = Clock::now();
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);
    EXPECT_LT(millisecondsSince(start), 1000);  // 3 x 64 + 5 ms budget

    ASSERT_EQ(pty.write("$GPGGA\r\n"), 8u);
    EXPECT_EQ(port.read(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "$GPGGA");

    pty.close();
    start = Clock::now();
    EXPECT_EQ(port.read(buffer, sizeof buffer), -1);
    EXPECT_LT(millisecondsSince(start), 1000);
}

}  // namespace
}  // namespace korvel::platform
