/*
 * Turns a fetched update list into installed files in stages that start one another: parsing, a
 * check of free space and folders, then a download job and a verification job side by side.
 * Entries wait in downloads_ or verifies_; a fetched copy moves on to verification, which renames
 * it into place or sends its entry back. Both lists and the status are shared under lock_, which
 * is released for transfers and full checks, so the jobs work on copies and find the original
 * again by its sequence number. setFolders has to run before a list is requested.
 */
#include "content/UpdateManager.h"

#include "content/ListedPath.h"
#include "content/UpdateListParser.h"
#include "core/io/CardFile.h"
#include "core/io/XmlFileSource.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextUtil.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace korvel {

namespace {

constexpr uint32_t kDeferMilliseconds = 50;
constexpr uint64_t kChecksumShown = 3145728;
constexpr size_t kLogLineLimit = 8191;
constexpr size_t kLargestChoice = 4096;

// Puts the smallest entries first. The sort is stable, so entries of equal size keep the order in
// which they were listed or selected.
void sortBySize(std::vector<std::unique_ptr<UpdateEntry>>& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->size < b->size; });
}

}  // namespace

// Receives the entries of the update list on the parse job.
class UpdateManager::ListSink : public UpdateListSink {
public:
    explicit ListSink(UpdateManager& manager) : manager_(manager) {}

    // Decides by the quick check of checkListedEntry whether an entry starts in downloads_ or in
    // verifies_. The file system work is done before the lock is taken, so that status readers are
    // not held up by it.
    void onListedFile(std::unique_ptr<UpdateEntry> entry) override {
        UpdateManager& m = manager_;
        bool exists = false;
        std::error_code error;
        exists = std::filesystem::is_regular_file(entry->localPath, error);
        // An update-only entry has nothing to update when its file is absent, so it is dropped
        // here unless it is marked essential.
        if (!entry->essential && entry->updateOnly && !exists) {
            return;
        }
        m.checkListedEntry(*entry);
        entry->markVersionMarker();
        entry->listed = true;
        // Read before the entry is moved into a list, because the pointer is empty after that.
        const std::string folder = parentFolder(entry->localPath);
        std::lock_guard guard(m.lock_);
        // Numbers start at 1 for each sink and have to be unique across both lists, since the jobs
        // use them to find an entry again after the lock was released.
        entry->sequence = ++sequence_;
        (entry->needsDownload ? m.downloads_ : m.verifies_).push_back(std::move(entry));
        // Many files share a folder, so the folder is added just once: ten files of one folder
        // leave one path to check.
        const bool known =
            std::any_of(m.paths_.begin(), m.paths_.end(), [&](const auto& path) { return path->localPath == folder; });
        if (!known && !folder.empty()) {
            auto path = std::make_unique<UpdateEntry>();
            path->localPath = folder;
            m.paths_.push_back(std::move(path));
        }
    }

    void onListedFolder(std::unique_ptr<UpdateEntry> entry) override {
        std::lock_guard guard(manager_.lock_);
        manager_.paths_.push_back(std::move(entry));
    }

    void onRefusedPath(const std::string& listed) override { manager_.logLine("REFUSED", listed); }

    // The position is measured against the list file's size, which parseUpdateList stores as the
    // total. A negative position counts as zero, because the cast to unsigned would otherwise give
    // a huge value.
    void onListProgress(int64_t position) override {
        std::lock_guard guard(manager_.lock_);
        manager_.status_.done = static_cast<uint64_t>(std::max<int64_t>(0, position));
        manager_.applyPercentage(0);
    }

private:
    UpdateManager& manager_;
    uint32_t sequence_ = 0;
};

// The manager's view of a product list: its data folder, request, maps and check.
class ProductListAdapter : public ProductListContext {
public:
    ProductListAdapter(UpdateManager& manager, const UpdateManager::RecordSink& sink)
        : manager_(manager), sink_(sink) {}

    const std::string& dataFolder() const override { return manager_.dataFolder(); }
    const RequestParameters& requestParameters() const override { return manager_.requestParameters(); }
    std::string installedMapFolder(const std::string& fileName) override {
        return manager_.host().installedMapFolder(fileName);
    }
    // Product list entries pass the same quick check as those of the update list, so needsDownload
    // is judged alike for both.
    void checkEntry(UpdateEntry& entry) override { manager_.checkListedEntry(entry); }
    bool onRecord(std::unique_ptr<UpdateEntry>& entry) override { return sink_(entry); }
    void onRefusedPath(const std::string& listed) override { manager_.logLine("REFUSED", listed); }

private:
    UpdateManager& manager_;
    const UpdateManager::RecordSink& sink_;
};

bool UpdateManager::readProductList(std::string_view text, const RecordSink& onRecord,
                                    const std::atomic<bool>* cancel) {
    ProductListAdapter adapter(*this, onRecord);
    return parseProductList(text, adapter, cancel);
}

UpdateManager::UpdateManager(std::string serviceAddress, std::string listName, const RequestParameters* request,
                             UpdateHost& host, FolderOperations& folders, platform::MessageSink* mainWindow)
    : serviceAddress_(urlEscape(serviceAddress)),
      listName_(safeBaseName(listName)),
      request_(request),
      host_(host),
      folders_(folders),
      http_(mainWindow) {}

// The order matters. The jobs are stopped first because they work on the lists that reset clears.
// reset then counts the pending downloads and deletes the list file, and cleanUp reads that count
// and may write its mark under the same file name, which a later reset would remove again.
UpdateManager::~UpdateManager() {
    stop();
    reset(true, true);
    cleanUp();
    timer_.cancel();
}

