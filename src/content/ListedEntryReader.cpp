/*
 * Collects one listed entry at a time from a stream of start tags, attributes, text and end tags.
 * The caller hands in an entry with its start tag, attributes and text fill it, and the end tag of
 * the same name gives it back. A container's "baseurl" must come before the "srvpath" values
 * joined to it, as each join happens at once and is not redone.
 */
#include "content/ListedEntryReader.h"

#include "content/AnswerReader.h"

#include <algorithm>

namespace korvel {

bool ListedEntryReader::isContainer(const std::string& name) const {
    return std::find(containers_.begin(), containers_.end(), name) != containers_.end();
}

void ListedEntryReader::start(const std::string& name, std::unique_ptr<UpdateEntry> entry, bool readsAttributes) {
    if (isContainer(name)) {
        ++insideContainer_;
    }
    if (entry) {
        entry_ = std::move(entry);
        entryReadsAttributes_ = readsAttributes;
        element_ = name;
        text_.clear();
    }
    current_ = name;
}

UpdateEntry* ListedEntryReader::attribute(const std::string& name, const std::string& value, bool srvpathAddresses) {
    if (insideContainer_ == 0) {
        return nullptr;
    }
    // A child tag of another name makes current_ differ from element_, so a "size" on the child
    // cannot overwrite the entry's own.
    if (!entry_ || !entryReadsAttributes_ || current_ != element_) {
        if (name == "baseurl") {
            baseAddress_ = decodedAddress(value);
        }
        return nullptr;
    }
    UpdateEntry& entry = *entry_;
    if (name == "srvpath" && srvpathAddresses) {
        if (!baseAddress_.empty()) {
            entry.address = baseAddress_ + value;
            addressFormed_ = true;
        }
    } else if (name == "version") {
        entry.version = value;
    } else if (name == "size") {
        entry.size = answerNumber(value, 0);
    } else if (name == "crc32") {
        entry.checksum = value;
    } else if (name == "essential") {
        entry.essential = answerFlag(value);
    } else {
        return &entry;
    }
    return nullptr;
}

void ListedEntryReader::text(const std::string& value) {
    if (entry_ && current_ == element_) {
        text_ += value;
    }
}

std::unique_ptr<UpdateEntry> ListedEntryReader::close(const std::string& name, std::string& listed) {
    std::unique_ptr<UpdateEntry> finished;
    if (isContainer(name) && insideContainer_ > 0) {
        --insideContainer_;
    } else if (entry_ && name == element_) {
        finished = std::move(entry_);
        listed = trimmedText(text_);
    }
    // Cleared after any end tag, so text that follows a closed child no longer joins the entry's
    // path.
    current_.clear();
    return finished;
}

}  // namespace korvel
