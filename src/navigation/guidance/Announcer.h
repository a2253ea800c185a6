// Decides when guidance speaks about the next maneuver and puts the spoken
// instruction together: compares the distance to the maneuver with the
// armed entries of the announcement list, stretched by a lead distance that
// grows with speed, and queues the instruction name, the distance and the
// road into the voice.
#pragma once

#include <cstdint>
#include <string>

#include "navigation/guidance/AnnouncementList.h"

namespace korvel {

class GuidanceHost;
class VoiceInstructions;
struct LaneTexts;
struct RouteSegment;

// What the route monitor knows at the moment of an announcement.
struct AnnouncementState {
    // The segment under the vehicle; its word is the next maneuver's.
    const RouteSegment* current = nullptr;
    // The segment that ends the next maneuver (the one announced).
    const RouteSegment* maneuverSegment = nullptr;
    // The maneuver right behind it, when close enough to say together.
    const RouteSegment* following = nullptr;
    // Metres to the next maneuver, unrounded.
    int32_t distanceToManeuver = 0;
    float speedMs = 0;
    // The current road is a motorway.
    bool onMotorway = false;
    std::string currentRoadName;
    // The road the maneuver leads into.
    std::string nextRoadName;
    // Something was already said about this maneuver.
    bool announcedBefore = false;
};

// Hears which maneuver an announcement is about, as it is made: before it
// is spoken, and whether or not the voice can speak it.
class AnnouncementListener {
public:
    virtual ~AnnouncementListener() = default;
    // `maneuver` is the segment that ends the announced maneuver.
    virtual void onAnnouncement(const RouteSegment* maneuver) = 0;
};

class Announcer {
public:
    // Metres of a distance phrase: to 10 m up to 100 m, else to 100 m.
    static int32_t rounded(int32_t metres);

    // `lanes` is the lane record of the junction ahead, kept by the caller;
    // `heard` hears every announcement made.
    Announcer(GuidanceHost& host, AnnouncementListener& heard, VoiceInstructions& voice,
              const AnnouncementConfig& config, const LaneTexts& lanes)
        : host_(host), heard_(heard), voice_(voice), config_(config), lanes_(lanes) {}

    // True when an instruction was spoken, or when the maneuver needs none
    // now (inside a roundabout). `spoken` is set when something was said.
    bool announce(const AnnouncementState& state, AnnouncementList& list, bool force, bool& spoken);
    // Says the maneuver of `state.current` as due now, whatever the list
    // holds (the arrival at a destination reached before its prompt); true
    // when speaking started.
    bool sayNow(const AnnouncementState& state);
    // Queues one instruction; false when the maneuver has no spoken name.
    bool buildVoiceInstruction(uint32_t maneuver, int32_t distance, const AnnouncementState& state, bool now,
                               bool isThen);

    bool voiceTextToSpeech() const;

private:
    bool metric() const;
    bool queueDistance(int32_t distance, const AnnouncementState& state, bool& hasDistance, bool& complete);
    void queueFollowing(const AnnouncementState& state, bool now);

    GuidanceHost& host_;
    AnnouncementListener& heard_;
    VoiceInstructions& voice_;
    const AnnouncementConfig& config_;
    const LaneTexts& lanes_;
};

}  // namespace korvel
