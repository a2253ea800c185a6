/*
 * Builds three sample pages of content rows and puts the one asked for by name on the dialog
 * stack. A builder function makes a RowPage, whose SampleData first writes generated pictures, an
 * images archive and a small map into a temporary folder; the builder then adds rows that refer to
 * this data by path or pointer. The page hands its rows to the list pane at layout, after the
 * builder has finished. The archive goes into the global image cache and the country names into
 * the global language table, so a page also changes state outside itself until its destructor
 * detaches the archive.
 */
#include "InfoRowGallery.h"

#include "archive/ZbiWriter.h"
#include "core/text/LanguageTable.h"
#include "datafile/PageCache.h"
#include "datafile/ZbiArchive.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "graphics/image/PngWriter.h"
#include "language/LanguageTableWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/content/StoreItems.h"
#include "screens/info/InfoRowItem.h"
#include "screens/info/TextPairRowItem.h"
#include "screens/maps/MapFlag.h"
#include "screens/maps/MapListItems.h"
#include "screens/poi/PhotoGalleryRow.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/lists/ListPane.h"
#include "ui/rows/FieldBox.h"
#include "ui/rows/MarkupTextRow.h"
#include "ui/text/MarkupTextPane.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {
namespace {

using Painter = std::function<uint32_t(int x, int y)>;  // ARGB of a pixel

// An RGBA PNG of the painter's pixels, in memory.
std::vector<uint8_t> pngOf(int width, int height, const Painter& painter) {
    // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
    // in int. Pixels are stored row by row.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = painter(x, y);
    std::string bytes;
    // A failed encoding gives an empty vector, so a half-written PNG is not passed on.
    if (!encodeArgbPng(pixels.data(), width, height, bytes)) bytes.clear();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A round badge with a light centre.
std::vector<uint8_t> badge(int side, uint32_t colour) {
    return pngOf(side, side, [side, colour](int x, int y) -> uint32_t {
        const double r = side / 2.0;
        // Distances are taken from pixel centres, hence the 0.5. With side 64 the radius is 32,
        // and the outermost pixels 0 and 63 of a row lie equally far from the middle, which keeps
        // the badge symmetric.
        const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
        if (d > r) return 0;
        // The white core has a third of the radius: for side 48 it reaches 8 pixels from the
        // centre and the colour goes on to 24. Outside that the ARGB value 0 is fully transparent.
        return d < r / 3 ? 0xFFFFFFFF : colour;
    });
}

// Three horizontal bands.
std::vector<uint8_t> flag(int side, uint32_t top, uint32_t middle, uint32_t bottom) {
    const int h = side * 2 / 3;
    // Whole-number division leaves the spare rows to the lower bands: side 30 gives height 20,
    // with rows 0 to 5 on top, 6 to 12 in the middle and 13 to 19 below.
    return pngOf(side, h, [h, top, middle, bottom](int, int y) {
        return y < h / 3 ? top : y < 2 * h / 3 ? middle : bottom;
    });
}

// A photo-like picture: a sky over a green slope.
std::vector<uint8_t> landscape(int width, int height, uint32_t sky) {
    return pngOf(width, height, [width, height, sky](int x, int y) -> uint32_t {
        // The edge of the green falls by one pixel for three to the right. At 40 by 44 the sky
        // ends at row 16 in the left column and at row 28 in the right one.
        return y > height / 2 + (x - width / 2) / 3 ? 0xFF3C8D2F : sky;
    });
}

// What the sample pages show besides their items: a folder of generated
// pictures, an images archive made of them, and a map with country flags.
class SampleData {
public:
    explicit SampleData(int iconSize) {
        char pattern[] = "/tmp/uishot-rows-XXXXXX";
        // mkdtemp writes the final name into the array it is given, so the pattern must be a
        // writable copy and not a literal. On failure folder_ stays empty, which the destructor
        // checks.
        if (mkdtemp(pattern) != nullptr) folder_ = pattern;
        const std::string size = std::to_string(iconSize);
        // The number before the slash is the side in pixels of the picture beside it, so the name
        // and the size passed to badge have to change together.
        std::vector<tools::ZbiEntrySpec> entries = {
            {"64/information", badge(64, 0xFF2F6DB5)},
            {size + "/checked", badge(iconSize, 0xFF2E9B3A)},
            {size + "/store", badge(iconSize, 0xFFE08A1E)},
        };
        std::vector<uint8_t> bytes;
        std::string error;
        // Each step needs the one before it, so the cache gets the archive only once it has been
        // built, written and opened. The cache is given the address of a member, which is why the
        // destructor has to take it back.
        if (tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error) && write("images.zbi", bytes) &&
            archive_.open(path("images.zbi")) && globalImageCache() != nullptr) {
            globalImageCache()->setImagesArchive(&archive_);
        }
        mapwriter::MapWriter writer;
        // These codes tie the sample together: the flag sections, the language table and the
        // country rows use the same numbers. Codes 39 and 33 are listed without a flag section.
        writer.header().countries = {423, 41, 43, 49, 39, 33};
        writer.addSection(flagSectionId(423, iconSize), flag(iconSize, 0xFF002B7F, 0xFF002B7F, 0xFFCE1126));
        writer.addSection(flagSectionId(41, iconSize), flag(iconSize, 0xFFD52B1E, 0xFFFFFFFF, 0xFFD52B1E));
        writer.addSection(flagSectionId(43, iconSize), flag(iconSize, 0xFFED2939, 0xFFFFFFFF, 0xFFED2939));
        writer.addSection(flagSectionId(49, iconSize), flag(iconSize, 0xFF000000, 0xFFDD0000, 0xFFFFCE00));
        std::vector<uint8_t> map;
        // If building or writing fails, map_ is left unopened; the rows still receive a valid
        // pointer to the object.
        if (writer.build(map, &error) && write("alps.map", map)) map_.open(path("alps.map"));
        write("product.png", landscape(iconSize, iconSize, 0xFF7FB2E5));
        write("support.png", badge(48, 0xFF8E44AD));
        std::string table;
        if (langc::writeLanguageTable(1,
                                      {{33, "France"},
                                       {39, "Italy"},
                                       {41, "Switzerland"},
                                       {43, "Austria"},
                                       {49, "Germany"},
                                       {423, "Liechtenstein"}},
                                      1, table, error)) {
            LanguageTable::global().loadTable(table, 1);
        }
    }
    ~SampleData() {
        if (globalImageCache() != nullptr) {
            // The cache is emptied and the archive detached while archive_ still exists, since
            // members are destroyed after this body has run.
            globalImageCache()->purge();
            globalImageCache()->setImagesArchive(nullptr);
        }
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    MapFile& map() { return map_; }
    bool write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return mapwriter::writeFileBytes(path(name), bytes);
    }

private:
    std::string folder_;
    // Declared before the archive and the map, so it is set up ahead of both and outlives them.
    ScopedPageCache pageCache_;
    ZbiArchive archive_;
    MapFile map_;
};

// A full-screen list of sample items.
class RowPage : public UIDialog {
public:
    // The sample pictures are made at the icon size of the stack's canvas.
    RowPage(const char* name, int iconSize) : name_(name), data_(iconSize) { addChild(&pane_); }
    ~RowPage() override {
        // The list is detached from the pane before the vector goes. The children are then
        // unhooked because pane_ and the boxes belong to this class and are already destroyed when
        // the UIDialog destructor runs.
        pane_.container().setItems(nullptr, 0);
        removeAllChildren();
    }
    const char* getClassName() const override { return name_; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        // Field boxes, when the page has them, stand under the list.
        const int boxHeight = canvas.iconSize + 8;
        Rect list = r;
        // Rect edges are inclusive. With an icon size of 32 a box takes 40 pixels, so for two
        // boxes and a bottom edge of 239 the list ends at 159 and the boxes cover 160 to 199 and
        // 200 to 239.
        list.bottom -= int(boxes_.size()) * boxHeight;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            const int top = list.bottom + 1 + int(i) * boxHeight;
            boxes_[i]->setBounds(r.left + 4, top, r.right - 4, top + boxHeight - 1);
        }
        // The rows are handed over here and not in the constructor, because the builders add them
        // after the page has been made.
        pane_.container().setItems(&items_, 0);
        pane_.layout(list, canvas);
        // The selection is moved by key events sent after the pane has its layout; an index of 0
        // sends none.
        for (int i = 0; i < selectedIndex_; ++i) pane_.container().handleKey(kEventKindKeyDown, 3);
    }
    // The box is held through a unique_ptr, so the returned pointer and the child link stay valid
    // when boxes_ grows. Boxes are stacked downwards in the order they were added.
    FieldBox* addBox(const char* text, bool icon, bool enabled) {
        boxes_.push_back(std::make_unique<FieldBox>());
        FieldBox* box = boxes_.back().get();
        box->label().setText(text);
        box->icon().setFlag(kFlagVisible, icon);
        box->setFlag(kFlagEnabled, enabled);
        addChild(box);
        return box;
    }

