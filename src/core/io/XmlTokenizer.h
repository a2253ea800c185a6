// Pull tokenizer for the XML texts the program reads (configuration, map
// information, templates, web answers). It builds no tree and allocates
// nothing while tokenizing: each reader asks for one token after another.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

// A stream of bytes for the tokenizer. getChar answers the next byte as a
// signed value and 0 at the end of the input.
class XmlCharSource {
public:
    virtual ~XmlCharSource() = default;
    virtual int getChar() = 0;
    // How far the source has read its input (0 when it cannot tell).
    virtual int64_t position() const { return 0; }
};

// A text in memory (not owned).
class XmlStringSource : public XmlCharSource {
public:
    XmlStringSource(const char* begin, const char* end) : cursor_(begin), end_(end) {}
    XmlStringSource(const char* begin, size_t length) : cursor_(begin), end_(begin + length) {}

    int getChar() override;

private:
    const char* cursor_;
    const char* end_;
};

enum class XmlToken : int {
    Error = -1,
    EndOfInput = 0,
    StartTag = 1,
    EndTag = 2,
    Attribute = 3,
    Text = 4,
    Whitespace = 5,
    Chunk = 6,
    CommentStart = 7,
    CommentEnd = 8,
    CdataStart = 9,
    CdataEnd = 10,
    EntityDeclStart = 13,
    EntityDeclEnd = 14,
};

class XmlTokenizer {
public:
    static constexpr int kTextCapacity = 2048;
    static constexpr int kNameCapacity = 128;

    // The source is not owned and must outlive the tokenizer.
    explicit XmlTokenizer(XmlCharSource* source, bool rawAmpersand = false);
    virtual ~XmlTokenizer() = default;
    XmlTokenizer(const XmlTokenizer&) = delete;
    XmlTokenizer& operator=(const XmlTokenizer&) = delete;

    XmlToken nextToken();

    // The buffers, zero-terminated on request.
    const char* text();
    const char* tagName();
    const char* attributeName();
    int textLength() const { return textLength_; }
    // The text read as a decimal number (0 when it is not one).
    double textAsNumber();
    // The line of the input the tokenizer has read up to (1 for the first).
    int line() const { return line_; }

protected:
    // Answers the character for an entity that is not built in, or 0 to keep
    // the entity literally in the text.
    virtual char resolveEntity(const char* name, int length);

private:
    enum class State { Content, Tag, Attribute, Comment, Cdata, EntityDecl };

    int readChar();
    int readNonSpace();
    void pushBack(int c) { pushedBack_ = static_cast<signed char>(c); }
    static bool isSpace(int c);
    static void append(char* buffer, int& length, int capacity, int c);
    void appendText(int c) { append(text_, textLength_, kTextCapacity, c); }
    // Decodes an entity after "&" into text_ and answers the first character
    // it appended ("&" when the entity stays literal).
    int decodeEntity();

    XmlToken contentState();
    XmlToken tagState();
    XmlToken attributeState();
    XmlToken collectValue();
    XmlToken chunkState();

    bool rawAmpersand_;
    State state_ = State::Content;
    char text_[kTextCapacity];
    int textLength_ = 0;
    char tagName_[kNameCapacity];
    int tagNameLength_ = 0;
    char attributeName_[kNameCapacity];
    int attributeNameLength_ = 0;
    XmlCharSource* source_;
    signed char pushedBack_ = 0;
    bool chunkDone_ = false;
    bool ended_ = false;
    // Characters that may begin an end marker, held over from a full chunk.
    char carried_[2];
    int carriedLength_ = 0;
    int quoteCount_ = 0;
    int line_ = 1;
};

}  // namespace korvel
