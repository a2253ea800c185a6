// The update engine: fetches the update list, compares every listed file
// with the card, creates the folders, and then downloads the outdated files
// on one worker while a second verifies each fetched file before it takes
// the installed file's place. The content store and the voice list hand
// their selections to the same engine. Status and observer calls tell the
// update dialog what happens.
#pragma once

#include "content/EntryCheck.h"
#include "content/ProductListParser.h"
#include "content/RequestParameters.h"
#include "content/UpdateEntry.h"
#include "content/VoiceProducts.h"
#include "core/io/FolderOperations.h"
#include "core/threading/TimerSlot.h"
#include "core/threading/WaitingThread.h"
#include "net/HttpClient.h"
#include "net/HttpListener.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Phase flags of a run.
enum UpdatePhase : uint16_t {
    kPhaseListTransfer = 1,
    kPhaseListBuilding = 4,
    kPhaseFolderCheck = 8,
    kPhaseDownloads = 16,
    kPhaseTransfers = 32,
    kPhaseVerification = 64,
    kPhaseComplete = 256,
};

// Results of a run.
enum UpdateError : int32_t {
    kUpdateOk = 0,
    kUpdateRefused = 1,
    kUpdateFoldersMissing = 3,
    kUpdateNoSpace = 4,
    kUpdateInvalidRequest = -123,
};

struct UpdateStatus {
    uint16_t phase = 0;
    uint64_t done = 0;
    uint64_t total = 0;
    uint64_t current = 0;
    uint64_t percentage = 0;
    std::string statusText;
    std::string detailText;
    bool verifying = false;
    std::string verifyingName;
    uint8_t verifyPercentage = 0;
    int32_t errorCode = 0;
    std::string errorText;
    // Files that could not be fetched or never passed verification.
    uint32_t failures = 0;
    bool failed = false;
    bool transferRunning = false;
    bool checksumRunning = false;
    uint8_t checksumPercentage = 0;
    std::string checksumText;
    std::string currentFile;
    bool listOk = false;
    bool pathsOk = false;
};

// Told on the manager's workers and the HTTP client's thread.
class UpdateObserver {
public:
    virtual ~UpdateObserver() = default;
    // The update list arrived (failed: it could not be fetched).
    virtual void onListReady(const std::string& listFile, bool failed) = 0;
    virtual void onFinished(int32_t code) = 0;
    // The downloads wait until UpdateManager::answerConfirmation.
    virtual void onConfirmDownload() {}
};

// What the manager reads of the application: language texts, where the
// maps lie, and the steps that put changed maps, voices and alert lists
// into use.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    // Text `id` of the online messages, or `fallback` when the table lacks it.
    virtual std::string text(int id, const char* fallback) = 0;
    // The folder of an installed map file of this name, "" when none.
    virtual std::string installedMapFolder(const std::string& fileName) = 0;
    // Closes every map before map files change; reloadMaps opens them again.
    virtual void unloadMaps() = 0;
    virtual void reloadMaps() = 0;
    // Stops the sound and forgets every voice, before voice files change.
    virtual void releaseVoices() = 0;
    // Chooses a voice file ("" the one of the settings); false when it fails.
    virtual bool selectVoiceFile(const std::string& fileName) = 0;
    // Lists the installed voices again.
    virtual void scanVoices() = 0;
    // Neither the chosen voice nor the built-in one can be used.
    virtual void reportDamagedVoices() = 0;
    // Makes the current country's alert list load again.
    virtual void reloadAlertLists() = 0;
    // The store installed this voice file of one of its products: kept, so
    // that the voice can be fetched from its product page once it is gone.
    virtual void keepVoiceProduct(const VoiceProduct& product) = 0;
};

