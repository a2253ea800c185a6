// The pane on which the user rates a shared category: the question and a
// row of five stars, set by touching a star or with the left and right
// keys. Its left key hands the category's server id and the rating to the
// screen beneath and then sends that screen OK; its right key cancels.
#pragma once

#include "ui/lists/RowImage.h"
#include "ui/panes/OptionPane.h"

#include <array>
#include <cstdint>
#include <functional>

namespace korvel {

class CommunityVoteDialog : public OptionPane {
public:
    static constexpr int kDialogId = 18;
    static constexpr int kStars = 5;
    static constexpr int kQuestionText = 330;
    // The screen beneath (now on top) gets the server id and the rating.
    using StoreCallback = std::function<void(UIDialog* top, uint32_t serverId, uint32_t rating)>;

    // The pane's answer reaches the screen beneath as a command; an initial
    // rating below 1 shows one star.
    CommunityVoteDialog(DialogStack& stack, uint32_t serverId, StoreCallback store, int initialRating);
    ~CommunityVoteDialog() override;

    const char* getClassName() const override { return "CommunityVoteDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int command) override;

    int rating() const { return rating_; }
    const Rect& star(int index) const { return stars_[size_t(index)]; }

private:
    void setRating(int rating);

    uint32_t serverId_;
    StoreCallback store_;
    int rating_;
    int starSize_ = 0;
    std::array<Rect, kStars> stars_{};
    RowImage starOn_;
    RowImage starOff_;
};

// The star size for a row: the canvas's icon size, or when that is above
// the bound the largest standard size not above it (16 when none is).
int voteStarSize(int iconSize, int bound);

}  // namespace korvel
