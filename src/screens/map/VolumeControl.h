// The map screen's compact volume widget: a loudspeaker button, a level bar
// the pen drags and, when the device has a media player, a music button.
// Letting go of the bar steps "SpeakerVolume" toward it through the root
// dialog's volume commands; the two buttons send their own commands.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/IconTextElement.h"
#include "ui/elements/VolumeBarElement.h"

#include <cstdint>
#include <string>

namespace korvel {

// What the volume widget asks of the program.
class VolumeControlHost {
public:
    virtual ~VolumeControlHost() = default;
    // False when the program has no sound player.
    virtual bool hasSoundPlayer() = 0;
    // The level "SpeakerVolume" holds, 0 to 5.
    virtual int speakerLevel() = 0;
    virtual bool mediaPlayerAvailable() = 0;
    // Stores a number under a key and value name of the registry store;
    // 0, or the store's error code.
    virtual int writeRegistryNumber(const std::string& key, const std::string& name, uint32_t value) = 0;
};

class VolumeControl : public UIComponent {
public:
    // The commands the root dialog receives (event kind 1).
    static constexpr int kCommandVolumeUp = 6;
    static constexpr int kCommandVolumeDown = 7;
    static constexpr int kCommandSpeaker = -36;
    static constexpr int kCommandMusic = -37;
    // A root dialog that does not step the level ends the release after this
    // many commands.
    static constexpr int kMaxLevelSteps = 5;
    static constexpr int kBarGap = 5;

    explicit VolumeControl(VolumeControlHost& host);
    ~VolumeControl() override;
    VolumeControl(const VolumeControl&) = delete;
    VolumeControl& operator=(const VolumeControl&) = delete;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;

    // Turns the system's screen-tap click on or off (the registry value
    // "Screen" of "ControlPanel\Volume": 2 on, 0 off); the store's error code.
    static int writeScreenTapVolume(VolumeControlHost& host, bool on);

    VolumeBarElement bar;
    IconTextElement speakerButton;
    IconTextElement musicButton;
    int iconSize() const { return iconSize_; }

private:
    void styleButton(IconTextElement& button);
    void loadIcons(int height);
    void loadIcon(IconTextElement& button, const char* name, BuiltinShape fallback);
    // Sends volume commands to the root dialog until the level matches the bar.
    void bringLevelToBar();
    void releaseButtonsExcept(const UIElement* target);

    VolumeControlHost& host_;
    int iconSize_ = 16;
};

}  // namespace korvel
