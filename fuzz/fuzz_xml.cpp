// Tokenizes arbitrary bytes as XML (with entities decoded, or with "&" kept
// as it is when the first byte is odd) and cuts elements out of them.
#include "core/io/XmlElementText.h"
#include "core/io/XmlTokenizer.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const bool rawAmpersand = size > 0 && (data[0] & 1) != 0;
    korvel::XmlStringSource source(text, size);
    korvel::XmlTokenizer tokenizer(&source, rawAmpersand);
    for (;;) {
        korvel::XmlToken token = tokenizer.nextToken();
        if (token == korvel::XmlToken::EndOfInput || token == korvel::XmlToken::Error) {
            break;
        }
        tokenizer.text();
        tokenizer.tagName();
        tokenizer.attributeName();
        tokenizer.textAsNumber();
    }

    korvel::XmlTextBuffer buffer(4096);
    korvel::appendXmlText(text, size, buffer);
    std::vector<korvel::XmlElementText> requests(3);
    requests[0].name = "item";
    requests[1].name = "pt";
    requests[1].noEndTag = true;
    requests[2].name = "a";
    requests[2].withAttributes = true;
    requests[2].noEndTag = true;
    requests[2].tagOnly = true;
    std::vector<korvel::XmlElementText> results;
    korvel::findXmlElementText(buffer, requests, results);
    return 0;
}
