/*
 * Lays out and drives a loudspeaker button, a draggable level bar and an optional music button.
 * Layout sets the bar from the host's level; pointer events then move the bar, and the level
 * itself is brought after it when the pointer lets go. The widget does not set the level directly:
 * it sends up or down commands to the root dialog and reads the host again after each one. Button
 * commands take the same way and need a press that began on that button.
 */
#include "screens/map/VolumeControl.h"

#include "core/config/SpeakerVolume.h"
#include "core/text/SafeFormat.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

namespace {

constexpr const char* kSpeakerIcon = "loudspeaker_run";
constexpr const char* kMusicIcon = "music";
constexpr int kEventCommand = 1;

// The largest icon size that fits the height, at least the smallest one.
int iconSizeFor(int height) {
    int size = 16;
    // The steps ascend, so the last one that fits wins: a height of 39 gives 32, and a height of
    // 10 keeps 16.
    for (int step : {16, 24, 32, 48, 64, 96, 128}) {
        if (step <= height) size = step;
    }
    return size;
}

void sendToRoot(const DialogStack* stack, int id) {
    // Without a dialog stack or a root dialog the command is silently dropped.
    if (UIDialog* root = stack != nullptr ? stack->root() : nullptr; root != nullptr) {
        root->handleEvent(kEventCommand, id);
    }
}

}  // namespace

VolumeControl::VolumeControl(VolumeControlHost& host) : host_(host) {
    addChild(&bar);
    addChild(&speakerButton);
    addChild(&musicButton);
    styleButton(speakerButton);
    styleButton(musicButton);
    setFlag(kFlagOpaque, false);
}

VolumeControl::~VolumeControl() {
    // The children are members and are destroyed before the base class, which must not find them
    // in its list.
    removeAllChildren();
}

void VolumeControl::styleButton(IconTextElement& button) {
    const UIScheme& s = UIScheme::current();
    button.setFaceColours(
        {s.NavigationBarButtonBackgroundTopFromGradColor, s.NavigationBarButtonBackgroundPressedTopFromGradColor,
         s.NavigationBarButtonBackgroundBottomFromGradColor, s.NavigationBarButtonBackgroundPressedBottomFromGradColor,
         s.NavigationBarButtonBackgroundTopToGradColor, s.NavigationBarButtonBackgroundPressedTopToGradColor,
         s.NavigationBarButtonBackgroundBottomToGradColor, s.NavigationBarButtonBackgroundPressedBottomToGradColor});
    button.borderColour = s.NavigationBarButtonBorderColor;
    button.pressedBorderColour = s.NavigationBarButtonPressedBorderColor;
    button.captionColour = s.NavigationBarButtonForeColor;
    button.setFlag(kFlagOpaque, false);
}

void VolumeControl::loadIcon(IconTextElement& button, const char* name, BuiltinShape fallback) {
    button.image.setImageName(safeFormat("%d/%s", {iconSize_, name}).c_str());
    // Without the picture the button still shows what it does.
    button.useShape = !button.image.hasImage();
    button.shape.shape = &builtinShape(fallback);
    button.shape.dirty = true;
}

void VolumeControl::loadIcons(int height) {
    iconSize_ = iconSizeFor(height);
    loadIcon(speakerButton, kSpeakerIcon, BuiltinShape::Loudspeaker);
    loadIcon(musicButton, kMusicIcon, BuiltinShape::Music);
}

void VolumeControl::layout(const Rect& rect, RasterCanvas& /*canvas*/) {
    setBounds(rect.left, rect.top, rect.right, rect.bottom);
    // For a rect from 0, 0 to 200, 40 the loudspeaker ends at 41, the music button starts at 159
    // and the bar runs from 46 to 154, or to 195 without music.
    const int side = rect.bottom - rect.top;
    speakerButton.setBounds(rect.left, rect.top + 1, rect.left + side + 1, rect.bottom - 1);
    loadIcons(side - 1);
    int barRight = rect.right - kBarGap;
    const bool music = host_.mediaPlayerAvailable();
    musicButton.setFlag(kFlagVisible, music);
    if (music) {
        musicButton.setBounds(rect.right - side - 1, rect.top + 1, rect.right, rect.bottom - 1);
        barRight = musicButton.bounds().left - kBarGap;
    }
    if (!host_.hasSoundPlayer()) {
        bar.value = 0;
    } else if (const int level = host_.speakerLevel(); speakerLevelFromPercent(bar.value) != level) {
        // Reached only when the bar stands for another level, so a position the pen left within
        // the current level is not moved.
        bar.value = speakerLevelPercent(level);
    }
    bar.setBounds(speakerButton.bounds().right + kBarGap, rect.top, barRight, rect.bottom);
    invalidate();
}

void VolumeControl::bringLevelToBar() {
    if (!host_.hasSoundPlayer()) return;
    const int wanted = speakerLevelFromPercent(bar.value);
    for (int step = 0; step < kMaxLevelSteps; ++step) {
        // Read afresh on each pass, because the root dialog does the stepping: going from 2 to 4
        // takes two commands, and the third pass returns.
        const int level = host_.speakerLevel();
        if (level == wanted) return;
        sendToRoot(dialogStack(), wanted > level ? kCommandVolumeUp : kCommandVolumeDown);
    }
}

void VolumeControl::releaseButtonsExcept(const UIElement* target) {
    for (UIElement* child : {static_cast<UIElement*>(&bar), static_cast<UIElement*>(&speakerButton),
                             static_cast<UIElement*>(&musicButton)}) {
        if (child != target && child->hasFlag(kFlagPressed)) child->setPressed(false);
    }
}

void VolumeControl::handlePointer(int kind, PointerEvent& event) {
    UIElement* touched = event.element;
    if (kind == kPointerPress || kind == kPointerMove) {
        if (touched == &speakerButton || touched == &musicButton) {
            // A move presses nothing new, so sliding onto a button from elsewhere does not arm it.
            if (kind == kPointerPress || touched->hasFlag(kFlagPressed)) touched->setPressed(true);
        }
        bar.hitTest(kind, event);
        releaseButtonsExcept(touched);
        return;
    }
    bar.hitTest(kind, event);
    // Needs the bar's final value, so it follows the bar's own handling of the event.
    bringLevelToBar();
    // Both states are saved before the release below clears the flags, since they decide whether a
    // command is sent.
    const bool speakerWasPressed = speakerButton.hasFlag(kFlagPressed);
    const bool musicWasPressed = musicButton.hasFlag(kFlagPressed);
    releaseButtonsExcept(nullptr);
    // Other kinds end the press too, but send no button command.
    if (kind != kPointerRelease) return;
    if (touched == &speakerButton && speakerWasPressed) {
        sendToRoot(dialogStack(), kCommandSpeaker);
    } else if (touched == &musicButton && musicWasPressed) {
        sendToRoot(dialogStack(), kCommandMusic);
    }
}

int VolumeControl::writeScreenTapVolume(VolumeControlHost& host, bool on) {
    return host.writeRegistryNumber("ControlPanel\\Volume", "Screen", on ? 2 : 0);
}

}  // namespace korvel
