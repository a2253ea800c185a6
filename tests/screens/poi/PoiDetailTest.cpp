// The POI detail screen: which menu entries a place offers, the Home
// favourite's deletion, the navigate line of a place without address and
// the right soft key of the itinerary modes, and the way between a
// landmark's viewer and its details.
#include "../favourites/FavouritesScreenFixture.h"
#include "fakes/FakePoiHost.h"
#include "favourites/FavouriteRecord.h"
#include "screens/poi/LandmarkViewerDialog.h"
#include "screens/poi/PoiDetailDialog.h"
#include "screens/poi/PoiDetailRowRenderer.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiSearchDialog.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

using Entry = PoiDetailDialog::Entry;
using test::FavouritesScreenTest;

// Builds detail screens from hand-made records and checks their menu, their soft keys and the
// dialogs they lead to. What a screen offers depends on the type and fields of its record and on
// the abilities that this host reports, all switched by one flag. Web pages are noted instead of
// opened, and the fixture's fake favourites host notes navigations and Home resets. Where screens
// hand over to each other, the tests compare pointers, so a second dialog of the same class would
// fail them.
class MessagingHost : public test::FakePoiHost {
public:
    bool canCall() override { return capable; }
    bool canSendSms() override { return capable; }
    bool canOpenWebPages() override { return capable; }
    bool canWriteEmail() override { return capable; }
    void openWebPage(const std::string& url) override { opened.push_back(url); }
    bool capable = true;
    std::vector<std::string> opened;
};

// Fills phone, email and page so that a missing menu entry is due to the type, the page or the
// host. The address stays unset, which the navigate line test needs.
std::unique_ptr<FavouriteRecord> place(int32_t type, const char* webpage = "https://www.kunstmuseum.li/") {
    auto record = std::make_unique<FavouriteRecord>(type);
    record->name = "Kunstmuseum Liechtenstein";
    record->x = 5712000;
    record->y = 28284000;
    record->phone = "+423 235 03 00";
    record->email = "mail@kunstmuseum.li";
    record->webpage = webpage;
    return record;
}

struct PoiDetailTest : FavouritesScreenTest {
    // The dialog takes over the record and the screen the dialog; the returned pointer is good
    // only until the screen destroys it.
    PoiDetailDialog* show(int mode, std::unique_ptr<FavouriteRecord> record) {
        auto* details = new PoiDetailDialog({messaging, favourites, screen}, mode, std::move(record), 65535, nullptr);
        screen.show(details);
        return details;
    }
    MessagingHost messaging;
};

