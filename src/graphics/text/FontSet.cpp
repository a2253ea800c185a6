#include "graphics/text/FontSet.h"

#include "core/io/PlainFileName.h"
#include "graphics/text/Font.h"

namespace korvel {

namespace {

constexpr std::string_view kPreferredFamily = "DejaVuSansCondensed";
constexpr std::string_view kFallbackFamily = "vera";

}  // namespace

FontSet::FontSet() = default;
FontSet::~FontSet() = default;

void FontSet::init(std::string_view folder, RasterCanvas* owner) {
    // A folder that leaves no room for a font path is not used; only the
    // built-in faces can load then.
    folder_ = folder.size() < kMaxPath ? std::string(folder) : std::string();
    owner_ = owner;
    if (!loadFamily(kPreferredFamily)) {
        loadFamily(kFallbackFamily);
    }
    default_ = slots_[0].regular.get();
}

void FontSet::reload(std::string_view folder, RasterCanvas* owner) {
    releaseFaces();
    if (!folder.empty()) {
        init(folder, owner);
        return;
    }
    // Without a folder only the built-in faces load: their paths are "/"
    // followed by the file name.
    folder_.clear();
    owner_ = owner;
    loadFamily(kFallbackFamily);
    default_ = slots_[0].regular.get();
}

void FontSet::releaseFaces() {
    default_ = nullptr;
    for (Slot& slot : slots_) {
        for (std::unique_ptr<Font>* face : {&slot.regular, &slot.italic, &slot.bold, &slot.boldItalic}) {
            if (*face) {
                retired_.push_back(std::move(*face));
            }
        }
        slot.size = -1;
    }
}

std::unique_ptr<Font> FontSet::openStyleFace(std::string_view family, bool bold, bool italic) {
    // The family comes from a scheme or a card: a name with a separator or
    // ".." would open a file outside the font folder.
    if (!isPlainFileName(family)) {
        return nullptr;
    }
    const char* suffix = bold && italic ? "z" : italic ? "i" : bold ? "b" : "";
    std::string path = folder_ + "/" + std::string(family) + suffix + ".ttf";
    if (path.size() >= kMaxPath) {
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->setOwner(owner_);
    if (!font->openFace(path)) {
        return nullptr;
    }
    return font;
}

bool FontSet::loadFamily(std::string_view family) {
    Slot& slot = slots_[0];
    slot.regular = openStyleFace(family, false, false);
    if (!slot.regular) {
        slot.size = -1;
        return false;
    }
    slot.bold = openStyleFace(family, true, false);
    if (!slot.bold) {
        slot.regular.reset();
        slot.size = -1;
        return false;
    }
    slot.italic = openStyleFace(family, false, true);
    slot.boldItalic = openStyleFace(family, true, true);
    slot.size = 0;
    return true;
}

Font* FontSet::getFace(int slotIndex, int pixelSize, bool bold, bool italic) {
    if (slotIndex < 0 || slotIndex >= kSlots || slots_[size_t(slotIndex)].size == -1) {
        return nullptr;
    }
    Slot& slot = slots_[size_t(slotIndex)];
    Font* font = slot.regular.get();
    if (bold && !italic && slot.bold) {
        font = slot.bold.get();
    } else if (italic && !bold && slot.italic) {
        font = slot.italic.get();
    }
    if (font != nullptr && font->face() != nullptr) {
        font->setPixelSize(pixelSize);
    }
    return font;
}

}  // namespace korvel
