// The speed-camera warnings speak through the map screen's sound output, in
// the current voice, with the interface language's texts for a voice that
// reads texts; without a sound output the warnings wait as for a busy one.
#pragma once

#include "alerts/AlertsHost.h"

namespace korvel {

class MapDialog;

class MapAlertSound : public AlertSound {
public:
    explicit MapAlertSound(MapDialog& screen) : screen_(screen) {}

    bool isReady() override;
    bool isTtsVoice() override;
    void queuePrompt(std::string_view name) override;
    void queueSpeech(std::string_view text) override;
    void playQueued() override;
    std::string text(int number) override;

private:
    MapDialog& screen_;
};

}  // namespace korvel
