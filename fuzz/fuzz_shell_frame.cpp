// Reads frames of the shell socket as the program does from a peer, and
// checks that every frame it accepts is written back to the same bytes.
#include "platform/linux/ShellFrame.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvel::platform;
    if (size < kShellHeaderBytes) {
        return 0;
    }
    ShellFrameType type{};
    uint32_t length = 0;
    std::string error;
    if (!decodeShellHeader(data, type, length, error) || length > size - kShellHeaderBytes) {
        return 0;
    }
    ShellFrame frame;
    if (!decodeShellPayload(type, data + kShellHeaderBytes, length, frame, error)) {
        return 0;
    }
    // Texts with replaced characters read back as written, not as sent.
    const std::string bytes = encodeShellFrame(frame);
    ShellFrame again;
    if (!decodeShellHeader(reinterpret_cast<const uint8_t*>(bytes.data()), type, length, error) ||
        !decodeShellPayload(type, reinterpret_cast<const uint8_t*>(bytes.data()) + kShellHeaderBytes, length, again,
                            error) ||
        again.sender != frame.sender || again.text != frame.text || again.value != frame.value) {
        std::abort();
    }
    return 0;
}