// Sets the paths the other methods depend on: until it has run, log writes nothing and cleanUp
// returns at once because their paths are empty. The request address is built just when there are
// request parameters and a service address.
void UpdateManager::setFolders(std::string dataFolder, const std::string& userFolder) {
    dataFolder_ = std::move(dataFolder);
    workFolder_ = userFolder + "/" + kWorkFolderName;
    folders_.createFolder(workFolder_);
    listFile_ = workFolder_ + "/" + listName_;
    logFile_ = workFolder_ + "/update.log";
    if (request_ != nullptr && !serviceAddress_.empty()) {
        // The values are escaped one by one, so that a separator inside a value is not taken for
        // the start of the next parameter.
        listAddress_ = serviceAddress_ + "?appname=" + HttpClient::escape(request_->appName) +
                       "&version=" + HttpClient::escape(request_->version) +
                       "&model=" + HttpClient::escape(request_->model) +
                       "&id=" + HttpClient::escape(request_->deviceId);
    }
}

void UpdateManager::setObserver(UpdateObserver* observer, bool confirmDownloads) {
    std::lock_guard guard(lock_);
    observer_ = observer;
    confirmDownloads_ = confirmDownloads;
}

// Hands out a copy, so the caller can read it without the lock. The two percentages are kept
// outside status_ as atomics, because running checks write them while the lock is free, and are
// merged in here.
UpdateStatus UpdateManager::status() const {
    std::lock_guard guard(lock_);
    UpdateStatus copy = status_;
    copy.verifyPercentage = verifyPercent_.load();
    copy.checksumPercentage = checksumPercent_.load();
    return copy;
}

// The word is padded to ten characters to line up the colons: CREATED gets three spaces, MISSING
// the same.
void UpdateManager::logLine(const char* word, const std::string& path) {
    log(safeFormat("*** %-10s : %s\n", {word, path}));
}

// The file is opened and closed for each line, so lines already logged are handed over to the
// system even if the program ends abruptly. A log that cannot be opened is skipped without an
// error, since an update does not depend on it.
void UpdateManager::log(const std::string& line) {
    if (logFile_.empty()) {
        return;
    }
    std::FILE* file = std::fopen(logFile_.c_str(), "a");
    if (file == nullptr) {
        return;
    }
    const std::string cut = line.substr(0, kLogLineLimit);
    std::fwrite(cut.data(), 1, cut.size(), file);
    std::fclose(file);
}

// --- status ------------------------------------------------------------------

void UpdateManager::setPhase(uint16_t flags, const std::string& text) {
    std::lock_guard guard(lock_);
    status_.phase = flags;
    if ((flags & kPhaseComplete) != 0) {
        status_.percentage = 100;
    } else {
        status_.done = 0;
        status_.total = 0;
        status_.current = 0;
        status_.percentage = 0;
    }
    if (!text.empty()) {
        status_.statusText = text;
    }
}

// Takes the lock itself, yet parseUpdateList and checkFreeSpace call it with the lock already
// held. This works only with a mutex that the same thread may lock again.
void UpdateManager::setError(int32_t code, const std::string& text) {
    std::lock_guard guard(lock_);
    status_.errorCode = code;
    status_.errorText = text;
}

// Counting phases show done of total; the others show what the step says.
void UpdateManager::applyPercentage(int64_t supplied) {
    const uint16_t phase = status_.phase;
    const bool counting = (phase & (kPhaseListBuilding | kPhaseFolderCheck)) != 0 &&
                          (phase & (kPhaseListTransfer | kPhaseDownloads)) == 0;
    if (counting) {
        status_.percentage = status_.total == 0 ? 100 : std::min<uint64_t>(100, status_.done * 100 / status_.total);
    } else {
        status_.percentage = static_cast<uint64_t>(std::max<int64_t>(0, supplied));
    }
}

// --- the update list -----------------------------------------------------------

bool UpdateManager::requestUpdateList() {
    if (!ready()) {
        return false;
    }
    setPhase(kPhaseListTransfer | kPhaseTransfers, host_.text(545, "Downloading update list..."));
    HttpDownloadOptions options;
    options.reportPath = true;
    return http_.downloadFile(listAddress_.c_str(), listFile_.c_str(), this, options) == 0;
}

void UpdateManager::startListJob() {
    // The done callback goes straight on to checkFreeSpace, so starting this job sets off the
    // whole chain up to the downloads.
    downloadThread_.post(&UpdateManager::parseJob, nullptr, &UpdateManager::parseDone, this, nullptr, 0);
}

void UpdateManager::parseJob(void* context, void*, const std::atomic<bool>* stop, uintptr_t) {
    static_cast<UpdateManager*>(context)->parseUpdateList(stop);
}

void UpdateManager::parseDone(void* context, int) {
    static_cast<UpdateManager*>(context)->checkFreeSpace();
}

// Runs on the download thread. Its result is listOk, which checkFreeSpace reads next: a parse
// error or a cancelled parse leaves it false and so ends the run there.
void UpdateManager::parseUpdateList(const std::atomic<bool>* stop) {
    XmlFileSource source(listFile_);
    if (!source.isOpen()) {
        return;
    }
    setPhase(kPhaseListBuilding, host_.text(546, "Building update list..."));
    {
        // Follows setPhase, which zeroes the total. The unit is bytes, to match the positions
        // reported by the sink.
        std::lock_guard guard(lock_);
        status_.total = folders_.fileSize(listFile_);
    }
    ListSink sink(*this);
    const UpdateListResult result = korvel::parseUpdateList(source, dataFolder_, sink, stop);
    // Chosen voices join the run after the listed entries, so that a voice already queued for
    // download by the list is recognised and not queued again.
    takeSelection(voiceSelection_);
    std::lock_guard guard(lock_);
    if (result.hasError) {
        status_.listOk = false;
        setError(kUpdateRefused, result.errorText);
    } else {
        status_.listOk = !result.cancelled;
    }
    applyPercentage(100);
}

