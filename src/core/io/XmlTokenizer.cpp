/*
 * Turns a byte stream into XML tokens with a small state machine: state_ remembers between calls
 * of nextToken whether content, a tag's attributes or a section comes next. Input passes through
 * readChar, with one pushed-back byte of look-ahead, so a character that ends one token can begin
 * the next. Names and text gather in fixed buffers that later tokens overwrite, so a caller copies
 * what it needs before asking for more. A tag name outlasts the tag's attributes, which lets a
 * self-closing tag report its end under the same name.
 */
#include "core/io/XmlTokenizer.h"

#include "core/text/TextUtil.h"

#include <cstring>
#include <string_view>

namespace korvel {

int XmlStringSource::getChar() {
    if (cursor_ >= end_) {
        return 0;
    }
    return static_cast<signed char>(*cursor_++);
}

XmlTokenizer::XmlTokenizer(XmlCharSource* source, bool rawAmpersand) : rawAmpersand_(rawAmpersand), source_(source) {}

const char* XmlTokenizer::text() {
    text_[textLength_] = 0;
    return text_;
}

const char* XmlTokenizer::tagName() {
    tagName_[tagNameLength_] = 0;
    return tagName_;
}

const char* XmlTokenizer::attributeName() {
    attributeName_[attributeNameLength_] = 0;
    return attributeName_;
}

double XmlTokenizer::textAsNumber() {
    return stringToDouble(std::string_view(text_, static_cast<size_t>(textLength_)));
}

char XmlTokenizer::resolveEntity(const char*, int) {
    return 0;
}

// A byte 0 ends the input for good, even when the source has more after it.
int XmlTokenizer::readChar() {
    // 0 stands for an empty slot, so pushing back the end of input does nothing; ended_ then makes
    // the next read answer 0 again.
    if (pushedBack_ != 0) {
        int c = pushedBack_;
        pushedBack_ = 0;
        return c;
    }
    if (ended_ || source_ == nullptr) {
        return 0;
    }
    int c = source_->getChar();
    if (c == 0) {
        ended_ = true;
    } else if (c == '\n') {
        // Counted as the newline leaves the source, so one that is pushed back and read again
        // counts once.
        ++line_;
    }
    return c;
}

int XmlTokenizer::readNonSpace() {
    int c = readChar();
    while (isSpace(c)) {
        c = readChar();
    }
    return c;
}

bool XmlTokenizer::isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Characters beyond the buffer's limit are dropped; one byte stays free for
// the terminating zero of the accessors.
void XmlTokenizer::append(char* buffer, int& length, int capacity, int c) {
    if (length < capacity - 1) {
        buffer[length++] = static_cast<char>(c);
    }
}

int XmlTokenizer::decodeEntity() {
    static constexpr int kMaxName = 31;
    struct Builtin {
        const char* name;
        char value;
    };
    static constexpr Builtin kBuiltins[] = {
        {"gt", '>'}, {"lt", '<'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'},
    };
    char name[kMaxName + 1];
    int length = 0;
    bool terminated = false;
    while (length < kMaxName) {
        int c = readChar();
        if (c == 0) {
            break;
        }
        if (c == ';') {
            terminated = true;
            break;
        }
        name[length++] = static_cast<char>(c);
    }
    name[length] = 0;
    char value = 0;
    if (terminated) {
        for (const Builtin& builtin : kBuiltins) {
            if (std::strcmp(name, builtin.name) == 0) {
                value = builtin.value;
            }
        }
    }
    if (value == 0) {
        value = resolveEntity(name, length);
    }
    if (value != 0) {
        appendText(value);
        return value;
    }
    appendText('&');
    for (int i = 0; i < length; ++i) {
        appendText(name[i]);
    }
    // The ";" returns to the stream instead of text_, and the caller's loop reads it as an
    // ordinary character: "&foo;" leaves "&foo" here and the ";" follows.
    if (terminated) {
        pushBack(';');
    }
    return '&';
}

XmlToken XmlTokenizer::nextToken() {
    switch (state_) {
        case State::Content:
            return contentState();
        case State::Tag:
            return tagState();
        case State::Attribute:
            return attributeState();
        case State::Comment:
        case State::Cdata:
        case State::EntityDecl:
            return chunkState();
    }
    return XmlToken::Error;
}

XmlToken XmlTokenizer::contentState() {
    textLength_ = 0;
    int c = readChar();
    if (c == 0) {
        return XmlToken::EndOfInput;
    }
    if (c == '<') {
        state_ = State::Tag;
        return tagState();
    }
    int first = c;
    if (c == '&' && !rawAmpersand_) {
        first = decodeEntity();
    } else {
        appendText(c);
    }
    // The first character, even a decoded one, fixes the kind of run. An entity in content begins
    // a new token: "a&lt;b" gives Text "a", then Text "<b".
    const bool spaceRun = isSpace(first);
    for (;;) {
        c = readChar();
        if (c == 0 || c == '<' || (c == '&' && !rawAmpersand_) || isSpace(c) != spaceRun) {
            break;
        }
        appendText(c);
    }
    pushBack(c);
    return spaceRun ? XmlToken::Whitespace : XmlToken::Text;
}

XmlToken XmlTokenizer::tagState() {
    struct Special {
        const char* name;
        int length;
        State state;
        XmlToken token;
    };
    static constexpr Special kSpecials[] = {
        {"!--", 3, State::Comment, XmlToken::CommentStart},
        {"!ENTITY", 7, State::EntityDecl, XmlToken::EntityDeclStart},
        {"![CDATA[", 8, State::Cdata, XmlToken::CdataStart},
    };
    tagNameLength_ = 0;
    int c = readChar();
    const bool endTag = c == '/';
    if (endTag) {
        c = readChar();
    }
    while (c != 0 && c != '/' && c != '>' && !isSpace(c)) {
        append(tagName_, tagNameLength_, kNameCapacity, c);
        // Compared after each character because no blank need follow these names: in "<!--x" the
        // comment starts right after "!--". The fields reset here are the ones chunkState keeps
        // from one chunk to the next.
        for (const Special& special : kSpecials) {
            if (tagNameLength_ == special.length && std::memcmp(tagName_, special.name, special.length) == 0) {
                state_ = special.state;
                textLength_ = 0;
                carriedLength_ = 0;
                quoteCount_ = 0;
                chunkDone_ = false;
                return special.token;
            }
        }
        c = readChar();
    }
    state_ = State::Content;
    if (c == 0) {
        return XmlToken::Error;
    }
    if (isSpace(c)) {
        c = readNonSpace();
    }
    if (!endTag) {
        // The character after the name goes back for attributeState to judge: ">" leads into the
        // content and "/>" becomes an EndTag, so "<a/>" gives StartTag, then EndTag.
        pushBack(c);
        state_ = State::Attribute;
        return XmlToken::StartTag;
    }
    return c == '>' ? XmlToken::EndTag : XmlToken::Error;
}

XmlToken XmlTokenizer::attributeState() {
    int c = readNonSpace();
    // The end of a start tag has no token of its own; the call goes straight on to the first token
    // of the content.
    if (c == '>') {
        state_ = State::Content;
        return contentState();
    }
    if (c == '/') {
        int next = readChar();
        if (next == '>') {
            state_ = State::Content;
            return XmlToken::EndTag;
        }
        pushBack(next);
        return XmlToken::Error;
    }
    attributeNameLength_ = 0;
    textLength_ = 0;
    // A name without "=" is an attribute with empty text. The "?" that closes "<?xml
    // version="1.0"?>" arrives that way too, as an attribute named "?".
    while (c != '=') {
        if (c == 0 || c == '<') {
            return XmlToken::Error;
        }
        // "/" ends a name too, so that "<a b/>" still closes its element.
        if (c == '>' || c == '/') {
            pushBack(c);
            return XmlToken::Attribute;
        }
        if (isSpace(c)) {
            c = readNonSpace();
            if (c != '=') {
                pushBack(c);
                return XmlToken::Attribute;
            }
            break;
        }
        append(attributeName_, attributeNameLength_, kNameCapacity, c);
        c = readChar();
    }
    return collectValue();
}

XmlToken XmlTokenizer::collectValue() {
    int c = readNonSpace();
    // Only the kind of quote that opened the value closes it, so "it's" needs no entity, and a
    // decoded &quot; goes into the text without being compared.
    const bool quoted = c == '"' || c == '\'';
    const int quote = c;
    if (quoted) {
        c = readChar();
    }
    for (;; c = readChar()) {
        if (c == 0) {
            return XmlToken::Error;
        }
        if (quoted && c == quote) {
            break;
        }
        if (!quoted && isSpace(c)) {
            break;
        }
        if (!quoted && (c == '/' || c == '>')) {
            pushBack(c);
            break;
        }
        if (c == '&' && !rawAmpersand_) {
            decodeEntity();
        } else {
            appendText(c);
        }
    }
    return XmlToken::Attribute;
}

// Comments, CDATA sections and entity declarations arrive in chunks of at
// most 2047 characters; the end marker is never part of a chunk, even when it
// straddles two of them.
XmlToken XmlTokenizer::chunkState() {
    const State state = state_;
    // The last chunk and the end token are separate answers, so a finished section gives at least
    // one Chunk before its end, an empty one for "<!---->".
    if (chunkDone_) {
        chunkDone_ = false;
        state_ = State::Content;
        switch (state) {
            case State::Comment:
                return XmlToken::CommentEnd;
            case State::Cdata:
                return XmlToken::CdataEnd;
            default:
                return XmlToken::EntityDeclEnd;
        }
    }
    const char markerChar = state == State::Comment ? '-' : ']';
    textLength_ = 0;
    for (int i = 0; i < carriedLength_; ++i) {
        appendText(carried_[i]);
    }
    carriedLength_ = 0;
    for (;;) {
        if (textLength_ == kTextCapacity - 1) {
            if (state != State::EntityDecl) {
                // A full chunk may end in the first characters of the end marker. Up to two are
                // held back and put at the front of the next chunk: 2047 characters ending in "--"
                // go out as 2045, and a ">" read next then completes the marker.
                while (carriedLength_ < 2 && text_[textLength_ - 1 - carriedLength_] == markerChar) {
                    ++carriedLength_;
                }
                textLength_ -= carriedLength_;
                std::memset(carried_, markerChar, sizeof carried_);
            }
            return XmlToken::Chunk;
        }
        int c = readChar();
        if (c == 0) {
            return XmlToken::Error;
        }
        if (state == State::EntityDecl) {
            // A ">" between double quotes belongs to the declaration: in <!ENTITY x "a>b"> the
            // first comes after one quote and is kept, the second after two and ends it.
            if (c == '>' && quoteCount_ % 2 == 0) {
                chunkDone_ = true;
                return XmlToken::Chunk;
            }
            if (c == '"') {
                ++quoteCount_;
            }
            appendText(c);
            continue;
        }
        appendText(c);
        // The marker is recognised once its ">" has been appended, then cut off; the length check
        // keeps the look back inside text_.
        if (c == '>' && textLength_ >= 3 && text_[textLength_ - 2] == markerChar &&
            text_[textLength_ - 3] == markerChar) {
            textLength_ -= 3;
            chunkDone_ = true;
            return XmlToken::Chunk;
        }
    }
}

}  // namespace korvel
