// When guidance speaks before a maneuver and what it queues into the voice.
#include <gtest/gtest.h>

#include <memory>

#include "GuidanceFakes.h"
#include "core/config/ConfigTree.h"
#include "mapdata/RouteSegment.h"
#include "navigation/guidance/Announcer.h"
#include "navigation/routing/TurnCode.h"

namespace korvel::test {
namespace {

const uint32_t kTurnLeft = TurnCode{ManeuverKind::Turn, ManeuverDirection::Left, 0, 1}.pack();

RouteSegment segmentWith(uint32_t word) {
    RouteSegment s;
    s.maneuver = word;
    return s;
}

struct Spoken {
    int distance;
    std::string commands;
    friend bool operator==(const Spoken&, const Spoken&) = default;
};

std::ostream& operator<<(std::ostream& out, const Spoken& s) {
    return out << s.distance << ": " << s.commands;
}

// Notes the maneuvers the announcements were about.
struct HeardAnnouncements : AnnouncementListener {
    void onAnnouncement(const RouteSegment* maneuver) override { maneuvers.push_back(maneuver); }
    std::vector<const RouteSegment*> maneuvers;
};

class AnnouncerTest : public ::testing::Test {
protected:
    AnnouncerTest() { config.addDefaultAnnouncements(true, true); }

    AnnouncementState stateAt(int32_t distance, float speed) {
        AnnouncementState state;
        state.current = &segment;
        state.maneuverSegment = &segment;
        state.distanceToManeuver = distance;
        state.speedMs = speed;
        state.nextRoadName = "Landstrasse";
        state.onMotorway = motorway;
        return state;
    }

    // Drives towards the maneuver metre by metre from `from` and answers
    // the true distances at which something was said, with its commands.
    std::vector<Spoken> approach(AnnouncementList& list, float speed, int32_t from) {
        list.rearm();
        std::vector<Spoken> out;
        for (int32_t d = from; d >= 0; --d) {
            bool spoken = false;
            const size_t before = voice.spoken.size();
            announcer.announce(stateAt(d, speed), list, false, spoken);
            if (voice.spoken.size() != before) out.push_back({d, voice.commands().back()});
        }
        return out;
    }

    RecordingGuidanceHost host;
    HeardAnnouncements heard;
    RecordingVoice voice;
    AnnouncementConfig config;
    // The lane record of the junction ahead.
    LaneTexts lanes;
    Announcer announcer{host, heard, voice, config, lanes};
    RouteSegment segment = segmentWith(kTurnLeft);
    bool motorway = false;
};

TEST_F(AnnouncerTest, SchedulesOfTheBuiltInLists) {
    struct Case {
        const char* what;
        bool tts;
        bool walking;
        float speed;
        int32_t from;
        std::vector<Spoken> expected;
    };
    const Case cases[] = {
        // Lead 40 m: each entry while the rounded distance is its own.
        {"car at 20 m/s, recorded prompts",
         false,
         false,
         20,
         3500,
         {{3049, "3000 meter + turn_left"},
          {1049, "1000 meter + turn_left"},
          {349, "300 meter + turn_left"},
          {94, "turn_left"}}},
        // Lead 75 m: the nearest entry is due from rounded(125) = 130 m,
        // which a true 149 m (rounded to 100 m) already is; the entries that
        // name a distance still wait until the rounded distance is theirs.
        {"car at 30 m/s, speech",
         true,
         false,
         30,
         3500,
         {{3049, "3000 meter + turn_left"},
          {1049, "1000 meter + turn_left"},
          {349, "300 meter + turn_left"},
          {149, "turn_left"}}},
        // No lead at walking pace.
        {"pedestrian", false, true, 1.4f, 120, {{54, "100 meter + turn_left"}, {14, "turn_left"}}},
    };
    for (const Case& c : cases) {
        voice.tts = c.tts;
        voice.spoken.clear();
        EXPECT_EQ(approach(c.walking ? config.pedestrian : config.car, c.speed, c.from), c.expected) << c.what;
    }
}

TEST_F(AnnouncerTest, EntriesAlreadyPassedAreSkipped) {
    // Guidance starts 2000 m before the maneuver: nothing about 3000 m.
    const std::vector<Spoken> said = approach(config.car, 5, 2000);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), (Spoken{1049, "1000 meter + turn_left"}));
    EXPECT_FALSE(config.car[3].armed);
}

TEST_F(AnnouncerTest, AMotorwayFinalEntryIsTheLastOne) {
    motorway = true;
    voice.tts = true;
    const std::vector<Spoken> said = approach(config.car, 5, 400);
    // The 300 entry is final on a motorway: spoken as the maneuver right
    // ahead, named for its distance, and the 50 entry is dropped.
    EXPECT_EQ(said, (std::vector<Spoken>{{349, "turn_next_left"}}));
}