// Compares the entry with the installed file under default options. The full verification is left
// to verifyEntry, on the other thread.
void UpdateManager::checkListedEntry(UpdateEntry& entry) {
    checkEntry(entry, entry.localPath, EntryCheckOptions{});
}

// --- selections ------------------------------------------------------------------

bool UpdateManager::queueStoreSelection(std::vector<std::unique_ptr<UpdateEntry>>& entries) {
    std::lock_guard guard(lock_);
    for (auto& entry : entries) {
        if (entry && (entry->selected || entry->needsDownload)) {
            mapsChanged_ = mapsChanged_ || entry->kind == UpdateKind::Map;
            voicesChanged_ = voicesChanged_ || entry->kind == UpdateKind::Voice;
            alertsChanged_ = alertsChanged_ || entry->kind == UpdateKind::AlertList;
            // takeSelection passes over entries without this mark, so it has to be set for a
            // selection that did not come from the update list.
            entry->listed = true;
            storeSelection_.push_back(std::move(entry));
        }
    }
    entries.clear();
    return !storeSelection_.empty();
}

// Stricter than the store selection: a voice has to be both selected and in need of a download.
bool UpdateManager::queueVoiceSelection(std::vector<std::unique_ptr<UpdateEntry>>& entries) {
    std::lock_guard guard(lock_);
    for (auto& entry : entries) {
        if (entry && entry->selected && entry->needsDownload) {
            entry->listed = true;
            voiceSelection_.push_back(std::move(entry));
        }
    }
    entries.clear();
    return !voiceSelection_.empty();
}

// Moves the selection into the verify list: an entry that is current stays
// there, one that is not goes back to be fetched.
void UpdateManager::takeSelection(EntryList& selection) {
    std::lock_guard guard(lock_);
    // Continues above the numbers in use: with 7 as the highest, the selection gets 8, 9 and so
    // on. One lock spans the reading and the pushing, so no other thread can take the same numbers
    // in between.
    uint32_t sequence = nextSequence();
    for (auto& entry : selection) {
        // Entries match by target path. One that is already waiting for download is left behind
        // and destroyed by the clear below, since two fetches would write the same file.
        const bool queued = std::any_of(downloads_.begin(), downloads_.end(),
                                        [&](const auto& other) { return other->localPath == entry->localPath; });
        if (entry->listed && !queued) {
            entry->sequence = sequence++;
            verifies_.push_back(std::move(entry));
        }
    }
    selection.clear();
}

void UpdateManager::runStoreSelection() {
    takeSelection(storeSelection_);
    {
        std::lock_guard guard(lock_);
        // No list was parsed for this run, so the flag is set by hand; checkFreeSpace would
        // otherwise end the run.
        status_.listOk = true;
    }
    checkFreeSpace();
}

void UpdateManager::runVoiceSelection() {
    takeSelection(voiceSelection_);
    {
        std::lock_guard guard(lock_);
        status_.listOk = true;
    }
    checkFreeSpace();
}

// The caller holds the lock. Gives 1 when both lists are empty.
uint32_t UpdateManager::nextSequence() const {
    uint32_t highest = 0;
    for (const EntryList* list : {&downloads_, &verifies_}) {
        for (const auto& entry : *list) {
            highest = std::max(highest, entry->sequence);
        }
    }
    return highest + 1;
}

// --- free space and folders --------------------------------------------------------

void UpdateManager::checkFreeSpace() {
    const uint64_t free = folders_.freeSpace(dataFolder_);
    {
        std::lock_guard guard(lock_);
        uint64_t needed = 0;
        uint64_t replaced = 0;
        for (const EntryList* list : {&downloads_, &verifies_}) {
            for (const auto& entry : *list) {
                needed += entry->toDownload;
                replaced += entry->replaced;
            }
        }
        // The replaced sizes count as available. With 100 MB free, 250 MB replaced and 300 MB
        // needed, 350 covers 300 and the run goes on; an exact fit passes too.
        if (free + replaced < needed) {
            status_.listOk = false;
            setError(kUpdateNoSpace, host_.text(505, "Not enough free space!"));
        }
        if (!status_.listOk) {
            runDeferred(&UpdateManager::notifyFinished);
            return;
        }
    }
    // Nothing of these lists asks the service for sizes: the folder check follows.
    checkThread_.post(&UpdateManager::pathJob, nullptr, &UpdateManager::pathsDone, this, nullptr, 0);
}

void UpdateManager::pathJob(void* context, void*, const std::atomic<bool>* stop, uintptr_t) {
    static_cast<UpdateManager*>(context)->checkPaths(stop);
}

void UpdateManager::pathsDone(void* context, int) {
    static_cast<UpdateManager*>(context)->onPathsChecked();
}

// Creates the folders before any transfer starts. A missing folder stops the run only if its path
// is essential; the others are just logged.
void UpdateManager::checkPaths(const std::atomic<bool>* stop) {
    setPhase(kPhaseFolderCheck, host_.text(516, "Checking paths..."));
    EntryList paths;
    {
        std::lock_guard guard(lock_);
        status_.total = paths_.size();
        status_.verifying = false;
        // The paths are moved to a local list, so that folders can be created without holding the
        // lock.
        paths.swap(paths_);
    }
    uint32_t required = 0;
    uint32_t created = 0;
    for (const auto& path : paths) {
        if (stop != nullptr && stop->load()) {
            break;
        }
        // A folder entry names the folder itself, while a file entry needs the folder that
        // contains it.
        const std::string folder = path->folderEntry ? path->localPath : parentFolder(path->localPath);
        required += path->essential ? 1 : 0;
        const bool made = makePath(folder);
        created += made && path->essential ? 1 : 0;
        // makePath also succeeds for a folder that was already there, so CREATED means that the
        // folder exists now, not that it is new.
        logLine(made ? "CREATED" : "MISSING", folder);
        std::lock_guard guard(lock_);
        ++status_.done;
        applyPercentage(0);
    }
    std::lock_guard guard(lock_);
    // The stop flag is tested again because the counts alone can mislead: stopped after 2 of 5
    // essential paths, both counters are 2 and look complete.
    status_.pathsOk = created == required && !(stop != nullptr && stop->load());
}

