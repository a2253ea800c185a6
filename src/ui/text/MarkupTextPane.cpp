/*
 * Turns marked-up text into lines of measured tokens and draws them on a canvas. The text loses
 * its carriage returns, is converted to display order once a canvas is known, is split into
 * tokens, and is then laid out greedily into lines that record token ranges; painting walks those
 * ranges. Layout and painting both start from beginPass and replay the same style tags, so a word
 * is drawn in the face and size it was measured in. Tokens hold images from the icon cache, so
 * they are dropped through clearLines, which releases the images first.
 */
#include "ui/text/MarkupTextPane.h"

#include "core/text/TextShaper.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "graphics/text/Font.h"
#include "ui/text/UiFonts.h"
#include "ui/text/Utf8Characters.h"

#include <algorithm>
#include <array>

namespace korvel {
namespace {

constexpr const char* kSampleText = "\xC3\x89\xC3\xA7";  // "Éç": the tallest and deepest common glyphs
// Added to an icon's advance, not to its picture. The picture is drawn at the left end of the
// advance in both directions, so the gap lies to its right.
constexpr int kIconPadding = 10;

// The largest step not above the font size: 40 gives 32. Sizes under 16 still give 16, and sizes
// above 128 give 128.
int iconSizeFor(int fontSize) {
    int size = 16;
    for (const int step : std::array{16, 24, 32, 48, 64, 96, 128}) {
        if (step <= fontSize) size = step;
    }
    return size;
}

// Works byte by byte. The controls passed in are ASCII, and the bytes of longer UTF-8 characters
// are all 0x80 or above, so no character is cut.
std::string withoutControls(std::string_view text, std::string_view controls) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (controls.find(c) == std::string_view::npos) out += c;
    }
    return out;
}

}  // namespace

MarkupTextPane::MarkupTextPane() : fontSize(uiPointsToPixels(nullptr, kDefaultPoints)) {}

MarkupTextPane::~MarkupTextPane() {
    clearLines();
}

// Stores the canvas and style without laying out. A text set earlier is converted and laid out by
// the next relayout, or by a setBounds that finds its width not laid out yet.
void MarkupTextPane::attachCanvas(RasterCanvas* canvas, Font* font, int size) {
    canvas_ = canvas;
    const int defaultSize = uiPointsToPixels(canvas, kDefaultPoints);
    baseFont_ = font != nullptr ? font : regularFace(canvas, defaultSize);
    font_ = baseFont_;
    fontSize = size >= 1 ? size : defaultSize;
}

// An empty string counts as a text, a null one does not; both end with no lines.
bool MarkupTextPane::canLayOut() const {
    return canvas_ != nullptr && !bounds_.isEmpty() && hasText_;
}

void MarkupTextPane::setText(const char* text) {
    text_ = withoutControls(text != nullptr ? text : "", "\r");
    hasText_ = text != nullptr;
    // The new text is in logical order again, so it has to pass the conversion once. Without a
    // canvas the conversion waits for tokenize.
    converted_ = false;
    convertRightToLeft();
    // Does not ask canLayOut, because a null text must still reach relayout to drop the lines of
    // the previous one.
    if (canvas_ != nullptr && !bounds_.isEmpty()) {
        relayout();
    }
}

void MarkupTextPane::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    if (!fixedAlign) {
        // The right-align bit follows the mirroring flag unless the owner fixed the alignment.
        // Centred text is unaffected, as paintLine tests the centre bit first.
        align = hasFlag(kFlagRightToLeft) ? (align | kAlignRight) : (align & ~uint32_t(kAlignRight));
    }
    // Edges are inclusive: 0 to 99 is a width of 100. Wrapping depends on the width alone, so a
    // change of height or position needs no new layout.
    if (right - left + 1 != laidOutWidth_ && canLayOut()) {
        relayout();
    }
}

void MarkupTextPane::relayout() {
    clearLines();
    if (canLayOut()) {
        tokenize();
        layout();
    }
}

int MarkupTextPane::contentHeight() const {
    int height = 0;
    for (const MarkupLine& line : lines_) height += line.ascent - line.descent;
    return height;
}

