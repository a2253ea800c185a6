#include "ui/lists/UIVoiceRow.h"

#include "ui/lists/ListItem.h"

namespace korvel {

UIVoiceRow::UIVoiceRow(VoiceRowItem* item) : GenericRowRenderer(item), voice_(item) {}

void UIVoiceRow::loadImages() {
    if (voice_->synthesized == 1) voice_->setExtraText("TTS");
    voice_->setText(voice_->displayName.c_str());
    if (voice_->installed == 0) {
        voice_->setSecondaryIcon("lock");
    } else {
        voice_->setSecondaryIcon(voice_->warning == 1 ? "warning" : "loudspeaker_run");
    }
    voice_->overlayIconName = "checked";
    voice_->overlayIconFolder.clear();
    // The flag picture is an entry of the voice's archive, one per icon size.
    voice_->setIcon(("FLAG_" + std::to_string(iconSize_)).c_str(), nullptr, voice_->archive);
    GenericRowRenderer::loadImages();
}

int UIVoiceRow::hitTest(int kind, const PointerEvent& event) {
    // A tap on the lock or loudspeaker selects the row like a tap elsewhere.
    if (hasFlag(kFlagSelected) && secondaryIconRect().contains({event.x, event.y})) return 1;
    return GenericRowRenderer::hitTest(kind, event);
}

UIRow* VoiceRowItem::createRow() {
    return new UIVoiceRow(this);
}

}  // namespace korvel
