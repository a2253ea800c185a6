/*
 * Lists the voices the host offers and switches the program to the highlighted one. The
 * constructor remembers the voice in use, selectVoice() tries the switch, and handleCommand()
 * moves the remembered voice on once the switch is confirmed, which leaves the destructor nothing
 * to take back. voices_, rows_ and items_ run in parallel, index for index, and buildList()
 * refills them together. A voice that cannot be used raises a store question, whose answer returns
 * through handleCommand().
 */
#include "screens/settings/LangDialog.h"

#include "screens/menus/MenuSupport.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

constexpr DialogDescriptor kDescriptor{0, 79, 80, 68, 84};
constexpr int kLeftCaption = 81;
constexpr int kRightCaption = 83;
constexpr int kOk = 1;
constexpr int kYesNo = 2;

}  // namespace

LangDialog::LangDialog(const MenuContext& context, VoiceMenuHost& voices)
    : BaseListDialog(&kDescriptor), context_(context), voiceHost_(voices) {
    originalVoice_ = voiceHost_.currentVoice().substr(0, kVoiceNameBytes);
    buildList();
}

LangDialog::~LangDialog() {
    // rows_ and items_ are destroyed before the base class's list pane, so the pane has to let go
    // of them first.
    listPane.container().setItems(nullptr, 0);
    // A switch the user did not confirm is taken back.
    if (voiceHost_.currentVoice() != originalVoice_ && voiceHost_.selectVoiceFile(originalVoice_))
        voiceHost_.loadLanguageTables();
}

LangDialog* openLangDialog(const MenuContext& context, VoiceMenuHost& voices) {
    auto* dialog = new LangDialog(context, voices);
    dialog->bottomBar.leftButton.setFlag(kFlagVisible, false);
    // Only a flag is set here; setActive() opens the notice, so that it lies on top of the list.
    dialog->firstStartNotice = true;
    return dialog;
}

void LangDialog::buildList() {
    voices_ = voiceHost_.voices();
    const std::string current = voiceHost_.currentVoice();
    rows_.clear();
    items_.clear();
    currentIndex_ = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const VoiceChoice& voice = voices_[i];
        auto row = std::make_unique<VoiceRowItem>();
        row->displayName = voice.caption.empty() ? voice.fileName : voice.caption;
        row->synthesized = voice.textToSpeech ? 1 : 0;
        // A voice counts as installed only when it is present and needs no update.
        row->installed = voice.present && !voice.needsUpdate ? 1 : 0;
        row->showOverlay = voice.fileName == current ? 1 : 0;
        row->archive = voice.archive.get();
        // When the current voice is not in the list, the index stays 0 and layout() scrolls to the
        // first row.
        if (voice.fileName == current) currentIndex_ = int(i);
        items_.push_back(row.get());
        rows_.push_back(std::move(row));
    }
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void LangDialog::onShow() {
    BaseListDialog::onShow();
    headerBar.setTitle(menuText(kTitleText).c_str());
    bottomBar.setLeftCaption(menuText(kLeftCaption).c_str());
    bottomBar.setRightCaption(menuText(kRightCaption).c_str());
}

void LangDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseListDialog::layout(rect, canvas);
    // An empty list has index 0 but no item 0, so the check against the size is needed.
    if (currentIndex_ >= 0 && currentIndex_ < int(items_.size())) scrollToItem(currentIndex_);
}

void LangDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    if (!active || !firstStartNotice) return;
    // Cleared before the pane opens, so that the list becoming active again afterwards does not
    // show the notice twice.
    firstStartNotice = false;
    showDialog(context_.stack,
               new OptionPane(context_.stack, kOk, (menuText(kFirstStartText) + "<br/><br/>").c_str(), nullptr));
}

const VoiceChoice* LangDialog::highlighted() const {
    const ListItem* item = selectedItem();
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The index of the row is also the index of its voice. The pointer returned leads into
        // voices_ and is no longer valid after buildList().
        if (rows_[i].get() == item) return &voices_[i];
    }
    return nullptr;
}

bool LangDialog::selectVoice() {
    const VoiceChoice* voice = highlighted();
    // With nothing highlighted, or the current voice highlighted, there is nothing to switch and
    // the dialog may close.
    if (voice == nullptr || voice->fileName == voiceHost_.currentVoice()) return true;
    // A copy is needed because buildList() below refills voices_, and the product id is read after
    // that.
    const VoiceChoice chosen = *voice;
    if (voiceHost_.selectVoiceFile(chosen.fileName)) {
        if (!voiceHost_.loadLanguageTables()) {
            context_.host.showRestartMessage("Unable to switch voice file!");
            return false;
        }
    } else if (!chosen.present || chosen.needsUpdate) {
        buildList();
        // Kept in members because the answer arrives later as a separate command, when this call
        // has long returned.
        storeQuestion_ = kStoreQuestion;
        storeProduct_ = chosen.productId;
        askWithCommand(context_.stack, kYesNo, menuText(kMissingVoiceText) + "<br/><br/>");
        return false;
    }
    context_.stack.relayoutAll();
    setSetting("OsAutoLanguageSelect", "false");
    return true;
}

void LangDialog::handleCommand(int code) {
    DialogStack& stack = context_.stack;
    switch (code) {
        case ENKey_Enter:
            // Nothing is heard with the volume at 0.
            if (const VoiceChoice* voice = highlighted(); voice != nullptr && getSettingInt("SpeakerVolume") != 0) {
                voiceHost_.playVoiceSample(voice->fileName);
            }
            return;
        case ENKey_Soft2:
            voiceHost_.stopSound();
            if (selectVoice()) {
                // This has to happen before the close, or the destructor would see a voice other
                // than the original and undo the switch.
                originalVoice_ = voiceHost_.currentVoice().substr(0, kVoiceNameBytes);
                stack.close(this, false);
            }
            return;
        case ENKey_Soft1:
            if (closeMarked) {
                stack.closeMarked();
                return;
            }
            BaseListDialog::handleCommand(code);
            return;
        default:
            break;
    }
    const int confirmed = closeQuestion(code, storeQuestion_);
    // A negative result means the command was no answer to the question, so the base class gets
    // it. Any other result except kStoreQuestion ends here without effect.
    if (confirmed < 0) {
        BaseListDialog::handleCommand(code);
    } else if (confirmed == kStoreQuestion) {
        voiceHost_.openStoreProduct(storeProduct_);
    }
}

}  // namespace korvel
