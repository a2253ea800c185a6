/*
 * Checks the element tree without drawing: rectangle arithmetic, child selection and lookup, hit
 * testing, the list of repaint regions and owner membership. Elements link to each other through
 * plain pointers and the tests keep ownership, so much of this is about links being undone when
 * either side goes away. A notification from an element climbs through its parents, and the entry
 * is stored at the root dialog. Removing or destroying an element must clear both its place in the
 * child array and its region entry.
 */
#include "ui/UIComponent.h"
#include "ui/UIDialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvel {
namespace {

// A rectangle of four zeros counts as unset rather than as the single pixel at the origin, so it
// meets nothing, whichever side it is on.
TEST(RectTest, UnsetRectanglesNeverMeetAndEmptyOnesAreTakenOver) {
    const Rect unset{0, 0, 0, 0};
    const Rect screen{0, 0, 99, 99};
    EXPECT_FALSE(Rect::intersects(unset, screen));
    EXPECT_FALSE(Rect::intersects(screen, unset));
    EXPECT_TRUE(Rect::intersects(screen, Rect{99, 99, 120, 120}));  // edges are inside
    EXPECT_FALSE(Rect::intersects(screen, Rect{100, 0, 120, 10}));

    Rect r;
    Rect::unite(r, Rect{5, 5, 10, 10});
    EXPECT_EQ(r, (Rect{5, 5, 10, 10}));
    Rect::unite(r, Rect{});
    EXPECT_EQ(r, (Rect{5, 5, 10, 10}));
    // Takes the outer edge on each side: left min(5, 0) = 0, top min(5, 8) = 5, right max(10, 6) =
    // 10, bottom max(10, 20) = 20.
    Rect::unite(r, Rect{0, 8, 6, 20});
    EXPECT_EQ(r, (Rect{0, 5, 10, 20}));
}

// Three children on a 100 x 100 root, where the order of adding fixes their indexes 0 to 2.
// addChild takes a plain pointer, and the unique_ptrs delete the children.
struct Tree : ::testing::Test {
    Tree() {
        root.setBounds(0, 0, 99, 99);
        for (auto& child : children) {
            child = std::make_unique<UIElement>();
            root.addChild(child.get());
        }
        children[0]->setBounds(0, 0, 49, 49);
        children[1]->setBounds(25, 25, 74, 74);  // overlaps the first
        children[2]->setBounds(80, 80, 90, 90);
    }
    // Declared before the children and therefore destroyed after them, so a dying child can still
    // leave a living parent.
    UIComponent root;
    std::unique_ptr<UIElement> children[3];
};

TEST_F(Tree, SelectionStepsOnlyFromAnExistingSelection) {
    EXPECT_FALSE(root.selectNext());  // no selection yet
    EXPECT_EQ(root.selectedIndex(), -1);
    EXPECT_FALSE(root.selectPrevious());

    EXPECT_TRUE(root.selectChild(children[1].get()));
    EXPECT_TRUE(root.selectNext());
    EXPECT_EQ(root.selectedIndex(), 2);
    EXPECT_TRUE(children[1]->hasFlag(kFlagSelected));  // stepping does not deselect
    EXPECT_FALSE(root.selectNext());                   // at the last child

    UIElement stranger;
    // A failed selection leaves the current index alone.
    EXPECT_FALSE(root.selectChild(&stranger));
    EXPECT_EQ(root.selectedIndex(), 2);
    EXPECT_TRUE(root.selectAt(0));
    EXPECT_FALSE(root.selectPrevious());  // at the first child
}

TEST_F(Tree, IndexesAndSavedFlagsFollowTheChildArray) {
    UIElement stranger;
    // A miss returns the child count, here 3, not -1, so a result must be compared with the count
    // before use. Null gives 0, which is also the index of the first child.
    EXPECT_EQ(root.indexOf(&stranger), 3);
    EXPECT_FALSE(root.contains(&stranger));
    EXPECT_EQ(root.indexOf(nullptr), 0);
    EXPECT_EQ(root.childAt(3), nullptr);

    root.selectAt(1);
    // The selection is kept as a position, not as a pointer, so it slides to whichever child moves
    // into the gap.
    root.removeChild(children[1].get());
    EXPECT_EQ(root.selectedIndex(), 1);  // the position now holds the next child
    EXPECT_EQ(root.childAt(1), children[2].get());

    root.saveChildFlags();
    const uint32_t before = children[0]->flags();
    children[0]->setFlags(0);
    // Saved flags are matched to children by position, and a different child count makes the
    // restore do nothing. Once the extra child is removed the count fits again and the same saved
    // set still applies.
    root.addChild(&stranger);
    root.restoreChildFlags();  // the count changed: nothing happens
    EXPECT_EQ(children[0]->flags(), 0u);
    root.removeChild(&stranger);
    root.restoreChildFlags();
    EXPECT_EQ(children[0]->flags(), before);
}

// (30, 30) lies in the first child, 0 to 49, and in the second, 25 to 74. Losing kFlagTouchable
// takes the first out of the search, so the second is found.
TEST_F(Tree, TheFirstAddedChildWinsWhereChildrenOverlap) {
    PointerEvent hit;
    root.componentAt(hit, {30, 30});
    EXPECT_EQ(hit.element, children[0].get());
    EXPECT_EQ(hit.target, &root);

    children[0]->setFlag(kFlagTouchable, false);
    root.componentAt(hit, {30, 30});
    EXPECT_EQ(hit.element, children[1].get());
    // The local position is not measured from the child's left edge at 25, which would give 5.
    EXPECT_EQ(hit.localX, 30);

    // No child covers this point, so the component reports itself as both element and target.
    root.componentAt(hit, {95, 5});
    EXPECT_EQ(hit.element, &root);
    EXPECT_EQ(hit.target, &root);
}

TEST_F(Tree, AChildPaintsAndHitsOnlyThroughItsLastParent) {
    UIComponent other;
    other.setBounds(0, 0, 99, 99);
    other.addChild(children[2].get());
    EXPECT_EQ(children[2]->parent(), &other);
    PointerEvent hit;
    other.componentAt(hit, {85, 85});
    EXPECT_EQ(hit.target, &other);
}

TEST(RegionTest, ARepeatedNotifyKeepsOneEntryWithTheLastRectangle) {
    UIDialog dialog;
    dialog.setBounds(0, 0, 99, 99);
    UIComponent pane;
    dialog.addChild(&pane);
    UIElement gauge;
    pane.addChild(&gauge);
    gauge.notifyParent(Rect{0, 0, 9, 9});
    gauge.notifyParent(Rect{5, 5, 19, 19});
    ASSERT_EQ(dialog.regions().size(), 1u);
    EXPECT_EQ(dialog.regions()[0].rect, (Rect{5, 5, 19, 19}));
    EXPECT_TRUE(gauge.hasFlag(kFlagRegionPainted));
    EXPECT_TRUE(pane.regions().empty());  // only the root keeps entries
}

TEST(RegionTest, DeletedOrRemovedElementsLeaveTheRegionListAndTheChildArray) {
    UIDialog dialog;
    dialog.setBounds(0, 0, 99, 99);
    auto row = std::make_unique<UIComponent>();
    dialog.addChild(row.get());
    auto cell = std::make_unique<UIElement>();
    row->addChild(cell.get());
    cell->setBounds(0, 0, 9, 9);
    // The entry is filed with the dialog although the cell belongs to the row, so destroying the
    // row has to clear entries for everything below it.
    cell->notifyParent(cell->bounds());
    auto tab = std::make_unique<UIElement>();
    dialog.addChild(tab.get());
    tab->notifyParent(Rect{20, 20, 29, 29});
    ASSERT_EQ(dialog.regions().size(), 2u);

    row.reset();  // its cell stays, but the region entry below it goes
    EXPECT_EQ(dialog.regions().size(), 1u);
    EXPECT_EQ(cell->parent(), nullptr);
    EXPECT_EQ(dialog.childCount(), 1);

    dialog.removeChild(tab.get());
    EXPECT_TRUE(dialog.regions().empty());
    dialog.addChild(tab.get());
    tab->notifyParent(Rect{20, 20, 29, 29});
    // Destroyed while still a child, unlike the removal above: the destructor alone must clear the
    // region entry and the child slot.
    tab.reset();
    EXPECT_TRUE(dialog.regions().empty());
    EXPECT_EQ(dialog.childCount(), 0);
    PointerEvent hit;
    dialog.componentAt(hit, {25, 25});  // nothing dangling is read
    EXPECT_EQ(hit.element, &dialog);
}

TEST(OwnerTest, ElementsJoinOneOwnerAndLeaveItWhenDestroyed) {
    UIOwner caption;
    UIComponent label;
    UIElement part;
    label.addChild(&part);
    // Setting the owner on a component takes its children along, so label and part make two
    // members.
    label.setOwner(&caption);
    EXPECT_EQ(caption.members().size(), 2u);
    {
        // Leaving the block destroys it while it is still a member, and the owner must not keep
        // its pointer.
        UIElement shortLived;
        shortLived.setOwner(&caption);
        EXPECT_EQ(caption.members().size(), 3u);
    }
    EXPECT_EQ(caption.members().size(), 2u);
    label.setOwner(nullptr);
    EXPECT_TRUE(caption.members().empty());  // the children follow their component
}

}  // namespace
}  // namespace korvel
