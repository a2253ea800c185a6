#include "graphics/canvas/PixelRules.h"
#include "ui/elements/ProgressBar.h"
#include "ui/text/TextScreen.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The bar's text runs across its filled part and its bare background: in
// each it must show in its own colour with an outline that stands off it,
// whatever colours the scheme gives (none loaded: white text on a white
// fill; the demo card's: black text on blue over a dark panel).
TEST(ProgressBarTextTest, TextStandsOffTheFillAndTheBackground) {
    struct Case {
        const char* scheme;
        uint32_t text, fill, outline;
    };
    const UIScheme saved = UIScheme::current();
    const uint16_t panel = argbTo565(0xFF202428);
    for (const Case& c :
         {Case{"none", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}, Case{"card", 0xFF000000, 0xFF2F6EA5, 0xFFFFFFFF}}) {
        UIScheme::current().OptionPaneProgressTextColor = c.text;
        UIScheme::current().ProgressBarProgressColor = c.fill;
        test::TextScreen screen(200, 30);
        screen.wipe(panel);
        ProgressBar bar;
        bar.setBounds(0, 0, 199, 29);
        bar.setProgress(1024, 2048);
        const uint32_t lastDrawersHalo = packColor(0xFF00FF00);
        screen.canvas().haloPacked = lastDrawersHalo;
        bar.paint(screen.canvas());
        EXPECT_EQ(screen.canvas().haloPacked, lastDrawersHalo) << c.scheme;

        for (const auto& [left, right] : {std::pair{2, bar.fillRect.right - 1}, std::pair{bar.fillRect.right, 197}}) {
            int textPixels = 0;
            int outlinePixels = 0;
            for (int y = 2; y < 28; ++y) {
                for (int x = left; x < right; ++x) {
                    textPixels += screen.pixel(x, y) == argbTo565(c.text);
                    outlinePixels += screen.pixel(x, y) == argbTo565(c.outline);
                }
            }
            EXPECT_GT(textPixels, 20) << c.scheme << " from " << left;
            EXPECT_GT(outlinePixels, 20) << c.scheme << " from " << left;
        }
    }
    UIScheme::current() = saved;
}

}  // namespace
}  // namespace korvel
