/*
 * Gathers arriving text in one buffer and cuts whole elements out of it by plain substring search,
 * without parsing the XML. A caller appends each piece and then searches; whatever is still
 * incomplete stays for the next round, and each removal frees room for later pieces. Both
 * functions keep the text zero-terminated at its length.
 */
#include "core/io/XmlElementText.h"

#include <cstring>
#include <new>
#include <string_view>

namespace korvel {

bool appendXmlText(const char* data, size_t length, XmlTextBuffer& buffer) {
    if (data == nullptr) {
        return false;
    }
    if (!buffer.data) {
        if (buffer.initialCapacity == 0) {
            return false;
        }
        buffer.data.reset(new (std::nothrow) char[buffer.initialCapacity]);
        if (!buffer.data) {
            return false;
        }
        buffer.capacity = buffer.initialCapacity;
        buffer.length = 0;
        buffer.data[0] = 0;
    }
    // The strict bound leaves one byte for the terminating zero: a capacity of 8 takes 7
    // characters in all, and an eighth is refused.
    if (length >= buffer.capacity - buffer.length) {
        return false;
    }
    std::memcpy(buffer.data.get() + buffer.length, data, length);
    buffer.length += length;
    buffer.data[buffer.length] = 0;
    return true;
}

namespace {

std::string closingPattern(const XmlElementText& request) {
    if (!request.noEndTag) {
        return "</" + request.name + ">";
    }
    return request.tagOnly ? ">" : "/>";
}

}  // namespace

void findXmlElementText(XmlTextBuffer& buffer, const std::vector<XmlElementText>& requests,
                        std::vector<XmlElementText>& results) {
    if (!buffer.data) {
        return;
    }
    for (const XmlElementText& request : requests) {
        const std::string opening = "<" + request.name + (request.withAttributes ? " " : "");
        const std::string closing = closingPattern(request);
        for (;;) {
            // Made anew each round, since the removal below shifts the text and shortens it.
            std::string_view text(buffer.data.get(), buffer.length);
            size_t start = text.find(opening);
            if (start == std::string_view::npos) {
                break;
            }
            size_t close = text.find(closing, start);
            if (close == std::string_view::npos) {
                break;
            }
            size_t end = close + closing.size();
            XmlElementText element;
            element.name = request.name;
            element.text.assign(text.substr(start, end - start));
            element.found = true;
            element.withAttributes = true;
            element.tagOnly = request.tagOnly;
            results.push_back(std::move(element));
            // The one extra byte brings the terminating zero along. In "x<a>1</a>y" start is 1 and
            // end is 9, so 2 bytes move and the length falls from 10 to 2.
            std::memmove(buffer.data.get() + start, buffer.data.get() + end, buffer.length - end + 1);
            buffer.length -= end - start;
        }
    }
}

}  // namespace korvel
