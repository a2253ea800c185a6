// The lane record the voice reads: the signpost texts of the lane sets the
// route uses, whatever a screen would fit of them.
#include "navigation/guidance/SignpostTexts.h"

#include "navigation/guidance/JunctionLanes.h"

#include <gtest/gtest.h>

#include <map>

namespace korvel {
namespace {

const std::map<uint32_t, std::string> kNames = {
    {1, "A 13"}, {2, "Vaduz"}, {3, "12"}, {4, "Feldkirch"}, {5, "Chur"}, {6, "Bludenz Innsbruck Arlberg Landeck"}};

std::unique_ptr<LaneSignRecord> sign(uint8_t kind, std::vector<uint32_t> ids, uint8_t compass = 0) {
    auto r = std::make_unique<LaneSignRecord>(LaneSignRecord::unpack(uint32_t{kind} << 2));
    r->compass = compass;
    r->lists[kind == kSignShield ? 0 : 4] = std::move(ids);
    return r;
}

std::unique_ptr<LaneSetRecord> laneSet(bool used, std::vector<std::unique_ptr<LaneSignRecord>> records) {
    auto set = std::make_unique<LaneSetRecord>();
    set->records = std::move(records);
    set->usedByRoute = used;
    return set;
}

template <typename... Records>
std::vector<std::unique_ptr<LaneSignRecord>> records(Records... list) {
    std::vector<std::unique_ptr<LaneSignRecord>> out;
    (out.push_back(std::move(list)), ...);
    return out;
}

struct Texts {
    std::string road;
    std::optional<std::string> compass, sign;
};

TEST(SignpostTexts, ComeFromTheSetsTheRouteUses) {
    struct Case {
        const char* what;
        LaneSetRecords sets;
        Texts expected;
    };
    Case cases[3];
    // Road text from the exit, sign text from the destination; the compass
    // word of the third record is all that is left for it. The second set
    // is not the route's.
    cases[0].what = "exit, destination, compass";
    cases[0].sets.push_back(
        laneSet(true, records(sign(kSignExit, {3}), sign(0, {2}), sign(4, {5}, 3), sign(kSignShield, {1}))));
    cases[0].sets.push_back(laneSet(false, records(sign(0, {4}, 1))));
    cases[0].expected = {"12", "South", "Vaduz"};
    // A road number alone: a junction with signs, nothing to say of them.
    cases[1].what = "road number";
    cases[1].sets.push_back(laneSet(true, records(sign(kSignShield, {1}))));
    cases[1].expected = {"", "", ""};
    // One set: the names of a sign joined by spaces; a long one is said
    // whole, as no screen's width cuts it.
    cases[2].what = "one set";
    cases[2].sets.push_back(laneSet(true, records(sign(0, {4, 6}))));
    cases[2].expected = {"", "", "Feldkirch Bludenz Innsbruck Arlberg Landeck"};
    for (Case& c : cases) {
        LaneInfo info;
        info.sets = &c.sets;
        info.nameOf = [](uint32_t id) {
            const auto at = kNames.find(id);
            return at == kNames.end() ? std::string() : at->second;
        };
        const LaneTexts texts = signpostTexts(&info);
        EXPECT_EQ(texts.road, c.expected.road) << c.what;
        EXPECT_EQ(texts.compass, c.expected.compass) << c.what;
        EXPECT_EQ(texts.sign, c.expected.sign) << c.what;
    }
}

TEST(SignpostTexts, NoLanesOrNoSetOfTheRouteSayNothing) {
    LaneSetRecords sets;
    sets.push_back(laneSet(false, records(sign(0, {2}))));
    LaneInfo info;
    info.sets = &sets;
    info.nameOf = [](uint32_t) { return std::string("Vaduz"); };
    for (const LaneInfo* lanes : {static_cast<const LaneInfo*>(nullptr), static_cast<const LaneInfo*>(&info)}) {
        const LaneTexts texts = signpostTexts(lanes);
        EXPECT_TRUE(texts.road.empty());
        EXPECT_FALSE(texts.compass || texts.sign);
    }
}

}  // namespace
}  // namespace korvel
