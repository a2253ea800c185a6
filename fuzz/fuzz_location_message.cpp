// Reads outside coordinate values as the receiver of a location message does,
// and checks that any position and description survive a message round trip.
#include "core/io/XmlTokenizer.h"
#include "geometry/LocationMessage.h"
#include "geometry/WorldUnits.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Returns the first attribute of this name in the whole message, whichever element holds it. An
// absent name or a tokenizer error gives an empty string, which the caller's comparison then has
// to judge.
std::string attribute(const std::string& message, const char* name) {
    korvel::XmlStringSource source(message.data(), message.size());
    korvel::XmlTokenizer tokenizer(&source);
    for (auto token = tokenizer.nextToken(); token != korvel::XmlToken::EndOfInput && token != korvel::XmlToken::Error;
         token = tokenizer.nextToken()) {
        if (token == korvel::XmlToken::Attribute && std::strcmp(tokenizer.attributeName(), name) == 0) {
            return tokenizer.text();
        }
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double degrees = korvel::parseMessageCoordinatesD(text);
    // Either the text is refused with the exact marker value or the result lies within 181
    // degrees; a NaN fails both tests and aborts.
    check(degrees == korvel::kUnparsedCoordinate || std::fabs(degrees) <= 181.0);
    float single = korvel::parseMessageCoordinates(text);
    check(single == korvel::kUnparsedCoordinate || std::fabs(single) <= 181.0f);

    if (size < 8) {
        return 0;
    }
    int32_t x = 0, y = 0;
    std::memcpy(&x, data, 4);
    std::memcpy(&y, data + 4, 4);
    // The remainder keeps the sign of x and leaves it strictly between -180 and 180 degrees, so
    // the parser's range cannot reject it on the way back.
    x %= 180 * korvel::kUnitsPerDegree;
    y %= 90 * korvel::kUnitsPerDegree;
    // The description stops at a zero byte, as a text from the screens would.
    std::string description(text.substr(8));
    description.resize(std::strlen(description.c_str()));
    auto message = korvel::buildLocationText(description, x, y);
    // A message must be built for each description except an empty one, such as input whose ninth
    // byte is zero.
    check(message.has_value() == !description.empty());
    if (!message) {
        return 0;
    }
    // The units must come back exactly, so the degrees written in the message need enough digits
    // to round to the same integer.
    check(korvel::degreesToUnitsD(korvel::parseMessageCoordinatesD(attribute(*message, "lon"))) == x);
    check(korvel::degreesToUnitsD(korvel::parseMessageCoordinatesD(attribute(*message, "lat"))) == y);
    std::string read = attribute(*message, "description");
    check(read.size() <= korvel::kLocationDescriptionBytes);
    // A long description may be cut, so what is read back need only be a prefix of the original.
    check(description.compare(0, read.size(), read) == 0);
    return 0;
}