// Branch after the folder check: downloads start, or the observer is told of the error through the
// deferred notifyFinished.
void UpdateManager::onPathsChecked() {
    bool ok = false;
    {
        std::lock_guard guard(lock_);
        ok = status_.pathsOk;
        paths_.clear();
    }
    if (ok) {
        startDownloads();
        return;
    }
    setError(kUpdateFoldersMissing, safeFormat(host_.text(513, "Unable to create essential paths!%s"), {"<br>"}));
    runDeferred(&UpdateManager::notifyFinished);
}

// Tells whether the folder exists afterwards. An empty name is a failure, an existing folder a
// success.
bool UpdateManager::makePath(const std::string& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) {
        return !folder.empty();
    }
    std::filesystem::create_directories(folder, error);
    // The folder is looked up again because create_directories also returns false when there was
    // nothing left to create.
    return std::filesystem::is_directory(folder, error);
}

// --- downloads -----------------------------------------------------------------------

void UpdateManager::startDownloads() {
    // Transfers count as active from here, so that the verification job
    // does not end before the download job has begun.
    setPhase(kPhaseDownloads | kPhaseTransfers, std::string());
    downloadThread_.post(&UpdateManager::downloadJob, nullptr, &UpdateManager::downloadsDone, this, nullptr, 0);
    checkThread_.post(&UpdateManager::verifyJob, nullptr, &UpdateManager::verificationDone, this, nullptr, 0);
}

void UpdateManager::downloadJob(void* context, void*, const std::atomic<bool>* stop, uintptr_t) {
    static_cast<UpdateManager*>(context)->downloadUpdates(stop);
}

// Wakes the verification job, which may be waiting for more entries and can end now that transfers
// are over.
void UpdateManager::downloadsDone(void* context, int) {
    static_cast<UpdateManager*>(context)->checkThread_.signal();
}

void UpdateManager::verifyJob(void* context, void*, const std::atomic<bool>* stop, uintptr_t) {
    static_cast<UpdateManager*>(context)->checkFiles(stop);
}

void UpdateManager::verificationDone(void* context, int) {
    static_cast<UpdateManager*>(context)->notifyDone();
}

// The caller holds the lock. Both bits are required because the transfer of the update list sets
// kPhaseTransfers too, without kPhaseDownloads.
bool UpdateManager::downloadsActive() const {
    return (status_.phase & (kPhaseDownloads | kPhaseTransfers)) == (kPhaseDownloads | kPhaseTransfers);
}

bool UpdateManager::workRemains() const {
    return downloadsActive() || !verifies_.empty();
}

// Relies on the transferred entry being the front of downloads_: downloadStep starts just that
// one, and verifyEntry appends returning entries at the back. The pointer is good only while the
// caller holds the lock.
UpdateEntry* UpdateManager::runningEntry() {
    return downloadsActive() && !downloads_.empty() ? downloads_.front().get() : nullptr;
}

UpdateEntry* UpdateManager::findBySequence(EntryList& list, uint32_t sequence) {
    for (auto& entry : list) {
        if (entry->sequence == sequence) {
            return entry.get();
        }
    }
    return nullptr;
}

// Removes the entry and passes ownership to the caller. Null means it left the list while the lock
// was free, for example through reset, and callers have to expect that.
std::unique_ptr<UpdateEntry> UpdateManager::takeBySequence(EntryList& list, uint32_t sequence) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->sequence == sequence) {
            std::unique_ptr<UpdateEntry> entry = std::move(*it);
            list.erase(it);
            return entry;
        }
    }
    return nullptr;
}

// Body of the download job: sorts, asks for confirmation if wanted, then repeats downloadStep
// until both lists are empty, the user refuses or the job is stopped.
void UpdateManager::downloadUpdates(const std::atomic<bool>* stop) {
    uint64_t total = 0;
    bool confirm = false;
    {
        std::lock_guard guard(lock_);
        sortBySize(downloads_);
        sortBySize(verifies_);
        for (const EntryList* list : {&downloads_, &verifies_}) {
            for (const auto& entry : *list) {
                total += entry->size;
            }
        }
        status_.phase |= kPhaseDownloads | kPhaseTransfers;
        status_.total = total;
        // The question is skipped when nobody would answer it or when the listed sizes add up to
        // zero.
        confirm = confirmDownloads_ && observer_ != nullptr && total > 0;
        refused_ = false;
        // Set before the observer is asked, so that an answer given from within onConfirmDownload
        // is not overwritten.
        confirmationPending_ = confirm;
    }
    if (confirm) {
        observer_->onConfirmDownload();
        // The flags are tested again after each wait, so the loop does not depend on the signal of
        // answerConfirmation arriving at the right moment.
        while (confirmationPending_ && !refused_ && !(stop != nullptr && stop->load())) {
            downloadThread_.wait(1000);
        }
    }
    while (!refused_ && !(stop != nullptr && stop->load()) && downloadStep(stop)) {}
    {
        std::lock_guard guard(lock_);
        // Clearing this bit makes downloadsActive false, which lets the verification job end once
        // verifies_ is empty. It has to happen before that job is signalled.
        status_.phase &= static_cast<uint16_t>(~kPhaseTransfers);
        status_.statusText = host_.text(358, "Done");
        status_.percentage = 100;
    }
    checkThread_.signal();
    http_.cancel(false, false);
}

