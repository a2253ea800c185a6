// The cell of every icon grid: a square button with an icon above a
// caption, drawn in the look the appearance scheme chooses (plain rounded,
// two gradients, or the pop-up menu cell with grid lines). It can replace
// its icon by an external picture file, loaded and scaled after a short
// delay while a placeholder icon shows.
#pragma once

#include "core/threading/TimerSlot.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <string>

namespace korvel {

class Font;
class Image;

class IconGridButton : public UIComponent, public ImageCacheListener {
public:
    enum Style { kStylePlain = 0, kStyleGradient = 1, kStylePopup = 2 };
    // Where the icon sits across the cell.
    enum Alignment {
        kAlignLeftOfCentre = 0,
        kAlignRightOfCentre = 1,
        kAlignCentred = 2,
        kAlignNearLeft = 3,
        kAlignNearRight = 4,
    };
    // The delay before an external picture is asked for, and its largest side.
    static constexpr uint32_t kExternalDelayMs = 250;
    static constexpr int kExternalSide = 48;
    static constexpr int kInset = 2;
    static constexpr int kCornerRadius = 7;
    static constexpr int kCaptionPoints = 6;

    explicit IconGridButton(const char* baseName);
    ~IconGridButton() override;
    IconGridButton(const IconGridButton&) = delete;
    IconGridButton& operator=(const IconGridButton&) = delete;

    // The factory every grid item table names for its cells; null when
    // the cell cannot be made.
    static IconGridButton* create(const char* baseName);

    const char* getClassName() const override { return "IconGridButton"; }
    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onImageCacheEvent(int code) override;

    // Drops the icon (released in the image cache); the next layout asks
    // for the icon name again.
    void dropIcon();
    // Asks the image cache for the external picture; the timer runs this.
    void requestExternalImage();

    const std::string& baseName() const { return baseName_; }
    const Image* icon() const { return icon_; }
    int margin() const { return margin_; }
    UIPoint iconPosition() const { return iconPosition_; }
    bool externalImageShown() const { return externalShown_; }
    bool externalRequestPending() const { return timer_.id() != 0; }
    int lastImageEvent() const { return lastImageEvent_; }

    MarkupTextPane caption;
    // "%02d/<base name>", set by the grid for the icon size it chose.
    std::string iconName;
    int alignment = kAlignCentred;
    bool pinned = true;
    int commandId = 0;
    int itemIndex = 0;
    int style;
    bool firstRow = false;
    bool firstColumn = false;
    // The caption's pixel size and face: the layout's canvas gives them.
    int captionSize = 0;
    Font* captionFont = nullptr;
    bool externalImage = false;
    std::string placeholderIcon;

private:
    static void onExternalTimer(uint32_t id, void* button);
    void placeIcon(const Rect& rect, int textHeight);
    void placeCaption(const Rect& rect, RasterCanvas& canvas, int textHeight);
    void fillRounded(RasterCanvas& canvas, uint32_t fill, uint32_t outline);
    void fillHalves(RasterCanvas& canvas, bool pressed);
    void drawGridLines(RasterCanvas& canvas);

    std::string baseName_;
    Image* icon_ = nullptr;
    int margin_ = 0;
    UIPoint iconPosition_{0, 0};
    LinearGradient topGradient_;
    LinearGradient bottomGradient_;
    bool externalShown_ = false;
    int lastImageEvent_ = 0;
    TimerSlot timer_;
};

}  // namespace korvel
