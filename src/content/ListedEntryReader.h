// What the update list and the product list read alike: the containers whose
// "baseurl" forms the addresses, one open entry at a time, the attributes
// every entry carries and the entry's text, the listed path.
#pragma once

#include "content/UpdateEntry.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ListedEntryReader {
public:
    explicit ListedEntryReader(std::initializer_list<std::string_view> containers) : containers_(containers) {}

    // A start tag; a non-null entry is opened for it, and reads the attributes
    // of its own tag when `readsAttributes` is set.
    void start(const std::string& name, std::unique_ptr<UpdateEntry> entry, bool readsAttributes = true);
    // Reads "baseurl" of the container tags and "srvpath", "version", "size",
    // "crc32" and "essential" of the open entry ("srvpath" only when
    // `srvpathAddresses`). Answers the open entry for any other attribute of
    // its tag, so the list reads its own ones; null otherwise.
    UpdateEntry* attribute(const std::string& name, const std::string& value, bool srvpathAddresses = true);
    void text(const std::string& value);
    // An end tag: answers the entry it closes with its trimmed text in
    // `listed`, null when it closes none.
    std::unique_ptr<UpdateEntry> close(const std::string& name, std::string& listed);

    // The open entry (null between entries).
    UpdateEntry* openEntry() const { return entry_.get(); }
    // A "srvpath" was joined to a base address since the list began.
    bool addressFormed() const { return addressFormed_; }
    const std::string& baseAddress() const { return baseAddress_; }

private:
    bool isContainer(const std::string& name) const;

    std::vector<std::string_view> containers_;
    std::unique_ptr<UpdateEntry> entry_;
    bool entryReadsAttributes_ = false;
    std::string element_;
    std::string current_;
    std::string text_;
    std::string baseAddress_;
    bool addressFormed_ = false;
    int insideContainer_ = 0;
};

}  // namespace korvel
