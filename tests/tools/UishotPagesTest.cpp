// Pixel probes of the uishot pages once found faulty, at the two screen sizes
// they are looked at: each probe counts the pixels of a kind in a part of
// the page where the fault showed (the list bleeding through a message pane,
// progress figures missing or white on white, empty bodies, unreadable
// captions, invisible GPS fix colours, a row with another row's icon, lane
// arrows white on grey, the traffic bar white on white).
#include "graphics/image/Image.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvel {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
const std::string kGpsLog = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/drives/vaduz-schaan.nmea";

struct Rgb {
    int r, g, b;
};

bool near(Rgb p, uint32_t rgb, int tolerance) {
    return std::abs(p.r - int(rgb >> 16 & 0xFF)) <= tolerance && std::abs(p.g - int(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(p.b - int(rgb & 0xFF)) <= tolerance;
}
bool black(Rgb p) {
    return p.r < 16 && p.g < 16 && p.b < 16;
}
bool dark(Rgb p) {
    return p.r < 80 && p.g < 80 && p.b < 80;
}
bool white(Rgb p) {
    return p.r > 224 && p.g > 224 && p.b > 224;
}

// The colours of the demo card's scheme and icons that the probes look for.
constexpr uint32_t kPaneColour = 0x202428;
constexpr uint32_t kFixColour = 0x1E8C3A;
constexpr uint32_t kRestaurantColour = 0xC77400;
constexpr uint32_t kInactiveLaneColour = 0x6E7A84;
constexpr uint32_t kTrafficShapeColour = 0x9AA4AC;

struct Probe {
    const char* page;       // uishot page, or "gps" for the GPS screen
    double x0, y0, x1, y1;  // the part of the page, as fractions of its size
    std::function<bool(Rgb)> kind;
    int atLeast;        // at least this many pixels of the kind...
    bool none = false;  // ...or, when set, none at all
    const char* what;
};

const Probe kProbes[] = {
    {"question", 0.10, 0.22, 0.17, 0.30, [](Rgb p) { return !near(p, kPaneColour, 8); }, 0, true,
     "rows of the list behind show through the message pane"},
    {"progress-pane", 0.44, 0.55, 0.56, 0.75, black, 15, false, "the percentage on the pane's bar"},
    {"progress", 0.40, 0.74, 0.60, 0.86, black, 15, false, "the percentage and size on the white bar"},
    {"privacy", 0.05, 0.06, 0.95, 0.30, dark, 150, false, "the privacy statement's text"},
    {"notice", 0.12, 0.74, 0.60, 0.85, white, 20, false, "the check strip's caption on its dark ground"},
    {"base", 0.00, 0.06, 1.00, 0.30, dark, 100, false, "the sample text in the dialog's body"},
    {"tabs", 0.00, 0.06, 1.00, 0.30, dark, 100, false, "the body above the tabs"},
    {"gps", 0.00, 0.08, 0.50, 0.45, [](Rgb p) { return near(p, kFixColour, 24); }, 200, false,
     "satellite bars in the fix colour"},
    {"gps", 0.00, 0.50, 0.50, 0.66, [](Rgb p) { return near(p, kFixColour, 24); }, 5, false,
     "the hemispheres in the fix colour"},
    {"rows", 0.00, 0.00, 0.06, 1.00, [](Rgb p) { return near(p, kRestaurantColour, 24); }, 20, false,
     "the restaurants row's own icon"},
    {"lanes", 0.55, 0.36, 0.95, 0.46, [](Rgb p) { return near(p, kInactiveLaneColour, 24); }, 30, false,
     "the arrows of the set off the route in the inactive colour, not white on its grey"},
    {"lanes", 0.30, 0.54, 0.70, 0.70, white, 30, false, "the map screen's lane pane: the lanes to take in white"},
    {"lanes", 0.30, 0.54, 0.70, 0.70, [](Rgb p) { return near(p, kInactiveLaneColour, 24); }, 30, false,
     "the map screen's lane pane: the other lanes' arrows in the inactive colour"},
    {"mapwidgets", 0.00, 0.00, 0.15, 0.50, [](Rgb p) { return near(p, kTrafficShapeColour, 16); }, 100, false,
     "the traffic bar's column and light socket on the bar's white ground"},
};

class UishotPagesTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kCard + "/images.zbi")) GTEST_SKIP() << "demo card not built";
    }
    // Draws the page at the parameter's size; null when uishot failed.
    std::unique_ptr<Image> draw(const std::string& page) {
        const auto [w, h] = GetParam();
        const std::string png = dir_.path().string() + "/" + page + ".png";
        std::vector<std::string> arguments;
        if (page == "gps") {
            arguments = {"--gps", kGpsLog};
        } else {
            arguments = {"--page", page};
        }
        arguments.insert(arguments.end(), {"--images", kCard + "/images.zbi", png, std::to_string(w), std::to_string(h),
                                           kCard + "/uischeme.xml"});
        const test::ToolResult r = test::runTool("uishot", arguments);
        EXPECT_EQ(r.status, 0) << page << ": " << r.err;
        EXPECT_EQ(r.err, "") << page;
        return Image::loadPath(png);
    }

    test::TempDir dir_;
};

int countIn(const Image& image, const Probe& probe) {
    const int x0 = int(probe.x0 * image.width), x1 = int(probe.x1 * image.width);
    const int y0 = int(probe.y0 * image.height), y1 = int(probe.y1 * image.height);
    const int step = image.bytesPerPixel();
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = image.pixels.get() + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(step);
            // RGB24 is R, G, B; the 32-bit form B, G, R, A.
            const Rgb rgb = step == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{p[2], p[1], p[0]};
            count += probe.kind(rgb);
        }
    return count;
}

TEST_P(UishotPagesTest, MendedPagesShowWhatTheyShould) {
    std::string drawn;
    std::unique_ptr<Image> image;
    for (const Probe& probe : kProbes) {
        if (drawn != probe.page) {
            drawn = probe.page;
            image = draw(drawn);
        }
        ASSERT_TRUE(image && image->pixels) << probe.page;
        const int count = countIn(*image, probe);
        if (probe.none) {
            EXPECT_EQ(count, 0) << probe.page << ": " << probe.what;
        } else {
            EXPECT_GE(count, probe.atLeast) << probe.page << ": " << probe.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, UishotPagesTest, ::testing::Values(std::make_pair(800, 480), std::make_pair(320, 240)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace korvel
