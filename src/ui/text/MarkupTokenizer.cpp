/*
 * Splits markup into a flat list of tag and word tokens in one pass over the bytes, and converts
 * entities to characters and back. Words keep their separators, so spacing survives the split.
 * Entities are not touched while splitting: callers replace them in the finished words, or
 * beforehand with placeholders that cannot form a tag and are restored later.
 */
#include "ui/text/MarkupTokenizer.h"

#include <array>
#include <utility>

namespace korvel {
namespace {

constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// A prefix with its closing bracket matches that exact tag, so "<b>" does not catch "<br>".
// "<font" is left open because attributes follow it.
struct TagName {
    std::string_view prefix;
    MarkupTag tag;
};

// Compared by their leading characters, in this order.
constexpr std::array<TagName, 26> kTags = {{
    {"<b>", MarkupTag::kBoldOn},       {"<u>", MarkupTag::kBoldOn},         {"<U>", MarkupTag::kBoldOn},
    {"</b>", MarkupTag::kBoldOff},     {"</u>", MarkupTag::kBoldOff},       {"</U>", MarkupTag::kBoldOff},
    {"<sb>", MarkupTag::kSmallBoldOn}, {"</sb>", MarkupTag::kSmallBoldOff}, {"<i>", MarkupTag::kItalic},
    {"</i>", MarkupTag::kItalic},      {"<br>", MarkupTag::kLineBreak},     {"<BR>", MarkupTag::kLineBreak},
    {"<br/>", MarkupTag::kLineBreak},  {"<br />", MarkupTag::kLineBreak},   {"<pbr>", MarkupTag::kLineBreak},
    {"<p>", MarkupTag::kLineBreak},    {"<font", MarkupTag::kFontOn},       {"</font>", MarkupTag::kFontOff},
    {"<Tphone>", MarkupTag::kIcon},    {"<Tfax>", MarkupTag::kIcon},        {"<Tweb>", MarkupTag::kIcon},
    {"<Temail>", MarkupTag::kIcon},    {"<irtl>", MarkupTag::kRtlRunOn},    {"</irtl>", MarkupTag::kRtlRunOff},
    {"<mrac>", MarkupTag::kMarkerOn},  {"</mrac>", MarkupTag::kMarkerOff},
}};

// Called for icon tags only, so the last return stands for "<Temail>". A new icon tag needs its
// own line here or it shows the mail icon.
const char* iconFor(std::string_view tag) {
    if (tag.starts_with("<Tphone>")) return "mobilephone1";
    if (tag.starts_with("<Tfax>")) return "fax";
    if (tag.starts_with("<Tweb>")) return "earth2";
    return "mail";
}

// Any other character counts as 0, so a malformed colour still gives a value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// A "<" at the end of the text or before a space or digit is plain text, as in "a < b". The
// position must lie inside the text.
bool startsTag(std::string_view text, size_t at) {
    if (text[at] != '<' || at + 1 >= text.size()) {
        return false;
    }
    const char next = text[at + 1];
    return (next >= 'A' && next <= 'z') || next == '/';
}

// A separator at `at`: its length in bytes, else 0.
size_t separatorAt(std::string_view text, size_t at) {
    if (text[at] == ' ') {
        return 1;
    }
    // A zero-width space takes three bytes and lets a line break where no space is visible.
    return text.substr(at).starts_with(kZeroWidthSpace) ? kZeroWidthSpace.size() : 0;
}

// The bytes from pendingStart_ to the current position are the word being gathered. "ab  cd <b>x"
// gives "ab ", " cd ", the tag and "x". The text is only viewed and must outlive the run, while
// the tokens own copies.
class Tokenizer {
public:
    Tokenizer(std::string_view text, bool rightToLeft) : text_(text), rightToLeft_(rightToLeft) {}

    std::vector<MarkupToken> run() {
        size_t at = 0;
        while (at < text_.size()) {
            if (startsTag(text_, at)) {
                const size_t close = text_.find('>', at);
                // Without a closing bracket the "<" falls through and becomes part of a word.
                if (close != std::string_view::npos) {
                    flushWord(pendingStart_, at);
                    addTag(text_.substr(at, close - at + 1));
                    at = close + 1;
                    pendingStart_ = at;
                    continue;
                }
            }
            if (const size_t separator = separatorAt(text_, at)) {
                at += separator;
                // A lone separator stays pending and joins the next word.
                if (at - pendingStart_ > separator) {
                    // The separator is flushed with its word, so a line can break after it.
                    flushWord(pendingStart_, at, separator);
                    pendingStart_ = at;
                }
                continue;
            }
            ++at;
        }
        flushWord(pendingStart_, text_.size());
        // Hands over the list, so an instance serves for one run.
        return std::move(tokens_);
    }

private:
    void addTag(std::string_view tag) {
        MarkupToken token;
        token.text = std::string(tag);
        token.tag = classifyTag(tag);
        if (token.tag == MarkupTag::kIcon) {
            token.iconName = iconFor(tag);
        } else if (token.tag == MarkupTag::kFontOn) {
            token.tagColour = fontTagColour(tag);
        } else if (token.tag == MarkupTag::kFontOff) {
            token.tagColour = 0xFF000000;
        }
        // Set anew at each tag, so the run lasts until the next tag, whichever that is.
        leftToRightRun_ = rightToLeft_ && token.tag == MarkupTag::kRtlRunOn;
        tokens_.push_back(std::move(token));
    }

