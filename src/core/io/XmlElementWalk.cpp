/*
 * Adapts the walker's visitor hooks to a single callback, called once per word or non-empty CDATA
 * section; blanks, comments and entity declarations are passed over.
 */
#include "core/io/XmlElementWalk.h"

#include "core/io/XmlWalker.h"

namespace korvel {

namespace {

// Text belongs to the element started last, until an end tag.
class ElementTexts : public XmlVisitor {
public:
    explicit ElementTexts(const std::function<void(const std::string&, const std::string&, bool)>& visit)
        : visit_(visit) {}

    bool startElement(const XmlStart& element) override {
        element_ = element.name;
        return true;
    }
    bool endElement(std::string_view, int) override {
        // The parent's name does not come back: in "<a>x<b>y</b>z</a>" x goes out with a and y
        // with b, while z is not visited.
        element_.clear();
        return true;
    }
    bool text(std::string_view text, XmlText kind) override {
        const bool characterData = kind == XmlText::CharacterData;
        if (!element_.empty() && (kind == XmlText::Word || (characterData && !text.empty()))) {
            visit_(element_, std::string(text), characterData);
        }
        return true;
    }

private:
    const std::function<void(const std::string&, const std::string&, bool)>& visit_;
    std::string element_;
};

}  // namespace

bool walkXmlElements(std::string_view text,
                     const std::function<void(const std::string&, const std::string&, bool)>& visit) {
    XmlStringSource source(text.data(), text.size());
    XmlWalker walker(source);
    ElementTexts texts(visit);
    // The hooks above answer true in every case, so the walk cannot end as Stopped; what is not
    // Finished is malformed input.
    return walker.walk(texts) == XmlWalker::Outcome::Finished;
}

}  // namespace korvel
