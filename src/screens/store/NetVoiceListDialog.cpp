/*
 * Builds the voice list from the client's reports and hands the picked voices to the update run.
 * request() registers the dialog and asks for the voices, onUpdateEntry stores each one on the job
 * thread, and fillResults makes the rows and, once the list is loaded, raises the language
 * question and fetches flags. handleCommand receives keys and answers alike and tells the answers
 * apart by pendingQuestion_. The voices, choices and flag files are guarded by the results lock, a
 * plain mutex: release it before calling a method that takes it again.
 */
#include "screens/store/NetVoiceListDialog.h"

#include "content/OnlineContent.h"
#include "content/StoreInstallRows.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "core/text/TextUtil.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/content/StoreItems.h"
#include "screens/store/StorePanes.h"
#include "screens/store/UpdateDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace korvel {

// The locale is kept only at the first start, so an empty locale_ also means that no language will
// be offered. flagsAllowed_ is computed from locale_, which therefore has to stay declared before
// it.
NetVoiceListDialog::NetVoiceListDialog(const StoreContext& context, OnlineContent* content, int mode,
                                       std::string locale)
    : OnlineListDialog(context, content),
      mode_(mode),
      locale_(mode == kModeFirstStart ? std::move(locale) : std::string()),
      flagsAllowed_(locale_.empty()) {
    // With a locale, Next waits for the list that answers it.
    if (!locale_.empty()) {
        bottomBar.rightButton.setEnabled(false);
    }
}

// The icon store and the voice client are told to let go of this dialog before the flag files are
// deleted.
NetVoiceListDialog::~NetVoiceListDialog() {
    if (content_ != nullptr) {
        content_->icons().forget(this);
    }
    detach();
    deleteFlagImages();
}

// The flags are kept only while their list shows them.
void NetVoiceListDialog::deleteFlagImages() {
    std::unique_lock<std::mutex> lock = lockResults();
    for (const std::string& file : flagFiles_) {
        // With an error code, a file that was never fetched or cannot be removed does not throw
        // out of the destructor.
        std::error_code error;
        std::filesystem::remove(file, error);
    }
    flagFiles_.clear();
}

void NetVoiceListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    iconSize_ = canvas.iconStep;
    // A new layout can bring another icon size, and with it other flag files, so the flags may be
    // requested once more.
    flagsRequested_ = false;
    OnlineListDialog::layout(rect, canvas);
}

NetVoiceClient* NetVoiceListDialog::client() const {
    return content_ != nullptr ? content_->voiceClient() : nullptr;
}

OnlineListDialog::Request NetVoiceListDialog::request() {
    NetVoiceClient* voices = client();
    if (voices == nullptr) {
        return Request::Offline;
    }
    // The observer is set before the request, so that entries reported straight away already have
    // a receiver.
    voices->setObserver(this);
    const bool firstStart = mode_ == kModeFirstStart;
    const char* locale = locale_.empty() ? nullptr : locale_.c_str();
    return voices->requestVoices(firstStart, locale) != 0 ? Request::Started : Request::Refused;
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

void NetVoiceListDialog::onActivated(bool active) {
    // At the first start the base class does not hear of the activation until the user agrees; the
    // Yes branch of handleCommand then passes it on. connectAsked_ keeps a repeated activation
    // from asking twice.
    if (mode_ != kModeFirstStart || connectAgreed_ || !active) {
        OnlineListDialog::onActivated(active);
        return;
    }
    if (!connectAsked_) {
        connectAsked_ = true;
        ask(kConnectQuestion, kTextFirstConnect, "In order to install %s must connect to internet?%sProceed?",
            programName(host_));
    }
}

void NetVoiceListDialog::ask(int question, int textId, const char* fallback, const std::string& first) {
    // Set before the pane appears, because the answer comes back as a bare Yes, No or Ok command
    // and this value alone says what it answers.
    pendingQuestion_ = question;
    showStorePane(stack_, question != kNoQuestion, textId, fallback, first,
                  [this](int result) { handleCommand(result); });
}

bool NetVoiceListDialog::onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) {
    std::unique_lock<std::mutex> lock = lockResults();
    // The locale is matched against new entries only until one fits, so a second voice of the same
    // language is not marked as well.
    const bool matchedBefore =
        std::any_of(voices_.begin(), voices_.end(), [](const auto& v) { return v->localeMatched; });
    if (!locale_.empty() && !matchedBefore) {
        matchVoiceLocale(*entry, locale_);
    }
    // At the first start only the essential voices and the locale's are picked.
    if (mode_ == kModeFirstStart && !entry->essential && !entry->localeMatched) {
        entry->selected = false;
    }
    // The sequence is the order of arrival, taken before the sort: the third voice gets 2 and
    // keeps it wherever its flag address places it. Sorting moves only the pointers, not the
    // entries themselves, and voices with the same flag stay in order of arrival.
    entry->sequence = static_cast<uint32_t>(voices_.size());
    voices_.push_back(std::move(entry));
    std::stable_sort(voices_.begin(), voices_.end(),
                     [](const auto& a, const auto& b) { return a->flagAddress < b->flagAddress; });
    return true;
}

