// The favourite editor (free "_N" names matched exactly, a name another
// favourite has, the web page's scheme, the category's icon) and the
// category editor (fixed names of the default categories, a name another
// category has, scale rows that follow the visibility and never cross,
// miles and yards with the same stored levels).
#include "FavouritesScreenFixture.h"
#include "screens/favourites/FavouriteCategoryEditorDialog.h"
#include "screens/favourites/FavouriteEditorDialog.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

// Opens favourite editors above a probe dialog. An editor that saves closes itself and leaves
// "Probe" on top, while a refusal leaves an option pane there, so the name of the top dialog tells
// how a save ended. The owned flag is true where a test hands over a record made with new, and
// false where the test keeps the record in a unique_ptr.
struct FavouriteEditorTest : test::FavouritesScreenTest {
    FavouriteEditorDialog* edit(FavouriteRecord* record, bool owned) {
        auto* editor = new FavouriteEditorDialog({favourites, screen}, record, owned);
        screen.show(editor);
        return editor;
    }
    // Saves a new favourite of that name in the category; the stored name.
    std::string saveNew(const std::string& name, int32_t category) {
        auto* record = new FavouriteRecord;
        record->name = name;
        record->categoryId = category;
        // The second soft key is the editor's save key. The probe on top afterwards shows that the
        // save went through and the editor closed.
        edit(record, true)->handleCommand(ENKey_Soft2);
        EXPECT_EQ(topName(), "Probe");
        // An id of 0 means that nothing was stored, and the empty string then matches none of the
        // expected names. The name is read from the store instead of the record, so the result is
        // what was really saved.
        return record->favouriteId != 0 ? store->getFavourite(record->favouriteId)->name : "";
    }
    void SetUp() override {
        test::FavouritesScreenTest::SetUp();
        screen.show(new test::ProbeDialog("Probe"));
    }
};

TEST_F(FavouriteEditorTest, ANewFavouriteTakesTheNextFreeNumberOfItsName) {
    addFavourite("Home", FavouritesDB::kPersonal);
    EXPECT_EQ(saveNew("Home", FavouritesDB::kPersonal), "Home_1");
    addFavourite("Home_2", FavouritesDB::kPersonal);
    // Home, Home_1 (saved just above) and Home_2 are now taken, so the next free number is 3.
    EXPECT_EQ(saveNew("Home", FavouritesDB::kPersonal), "Home_3");
    // "_" and "%" are letters of the name, not patterns.
    addFavourite("Axb", FavouritesDB::kPersonal);
    // As a pattern, "A_b" would also match "Axb" and the new favourite would get a number it does
    // not need.
    EXPECT_EQ(saveNew("A_b", FavouritesDB::kPersonal), "A_b");
    addFavourite("Axb_5", FavouritesDB::kPersonal);
    // Now "A_b" itself is taken, so a number is due. "Axb_5" belongs to another name and must not
    // count, which makes the number 1 and not 6.
    EXPECT_EQ(saveNew("A_b", FavouritesDB::kPersonal), "A_b_1");
    addFavourite("50%", FavouritesDB::kPersonal);
    // "50%" begins with a 5 but is neither "5" nor "5" with a number behind it, so the name is
    // still free.
    EXPECT_EQ(saveNew("5", FavouritesDB::kPersonal), "5");
    // Another category is another name space.
    EXPECT_EQ(saveNew("Home", FavouritesDB::kWork), "Home");
}

TEST_F(FavouriteEditorTest, RenamingOntoAnotherFavouriteIsRefusedAndStoresNothing) {
    addFavourite("Museum", FavouritesDB::kPersonal);
    const int32_t castle = addFavourite("Castle", FavouritesDB::kPersonal);
    // The test keeps this record and lends it to the editor, so it can look at the record and
    // change it between two saves.
    std::unique_ptr<FavouriteRecord> record = store->getFavourite(castle);
    FavouriteEditorDialog* editor = edit(record.get(), false);
    // onFieldEdited is given a text but no field, so editField has to come first to settle which
    // field the text is for. The edit dialog it opens is closed unused, and the test delivers the
    // text itself.
    editor->editField(kTextName);
    ASSERT_EQ(topName(), "BaseEditDialog");
    screen.close(screen.top(), false);
    const std::string taken = "Museum";
    editor->onFieldEdited(&taken);
    // The record takes the new name at once. Whether the name is free is decided only on saving,
    // which is why the store still holds "Castle" after the refusal.
    EXPECT_EQ(record->name, "Museum");
    editor->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "OptionPane");
    EXPECT_EQ(static_cast<OptionPane*>(screen.top())->messageText(), screenText(kTextNameTaken));
    EXPECT_EQ(store->getFavourite(castle)->name, "Castle");

    // Saving it unchanged stores it again.
    screen.close(screen.top(), false);
    // The editor survived the refusal and works on the same record, so the old name can be put
    // back directly. A favourite's own stored name does not count as taken, so this save goes
    // through.
    record->name = "Castle";
    record->description = "Vaduz";
    editor->handleCommand(ENKey_Soft2);
    EXPECT_EQ(topName(), "Probe");
    EXPECT_EQ(store->getFavourite(castle)->description, "Vaduz");
}

