/*
 * Turns text into lines of 16-bit units and rearranges lines of mixed direction for drawing.
 * Conversion produces the line that the later steps edit in place. Reordering first classifies the
 * units and then reverses runs; it asks the virtual character tests, so the same code acts
 * differently in each shaper. For right-to-left text, shape follows the conversion: it picks
 * letter forms while the letters are in reading order, then reorders, then localises. The shapers
 * have no fields, so one object can serve any number of lines.
 */
#include "core/text/TextShaper.h"

#include "core/containers/BitVector.h"
#include "core/text/RightToLeftText.h"
#include "core/text/TextFold.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr uint16_t kArabicComma = 0x060C;
constexpr uint16_t kLam = 0x0644;
constexpr uint16_t kAlef = 0x0627;
constexpr uint16_t kLamAlefIsolated = 0xFEFB;
constexpr uint16_t kLamAlefFinal = 0xFEFC;

// Units before the terminating 0.
size_t unitCount(const ShapedLine& line) {
    // A line without a 0 counts in full, so this also works before a terminator has been added.
    auto end = std::find(line.begin(), line.end(), uint16_t{0});
    return static_cast<size_t>(end - line.begin());
}

// Cuts the line to count units and its terminating 0.
void terminate(ShapedLine& line, size_t count) {
    line.resize(count);
    line.push_back(0);
}

bool matchesAscii(const ShapedLine& line, size_t at, std::string_view text) {
    if (at + text.size() > line.size()) {
        return false;
    }
    for (size_t k = 0; k < text.size(); ++k) {
        if (line[at + k] != static_cast<uint8_t>(text[k])) {
            return false;
        }
    }
    return true;
}

