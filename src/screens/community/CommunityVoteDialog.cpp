/*
 * Shows a question above five stars and turns touches and arrow keys into a rating from 1 to
 * kStars. layout() places the star rectangles that paint() fills and handlePointer() tests, so
 * drawing and touching agree. Both kinds of input end in setRating(), and confirming closes the
 * pane before the screen beneath gets the rating.
 */
#include "screens/community/CommunityVoteDialog.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"

#include <algorithm>

namespace korvel {

namespace {

// OK and Cancel.
constexpr int kButtonSet = 3;

}  // namespace

// With an icon size of 96 and a bound of 50 the loop passes 16, 24 and 32 and ends at 48. With a
// bound of 10 the result is 16, larger than the bound, so a caller cannot rely on the stars
// fitting.
int voteStarSize(int iconSize, int bound) {
    if (iconSize <= bound) {
        return iconSize;
    }
    int size = 16;
    for (int standard : {16, 24, 32, 48, 64, 128}) {
        if (standard <= bound) {
            size = standard;
        }
    }
    return size;
}

// The callback captures nothing and works on the dialog it is given, so it does not depend on this
// pane still existing. An initial rating above kStars is cut to kStars.
CommunityVoteDialog::CommunityVoteDialog(DialogStack& stack, uint32_t serverId, StoreCallback store, int initialRating)
    : OptionPane(stack, kButtonSet, kQuestionText,
                 [](UIDialog* top, int result) {
                     if (top != nullptr) {
                         top->handleCommand(result);
                     }
                 }),
      serverId_(serverId),
      store_(std::move(store)),
      rating_(std::clamp(initialRating, 1, kStars)) {}

CommunityVoteDialog::~CommunityVoteDialog() = default;

void CommunityVoteDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    OptionPane::layout(rect, canvas);
    const Rect content = message_.bounds();
    const int middle = (content.top + content.bottom) / 2;
    // The question keeps the upper half of the area the base layout gave it, which is why the base
    // has to run first.
    message_.setBounds(content.left, content.top, content.right, middle);
    // The star row fills the band from the middle of the content area down
    // to the button row.
    const int bandTop = middle + 1;
    const int bandHeight = std::max(0, buttonTop() - bandTop - 2);
    const int width = content.right - content.left + 1;
    const int bound = std::max(0, std::min(width / kStars, bandHeight - 2));
    starSize_ = voteStarSize(canvas.iconSize > 0 ? canvas.iconSize : canvas.iconStep, bound);
    // The spare width is split into kStars + 1 gaps, one before each star and one after the last:
    // a width of 300 with stars of 48 leaves 60, so each gap is 10. Stars too wide for the row get
    // a gap of 0.
    const int gap = std::max(0, (width - kStars * starSize_) / (kStars + 1));
    const int top = bandTop + std::max(0, (bandHeight - starSize_) / 2);
    int left = content.left + gap;
    for (Rect& star : stars_) {
        star = Rect{left, top, left + starSize_ - 1, top + starSize_ - 1};
        left += starSize_ + gap;
    }
    starOn_.loadNamed(sizedIconName({}, starSize_, "rate_star_on"));
    starOff_.loadNamed(sizedIconName({}, starSize_, "rate_star_off"));
}

void CommunityVoteDialog::paint(RasterCanvas& canvas) {
    OptionPane::paint(canvas);
    for (int i = 0; i < kStars; ++i) {
        // Stars with an index below the rating are lit: a rating of 3 lights 0, 1 and 2. An image
        // that did not load leaves its place blank, yet the star can still be touched.
        const RowImage& image = i < rating_ ? starOn_ : starOff_;
        if (!image) {
            continue;
        }
        const Rect& star = stars_[size_t(i)];
        // Centres the image on its star. The right edge is inclusive, hence the + 1: a star from
        // 10 to 57 with an image 48 wide gives x = 10.
        const int x = (star.left + star.right + 1 - image.width()) / 2;
        const int y = (star.top + star.bottom + 1 - image.height()) / 2;
        canvas.drawImage(*image.image(), x, y);
    }
}

void CommunityVoteDialog::handlePointer(int kind, PointerEvent& event) {
    OptionPane::handlePointer(kind, event);
    // Moves count as well as presses, so the rating follows a drag across the row. A point outside
    // the stars leaves it unchanged.
    if (kind != kPointerPress && kind != kPointerMove) {
        return;
    }
    for (int i = 0; i < kStars; ++i) {
        if (stars_[size_t(i)].contains(UIPoint{event.x, event.y})) {
            setRating(i + 1);
            return;
        }
    }
}

// Clamping makes left at one star and right at five do nothing, and an unchanged rating causes no
// repaint.
void CommunityVoteDialog::setRating(int rating) {
    rating = std::clamp(rating, 1, kStars);
    if (rating != rating_) {
        rating_ = rating;
        invalidate();
    }
}

void CommunityVoteDialog::handleCommand(int command) {
    switch (command) {
        case ENKey_Left:
            setRating(rating_ - 1);
            return;
        case ENKey_Right:
            setRating(rating_ + 1);
            return;
        case ENKey_Soft1: {
            // The rating goes below before the pane's OK, so the screen
            // beneath sends the vote it has just been handed.
            DialogStack& s = stack();
            // Copies what is needed into locals, because close() may end this dialog's life; no
            // member is touched after it.
            StoreCallback store = store_;
            const uint32_t serverId = serverId_;
            const uint32_t rating = uint32_t(rating_);
            // Dropped before closing, so the constructor's callback cannot pass a result on as
            // well as the OK sent below.
            resultCallback = nullptr;
            s.close(this, false);
            // Asked for only after the close, when the top is the screen beneath; with an empty
            // stack the rating is dropped.
            if (UIDialog* top = s.top()) {
                if (store) {
                    store(top, serverId, rating);
                }
                top->handleCommand(ENKey_Ok);
            }
            return;
        }
        default:
            OptionPane::handleCommand(command);
    }
}

}  // namespace korvel
