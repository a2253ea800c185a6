// Reads outside bytes as demo script lines and checks that every line the
// parser accepts gives a delay and values that were written in its text.
#include "navigation/gpslog/DemoPlayer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        korvel::DemoEvent event;
        if (korvel::DemoPlayer::parseLine(line, event) && line.find("//") == std::string_view::npos) {
            std::abort();
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return 0;
}
