/*
 * Turns the XML of a voice list into update entries while it is being read. The reader's callbacks
 * remember the open element and build one entry at a time; the closing voice tag places the entry,
 * has the context check it and then offers it to the context. Addresses and texts go straight into
 * the parser object, so they outlast the reader and carry over into the next parse.
 */
#include "content/VoiceListParser.h"

#include "content/AnswerReader.h"
#include "content/ListedPath.h"
#include "core/io/XmlTokenizer.h"

namespace korvel {

namespace {

// An address written plainly instead of Base64 is not taken.
std::string voiceServiceAddress(const std::string& value) {
    return value.rfind("http://", 0) == 0 ? std::string() : decodedAddress(value);
}

}  // namespace

class VoiceElementReader : public AnswerHandler {
public:
    VoiceElementReader(VoiceListParser& list, VoiceListContext& context) : list_(list), context_(context) {}

    void start(const std::string& name) {
        current_ = name;
        if (name == "voice") {
            entry_ = std::make_unique<UpdateEntry>();
            entry_->kind = UpdateKind::Voice;
            text_.clear();
        }
        inError_ = inError_ || name == "error";
        inResources_ = inResources_ || name == "resources";
    }

    void attribute(const std::string& name, const std::string& value) {
        if (current_ == "voices") {
            if (name == "baseurl") {
                list_.baseAddress_ = voiceServiceAddress(value);
            } else if (name == "flagsurl") {
                list_.flagAddress_ = voiceServiceAddress(value);
            }
        } else if (current_ == "voice" && entry_) {
            voiceAttribute(name, value);
        }
    }

    void text(const std::string& value) {
        // A child element replaces current_ and its close clears it, so voice text after a child
        // is not collected.
        if (entry_ && current_ == "voice") {
            text_ += value;
        }
    }

    void cdata(const std::string& value) {
        if (inError_) {
            list_.errorText_ = value;
        } else if (inResources_ && list_.languageStrings_.size() + value.size() <= kMaxAnswerText) {
            // A piece that would push the table past kMaxAnswerText is dropped whole, while a
            // later, shorter one may still fit.
            list_.languageStrings_ += value;
        }
    }

    void close(const std::string& name) {
        current_.clear();
        if (name == "voice" && entry_) {
            finishVoice(std::move(entry_));
        } else if (name == "error") {
            inError_ = false;
        } else if (name == "resources") {
            inResources_ = false;
        }
    }

private:
    void voiceAttribute(const std::string& name, const std::string& value) {
        UpdateEntry& entry = *entry_;
        if (name == "version") {
            entry.version = value;
        } else if (name == "size") {
            entry.size = answerNumber(value, 0);
        } else if (name == "crc32") {
            entry.checksum = value;
        } else if (name == "code") {
            entry.code = value;
        } else if (name == "name") {
            entry.voiceName = value;
        } else if (name == "essential") {
            entry.essential = answerFlag(value);
        } else if (name == "srvpath" && !list_.baseAddress_.empty()) {
            // The base address must be known by now; without it the voice gets no address and
            // finishVoice drops it.
            entry.address = list_.baseAddress_ + value;
        } else if (name == "flag") {
            const std::string flag = safeBaseName(value);
            if (!list_.flagAddress_.empty()) {
                // The %hu stays in the text unformatted.
                entry.flagAddress = list_.flagAddress_ + "%hu/" + flag;
            }
            if (!list_.iconFolder_.empty()) {
                entry.flagFile = list_.iconFolder_ + "/%hu_" + flag;
            }
        }
    }

    void finishVoice(std::unique_ptr<UpdateEntry> entry) {
        if (entry->address.empty() || !placeListedEntry(*entry, trimmedText(text_), list_.dataFolder_)) {
            return;
        }
        // The check comes first, so onRecord sees its results. An entry left untaken is freed when
        // this function returns.
        context_.checkEntry(*entry);
        context_.onRecord(entry);
    }

    VoiceListParser& list_;
    VoiceListContext& context_;
    std::unique_ptr<UpdateEntry> entry_;
    std::string current_;
    std::string text_;
    bool inError_ = false;
    bool inResources_ = false;
};

bool VoiceListParser::parse(std::string_view text, VoiceListContext& context, const std::atomic<bool>* cancel) {
    XmlStringSource source(text.data(), text.size());
    VoiceElementReader reader(*this, context);
    // Voices handed over before an error or a cancel stay handed over, although the result is then
    // false.
    return readAnswer(source, reader, cancel) == AnswerOutcome::Complete;
}

void VoiceListParser::clearTexts() {
    // parse appends to the language table, so without this a second list would be added to the
    // first. The addresses are kept.
    languageStrings_.clear();
    errorText_.clear();
}

}  // namespace korvel
