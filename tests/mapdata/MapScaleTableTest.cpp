/*
 * Checks the two built-in scale tables against their lists of named defaults, and the setters that
 * change them. The first table comes from the default constructor and the second from
 * initSecond(); both combine a list of their own with a shared one. Most tests run over
 * bothTables() and compare entries by array and index, while contentsOf() flattens a table so that
 * a change in an unexpected place also shows up.
 */
#include "mapdata/MapScaleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace korvel {
namespace {

using Array = MapScaleTable::Array;
using Entries = std::vector<MapScaleTable::DefaultEntry>;

// contentsOf() and the check for unlisted entries see only the arrays named here. An array added
// to the table has to be added to this list as well, or changes in it go unnoticed.
constexpr Array kArrays[] = {Array::LayerThresholds,      Array::SettlementThresholds, Array::RoadThresholds,
                             Array::SettlementLabelSizes, Array::RoadLabelSizes,       Array::SettlementThresholds2,
                             Array::RoadThresholds2};
constexpr size_t kFerry = 9;  // road classes 0..8, then ferries

// Everything a table holds, to compare whole tables.
std::vector<int32_t> contentsOf(const MapScaleTable& table) {
    // The version, the arrays and the appearance values go in a fixed order, so equal vectors mean
    // equal tables.
    std::vector<int32_t> contents = {table.version};
    for (Array array : kArrays) {
        auto entries = table.entries(array);
        contents.insert(contents.end(), entries.begin(), entries.end());
    }
    contents.insert(contents.end(), table.appearanceValues.begin(), table.appearanceValues.end());
    return contents;
}

MapScaleTable secondTable() {
    MapScaleTable table;
    table.initSecond();
    return table;
}

// A table's own defaults followed by the shared ones.
Entries defaultsOf(std::span<const MapScaleTable::DefaultEntry> own) {
    Entries all(own.begin(), own.end());
    auto shared = MapScaleTable::sharedDefaults();
    all.insert(all.end(), shared.begin(), shared.end());
    return all;
}

// The table is made by a function rather than stored, so each test starts from a fresh one.
struct TableCase {
    const char* name;
    std::function<MapScaleTable()> make;
    Entries defaults;
};

std::vector<TableCase> bothTables() {
    return {{"first", [] { return MapScaleTable(); }, defaultsOf(MapScaleTable::firstDefaults())},
            {"second", secondTable, defaultsOf(MapScaleTable::secondDefaults())}};
}

TEST(MapScaleTable, EachTableHoldsItsDefaultsAndNothingElse) {
    for (const TableCase& c : bothTables()) {
        SCOPED_TRACE(c.name);
        const MapScaleTable table = c.make();
        EXPECT_EQ(table.version, 1);
        // Collects the entries that have a default. The second loop then demands zero everywhere
        // else, so a value set without being listed is caught too.
        std::set<std::pair<Array, int>> listed;
        for (const auto& entry : c.defaults) {
            EXPECT_EQ(table.entries(entry.array)[static_cast<size_t>(entry.index)], entry.value) << entry.name;
            listed.emplace(entry.array, entry.index);
        }
        for (Array array : kArrays) {
            auto entries = table.entries(array);
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!listed.contains({array, static_cast<int>(i)})) {
                    EXPECT_EQ(entries[i], 0) << "array " << static_cast<int>(array) << " entry " << i;
                }
            }
        }
    }
    // Label sizes, the second settlement thresholds and the appearance are shared.
    const MapScaleTable first, second = secondTable();
    EXPECT_EQ(second.settlementLabelSizes, first.settlementLabelSizes);
    EXPECT_EQ(second.roadLabelSizes, first.roadLabelSizes);
    EXPECT_EQ(second.settlementThresholds2, first.settlementThresholds2);
    EXPECT_EQ(second.appearanceValues, first.appearanceValues);
    // The equalities above would also hold if initSecond() did nothing. This difference shows that
    // the second table really is another one.
    EXPECT_NE(second.layerThresholds, first.layerThresholds);
}

TEST(MapScaleTable, DefaultsAreAddressedByNameAndIndex) {
    std::map<std::pair<Array, int>, std::string_view> names;  // the same entry has one name in both tables
    for (const TableCase& c : bothTables()) {
        SCOPED_TRACE(c.name);
        std::set<std::pair<Array, int>> seen;
        std::set<std::pair<Array, std::string_view>> seenNames;
        const MapScaleTable table = c.make();
        for (const auto& entry : c.defaults) {
            // The bounds matter beyond this test: the others cast the index to size_t and
            // subscript with it directly.
            ASSERT_GE(entry.index, 0) << entry.name;
            ASSERT_LT(static_cast<size_t>(entry.index), table.entries(entry.array).size()) << entry.name;
            EXPECT_TRUE(seen.emplace(entry.array, entry.index).second) << "listed twice: " << entry.name;
            EXPECT_TRUE(seenNames.emplace(entry.array, entry.name).second) << "name used twice: " << entry.name;
            // emplace() leaves an existing element alone and returns it. The first table therefore
            // records the name of an entry, and the second is compared with that recorded name.
            EXPECT_EQ(names.emplace(std::pair{entry.array, entry.index}, entry.name).first->second, entry.name);

            // The class number ending a road or settlement class name is the entry's index.
            const size_t digits = entry.name.find_last_not_of("0123456789") + 1;
            // For "EToponymyFrc3" the last non-digit is at position 11, so digits is 12, the
            // prefix is "EToponymyFrc" and the number is read from "3".
            const std::string_view prefix = entry.name.substr(0, digits);
            if (digits < entry.name.size() && (prefix.ends_with("Dc") || prefix.ends_with("Frc"))) {
                // Starting at -1 makes a failed parse differ from every valid index.
                int number = -1;
                std::from_chars(entry.name.data() + digits, entry.name.data() + entry.name.size(), number);
                EXPECT_EQ(number, entry.index) << entry.name;
            }
            if (entry.name.ends_with("Ferry")) {
                EXPECT_EQ(entry.index, static_cast<int>(kFerry)) << entry.name;
            }
        }
    }
}

