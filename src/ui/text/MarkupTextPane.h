// A multi-line text in the toolkit's markup: words wrapped at spaces, bold
// and small-bold runs, colours, line breaks, inline contact icons and
// entities, with Hebrew and Arabic converted to display order and laid out
// from the right. Texts come from language tables and from data, so any
// UTF-8 text is accepted.
#pragma once

#include "ui/UIElement.h"
#include "ui/text/MarkupTokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class Font;

struct MarkupLine {
    int ascent = 0;
    int descent = 0;  // zero or negative
    int characters = 0;
    int width = 0;
    int firstToken = 0;
    int lastToken = -1;
    // The style in force at the end of the line.
    uint32_t colour = 0;
    int fontSize = 0;
    bool bold = false;
    bool boldIsPlain = false;
};

enum MarkupAlign : uint32_t {
    kAlignCentre = 4,
    kAlignRight = 8,
    kAlignBottom = 16,
    kAlignMiddle = 32,
};

class MarkupTextPane : public UIElement {
public:
    static constexpr int kDefaultPoints = 6;
    // Nested bold runs deeper than this are ignored, with their ends.
    static constexpr size_t kMaxStyleDepth = 32;
    static constexpr const char* kEllipsis = "...";

    MarkupTextPane();
    ~MarkupTextPane() override;

    // Null font: the canvas's regular face; size < 1: 6 points.
    void attachCanvas(RasterCanvas* canvas, Font* font, int size);
    void setText(const char* text);
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;
    // Lays the text out again after owners changed the font size or style mode.
    void relayout();
    int contentHeight() const;
    void clearLines();
    void resetStyle();

    const std::string& text() const { return text_; }
    const std::vector<MarkupToken>& tokens() const { return tokens_; }
    const std::vector<MarkupLine>& lines() const { return lines_; }
    bool isRightToLeft() const { return rightToLeft_; }
    // The style in force after the last layout or paint pass.
    int currentFontSize() const { return size_; }

    uint32_t align = 0;
    uint32_t colour = 0xFF000000;
    int fontSize;
    int firstLine = 0;
    int lastLine = 0;
    bool boldIsPlain = false;
    bool fixedAlign = false;

private:
    struct StyleEntry {
        MarkupTag opening;
        Font* font;
        int size;
    };

    bool canLayOut() const;
    void convertRightToLeft();
    void tokenize();
    void layout();
    // Restores the base font, size and colour and empties the style stack.
    void beginPass();
    void applyStyle(const MarkupToken& token);
    void boldOn(MarkupTag opening);
    bool boldOff(MarkupTag closing);
    void useFont();
    void standardExtent(int& ascent, int& descent);
    int textWidth(const std::string& text);
    // The longest start of the word that fits the width followed by "...";
    // at least one character.
    std::string truncated(const std::string& word, int width);
    void loadIcon(MarkupToken& token);
    void releaseIcons();
    void paintLine(RasterCanvas& canvas, const MarkupLine& line, int y);

    RasterCanvas* canvas_ = nullptr;
    Font* baseFont_ = nullptr;
    std::string text_;
    bool hasText_ = false;
    std::vector<MarkupToken> tokens_;
    std::vector<MarkupLine> lines_;
    bool rightToLeft_ = false;
    bool converted_ = false;
    int laidOutWidth_ = -1;

    // The style of the current layout or paint pass.
    Font* font_ = nullptr;
    int size_ = 0;
    bool bold_ = false;
    std::vector<StyleEntry> styles_;
    size_t ignoredOpenings_ = 0;
};

}  // namespace korvel
