/*
 * Builds the escaped copy in one pass over the bytes, asking xmlEntity about each.
 */
#include "core/text/XmlEscape.h"

namespace korvel {

const char* xmlEntity(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return nullptr;
    }
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The output is not scanned again, so an added ampersand stays single, while an input
        // already holding &lt; becomes &amp;lt;.
        const char* entity = xmlEntity(c);
        if (entity != nullptr) {
            out += entity;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace korvel