TEST_F(FavouriteEditorTest, FieldsTakeTheirEditsTheWebPageGetsAScheme) {
    const int32_t bridges = addCategory("Bridges");
    CategoryRecord category = *store->getCategory(bridges);
    category.icon = "bridge";
    store->saveCategory(category, false, true);
    auto* record = new FavouriteRecord;
    // A leftover icon that the choice of a category further down has to replace.
    record->iconName = "old";
    FavouriteEditorDialog* editor = edit(record, true);
    // The category travels as its id in text form, because every field hands its edit over as a
    // string.
    const std::pair<int, std::string> edits[] = {
        {kTextName, "Alte Rheinbrücke"},
        {kTextWebPage, "www.example.li"},
        {kTextPhone, "+423 000"},
        {kTextCategory, std::to_string(bridges)},
    };
    for (const auto& [field, text] : edits) {
        editor->editField(field);
        screen.close(screen.top(), false);
        editor->onFieldEdited(&text);
    }
    // The scheme is put in front when the edit is taken, not on saving: the record already has it
    // here, and the store is compared only after the save.
    EXPECT_EQ(record->webpage, "http://www.example.li");
    EXPECT_EQ(record->phone, "+423 000");
    EXPECT_EQ(record->categoryId, bridges);
    // Choosing the category also sets the favourite's icon to the one stored for "Bridges".
    EXPECT_EQ(record->iconName, "bridge");
    EXPECT_EQ(editor->categoryName(), "Bridges");
    editor->handleCommand(ENKey_Soft2);
    EXPECT_EQ(store->getFavourite(record->favouriteId)->webpage, "http://www.example.li");
}

TEST_F(FavouriteEditorTest, AFavouriteWithoutANameIsNotStored) {
    auto* record = new FavouriteRecord;
    record->categoryId = FavouritesDB::kPersonal;
    edit(record, true)->handleCommand(ENKey_Soft2);
    // The missing name brings up an option pane instead of closing the editor, and the category
    // stays empty.
    EXPECT_EQ(topName(), "OptionPane");
    EXPECT_EQ(store->countFavouritesInCategory(FavouritesDB::kPersonal), 0);
}

// Opens the category editor above a probe, so that "Probe" on top again means saved and closed.
// The record read from the store in edit is freed at the end of that statement, so the editor has
// to work on a copy of its own.
struct CategoryEditorTest : test::FavouritesScreenTest {
    FavouriteCategoryEditorDialog* edit(int32_t id) {
        auto* editor = new FavouriteCategoryEditorDialog({favourites, screen}, *store->getCategory(id), false);
        screen.show(editor);
        return editor;
    }
    void SetUp() override {
        test::FavouritesScreenTest::SetUp();
        screen.show(new test::ProbeDialog("Probe"));
    }
};

TEST_F(CategoryEditorTest, DefaultCategoriesKeepTheirNamesButStoreTheRest) {
    FavouriteCategoryEditorDialog* editor = edit(FavouritesDB::kFriends);
    EXPECT_FALSE(editor->nameEditable());
    // With a fixed name, Enter on the name row opens no edit dialog and the editor stays on top.
    // For a new category the same steps open one, as the next test shows.
    editor->listPane.container().setSelectedItem(FavouriteCategoryEditorDialog::kNameRow);
    editor->handleCommand(ENKey_Enter);
    EXPECT_EQ(screen.top(), editor);
    // Index 1 is the hidden state. No key follows the change, so the save itself has to read the
    // toggler.
    editor->toggler(FavouriteCategoryEditorDialog::kVisibilityRow).selectIndex(1);
    editor->handleCommand(ENKey_Soft2);
    EXPECT_EQ(topName(), "Probe");
    EXPECT_FALSE(store->getCategory(FavouritesDB::kFriends)->visible);
}