// One look at the first entry to fetch; false once both lists are empty.
bool UpdateManager::downloadStep(const std::atomic<bool>* stop) {
    std::unique_lock guard(lock_);
    if (downloads_.empty() && verifies_.empty()) {
        return false;
    }
    if (downloads_.empty()) {
        // Only verifications remain: look again shortly.
        status_.transferRunning = false;
        status_.currentFile.clear();
        status_.percentage = 100;
        status_.statusText.clear();
        guard.unlock();
        downloadThread_.wait(100);
        return true;
    }
    UpdateEntry& entry = *downloads_.front();
    // Tested first because a given-up entry also has downloaded set; further down it would be
    // passed to verification as if it had been fetched.
    if (entry.errorKind != 0 || entry.giveUp) {
        downloads_.erase(downloads_.begin());
        return true;
    }
    if (!entry.downloaded && !entry.transferring && !entry.verifyPending) {
        // Marked before the lock is released, so that the next look does not start the same
        // transfer twice. The transfer works on a copy, since the entry itself can vanish once the
        // lock is free.
        entry.transferring = true;
        const UpdateEntry copy = entry;
        guard.unlock();
        startTransfer(copy);
        return true;
    }
    // onFileSaved has marked the fetch as finished. The entry changes lists within one lock, so
    // the verification job does not see both lists empty in between.
    if (entry.downloaded && !entry.transferring) {
        std::unique_ptr<UpdateEntry> moved = std::move(downloads_.front());
        downloads_.erase(downloads_.begin());
        moved->verifyPending = false;
        verifies_.push_back(std::move(moved));
        status_.transferRunning = false;
        guard.unlock();
        checkThread_.signal();
        return true;
    }
    // The transfer is still running. The wait ends early when onFileSaved or onTransferFailed
    // signals the thread.
    guard.unlock();
    downloadThread_.wait(200);
    (void)stop;
    return true;
}

// Fetches the entry under its waiting name; the installed file stays as it
// is until the fetched copy passed verification.
void UpdateManager::startTransfer(const UpdateEntry& copy) {
    const std::string folder = parentFolder(copy.localPath);
    const bool folderMade = makePath(folder);
    const std::string fetched = fetchedPath(copy);
    // A partial file that already exists is kept, because it may hold more than the installed file
    // does.
    if (copy.resume && !folders_.pathExists(fetched + kPartialFileSuffix)) {
        // Continue the shorter copy of this release without touching it.
        folders_.copyFile(copy.localPath, fetched + kPartialFileSuffix);
    }
    // This value stays when the folder could not be made, so that case takes the same failure path
    // as a refused transfer.
    int result = -1;
    if (folderMade) {
        HttpDownloadOptions options;
        options.followRedirects = true;
        options.resume = copy.resume;
        options.reportPath = true;
        options.checkpoints = copy.kind == UpdateKind::Map;
        options.kind = DownloadKind::Content;
        result = http_.downloadFile(copy.address.c_str(), fetched.c_str(), this, options);
    }
    std::lock_guard guard(lock_);
    // The lock was free during the start of the transfer, so the entry is looked up again; if a
    // reset has removed it, there is nothing left to record.
    UpdateEntry* entry = findBySequence(downloads_, copy.sequence);
    if (entry == nullptr) {
        return;
    }
    entry->errorCode = result;
    if (result == 0) {
        status_.transferRunning = true;
        status_.failed = false;
        return;
    }
    status_.transferRunning = false;
    // A transfer that could not start is not retried: with giveUp set, the next downloadStep
    // removes the entry.
    entry->downloaded = true;
    entry->giveUp = true;
    entry->transferring = false;
    status_.failed = true;
    ++status_.failures;
    if (!folderMade) {
        status_.detailText = safeFormat(host_.text(566, "Unable to create the folder of %s!"), {copy.name});
        logLine("MISSING", folder);
    } else {
        log(safeFormat("*** %-10s : %10d : %s\n", {"Error", result, copy.localPath}));
    }
}

// An entry that used up its attempts leaves the run; the dialog reports it.
void UpdateManager::giveUp(UpdateEntry& entry, const char* why) {
    entry.giveUp = true;
    entry.downloaded = true;
    entry.transferring = false;
    ++status_.failures;
    status_.failed = true;
    logLine(why, entry.localPath);
}

// --- verification ------------------------------------------------------------------------

void UpdateManager::checkFiles(const std::atomic<bool>* stop) {
    {
        std::lock_guard guard(lock_);
        status_.verifying = false;
        status_.phase |= kPhaseVerification;
    }
    while (!(stop != nullptr && stop->load())) {
        std::unique_lock guard(lock_);
        if (verifies_.empty()) {
            status_.verifying = false;
            const bool more = workRemains();
            guard.unlock();
            // The download job ends when both lists are empty, so it is woken to look again.
            downloadThread_.signal();
            if (!more) {
                break;
            }
            checkThread_.wait(100);
            continue;
        }
        // The check works on a copy while the entry stays in verifies_. This keeps the list from
        // looking empty during a long check, which would let the download job end before a failed
        // entry comes back.
        UpdateEntry copy = *verifies_.front();
        status_.verifying = true;
        status_.verifyingName = copy.name;
        verifyPercent_ = 0;
        guard.unlock();
        verifyEntry(copy, stop);
    }
    std::lock_guard guard(lock_);
    status_.phase &= static_cast<uint16_t>(~kPhaseVerification);
    status_.verifying = false;
    downloadThread_.signal();
}

