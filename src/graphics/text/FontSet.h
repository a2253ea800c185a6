// The faces of one font family loaded from a font folder, falling back from
// "DejaVuSansCondensed" to "vera", whose regular and bold faces are built in.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class Font;
class RasterCanvas;

class FontSet {
public:
    static constexpr size_t kMaxPath = 260;
    static constexpr int kSlots = 3;

    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    void init(std::string_view folder, RasterCanvas* owner);
    void reload(std::string_view folder, RasterCanvas* owner);
    void releaseFaces();
    bool loadFamily(std::string_view family);
    std::unique_ptr<Font> openStyleFace(std::string_view family, bool bold, bool italic);
    Font* getFace(int slot, int pixelSize, bool bold, bool italic);
    Font* defaultFont() const { return default_; }
    const std::string& folder() const { return folder_; }

private:
    struct Slot {
        std::unique_ptr<Font> regular, italic, bold, boldItalic;
        int16_t size = -1;
    };

    RasterCanvas* owner_ = nullptr;
    Font* default_ = nullptr;
    std::string folder_;
    std::array<Slot, kSlots> slots_;
    // Faces of earlier folders: widgets keep the font they measured with
    // until they lay out again, so a reload must not free it under them.
    // They close with the set, before the canvas's FreeType library.
    std::vector<std::unique_ptr<Font>> retired_;
};

}  // namespace korvel
