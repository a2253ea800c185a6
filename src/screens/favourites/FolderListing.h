// The listing of one folder for the file chooser: the entries that match
// the chooser's patterns (folders always), never "." or "..", and never a
// link that leads outside the chooser's root. The listing runs as a job
// away from the user-interface thread and fills a shared record that the
// chooser reads on its tick; a chooser that closes meanwhile only drops
// its share.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

struct FolderEntry {
    std::string name;
    uint64_t size = 0;
    // The size's unit ("" for bytes).
    std::string unit;
    bool folder = false;
};

class FolderListing {
public:
    // At most this many entries are kept.
    static constexpr size_t kMaxEntries = 100;

    // The worker side: lists folder (below root) into this record.
    void run(const std::string& root, const std::string& folder, const std::vector<std::string>& patterns);

    // Whether a name matches one of the patterns ("*.kml", "*.*"), without case.
    static bool matches(const std::string& name, const std::vector<std::string>& patterns);

    // The chooser's side: takes the flag that entries changed, and the
    // entries so far.
    bool takeChanged();
    bool done() const { return done_.load(); }
    std::vector<FolderEntry> entries() const;

private:
    // Keeps an entry while fewer than kMaxEntries are kept.
    bool add(FolderEntry entry);

    mutable std::mutex lock_;
    std::vector<FolderEntry> entries_;
    bool changed_ = false;
    std::atomic<bool> done_{false};
};

}  // namespace korvel
