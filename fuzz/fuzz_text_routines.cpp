// The text routines that read outside texts (map names, settings, language
// and web data) over arbitrary bytes, invalid UTF-8 included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/Base64.h"
#include "core/text/TextFold.h"
#include "core/text/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view half = text.substr(0, size / 2);
    std::string_view rest = text.substr(size / 2);

    // Folding never lengthens a text.
    if (korvel::foldText(text).size() > size) __builtin_trap();
    korvel::utf8Transcode(text);
    korvel::utf8Normalize(text);
    korvel::escapeSqlQuotes(text);
    // Each character takes at least one byte, so the count can't exceed the byte count, even for
    // invalid UTF-8.
    if (korvel::utf8CharCount(text) > int(size)) __builtin_trap();
    int prefix = korvel::foldedCompare(half, rest);
    // The two routines must agree one way: halves that fold equal must compare as 0. The reverse
    // is not checked here.
    if (korvel::foldedEquals(half, rest) && prefix != 0) __builtin_trap();
    // The limit runs from -1 (size 7) to 5 (size 13), so negative and zero limits are tried too.
    korvel::foldedCompareN(half, rest, int(size % 7) - 1);
    korvel::accentFoldedEquals(half, rest);

    uint16_t length = 0;
    korvel::decodeUtf8Char(text, &length);
    if (length > size) __builtin_trap();
    int count = 0;
    korvel::stringToDouble(text, &count);
    if (count < 0 || size_t(count) > size) __builtin_trap();
    korvel::base64Decode(text);
    korvel::urlEscape(text);
    // For inputs of 0 or 1 byte the first half is empty, so this also calls it with an empty
    // search text.
    korvel::replaceAll(text, half.substr(0, 3), rest.substr(0, 2));
    return 0;
}
