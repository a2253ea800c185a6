// The map screen's mode changes as one table, and the heads-up field pane:
// its field order, the slots it fills and the stepping of a slot.
#include "screens/map/HudField.h"
#include "screens/map/MapScreenMode.h"
#include "screens/map/TogglerSetPane.h"
#include "ui/UiFixtures.h"

namespace korvel::test {
namespace {

using Mode = MapScreenMode;
using Event = MapScreenEvent;

// Each row is one call of nextScreenMode: the mode before, the event and the two state flags give
// the mode after. The state decides where a temporary mode ends: with navigating it returns to
// Navigation, with overview to RouteOverview, with neither to FreeMap. Rows whose two modes are
// equal matter as much as the others, since they fix the events a mode has to ignore.
TEST(MapScreenModes, EveryTransitionOfTheTable) {
    // The braces set the flags by position, navigating first and overview second. Swapping the two
    // members of MapScreenState would still compile but turn the meaning of these rows around.
    const MapScreenState none{}, navigating{true, false}, overview{false, true};
    struct Case {
        Mode from;
        Event event;
        MapScreenState state;
        Mode to;
    };
    const Case cases[] = {
        {Mode::Navigation, Event::NavigationStopped, none, Mode::FreeMap},
        {Mode::RouteOverview, Event::OverviewLeft, none, Mode::FreeMap},
        {Mode::FreeMap, Event::NavigationStarted, navigating, Mode::Navigation},
        {Mode::RouteConfirmation, Event::ConfirmationLeft, navigating, Mode::Navigation},
        {Mode::Navigation, Event::ConfirmationEntered, navigating, Mode::RouteConfirmation},
        // Only while navigating.
        {Mode::Navigation, Event::ConfirmationEntered, none, Mode::Navigation},
        {Mode::FreeMap, Event::ConfirmationEntered, navigating, Mode::FreeMap},
        {Mode::FreeMap, Event::OverviewEntered, none, Mode::RouteOverview},
        {Mode::FreeMap, Event::CursorCommand, none, Mode::Cursor},
        {Mode::Navigation, Event::CursorCommand, navigating, Mode::Cursor},
        {Mode::RouteOverview, Event::CursorCommand, overview, Mode::Cursor},
        // -5 in Cursor changes nothing; in the confirmation it is not taken.
        {Mode::Cursor, Event::CursorCommand, none, Mode::Cursor},
        {Mode::RouteConfirmation, Event::CursorCommand, navigating, Mode::RouteConfirmation},
        {Mode::FreeMap, Event::ExpandCommand, none, Mode::ExpandedActionBar},
        {Mode::RouteConfirmation, Event::ExpandCommand, navigating, Mode::ExpandedActionBar},
        {Mode::Cursor, Event::ExpandCommand, none, Mode::Cursor},
        // -35 and -5 leave the expanded bar for the mode before it.
        {Mode::ExpandedActionBar, Event::ExpandCommand, overview, Mode::RouteOverview},
        {Mode::ExpandedActionBar, Event::ExpandCommand, navigating, Mode::Navigation},
        {Mode::ExpandedActionBar, Event::CursorCommand, none, Mode::FreeMap},
        {Mode::ExpandedActionBar, Event::NavigateCommand, navigating, Mode::Navigation},
        {Mode::Cursor, Event::CursorAction, overview, Mode::RouteOverview},
        {Mode::ExpandedActionBar, Event::CursorAction, none, Mode::ExpandedActionBar},
        {Mode::Cursor, Event::MenuSoftKey, navigating, Mode::Navigation},
        {Mode::ExpandedActionBar, Event::Idle, none, Mode::FreeMap},
        {Mode::Navigation, Event::Idle, navigating, Mode::Navigation},
        {Mode::FreeMap, Event::MenuSoftKey, none, Mode::FreeMap},
    };
    // The message gives mode and event as numbers but not the state. Navigation with
    // ConfirmationEntered and ExpandedActionBar with ExpandCommand both stand in two rows, so
    // there the expected mode tells which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(nextScreenMode(c.from, c.event, c.state), c.to)
            << "from " << int(c.from) << " on event " << int(c.event);
    }
}

// Cursor and the expanded bar have two pane modes each, one for the free map and one for
// navigation, so the pane can keep what lay beneath them. The overview and the confirmation have
// none of their own here and share Navigation's.
TEST(MapScreenModes, PaneModesAndFieldSetKeys) {
    EXPECT_EQ(paneModeFor(Mode::Cursor, Mode::FreeMap, MapPaneMode::FreeMap), MapPaneMode::CursorFromFreeMap);
    // The overview counts as navigation: a cursor opened over it takes the navigation variant.
    EXPECT_EQ(paneModeFor(Mode::Cursor, Mode::RouteOverview, MapPaneMode::Navigation),
              MapPaneMode::CursorFromNavigation);
    EXPECT_EQ(paneModeFor(Mode::ExpandedActionBar, Mode::FreeMap, MapPaneMode::FreeMap),
              MapPaneMode::ExpandedFromFreeMap);
    EXPECT_EQ(paneModeFor(Mode::ExpandedActionBar, Mode::Navigation, MapPaneMode::Navigation),
              MapPaneMode::ExpandedFromNavigation);
    EXPECT_EQ(paneModeFor(Mode::RouteOverview, Mode::FreeMap, MapPaneMode::FreeMap), MapPaneMode::Navigation);
    EXPECT_EQ(paneModeFor(Mode::RouteConfirmation, Mode::Navigation, MapPaneMode::Navigation), MapPaneMode::Navigation);

    const std::pair<Mode, HudFieldSet> sets[] = {
        {Mode::FreeMap, HudFieldSet::FreeRoad},          {Mode::Navigation, HudFieldSet::Navigation},
        {Mode::RouteOverview, HudFieldSet::Navigation},  {Mode::Cursor, HudFieldSet::Context},
        {Mode::RouteConfirmation, HudFieldSet::Context},
    };
    for (const auto& [mode, set] : sets) {
        EXPECT_EQ(fieldSet(mode, false), set) << int(mode);
    }
    // The flag changes the set of the same mode: Navigation gives Navigation with false and
    // AdventureNavigation with true.
    EXPECT_EQ(fieldSet(Mode::Navigation, true), HudFieldSet::AdventureNavigation);
    // The expanded bar has no field set, so the result is empty and a caller has to test it before
    // use.
    EXPECT_EQ(fieldSet(Mode::ExpandedActionBar, false), std::nullopt);
}

class TogglerSetPaneTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // This order differs from the one the pane reports, so the field order test cannot pass by
        // mere insertion order.
        for (const char* name : {"Speed", "Hour", "Altitude", "TravelledDistance", "DistanceDestination",
                                 "TimeDestination", "ETA", "SpeedMax"}) {
            fields.emplace_back(name, std::string(name) + "-value", "u", std::array<int, 4>{70, 100, 30, 50});
        }
        // A second loop, because the pane keeps the fields' addresses: adding to the vector after
        // the first registration could move its elements and leave those pointers dangling.
        for (HudField& f : fields) {
            pane.addField(f.name(), &f);
        }
    }
    // The pane lets go of its fields while they, the screen and the base fixture are still alive.
    void TearDown() override {
        pane.removeAll();
        UiTest::TearDown();
    }
    // The name must be one of the eight from SetUp, as the search result is dereferenced without a
    // test for the end.
    HudField& named(const std::string& name) {
        return *std::find_if(fields.begin(), fields.end(), [&](const HudField& f) { return f.name() == name; });
    }
    // Rect edges are inclusive, so this is an area of 160 by 96 pixels in the lower left corner of
    // the 800 by 480 screen.
    void layout() { pane.layout({0, 384, 159, 479}, screen.canvas()); }

    // The slots' labels take their font from the screen's canvas.
    TestScreen screen{800, 480};
    // Declared before the pane, so destroyed after it.
    std::vector<HudField> fields;
    TogglerSetPane pane;
};