void MarkupTextPane::releaseIcons() {
    for (MarkupToken& token : tokens_) {
        // Clearing the pointer keeps a second call from releasing the same image twice.
        if (token.image != nullptr) {
            releaseCachedImage(token.image);
            token.image = nullptr;
        }
    }
}

void MarkupTextPane::clearLines() {
    releaseIcons();
    // Swapping with an empty vector gives the memory back, which clear() would not. The width of
    // -1 makes the next setBounds lay out again, even for unchanged bounds.
    std::vector<MarkupToken>().swap(tokens_);
    std::vector<MarkupLine>().swap(lines_);
    laidOutWidth_ = -1;
}

// Leaves the pane without a canvas, so it paints nothing until attachCanvas. The style stack and
// current size can stay, since beginPass sets them at the start of each pass.
void MarkupTextPane::resetStyle() {
    clearLines();
    canvas_ = nullptr;
    baseFont_ = font_ = nullptr;
    text_.clear();
    hasText_ = false;
    align = 0;
    colour = 0xFF000000;
    fontSize = uiPointsToPixels(nullptr, kDefaultPoints);
    firstLine = lastLine = 0;
    boldIsPlain = fixedAlign = rightToLeft_ = converted_ = bold_ = false;
}

void MarkupTextPane::convertRightToLeft() {
    // Runs once per text: a second pass would reorder text that is already in display order.
    if (converted_ || canvas_ == nullptr) {
        return;
    }
    converted_ = true;
    rightToLeft_ = false;
    ShapedLine line;
    bool hasArabic = false;
    bool hasHebrew = false;
    canvas_->firstConverter().toUtf16(text_, line, hasArabic, hasHebrew);
    if (!hasArabic && !hasHebrew) {
        return;
    }
    // Reordering reverses the left-to-right runs, entities among them, so
    // they are replaced first, by characters that cannot form tags.
    canvas_->firstConverter().toUtf16(replaceMarkupEntities(text_, true), line, hasArabic, hasHebrew);
    // A text reported to hold both scripts takes the Hebrew path.
    if (hasHebrew) {
        canvas_->secondConverter().reorder(line, false);
    } else {
        canvas_->firstConverter().shape(line, false, false);
    }
    // If the conversion back fails, the text stays in its original order with its entities and is
    // laid out from the left.
    if (std::optional<std::string> display = canvas_->firstConverter().toUtf8(line)) {
        text_ = std::move(*display);
        rightToLeft_ = true;
    }
}

void MarkupTextPane::tokenize() {
    convertRightToLeft();
    // Tabs and newlines are removed rather than turned into spaces, so line breaks come from tags
    // alone. Entities are resolved after the split, so "&lt;b&gt;" shows as "<b>" and does not
    // start a bold run.
    tokens_ = tokenizeMarkup(withoutControls(text_, "\x07\x08\x09\x0A"), rightToLeft_);
    for (MarkupToken& token : tokens_) {
        if (!token.isTag()) {
            token.text = rightToLeft_ ? restoreEntityPlaceholders(token.text) : replaceMarkupEntities(token.text);
        }
    }
}

// The size lives in the font object, so this has to follow each change of face or size before
// anything is measured or drawn.
void MarkupTextPane::useFont() {
    if (font_ != nullptr) {
        font_->setPixelSize(size_);
        font_->verticalCentring = 0;
        font_->horizontalCentring = 0;
    }
    if (canvas_ != nullptr) {
        canvas_->setFont(font_);
    }
}

void MarkupTextPane::beginPass() {
    font_ = baseFont_;
    size_ = std::max(fontSize, 1);
    bold_ = false;
    styles_.clear();
    ignoredOpenings_ = 0;
    useFont();
    if (canvas_ != nullptr) {
        canvas_->setStrokeColor(colour);
    }
}

