// A speed-camera store on a temporary data folder, with a map that knows
// two countries, a recording sound output and a round sign.
#pragma once

#include "alerts/AlertsDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::test {

inline constexpr uint16_t kLiechtenstein = 123;
inline constexpr uint16_t kAustria = 13;

// Liechtenstein south of 47.3 N, Austria north of it, nothing west of 9 E.
class FakeAlertMaps : public AlertMaps {
public:
    std::optional<uint16_t> countryNear(int32_t x, int32_t y, int32_t radius) override;
    uint16_t viewCountry() override { return view; }
    bool adventureMode() override { return adventure; }
    int roadSpeedLimit() override { return roadLimit; }
    std::optional<uint16_t> roadCountry() override { return road; }
    std::string countrySign(uint16_t country) override { return country == kLiechtenstein ? "FL" : ""; }

    uint16_t view = kLiechtenstein;
    bool adventure = false;
    int roadLimit = 0;
    std::optional<uint16_t> road;
    int32_t lastRadius = 0;
};

class RecordingSound : public AlertSound {
public:
    bool isReady() override { return ready; }
    bool isTtsVoice() override { return tts; }
    void queuePrompt(std::string_view name) override { queued.emplace_back(name); }
    void queueSpeech(std::string_view text) override { queued.push_back("say:" + std::string(text)); }
    void playQueued() override {
        played.insert(played.end(), queued.begin(), queued.end());
        queued.clear();
    }
    std::string text(int number) override { return "text" + std::to_string(number); }

    bool ready = true;
    bool tts = false;
    std::vector<std::string> queued;
    std::vector<std::string> played;
};

// The sign as the map pane keeps it: a road-country mark that an alert's
// sign does not override.
class FakeDisplay : public AlertDisplay {
public:
    void setSignText(std::string_view value) override { text = value; }
    void setSignVisible(bool on) override {
        visible = on;
        if (!on) roadOwned = false;
    }
    void setRoadSignVisible(bool on, std::string_view sign) override {
        if (visible && !roadOwned) return;
        mark = on ? std::string(sign) : std::string();
        visible = on;
        roadOwned = on;
    }
    bool signVisible() override { return visible; }
    bool signRoadOwned() override { return roadOwned; }
    bool automaticBacklight() override { return false; }
    void requestBacklight(bool) override {}
    void showDistanceLabel(int metres) override { label = metres; }
    void hideDistanceLabel() override { label.reset(); }
    void markOverSpeed(int limit) override { overSpeed = limit; }

    std::string text;
    bool visible = false;
    bool roadOwned = false;
    std::string mark;
    std::optional<int> label;
    int overSpeed = 0;
};

class AlertsFixture {
public:
    AlertsFixture();
    ~AlertsFixture();
    // A settings store on a user database of the folder, with the radar
    // alerts on and no speed alarm.
    void openSettings();
    std::unique_ptr<AlertsDB> makeStore(const std::string& cone = {});
    std::string dataFolder() const { return (dir.path() / "data").string(); }
    std::string secondFolder() const { return (dir.path() / "second").string(); }
    std::string speedcams() const { return (dir.path() / "data" / "speedcams").string(); }
    // The user's own data folder, which holds the main database.
    std::string userFolder() const { return (dir.path() / "user").string(); }
    std::string fixture(const char* name) const;
    // Rows of the main database matching a condition.
    int mainRows(const char* condition = nullptr);

    TempDir dir;
    DBManager userDb;
    std::unique_ptr<SettingsStore> settings;
    FakeAlertMaps maps;
    RecordingSound sound;
    FakeDisplay display;
};

}  // namespace korvel::test
