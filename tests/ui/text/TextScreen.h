// A headless screen whose canvas draws with the DejaVu faces (so Hebrew and
// Arabic have glyphs), a dialog on it that text widgets can join, and a
// look at the pixels they paint.
#pragma once

#include "support/TempDir.h"
#include "ui/TestScreen.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace korvel::test {

inline const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

struct FontFolder {
    FontFolder() {
        std::filesystem::copy_file(std::string(kDejaVuFolder) + "DejaVuSansCondensed.ttf",
                                   dir.file("DejaVuSansCondensed.ttf"));
        std::filesystem::copy_file(std::string(kDejaVuFolder) + "DejaVuSansCondensed-Bold.ttf",
                                   dir.file("DejaVuSansCondensedb.ttf"));
    }
    TempDir dir;
};

class TextScreen : public FontFolder, public TestScreen {
public:
    TextScreen(int width = 320, int height = 240) : TestScreen(width, height) {
        canvas().setFontFolder(dir.path().string());
        dialog = new ProbeDialog("TextDialog");
        show(dialog);
    }
    // Fills the frame with one colour before a widget paints.
    void wipe(uint16_t colour = 0) { std::fill(pixels.begin(), pixels.end(), colour); }

    // The columns and rows holding pixels other than the background.
    struct Ink {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        bool any() const { return left <= right; }
    };
    Ink ink(uint16_t background = 0) const {
        Ink box;
        for (int y = 0; y < screenHeight(); ++y) {
            for (int x = 0; x < screenWidth(); ++x) {
                if (pixel(x, y) == background) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }

    ProbeDialog* dialog = nullptr;
};

}  // namespace korvel::test