class UpdateManager : public HttpListener {
public:
    // Fetch attempts of one file (failed transfers and failed verifications
    // together) before it is given up.
    static constexpr uint16_t kMaxAttempts = 3;
    // Suffix of a fetched file waiting for its verification.
    static constexpr const char* kFetchedSuffix = ".new";
    // The work folder's name in the folder given to setFolders. The clean-up
    // deletes every "*.tmp", "*.png" and "*.xml" of the work folder, so it is
    // a folder of its own that holds nothing else.
    static constexpr const char* kWorkFolderName = "updates";
    // The file of the work folder that keeps the first start's voice.
    static constexpr const char* kChosenVoiceName = "voice.chosen";

    // `listName` is the base name of the update list in the work folder.
    UpdateManager(std::string serviceAddress, std::string listName, const RequestParameters* request, UpdateHost& host,
                  FolderOperations& folders, platform::MessageSink* mainWindow = nullptr);
    ~UpdateManager() override;
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // The data folder receives the files; the work folder, "updates" in
    // `userFolder` (made when missing), holds the list and the log
    // "update.log". Builds the list address from the request.
    void setFolders(std::string dataFolder, const std::string& userFolder);
    const std::string& workFolder() const { return workFolder_; }
    const std::string& listFile() const { return listFile_; }
    bool ready() const { return !listAddress_.empty() && !listName_.empty() && !listFile_.empty(); }

    void setObserver(UpdateObserver* observer, bool confirmDownloads);
    bool requestUpdateList();
    void startListJob();
    void answerConfirmation(bool accepted);
    // Takes the selected or outdated entries of a store list (the others are
    // dropped) and notes which kinds change; true when any was taken.
    bool queueStoreSelection(std::vector<std::unique_ptr<UpdateEntry>>& entries);
    // Takes the entries of a voice list that are wanted and need a download.
    bool queueVoiceSelection(std::vector<std::unique_ptr<UpdateEntry>>& entries);
    void runStoreSelection();
    void runVoiceSelection();
    // The voice picked at the first start, taken into use once the run
    // has installed it.
    void setChosenVoice(std::string fileName);
    // The run installed the chosen voice: it is kept in the work folder for
    // the program's next start, which is a new process. Nothing without one.
    void keepChosenVoice();
    // The voice a first start chose, kept by keepChosenVoice; "" for none.
    // It is forgotten once taken.
    std::string takeChosenVoice();

    void reset(bool clearVoiceSelection, bool clearStoreSelection);
    void cleanUp();
    void stop();
    void setProgramUpdateMode(bool on) { programUpdateMode_ = on; }
    void setDeleteDocuments(bool on) { deleteDocuments_ = on; }

    void applyMapChanges();
    // Keeps the products of the voices the store installed, then chooses
    // the voice of the settings again and lists the voices anew.
    void applyVoiceChanges();
    void applyAlertChanges();
    bool mapsChanged() const { return mapsChanged_; }
    bool voicesChanged() const { return voicesChanged_; }
    bool alertListsChanged() const { return alertsChanged_; }

    // Reads a product list of the content store into entries checked
    // against the card; each goes to `onRecord`, which takes it (true) or
    // leaves it to be dropped. True when the text was read to its end.
    using RecordSink = std::function<bool(std::unique_ptr<UpdateEntry>&)>;
    bool readProductList(std::string_view text, const RecordSink& onRecord, const std::atomic<bool>* cancel);
    // The entry check against the card without full verification.
    void checkListedEntry(UpdateEntry& entry);
    const std::string& dataFolder() const { return dataFolder_; }
    const RequestParameters& requestParameters() const { return *request_; }
    UpdateHost& host() { return host_; }
    HttpClient& httpClient() { return http_; }
    WaitingThread& jobThread() { return downloadThread_; }
    UpdateStatus status() const;
    // Appends a line to the update log.
    void log(const std::string& line);
    // "*** WORD       : PATH".
    void logLine(const char* word, const std::string& path);

    // HTTP listener.
    void onTransferStarted(const std::string& url) override;
    void onFileStarted(int zero) override;
    void onFileProgress(uint8_t percent, int64_t total, int64_t received, uint32_t speed) override;
    void onFileSaved(const std::string& path, uint32_t checksum) override;
    void onTransferFailed(int code) override;
    void onNetworkError(int code) override;
    void onFileCheckpoint(const std::string& path, int64_t fullSize, int64_t checkedUpTo, uint32_t* length,
                          uint32_t* checksum, std::atomic<bool>* abort) override;

private:
    using EntryList = std::vector<std::unique_ptr<UpdateEntry>>;
    class ListSink;

