// uishot [--page NAME] [--images images.zbi] [--gps NMEA.log] OUT.png [WIDTH HEIGHT] [uischeme.xml]
// uishot --list
//
// Shows a sample dialog on a dialog stack over an in-memory frame, with the
// appearance scheme read from the given file, and writes the frame to a PNG.
// Widgets under construction are added to SampleDialog to be looked at;
// --page shows one of the gallery pages (ElementGallery.h) instead, with
// icons from the given images archive; --gps shows the GPS status screen fed
// by a receiver log; --list names the pages. With an images archive of a
// card, the card's default voice gives the interface texts, as it does in
// the program.
#include "DomainGallery.h"
#include "ElementGallery.h"
#include "EntryGallery.h"
#include "GridGallery.h"
#include "InfoRowGallery.h"
#include "ListGallery.h"
#include "MapScreenGallery.h"
#include "RowGallery.h"
#include "UishotViews.h"
#include "common/WholeNumber.h"
#include "core/text/LanguageTable.h"
#include "datafile/ZbiArchive.h"
#include "fakes/FakeHosts.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/PngWriter.h"
#include "platform/linux/NullAudioOutput.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"
#include "ui/MemoryDialogStack.h"
#include "ui/UIDialog.h"
#include "ui/theme/UIScheme.h"
#include "usage/ToolUsage.h"
#include "voice/VoiceSettings.h"
#include "voice/VoiceSystem.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvel;

// A filled box in a scheme colour.
class Swatch : public UIElement {
public:
    explicit Swatch(uint32_t colour) {
        backgroundColour = colour;
        setFlag(kFlagOpaque, true);
    }
};

class SampleDialog : public UIDialog {
public:
    SampleDialog()
        : header_(UIScheme::current().HeaderBackgroundToGradColor),
          oddRow_(UIScheme::current().ListRowBackgroundOddColor),
          evenRow_(UIScheme::current().ListRowBackgroundEvenColor),
          selected_(UIScheme::current().ListRowSelectedColor) {
        setFlag(kFlagOpaque, true);
        for (UIElement* e : {&header_, &oddRow_, &evenRow_, &selected_}) addChild(e);
    }
    const char* getClassName() const override { return "SampleDialog"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        const int row = std::max(canvas.iconSize, 1) + 8;
        header_.setBounds(r.left, r.top, r.right, r.top + row - 1);
        Swatch* rows[] = {&oddRow_, &evenRow_, &selected_};
        for (int i = 0; i < 3; ++i)
            rows[i]->setBounds(r.left, r.top + row * (i + 1), r.right, r.top + row * (i + 2) - 1);
    }

private:
    Swatch header_, oddRow_, evenRow_, selected_;
};

const char kUsage[] =
    "usage: uishot [--page NAME] [--images images.zbi] [--gps NMEA.log] OUT.png [WIDTH HEIGHT] [uischeme.xml]\n"
    "       uishot --list\n"
    "  draws a sample dialog (or a gallery page, or the GPS screen fed by a receiver log) at\n"
    "  WIDTH x HEIGHT (default 320x240) into OUT.png\n"
    "  --list  names the pages\n";

// Every page and the gallery that draws it; the galleries take the data
// folder where they need one (the folder of the images archive).
using ShowPage = bool (*)(DialogStack&, const std::string& page, const std::string& dataFolder);

template <bool (*Show)(DialogStack&, const std::string&)>
bool showWithoutFolder(DialogStack& stack, const std::string& page, const std::string&) {
    return Show(stack, page);
}

struct Page {
    const char* name;
    ShowPage show;
};

constexpr ShowPage kElements = showWithoutFolder<showGalleryPage>;
constexpr ShowPage kLists = showWithoutFolder<showListPage>;
constexpr ShowPage kEntries = showWithoutFolder<showEntryPage>;
constexpr ShowPage kGrids = showWithoutFolder<showGridPage>;
constexpr ShowPage kInfoRows = showWithoutFolder<showInfoRowPage>;
constexpr ShowPage kDomains = showWithoutFolder<showDomainPage>;

constexpr Page kPages[] = {
    {"base", kElements},
    {"edit", kElements},
    {"elements", kElements},
    {"pane", kElements},
    {"progress", kElements},
    {"tabs", kElements},
    {"list", kLists},
    {"question", kLists},
    {"progress-pane", kLists},
    {"notice", kLists},
    {"level", kLists},
    {"rows", showWithoutFolder<showRowPage>},
    {"grid-menu", kGrids},
    {"grid-menu-page2", kGrids},
    {"text-entry", kEntries},
    {"text-entry-closed", kEntries},
    {"editor-rows", kEntries},
    {"popup-menu", kEntries},
    {"inforows", kInfoRows},
    {"storerows", kInfoRows},
    {"photorows", kInfoRows},
    {"community", kDomains},
    {"photos", kDomains},
    {"templates", kDomains},
    {"choice", kDomains},
    {"splash", showMapScreenPage},
    {"privacy", showMapScreenPage},
    {"mapwidgets", showMapScreenPage},
    {"lanes", uishot::showLanesPage},
};

