/*
 * Reads the update list and hands over its files and folders while reading still goes on. start
 * creates an entry and gives it to entries_, which keeps it until close takes it back; finishEntry
 * then drops it, reports its path as refused or moves it to the sink. The list's own error text
 * goes straight into the result instead.
 */
#include "content/UpdateListParser.h"

#include "content/AnswerReader.h"
#include "content/ListedEntryReader.h"
#include "content/ListedPath.h"

namespace korvel {

namespace {

class UpdateListReader : public AnswerHandler {
public:
    UpdateListReader(const std::string& dataFolder, UpdateListSink& sink, UpdateListResult& result)
        : dataFolder_(dataFolder), sink_(sink), result_(result) {}

    void start(const std::string& name) {
        std::unique_ptr<UpdateEntry> entry;
        if (name == "file" || name == "dir") {
            entry = std::make_unique<UpdateEntry>();
            entry->folderEntry = name == "dir";
        } else if (name == "error") {
            inError_ = true;
        }
        // A folder entry is only its path; its tag's attributes are not read.
        const bool readsAttributes = name == "file";
        // entries_ hears of every start tag, with a null entry for names other than "file" and
        // "dir".
        entries_.start(name, std::move(entry), readsAttributes);
    }

    void attribute(const std::string& name, const std::string& value) {
        UpdateEntry* entry = entries_.attribute(name, value);
        if (entry != nullptr && name == "update_only") {
            entry->updateOnly = answerFlag(value);
        }
    }

    void text(const std::string& value) { entries_.text(value); }

    void cdata(const std::string& value) {
        if (inError_) {
            result_.errorText = value;
        }
    }

    void progress(int64_t position) { sink_.onListProgress(position); }

    void close(const std::string& name) {
        if (name == "error" && inError_) {
            inError_ = false;
            // Set only at the end tag: a list that breaks off inside "error" can leave errorText
            // filled with hasError still false.
            result_.hasError = true;
        }
        std::string listed;
        std::unique_ptr<UpdateEntry> entry = entries_.close(name, listed);
        if (entry) {
            finishEntry(std::move(entry), listed);
        }
    }

private:
    void finishEntry(std::unique_ptr<UpdateEntry> entry, const std::string& listed) {
        const bool textCounts = entry->folderEntry || entries_.addressFormed();
        // An entry without a path, or a file without a formed address, is dropped without telling
        // the sink, unlike a path refused below.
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

    // The references belong to the caller of parseUpdateList; the reader lives only within that
    // call, so they outlast it.
    const std::string& dataFolder_;
    UpdateListSink& sink_;
    UpdateListResult& result_;
    ListedEntryReader entries_{"updates"};
    bool inError_ = false;
};

}  // namespace

UpdateListResult parseUpdateList(XmlCharSource& source, const std::string& dataFolder, UpdateListSink& sink,
                                 const std::atomic<bool>* cancel) {
    UpdateListResult result;
    UpdateListReader list(dataFolder, sink, result);
    const AnswerOutcome outcome = readAnswer(source, list, cancel);
    // Entries handed over before a failure or cancel stay with the sink, so the caller must look
    // at both flags before taking the list as complete.
    result.readerFailed = outcome == AnswerOutcome::Failed;
    result.cancelled = outcome == AnswerOutcome::Cancelled;
    return result;
}

}  // namespace korvel