// last is inclusive, hence the + 1 for the half-open range that std::reverse takes.
void reverseRange(ShapedLine& line, size_t first, size_t last) {
    std::reverse(line.begin() + static_cast<std::ptrdiff_t>(first),
                 line.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

// A pending run of units [first, last].
struct Run {
    bool open = false;
    size_t first = 0;
    size_t last = 0;

    void start(size_t i) {
        open = true;
        first = last = i;
    }
    void clear() { open = false; }
    // Reverses the run when its last unit lies at least minSpan places after
    // its first, and clears it.
    void flush(ShapedLine& line, size_t minSpan) {
        if (open && last >= first + minSpan) {
            reverseRange(line, first, last);
        }
        open = false;
    }
};

}  // namespace

bool TextShaper::isArabic(uint16_t ch) const {
    return ch >= 0x0600 && ch < 0x0700;
}

bool TextShaper::isArabicPresentationForm(uint16_t ch) const {
    return (ch >= 0xFB50 && ch < 0xFE00) || (ch >= 0xFE70 && ch < 0xFF00);
}

bool TextShaper::isHebrew(uint16_t ch) const {
    return ch >= 0x0590 && ch < 0x0600;
}

// The flags are only raised, so a caller has to set them to false first; left alone, they gather
// the result over several lines.
void TextShaper::toUtf16(std::string_view text, ShapedLine& line, bool& hasArabic, bool& hasHebrew) const {
    line.clear();
    for (size_t offset = 0; offset < text.size();) {
        // The loop relies on decodeShaperChar to move offset on; nothing else here does.
        uint16_t ch = decodeShaperChar(text, offset);
        if (ch == 0) {
            break;
        }
        if (ch >= 0x0590 && ch <= 0x05FD) {
            hasHebrew = true;
        } else if (ch >= 0x05FE && ch <= 0x06FD) {
            hasArabic = true;
        }
        line.push_back(ch);
    }
    line.push_back(0);
}

std::optional<std::string> TextShaper::toUtf8(const ShapedLine& line) const {
    std::string text;
    // A 16-bit unit takes at most three bytes in UTF-8.
    text.reserve(3 * line.size() + 1);
    for (size_t i = 0, count = unitCount(line); i < count; ++i) {
        auto encoded = encodeUtf8Char(line[i]);
        if (!encoded) {
            // One unit that cannot be encoded, such as 0xFFFF, gives up the whole text instead of
            // leaving a gap in it.
            return std::nullopt;
        }
        text += *encoded;
    }
    return text;
}

bool TextShaper::isDigit(uint16_t ch) const {
    return ch >= '0' && ch <= '9';
}

bool TextShaper::isBreakChar(uint16_t ch) const {
    return ch == 0x00AD || ch == '-' || ch == '\'' || ch == '(' || ch == ')' || isArabic(ch) ||
           isArabicPresentationForm(ch) || isHebrew(ch);
}

// With no delimiters, reorder in this base class ends a plain run only at markup, a full stop or a
// comma.
bool TextShaper::isWordDelimiter(uint16_t) const {
    return false;
}

void TextShaper::reorder(ShapedLine& line, bool removeMarkup) const {
    const size_t length = unitCount(line);
    if (length == line.size()) {
        // The second pass reads line[i + 1] even for the last unit, so a terminator has to be
        // there.
        line.push_back(0);
    }
    BitVector markup, marked, plain;
    markup.resize(length);
    marked.resize(length);
    plain.resize(length);

    // Classify every unit: markup, inside a marked run, or plain text.
    bool inTag = false, inRun = false, runOpen = false;
    int endTags = 0;
    for (size_t i = 0; i < length; ++i) {
        uint16_t ch = line[i];
        if (!inTag && ch == '<') {
            // A '<' without a later '>' is ordinary text; without this check the rest of the line
            // would be taken for a tag.
            bool closed = std::find(line.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    line.begin() + static_cast<std::ptrdiff_t>(length),
                                    uint16_t{'>'}) != line.begin() + static_cast<std::ptrdiff_t>(length);
            if (closed) {
                inTag = true;
                inRun = runOpen;
                // Only the start of the tag is matched, so "<mrac" followed by anything up to the
                // '>' opens a run.
                if (i + 4 < length && matchesAscii(line, i + 1, "mrac")) {
                    runOpen = inRun = true;
                }
            }
        }
        if (inTag) {
            if (ch == '>') {
                inTag = false;
                // At the '>' of "</mrac>" the five units before it are "/mrac"; the units after it
                // are plain again.
                if (inRun && i >= 5 && matchesAscii(line, i - 5, "/mrac")) {
                    runOpen = inRun = false;
                }
            } else if (ch == '<' && i + 1 < length && line[i + 1] == '/') {
                // Counts end tags of any name; the removal at the end needs at least one.
                ++endTags;
            }
            markup.set(i);
        } else if (inRun) {
            // Inside a marked run, full stops and commas belong to the run and parentheses are not
            // mirrored.
            marked.set(i);
        } else if (ch != '.' && ch != ',') {
            // Full stops and commas do not get here and receive no bit, so the second pass closes
            // the pending run at them as it does at markup.
            if (ch == '(') {
                line[i] = ')';
            } else if (ch == ')') {
                line[i] = '(';
            }
            plain.set(i);
        }
    }

    // Reverse the left-to-right runs and the marked runs in place.
    Run plainRun, markedRun;
    for (size_t i = 0; i < length; ++i) {
        uint16_t ch = line[i];
        uint16_t next = line[i + 1];  // the terminating 0 at the end
        if (plain.test(i)) {
            // A break character neither starts nor extends a run, but an open run continues across
            // it: in the right-to-left shaper "ab-cd" is reversed as one piece to "dc-ba".
            if (isBreakChar(ch)) {
                continue;
            }
            if (!plainRun.open) {
                // Keeps blanks ahead of a word out of the run.
                if (isWordDelimiter(ch)) {
                    continue;
                }
                plainRun.start(i);
            } else {
                plainRun.last = i;
            }
            // The run ends with the last unit of a word, so the right-to-left shaper turns "12 km"
            // into "21 mk", and each word reads properly when laid out from the right.
            if (!isWordDelimiter(ch) && isWordDelimiter(next) && next != '.' && next != '_') {
                bool loneDigit = plainRun.first == plainRun.last && isDigit(ch) && i > 0 && !isDigit(line[i - 1]);
                if (loneDigit) {
                    // A digit standing alone after other text is dropped; otherwise its run would
                    // stay open and take in the following word.
                    plainRun.clear();
                } else if (plainRun.last > plainRun.first) {
                    // Not reached for a single letter: its run stays open and is reversed together
                    // with what follows, so "a bc" becomes "cb a".
                    plainRun.flush(line, 1);
                }
            }
        } else if (marked.test(i)) {
            if (!markedRun.open) {
                markedRun.start(i);
            }
            markedRun.last = i;
            // A two-unit marked run is reversed too: a two-digit number must
            // read in its order.
            if (i + 1 >= length || !marked.test(i + 1)) {
                markedRun.flush(line, 1);
            }
        } else {
            // Before markup, a run of two units is a letter and the blank
            // before the tag and keeps its order.
            plainRun.flush(line, 2);
            markedRun.clear();
        }
    }

    // Each reversal stays between two tags, so the markup bits still fit their positions here
    // although the text around them has moved.
    if (removeMarkup && endTags > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < length; ++i) {
            if (!markup.test(i)) {
                line[kept++] = line[i];
            }
        }
        terminate(line, kept);
    }
}

void TextShaper::collapseSpaces(ShapedLine& line) const {
    size_t kept = 0;
    for (size_t i = 0, count = unitCount(line); i < count; ++i) {
        // Comparing with the last unit kept reduces any number of adjacent spaces to one.
        if (line[i] == ' ' && kept > 0 && line[kept - 1] == ' ') {
            continue;
        }
        line[kept++] = line[i];
    }
    terminate(line, kept);
}

std::optional<std::string> TextShaper::encodeUtf8Char(uint16_t ch) const {
    return utf8FromCodePoint(ch);
}

bool LatinTextShaper::isWordDelimiter(uint16_t ch) const {
    switch (ch) {
        case 0:
        case ' ':
        case '.':
        case ',':
        case '?':
        case ':':
        case 0x2013:
        case '"':
        case ';':
        case '/':
            return true;
        default:
            return false;
    }
}

