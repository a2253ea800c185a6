// The event stream the web answers are read through: start and end tags,
// attributes, runs of plain text and whole CDATA sections, each text gathered
// over the tokenizer's pieces, so that the parsers see one event per item.
#pragma once

#include "core/io/XmlTokenizer.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace korvel {

class AnswerReader {
public:
    enum class Event { Error, End, Start, Close, Attribute, Text, Cdata };

    // Longest text or CDATA section kept; the rest of a longer one is dropped.
    static constexpr size_t kMaxText = 1 << 20;

    // The source is not owned and must outlive the reader.
    explicit AnswerReader(XmlCharSource& source) : source_(source), tokenizer_(&source) {}

    Event next();
    // Tag name of Start and Close, attribute name of Attribute.
    const std::string& name() const { return name_; }
    // Attribute value, text run or CDATA content.
    const std::string& text() const { return text_; }
    int64_t position() const { return source_.position(); }

private:
    void appendText(const char* text, int length);
    Event gather(bool cdata);

    XmlCharSource& source_;
    XmlTokenizer tokenizer_;
    XmlToken pending_ = XmlToken::EndOfInput;
    bool hasPending_ = false;
    std::string name_;
    std::string text_;
};

// What a reader of an answer does with each event; a handler hides the
// operations it needs.
struct AnswerHandler {
    void start(const std::string& /*name*/) {}
    void attribute(const std::string& /*name*/, const std::string& /*value*/) {}
    void text(const std::string& /*value*/) {}
    void cdata(const std::string& /*value*/) {}
    void close(const std::string& /*name*/) {}
    void progress(int64_t /*position*/) {}
    // True ends the reading early (a record the receiver refused).
    bool stopped() const { return false; }
};

enum class AnswerOutcome { Complete, Failed, Cancelled };

// Hands every event of the source to the handler until its end, a reader
// error or the cancel flag.
template <typename Handler>
AnswerOutcome readAnswer(XmlCharSource& source, Handler& handler, const std::atomic<bool>* cancel) {
    AnswerReader reader(source);
    for (;;) {
        if ((cancel != nullptr && cancel->load()) || handler.stopped()) {
            return AnswerOutcome::Cancelled;
        }
        switch (reader.next()) {
            case AnswerReader::Event::End:
                return AnswerOutcome::Complete;
            case AnswerReader::Event::Error:
                return AnswerOutcome::Failed;
            case AnswerReader::Event::Start:
                handler.start(reader.name());
                break;
            case AnswerReader::Event::Attribute:
                handler.attribute(reader.name(), reader.text());
                break;
            case AnswerReader::Event::Text:
                handler.text(reader.text());
                break;
            case AnswerReader::Event::Cdata:
                handler.cdata(reader.text());
                break;
            case AnswerReader::Event::Close:
                handler.close(reader.name());
                break;
        }
        handler.progress(reader.position());
    }
}

// Reads "true" or "1" as yes.
bool answerFlag(const std::string& text);
// Reads a decimal number; `fallback` when the text does not start with one
// or it does not fit.
// The text without leading and trailing blanks and line breaks.
std::string trimmedText(const std::string& text);
// A Base64 attribute value decoded into an address.
std::string decodedAddress(const std::string& value);
uint64_t answerNumber(const std::string& text, uint64_t fallback, uint64_t maximum = UINT64_MAX);

}  // namespace korvel
