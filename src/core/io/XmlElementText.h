// Cuts complete elements of given names out of a text that grows while a web
// answer arrives, so that each element can be read once it is whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// A request for (name and flags) or a result of (name and the whole element
// text from "<" through its closing) findXmlElementText.
struct XmlElementText {
    std::string name;
    std::string text;
    bool found = false;
    // The element has no end tag: it closes with "/>", or with ">" when
    // tagOnly is set too.
    bool noEndTag = false;
    // The name is followed by a blank in the opening tag.
    bool withAttributes = false;
    bool tagOnly = false;
};

// A zero-terminated text of fixed capacity, allocated on first use.
struct XmlTextBuffer {
    explicit XmlTextBuffer(size_t initialCapacity) : initialCapacity(initialCapacity) {}

    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t length = 0;
    size_t initialCapacity;
};

// Appends data to the buffer; false (buffer unchanged) when data is null or
// the text would not stay below the capacity, which never grows.
bool appendXmlText(const char* data, size_t length, XmlTextBuffer& buffer);

// Moves every complete element named by a request from the buffer to
// results, in buffer order per request. Incomplete elements stay.
void findXmlElementText(XmlTextBuffer& buffer, const std::vector<XmlElementText>& requests,
                        std::vector<XmlElementText>& results);

}  // namespace korvel
