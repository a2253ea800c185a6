#include "core/io/XmlWalker.h"

#include <algorithm>

namespace korvel {

namespace {

bool isDeclaration(std::string_view name) {
    return !name.empty() && (name.front() == '?' || name.front() == '!');
}

}  // namespace

const std::string* XmlStart::attribute(std::string_view attributeName) const {
    for (const XmlAttribute& each : attributes) {
        if (each.name == attributeName) {
            return &each.value;
        }
    }
    return nullptr;
}

XmlWalker::XmlWalker(XmlCharSource& source, size_t maxSection) : tokenizer_(&source), maxSection_(maxSection) {}

// The attributes of a start tag arrive as tokens after it; the start goes to
// the visitor once the first token that is no attribute shows the tag read.
XmlWalker::Outcome XmlWalker::walk(XmlVisitor& visitor) {
    if (over_) {
        return outcome_;
    }
    for (;;) {
        const XmlToken token = tokenHeld_ ? heldToken_ : tokenizer_.nextToken();
        tokenHeld_ = false;
        if (startPending_) {
            if (token == XmlToken::Attribute) {
                attributes_.push_back({tokenizer_.attributeName(),
                                       std::string(tokenizer_.text(), static_cast<size_t>(tokenizer_.textLength())),
                                       tokenizer_.line()});
                continue;
            }
            startPending_ = false;
            if (!deliverStart(visitor)) {
                tokenHeld_ = true;
                heldToken_ = token;
                return Outcome::Stopped;
            }
        }
        if (!step(visitor, token)) {
            return outcome_;
        }
    }
}

bool XmlWalker::step(XmlVisitor& visitor, XmlToken token) {
    switch (token) {
        case XmlToken::Error:
            return stop(Outcome::Malformed);
        case XmlToken::EndOfInput:
            return stop(Outcome::Finished);
        case XmlToken::StartTag:
            startPending_ = true;
            startName_ = tokenizer_.tagName();
            attributes_.clear();
            return true;
        case XmlToken::EndTag:
            return deliverEnd(visitor) || stop(Outcome::Stopped);
        case XmlToken::Text:
        case XmlToken::Whitespace:
            return visitor.text(std::string_view(tokenizer_.text(), static_cast<size_t>(tokenizer_.textLength())),
                                token == XmlToken::Text ? XmlText::Word : XmlText::Blank) ||
                   stop(Outcome::Stopped);
        case XmlToken::CdataStart:
            return deliverSection(visitor, XmlText::CharacterData);
        case XmlToken::CommentStart:
            return deliverSection(visitor, XmlText::Comment);
        case XmlToken::EntityDeclStart:
            return deliverSection(visitor, XmlText::EntityDeclaration);
        case XmlToken::Attribute:
        case XmlToken::Chunk:
        case XmlToken::CommentEnd:
        case XmlToken::CdataEnd:
        case XmlToken::EntityDeclEnd:
            // The tokenizer gives these only inside a start tag or a
            // section, which are read whole above.
            return true;
    }
    return true;
}

bool XmlWalker::deliverStart(XmlVisitor& visitor) {
    const int depth = static_cast<int>(path_.size()) + 1;
    if (!isDeclaration(startName_)) {
        path_.push_back(startName_);
    }
    return visitor.startElement(XmlStart{startName_, attributes_, depth});
}

// End tags are not matched against the open names: a stray one closes the
// innermost element, and one with nothing open has depth 0. A declaration
// written self-closing ("<?pi/>") has no end to tell.
bool XmlWalker::deliverEnd(XmlVisitor& visitor) {
    const std::string_view name = tokenizer_.tagName();
    if (isDeclaration(name)) {
        return true;
    }
    const int depth = static_cast<int>(path_.size());
    if (!path_.empty()) {
        path_.pop_back();
    }
    return visitor.endElement(name, depth);
}

// A section comes in chunks and ends with its own end token; an input that
// ends inside it is malformed.
bool XmlWalker::deliverSection(XmlVisitor& visitor, XmlText kind) {
    section_.clear();
    for (;;) {
        const XmlToken token = tokenizer_.nextToken();
        if (token == XmlToken::CdataEnd || token == XmlToken::CommentEnd || token == XmlToken::EntityDeclEnd) {
            break;
        }
        if (token != XmlToken::Chunk) {
            return stop(Outcome::Malformed);
        }
        const size_t room = maxSection_ - std::min(maxSection_, section_.size());
        section_.append(tokenizer_.text(), std::min(room, static_cast<size_t>(tokenizer_.textLength())));
    }
    return visitor.text(section_, kind) || stop(Outcome::Stopped);
}

bool XmlWalker::stop(Outcome outcome) {
    outcome_ = outcome;
    over_ = outcome != Outcome::Stopped;
    return false;
}

}  // namespace korvel
