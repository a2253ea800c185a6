#include "content/AnswerReader.h"

#include "core/text/Base64.h"

#include <algorithm>
#include <cctype>

namespace korvel {

AnswerReader::Event AnswerReader::next() {
    text_.clear();
    XmlToken token = hasPending_ ? pending_ : tokenizer_.nextToken();
    hasPending_ = false;
    for (;;) {
        switch (token) {
            case XmlToken::Error:
                return Event::Error;
            case XmlToken::EndOfInput:
                return Event::End;
            case XmlToken::StartTag:
                name_ = tokenizer_.tagName();
                return Event::Start;
            case XmlToken::EndTag:
                name_ = tokenizer_.tagName();
                return Event::Close;
            case XmlToken::Attribute:
                name_ = tokenizer_.attributeName();
                appendText(tokenizer_.text(), tokenizer_.textLength());
                return Event::Attribute;
            case XmlToken::Text:
            case XmlToken::Whitespace:
                appendText(tokenizer_.text(), tokenizer_.textLength());
                return gather(false);
            case XmlToken::CdataStart:
                return gather(true);
            case XmlToken::CommentStart:
            case XmlToken::EntityDeclStart:
                // Comments and declarations carry nothing the answers use.
                do {
                    token = tokenizer_.nextToken();
                } while (token == XmlToken::Chunk);
                if (token == XmlToken::CommentEnd || token == XmlToken::EntityDeclEnd) {
                    token = tokenizer_.nextToken();
                }
                continue;
            default:
                token = tokenizer_.nextToken();
                continue;
        }
    }
}

// Joins the pieces of one text run, or of one CDATA section up to its end.
AnswerReader::Event AnswerReader::gather(bool cdata) {
    for (;;) {
        XmlToken token = tokenizer_.nextToken();
        if (cdata && token == XmlToken::Chunk) {
            appendText(tokenizer_.text(), tokenizer_.textLength());
        } else if (cdata && token == XmlToken::CdataEnd) {
            return Event::Cdata;
        } else if (cdata) {
            return Event::Error;
        } else if (token == XmlToken::Text || token == XmlToken::Whitespace) {
            appendText(tokenizer_.text(), tokenizer_.textLength());
        } else {
            pending_ = token;
            hasPending_ = true;
            return Event::Text;
        }
    }
}

void AnswerReader::appendText(const char* text, int length) {
    if (length > 0 && text_.size() < kMaxText) {
        text_.append(text, std::min<size_t>(static_cast<size_t>(length), kMaxText - text_.size()));
    }
}

bool answerFlag(const std::string& text) {
    return text == "true" || text == "1";
}

std::string trimmedText(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string decodedAddress(const std::string& value) {
    const std::vector<uint8_t> decoded = base64Decode(value);
    return std::string(decoded.begin(), decoded.end());
}

uint64_t answerNumber(const std::string& text, uint64_t fallback, uint64_t maximum) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return fallback;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            break;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (maximum - digit) / 10) {
            return fallback;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace korvel
