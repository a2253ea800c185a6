// The orders lists of items are sorted in.
#include "ui/lists/ItemOrder.h"
#include "ui/lists/ListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace korvel::test {
namespace {

// Subtracting the fields would overflow for INT_MIN and 1, so the result has to come from
// comparisons. Each pair is also compared the other way round, which must flip the sign.
TEST(ItemOrderTest, SortOrdersCompareWithoutOverflow) {
    const std::pair<int32_t, int32_t> fields[] = {{INT_MIN, 1}, {-5, 3}, {2, 2}, {INT_MAX, -1}};
    for (const auto& [a, b] : fields) {
        const int expected = a < b ? -1 : a > b ? 1 : 0;
        EXPECT_EQ(compareSortFields(a, b), expected) << a << " " << b;
        EXPECT_EQ(compareSortFields(b, a), -expected);
    }

    std::vector<std::unique_ptr<VoiceRowItem>> voices;
    // Byte order puts 'A' (65) before 'B' (66) before 'a' (97). The repeated name gives the sort
    // an equal pair, which must compare as 0.
    for (const char* name : {"anna", "Anna", "Bert", "anna"}) {
        voices.push_back(std::make_unique<VoiceRowItem>());
        voices.back()->displayName = name;
    }
    std::sort(voices.begin(), voices.end(), [](const auto& a, const auto& b) { return compareVoiceNames(*a, *b) < 0; });
    EXPECT_EQ(voices[0]->displayName, "Anna");  // upper case first
    EXPECT_EQ(voices[1]->displayName, "Bert");
    EXPECT_EQ(voices[2]->displayName, "anna");
    EXPECT_EQ(compareVoiceNames(*voices[2], *voices[3]), 0);
}

}  // namespace
}  // namespace korvel::test
