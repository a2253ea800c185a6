/*
 * Fills four demo pages with made-up data and puts the requested one on the dialog stack.
 * showDomainPage picks a dialog by name; the list and selector dialogs create their content in the
 * constructor and place it when layout runs. They own that content through smart pointers while
 * the lists and selectors work on raw pointers to the same objects, so the destructors unhook
 * children before the members are destroyed. The template page uses the application's own dialog
 * and feeds it from a fake host.
 */
#include "DomainGallery.h"
#include "fakes/FakeMapTemplatesHost.h"

#include "graphics/image/Image.h"
#include "screens/community/CommunityRowItem.h"
#include "screens/maps/MapTemplateListDialog.h"
#include "screens/poi/PhotoGalleryItem.h"
#include "ui/DialogStack.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/choice/ChoiceSelector.h"
#include "ui/lists/ListPane.h"

#include <memory>
#include <vector>

namespace korvel {
namespace {

// A dialog showing one list over its whole area.
class ListSample : public UIDialog {
public:
    // The pane is a member, so it is destroyed before the UIDialog base. The container therefore
    // lets go of items_ and the dialog drops its child here, while all of them still exist.
    ~ListSample() override {
        pane_.container().setItems(nullptr, 0);
        removeAllChildren();
    }
    const char* getClassName() const override { return "ListSample"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        pane_.layout(r, canvas);
    }

protected:
    void show() {
        // The container gets the address of the vector, not of its elements, so items_ has to stay
        // in place as long as the pane uses it. Subclasses add their items first and then call
        // this.
        pane_.container().setItems(&items_, 0);
        addChild(&pane_);
    }
    template <typename Item>
    Item* add() {
        // The item lives on the heap, so the raw pointer in items_ and the one returned stay valid
        // when either vector grows.
        auto item = std::make_unique<Item>();
        Item* raw = item.get();
        items_.push_back(raw);
        owned_.push_back(std::move(item));
        return raw;
    }

    std::vector<std::unique_ptr<ListItem>> owned_;
    std::vector<ListItem*> items_;
    ListPane pane_;
};

// Three categories: one voted for, one voted against, one marked down.
class CommunitySample : public ListSample {
public:
    CommunitySample() {
        struct Sample {
            const char* title;
            const char* description;
            float rating;
            int votes, downloads;
            uint32_t size;
            // voted and positive are read together: 1 and 1 is a vote for, 1 and 0 a vote against,
            // 0 and 0 no vote.
            uint8_t voted, positive, down;
        };
        const Sample samples[] = {
            {"Castles of the Rhine valley", "Ruins and keeps", 4.5f, 128, 3210, 734003, 1, 1, 0},
            {"Alpine huts", "Mountain inns above 1500 m", 3.49f, 17, 402, 2411724, 1, 0, 0},
            {"Organic farm shops", "Fresh from the farm", 2.0f, 3, 15, 480, 0, 0, 1},
        };
        for (const Sample& s : samples) {
            auto* item = add<CommunityRowItem>();
            item->title = s.title;
            item->description = s.description;
            item->rating = s.rating;
            item->votes = s.votes;
            item->downloads = s.downloads;
            item->size = s.size;
            item->voted = s.voted;
            item->votePositive = s.positive;
            item->voteMarkDown = s.down;
            item->iconName = "default";
            item->iconFolder = "favorites";
        }
        show();
    }
};

// A picture of w x h with a diagonal colour ramp, standing in for a photo.
std::unique_ptr<Image> rampPhoto(int w, int h, int hue) {
    auto image = std::make_unique<Image>();
    image->allocate({w, h}, true, true);
    // Without pixel memory the image goes back empty, since the loop below would write through a
    // null pointer.
    if (image->pixels == nullptr) return image;
    uint8_t* p = image->pixels.get();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, p += 3) {
            // The first byte grows with x and wraps at 256. For w = 300, x = 150 and hue = 250 the
            // sum is 127 + 250 = 377, which is stored as 121.
            p[0] = uint8_t((x * 255 / w + hue) & 0xFF);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t(hue);
        }
    }
    return image;
}

