// The community category row: size and star texts, the downloads format
// from the language table, its fixed height, the icon hit test, and the
// four sort orders of the category records.
#include "screens/community/CommunityCategoryRowRenderer.h"
#include "screens/community/CommunityRowItem.h"
#include "screens/community/CommunitySortOrders.h"
#include "ui/PointerEvent.h"
#include "ui/UiFixtures.h"

#include <climits>
#include <memory>

namespace korvel {
namespace {

using Star = CommunityCategoryRowRenderer::Star;

struct CommunityRowTest : test::UiTest {
    // Binds the row as a list would. iconStep has to be set before bindItem, because the row's
    // height comes from it, and the bounds are set last from the height that bindItem returns.
    // Bounds are inclusive, so a width of 240 ends at 239. The cast is unchecked and relies on
    // createRow making this renderer.
    std::unique_ptr<CommunityCategoryRowRenderer> bind(CommunityRowItem& item, int minimumHeight = 0) {
        screen.canvas().iconStep = 24;
        std::unique_ptr<CommunityCategoryRowRenderer> row(static_cast<CommunityCategoryRowRenderer*>(item.createRow()));
        const int height = row->bindItem(screen.canvas(), 240, minimumHeight);
        row->loadImages();
        row->setBounds(0, 0, 239, height - 1);
        return row;
    }
    test::TestScreen screen{240, 320};
};

TEST(CommunityRowText, SizesReadInBytesKilobytesAndMegabytes) {
    // Bytes are shown up to 512; above that the size is divided by 1024 and the remainder dropped,
    // so 513 to 1023 read "0KB". Megabytes start at exactly 1048576, and a size of 0 gives an
    // empty text.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, ""},
        {1, "1B"},
        {512, "512B"},
        {513, "0KB"},
        {1023, "0KB"},
        {1024, "1KB"},
        {1048575, "1023KB"},
        {1048576, "1MB"},
        {0xFFFFFFFFu, "4095MB"},
    };
    for (auto [bytes, text] : cases) EXPECT_EQ(CommunityCategoryRowRenderer::sizeText(bytes), text) << bytes;
}

TEST(CommunityRowText, StarsFollowTheRatingWithAHalfStarFromHalfAPoint) {
    struct Case {
        float rating;
        Star stars[5];
    };
    const Case cases[] = {
        {3.5f, {Star::On, Star::On, Star::On, Star::Half, Star::Off}},
        {3.49f, {Star::On, Star::On, Star::On, Star::Off, Star::Off}},
        {5.0f, {Star::On, Star::On, Star::On, Star::On, Star::On}},
        {0.0f, {Star::Off, Star::Off, Star::Off, Star::Off, Star::Off}},
        {0.5f, {Star::Half, Star::Off, Star::Off, Star::Off, Star::Off}},
    };
    // Stars count from 1 while the expected array counts from 0. For 3.5, star 4 has half a point
    // left over and is Half; for 3.49 it stays Off.
    for (const Case& c : cases) {
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(CommunityCategoryRowRenderer::starFor(c.rating, i), c.stars[i - 1]) << c.rating << " star " << i;
    }
}

TEST_F(CommunityRowTest, TheHeightIgnoresALargerMinimumAndTheIconBoxAnswersZero) {
    CommunityRowItem item;
    // The minimum of 200 is passed only to be ignored: the height stays (24 + 2) * 2 = 52.
    auto row = bind(item, 200);
    EXPECT_EQ(row->rowHeight, (24 + 2) * 2);
    const Rect& box = row->iconBox();
    EXPECT_EQ(box.right - box.left, 24 + 8);
    PointerEvent event;
    event.x = box.left + 2;
    event.y = box.top + 2;
    EXPECT_EQ(row->hitTest(kPointerRelease, event), 0);
    event.x = box.right + 20;
    EXPECT_EQ(row->hitTest(kPointerRelease, event), 1);
}

TEST_F(CommunityRowTest, TheDownloadsTextTakesOnlyTheCountFromTheLanguageFormat) {
    CommunityRowItem item;
    item.downloads = 42;
    item.size = 2048;
    item.title = "Cafés";
    loadTexts({{CommunityCategoryRowRenderer::kDownloadsText, "%d downloads %n%s"}});
    auto row = bind(item);
    // Conversions past the one count are copied as they stand.
    EXPECT_EQ(*row->downloadsLabel().text(), "42 downloads %n%s");
    EXPECT_EQ(*row->sizeLabel().text(), "2KB");
    EXPECT_EQ(*row->titleLabel().text(), "Cafés");
    EXPECT_EQ(row->votesText().text(), "0");

    // The row reads its item again in refreshCounters, so changed counts show without binding it a
    // second time.
    item.downloads = 43;
    item.size = 0;
    row->refreshCounters();
    EXPECT_EQ(*row->downloadsLabel().text(), "43 downloads %n%s");
    EXPECT_EQ(*row->sizeLabel().text(), "");
}

TEST(CommunitySortOrders, CompareWithoutOverflowAndBreakTies) {
    // With 32-bit votes, -2147483647 minus 2147483647 is -4294967294, which wraps to 2 and would
    // sort low after high.
    CommunityCategoryRecord low{"alpha", INT64_MIN + 1, INT_MIN + 1, 1.0f};
    CommunityCategoryRecord high{"Beta", INT64_MAX, INT_MAX, 4.5f};
    // Subtraction would wrap on these extremes and answer the wrong side.
    EXPECT_LT(compareCommunityByDate(&low, &high), 0);
    EXPECT_GT(compareCommunityByDate(&high, &low), 0);
    EXPECT_LT(compareCommunityByVotes(&low, &high), 0);
    EXPECT_GT(compareCommunityByVotes(&high, &low), 0);
    EXPECT_LT(compareCommunityByName(&low, &high), 0);
    EXPECT_LT(compareCommunityByRating(&low, &high), 0);

    CommunityCategoryRecord sameName{"ALPHA", 0, 5, 0.5f};
    EXPECT_GT(compareCommunityByName(&low, &sameName), 0) << "equal folded names go by rating";
    // Equal votes must not compare as 0. Here low comes first, being lower in both name and
    // rating.
    CommunityCategoryRecord sameVotes{"x", 0, INT_MIN + 1, 3.0f};
    EXPECT_LT(compareCommunityByVotes(&low, &sameVotes), 0);
    CommunityCategoryRecord sameRating{"y", 0, INT_MAX, 1.0f};
    EXPECT_LT(compareCommunityByRating(&low, &sameRating), 0);

    // A null record on either side compares as equal instead of being read.
    EXPECT_EQ(compareCommunityByDate(nullptr, &high), 0);
    EXPECT_EQ(compareCommunityByRating(&low, nullptr), 0);
}

}  // namespace
}  // namespace korvel