// The order follows the buckets the names fall into, neither the alphabet nor the order of
// registration. It also decides which slot a shown field gets, as the next test relies on.
TEST_F(TogglerSetPaneTest, FieldOrderIsTheNameTableOrder) {
    std::vector<std::string> order;
    for (int i = 0; i < pane.fieldCount(); ++i) order.push_back(pane.fieldAt(i)->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Altitude", "TravelledDistance", "Hour", "SpeedMax",
                                               "DistanceDestination", "TimeDestination", "Speed", "ETA"}));
    // A second registration of a name is ignored; a name differing in case
    // lies in another bucket and is another field.
    HudField twin("Speed", "x", "y", {70, 100, 30, 50});
    pane.addField("Speed", &twin);
    EXPECT_EQ(pane.fieldCount(), 8);
    pane.addField("SPEED", &twin);
    EXPECT_EQ(pane.fieldCount(), 9);
    // The lookup still gives the first object registered under the name, not the twin.
    EXPECT_EQ(pane.findField("Speed"), &named("Speed"));
}

// A step moves a slot to another field that is available and not shown already. With Speed, Hour
// and SpeedMax available and the first two shown, slot 0 can go only from Hour to SpeedMax.
TEST_F(TogglerSetPaneTest, ShownFieldsFillTheSlotsAndATapStepsASlot) {
    for (const char* name : {"Speed", "Hour", "SpeedMax"}) named(name).available = true;
    pane.showField("Speed");
    pane.showField("Hour");
    // The tests call rebuild after each change of a field's flags, before they look at the slots
    // again.
    pane.rebuild();
    layout();
    ASSERT_EQ(pane.slotCount(), 2);
    // Hour comes first in the field order: it takes the bottom slot.
    EXPECT_EQ(pane.slot(0).field(), &named("Hour"));
    EXPECT_EQ(pane.slot(1).field(), &named("Speed"));
    EXPECT_EQ(pane.slot(0).valueLine().text(), "Hour-value");
    // Slots are stacked upwards, and y grows downwards, so slot 1 has the smaller coordinates.
    EXPECT_LT(pane.slot(1).bounds().bottom, pane.slot(0).bounds().top);

    int stored = 0;
    pane.onFieldsChanged = [&] { ++stored; };
    PointerEvent event;
    event.element = &pane.slot(0);
    pane.handlePointer(kPointerPress, event);
    EXPECT_TRUE(pane.slot(0).hasFlag(kFlagPressed));
    pane.handlePointer(kPointerRelease, event);
    EXPECT_EQ(pane.slot(0).field(), &named("SpeedMax"));
    EXPECT_TRUE(named("SpeedMax").shown);
    EXPECT_FALSE(named("Hour").shown);
    // One tap changes two shown flags, Hour's and SpeedMax's, but is reported once.
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(pane.slot(0).hasFlag(kFlagPressed));

    // Nothing else may be chosen: the slot keeps its field.
    named("Hour").available = false;
    pane.rebuild();
    // Hour is unavailable and Speed already stands in slot 1, so no candidate is left.
    pane.cycleSlot(pane.slot(0));
    EXPECT_EQ(pane.slot(0).field(), &named("SpeedMax"));
    // The field key steps the second slot.
    named("Hour").available = true;
    pane.rebuild();
    // Hour is now the one free field. It comes before Speed in the field order, so the search must
    // not stop at the end of the list.
    pane.pressSecondSlot(kPointerPress);
    pane.pressSecondSlot(kPointerRelease);
    EXPECT_EQ(pane.slot(1).field(), &named("Hour"));
}

// setTexts reaches a filled slot directly, with no rebuild or layout between the change and the
// check.
TEST_F(TogglerSetPaneTest, TextChangesReachTheSlot) {
    named("Speed").available = named("Speed").shown = true;
    pane.rebuild();
    layout();
    EXPECT_TRUE(named("Speed").setTexts("62", "mph"));
    // The result tells whether a text changed, so the same pair again gives false.
    EXPECT_FALSE(named("Speed").setTexts("62", "mph"));
    EXPECT_EQ(pane.slot(0).valueLine().text(), "62");
    EXPECT_EQ(pane.slot(0).unitLine().text(), "mph");
    // One field is shown, yet slot 1 may still be asked for: it is empty and has a null field.
    EXPECT_EQ(pane.slot(1).field(), nullptr);
}

}  // namespace
}  // namespace korvel::test