bool RightToLeftTextShaper::isDigit(uint16_t ch) const {
    return TextShaper::isDigit(ch) || (ch >= 0x0660 && ch <= 0x0669) || (ch >= 0x06F0 && ch <= 0x06F9);
}

bool RightToLeftTextShaper::isBreakChar(uint16_t ch) const {
    // These digits lie in the Arabic block but are written left to right, so they have to take
    // part in the runs that reorder reverses.
    if (ch >= 0x0660 && ch <= 0x0669) {
        return false;
    }
    return TextShaper::isBreakChar(ch);
}

bool RightToLeftTextShaper::isWordDelimiter(uint16_t ch) const {
    switch (ch) {
        // Counting the terminator as a delimiter lets reorder close and reverse a word that ends
        // the line.
        case 0:
        case ' ':
        case '.':
        case ',':
        case kArabicComma:
        case ':':
        case 0x200C:
        case 0x2019:
        // reorder tests break characters first, so there a parenthesis matters only as the unit
        // after a word, where it ends the run.
        case '(':
        case ')':
            return true;
        default:
            return false;
    }
}

bool RightToLeftTextShaper::joinsNext(uint16_t ch) const {
    switch (ch) {
        case 0:
        case ' ':
        case ',':
        case kArabicComma:
        case 0x0622:
        case 0x0627:
        case 0x062F:
        case 0x0630:
        case 0x0631:
        case 0x0632:
        case 0x0648:
        case 0x0698:
            return false;
        default:
            // Calls this class's wider isDigit, so Arabic-Indic digits do not join either.
            return !isDigit(ch);
    }
}

void RightToLeftTextShaper::shape(ShapedLine& line, bool removeMarkup, bool localDigits) const {
    // The copy keeps the original letters available as neighbours while their forms overwrite the
    // line.
    const ShapedLine input(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(unitCount(line)));
    auto at = [&input](size_t i) { return i < input.size() ? input[i] : uint16_t{0}; };
    size_t written = 0;
    uint16_t p = 0;
    bool broken = false;
    for (size_t i = 0; i < input.size(); ++i) {
        uint16_t ch = input[i];
        uint16_t n = at(i + 1);
        if (ch == kLam && n == kAlef) {
            // Two letters become one unit, so written can fall behind i but never runs ahead of
            // it. The ligature is isolated at the start, after a blank or after a break in
            // joining, and final otherwise.
            line[written++] = (p == 0 || p == ' ' || broken) ? kLamAlefIsolated : kLamAlefFinal;
            ++i;
            // The alef counts as the previous letter for what follows, and it never joins onward.
            p = kAlef;
            continue;
        }
        // 0x0701 belongs to the last of the table's 0x102 rows, so the index stays inside it.
        const ArabicForms* forms = ch >= 0x0600 && ch <= 0x0701 ? &kArabicFormTable[ch - 0x0600] : nullptr;
        uint16_t form = ch;
        if (forms) {
            // The first matching case wins, so the order of the tests matters. Three U+0628 in a
            // row come out initial, medial and final, while a single one alone on the line comes
            // out isolated.
            if (isDigit(n)) {
                form = joinsNext(p) ? forms->final : forms->isolated;
            } else if (broken) {
                form = isWordDelimiter(n) ? forms->isolated : forms->initial;
            } else if ((p != 0 && !isArabic(n) && !joinsNext(p)) || (p == 0 && n == 0) ||
                       (n == kArabicComma && !joinsNext(p))) {
                form = forms->isolated;
            } else if (!isArabic(p) || (isArabic(n) && !joinsNext(p))) {
                form = forms->initial;
            } else if (n == kArabicComma || (p != 0 && !isArabic(n) && joinsNext(p))) {
                form = forms->final;
            } else {
                form = forms->medial;
            }
        }
        // Carried over to the next unit: set after a hyphen, and after a unit that does not join
        // onward unless a delimiter follows, so that the next letter starts afresh.
        broken = (!joinsNext(ch) && !isWordDelimiter(n)) || ch == '-';
        line[written++] = form;
        p = ch;
    }
    terminate(line, written);
    // Runs after shaping, which needs the neighbours in reading order, and before the commas
    // change, because a pending run is closed at ',' but continues across the Arabic comma, a
    // break character.
    reorder(line, removeMarkup);
    if (localDigits) {
        localizeDigits(line, true);
    } else {
        localizeCommas(line);
    }
}

void RightToLeftTextShaper::localizeDigits(ShapedLine& line, bool commas) const {
    for (uint16_t& ch : line) {
        if (ch >= '0' && ch <= '9') {
            // The ten digits are consecutive in both ranges: '7' becomes 0x0667.
            ch = static_cast<uint16_t>(0x0660 + (ch - '0'));
        } else if (commas && ch == ',') {
            ch = kArabicComma;
        }
    }
}

void RightToLeftTextShaper::localizeCommas(ShapedLine& line) const {
    std::replace(line.begin(), line.end(), uint16_t{','}, kArabicComma);
}

}  // namespace korvel
