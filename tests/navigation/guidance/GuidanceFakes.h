// A voice that records what guidance queues, and a host that records what
// the route monitor asks of the program and answers with a fix and a match
// the test sets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fakes/FakeGuidanceHost.h"
#include "navigation/guidance/VoiceInstructions.h"
#include "navigation/motion/MatchRecord.h"
#include "navigation/routing/RouteListener.h"

namespace korvel::test {

class RecordingVoice : public VoiceInstructions {
public:
    bool textToSpeech() const override { return tts; }
    void parseInstruction(const char* name) override { pending.push_back(std::string("set ") + (name ? name : "-")); }
    void queueInstruction(const std::string& name) override { pending.push_back("command " + name); }
    void queueDistanceInstruction(int value, const std::string& unit) override {
        pending.push_back("distance " + std::to_string(value) + " " + unit);
    }
    void distanceWords(float value, bool kilometres) override {
        char text[40];
        std::snprintf(text, sizeof text, "words %.2f %s", value, kilometres ? "km" : "miles");
        pending.push_back(text);
    }
    void queueInstructionKind4(const std::string& text) override { pending.push_back("road " + text); }
    void queueInstructionKind5(const std::string& text) override { pending.push_back("compass " + text); }
    void queueInstructionKind6(const std::string& text) override { pending.push_back("sign " + text); }
    bool speakPending() override {
        if (canSpeak) spoken.push_back(pending);
        pending.clear();
        return canSpeak;
    }
    void clearPending() override { pending.clear(); }

    // The commands of every spoken instruction, joined with " + ".
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& items : spoken) {
            std::string line;
            for (const std::string& item : items) {
                if (item.rfind("command ", 0) != 0 && item.rfind("distance ", 0) != 0) continue;
                line += (line.empty() ? "" : " + ") + item.substr(item.find(' ') + 1);
            }
            out.push_back(line);
        }
        return out;
    }

    bool tts = false;
    bool canSpeak = true;
    std::vector<std::string> pending;
    std::vector<std::vector<std::string>> spoken;
};

// A route monitor's host that records what the monitor asks of the program
// and answers with the settings and route ends the test sets.
class RecordingGuidanceHost : public FakeGuidanceHost {
public:
    bool pedestrian() const override { return walking; }
    bool metricUnits() const override { return units == "kph"; }
    int32_t language() const override { return lang; }
    bool twelveHourClock() const override { return twelveHours; }
    void storeDestination(MapPoint at) override { storedDestination = at; }
    void recalculate() override { ++recalculations; }
    void notifyListeners(const RouteEventRecord& record) override { events.push_back(record.event); }
    void onItineraryPosition() override { ++arrivals; }
    bool routeEndsAtWaypoint() const override { return waypoint; }
    MapPoint originRoadPosition() const override { return origin; }
    MapPoint destinationPosition() const override { return destination; }
    void stopSound() override { ++soundStops; }

    bool walking = false;
    // The route ends at an itinerary's waypoint with stops after it.
    bool waypoint = false;
    std::string units = "kph";
    int32_t lang = 0;
    bool twelveHours = false;
    MapPoint storedDestination{0, 0};
    MapPoint origin;
    MapPoint destination;
    int recalculations = 0;
    int arrivals = 0;
    int soundStops = 0;
    std::vector<uint32_t> events;
};

}  // namespace korvel::test