void MarkupTextPane::boldOn(MarkupTag opening) {
    // Openings past the limit are only counted, so that as many later ends are skipped and the
    // stack stays paired with the runs it recorded.
    if (styles_.size() >= kMaxStyleDepth) {
        ++ignoredOpenings_;
        return;
    }
    // Saved before the change, since boldOff needs the face and size from before the run.
    styles_.push_back({opening, font_, size_});
    if (opening == MarkupTag::kSmallBoldOn) {
        size_ = std::max(size_ * 75 / 100, 1);
    }
    Font* face = boldIsPlain ? regularFace(canvas_, size_) : boldFace(canvas_, size_);
    // If no face is available the current one stays in use.
    font_ = face != nullptr ? face : font_;
    bold_ = true;
}

bool MarkupTextPane::boldOff(MarkupTag closing) {
    if (ignoredOpenings_ > 0) {
        --ignoredOpenings_;
        return false;
    }
    const MarkupTag opening = closing == MarkupTag::kSmallBoldOff ? MarkupTag::kSmallBoldOn : MarkupTag::kBoldOn;
    // An end without its start changes nothing, so repeated ends cannot
    // grow the font.
    if (styles_.empty() || styles_.back().opening != opening) {
        return false;
    }
    // The added pixel makes up for rounding: 18 shrinks to 13, 13 * 100 / 75 is 17, and one more
    // restores 18.
    if (closing == MarkupTag::kSmallBoldOff) {
        // One pixel larger than before the run when 75 % was exact (20, 15,
        // 21), but never more, however the runs nest.
        size_ = std::min(size_ * 100 / 75 + 1, styles_.back().size + 1);
    }
    Font* face = boldIsPlain ? italicFace(canvas_, size_) : styles_.back().font;
    font_ = face != nullptr ? face : styles_.back().font;
    styles_.pop_back();
    // Still bold while an outer run is open.
    bold_ = !styles_.empty();
    return true;
}

void MarkupTextPane::applyStyle(const MarkupToken& token) {
    switch (token.tag) {
        case MarkupTag::kBoldOn:
        case MarkupTag::kSmallBoldOn:
            boldOn(token.tag);
            break;
        case MarkupTag::kBoldOff:
        case MarkupTag::kSmallBoldOff:
            boldOff(token.tag);
            break;
        // Tokens without a style effect leave the font alone, which lets paint pass in any token.
        default:
            return;
    }
    useFont();
}

// Measures a fixed sample instead of the word, so the height of a text line does not depend on
// which letters it holds. Without a font both values are 0.
void MarkupTextPane::standardExtent(int& ascent, int& descent) {
    int16_t top = 0;
    int16_t bottom = 0;
    if (font_ != nullptr) {
        font_->verticalExtent(kSampleText, top, bottom, false);
    }
    ascent = top;
    descent = bottom;
}

int MarkupTextPane::textWidth(const std::string& text) {
    return font_ != nullptr ? font_->textWidth(text.c_str(), true, false) : 0;
}

