// The events the web answers are read through: start and end tags,
// attributes, runs of plain text and whole CDATA sections, each text gathered
// over the walk's pieces, so that the parsers see one event per item.
#pragma once

#include "core/io/XmlWalker.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

namespace korvel {

// Longest text or CDATA section kept; the rest of a longer one is dropped.
constexpr size_t kMaxAnswerText = 1 << 20;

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

// Turns the walk into the handler's events: a run of words and blanks goes
// out as one text when something else follows it (a comment too, which is
// otherwise skipped). Before each event the cancel flag and the handler's
// stop are asked; after it the handler hears how far the source was read.
template <typename Handler>
class AnswerEvents : public XmlVisitor {
public:
    AnswerEvents(XmlCharSource& source, Handler& handler, const std::atomic<bool>* cancel)
        : source_(source), handler_(handler), cancel_(cancel) {}

    bool startElement(const XmlStart& element) override {
        if (!endRun() || !deliver([&] { handler_.start(std::string(element.name)); })) {
            return false;
        }
        for (const XmlAttribute& attribute : element.attributes) {
            if (!deliver([&] { handler_.attribute(attribute.name, attribute.value); })) {
                return false;
            }
        }
        return true;
    }
    bool endElement(std::string_view name, int) override {
        return endRun() && deliver([&] { handler_.close(std::string(name)); });
    }
    bool text(std::string_view text, XmlText kind) override {
        if (kind == XmlText::Word || kind == XmlText::Blank) {
            if (!inRun_) {
                inRun_ = true;
                run_.clear();
            }
            run_.append(text.substr(0, kMaxAnswerText - std::min(kMaxAnswerText, run_.size())));
            return true;
        }
        if (!endRun()) {
            return false;
        }
        return kind != XmlText::CharacterData || deliver([&] { handler_.cdata(std::string(text)); });
    }
    // The run the document ends with, then whether the reading was cancelled.
    bool finish() { return endRun() && !cancelled(); }

private:
    bool cancelled() const { return (cancel_ != nullptr && cancel_->load()) || handler_.stopped(); }
    template <typename Event>
    bool deliver(Event event) {
        if (cancelled()) {
            return false;
        }
        event();
        handler_.progress(source_.position());
        return true;
    }
    bool endRun() {
        if (!inRun_) {
            return true;
        }
        inRun_ = false;
        return deliver([&] { handler_.text(run_); });
    }

    XmlCharSource& source_;
    Handler& handler_;
    const std::atomic<bool>* cancel_;
    bool inRun_ = false;
    std::string run_;
};

// Hands every event of the source to the handler until its end, an error in
// the XML or the cancel flag.
template <typename Handler>
AnswerOutcome readAnswer(XmlCharSource& source, Handler& handler, const std::atomic<bool>* cancel) {
    XmlWalker walker(source, kMaxAnswerText);
    AnswerEvents<Handler> events(source, handler, cancel);
    const XmlWalker::Outcome outcome = walker.walk(events);
    if (outcome == XmlWalker::Outcome::Stopped || !events.finish()) {
        return AnswerOutcome::Cancelled;
    }
    return outcome == XmlWalker::Outcome::Finished ? AnswerOutcome::Complete : AnswerOutcome::Failed;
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