// A lower class number is a more important class: it is drawn from at least as
// far out and labelled at least as large. Every threshold lies between never
// (0) and always drawn.
TEST(MapScaleTable, MoreImportantClassesShowFurtherOut) {
    for (const TableCase& c : bothTables()) {
        const MapScaleTable table = c.make();
        // The road arrays are cut to classes 0 to 8, because the ferry entry behind them does not
        // follow the order of importance. The spans point into the table above, which lives for
        // the whole loop pass.
        const struct {
            const char* name;
            std::span<const int32_t> classes;
        } orderings[] = {
            {"settlement thresholds", table.settlementThresholds},
            {"second settlement thresholds", table.settlementThresholds2},
            {"road thresholds", std::span(table.roadThresholds).first(kFerry)},
            {"second road thresholds", std::span(table.roadThresholds2).first(kFerry)},
            {"settlement label sizes", table.settlementLabelSizes},
            {"road label sizes", std::span(table.roadLabelSizes).first(kFerry)},
        };
        for (const auto& o : orderings) {
            // Reading backwards, the values must not fall, so from class 0 upwards they must not
            // rise. Neighbours may be equal.
            EXPECT_TRUE(std::is_sorted(o.classes.rbegin(), o.classes.rend())) << c.name << " table, " << o.name;
        }
        // The two label arrays are left out because they hold sizes, to which the drawing limit
        // does not apply.
        for (Array array : {Array::LayerThresholds, Array::SettlementThresholds, Array::RoadThresholds,
                            Array::SettlementThresholds2, Array::RoadThresholds2}) {
            for (int32_t threshold : table.entries(array)) {
                EXPECT_GE(threshold, 0) << c.name;
                EXPECT_LE(threshold, MapScaleTable::kAlwaysDrawn) << c.name;
            }
        }
        EXPECT_EQ(table.roadThresholds[kFerry], MapScaleTable::kAlwaysDrawn) << c.name << ": ferries always drawn";
    }
}

TEST(MapScaleTable, InitSecondReplacesEverything) {
    MapScaleTable table;
    // Label sizes, version and appearance are changed first, so anything that initSecond() leaves
    // behind differs from a freshly made second table.
    ASSERT_TRUE(table.setLabelSize("ToponymyFrc3", 40));
    ASSERT_TRUE(table.setLabelSize("SettlementDc2", 40));
    table.version = 7;
    table.appearanceValues = {1, 2, 3, 4};
    table.initSecond();
    EXPECT_EQ(contentsOf(table), contentsOf(secondTable()));
}

TEST(MapScaleTable, SetLabelSizeByName) {
    // The appearance scheme names every label entry: "EToponymyFrc3" as
    // "ToponymyFrc3", "EDc3" as "SettlementDc3". Each name sets its entry alone.
    const MapScaleTable original;
    int named = 0;
    for (const auto& entry : MapScaleTable::sharedDefaults()) {
        std::string name;
        if (entry.array == Array::RoadLabelSizes) {
            name = std::string(entry.name.substr(1));
        } else if (entry.array == Array::SettlementLabelSizes) {
            name = "Settlement" + std::string(entry.name.substr(1));
        } else {
            continue;
        }
        // One copy is changed by name and the other by index. Comparing whole tables shows that
        // the name reached its own entry and no other.
        MapScaleTable table = original, expected = original;
        EXPECT_TRUE(table.setLabelSize(name, 99)) << name;
        expected.entries(entry.array)[static_cast<size_t>(entry.index)] = 99;
        EXPECT_EQ(contentsOf(table), contentsOf(expected)) << name;
        ++named;
    }
    // Guards the loop itself: if a label entry had no shared default it would be skipped silently,
    // and the count would fall short.
    EXPECT_EQ(named, static_cast<int>(original.roadLabelSizes.size() + original.settlementLabelSizes.size()));

    // One table takes all the refused names, so a write by any of them shows in the comparison at
    // the end. Class 10 is just past the ferry index 9, and 65536 would become class 0 if it were
    // cut to 16 bits.
    MapScaleTable refused = original;
    for (const char* name : {"ToponymyFrc10", "ToponymyFrcX", "Toponymy", "ToponymyFrc65536", "SettlementDc15",
                             "SettlementDc-1", "SettlementDc", "Settle", "EFrc3", "", "DcFrc3"}) {
        EXPECT_FALSE(refused.setLabelSize(name, 99)) << name;
    }
    // A settlement name without "Dc" is accepted but changes nothing.
    EXPECT_TRUE(refused.setLabelSize("SettlementXx3", 99));
    EXPECT_EQ(contentsOf(refused), contentsOf(original));
}

}  // namespace
}  // namespace korvel