// The interface texts of the card's default voice into the program's tables,
// as the program loads them at start; without them every caption reads
// "?????". False when the card has no such voice.
bool loadCardTexts(const std::string& dataFolder) {
    MemorySettings settings(&SettingsStore::defaultValue);
    VoiceSystemOptions options;
    options.dataFolder = dataFolder;
    options.settings = &settings;
    options.texts = &LanguageTable::global();
    const std::unique_ptr<VoiceSystem> voices =
        VoiceSystem::create(std::make_unique<platform::NullAudioOutput>(), std::move(options));
    return voices->selectVoice(SettingsStore::defaultValue("VoiceFile").value_or(""));
}

const Page* findPage(const std::string& name) {
    for (const Page& p : kPages) {
        if (name == p.name) return &p;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Page& p : kPages) std::printf("%s\n", p.name);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (const std::string unknown =
            korvel::tools::unknownOption(argc, argv, {{"--page", true}, {"--images", true}, {"--gps", true}});
        !unknown.empty())
        return usageError("uishot", unknown, kUsage);
    std::string page;
    std::string imagesPath;
    std::string gpsLog;
    while (argc >= 2) {
        const std::string option = argv[1];
        if (argc >= 3 && (option == "--page" || option == "--images" || option == "--gps")) {
            (option == "--page" ? page : option == "--images" ? imagesPath : gpsLog) = argv[2];
            argc -= 2;
            argv += 2;
        } else {
            break;
        }
    }
    if (argc != 2 && argc != 4 && argc != 5)
        return usageError("uishot", argc < 2 ? "no OUT.png given" : "OUT.png [WIDTH HEIGHT] [uischeme.xml] expected",
                          kUsage);
    const Page* shown = findPage(page);
    if (!page.empty() && shown == nullptr)
        return usageError("uishot", "no page " + page + " (uishot --list names them)", kUsage);
    int width = 320, height = 240;
    if (argc >= 4 && (!korvel::tools::parseWholeNumber(std::string_view(argv[2]), width) ||
                      !korvel::tools::parseWholeNumber(std::string_view(argv[3]), height) || width <= 0 ||
                      height <= 0 || width > 4096 || height > 4096))
        return usageError("uishot", std::string("size ") + argv[2] + "x" + argv[3] + " out of range (1..4096)", kUsage);
    ImageCache images;
    ZbiArchive archive;
    if (!imagesPath.empty()) {
        if (!archive.open(imagesPath)) {
            std::fprintf(stderr, "uishot: cannot read %s: %s\n", imagesPath.c_str(), archive.lastError().c_str());
            return 1;
        }
        images.setImagesArchive(&archive);
        const std::string dataFolder = imagesPath.substr(0, imagesPath.find_last_of('/') + 1);
        if (!loadCardTexts(dataFolder.empty() ? "." : dataFolder))
            std::fprintf(stderr, "uishot: no voice with interface texts beside %s\n", imagesPath.c_str());
    }
    setGlobalImageCache(&images);
    if (argc == 5) {
        UIScheme parsed;
        if (!parsed.parse(argv[4])) {
            std::fprintf(stderr, "uishot: %s was not read to its end; using what it gave\n", argv[4]);
        }
        UIScheme::publish(parsed);
    }
    // The pages draw screens without the program: the hosts' fakes answer
    // where a page installs no host of its own.
    korvel::test::FakeHosts hosts;
    MemoryDialogStack surface(hosts.stack);
    surface.onScreenResized(width, height);
    UIScheme::current().readDpi(&surface.canvas(), nullptr);
    std::unique_ptr<uishot::SampleView> sample;
    if (!gpsLog.empty()) {
        sample = uishot::gpsView(gpsLog);
        if (!sample) {
            std::fprintf(stderr, "uishot: cannot read %s\n", gpsLog.c_str());
            return 1;
        }
        surface.show(sample->take());
    } else if (page.empty()) {
        surface.show(new SampleDialog);
    } else if (!shown->show(surface, page, imagesPath.substr(0, imagesPath.find_last_of('/') + 1))) {
        std::fprintf(stderr, "uishot: page %s cannot be drawn\n", page.c_str());
        return 1;
    }
    surface.flush();
    const bool written = writeRgb565Png(argv[1], surface.pixels.data(), width, height);
    surface.destroyAll();
    setGlobalImageCache(nullptr);
    if (!written) {
        std::fprintf(stderr, "uishot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