void NetVoiceListDialog::onIconSaved(const std::string& /*file*/) {
    onSearchFinished();
}

void NetVoiceListDialog::showFlag(const UpdateEntry& voice, StoreRowItem& item, std::vector<IconRequest>& missing) {
    const IconRequest flag = flagIcon(voice.flagAddress, voice.flagFile, iconSize_);
    if (flag.second.empty() || iconSize_ < 1) {
        return;
    }
    // The file is noted even while it is still missing, so that a flag fetched later is deleted
    // with the others. The search keeps voices that share a flag from listing it twice.
    if (std::find(flagFiles_.begin(), flagFiles_.end(), flag.second) == flagFiles_.end()) {
        flagFiles_.push_back(flag.second);
    }
    if (iconReady(flag.second)) {
        item.imagePath = flag.second;
        item.ownPicture = 1;
    } else {
        missing.push_back(flag);
    }
}

// Runs under the results lock.
void NetVoiceListDialog::fillResults(bool /*queryEmpty*/) {
    // The container lets go of the rows before they are cleared, so it is not left pointing at old
    // items.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    choices_ = voiceChoices(voices_);
    shownChoices_.clear();
    std::vector<IconRequest> missingFlags;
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
        showFlag(voice, *item, missingFlags);
        resultItems.push_back(item);
        // Rows and choices differ once the search filter rejects a voice: if the second of three
        // is left out, shownChoices_ is {0, 2} and row 1 stands for choice 2.
        shownChoices_.push_back(i);
    }
    resultPane.container().setItems(&resultItems, 0);
    // A list that came without voices shows the service's own message once.
    NetVoiceClient* voices = client();
    if (loaded_ && voices_.empty() && !errorShown_ && voices != nullptr && !voices->errorText().empty()) {
        errorShown_ = true;
        // An empty list has no language to offer, so the message also uses up the language
        // question.
        languageAsked_ = true;
        // The service's text is shown as it is, never read as a format.
        std::string text;
        for (const char c : voices->errorText()) {
            // showStorePane takes a format, so each percent sign is doubled: "50%" is passed as
            // "50%%".
            text += c == '%' ? std::string("%%") : std::string(1, c);
        }
        showStorePane(stack_, false, -1, text.c_str(), "", nullptr);
    }
    // The rows are made anew on every refresh, so the flag limits the question to once. This comes
    // before the flag request below because askLanguage may allow the flags, which are then
    // fetched in the same pass.
    if (loaded_ && mode_ == kModeFirstStart && !languageAsked_) {
        languageAsked_ = true;
        askLanguage();
    }
    // A flag the service does not have leaves its row without a picture.
    if (loaded_ && flagsAllowed_ && !flagsRequested_ && !missingFlags.empty() && content_ != nullptr) {
        flagsRequested_ = true;
        content_->icons().fetch(missingFlags, this);
    }
}

