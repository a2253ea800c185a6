// Formats from arbitrary bytes, as a language table or configuration could
// hold them: the formatter must never read an argument it was not given nor
// produce unbounded output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/SafeFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view format(reinterpret_cast<const char*>(data), size);
    std::string text = korvel::safeFormat(format, {42, "Vaduz", 2.5, 7u, 'x', -1LL});
    std::string none = korvel::safeFormat(format, {});
    // Each conversion adds at most a bounded field to what the format holds.
    if (text.size() > 1100 * (size + 1) || none.size() > size) {
        __builtin_trap();
    }
    return 0;
}
