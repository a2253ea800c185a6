#include "screens/community/CommunityDownload.h"

#include "community/CommunityClient.h"
#include "core/io/AtomicFileWriter.h"
#include "core/text/LanguageTable.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/JobProgressPane.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/ProgressChannel.h"
#include "ui/panes/ProgressPane.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int kImportingText = 218;
// The HTTP client's code of a transfer it cancelled itself.
constexpr int kCancelledTransfer = -5;

}  // namespace

CommunityDownload::CommunityDownload(const CommunityContext& context, UIDialog& owner, CommunityClient* client,
                                     std::string answerPath)
    : host_(context.host), stack_(context.stack), owner_(owner), client_(client), answerPath_(std::move(answerPath)) {}

CommunityDownload::~CommunityDownload() {
    cancel();
    std::lock_guard<std::mutex> lock(lock_);
    reportTimer_.cancel();
}

bool CommunityDownload::start(uint32_t serverId, uint32_t lastUpdate, int paneText) {
    if (client_ == nullptr) return false;
    CommunityCallbacks callbacks;
    callbacks.context = this;
    callbacks.answer = &CommunityDownload::onAnswer;
    callbacks.error = &CommunityDownload::onError;
    callbacks.progress = &CommunityDownload::onProgress;
    client_->downloadChannel().cancel();
    answered_ = false;
    failed_ = false;
    serverId_ = serverId;
    running_ = client_->getItem(callbacks, serverId, lastUpdate, answerPath_) == 1;
    if (!running_) return false;
    auto channel = ProgressChannel::create();
    {
        std::lock_guard<std::mutex> lock(lock_);
        channel_ = channel;
    }
    const std::string text = getString(paneText, 6);
    stack_.show(new ProgressPane(
        stack_,
        [this](UIDialog* top, int result) {
            if (top == &owner_ && result == ENKey_Cancel) cancel();
        },
        text.c_str(), std::move(channel), true));
    return true;
}

void CommunityDownload::cancel() {
    if (running_ && client_ != nullptr) client_->downloadChannel().cancel();
    running_ = false;
    importTimer_.cancel();
}

void CommunityDownload::onAnswer(void* self, const char* text, size_t received) {
    auto* download = static_cast<CommunityDownload*>(self);
    if (received == 0) return;
    {
        std::lock_guard<std::mutex> lock(download->lock_);
        download->answerText_ = text != nullptr ? std::string(text, received) : std::string();
    }
    download->answered_ = true;
    download->wake();
}

void CommunityDownload::onError(void* self, int code) {
    auto* download = static_cast<CommunityDownload*>(self);
    download->error_ = code;
    download->failed_ = true;
    download->wake();
}

void CommunityDownload::onProgress(void* self, int /*kind*/, int percent) {
    auto* download = static_cast<CommunityDownload*>(self);
    std::lock_guard<std::mutex> lock(download->lock_);
    // The finishing report (101) shows as a full bar.
    if (download->channel_) download->channel_->setValue(float(std::min(percent, 100)));
}

// The worker's reports are acted on by a timer of the user-interface thread:
// the owner's own tick stops while a pane lies over it.
void CommunityDownload::wake() {
    std::lock_guard<std::mutex> lock(lock_);
    reportTimer_.restartOnce(kReportDelayMs, &CommunityDownload::onReportTimer, this);
}

void CommunityDownload::onReportTimer(uint32_t /*id*/, void* self) {
    static_cast<CommunityDownload*>(self)->handleReports();
}

void CommunityDownload::handleReports() {
    if (!running_) return;
    if (failed_.exchange(false)) {
        running_ = false;
        closePaneAbove();
        if (error_ != kCancelledTransfer && onFailed) onFailed(error_);
        return;
    }
    if (answered_.exchange(false)) {
        importTimer_.restartOnce(kImportDelayMs, &CommunityDownload::onImportTimer, this);
    }
}

void CommunityDownload::onImportTimer(uint32_t /*id*/, void* self) {
    static_cast<CommunityDownload*>(self)->startImport();
}

void CommunityDownload::closePaneAbove() {
    if (stack_.top() != nullptr && stack_.top() != &owner_) stack_.close(stack_.top(), false);
}

void CommunityDownload::startImport() {
    FavouritesDB* store = host_.favourites();
    if (!running_ || store == nullptr) {
        running_ = false;
        return;
    }
    running_ = false;
    closePaneAbove();
    std::string text;
    {
        std::lock_guard<std::mutex> lock(lock_);
        channel_.reset();
        text = std::move(answerText_);
        answerText_.clear();
    }
    // A short answer stayed in memory: the import reads files only.
    if (!text.empty()) writeFileAtomically(answerPath_, text);
    auto job = std::make_shared<ProgressJob>(answerPath_);
    const std::string paneText = getString(kImportingText, 6);
    auto* pane = new JobProgressPane(stack_, nullptr, paneText.c_str(), job);
    pane->autoClose = true;
    pane->onDone = [this](UIDialog* top, float value) {
        if (top == &owner_ && onImported) onImported(value);
    };
    stack_.show(pane);
    host_.postJob(
        [store, job](const std::atomic<bool>& stop) { job->runStoppable(stop, [&] { store->importFileJob(*job); }); });
}

}  // namespace korvel
