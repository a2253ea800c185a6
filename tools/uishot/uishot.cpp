// uishot [--page NAME] [--images images.zbi] [--gps NMEA.log | --lanes] OUT.png [WIDTH HEIGHT] [uischeme.xml]
//
// Shows a sample dialog on a dialog stack over an in-memory frame, with the
// appearance scheme read from the given file, and writes the frame to a PNG.
// Widgets under construction are added to SampleDialog to be looked at;
// --page shows one of the gallery pages (ElementGallery.h) instead, with
// icons from the given images archive; --gps shows the GPS status screen fed
// by a receiver log; --lanes the lane assistant panel on a sample junction.
#include "DomainGallery.h"
#include "ElementGallery.h"
#include "EntryGallery.h"
#include "GridGallery.h"
#include "InfoRowGallery.h"
#include "ListGallery.h"
#include "MapScreenGallery.h"
#include "RowGallery.h"
#include "UishotViews.h"
#include "datafile/ZbiArchive.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/PngWriter.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/theme/UIScheme.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvel;

// The dialog stack over a frame in memory; nothing reaches a display.
class MemorySurface : public DialogStack {
public:
    MemorySurface() : DialogStack("") {}
    ~MemorySurface() override { destroyAll(); }
    void recreateFrame() override {}
    void allocateFrame() override {
        pixels.assign(size_t(screenWidth()) * screenHeight(), 0);
        frame = pixels.data();
    }
    void releaseFrame() override {
        pixels.clear();
        frame = nullptr;
    }
    void copyToScreen(const Rect*, bool) override {}
    std::vector<uint16_t> pixels;
};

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

}  // namespace

int main(int argc, char** argv) {
    std::string page;
    std::string imagesPath;
    std::string gpsLog;
    bool lanes = false;
    while (argc >= 2) {
        const std::string option = argv[1];
        if (option == "--lanes") {
            lanes = true;
            argc -= 1;
            argv += 1;
        } else if (argc >= 3 && (option == "--page" || option == "--images" || option == "--gps")) {
            (option == "--page" ? page : option == "--images" ? imagesPath : gpsLog) = argv[2];
            argc -= 2;
            argv += 2;
        } else {
            break;
        }
    }
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: uishot [--page NAME] [--images images.zbi] [--gps NMEA.log | --lanes] OUT.png "
                     "[WIDTH HEIGHT] [uischeme.xml]\n");
        return 2;
    }
    ImageCache images;
    ZbiArchive archive;
    if (!imagesPath.empty()) {
        if (!archive.open(imagesPath)) {
            std::fprintf(stderr, "uishot: cannot read %s: %s\n", imagesPath.c_str(), archive.lastError().c_str());
            return 1;
        }
        images.setImagesArchive(&archive);
    }
    setGlobalImageCache(&images);
    const int width = argc >= 4 ? std::atoi(argv[2]) : 320;
    const int height = argc >= 4 ? std::atoi(argv[3]) : 240;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "uishot: size out of range (1..4096)\n");
        return 2;
    }
    if (argc == 5) {
        UIScheme parsed;
        if (!parsed.parse(argv[4])) {
            std::fprintf(stderr, "uishot: %s was not read to its end; using what it gave\n", argv[4]);
        }
        UIScheme::publish(parsed);
    }
    MemorySurface surface;
    surface.onScreenResized(width, height);
    UIScheme::current().readDpi(&surface.canvas(), nullptr);
    std::unique_ptr<uishot::SampleView> sample;
    if (lanes || !gpsLog.empty()) {
        sample = lanes ? uishot::lanesView() : uishot::gpsView(gpsLog);
        if (!sample) {
            std::fprintf(stderr, "uishot: cannot read %s\n", gpsLog.c_str());
            return 1;
        }
        surface.show(sample->take());
    } else if (page.empty()) {
        surface.show(new SampleDialog);
    } else if (!showGalleryPage(surface, page) && !showListPage(surface, page) && !showRowPage(surface, page) &&
               !showGridPage(surface, page) && !showInfoRowPage(surface, page) && !showDomainPage(surface, page) &&
               !showEntryPage(surface, page) &&
               !showMapScreenPage(surface, page, imagesPath.substr(0, imagesPath.find_last_of('/') + 1))) {
        std::fprintf(stderr, "uishot: no page %s\n", page.c_str());
        return 2;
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
