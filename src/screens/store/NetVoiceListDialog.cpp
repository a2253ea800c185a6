#include "screens/store/NetVoiceListDialog.h"

#include "content/OnlineContent.h"
#include "content/StoreInstallRows.h"
#include "core/events/AppEvents.h"
#include "core/text/TextUtil.h"
#include "screens/content/StoreItems.h"
#include "screens/store/StorePanes.h"
#include "screens/store/UpdateDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <algorithm>

namespace korvel {

NetVoiceListDialog::NetVoiceListDialog(OnlineContent* content) : OnlineListDialog(content) {}

NetVoiceListDialog::~NetVoiceListDialog() {
    detach();
}

NetVoiceClient* NetVoiceListDialog::client() const {
    return content_ != nullptr ? content_->voiceClient() : nullptr;
}

OnlineListDialog::Request NetVoiceListDialog::request() {
    NetVoiceClient* voices = client();
    if (voices == nullptr) {
        return Request::Offline;
    }
    voices->setObserver(this);
    return voices->requestVoices(false, nullptr) != 0 ? Request::Started : Request::Refused;
}

void NetVoiceListDialog::detach() {
    if (NetVoiceClient* voices = client(); voices != nullptr) {
        voices->release(this);
    }
}

void NetVoiceListDialog::onShow() {
    BaseSearchDialog::onShow();
    bottomBar.setLeftCaption(storeText(kTextCancel, "Cancel").c_str());
    bottomBar.setRightCaption(storeText(kTextNext, "Next").c_str());
}

bool NetVoiceListDialog::onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) {
    std::unique_lock<std::mutex> lock = lockResults();
    entry->sequence = static_cast<uint32_t>(voices_.size());
    voices_.push_back(std::move(entry));
    std::stable_sort(voices_.begin(), voices_.end(),
                     [](const auto& a, const auto& b) { return a->flagAddress < b->flagAddress; });
    return true;
}

// Runs under the results lock.
void NetVoiceListDialog::fillResults(bool /*queryEmpty*/) {
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    choices_ = voiceChoices(voices_);
    shownChoices_.clear();
    for (size_t i = 0; i < choices_.size(); ++i) {
        const UpdateEntry& voice = *choices_[i].voice;
        if (rejected(voice.voiceName)) {
            continue;
        }
        const std::string second = voice.name + ", " + formatByteSize(voice.size, 2);
        auto* item = new StoreRowItem(2, voice.voiceName.c_str(), second.c_str(), nullptr, nullptr,
                                      static_cast<int32_t>(voice.sequence), 0);
        item->chosen = choices_[i].checked ? 1 : 0;
        item->installed = voice.exists ? 1 : 0;
        item->upToDate = voice.needsDownload ? 0 : 1;
        resultItems.push_back(item);
        shownChoices_.push_back(i);
    }
    resultPane.container().setItems(&resultItems, 0);
    // A list that came without voices shows the service's own message once.
    NetVoiceClient* voices = client();
    if (loaded_ && voices_.empty() && !errorShown_ && voices != nullptr && !voices->errorText().empty()) {
        errorShown_ = true;
        if (DialogStack* stack = DialogStack::current(); stack != nullptr) {
            // The service's text is shown as it is, never read as a format.
            std::string text;
            for (const char c : voices->errorText()) {
                text += c == '%' ? std::string("%%") : std::string(1, c);
            }
            showStorePane(*stack, false, -1, text.c_str(), "", nullptr);
        }
    }
}

void NetVoiceListDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == kCommandClose) {
        leave();
    } else if (code == ENKey_Yes && installAsked_) {
        installAsked_ = false;
        install();
    } else if (code == ENKey_Ok || code == ENKey_Yes || code == ENKey_No) {
        installAsked_ = false;
    } else if (code == ENKey_Enter || code == kCommandToggle) {
        toggleSelected();
    } else if (code == ENKey_Soft2) {
        startInstall();
    } else {
        BaseSearchDialog::handleCommand(code);
    }
}

// Every check is the voice's own here: only the first start limits the choice.
void NetVoiceListDialog::onAppMessage(int code) {
    if (code == kEventTransferFailed || code == kEventAbortConnection) {
        leave();
    }
}

// The rows are made anew through the list's own refresh, which lays them
// out again before they are painted.
void NetVoiceListDialog::toggleSelected() {
    const int index = resultPane.container().selectedItem();
    {
        std::unique_lock<std::mutex> lock = lockResults();
        if (index < 0 || static_cast<size_t>(index) >= shownChoices_.size()) {
            return;
        }
        const size_t toggled = shownChoices_[static_cast<size_t>(index)];
        choices_[toggled].checked = !choices_[toggled].checked;
        syncVoiceChecks(choices_, toggled, false);
    }
    refreshResults();
    invalidate();
}

void NetVoiceListDialog::startInstall() {
    uint64_t download = 0;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        download = voiceBytesToDownload(voices_);
    }
    DialogStack* stack = DialogStack::current();
    if (download == 0 || stack == nullptr || content_ == nullptr) {
        return;
    }
    FileSystemFolders folders;
    if (!voiceDownloadFits(folders.freeSpace(content_->dataFolder() + "/voices"), download)) {
        showMessage(kTextNoSpace, "Not enough free space!", false);
        return;
    }
    installAsked_ = true;
    showStorePane(*stack, true, kTextDownloadQuestion, "You are about to download %s!%sAre you sure?",
                  formatByteSize(download, 2), [this](int result) { handleCommand(result); });
}

void NetVoiceListDialog::install() {
    UpdateManager* manager = content_ != nullptr ? content_->updateManager() : nullptr;
    DialogStack* stack = DialogStack::current();
    if (manager == nullptr || stack == nullptr) {
        return;
    }
    std::vector<std::unique_ptr<UpdateEntry>> selection;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        selection = std::move(voices_);
        voices_.clear();
        choices_.clear();
    }
    if (!manager->queueVoiceSelection(selection)) {
        return;
    }
    leave();
    stack->show(UpdateDialog::openVoiceDownload(*stack, content_));
}

}  // namespace korvel