// Runs under the results lock, once the first-start list has come.
void NetVoiceListDialog::askLanguage() {
    bottomBar.rightButton.setEnabled(true);
    bottomBar.invalidate();
    NetVoiceClient* voices = client();
    if (voices == nullptr || locale_.empty()) {
        return;
    }
    // The list brings the texts of the locale's language: the screens
    // speak it from now on, unless the user declines the language.
    if (!voices->languageStrings().empty() && LanguageTable::global().loadBase64(voices->languageStrings())) {
        stack_.reloadAll();
    }
    voices->dropLanguageStrings();
    const std::string language = voiceLanguageName(voices_);
    if (!language.empty()) {
        ask(kLanguageQuestion, kTextUseLanguage, "Use '%s' language?", language);
    } else {
        // Without a language name there is no question to wait for, so the flags are free at once.
        flagsAllowed_ = true;
    }
}

void NetVoiceListDialog::answerLanguage(bool yes) {
    if (yes) {
        // Accepting the language goes straight on to installing, without waiting for Next.
        startInstall();
        return;
    }
    {
        std::unique_lock<std::mutex> lock = lockResults();
        flagsAllowed_ = true;
        for (size_t i = 0; i < choices_.size(); ++i) {
            if (choices_[i].voice->localeMatched) {
                // Declining takes the check off each voice that matched the locale, and
                // syncVoiceChecks is told of every change.
                choices_[i].checked = false;
                syncVoiceChecks(choices_, i, false);
            }
        }
    }
    // Drops the texts that askLanguage loaded and has the screens read theirs again.
    LanguageTable::global().clearAdditional();
    stack_.reloadAll();
    refreshResults();
    invalidate();
}

void NetVoiceListDialog::handleCommand(int code) {
    if (code == ENKey_Yes || code == ENKey_No || code == ENKey_Ok) {
        const int question = pendingQuestion_;
        // Cleared before acting on the answer, so that a branch can raise a new question without
        // losing it, and a second answer finds nothing pending.
        pendingQuestion_ = kNoQuestion;
        const bool yes = code == ENKey_Yes;
        if (question == kConnectQuestion && yes) {
            connectAgreed_ = true;
            // Calls the base class directly to start the activation that onActivated held back.
            OnlineListDialog::onActivated(true);
        } else if (question == kConnectQuestion || (question == kCancelQuestion && yes)) {
            endProgram();
        } else if (question == kLanguageQuestion) {
            answerLanguage(yes);
        } else if (question == kInstallQuestion && yes) {
            install(std::string());
        }
    } else if (code == ENKey_Soft1 || code == kCommandClose) {
        if (mode_ == kModeFirstStart) {
            ask(kCancelQuestion, kTextCancelInstallation, "Are you sure you want to cancel the installation?", "");
        } else {
            leave();
        }
    } else if (code == ENKey_Enter || code == kCommandToggle) {
        toggleSelected();
    } else if (code == ENKey_Soft2) {
        startInstall();
    } else {
        BaseSearchDialog::handleCommand(code);
    }
}

void NetVoiceListDialog::endProgram() {
    detach();
    host_.closeProgram();
}

// Every check is the voice's own here: only the first start limits the choice.
void NetVoiceListDialog::onConnectionEvent(int code) {
    if (code != kEventConnectionError && code != kEventAbortConnection) {
        return;
    }
    if (mode_ != kModeFirstStart) {
        leave();
        return;
    }
    // The first start cannot go on offline: the program says how to go on.
    if (UIDialog* top = stack_.top(); top != nullptr && std::strcmp(top->getBaseClassName(), "OptionPane") == 0) {
        // An open question is taken away first, so that the restart message does not lie over a
        // pane whose answer no longer matters.
        stack_.close(top, false);
    }
    host_.showRestartMessage(storeText(kTextConnectionFailed, "Please configure your internet connection!<br>"));
}