// Checks the fetched copy if there is one, otherwise the installed file. Success removes the entry
// from the run; failure sends it back to downloads_ until its attempts are used up.
void UpdateManager::verifyEntry(UpdateEntry& copy, const std::atomic<bool>* stop) {
    const std::string path = copy.downloaded ? fetchedPath(copy) : copy.localPath;
    // Read before checkEntry, which works on the same copy and can change the flag.
    const bool wasNeeded = copy.needsDownload;
    EntryCheckOptions options;
    options.fullVerification = true;
    options.cancel = stop;
    options.percent = &verifyPercent_;
    const bool failed = checkEntry(copy, path, options);
    // An interrupted check proves nothing about the file, so the entry stays in its list; reset
    // later deletes its fetched copy.
    if (stop != nullptr && stop->load()) {
        return;
    }
    bool installed = !copy.downloaded;
    if (!failed && copy.downloaded) {
        std::error_code error;
        // The installed file is replaced only here, after a passed check. A failed rename leaves
        // installed false and is treated like a failed check.
        std::filesystem::rename(path, copy.localPath, error);
        installed = !error;
    }
    std::lock_guard guard(lock_);
    status_.verifying = false;
    std::unique_ptr<UpdateEntry> entry = takeBySequence(verifies_, copy.sequence);
    if (!entry) {
        return;
    }
    if (!failed && installed) {
        const char* word = !wasNeeded ? "SKIPPED" : (entry->downloaded ? "UPDATED" : "FAILED");
        logLine(word, entry->localPath);
        // The card holds the listed file now.
        if (!wasNeeded || entry->downloaded) {
            noteInstalledVoice(*entry);
        }
        return;
    }
    // The path is passed on for a fetched copy alone. An installed file that failed the check
    // stays until a verified copy replaces it.
    folders_.deleteFile(path == entry->localPath ? std::string() : path);
    // Failed checks and failed transfers share this counter, so an entry that alternates between
    // them still reaches the limit.
    ++entry->retries;
    if (entry->retries >= kMaxAttempts) {
        giveUp(*entry, "FAILED");
        return;
    }
    // The first retry may continue a partial copy; later ones start anew.
    checkEntry(*entry, entry->localPath, EntryCheckOptions{});
    // With resume set, the first failure makes retries 1 and keeps it; the second makes retries 2
    // and clears it, so that a damaged beginning is not carried on.
    entry->resume = entry->resume && entry->retries <= 1;
    entry->needsDownload = true;
    entry->downloaded = false;
    entry->verifyPending = false;
    entry->computeSizes();
    if (downloadsActive()) {
        // onFileSaved added the size of a fetched copy, which would count twice after the next
        // fetch. The minimum keeps the unsigned counter from wrapping below zero.
        status_.done -= std::min(status_.done, entry->size);
    }
    downloads_.push_back(std::move(entry));
    downloadThread_.signal();
}

// Called under the lock.
void UpdateManager::noteInstalledVoice(const UpdateEntry& entry) {
    if (entry.kind == UpdateKind::Voice && entry.productId != 0) {
        installedVoices_.push_back(
            {std::filesystem::path(entry.localPath).filename().string(), entry.productId, entry.productName});
    }
}

// Ends a run that got as far as verification. It reports kUpdateOk even if single entries were
// given up; those show in the failure count of the status.
void UpdateManager::notifyDone() {
    UpdateObserver* observer = nullptr;
    {
        std::lock_guard guard(lock_);
        applyPercentage(100);
        status_.detailText.clear();
        // The observer is copied under the lock and called after its release, so that it can use
        // the manager without blocking the jobs.
        observer = observer_;
    }
    if (observer != nullptr) {
        observer->onFinished(kUpdateOk);
    }
}

// Ends a run that did not reach the downloads and passes on the stored error code, so setError has
// to come first.
void UpdateManager::notifyFinished() {
    UpdateObserver* observer = nullptr;
    int32_t code = 0;
    {
        std::lock_guard guard(lock_);
        observer = observer_;
        code = status_.errorCode;
    }
    if (observer != nullptr) {
        observer->onFinished(code);
    }
}

// A step 50 ms later on the timer service; at once without one.
void UpdateManager::runDeferred(void (UpdateManager::*step)()) {
    deferred_ = step;
    if (timer_.restartOnce(kDeferMilliseconds, &UpdateManager::deferredStep, this) == 0) {
        (this->*step)();
    }
}

void UpdateManager::deferredStep(uint32_t, void* argument) {
    UpdateManager& manager = *static_cast<UpdateManager*>(argument);
    void (UpdateManager::*step)() = manager.deferred_;
    if (step != nullptr) {
        (manager.*step)();
    }
}

void UpdateManager::answerConfirmation(bool accepted) {
    // The refusal is stored before the pending flag is cleared. In the other order the waiting job
    // could leave its loop, still find refused_ false and start a transfer.
    refused_ = !accepted;
    confirmationPending_ = false;
    downloadThread_.signal();
}

// --- transfer reports ----------------------------------------------------------------------

void UpdateManager::onTransferStarted(const std::string& url) {
    std::lock_guard guard(lock_);
    UpdateEntry* entry = runningEntry();
    // A report for another address leaves the current file untouched. The name stored here is what
    // onFileStarted shows next.
    if (entry != nullptr && entry->address == url) {
        status_.currentFile = entry->localPath;
    }
}

void UpdateManager::onFileStarted(int) {
    std::lock_guard guard(lock_);
    status_.statusText = safeFormat(host_.text(538, "Downloading %s..."), {lastPathComponent(status_.currentFile)});
    status_.current = 0;
    status_.percentage = 0;
}