    // Makes a row from the forwarded arguments, keeps ownership in owned_ and lists the raw
    // pointer in items_, both in the same order. The returned pointer lets the builder fill in
    // fields and is valid as long as the page.
    template <typename Item, typename... Args>
    Item* add(Args&&... args) {
        auto item = std::make_unique<Item>(std::forward<Args>(args)...);
        Item* raw = item.get();
        items_.push_back(raw);
        owned_.push_back(std::move(item));
        return raw;
    }
    SampleData& data() { return data_; }
    int selectedIndex_ = 0;

private:
    // Only the pointer is kept, so the name must outlive the page; the builders pass string
    // literals.
    const char* name_;
    // Declared ahead of the rows, which point to its map, so it is destroyed after them.
    SampleData data_;
    std::vector<std::unique_ptr<ListItem>> owned_;
    std::vector<ListItem*> items_;
    ListPane pane_;
    std::vector<std::unique_ptr<FieldBox>> boxes_;
};

// A page of the photo gallery as a list item.
class PhotoPageItem : public ListItem, public PhotoGalleryPage {
public:
    // The item is both the list entry and the gallery page, so it can hand itself to the row it
    // makes.
    UIRow* createRow() override { return new PhotoGalleryRow(this); }
};

RowPage* infoRows(int iconSize) {
    auto* page = new RowPage("InfoRowPage", iconSize);
    page->add<InfoRowItem>("<b>Korvel 1.0</b>", "Offline road navigation", nullptr,
                           "Map data (c) OpenStreetMap contributors");
    auto* map = page->add<MapListItem>();
    map->displayName = "Alps";
    map->versionText = "2.18";
    map->buildDateText = "2026/12/01 10:00";
    map->description = "Roads and places of the Alps";
    map->packageName = "alps-osm-2026-12-q4";
    map->map = &page->data().map();
    // The flags are set on the one map that all rows of this page share, so the country rows see
    // them too.
    map->map->registryFlags = MapFlags::Compatible | MapFlags::Chosen;
    // The first pair spells out its type, from which the braced second one takes its own. Both
    // codes have a flag section in the sample map.
    for (const auto& [code, name] : {std::pair<uint16_t, const char*>{423, "Liechtenstein"}, {41, "Switzerland"}}) {
        auto* country = page->add<CountryItem>();
        country->name = name;
        country->countryCode = code;
        country->map = &page->data().map();
    }
    page->selectedIndex_ = 3;
    return page;
}