    static void parseJob(void* context, void* argument, const std::atomic<bool>* stop, uintptr_t extra);
    static void parseDone(void* context, int phase);
    static void pathJob(void* context, void* argument, const std::atomic<bool>* stop, uintptr_t extra);
    static void pathsDone(void* context, int phase);
    static void downloadJob(void* context, void* argument, const std::atomic<bool>* stop, uintptr_t extra);
    static void downloadsDone(void* context, int phase);
    static void verifyJob(void* context, void* argument, const std::atomic<bool>* stop, uintptr_t extra);
    static void verificationDone(void* context, int phase);
    static void deferredStep(uint32_t id, void* argument);

    void parseUpdateList(const std::atomic<bool>* stop);
    void checkFreeSpace();
    void checkPaths(const std::atomic<bool>* stop);
    void onPathsChecked();
    void startDownloads();
    void downloadUpdates(const std::atomic<bool>* stop);
    bool downloadStep(const std::atomic<bool>* stop);
    void startTransfer(const UpdateEntry& copy);
    void checkFiles(const std::atomic<bool>* stop);
    void verifyEntry(UpdateEntry& copy, const std::atomic<bool>* stop);
    void notifyDone();
    void notifyFinished();
    void runDeferred(void (UpdateManager::*step)());
    void takeSelection(EntryList& selection);
    void noteInstalledVoice(const UpdateEntry& entry);

    void setPhase(uint16_t flags, const std::string& text);
    void setError(int32_t code, const std::string& text);
    void applyPercentage(int64_t supplied);
    bool downloadsActive() const;
    bool workRemains() const;
    uint32_t nextSequence() const;
    UpdateEntry* runningEntry();
    static UpdateEntry* findBySequence(EntryList& list, uint32_t sequence);
    static std::unique_ptr<UpdateEntry> takeBySequence(EntryList& list, uint32_t sequence);
    bool makePath(const std::string& folder);
    void giveUp(UpdateEntry& entry, const char* why);
    std::string transferText(uint64_t done, uint64_t total, uint32_t speed);
    static std::string fetchedPath(const UpdateEntry& entry) { return entry.localPath + kFetchedSuffix; }

    std::string serviceAddress_;
    std::string listAddress_;
    std::string listName_;
    std::string listFile_;
    std::string dataFolder_;
    std::string workFolder_;
    std::string chosenVoice_;
    std::string logFile_;
    const RequestParameters* request_;
    UpdateHost& host_;
    FolderOperations& folders_;

    mutable std::recursive_mutex lock_;
    UpdateStatus status_;
    UpdateObserver* observer_ = nullptr;
    bool confirmDownloads_ = false;
    std::atomic<bool> confirmationPending_{false};
    std::atomic<bool> refused_{false};
    bool programUpdateMode_ = false;
    bool deleteDocuments_ = true;
    uint32_t pendingCount_ = 0;
    std::atomic<bool> mapsChanged_{false};
    std::atomic<bool> voicesChanged_{false};
    std::atomic<bool> alertsChanged_{false};
    std::atomic<uint8_t> verifyPercent_{0};
    std::atomic<uint8_t> checksumPercent_{0};
    void (UpdateManager::*deferred_)() = nullptr;

    EntryList paths_;
    EntryList downloads_;
    EntryList verifies_;
    EntryList storeSelection_;
    EntryList voiceSelection_;
    // Voices of store products installed by the runs since the last
    // applyVoiceChanges; a reset keeps them, as the files stay installed.
    std::vector<VoiceProduct> installedVoices_;

    HttpClient http_;
    TimerSlot timer_;
    // Last: the workers stop before the members their jobs use go away.
    WaitingThread checkThread_;
    WaitingThread downloadThread_;
};

}  // namespace korvel