// Sizes can be reported as negative, so they are raised to zero before the cast to unsigned. The
// byte counter is kept for content files only.
void UpdateManager::onFileProgress(uint8_t percent, int64_t total, int64_t received, uint32_t speed) {
    std::lock_guard guard(lock_);
    status_.detailText = transferText(static_cast<uint64_t>(std::max<int64_t>(0, received)),
                                      static_cast<uint64_t>(std::max<int64_t>(0, total)), speed);
    if (downloadsActive()) {
        status_.current = static_cast<uint64_t>(std::max<int64_t>(0, received));
    }
    applyPercentage(percent);
}

// Finishes either a content file or the update list, told apart by runningEntry. A content file is
// merely marked here; downloadStep moves it to verification.
void UpdateManager::onFileSaved(const std::string&, uint32_t checksum) {
    UpdateObserver* listObserver = nullptr;
    {
        std::lock_guard guard(lock_);
        UpdateEntry* entry = runningEntry();
        if (entry != nullptr) {
            entry->downloaded = true;
            entry->transferring = false;
            entry->verifyPending = false;
            entry->transferChecksum = checksum;
            status_.done += entry->size;
            status_.current = 0;
            status_.percentage = 100;
            status_.detailText = transferText(entry->size, entry->size, 0);
            downloadThread_.signal();
        } else if ((status_.phase & kPhaseListTransfer) != 0) {
            listObserver = observer_;
            status_.detailText.clear();
        }
        // Cleared after either outcome, so that a later report does not show the name of a
        // finished file.
        status_.currentFile.clear();
    }
    if (listObserver != nullptr) {
        listObserver->onListReady(listFile_, false);
    }
}

// For a content file this decides between another attempt and giving up; for the update list it
// tells the observer. A retried entry stays at the front of downloads_ with its flags cleared, so
// the next downloadStep starts it again.
void UpdateManager::onTransferFailed(int code) {
    UpdateObserver* listObserver = nullptr;
    {
        std::lock_guard guard(lock_);
        if (code == kUpdateInvalidRequest) {
            status_.errorCode = kUpdateInvalidRequest;
            status_.errorText = "Internal error : invalid request!";
            status_.detailText = status_.errorText;
            return;
        }
        status_.detailText.clear();
        status_.current = 0;
        UpdateEntry* entry = runningEntry();
        if (entry != nullptr) {
            // kHttpFileFailed gives the entry up at once. Other codes count as an attempt and lead
            // to a retry until kMaxAttempts is reached.
            entry->errorKind = code == kHttpFileFailed ? 2 : 0;
            entry->errorCode = code;
            entry->downloaded = false;
            entry->transferring = false;
            entry->verifyPending = false;
            entry->resume = false;
            // The installed file is measured again before computeSizes, because resume was just
            // turned off.
            entry->localSize = folders_.fileSize(entry->localPath);
            entry->computeSizes();
            // A file that keeps failing is given up instead of fetched forever.
            if (entry->errorKind == 0 && ++entry->retries >= kMaxAttempts) {
                giveUp(*entry, "FAILED");
            } else if (entry->errorKind != 0) {
                giveUp(*entry, "FAILED");
            }
            downloadThread_.signal();
        } else if ((status_.phase & kPhaseListTransfer) != 0) {
            status_.errorCode = code;
            status_.errorText = safeFormat(
                "An connection error has occurred ( %d )!<br>Please check your internet "
                "connection!",
                {code});
            listObserver = observer_;
        }
    }
    if (listObserver != nullptr) {
        listObserver->onListReady(listFile_, true);
    }
}

void UpdateManager::onNetworkError(int code) {
    {
        // This scope ends before onTransferFailed is called. That method may notify the observer,
        // which should not happen while the lock is still held here.
        std::lock_guard guard(lock_);
        status_.errorCode = code;
        if (code == kHttpHostNotFound) {
            status_.errorText = "Couldn't resolve host!<br>Please check your internet connection!";
        } else if (code == kHttpConnectFailed) {
            status_.errorText = "Couldn't connect!<br>Please check your internet connection!";
        } else {
            status_.errorText = safeFormat(
                "An connection error has occurred ( %d )!<br>Please check your internet connection!", {code});
        }
    }
    // The requester hears the end of its transfer either way.
    onTransferFailed(code);
}

// Computes the checksum of a block of the file for the running transfer and returns it through the
// checksum pointer. A failed calculation sets the abort flag, which is the only way this method
// reports an error.
void UpdateManager::onFileCheckpoint(const std::string& path, int64_t fullSize, int64_t checkedUpTo, uint32_t* length,
                                     uint32_t* checksum, std::atomic<bool>* abort) {
    // Short blocks finish too quickly to be worth showing; a length of exactly 3145728 still
    // counts as short. The length is judged once, so that the display is cleared just when it was
    // set.
    const bool shown = *length > kChecksumShown;
    if (shown) {
        std::lock_guard guard(lock_);
        status_.checksumText = safeFormat(host_.text(514, "Checking %s"), {lastPathComponent(path)}) + "...";
        status_.checksumRunning = true;
        checksumPercent_ = 0;
    }
    // Runs without the lock, since reading a long block takes time. Progress goes through the
    // atomic percentage, which status merges into its copy.
    if (!fileChecksum(path, static_cast<uint64_t>(checkedUpTo), *length, *checksum, abort, &checksumPercent_)) {
        *abort = true;
    }
    (void)fullSize;
    if (shown) {
        std::lock_guard guard(lock_);
        status_.checksumRunning = false;
        status_.checksumText.clear();
    }
}