TEST_F(PoiDetailTest, OffersWhatThePlaceAndTheMessagingAllow) {
    struct Case {
        const char* what;
        int32_t type;
        const char* webpage;
        bool capable;
        std::vector<Entry> entries;
    };
    // Entries are compared in order. Only the stored favourites add edit and delete, a javascript:
    // address costs just the web entry, and without messaging the phone, email and page in the
    // record yield nothing.
    const std::vector<Case> cases = {
        {"map POI",
         kFavouriteMapPoi,
         "https://www.kunstmuseum.li/",
         true,
         {Entry::kNavigate, Entry::kCall, Entry::kSendSms, Entry::kEmail, Entry::kWebPage}},
        {"Home favourite",
         kFavouriteHome,
         "https://www.kunstmuseum.li/",
         true,
         {Entry::kNavigate, Entry::kCall, Entry::kSendSms, Entry::kEmail, Entry::kWebPage, Entry::kEdit,
          Entry::kDelete}},
        {"hostile page",
         kFavouriteMapPoi,
         "javascript:alert(1)",
         true,
         {Entry::kNavigate, Entry::kCall, Entry::kSendSms, Entry::kEmail}},
        {"no messaging",
         kFavouriteOrdinary,
         "https://www.kunstmuseum.li/",
         false,
         {Entry::kNavigate, Entry::kEdit, Entry::kDelete}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is shared by all cases, so the flag is set before each dialog is built.
        messaging.capable = c.capable;
        PoiDetailDialog details({messaging, favourites, screen}, PoiSearchDialog::kNearDetails,
                                place(c.type, c.webpage), 65535, nullptr);
        EXPECT_EQ(details.menuEntries(), c.entries);
    }
}

TEST_F(PoiDetailTest, ATouchOnAHostileWebLineOpensNothing) {
    PoiDetailDialog* details = show(PoiSearchDialog::kNearDetails, place(kFavouriteMapPoi, "file:///etc/passwd"));
    // Sends the row's command directly, which bypasses the menu; leaving the entry out there would
    // not stop this path.
    details->handleCommand(PoiDetailRowRenderer::kWebCommand);
    EXPECT_TRUE(messaging.opened.empty());
    // The counterpart with an https address shows that the command does reach the host, so the
    // empty list above means a refusal.
    PoiDetailDialog* good = show(PoiSearchDialog::kNearDetails, place(kFavouriteMapPoi));
    good->handleCommand(PoiDetailRowRenderer::kWebCommand);
    EXPECT_EQ(messaging.opened, std::vector<std::string>{"https://www.kunstmuseum.li/"});
}

TEST_F(PoiDetailTest, DeletingTheHomeFavouriteResetsHome) {
    const int32_t id = addFavourite("Home", FavouritesDB::kPersonal);
    auto record = store->getFavourite(id);
    ASSERT_NE(record, nullptr);
    // Only the copy given to the dialog becomes the Home favourite; the store is not told. The
    // reset must follow from the record on screen.
    record->type = kFavouriteHome;
    PoiDetailDialog* details = show(PoiSearchDialog::kNearDetails, std::move(record));
    details->onPaneMenuPick(Entry::kDelete);
    // Picking the entry only asks; nothing is deleted until the question is answered.
    EXPECT_TRUE(details->deletePending());
    EXPECT_EQ(topName(), "OptionPane");
    screen.top()->handleCommand(ENKey_Soft1);  // Yes
    EXPECT_EQ(store->getFavourite(id), nullptr);
    EXPECT_EQ(favourites.homesForgotten, 1);
    EXPECT_NE(topName(), "PoiDetailDialog");
}

TEST_F(PoiDetailTest, APlaceWithoutAddressShowsItsCoordinatesOnTheNavigateLine) {
    std::unique_ptr<FavouriteRecord> record = place(kFavouriteMapPoi);
    PoiDetailRowItem item(record.get(), nullptr, favourites);
    PoiDetailRowRenderer row(&item);
    EXPECT_GT(row.bindItem(screen.canvas(), 800, 48), 0);
    const std::string line = row.lineText(PoiDetailRowRenderer::kAddress);
    // Stops here if the line is empty, since front() and back() need at least one character.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), '(');
    EXPECT_EQ(line.back(), ')');
    EXPECT_TRUE(row.lineText(PoiDetailRowRenderer::kFax).empty());

    // The item points to this record, but the lines change only when the row is bound again.
    record->address = "Städtle 32, 9490 Vaduz";
    EXPECT_GT(row.bindItem(screen.canvas(), 800, 48), 0);
    EXPECT_EQ(row.lineText(PoiDetailRowRenderer::kAddress), "Städtle 32, 9490 Vaduz");
}

TEST_F(PoiDetailTest, TheItineraryModesHandThePlaceToTheItineraryList) {
    // Goes under the details and notes the places handed to it under the list's class name.
    auto* itinerary = new test::PlaceProbe("ItineraryListDialog");
    screen.show(itinerary);
    show(PoiSearchDialog::kNearItinerary, place(kFavouriteMapPoi));
    key(ENKey_Soft2);
    EXPECT_EQ(itinerary->places, std::vector<std::string>{"Kunstmuseum Liechtenstein"});
    EXPECT_EQ(screen.top(), itinerary);

    // Without an itinerary list the key does nothing.
    screen.destroyAll();
    show(PoiSearchDialog::kNearItinerary, place(kFavouriteMapPoi));
    key(ENKey_Soft2);
    EXPECT_EQ(topName(), "PoiDetailDialog");
    // The key must not fall back to starting a navigation either.
    EXPECT_TRUE(favourites.navigations.empty());
}

// The viewer's middle key and the details' 3D entry lead back and forth
// between one viewer and one detail screen instead of stacking new ones.
TEST_F(PoiDetailTest, TheViewerAndTheDetailsOfALandmarkReturnToEachOther) {
    LandmarkRecord castle;
    castle.id = 3;
    auto* viewer = new LandmarkViewerDialog({messaging, favourites, screen}, castle, {5714400, 28283340},
                                            PoiSearchDialog::kNearDetails);
    screen.show(viewer);
    // Only the release is sent, so the viewer has to act on key up.
    viewer->handleEvent(kEventKindKeyUp, ENKey_Ok);
    auto* details = dynamic_cast<PoiDetailDialog*>(screen.top());
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->landmark().has_value());
    EXPECT_EQ(details->landmark()->id, 3);
    const std::vector<Entry> entries = details->menuEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), Entry::kLandmark), entries.end());
    details->onPaneMenuPick(Entry::kLandmark);
    // Lets the closed details leave the stack, so that the viewer below is on top again.
    screen.purgePending();
    EXPECT_EQ(screen.top(), viewer);

    // Details first: the 3D entry opens a viewer whose middle key goes back.
    screen.close(viewer, false);
    screen.purgePending();
    // The qualified name is needed because the variable being declared already hides the function
    // place() in its own initializer.
    PoiDetailDialog* place = show(PoiSearchDialog::kNearDetails, ::korvel::place(kFavouriteMapPoi));
    // Coming from the viewer the details got their landmark by themselves; here it must be set
    // before the entry can open one.
    place->setLandmark(castle);
    place->onPaneMenuPick(Entry::kLandmark);
    ASSERT_STREQ(topName().c_str(), "LandmarkViewerDialog");
    screen.top()->handleEvent(kEventKindKeyUp, ENKey_Ok);
    screen.purgePending();
    EXPECT_EQ(screen.top(), place);
}

}  // namespace
}  // namespace korvel
