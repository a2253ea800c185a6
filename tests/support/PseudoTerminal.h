// A pseudo-terminal pair standing in for a serial GPS receiver: the code
// under test opens path() like a serial device, the test writes into the
// other side.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace korvel::test {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return master_ >= 0; }
    // The device path of the serial side.
    const std::string& path() const { return path_; }
    // Writes what fits without waiting; answers the bytes taken.
    size_t write(std::string_view bytes);
    // Hangs up: both sides are closed.
    void close();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Plays bytes into a pseudo-terminal over and over, a small block every
// few milliseconds, until it is destroyed.
class ReceiverPlayer {
public:
    ReceiverPlayer(PseudoTerminal& terminal, std::string bytes);
    ~ReceiverPlayer();
    ReceiverPlayer(const ReceiverPlayer&) = delete;
    ReceiverPlayer& operator=(const ReceiverPlayer&) = delete;

private:
    std::atomic<bool> playing_{true};
    std::thread thread_;
};

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace korvel::test
