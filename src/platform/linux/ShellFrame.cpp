/*
 * Turns shell frames into bytes and back, without doing any input or output itself. The reading
 * side works in two steps: decodeShellHeader checks the 8 header bytes and yields type and length,
 * the caller then fetches that many bytes, and decodeShellPayload checks them against the type.
 * Both steps share the little-endian word helpers with encodeShellFrame, so the byte order does
 * not depend on the machine.
 */
#include "platform/linux/ShellFrame.h"

#include "platform/linux/Utf16Text.h"

namespace korvel::platform {

namespace {

// Lowest byte first: 0x1234 is appended as 34 12 00 00.
void appendWord(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += char((value >> shift) & 0xFF);
    }
}

uint32_t wordAt(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The units of a zero-terminated UTF-16 text starting at `from`; false
// without a terminator.
bool terminatedText(const uint8_t* payload, size_t units, size_t from, size_t& count) {
    // A `from` at or past `units` skips the loop and gives false, so a sender text that ends the
    // payload leaves no room for a second text and is refused.
    for (size_t i = from; i < units; ++i) {
        if (payload[2 * i] == 0 && payload[2 * i + 1] == 0) {
            count = i - from;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string encodeShellFrame(const ShellFrame& frame) {
    std::string payload;
    switch (frame.type) {
        case ShellFrameType::KorvelMsg:
            appendWord(payload, frame.value);
            break;
        case ShellFrameType::CopyData:
            // Both terminators are written even for empty texts, because the decoder refuses a
            // payload without them.
            payload = utf8ToUtf16(frame.sender) + std::string(2, '\0') + utf8ToUtf16(frame.text) + std::string(2, '\0');
            break;
        default:
            break;
    }
    std::string out;
    appendWord(out, uint32_t(frame.type));
    appendWord(out, uint32_t(payload.size()));
    return out + payload;
}

bool decodeShellHeader(const uint8_t* header, ShellFrameType& type, uint32_t& length, std::string& error) {
    const uint32_t code = wordAt(header);
    length = wordAt(header + 4);
    // One range check covers the known types because their values run from 1 to 4 without a gap; a
    // new type must extend the range here.
    if (code < uint32_t(ShellFrameType::KorvelMsg) || code > uint32_t(ShellFrameType::ReleaseScreen)) {
        error = "unknown frame type " + std::to_string(code);
        return false;
    }
    if (length > kMaxShellPayload) {
        error = "frame of " + std::to_string(length) + " bytes exceeds the limit";
        return false;
    }
    type = ShellFrameType(code);
    return true;
}

bool decodeShellPayload(ShellFrameType type, const uint8_t* payload, size_t length, ShellFrame& frame,
                        std::string& error) {
    frame = ShellFrame{};
    frame.type = type;
    switch (type) {
        case ShellFrameType::KorvelMsg:
            if (length != 4) {
                error = "a launch request carries 4 bytes";
                return false;
            }
            frame.value = wordAt(payload);
            return true;
        case ShellFrameType::CopyData: {
            size_t senderUnits = 0, textUnits = 0;
            // The text search starts one unit past the sender's terminator and relies on
            // senderUnits set by the search before it. For "A" and "B" the 8 bytes hold 4 units:
            // senderUnits is 1, so the text starts at unit 2, byte 4.
            if (length % 2 != 0 || !terminatedText(payload, length / 2, 0, senderUnits) ||
                !terminatedText(payload, length / 2, senderUnits + 1, textUnits)) {
                error = "copied data needs two terminated UTF-16 texts";
                return false;
            }
            frame.sender = utf16ToUtf8(payload, senderUnits);
            frame.text = utf16ToUtf8(payload + 2 * (senderUnits + 1), textUnits);
            return true;
        }
        default:
            if (length != 0) {
                error = "this frame carries no payload";
                return false;
            }
            return true;
    }
}

std::string senderAddress(std::string_view sender) {
    const size_t open = sender.find('<');
    if (open == std::string_view::npos) {
        return std::string(sender);
    }
    const std::string_view rest = sender.substr(open + 1);
    return std::string(rest.substr(0, rest.find('>')));
}

}  // namespace korvel::platform