TEST_F(AnnouncerTest, InsideARoundaboutOnlyTheNextExitIsSaid) {
    bool spoken = false;
    config.car.rearm();
    segment.maneuver = TurnCode{ManeuverKind::Exit, ManeuverDirection::Roundabout, 0, 2}.pack();
    EXPECT_TRUE(announcer.announce(stateAt(40, 10), config.car, false, spoken));
    EXPECT_FALSE(spoken);
    segment.maneuver = TurnCode{ManeuverKind::Exit, ManeuverDirection::Roundabout, 0, 1}.pack();
    EXPECT_TRUE(announcer.announce(stateAt(40, 10), config.car, false, spoken));
    EXPECT_FALSE(spoken);
    // Slowly, the next exit is announced.
    EXPECT_TRUE(announcer.announce(stateAt(40, 5), config.car, false, spoken));
    EXPECT_TRUE(spoken);
    EXPECT_EQ(voice.commands().back(), "take_next_exit");
}

TEST_F(AnnouncerTest, AVoiceThatCannotSpeakKeepsTheEntryArmed) {
    voice.canSpeak = false;
    config.car.rearm();
    bool spoken = true;
    EXPECT_FALSE(announcer.announce(stateAt(1000, 5), config.car, false, spoken));
    EXPECT_FALSE(spoken);
    EXPECT_TRUE(config.car[2].armed);
    EXPECT_TRUE(voice.pending.empty());
    // The announcement was still heard with the attempt.
    EXPECT_EQ(heard.maneuvers, (std::vector<const RouteSegment*>{&segment}));
}

TEST_F(AnnouncerTest, ForceSpeaksAtOnceWithTheDistanceLeft) {
    bool spoken = false;
    EXPECT_TRUE(announcer.announce(stateAt(1740, 20), config.car, true, spoken));
    EXPECT_EQ(voice.commands().back(), "1700 meter + turn_left");
    // An empty list says nothing, forced or not.
    AnnouncementList none;
    EXPECT_FALSE(announcer.announce(stateAt(1740, 20), none, true, spoken));
}

TEST_F(AnnouncerTest, DistancePhrases) {
    struct Case {
        const char* units;
        bool wholeKilometres;
        bool milesAsUsEnglish;
        int32_t distance;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"kph", true, false, 2000, {"distance 2 kilometer"}},
        {"kph", true, false, 2050, {"distance 2100 meter"}},
        {"kph", false, false, 2000, {"distance 2000 meter"}},
        // 40 m rounds to no distance: the name is the one without one.
        {"kph", false, false, 40, {"distance 0 meter"}},
        {"mph", false, true, 1609, {"words 1.00 miles"}},
        {"mph", false, false, 1609, {"distance 1800 yard"}},
    };
    for (const Case& c : cases) {
        host.units = c.units;
        config.wholeKilometres = c.wholeKilometres;
        config.milesAsUsEnglish = c.milesAsUsEnglish;
        voice.pending.clear();
        EXPECT_TRUE(announcer.buildVoiceInstruction(kTurnLeft, c.distance, stateAt(c.distance, 0), false, false));
        std::vector<std::string> items = c.items;
        items.insert(items.begin(), "set turn");
        for (const char* rest : {"command turn_left", "road Landstrasse", "compass ", "sign "}) items.push_back(rest);
        EXPECT_EQ(voice.pending, items) << c.distance << " " << c.units;
    }
}

TEST_F(AnnouncerTest, FarManeuversSayFollowTheRoad) {
    AnnouncementState state = stateAt(7300, 20);
    state.currentRoadName = "Landstrasse";
    announcer.buildVoiceInstruction(kTurnLeft, 7300, state, false, false);
    EXPECT_EQ(voice.pending, (std::vector<std::string>{"set turn", "command go_straight_ahead"}));
    voice.pending.clear();
    voice.tts = true;
    announcer.buildVoiceInstruction(kTurnLeft, 7300, state, false, false);
    EXPECT_EQ(voice.pending,
              (std::vector<std::string>{"set turn", "set go_straight_ahead_for", "command go_straight_ahead_for",
                                        "words 7.35 km", "road Landstrasse"}));
}

TEST_F(AnnouncerTest, TheFollowingManeuverIsSaidBehindTheNext) {
    RouteSegment exit = segmentWith(TurnCode{ManeuverKind::Exit, ManeuverDirection::Roundabout, 0, 3}.pack());
    RouteSegment entry = segmentWith(TurnCode{ManeuverKind::PassThrough, ManeuverDirection::Roundabout, 0, 3}.pack());
    entry.next = &exit;
    AnnouncementState state = stateAt(300, 10);
    state.following = &entry;
    config.car.rearm();
    bool spoken = false;
    EXPECT_TRUE(announcer.announce(state, config.car, false, spoken));
    EXPECT_EQ(voice.commands().back(), "300 meter + turn_left + cross_roundabout + take_3_exit");
    // The exit names the road it leads into on the second road item.
    const std::vector<std::string>& items = voice.spoken.back();
    EXPECT_EQ(std::vector<std::string>(items.end() - 3, items.end()),
              (std::vector<std::string>{"command take_3_exit", "road ", "road Landstrasse"}));
}