TEST_F(CategoryEditorTest, ANewCategoryNeedsANameNoOtherCategoryHas) {
    struct Case {
        const char* name;
        bool stored;
    };
    addCategory("Castles");
    // Refused are an empty name, the name of a default category and that of a user's category. The
    // one name that is stored comes last, and the lookup after the loop relies on it.
    for (const Case& c : {Case{"", false}, Case{"Personal", false}, Case{"Castles", false}, Case{"Bridges", true}}) {
        SCOPED_TRACE(c.name);
        auto* editor = new FavouriteCategoryEditorDialog({favourites, screen}, false);
        screen.show(editor);
        editor->listPane.container().setSelectedItem(FavouriteCategoryEditorDialog::kNameRow);
        editor->handleCommand(ENKey_Enter);
        ASSERT_EQ(topName(), "BaseEditDialog");
        screen.close(screen.top(), false);
        const std::string name = c.name;
        editor->onFieldEdited(&name);
        editor->handleCommand(ENKey_Soft2);
        EXPECT_EQ(topName(), c.stored ? "Probe" : "OptionPane");
        if (!c.stored) {
            // The two refusals have different texts: an empty name asks for one, any other refused
            // name is reported as existing.
            const int text = *c.name ? kTextCategoryExists : kTextNoName;
            EXPECT_EQ(static_cast<OptionPane*>(screen.top())->messageText(), screenText(text));
            // The first close removes the notice and the second the editor, so the next case
            // starts from the probe again.
            screen.close(screen.top(), false);
            screen.close(screen.top(), false);
        }
    }
    int32_t id = 0;
    // Looking it up in the "user" group also shows which group a new category is put into.
    EXPECT_TRUE(store->findCategoryByName("Bridges", store->groupIdByName("user"), id));
}

TEST_F(CategoryEditorTest, ScaleRowsFollowTheVisibilityAndNeverCross) {
    const int32_t id = addCategory("Castles");
    FavouriteCategoryEditorDialog* editor = edit(id);
    TogglerRowItem& visible = editor->toggler(FavouriteCategoryEditorDialog::kVisibilityRow);
    TogglerRowItem& lowest = editor->toggler(FavouriteCategoryEditorDialog::kMinimumRow);
    TogglerRowItem& highest = editor->toggler(FavouriteCategoryEditorDialog::kMaximumRow);
    editor->listPane.container().setSelectedItem(FavouriteCategoryEditorDialog::kVisibilityRow);
    // The test turns the toggler itself and then sends the key on which the editor brings the
    // other rows into line. One step hides the category and disables both scale rows; a second
    // step makes it visible again and enables them.
    visible.selectNext();
    editor->handleCommand(ENKey_Right);
    EXPECT_EQ(lowest.enabled, 0);
    EXPECT_EQ(highest.enabled, 0);
    visible.selectNext();
    editor->handleCommand(ENKey_Right);
    EXPECT_EQ(lowest.enabled, 1);

    // The smallest level climbs to one below the largest and stops there.
    editor->listPane.container().setSelectedItem(FavouriteCategoryEditorDialog::kMinimumRow);
    const int top = highest.currentIndex;
    for (int i = 0; i < 30; ++i) {
        // The guard keeps the toggler from being stepped beyond its last entry. Thirty rounds keep
        // pushing against the limit, so the editor has to undo each step that goes too far.
        lowest.currentIndex < lowest.lastIndex ? lowest.selectNext() : void();
        editor->handleCommand(ENKey_Right);
    }
    EXPECT_EQ(lowest.currentIndex, top - 1);
    editor->listPane.container().setSelectedItem(FavouriteCategoryEditorDialog::kMaximumRow);
    for (int i = 0; i < 30; ++i) {
        highest.currentIndex > highest.firstIndex ? highest.selectPrevious() : void();
        editor->handleCommand(ENKey_Left);
    }
    // The smallest level now stands at top - 1, and the largest must stay one above it, so it ends
    // where it began. With top at 9, the smallest is 8, and each attempt to lower the largest to 8
    // is taken back to 9.
    EXPECT_EQ(highest.currentIndex, top - 1 + 1);
    editor->handleCommand(ENKey_Soft2);
    std::unique_ptr<CategoryRecord> stored = store->getCategory(id);
    EXPECT_LT(stored->minScale, stored->maxScale);
}

TEST_F(CategoryEditorTest, MilesShowYardsAndMilesForTheSameLevels) {
    const int32_t id = addCategory("Castles");
    favourites.units = "mph";
    FavouriteCategoryEditorDialog* editor = edit(id);
    const TogglerRowItem& lowest = editor->minimumRow();
    const TogglerRowItem& highest = editor->maximumRow();
    EXPECT_EQ(lowest.currentText(), "20yd");
    EXPECT_EQ(highest.currentText(), "20mi");
    favourites.units = "kph";
    // The units change while the editor is open, and preparing it again rewrites the captions.
    // Both rows are held by reference, so they have to be updated in place. The levels stay as
    // they were: 20yd turns into 20m, and 20mi into 50km.
    screen.prepareTop(editor);
    EXPECT_EQ(lowest.currentText(), "20m");
    EXPECT_EQ(highest.currentText(), "50km");
    editor->handleCommand(ENKey_Soft2);
    // What is stored is the level, not the distance shown, so the choice of units leaves no trace
    // in the category.
    EXPECT_EQ(store->getCategory(id)->maxScale, 9);
}

}  // namespace
}  // namespace korvel