// The rows are made anew through the list's own refresh, which lays them
// out again before they are painted.
void NetVoiceListDialog::toggleSelected() {
    const int index = resultPane.container().selectedItem();
    {
        std::unique_lock<std::mutex> lock = lockResults();
        // The selection can be missing or older than the current rows, so it is checked under the
        // lock before it is used as an index.
        if (index < 0 || static_cast<size_t>(index) >= shownChoices_.size()) {
            return;
        }
        const size_t toggled = shownChoices_[static_cast<size_t>(index)];
        choices_[toggled].checked = !choices_[toggled].checked;
        // The last argument is true only at the first start, where the choice of new voices is
        // limited.
        syncVoiceChecks(choices_, toggled, mode_ == kModeFirstStart);
    }
    refreshResults();
    invalidate();
}

// Works out the size and the chosen voice under the lock, then releases it, because install()
// takes the same lock again. In the menu, nothing to download means nothing to do; the first start
// goes on even with zero bytes, as its update run covers the program too.
void NetVoiceListDialog::startInstall() {
    const bool firstStart = mode_ == kModeFirstStart;
    uint64_t download = 0;
    std::string chosen;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        download = voiceBytesToDownload(voices_);
        // The name is read now because install() empties the choices it comes from.
        if (firstStart) chosen = chosenVoice();
    }
    if ((download == 0 && !firstStart) || content_ == nullptr) {
        return;
    }
    // The first start fetches into the data folder, later runs into its voices.
    const std::string volume = firstStart ? content_->dataFolder() : content_->dataFolder() + "/voices";
    FileSystemFolders folders;
    if (!voiceDownloadFits(folders.freeSpace(volume), download)) {
        showMessage(kTextNoSpace, "Not enough free space!", false);
        return;
    }
    if (firstStart) {
        install(chosen);
        return;
    }
    ask(kInstallQuestion, kTextDownloadQuestion, "You are about to download %s!%sAre you sure?",
        formatByteSize(download, 2));
}

// The locale's voice when it is picked, else the voice of the selected row.
std::string NetVoiceListDialog::chosenVoice() {
    // Takes no lock itself: startInstall holds it around the call. The result is empty when no
    // picked voice matched the locale and no row is selected.
    for (const NetVoiceChoice& choice : choices_) {
        if (choice.voice->localeMatched && choice.voice->selected) return choice.voice->name;
    }
    const int index = resultPane.container().selectedItem();
    if (index < 0 || static_cast<size_t>(index) >= shownChoices_.size()) return std::string();
    return choices_[shownChoices_[static_cast<size_t>(index)]].voice->name;
}

void NetVoiceListDialog::install(const std::string& chosen) {
    UpdateManager* manager = content_ != nullptr ? content_->updateManager() : nullptr;
    if (manager == nullptr) {
        return;
    }
    std::vector<std::unique_ptr<UpdateEntry>> selection;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        // The entries move out to be queued without the lock. The choices refer to those entries,
        // so they are cleared in the same locked step.
        selection = std::move(voices_);
        voices_.clear();
        choices_.clear();
    }
    if (!manager->queueVoiceSelection(selection)) {
        return;
    }
    // The list leaves before the update screen is shown. Members are still read below, so leave()
    // must not destroy this dialog at once.
    leave();
    if (mode_ == kModeFirstStart) {
        // The voice is set before the update screen opens, so that the run already knows it.
        manager->setChosenVoice(chosen);
        stack_.show(UpdateDialog::openVoiceProgramUpdate({host_, stack_}, content_));
    } else {
        stack_.show(UpdateDialog::openVoiceDownload({host_, stack_}, content_));
    }
}

}  // namespace korvel
