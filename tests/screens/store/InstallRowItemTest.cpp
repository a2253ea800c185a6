// What the install list's row of a product shows of its files on the card:
// the check box while the product is missing, the installed-state mark once
// its first file is there (green when current, red when the service lists
// an update) and a red size text when the listed release is not the one
// installed.
#include "screens/content/StoreRow.h"
#include "screens/store/InstallRowItem.h"
#include "ui/rows/RowsFixture.h"
#include "ui/theme/UIScheme.h"

#include <memory>

namespace korvel::test {
namespace {

// One file of the product as the list and the check found it.
struct File {
    bool onCard;
    const char* installed;  // the release on the card
    const char* listed;
};

struct Case {
    const char* name;
    std::vector<File> files;
    bool chosen;
    bool state;  // the installed-state mark stands for the check box
    bool upToDate;
    bool redSizeText;
};

std::unique_ptr<UpdateEntry> entryOf(const File& file) {
    auto entry = std::make_unique<UpdateEntry>();
    entry->kind = UpdateKind::Voice;
    entry->productId = 12;
    entry->productName = "German voice";
    entry->size = 1048576;
    entry->exists = file.onCard;
    entry->version = file.listed;
    if (file.onCard) {
        FileVersion::parse(file.installed, entry->checkedVersion);
    }
    entry->needsDownload = !file.onCard || std::string(file.installed) != file.listed;
    entry->computeSizes();
    return entry;
}

using InstallRowItemTest = ContentRowsTest;

TEST_F(InstallRowItemTest, RowShowsWhatOfTheProductIsOnTheCard) {
    const Case cases[] = {
        {"missing", {{false, "", "2.1"}}, true, false, false, false},
        {"current", {{true, "2.1", "2.1"}}, false, true, true, false},
        {"newer release listed", {{true, "2.0", "2.1"}}, true, true, false, true},
        {"first file current, second missing", {{true, "2.1", "2.1"}, {false, "", "2.1"}}, true, true, false, false},
        {"first file missing, second current", {{false, "", "2.1"}, {true, "2.1", "2.1"}}, true, false, false, false},
    };
    const UIScheme& scheme = UIScheme::current();
    for (const Case& c : cases) {
        UpdateEntries entries;
        for (const File& file : c.files) {
            entries.push_back(entryOf(file));
        }
        const std::vector<StoreInstallRow> rows = buildInstallRows(entries);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        std::unique_ptr<StoreDownloadItem> item(newInstallRowItem(rows[0]));
        EXPECT_EQ(item->chosen != 0, c.chosen) << c.name;
        EXPECT_EQ(item->hasState != 0, c.state) << c.name;
        EXPECT_EQ(item->upToDate != 0, c.upToDate) << c.name;
        auto row = bind<StoreRow>(*item);
        EXPECT_TRUE(row->checkBox().isVisible()) << c.name;
        EXPECT_EQ(row->checkBox().hasFlag(kFlagEnabled), !c.state) << c.name << ": a box to tick";
        EXPECT_EQ(row->subtitleLabel().colour,
                  c.redSizeText ? scheme.StoreRowMissingContentTextColor : scheme.ListRowTextColor)
            << c.name;
        EXPECT_EQ(*row->titleLabel().text(), "German voice") << c.name;
        EXPECT_EQ(row->iconName(), "32/add_voices") << c.name << ": the voice's picture until its icon comes";
    }
}

}  // namespace
}  // namespace korvel::test