    // The word from start to end; `separator` bytes of it end it.
    void flushWord(size_t start, size_t end, size_t separator = 0) {
        // Nothing lies between two adjacent tags, or between a tag and the end of the text.
        if (end <= start) {
            return;
        }
        MarkupToken token;
        const std::string_view word = text_.substr(start, end - start);
        // These words are placed from right to left, so the gap has to be on the left of the word:
        // "ab " becomes " ab". A zero-width space turns into a plain space here.
        if (rightToLeft_ && !leftToRightRun_ && separator > 0) {
            token.text = " " + std::string(word.substr(0, word.size() - separator));
        } else {
            token.text = std::string(word);
        }
        tokens_.push_back(std::move(token));
    }

    std::string_view text_;
    bool rightToLeft_;
    bool leftToRightRun_ = false;
    size_t pendingStart_ = 0;
    std::vector<MarkupToken> tokens_;
};

// U+E000 to U+E003.
constexpr std::string_view kLessPlaceholder = "\xEE\x80\x80";
constexpr std::string_view kGreaterPlaceholder = "\xEE\x80\x81";
constexpr std::string_view kAmpersandPlaceholder = "\xEE\x80\x82";
constexpr std::string_view kSpacePlaceholder = "\xEE\x80\x83";

// Replaced text is not searched again, so a replacement may contain the pattern. The pattern must
// not be empty, or the search would never advance.
std::string replaceEach(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + pattern.size();
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

// The first matching prefix wins. Case matters, which is why some tags are listed in both cases.
MarkupTag classifyTag(std::string_view tag) {
    for (const TagName& name : kTags) {
        if (tag.starts_with(name.prefix)) {
            return name.tag;
        }
    }
    return MarkupTag::kUnknown;
}

uint32_t fontTagColour(std::string_view tag) {
    // The length of <font color="# so <font color="#FF8000"> gives 0xFF8000. The position is
    // fixed, not searched for. Digits missing from a short tag count as 0, and the top byte stays
    // 0.
    constexpr size_t kFirstDigit = 14;
    uint32_t colour = 0;
    for (size_t i = kFirstDigit; i < kFirstDigit + 6; ++i) {
        colour = colour << 4 | uint32_t(i < tag.size() ? hexDigit(tag[i]) : 0);
    }
    return colour;
}

std::vector<MarkupToken> tokenizeMarkup(std::string_view text, bool rightToLeft) {
    return Tokenizer(text, rightToLeft).run();
}

// With placeholders, the characters that could form tags, entities or word breaks are held back
// until restoreEntityPlaceholders.
std::string replaceMarkupEntities(std::string_view text, bool placeholders) {
    const std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&lt;", placeholders ? kLessPlaceholder : "<"},
        {"&gt;", placeholders ? kGreaterPlaceholder : ">"},
        {"&euro;", "\xE2\x82\xAC"},
        {"&nbsp;", placeholders ? kSpacePlaceholder : " "},
        {"&quot;", "\""},
        {"&cent;", "\xC2\xA2"},
        {"&pound;", "\xC2\xA3"},
        {"&yen;", "\xC2\xA5"},
        {"&sect;", "\xC2\xA7"},
        {"&copy;", "\xC2\xA9"},
        {"&reg;", "\xC2\xAE"},
        {"&trade;", "\xE2\x84\xA2"},
        {"&amp;", placeholders ? kAmpersandPlaceholder : "&"},
    };
    std::string out(text);
    if (out.find('&') == std::string::npos) {
        return out;
    }
    // The ampersand comes last, so "&amp;lt;" ends as the visible text "&lt;" and is not resolved
    // a second time to "<".
    for (const auto& [entity, replacement] : kEntities) {
        out = replaceEach(out, entity, replacement);
    }
    return out;
}

std::string restoreEntityPlaceholders(std::string_view text) {
    std::string out(text);
    // All four placeholders start with this byte, so most texts skip the replacements. Other
    // characters can share it and pass through unchanged.
    if (out.find('\xEE') == std::string::npos) {
        return out;
    }
    out = replaceEach(out, kLessPlaceholder, "<");
    out = replaceEach(out, kGreaterPlaceholder, ">");
    out = replaceEach(out, kAmpersandPlaceholder, "&");
    return replaceEach(out, kSpacePlaceholder, " ");
}

// Makes plain text show literally when used as markup: "a<b&c" becomes "a&lt;b&amp;c". Going
// through the input once keeps the added ampersands from being escaped again.
std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace korvel
