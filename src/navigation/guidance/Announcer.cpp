/*
 * Picks the moment to speak about a maneuver and assembles the phrase. announce() rounds the
 * distance, looks for a due entry in the list and has buildVoiceInstruction() queue the distance,
 * the name and the road; queueFollowing() can append the maneuver behind it, and speakPending()
 * starts the whole queue. When building or starting fails, the pending queue is cleared so that
 * its parts don't end up in a later prompt. The armed flags in the caller's list carry the state
 * from call to call: a regular prompt that started disarms its entry.
 */
#include "navigation/guidance/Announcer.h"

#include "mapdata/RouteSegment.h"
#include "navigation/guidance/GuidanceHost.h"
#include "navigation/guidance/VoiceInstructions.h"
#include "navigation/routing/ManeuverNames.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

namespace {

constexpr int32_t kFarDistance = 5000;
constexpr float kLeadMinSpeedMs = 6.0f;
constexpr float kMilesPerMetre = 0.00062150403f;
constexpr float kYardsPerMetre = 1.09f;
// The interface language that always speaks miles from 0.1 mile.
constexpr int kMilesLanguage = 47;
// Inside a roundabout the next exit is said only until this close.
constexpr int32_t kRoundaboutExitSilence = 60;

bool isRoundaboutEntry(const TurnCode& code) {
    return code.kind == ManeuverKind::PassThrough && code.direction == ManeuverDirection::Roundabout;
}

// Seconds of driving the lead distance covers.
int32_t leadSeconds(bool textToSpeech, bool following) {
    if (following) return textToSpeech ? 8 : 6;
    return textToSpeech ? 5 : 4;
}

}  // namespace

// Adds half a step before the integer division: 44 gives 40, 45 gives 50, 149 gives 100 and 150
// gives 200.
int32_t Announcer::rounded(int32_t metres) {
    return metres <= 100 ? (metres + 5) / 10 * 10 : (metres + 50) / 100 * 100;
}

bool Announcer::voiceTextToSpeech() const {
    return voice_.textToSpeech();
}

bool Announcer::metric() const {
    return host_.metricUnits();
}

bool Announcer::announce(const AnnouncementState& state, AnnouncementList& list, bool force, bool& spoken) {
    spoken = false;
    const int32_t d = rounded(state.distanceToManeuver);
    if (!state.current) return false;
    const TurnCode code = TurnCode::unpack(state.current->maneuver);
    // Returning true with spoken still false tells the caller that this maneuver needs no words
    // now. A count other than 1 means the exit to take is not the next one.
    if (!state.onMotorway && code.isRoundaboutExit() && !force) {
        if (code.count != 1) return true;
        if (d < kRoundaboutExitSilence && state.speedMs > kLeadMinSpeedMs) return true;
    }
    if (list.empty()) return false;

    int32_t lead = 0;
    if (d < kFarDistance && state.speedMs > kLeadMinSpeedMs) {
        const auto seconds = leadSeconds(voice_.textToSpeech(), state.following != nullptr);
        // Half the distance driven in those seconds: at 20 m/s and 8 seconds, 160 m becomes a lead
        // of 80 m. Only the nearest entry, list[0], is stretched by it.
        lead = static_cast<int32_t>(state.speedMs * static_cast<float>(seconds)) * 50 / 100;
    }
    int taken = -1;
    int32_t spokenDistance = 0;
    bool now = false;
    // Runs from the farthest entry down and leaves list[0] to the block below. As the list is
    // sorted, an armed entry still ahead means no nearer one is due, hence the early return. With
    // 50, 300, 1000 and 3000 all armed and d at 300, the two far entries are disarmed and 300 is
    // taken.
    for (int i = list.size() - 1; i >= 1 && taken < 0; --i) {
        // A forced call takes the farthest entry even if it is disarmed, and names the real
        // rounded distance instead of the entry's.
        if (force) {
            taken = i;
            spokenDistance = d;
            break;
        }
        AnnouncementEntry& e = list[i];
        if (!e.armed) continue;
        if (d < e.distance) {
            e.armed = false;  // already closer than this one
            continue;
        }
        // The lead starts the prompt early only as far as the distance it
        // names still holds: "300" is said while the rounded distance is 300.
        if (d > e.distance) return false;
        taken = i;
        spokenDistance = e.distance;
    }
    if (taken < 0) {
        const AnnouncementEntry& first = list[0];
        if (first.armed) {
            // With a 50 m entry and a lead of 80 m, 130 rounds to 100, so the prompt is due from a
            // rounded distance of 100 m. It is spoken as "now", without naming a distance.
            if (d > rounded(first.distance + lead)) return false;
            now = true;
        } else if (!force || list.size() > 1) {
            return false;
        }
        taken = 0;
    } else if (state.onMotorway && list[taken].finalFlag) {
        // The final motorway prompt silences every nearer entry and is itself spoken as due now.
        for (int i = 0; i < taken; ++i) list[i].armed = false;
        now = true;
    }

    if (!buildVoiceInstruction(state.current->maneuver, spokenDistance, state, now, false)) {
        voice_.clearPending();
        return false;
    }
    // Queued after the main instruction, because the queue is spoken as one prompt.
    if (state.following && state.distanceToManeuver < kFarDistance) queueFollowing(state, now);
    heard_.onAnnouncement(state.maneuverSegment);
    const bool started = voice_.speakPending();
    if (started) {
        // A forced prompt leaves the entry as it was, so the regular one can still come. If
        // speaking didn't start, the entry also stays armed and a later call can try again.
        if (!force) list[taken].armed = false;
        spoken = true;
    } else {
        voice_.clearPending();
    }
    return started;
}

