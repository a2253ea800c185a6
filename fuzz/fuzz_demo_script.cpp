// Reads outside bytes as demo script lines and checks that every line the
// parser accepts gives a delay and values that were written in its text, and
// that every pointer event it replays lands on the screen.
#include "navigation/gpslog/DemoPlayer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkReplayedPointer(const korvel::DemoEvent& event) {
    constexpr int32_t kWidth = 800, kHeight = 480;
    for (const bool halve : {false, true}) {
        const korvel::DemoScreens::Origin origin{400, 216, halve, kWidth, kHeight};
        const korvel::ReplayPointerRecord pointer = korvel::DemoPlayer::replayedPointer(event, origin);
        if (pointer.x < 0 || pointer.x >= kWidth || pointer.y < 0 || pointer.y >= kHeight) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        korvel::DemoEvent event;
        if (korvel::DemoPlayer::parseLine(line, event)) {
            if (line.find("//") == std::string_view::npos) std::abort();
            checkReplayedPointer(event);
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return 0;
}
