// Reads outside spool files as the message import does, then the location
// or category the text carries; a file that parses writes back to the same
// bytes' meaning.
#include "geometry/LocationMessage.h"
#include "platform/MessageSpool.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto file = korvel::platform::parseSpoolFile(bytes, error);
    check(file.has_value() == error.empty());
    if (file) {
        std::string again;
        const auto reread = korvel::platform::parseSpoolFile(korvel::platform::formatSpoolFile(*file), again);
        check(reread && reread->headers == file->headers && reread->text == file->text);
    }
    error.clear();
    const auto message = korvel::platform::parseSpoolMessage(bytes, error);
    if (!message) {
        return 0;
    }
    const korvel::ReceivedLocation location = korvel::readLocationMessage(message->sender, message->text);
    check(location.sender == message->sender);
    const auto category = korvel::readCategoryMessage(message->sender, message->text);
    check(!category || category->id != 0);
    return 0;
}