RowPage* storeRows(int iconSize) {
    auto* page = new RowPage("StoreRowPage", iconSize);
    // The four store rows differ in their flags, one state each: featured, installed and up to
    // date, installed without being up to date, and chosen.
    page->add<StoreRowItem>(1, "Featured: Alps", "All roads of the Alps", nullptr, nullptr, 0, 0)->featured = 1;
    auto* current = page->add<StoreRowItem>(1, "Liechtenstein", "Installed, up to date", nullptr, nullptr, 0, 0);
    current->installed = 1;
    current->upToDate = 1;
    page->add<StoreRowItem>(1, "Switzerland", "Update available", nullptr, nullptr, 0, 0)->installed = 1;
    auto* chosen = page->add<StoreRowItem>(1, "Austria", "Maps and points of interest", nullptr, nullptr, 0, 0);
    chosen->chosen = 1;
    auto* voice = page->add<StoreDownloadItem>();
    voice->title = "English voice";
    voice->subtitle = "Installed 1.0";
    voice->installed = 1;
    // This row carries two versions that differ, 1.0 against 1.2, while the next one gives its
    // state through hasState and upToDate and sets no versions.
    voice->installedVersion = {1, 0};
    voice->availableVersion = {1, 2};
    voice->checkable = 1;
    voice->fallbackIconPattern = "store";
    auto* state = page->add<StoreDownloadItem>();
    state->title = "German voice";
    state->subtitle = "Up to date";
    state->checkable = 1;
    state->hasState = 1;
    state->upToDate = 1;
    state->fallbackIconPattern = "store";
    auto* product = page->add<StoreProductItem>();
    product->title = "Alps";
    product->subtitle = "Version 2026.12";
    product->description = "Every road of the Alps with house numbers, points of interest and speed limits.";
    product->imagePath = page->data().path("product.png");
    page->selectedIndex_ = 3;
    return page;
}

