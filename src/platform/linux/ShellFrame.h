// The frames companions send to the running program over its shell socket:
// an 8-byte header (type and payload length, little-endian 32-bit each) and
// at most kMaxShellPayload bytes. The program answers each accepted frame
// with a little-endian 32-bit result.
//   KorvelMsg:     4 bytes, the launch request (the message's wParam)
//   CopyData:      two zero-terminated UTF-16 texts, the sender, then the text
//   Activate:      no payload; the program comes to the front
//   ReleaseScreen: no payload; the program gives the screen up
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::platform {

enum class ShellFrameType : uint32_t {
    KorvelMsg = 1,
    CopyData = 2,
    Activate = 3,
    ReleaseScreen = 4,
};

inline constexpr size_t kShellHeaderBytes = 8;
inline constexpr size_t kShellAnswerBytes = 4;
inline constexpr uint32_t kMaxShellPayload = 16 * 1024;

struct ShellFrame {
    ShellFrameType type = ShellFrameType::Activate;
    // KorvelMsg: the launch request.
    uint32_t value = 0;
    // CopyData: the sender and the text, as UTF-8.
    std::string sender;
    std::string text;
};

// The bytes of a frame, header included.
std::string encodeShellFrame(const ShellFrame& frame);
// Reads a header; false with the reason for an unknown type or a payload
// above the cap.
bool decodeShellHeader(const uint8_t* header, ShellFrameType& type, uint32_t& length, std::string& error);
// Reads a payload of its type; false with the reason when it does not
// match the type's layout.
bool decodeShellPayload(ShellFrameType type, const uint8_t* payload, size_t length, ShellFrame& frame,
                        std::string& error);

// The sender's address: what stands between the first "<" and the next ">"
// of the sender text (to its end without ">"), or the whole text without "<".
std::string senderAddress(std::string_view sender);

}  // namespace korvel::platform
