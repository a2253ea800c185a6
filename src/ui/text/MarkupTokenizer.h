// The small markup language of the text panes: words, tags for bold and
// small-bold runs, colours, line breaks, inline contact icons and runs of
// the other writing direction, and HTML character entities. Any UTF-8
// text is accepted: what is not understood is kept as text or swallowed.
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class Image;

enum class MarkupTag : uint8_t {
    kNone,  // a word, not a tag
    kUnknown,
    kBoldOn,
    kBoldOff,
    kSmallBoldOn,
    kSmallBoldOff,
    kItalic,
    kLineBreak,
    kFontOn,
    kFontOff,
    kIcon,
    kRtlRunOn,
    kRtlRunOff,
    kMarkerOn,
    kMarkerOff,
};

struct MarkupToken {
    // The word with its separator, or the whole tag with its brackets.
    std::string text;
    MarkupTag tag = MarkupTag::kNone;
    int width = 0;
    // Relative to the pane; written when the token is drawn.
    Rect hit;
    bool truncated = false;
    // Icon tags: the icon's name without its size, then "size/name" once laid out.
    std::string iconName;
    const Image* image = nullptr;
    // Font tags: 0x00RRGGBB.
    uint32_t tagColour = 0;

    bool isTag() const { return tag != MarkupTag::kNone; }
    bool isStyle() const {
        return tag == MarkupTag::kBoldOn || tag == MarkupTag::kBoldOff || tag == MarkupTag::kSmallBoldOn ||
               tag == MarkupTag::kSmallBoldOff;
    }
};

// Cuts the text (with characters 7 to 10 already removed) into words and
// tags. In right-to-left text, words outside an "<irtl>" run begin with
// their separating space instead of ending with it. A "<" without a ">"
// after it is text.
std::vector<MarkupToken> tokenizeMarkup(std::string_view text, bool rightToLeft);

// What a tag does; kUnknown for tags that have no effect.
MarkupTag classifyTag(std::string_view tag);

// The colour of a font tag: the six characters from position 14 (after
// `<font color="#`) as hexadecimal, other or missing characters counting 0.
uint32_t fontTagColour(std::string_view tag);

// Replaces the character entities, each in one pass and in a fixed order,
// "&amp;" last, so that "&amp;lt;" shows "&lt;". With placeholders, "<",
// ">", "&" and the space of "&nbsp;" come out as private-use characters
// that neither start tags nor separate words, so the entities of a whole
// text can be replaced before it is reordered for right-to-left display.
std::string replaceMarkupEntities(std::string_view text, bool placeholders = false);
// Turns the placeholders back into the characters they stand for.
std::string restoreEntityPlaceholders(std::string_view text);

// Makes a text from data (a name, an address, a web text) show as it is
// inside markup: "&", "<" and ">" become entities.
std::string escapeMarkup(std::string_view text);

}  // namespace korvel
