// The service's answers are walked into a reader of their own: each start
// tag, end tag, attribute (for readers that take them) and word goes to the
// reader until the document ends or stops making sense. The
// same answer may come as text in memory or as the answer file.
#pragma once

#include "core/io/XmlFileSource.h"
#include "core/io/XmlWalker.h"

#include <string>
#include <string_view>

namespace korvel {

// Hands the walk's parts to a reader of plain start, end, attribute and
// word calls.
template <class Reader>
class CommunityXmlVisitor : public XmlVisitor {
public:
    explicit CommunityXmlVisitor(Reader& reader) : reader_(reader) {}

    bool startElement(const XmlStart& element) override {
        reader_.startTag(element.name);
        if constexpr (requires { reader_.attribute(std::string_view(), std::string_view()); }) {
            for (const XmlAttribute& attribute : element.attributes) {
                reader_.attribute(attribute.name, attribute.value);
            }
        }
        return true;
    }
    bool endElement(std::string_view name, int) override {
        reader_.endTag(name);
        return true;
    }
    bool text(std::string_view text, XmlText kind) override {
        if (kind == XmlText::Word) {
            reader_.text(text);
        }
        return true;
    }

private:
    Reader& reader_;
};

template <class Reader>
void readCommunityXml(XmlCharSource& source, Reader& reader) {
    XmlWalker walker(source);
    CommunityXmlVisitor<Reader> visitor(reader);
    walker.walk(visitor);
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