RowPage* photoRows(int iconSize) {
    auto* page = new RowPage("PhotoRowPage", iconSize);
    auto* photos = page->add<PhotoPageItem>();
    // Two rows of three make six places for at most four pictures, so the page also shows a
    // gallery that is not full.
    photos->rows = 2;
    photos->columns = 3;
    photos->rowHeight = 150;
    const uint32_t skies[] = {0xFF7FB2E5, 0xFFF2B36B, 0xFF5A6F8C, 0xFFB5D3F0};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".png";
        // The widths run 40, 46, 52 and 58 at a fixed height of 44, which gives each picture its
        // own proportions.
        page->data().write(name, landscape(40 + 6 * i, 44, skies[i]));
        auto picture = std::make_shared<Image>();
        // A picture that does not load is left out, so the list holds no entry for it.
        if (picture->loadFile(page->data().path(name), 0, 0)) photos->pictures.push_back(picture);
    }
    page->add<TextPairRowItem>("<b>Customer support</b><br>Write to the support team on any weekday.",
                               page->data().path("support.png").c_str());
    page->add<InfoTextItem>(
        "<b>About the maps</b><br>Map data comes from OpenStreetMap and is updated every "
        "quarter. Roads may have changed since.",
        16, int(kAlignCentre));
    // The two boxes show opposite forms: one enabled with an icon, the other disabled without.
    page->addBox("driver@example.org", true, true);
    page->addBox("Password", false, false);
    return page;
}

}  // namespace

bool showInfoRowPage(DialogStack& stack, const std::string& page) {
    if (page == "inforows") {
        // The canvas's iconStep becomes the side of the generated pictures. A page is built only
        // inside its matching branch, so an unknown name creates no folder and leaves the global
        // cache and table alone.
        stack.show(infoRows(stack.canvas().iconStep));
    } else if (page == "storerows") {
        stack.show(storeRows(stack.canvas().iconStep));
    } else if (page == "photorows") {
        stack.show(photoRows(stack.canvas().iconStep));
    } else {
        return false;
    }
    return true;
}

}  // namespace korvel