// Binary search over the number of characters kept, which relies on longer starts being wider.
// Cuts fall on character starts, so a UTF-8 sequence is not split.
std::string MarkupTextPane::truncated(const std::string& word, int width) {
    const std::vector<size_t> starts = characterStarts(word);
    const auto prefix = [&](size_t count) {
        return word.substr(0, count < starts.size() ? starts[count] : word.size()) + kEllipsis;
    };
    size_t low = 1;
    size_t high = std::max<size_t>(starts.size(), 1);
    while (low < high) {
        // Rounded up so the range shrinks: with low 3 and high 4 the middle is 4. Rounded down it
        // would be 3, and a fitting prefix would loop forever.
        const size_t middle = (low + high + 1) / 2;
        if (textWidth(prefix(middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return prefix(low);
}

void MarkupTextPane::loadIcon(MarkupToken& token) {
    const int size = iconSizeFor(size_);
    if (token.image == nullptr) {
        // Changes the name in place: "fax" at font size 30 becomes "24/fax". Layout loads each
        // icon token once and relayout builds new tokens, so the prefix is not added twice.
        token.iconName = std::to_string(size) + "/" + token.iconName;
        token.image = loadCachedImage(token.iconName, false);
    }
    // A missing image still takes up the nominal size, so the text around it keeps its place.
    token.width = (token.image != nullptr ? token.image->width : size) + kIconPadding;
}

// Adds each token to the current line or closes that line. The token ranges are consecutive and
// cover every token, which paint needs to rebuild the style at any line. Without a font it returns
// with the width still -1, so a later setBounds tries again.
void MarkupTextPane::layout() {
    if (font_ == nullptr && baseFont_ == nullptr) {
        return;
    }
    beginPass();
    laidOutWidth_ = bounds_.right - bounds_.left + 1;
    const int paneWidth = laidOutWidth_;
    MarkupLine line;
    bool lineHasContent = false;
    const auto finishLine = [&](int lastToken) {
        line.lastToken = lastToken;
        // A line with no text or icon, such as the second one of "<br><br>", takes the height of
        // the current font.
        if (line.ascent == 0 && line.descent == 0) {
            standardExtent(line.ascent, line.descent);
        }
        line.colour = colour;
        line.fontSize = size_;
        line.bold = bold_;
        line.boldIsPlain = boldIsPlain;
        lines_.push_back(line);
        line = MarkupLine{};
        line.firstToken = lastToken + 1;
        lineHasContent = false;
    };
    const auto growExtent = [&](int ascent, int descent) {
        line.ascent = std::max(line.ascent, ascent);
        line.descent = std::min(line.descent, descent);
    };
    for (int i = 0; i < int(tokens_.size()); ++i) {
        MarkupToken& token = tokens_[size_t(i)];
        if (token.isStyle()) {
            applyStyle(token);
            continue;
        }
        if (token.tag == MarkupTag::kLineBreak) {
            finishLine(i);
            continue;
        }
        if (token.tag == MarkupTag::kIcon) {
            loadIcon(token);
            // An icon wider than the pane stays alone on its line; wrapping it again would not
            // help.
            if (lineHasContent && line.width + token.width > paneWidth) {
                finishLine(i - 1);
            }
            line.width += token.width;
            lineHasContent = true;
            if (token.image != nullptr && token.image->height > line.ascent) {
                line.ascent = token.image->height;
            }
            continue;
        }
        // Colours and direction marks take no width; they matter when painting.
        if (token.isTag()) {
            continue;
        }
        // The space that separated this word from the last is not shown at the start of a line. In
        // right-to-left text the leading space belongs on the word's far side and is kept.
        if (!lineHasContent && !rightToLeft_ && token.text.starts_with(' ')) {
            token.text.erase(0, 1);
        }
        std::string word = token.text;
        while (!word.empty() && word.back() == ' ') word.pop_back();
        int ascent = 0;
        int descent = 0;
        standardExtent(ascent, descent);
        if (line.width + textWidth(word) > paneWidth) {
            if (lineHasContent) {
                // The word starts the next line.
                finishLine(i - 1);
                // Takes the same token again on the new line. That line is empty, so the word is
                // then placed or shortened, and the loop moves on.
                --i;
                continue;
            }
            token.text = truncated(word, paneWidth);
            token.truncated = true;
        }
        token.width = textWidth(token.text);
        line.width += token.width;
        line.characters += characterCount(token.text);
        growExtent(ascent, descent);
        lineHasContent = true;
        if (token.truncated) {
            finishLine(i);
        }
    }
    // Tags left after the last break still get a line: "a<br>" makes one line, "a<br></b>" makes
    // two.
    if (lineHasContent || line.firstToken < int(tokens_.size())) {
        finishLine(int(tokens_.size()) - 1);
    }
    // Shows all lines again, so an owner that limits the range must set it after the layout. With
    // no lines this is -1.
    lastLine = int(lines_.size()) - 1;
}

// Here y is the baseline, counted from the top of the pane. Left-to-right tokens advance x after
// drawing; right-to-left ones start at the line's right end and move x back before drawing.
void MarkupTextPane::paintLine(RasterCanvas& canvas, const MarkupLine& line, int y) {
    const int paneWidth = bounds_.right - bounds_.left + 1;
    int x = 0;
    if ((align & kAlignCentre) != 0) {
        x = (paneWidth - line.width) / 2;
    } else if ((align & kAlignRight) != 0) {
        x = paneWidth - line.width;
    }
    bool rightToLeftPlacement = rightToLeft_;
    if (rightToLeftPlacement) {
        x += line.width;
    }
    for (int i = line.firstToken; i <= line.lastToken && i < int(tokens_.size()); ++i) {
        MarkupToken& token = tokens_[size_t(i)];
        switch (token.tag) {
            case MarkupTag::kNone: {
                if (rightToLeftPlacement) x -= token.width;
                if (rightToLeft_) {
                    canvas.drawTextRightToLeft(token.text.c_str(), bounds_.left + x, bounds_.top + y);
                } else {
                    canvas.drawText(token.text.c_str(), bounds_.left + x, bounds_.top + y, false);
                }
                // Hit areas are relative to the pane, while drawing adds the pane's position. As
                // descent is zero or negative, subtracting it puts the bottom at or below the
                // baseline.
                token.hit = Rect{x, y - line.ascent, x + token.width, y - line.descent};
                if (!rightToLeftPlacement) x += token.width;
                break;
            }
            case MarkupTag::kRtlRunOn:
                // The rest of the line is placed from the left. When the tag opens its line,
                // stepping back by the full width lands on the line's left edge. The next line
                // starts from the right again.
                if (rightToLeftPlacement) {
                    rightToLeftPlacement = false;
                    x -= line.width;
                }
                break;
            case MarkupTag::kLineBreak:
                x = 0;
                break;
            case MarkupTag::kIcon: {
                if (rightToLeftPlacement) x -= token.width;
                if (token.image != nullptr) {
                    // The icon reaches two pixels below the baseline: with y 20 and height 16 it
                    // spans 6 to 22.
                    const int top = y - token.image->height + 2;
                    canvas.drawImage(*token.image, bounds_.left + x, bounds_.top + top);
                    token.hit = Rect{x, top, x + token.image->width, top + token.image->height};
                }
                if (!rightToLeftPlacement) x += token.width;
                break;
            }
            case MarkupTag::kFontOn:
                canvas.setStrokeColor(0xFF000000 | token.tagColour);
                break;
            case MarkupTag::kFontOff:
                // Returns to the pane's own colour, not to that of an enclosing font tag, as
                // colours are not stacked.
                canvas.setStrokeColor(colour);
                break;
            default:
                applyStyle(token);
                break;
        }
        useFont();
    }
}

void MarkupTextPane::paint(RasterCanvas& canvas) {
    if (lines_.empty() || canvas_ == nullptr) {
        return;
    }
    // Clamping keeps at least one line drawn, even when the requested range lies outside the text.
    const int first = std::clamp(firstLine, 0, int(lines_.size()) - 1);
    const int last = std::clamp(lastLine, first, int(lines_.size()) - 1);
    beginPass();
    // The styles and colours of the lines above the first one drawn.
    for (int i = 0; i < lines_[size_t(first)].firstToken && i < int(tokens_.size()); ++i) {
        const MarkupToken& token = tokens_[size_t(i)];
        if (token.tag == MarkupTag::kFontOn) canvas.setStrokeColor(0xFF000000 | token.tagColour);
        if (token.tag == MarkupTag::kFontOff) canvas.setStrokeColor(colour);
        applyStyle(token);
    }
    const int height = bounds_.bottom - bounds_.top + 1;
    // Starting one ascent down puts the top of the first line at the top of the pane.
    int y = lines_[size_t(first)].ascent;
    if ((align & kAlignBottom) != 0) {
        y += height - contentHeight();
    } else if ((align & kAlignMiddle) != 0) {
        y += (height - contentHeight()) >> 1;
    }
    for (int i = first; i <= last; ++i) {
        const MarkupLine& line = lines_[size_t(i)];
        paintLine(canvas, line, y);
        if (i + 1 <= last) {
            // From baseline to baseline: a descent of -3 and a next ascent of 12 move down by 15.
            y += -line.descent + lines_[size_t(i + 1)].ascent;
        }
    }
}

}  // namespace korvel