// A speed of zero shows dots instead of a rate, which also covers the call for a finished file.
// The text is cut to 123 characters.
std::string UpdateManager::transferText(uint64_t done, uint64_t total, uint32_t speed) {
    std::string text = safeFormat(host_.text(508, "%s of %s"), {formatByteSize(done, 2), formatByteSize(total, 2)});
    text += speed == 0 ? " <br>..." : " <br>( " + formatByteSize(speed, 2) + "/s )";
    return text.substr(0, 123);
}

// --- reset, clean-up, stop ---------------------------------------------------------------------

void UpdateManager::reset(bool clearVoiceSelection, bool clearStoreSelection) {
    std::lock_guard guard(lock_);
    paths_.clear();
    if (programUpdateMode_) {
        // Counted before the list is cleared, because cleanUp decides by this number whether to
        // leave its mark.
        pendingCount_ += static_cast<uint32_t>(downloads_.size());
    }
    // Fetched copies that never passed verification are not left beside
    // the installed files.
    for (const EntryList* list : {&downloads_, &verifies_}) {
        for (const auto& entry : *list) {
            if (entry->downloaded) {
                folders_.deleteFile(fetchedPath(*entry));
            }
        }
    }
    downloads_.clear();
    verifies_.clear();
    if (clearVoiceSelection) {
        voiceSelection_.clear();
    }
    if (clearStoreSelection) {
        storeSelection_.clear();
        voicesChanged_ = false;
        mapsChanged_ = false;
        alertsChanged_ = false;
    }
    status_ = UpdateStatus();
    // Reports that arrive after this find no observer, so setObserver has to be called again for
    // the next run.
    observer_ = nullptr;
    confirmDownloads_ = false;
    refused_ = false;
    confirmationPending_ = false;
    folders_.deleteFile(listFile_);
}

// Deletes leftovers of the work folder; documents go only when deleteDocuments_ is set. The list
// file's name then serves a second purpose: it either holds the mark of an unfinished program
// update or is deleted.
void UpdateManager::cleanUp() {
    if (workFolder_.empty()) {
        return;
    }
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(workFolder_, error)) {
        const std::string extension = item.path().extension().string();
        const bool document = extension == ".xml" && deleteDocuments_;
        if (item.is_regular_file(error) && (extension == ".tmp" || extension == ".png" || document)) {
            folders_.deleteFile(item.path().string());
        }
    }
    if (deleteDocuments_) {
        return;
    }
    if (programUpdateMode_ && pendingCount_ > 0) {
        // The next start finds the mark and opens the program update again.
        std::FILE* file = std::fopen(listFile_.c_str(), "wb");
        if (file != nullptr) {
            std::fwrite("reinstall", 1, 9, file);
            std::fclose(file);
        }
    } else {
        folders_.deleteFile(listFile_);
    }
}

// The jobs are cancelled before the connection, because the download job could otherwise start the
// next entry after its transfer was cut off.
void UpdateManager::stop() {
    downloadThread_.cancel();
    checkThread_.cancel();
    http_.cancel(false, true);
}

// --- apply steps ---------------------------------------------------------------------------------

void UpdateManager::applyMapChanges() {
    host_.unloadMaps();
    host_.reloadMaps();
    mapsChanged_ = false;
}

// Reports the new products, then lets go of the loaded voices before selecting one again. If
// neither selection succeeds, voicesChanged_ stays set and the damage is reported.
void UpdateManager::applyVoiceChanges() {
    std::vector<VoiceProduct> installed;
    {
        std::lock_guard guard(lock_);
        // Swapping empties the shared list, so a product is reported once, and the host is called
        // without the lock.
        installed.swap(installedVoices_);
    }
    for (const VoiceProduct& product : installed) {
        host_.keepVoiceProduct(product);
    }
    host_.releaseVoices();
    if (!host_.selectVoiceFile(std::string()) && !host_.selectVoiceFile("VoxaEN.zbi")) {
        host_.reportDamagedVoices();
        return;
    }
    host_.scanVoices();
    voicesChanged_ = false;
}

void UpdateManager::setChosenVoice(std::string fileName) {
    std::lock_guard guard(lock_);
    chosenVoice_ = std::move(fileName);
}

// Writes the choice to the work folder, where takeChosenVoice can find it in a later session. The
// swap empties the stored name, so a second call without a new choice leaves the file alone.
void UpdateManager::keepChosenVoice() {
    std::string chosen;
    {
        std::lock_guard guard(lock_);
        chosen.swap(chosenVoice_);
    }
    if (chosen.empty() || workFolder_.empty()) {
        return;
    }
    std::ofstream out(workFolder_ + "/" + kChosenVoiceName, std::ios::binary | std::ios::trunc);
    out << chosen;
}

// Reads the stored choice and deletes its file, so a choice is handed out once and an unusable one
// does not return.
std::string UpdateManager::takeChosenVoice() {
    if (workFolder_.empty()) {
        return std::string();
    }
    const std::string path = workFolder_ + "/" + kChosenVoiceName;
    // A voice's file name on the first line; a file that is none, or far
    // longer, chooses nothing.
    std::string chosen = readCardFile(path, kLargestChoice).bytes;
    // Without a line break, find returns the largest possible value and the minimum keeps the
    // whole text; in a text with the break at index 5, the first five characters remain.
    chosen.resize(std::min(chosen.find('\n'), chosen.size()));
    folders_.deleteFile(path);
    // Only a file name of the voices folder is taken.
    return chosen == safeBaseName(chosen) ? chosen : std::string();
}

void UpdateManager::applyAlertChanges() {
    host_.reloadAlertLists();
    alertsChanged_ = false;
}

}  // namespace korvel