// Five photos of different shapes in the 3 x 3 grid, shrunk to their cells.
class PhotoSample : public ListSample {
public:
    PhotoSample() {
        photos_ = add<PhotoGalleryItem>();
        show();
    }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        // Both edges of a Rect count as inside, hence the + 1: a pane from 0 to 239 gets a row of
        // 240. The height is set before the base lays out the list, so that the single row fills
        // it.
        photos_->rowHeight = r.bottom - r.top + 1;
        // The photos are added again on each layout, so the earlier ones are cleared first.
        photos_->clear(true);
        ListSample::layout(r, canvas);
        const int sizes[][2] = {{800, 600}, {600, 800}, {40, 30}, {1024, 256}, {300, 300}};
        int hue = 0;
        // The hue goes up before each call, giving 50, 100, 150, 200 and 250; a sixth photo would
        // get 300, which no longer fits the byte that stores it.
        for (const auto& s : sizes) photos_->addPhoto(rampPhoto(s[0], s[1], hue += 50));
    }

private:
    PhotoGalleryItem* photos_ = nullptr;
};

// Settings and a light state for the template page, by night with the
// automatic switch on.
class TemplateHost : public test::FakeMapTemplatesHost {
public:
    std::string storedTemplate(bool night) override { return night ? "Moonlight.night.xml" : "Daylight.xml"; }
    bool automaticSwitch() override { return true; }
    LightState lightState() override { return {true, "07:12", "17:45"}; }
};

TemplateHost& templateHost() {
    // A static host outlives the dialog that refers to it and is shared when the page is shown
    // again.
    static TemplateHost host;
    return host;
}

// Two selectors, icon left and icon above, the first focused.
class ChoiceSample : public UIDialog {
public:
    ChoiceSample() {
        const char* texts[] = {"Fastest", "Shortest", "Economic"};
        const char* icons[] = {"route_fast", "route_short", "route_eco"};
        for (int i = 0; i < 3; ++i) {
            options_.push_back(std::make_unique<ChoiceOption>(ChoiceOption{texts[i], texts[i], icons[i]}));
            pointers_.push_back(options_.back().get());
        }
        // Both selectors read the same pointer list, which is complete by now, but each keeps its
        // own selection.
        left_ = std::make_unique<ChoiceSelector>(&pointers_);
        above_ = std::make_unique<ChoiceSelector>(&pointers_);
        above_->iconPlacement = ChoiceSelector::kIconAbove;
        above_->selectIndex(2);
        left_->setSelected(true);
        addChild(left_.get());
        addChild(above_.get());
        backgroundColour = 0xFFE8E8E8;
        setFlag(kFlagOpaque, true);
    }
    ~ChoiceSample() override { removeAllChildren(); }
    const char* getClassName() const override { return "ChoiceSample"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        // For r from 0 to 319, w is 320: the left selector spans 10 to 310 and the one below it 10
        // to 160.
        const int w = r.right - r.left + 1;
        left_->setBounds(r.left + 10, r.top + 20, r.left + w - 10, r.top + 70);
        above_->setBounds(r.left + 10, r.top + 90, r.left + w / 2, r.top + 150);
    }

private:
    // Members are destroyed in reverse order, so the selectors go before the pointers and options
    // they refer to.
    std::vector<std::unique_ptr<ChoiceOption>> options_;
    std::vector<ChoiceOption*> pointers_;
    std::unique_ptr<ChoiceSelector> left_, above_;
};

}  // namespace

bool showDomainPage(DialogStack& stack, const std::string& page) {
    if (page == "community") {
        stack.show(new CommunitySample);
    } else if (page == "photos") {
        stack.show(new PhotoSample);
    } else if (page == "templates") {
        stack.show(new MapTemplateListDialog(templateHost(), stack));
    } else if (page == "choice") {
        stack.show(new ChoiceSample);
    } else {
        // An unknown name leaves the stack untouched, so a caller can go on to try another
        // gallery.
        return false;
    }
    return true;
}

}  // namespace korvel
