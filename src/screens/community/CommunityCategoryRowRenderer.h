// The row of a community category: the icon with the download size under
// it, the name, a five-star rating with the vote count and a vote mark, and
// a line with the download count and the description.
#pragma once

#include "ui/Rect.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"
#include "ui/text/TextLabel.h"

#include <string>

namespace korvel {

class CommunityRowItem;

class CommunityCategoryRowRenderer : public UIRow {
public:
    static constexpr int kStarSize = 16;
    static constexpr int kStarCount = 5;
    static constexpr int kOwnImageTag = 3;
    // Language table 6 text: the downloads count format.
    static constexpr int kDownloadsText = 307;

    enum class Star { On, Half, Off };

    explicit CommunityCategoryRowRenderer(CommunityRowItem* item);
    ~CommunityCategoryRowRenderer() override;

    const char* getClassName() const override { return "CommunityCategoryRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // 0 on the icon box, 1 anywhere else.
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    int bindItem(RasterCanvas& canvas, int width, int minimumHeight) override;
    void loadImages() override;
    void releaseImages() override;
    // Rebuilds the size and downloads texts after the item changed.
    virtual void refreshCounters();

    // The look of star i (1 to 5) for a rating.
    static Star starFor(float rating, int i);
    // "" for 0 bytes, then "B" up to 512, "KB" below a mebibyte, else "MB".
    static std::string sizeText(uint32_t bytes);

    const Rect& iconBox() const { return iconBox_; }
    const TextLabel& titleLabel() const { return titleLabel_; }
    const TextLabel& sizeLabel() const { return sizeLabel_; }
    const TextLabel& downloadsLabel() const { return downloadsLabel_; }
    const MarkupTextPane& votesText() const { return votesText_; }

private:
    void paintVoteMark(RasterCanvas& canvas) const;
    void paintStars(RasterCanvas& canvas) const;

    CommunityRowItem* item_;
    int iconSize_ = 16;
    Font* font_ = nullptr;
    TextLabel titleLabel_;
    MarkupTextPane votesText_;
    TextLabel downloadsLabel_;
    TextLabel descriptionLabel_;
    TextLabel sizeLabel_;
    RowImage icon_;
    bool ownImage_ = false;
    RowImage starOn_, starOff_, starHalf_;
    Rect iconBox_, stars_, voteMark_;
};

}  // namespace korvel
