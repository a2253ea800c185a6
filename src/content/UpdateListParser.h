// Reader of the update list ("updates" with "file", "dir" and "error"): one
// entry per listed file or folder, handed over at its end tag.
#pragma once

#include "content/UpdateEntry.h"
#include "core/io/XmlTokenizer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class UpdateListSink {
public:
    virtual ~UpdateListSink() = default;
    virtual void onListedFile(std::unique_ptr<UpdateEntry> entry) = 0;
    virtual void onListedFolder(std::unique_ptr<UpdateEntry> entry) = 0;
    // A listed path that does not lie inside the data folder; its entry is dropped.
    virtual void onRefusedPath(const std::string& listed) = 0;
    // How far the reader got, after every event.
    virtual void onListProgress(int64_t /*position*/) {}
};

struct UpdateListResult {
    bool readerFailed = false;
    bool cancelled = false;
    bool hasError = false;
    std::string errorText;
};

UpdateListResult parseUpdateList(XmlCharSource& source, const std::string& dataFolder, UpdateListSink& sink,
                                 const std::atomic<bool>* cancel);

}  // namespace korvel