TEST_F(AnnouncerTest, TheLaneRecordsSignpostTextsAreSaid) {
    struct Case {
        LaneTexts lanes;
        std::vector<std::string> items;  // the road, compass and sign items queued
        std::string currentRoad;
    };
    const Case cases[] = {
        // No junction shown: the route's next road.
        {{}, {"road Landstrasse", "compass ", "sign "}, ""},
        // A turn that stays on the street driven names no road.
        {{}, {"road ", "compass ", "sign "}, "Landstrasse"},
        // A signpost's road text replaces the route's road name.
        {{"A13", std::nullopt, std::nullopt}, {"road A13", "compass ", "sign "}, ""},
        // A junction shown: its compass and sign texts, the road left out.
        {{"", "Nord", "Buchs"}, {"road ", "compass Nord", "sign Buchs"}, ""},
        {{"A13", std::string(), "Feldkirch"}, {"road ", "compass ", "sign Feldkirch"}, ""},
    };
    for (const Case& c : cases) {
        lanes = c.lanes;
        voice.pending.clear();
        AnnouncementState state = stateAt(300, 10);
        state.currentRoadName = c.currentRoad;
        ASSERT_TRUE(announcer.buildVoiceInstruction(kTurnLeft, 300, state, false, false));
        ASSERT_GE(voice.pending.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(voice.pending.end() - 3, voice.pending.end()), c.items)
            << c.lanes.road << "/" << c.lanes.compass.value_or("-") << "/" << c.lanes.sign.value_or("-");
    }
}

TEST(AnnouncementConfig, ReadsTheSection) {
    ConfigValue section = ConfigValue::makeDict();
    auto text = [](const char* t) { return ConfigValue::makeString(t); };
    ConfigValue warnings = ConfigValue::makeArray();
    for (const char* w : {"800", "two", "200"}) warnings.array->push_back(text(w));
    ConfigValue limits = ConfigValue::makeDict();
    limits.dict->insert("200", text("50"));
    limits.dict->insert("800", text("fast"));
    section.dict->insert("warnings", std::move(warnings));
    section.dict->insert("speedconstrs", std::move(limits));
    section.dict->insert("x000MetersBecomesXKm", text("yes"));

    AnnouncementConfig config;
    config.readConfig(&section);
    EXPECT_TRUE(config.wholeKilometres);
    EXPECT_FALSE(config.milesAsUsEnglish);
    ASSERT_EQ(config.car.size(), 2);
    EXPECT_EQ(config.car[0].distance, 200);
    EXPECT_EQ(config.car[0].speedLimit, 14);  // 50 km/h
    EXPECT_EQ(config.car[1].distance, 800);
    EXPECT_EQ(config.car[1].speedLimit, -1);
    EXPECT_EQ(config.car[1].time, AnnouncementEntry::kNone);
    // No pedestrian key: the built-in walking list.
    ASSERT_EQ(config.pedestrian.size(), 2);
    EXPECT_EQ(config.pedestrian[0].distance, 5);

    // Miles, and a walking list of its own (its unreadable entry skipped).
    section.dict->insert("milesAsUsEnglish", text("yes"));
    ConfigValue walking = ConfigValue::makeArray();
    for (const char* w : {"30", "far", "10"}) walking.array->push_back(text(w));
    section.dict->insert("warnings-pedestrian", std::move(walking));
    AnnouncementConfig walker;
    walker.readConfig(&section);
    EXPECT_TRUE(walker.milesAsUsEnglish);
    ASSERT_EQ(walker.pedestrian.size(), 2);
    EXPECT_EQ(walker.pedestrian[0].distance, 10);
    EXPECT_EQ(walker.pedestrian[1].distance, 30);
    EXPECT_EQ(walker.pedestrian[1].speedLimit, -1);
    EXPECT_EQ(walker.car.size(), 2);
}

TEST(AnnouncementConfig, AnEmptyWarningListSilencesDriving) {
    ConfigValue section = ConfigValue::makeDict();
    section.dict->insert("warnings", ConfigValue::makeArray());
    AnnouncementConfig config;
    config.readConfig(&section);
    EXPECT_TRUE(config.car.empty());

    AnnouncementConfig defaults;
    defaults.readConfig(nullptr);
    EXPECT_EQ(defaults.car.size(), 4);
    EXPECT_TRUE(defaults.car[1].finalFlag);
}

}  // namespace
}  // namespace korvel::test
