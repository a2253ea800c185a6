// Walks an XML document for its readers: each element's start with its name
// and attributes, the text between tags, each element's end, with the depth
// of nesting. A reader implements the visitor and keeps only its own state;
// the tokens, the attribute lists and the sections stay here.
#pragma once

#include "core/io/XmlTokenizer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct XmlAttribute {
    std::string name;
    std::string value;
    // The line of the input the value ended on (1 for the first).
    int line = 1;
};

// An element's start tag, read up to its ">".
struct XmlStart {
    std::string_view name;
    const std::vector<XmlAttribute>& attributes;
    // 1 for the root, 2 for its children and so on.
    int depth;

    // The value of the first attribute of that name, or nullptr.
    const std::string* attribute(std::string_view attributeName) const;
};

enum class XmlText {
    // A run of characters other than blanks, in pieces of at most 2047.
    Word,
    // A run of blanks between words or tags.
    Blank,
    // A whole CDATA section.
    CharacterData,
    // A whole comment.
    Comment,
    // A whole entity declaration ("<!ENTITY ...>").
    EntityDeclaration,
};

// What a reader does with the parts of a document. Every hook answers
// whether the walk goes on; false stops it, and the next walk() continues
// with what follows. Neutral bodies: a reader overrides only the parts it
// reads.
class XmlVisitor {
public:
    virtual ~XmlVisitor() = default;
    // Declarations ("<?xml ...?>", "<!DOCTYPE ...>") come as starts too, but
    // open no element: no end follows them and they add no depth.
    virtual bool startElement(const XmlStart& /*element*/) { return true; }
    // depth is that of the element closed; a self-closing tag ends at once.
    virtual bool endElement(std::string_view /*name*/, int /*depth*/) { return true; }
    virtual bool text(std::string_view /*text*/, XmlText /*kind*/) { return true; }
};

class XmlWalker {
public:
    enum class Outcome { Finished, Stopped, Malformed };

    // Longest section (CDATA, comment, declaration) kept; the rest of a
    // longer one is dropped.
    static constexpr size_t kDefaultMaxSection = 64u << 20;

    // The source is not owned and must outlive the walker.
    explicit XmlWalker(XmlCharSource& source, size_t maxSection = kDefaultMaxSection);

    // Hands the document to the visitor until its end, an error in the XML
    // or a hook that answers false (Stopped; walk again to go on). After
    // Finished or Malformed, walk answers the same again.
    Outcome walk(XmlVisitor& visitor);

    // The line the walk has read up to, for messages about the input.
    int line() const { return tokenizer_.line(); }
    // The names of the elements open now, the root first.
    const std::vector<std::string>& path() const { return path_; }

private:
    // Hands on one token; false when the walk stops there, with outcome_ set.
    bool step(XmlVisitor& visitor, XmlToken token);
    bool deliverStart(XmlVisitor& visitor);
    bool deliverEnd(XmlVisitor& visitor);
    bool deliverSection(XmlVisitor& visitor, XmlText kind);
    bool stop(Outcome outcome);

    XmlTokenizer tokenizer_;
    size_t maxSection_;
    std::vector<std::string> path_;
    // A start tag whose attributes are still being read.
    bool startPending_ = false;
    std::string startName_;
    std::vector<XmlAttribute> attributes_;
    // The token read past a start tag when a hook stopped the walk.
    bool tokenHeld_ = false;
    XmlToken heldToken_ = XmlToken::EndOfInput;
    std::string section_;
    Outcome outcome_ = Outcome::Stopped;
    bool over_ = false;
};

}  // namespace korvel