bool Announcer::sayNow(const AnnouncementState& state) {
    // Needs state.current to be set, as it is not checked here. Distance 0 together with now keeps
    // any distance out of the phrase.
    if (buildVoiceInstruction(state.current->maneuver, 0, state, true, false)) {
        heard_.onAnnouncement(state.maneuverSegment);
        if (voice_.speakPending()) return true;
    }
    voice_.clearPending();
    return false;
}

void Announcer::queueFollowing(const AnnouncementState& state, bool now) {
    const RouteSegment* following = state.following;
    // The result can be ignored: with distance 0 a maneuver without a name has queued nothing.
    buildVoiceInstruction(following->maneuver, 0, state, now, true);
    if (!isRoundaboutEntry(TurnCode::unpack(following->maneuver))) return;
    // For a roundabout entry the exit is said as well. It is the first segment behind the entry
    // that is not a pass-through; if the route ends before one, only the entry is said.
    const RouteSegment* exit = following;
    while (exit && exit->maneuverKind() == ManeuverKind::PassThrough) exit = exit->next;
    if (exit) buildVoiceInstruction(exit->maneuver, 0, state, now, true);
}

bool Announcer::queueDistance(int32_t d, const AnnouncementState& state, bool& hasDistance, bool& complete) {
    const bool kilometres = metric();
    if (d >= kFarDistance) {
        // Far from the next maneuver: follow the road.
        complete = true;
        if (!voice_.textToSpeech()) {
            voice_.queueInstruction("go_straight_ahead");
            return true;
        }
        voice_.parseInstruction("go_straight_ahead_for");
        voice_.queueInstruction("go_straight_ahead_for");
        if (kilometres)
            voice_.distanceWords(static_cast<float>(d + 50) * 0.001f, true);
        else
            voice_.distanceWords(static_cast<float>(d) * kMilesPerMetre, false);
        voice_.queueInstructionKind4(state.currentRoadName);
        return true;
    }
    if (kilometres) {
        if (config_.wholeKilometres && d % 1000 == 0) {
            voice_.queueDistanceInstruction(d / 1000, "kilometer");
            hasDistance = d / 1000 > 0;
        } else {
            // Anything under 50 m comes out as 0 and leaves hasDistance false, which the choice of
            // the maneuver's phrase then takes into account.
            const int32_t shown = (d + 50) / 100 * 100;
            voice_.queueDistanceInstruction(shown, "meter");
            hasDistance = shown > 0;
        }
        return true;
    }
    const float miles = static_cast<float>(d) * kMilesPerMetre;
    const bool milesLanguage = host_.language() == kMilesLanguage;
    // 0.1 mile is about 161 m; nearer than that, yards are used in these cases too.
    if ((milesLanguage || config_.milesAsUsEnglish) && miles >= 0.1f) {
        voice_.distanceWords(miles, false);
        hasDistance = true;
        return true;
    }
    // 300 m is 327 yards, shown as 300.
    const auto yards = static_cast<int32_t>(static_cast<float>(d) * kYardsPerMetre + 0.5f);
    const int32_t shown = (yards + 50) / 100 * 100;
    voice_.queueDistanceInstruction(shown, "yard");
    hasDistance = shown > 0;
    return true;
}

bool Announcer::buildVoiceInstruction(uint32_t maneuver, int32_t distance, const AnnouncementState& state, bool now,
                                      bool isThen) {
    const TurnCode code = TurnCode::unpack(maneuver);
    if (!isThen) voice_.parseInstruction(maneuverSideName(maneuver));
    bool hasDistance = false;
    // The distance is queued ahead of the maneuver name, so this block has to stay before the name
    // is chosen.
    if (!now && code.flags != ManeuverFlags::TurnAround && distance >= 1) {
        bool complete = false;
        queueDistance(distance, state, hasDistance, complete);
        if (complete) return true;
    }
    ManeuverPhrase phrase;
    phrase.distance = static_cast<uint32_t>(distance);
    phrase.now = now;
    phrase.textToSpeech = voice_.textToSpeech();
    phrase.isThen = isThen;
    phrase.hasDistance = hasDistance;
    phrase.waypoint = host_.routeEndsAtWaypoint();
    const std::string name = maneuverName(maneuver, phrase);
    // A distance may already be queued here; announce() and sayNow() clear it when they get false.
    if (name.empty()) return false;
    voice_.queueInstruction(name);

    // The signpost's road text comes first; else, once the maneuver was
    // announced, its final instruction leaves the road out.
    const LaneTexts& lane = lanes_;
    std::string road = lane.road;
    // A turn that keeps to the street being driven names no road: "onto" the
    // street the driver is already on would send them looking for another.
    if (road.empty() && !(now && state.announcedBefore) && state.nextRoadName != state.currentRoadName)
        road = state.nextRoadName;
    if (!isThen) {
        if (code.direction == ManeuverDirection::Roundabout) return true;
        if (lane.compass || lane.sign) {
            // At a signposted junction the sign is said instead of the road.
            voice_.queueInstructionKind4({});
            voice_.queueInstructionKind5(lane.compass.value_or(std::string()));
            voice_.queueInstructionKind6(lane.sign.value_or(std::string()));
        } else {
            // The empty texts keep the same sequence of kinds 4, 5 and 6 as in the signposted
            // branch.
            voice_.queueInstructionKind4(road);
            voice_.queueInstructionKind5({});
            voice_.queueInstructionKind6({});
        }
    } else if (code.isRoundaboutExit()) {
        // Of the appended maneuvers only a roundabout exit names its road; the others end with
        // their name.
        voice_.queueInstructionKind4({});
        voice_.queueInstructionKind4(road);
    }
    return true;
}

}  // namespace korvel
