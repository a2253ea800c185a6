// The sliding list dialog: a page slides in over 700 ms, input waits, and
// an empty page shows its text.
#include "ListFixture.h"
#include "core/threading/WindowTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseScrollableListDialog.h"

namespace korvel {
namespace {

// Pages of a folder: the first has items, the next is empty.
class FolderDialog : public BaseScrollableListDialog {
public:
    explicit FolderDialog(std::vector<ListItem*>* firstPage) : first_(firstPage) {}
    void reloadItems() override {
        if (listPane.container().items() == nullptr && page_ == 0) listPane.container().setItems(first_, 0);
    }
    void fillPage(int /*direction*/) override {
        ++page_;
        listPane.container().setItems(&empty_, 0);
    }

private:
    std::vector<ListItem*>* first_;
    std::vector<ListItem*> empty_;
    int page_ = 0;
};

struct SlideTest : test::ListTest {
    SlideTest() {
        setAppTimer(&timer);
        timer.start();
    }
    ~SlideTest() override {
        screen.destroyAll();
        setAppTimer(nullptr);
    }
    void after(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 5) {
            clock.advance(5);
            timer.tick();
        }
    }
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
};

TEST_F(SlideTest, APageSlidesInOverSevenHundredMillisecondsAndInputWaits) {
    auto* folder = new FolderDialog(rows(10));
    screen.show(folder);
    screen.flush();
    folder->refreshList();
    EXPECT_TRUE(folder->listPane.isVisible());
    EXPECT_FALSE(folder->emptyText.isVisible());

    folder->slide(2);  // the new page comes from the right
    EXPECT_TRUE(folder->sliding());
    EXPECT_GT(folder->listRect().left, 200);
    // Input during the slide is ignored.
    const int selected = folder->listPane.container().selectedItem();
    screen.onKeyDown(ENKey_Down, true, -1);
    EXPECT_EQ(folder->listPane.container().selectedItem(), selected);

    after(400);
    EXPECT_TRUE(folder->sliding());
    EXPECT_GT(folder->listRect().left, 0);
    after(400);
    EXPECT_FALSE(folder->sliding());
    EXPECT_EQ(folder->listRect().left, 0);
    EXPECT_FALSE(folder->listPane.scrollBar().isVisible());

    // The new page is empty: the text stands in for the list.
    EXPECT_TRUE(folder->emptyText.isVisible());
    EXPECT_FALSE(folder->listPane.isVisible());
}

}  // namespace
}  // namespace korvel
