// The service's answers are read token by token into a reader of their own:
// each start tag, end tag, attribute (for readers that take them) and text
// goes to the reader until the document ends or stops making sense. The
// same answer may come as text in memory or as the answer file.
#pragma once

#include "core/io/XmlFileSource.h"
#include "core/io/XmlTokenizer.h"

#include <string>
#include <string_view>

namespace korvel {

template <class Reader>
void readCommunityXml(XmlCharSource& source, Reader& reader) {
    XmlTokenizer tokenizer(&source);
    for (;;) {
        switch (tokenizer.nextToken()) {
            case XmlToken::StartTag:
                reader.startTag(tokenizer.tagName());
                break;
            case XmlToken::EndTag:
                reader.endTag(tokenizer.tagName());
                break;
            case XmlToken::Attribute:
                if constexpr (requires { reader.attribute(std::string_view(), std::string_view()); }) {
                    reader.attribute(tokenizer.attributeName(), tokenizer.text());
                }
                break;
            case XmlToken::Text:
                reader.text(tokenizer.text());
                break;
            case XmlToken::Error:
            case XmlToken::EndOfInput:
                return;
            default:
                break;
        }
    }
}

// An answer read from memory, and from a file (empty when it does not open).
template <class Answer>
Answer readCommunityXmlText(std::string_view text) {
    XmlStringSource source(text.data(), text.size());
    return Answer::parse(source);
}

template <class Answer>
Answer readCommunityXmlFile(const std::string& path) {
    XmlFileSource source(path);
    return source.isOpen() ? Answer::parse(source) : Answer();
}

}  // namespace korvel
