#include "content/UpdateListParser.h"

#include "content/AnswerReader.h"
#include "content/ListedPath.h"

namespace korvel {

namespace {

class UpdateListReader : public AnswerHandler {
public:
    UpdateListReader(const std::string& dataFolder, UpdateListSink& sink, UpdateListResult& result)
        : dataFolder_(dataFolder), sink_(sink), result_(result) {}

    void start(const std::string& name) {
        if (name == "updates") {
            ++insideUpdates_;
        } else if (name == "file" || name == "dir") {
            entry_ = std::make_unique<UpdateEntry>();
            entry_->folderEntry = name == "dir";
            element_ = name;
            text_.clear();
        } else if (name == "error") {
            inError_ = true;
        }
        current_ = name;
    }

    void attribute(const std::string& name, const std::string& value) {
        if (insideUpdates_ == 0) {
            return;
        }
        const bool inFile = entry_ && element_ == "file" && current_ == "file";
        if (!inFile) {
            if (name == "baseurl") {
                baseAddress_ = decodedAddress(value);
            }
            return;
        }
        if (name == "srvpath") {
            if (!baseAddress_.empty()) {
                entry_->address = baseAddress_ + value;
                addressFormed_ = true;
            }
        } else if (name == "version") {
            entry_->version = value;
        } else if (name == "size") {
            entry_->size = answerNumber(value, 0);
        } else if (name == "crc32") {
            entry_->checksum = value;
        } else if (name == "essential") {
            entry_->essential = answerFlag(value);
        } else if (name == "update_only") {
            entry_->updateOnly = answerFlag(value);
        }
    }

    void text(const std::string& value) {
        if (entry_ && current_ == element_) {
            text_ += value;
        }
    }

    void cdata(const std::string& value) {
        if (inError_) {
            result_.errorText = value;
        }
    }

    void progress(int64_t position) { sink_.onListProgress(position); }

    void close(const std::string& name) {
        if (name == "updates" && insideUpdates_ > 0) {
            --insideUpdates_;
        } else if (name == "error" && inError_) {
            inError_ = false;
            result_.hasError = true;
        } else if (entry_ && name == element_) {
            finishEntry();
        }
        current_.clear();
    }

private:
    void finishEntry() {
        std::unique_ptr<UpdateEntry> entry = std::move(entry_);
        const std::string listed = trimmedText(text_);
        const bool textCounts = entry->folderEntry || addressFormed_;
        if (!textCounts || listed.empty()) {
            return;
        }
        if (!placeListedEntry(*entry, listed, dataFolder_)) {
            sink_.onRefusedPath(listed);
            return;
        }
        if (entry->folderEntry) {
            sink_.onListedFolder(std::move(entry));
        } else {
            sink_.onListedFile(std::move(entry));
        }
    }

    const std::string& dataFolder_;
    UpdateListSink& sink_;
    UpdateListResult& result_;
    std::unique_ptr<UpdateEntry> entry_;
    std::string element_;
    std::string current_;
    std::string text_;
    std::string baseAddress_;
    bool addressFormed_ = false;
    int insideUpdates_ = 0;
    bool inError_ = false;
};

}  // namespace

UpdateListResult parseUpdateList(XmlCharSource& source, const std::string& dataFolder, UpdateListSink& sink,
                                 const std::atomic<bool>* cancel) {
    UpdateListResult result;
    UpdateListReader list(dataFolder, sink, result);
    const AnswerOutcome outcome = readAnswer(source, list, cancel);
    result.readerFailed = outcome == AnswerOutcome::Failed;
    result.cancelled = outcome == AnswerOutcome::Cancelled;
    return result;
}

}  // namespace korvel
