/*
 * Picks the road, sign and compass texts from the signs of the lane sets the route uses;
 * signpostTexts joins each sign's names and takeSign lets the earliest fitting sign win each text.
 */
#include "navigation/guidance/SignpostTexts.h"

#include "navigation/guidance/JunctionLanes.h"

namespace korvel {

namespace {

const char* const kCompassWords[] = {"North", "East", "South", "West"};

// The names of a sign's list as one text: two lane sets side by side part
// them with a slash, as the signposts do, else a space.
std::string joinNames(const LaneInfo& lanes, const std::vector<uint32_t>& ids, const char* separator) {
    std::string text;
    for (uint32_t id : ids) {
        const std::string name = lanes.nameOf(id);
        // Skipped before the separator is added, so a nameless id leaves no stray slash or space.
        if (name.empty()) continue;
        if (!text.empty()) text += separator;
        text += name;
    }
    return text;
}

// Takes one named sign into the texts, each kind once.
void takeSign(const LaneSignRecord& record, const std::string& text, LaneTexts& texts) {
    // A sign fills at most one text, yet a second exit sign can still supply the sign or compass
    // text. Both optionals must already hold a value here.
    if (texts.road.empty() && record.kind == kSignExit) {
        texts.road = text;
    } else if (texts.sign->empty() && record.type == kSignTypeText) {
        *texts.sign = text;
    } else if (texts.compass->empty() && compassWord(record.compass) != nullptr) {
        *texts.compass = compassWord(record.compass);
    }
}

}  // namespace

const char* compassWord(uint8_t compass) {
    // Codes count from 1: 1 gives North, 4 gives West, while 0 or 5 gives null.
    return compass >= 1 && compass <= 4 ? kCompassWords[compass - 1] : nullptr;
}

LaneTexts signpostTexts(const LaneInfo* lanes) {
    LaneTexts texts;
    if (lanes == nullptr || lanes->sets == nullptr || !lanes->nameOf) return texts;
    // Null and unused sets count towards the two as well.
    const char* separator = lanes->sets->size() == 2 ? " / " : " ";
    for (const std::unique_ptr<LaneSetRecord>& set : *lanes->sets) {
        if (set == nullptr || !set->usedByRoute) continue;
        for (const std::unique_ptr<LaneSignRecord>& record : set->records) {
            const std::vector<uint32_t>& numbers = !record->list(2).empty() ? record->list(2) : record->list(1);
            const bool numbered = !numbers.empty() && !joinNames(*lanes, numbers, separator).empty();
            const std::string name =
                record->type == kSignTypeOther ? std::string() : joinNames(*lanes, record->list(5), separator);
            if (!numbered && name.empty()) continue;
            // A sign with numbers but no name gets this far too, leaving both texts present but
            // empty rather than absent.
            if (!texts.sign) texts.sign.emplace();
            if (!texts.compass) texts.compass.emplace();
            if (!name.empty()) takeSign(*record, name, texts);
        }
    }
    return texts;
}

}  // namespace korvel
