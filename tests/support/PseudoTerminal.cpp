/*
 * Opens a pseudo-terminal pair and feeds its master side, either by single writes or from a thread
 * that repeats a block of bytes. The player keeps only a reference to the terminal, which must
 * outlive it.
 */
#include "support/PseudoTerminal.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <sstream>

namespace korvel::test {

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    close();
}

size_t PseudoTerminal::write(std::string_view bytes) {
    if (master_ < 0) {
        return 0;
    }
    // The master is non-blocking, so a full buffer gives a short count or an error, and the error
    // is answered as 0.
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Resetting each descriptor to -1 makes a second call, such as the destructor's, do nothing.
void PseudoTerminal::close() {
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

ReceiverPlayer::ReceiverPlayer(PseudoTerminal& terminal, std::string bytes)
    : thread_([this, &terminal, bytes = std::move(bytes)] {
          constexpr size_t kBlock = 64;
          size_t at = 0;
          while (playing_ && !bytes.empty()) {
              // Advances only by what was taken, so refused bytes are tried again. With 150 bytes
              // the blocks are 64, 64 and 22, then it starts over.
              at += terminal.write(std::string_view(bytes).substr(at, kBlock));
              if (at >= bytes.size()) {
                  at = 0;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
      }) {}

ReceiverPlayer::~ReceiverPlayer() {
    // The flag must fall before the join, or the loop would not end.
    playing_ = false;
    thread_.join();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace korvel::test
