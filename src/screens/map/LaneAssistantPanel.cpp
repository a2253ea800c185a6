/*
 * Turns the lane sets of a junction into signpost columns and paints them. An update chooses the
 * detailed form (two columns with signs and lane arrows) or the simplified one (a single row for
 * the route's set), and buildColumn then fits, places and colours the signs. Exit signs are moved
 * or marked last, because that needs the finished boxes. Painting uses the stored columns, so a
 * change of lane data, boxes or form shows only after another update. Columns and elements point
 * into the caller's lane data and do not copy it.
 */
#include "screens/map/LaneAssistantPanel.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "mapdata/ShieldLibrary.h"
#include "navigation/guidance/SignpostTexts.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/text/UiFonts.h"
#include "ui/text/Utf8Characters.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kShieldFill = 0xFF1C64B4;
constexpr uint32_t kGreenSignFill = 0xFF006F53;
constexpr int kInnerMarginX = 5;
constexpr int kInnerMarginY = 3;
// Left 0 with top -1 stands for a box that was not given; the right and bottom edges are not
// looked at.
bool isUnsetBox(const Rect& r) {
    return r.left == 0 && r.top == -1;
}

// Rounds, then clears the lowest bit: 4.6 becomes 5 and then 4, while 0.8 becomes 1, then 0, and
// is raised to 2.
int evenAtLeastTwo(double value) {
    return std::max(2, static_cast<int>(std::lround(value)) & ~1);
}

// Pixels per point on the screen.
double uiScale(RasterCanvas& canvas) {
    // Dividing by 12.0 keeps the fraction: 25 pixels for twelve points give a scale of about 2.08.
    return uiPointsToPixels(&canvas, 12) / 12.0;
}

// The face can come back at another size than asked for, so each use fetches it here again instead
// of relying on the size an earlier call left.
Font* faceAt(RasterCanvas& canvas, int pixelSize) {
    Font* font = regularFace(&canvas, std::max(pixelSize, 1));
    if (font != nullptr && font->face() != nullptr && font->pixelSize() != pixelSize) font->setPixelSize(pixelSize);
    return font;
}

int widthOf(RasterCanvas& canvas, const std::string& text, int pixelSize) {
    Font* font = faceAt(canvas, pixelSize);
    return font != nullptr ? font->textWidth(text.c_str(), false, true) : 0;
}

}  // namespace

// The sizes of one layout pass.
struct LaneAssistantPanel::Layout {
    bool detailed = true;
    int gap = 2;
    int columnWidth = 0;
    int shieldRow = 0, textRow = 0, arrowRow = 0;
    int shieldPixel = 0, textPixel = 0;
    // The number of text lines the text row holds and the height of each; buildColumn uses up one
    // line per text in the detailed form.
    int lines = 0, lineHeight = 0;
};

LaneAssistantPanel::LaneAssistantPanel() = default;

LaneAssistantPanel::~LaneAssistantPanel() = default;

// The weights add up to 60 percent and 51 is added, so the grey stays between 51 (from black) and
// 202 (from white: 45 + 91 + 15 + 51). The alpha of the input is dropped and the result is opaque.
uint32_t LaneAssistantPanel::dimColour(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    const uint32_t grey = (r * 18 / 100 + g * 36 / 100 + b * 6 / 100 + 51) & 0xFF;
    return 0xFF000000u | (grey << 16) | (grey << 8) | grey;
}

// The lane data and the boxes stay, so update can build again from them. The texts are reset to no
// value, which differs from the empty strings offerText creates.
void LaneAssistantPanel::clear() {
    columns_.clear();
    signText_.reset();
    shieldText_.reset();
    roadText_.reset();
    compassText_.reset();
}

// Only stores the boxes; the columns keep their old places until the next update.
void LaneAssistantPanel::setLayoutBoxes(const Rect& detailed, const Rect& simplified) {
    detailedBox_ = detailed;
    simplifiedBox_ = simplified;
}

// Used by the simplified form alone, which paints nothing until a gradient is set.
void LaneAssistantPanel::setBackgroundGradient(uint32_t from, uint32_t to) {
    gradient_ = std::make_pair(from, to);
}

// Keeps the pointer, and the columns point on into its sets and records, so the data must stay
// alive and unchanged until other data or null is set here. Null empties the panel and answers
// false.
bool LaneAssistantPanel::setLaneInfo(const LaneInfo* info) {
    info_ = info;
    update(false);
    return !columns_.empty();
}

void LaneAssistantPanel::update(bool forceSimplified) {
    clear();
    forcedSimplified_ = forceSimplified;
    RasterCanvas* canvas = stackCanvas();
    if (canvas == nullptr || info_ == nullptr || info_->sets == nullptr || info_->sets->empty() ||
        (isUnsetBox(detailedBox_) && isUnsetBox(simplifiedBox_))) {
        return;
    }
    const size_t sets = info_->sets->size();
    // The detailed form is left for exactly two sets, and only when neither the caller nor
    // simplifiedChosen asks for the simplified one.
    bool simplified = simplifiedChosen || sets == 1 || forceSimplified || sets > 2;
    if (!simplified) {
        mode_ = kDetailed;
        const bool shown = layoutDetailed(*canvas);
        // If only one of the two sets gave a column, the simplified form takes over; if none did,
        // the panel stays empty. Clearing first also removes the texts the failed attempt had
        // offered.
        if (columns_.size() == 1) {
            clear();
            simplified = true;
        } else if (!shown) {
            clear();
            return;
        }
    }
    if (simplified) {
        mode_ = kSimplified;
        if (!layoutSimplified(*canvas)) clear();
    }
    if (columns_.empty()) return;
    // Needs the final boxes and the full number of columns, so it comes after either layout.
    placeExitElements();
    // The panel covers the box of the form it shows, where its owner places it.
    setBounds(mode_ == kDetailed ? detailedBox_ : simplifiedBox_);
}

// Ids without a name leave no stray separator: "A", "" and "B" joined by " / " give "A / B".
// Without a name lookup the result is empty, and the callers then build no element.
std::string LaneAssistantPanel::joinNames(const std::vector<uint32_t>& ids, const char* separator) const {
    std::string text;
    if (!info_->nameOf) return text;
    for (uint32_t id : ids) {
        const std::string name = info_->nameOf(id);
        if (name.empty()) continue;
        if (!text.empty()) text += separator;
        text += name;
    }
    return text;
}

bool LaneAssistantPanel::layoutDetailed(RasterCanvas& canvas) {
    const Rect& box = detailedBox_;
    if (isUnsetBox(box)) return false;
    const LaneSetRecords& sets = *info_->sets;
    const double s = uiScale(canvas);
    Layout layout;
    layout.gap = evenAtLeastTwo(s);
    const int columnGap = evenAtLeastTwo(1.5 * s);
    const int n = static_cast<int>(sets.size());
    // The division's remainder goes to the last column, which always ends at the box's right edge:
    // 401 pixels with a gap of 2 give 199, so the columns span 0 to 198 and 201 to 400.
    layout.columnWidth = (box.right - box.left + 1 - (n - 1) * columnGap) / n;
    // The 13 pixels kept back here return in the column's bottom edge (the rows plus 12, both ends
    // included), so a column never grows past the box.
    const int h = box.bottom - box.top + 1 - 13;
    const bool landscape = canvas.width() > canvas.height();
    const bool copyFree =
        std::any_of(sets.begin(), sets.end(), [](const auto& set) { return set->copyFreeList2Records > 0; });
    const bool anyShield =
        std::any_of(sets.begin(), sets.end(), [](const auto& set) { return set->shieldRecords > 0; });
    // In each case the shield and text shares add up to 65 percent, which leaves the 35 of the
    // arrow row; a change to one share has to be balanced in the other.
    int shieldPercent = 30, textPercent = 35;
    shieldFontPercent_ = 90;
    if (copyFree) {
        shieldPercent = 40;
        textPercent = 25;
        shieldFontPercent_ = 60;
    } else if (!landscape) {
        shieldPercent = 25;
        textPercent = 40;
    }
    // Without any shield the row falls away and the columns become shorter; the other rows do not
    // grow into it.
    layout.shieldRow = anyShield ? h * shieldPercent / 100 : 0;
    layout.textRow = h * textPercent / 100;
    layout.arrowRow = h * 35 / 100;
    layout.shieldPixel = layout.shieldRow * shieldFontPercent_ / 100;
    const int p = std::max(canvas.pointsToPixels(7), 1);
    const int H = std::max(layout.textRow, 1);
    const int L = landscape ? 2 : 3;
    // Takes the 7-point size p if fewer than L lines of it fit, else the size that gives L lines.
    // In landscape, a row of 35 with p = 20 keeps 20 and one line; with p = 14 it takes 35 / 2 =
    // 17 and two lines. If p fills the whole row, 70 percent of the row is used.
    layout.textPixel = p >= H ? H * 70 / 100 : (H / p < L ? p : H / L);
    // A very low row can round down to 0, and the size divides the row on the next line.
    layout.textPixel = std::max(layout.textPixel, 1);
    layout.lines = H / layout.textPixel;
    layout.lineHeight = layout.lines > 0 ? H / layout.lines : 0;
    lineWidth_ = 2;

    int left = box.left;
    for (int i = 0; i < n; ++i) {
        Column column;
        column.set = sets[size_t(i)].get();
        column.box = {left, box.top, i + 1 == n ? box.right : left + layout.columnWidth - 1,
                      box.top + layout.shieldRow + layout.textRow + layout.arrowRow + 12};
        // Moves on even when the set gives no column, so the place of the next one does not depend
        // on it.
        left += layout.columnWidth + columnGap;
        if (buildColumn(column, layout, canvas)) {
            // Colours come before the lanes, because buildLanes takes the column's outline as the
            // colour of the active arrows.
            colourColumn(column);
            buildLanes(column, layout);
            columns_.push_back(std::move(column));
        }
    }
    return !columns_.empty();
}

bool LaneAssistantPanel::layoutSimplified(RasterCanvas& canvas) {
    const Rect& box = simplifiedBox_;
    if (isUnsetBox(box)) return false;
    // One row has room for one set: the first that the route uses. Without such a set there is no
    // simplified form.
    const auto used =
        std::find_if(info_->sets->begin(), info_->sets->end(), [](const auto& set) { return set->usedByRoute; });
    if (used == info_->sets->end()) return false;
    Layout layout;
    layout.detailed = false;
    layout.gap = evenAtLeastTwo(2 * uiScale(canvas));
    layout.columnWidth = box.right - box.left + 1;
    const int height = box.bottom - box.top + 1;
    // Shields and texts share one row and so one size: a box 40 high gives 28 pixels.
    layout.shieldPixel = layout.textPixel = std::max(height * 70 / 100, 1);
    layout.textRow = height;
    layout.lineHeight = height;
    layout.lines = 1;
    lineWidth_ = 1;
    Column column;
    column.set = used->get();
    column.box = box;
    if (!buildColumn(column, layout, canvas)) return false;
    columns_.push_back(std::move(column));
    return true;
}

// Chooses the signs that fit the column, in order of position, then places and colours them.
// Answers false when the set has no arrows or no sign fits, and the caller then drops the column.
bool LaneAssistantPanel::buildColumn(Column& column, Layout& layout, RasterCanvas& canvas) {
    const LaneSetRecord& set = *column.set;
    if (set.arrows.empty()) return false;
    std::vector<const LaneSignRecord*> records;
    for (const auto& r : set.records) records.push_back(r.get());
    // Sorts pointers, so the caller's records keep their order; the stable sort leaves signs of
    // equal position as they were listed.
    std::stable_sort(records.begin(), records.end(),
                     [](const LaneSignRecord* a, const LaneSignRecord* b) { return a->position < b->position; });

    const int innerWidth = layout.columnWidth - 2 * kInnerMarginX;
    int shieldWidth = innerWidth;
    int textWidth = innerWidth;
    if (!layout.detailed) {
        const int usable = layout.columnWidth - 4;
        // Shields and texts get half the row each only when the set has both; otherwise the kind
        // present gets all of it. With a column of 204 the halves are 100 each, and shields alone
        // get 200.
        shieldWidth = set.textRecords == 0 ? usable : set.shieldRecords == 0 ? 0 : usable / 2;
        textWidth = set.shieldRecords == 0 ? usable : set.textRecords == 0 ? 0 : usable / 2;
    }
    int lines = layout.lines;
    const char* separator = layout.detailed ? " / " : " ";

    // A shield is as wide as its text, its exit mark and the gaps; a shield
    // of the library is as wide as its shape, measured by a sample of three
    // digits when its own text is shorter.
    auto fitShield = [&](Element& e) {
        e.pixelSize = layout.shieldPixel;
        e.libraryShield = knowsShield(e.record->shieldId);
        if (e.libraryShield) {
            e.dim = !set.usedByRoute;
        } else if (e.record->kind == kSignExit) {
            Font* font = faceAt(canvas, e.pixelSize);
            e.imageSize = font != nullptr ? font->textHeight("A") : 0;
        }
        // An exit with a 30-pixel arrow has margin 9; with text 40 wide and gap 2 it is 40 + 30 +
        // 9 + 4 = 83 wide. Its text is later drawn (30 + 9) / 2 = 19 off centre, which makes room
        // for the arrow.
        const int margin = e.imageSize > 0 ? std::max(6, e.imageSize * 30 / 100) : 0;
        const bool sample = e.libraryShield && characterCount(e.text) <= 3;
        int width = widthOf(canvas, sample ? std::string("444") : e.text, e.pixelSize);
        if (!layout.detailed && (width & 1)) ++width;
        e.width = width + e.imageSize + margin + (e.libraryShield ? 0 : 2 * layout.gap);
        e.textOffset = (e.imageSize + margin) / 2;
        // A shield that is too wide is left out without using up any width, so a narrower one
        // after it can still fit.
        if (e.width > shieldWidth) return false;
        shieldWidth -= e.width + layout.gap;
        return true;
    };
    // In the simplified form a text must fit the width left at its given size. In the detailed
    // form it takes a line of its own and is shrunk when too wide, and is left out only if no size
    // fits or no line is left.
    auto fitText = [&](Element& e) {
        e.pixelSize = layout.textPixel;
        e.width = widthOf(canvas, e.text, e.pixelSize);
        if (!layout.detailed) {
            if (e.width > textWidth) return false;
            textWidth -= e.width + layout.gap;
            return true;
        }
        if (lines <= 0) return false;
        if (e.width > innerWidth) {
            Font* font = faceAt(canvas, e.pixelSize);
            const int fitted = font != nullptr ? font->fitPixelSize(e.text.c_str(), innerWidth, layout.lineHeight) : 0;
            if (fitted <= 0) return false;
            e.pixelSize = fitted;
            e.width = widthOf(canvas, e.text, fitted);
        }
        --lines;
        return true;
    };

    for (const LaneSignRecord* record : records) {
        if (shieldWidth <= 0 && textWidth <= 0 && lines <= 0) break;
        // One record can give two elements: a shield with its road numbers, taken from list 2 or
        // else list 1, and a sign with the names of list 5.
        const std::vector<uint32_t>& numbers = !record->list(2).empty() ? record->list(2) : record->list(1);
        if (!numbers.empty()) {
            Element e;
            e.record = record;
            e.type = kSignTypeShield;
            e.fromRoadNumbers = true;
            e.text = joinNames(numbers, separator);
            if (!e.text.empty() && fitShield(e)) {
                if (!shieldText_ || shieldText_->empty()) shieldText_ = e.text;
                column.elements.push_back(std::move(e));
            }
        }
        if (record->list(5).empty() || record->type == kSignTypeOther) continue;
        Element e;
        e.record = record;
        e.type = record->type;
        e.text = joinNames(record->list(5), separator);
        if (e.text.empty()) continue;
        // The element joins the column only if it fits; the fitting also sets its size and width,
        // which the placing below needs.
        if (e.type == kSignTypeShield ? fitShield(e) : fitText(e)) column.elements.push_back(std::move(e));
    }
    if (column.elements.empty()) return false;

    // Shields along the shield row (and text after them in the simplified
    // form), texts one per line below it.
    const Rect& box = column.box;
    int x = box.left + kInnerMarginX;
    int line = 0;
    const int shieldTop = box.top + kInnerMarginY;
    const int textTop = layout.detailed ? box.top + kInnerMarginY + layout.shieldRow : box.top;
    for (Element& e : column.elements) {
        const bool onShieldRow = e.type == kSignTypeShield || !layout.detailed;
        if (onShieldRow) {
            const int top = layout.detailed ? shieldTop : box.top + 2;
            const int bottom = layout.detailed ? shieldTop + std::max(layout.shieldRow, 1) - 1 : box.bottom - 2;
            e.box = {x, top, x + e.width - 1, bottom};
            // Later serves as the baseline of the text and the foot of the exit arrow, so the
            // shields of a row stand on one line whatever their sizes.
            if (e.fromRoadNumbers || e.type == kSignTypeShield) e.fixedBottom = bottom - 2;
            x += e.width + layout.gap;
        } else {
            const int top = textTop + line * layout.lineHeight;
            e.box = {box.left + kInnerMarginX, top, box.right - kInnerMarginX, top + layout.lineHeight - 1};
            ++line;
        }
        colourElement(e, set);
        // Only signs of the set the route takes are offered as the panel's texts.
        if (set.usedByRoute) offerText(e);
    }
    column.lines = line;
    column.width = box.right - box.left + 1;
    return true;
}

void LaneAssistantPanel::offerText(const Element& e) {
    // All four texts get a value as soon as the route's set has an element, so an empty string
    // means that the set was shown without such a sign.
    if (!signText_) signText_.emplace();
    if (!roadText_) roadText_.emplace();
    if (!compassText_) compassText_.emplace();
    if (!shieldText_) shieldText_.emplace();
    if (e.fromRoadNumbers) return;
    // An element fills at most one text and the first in column order wins. A second exit passes
    // on to the checks below, and a compass word is taken only from an element that the first two
    // branches did not use.
    if (roadText_->empty() && e.record->kind == kSignExit) {
        *roadText_ = e.text;
    } else if (signText_->empty() && e.type == kSignTypeText) {
        *signText_ = e.text;
    } else if (compassText_->empty() && compassWord(e.record->compass) != nullptr) {
        *compassText_ = compassWord(e.record->compass);
    }
}

void LaneAssistantPanel::colourElement(Element& e, const LaneSetRecord& set) const {
    const UIScheme& scheme = UIScheme::current();
    uint32_t value = 0;
    // The order of the tests matters: the library is asked only when it is present and loaded, and
    // value counts only if the lookup succeeds.
    const bool valueColour = e.type == kSignTypeShield && shieldLibrary != nullptr && shieldLibrary->isLoaded() &&
                             shieldLibrary->getShieldValue(e.record->shieldId, value);
    if (e.libraryShield) {
        // The shape carries its own colours; the text takes the shield's value.
        e.border = e.fill = 0;
        e.textColour = valueColour ? (0xFF000000u | value) : kBlack;
        e.cornerRadius = 0;
    } else if (e.record->kind == kSignExit && !e.fromRoadNumbers) {
        e.border = kWhite;
        e.fill = kBlack;
        e.textColour = kWhite;
        e.cornerRadius = 0;
    } else if (e.type == kSignTypeText) {
        const bool normal = mode_ == kDetailed && !set.highlighted;
        e.textColour = normal ? scheme.SignPostInactiveTextColor : scheme.SignPostActiveTextColor;
        e.fill = e.border = 0;
    } else {
        e.border = kWhite;
        e.fill = kShieldFill;
        e.textColour = valueColour ? (0xFF000000u | value) : kBlack;
    }
    // Comes after the cases above, since it dims whichever colours they chose.
    if (!set.usedByRoute) {
        e.border = dimColour(e.border);
        // A fill of 0 means no fill; dimming it would turn it into an opaque dark grey.
        e.fill = e.fill != 0 ? dimColour(e.fill) : 0;
        e.textColour = dimColour(e.textColour);
        e.cornerRadius = 0;
        e.dim = true;
    }
}

void LaneAssistantPanel::colourColumn(Column& column) const {
    const UIScheme& scheme = UIScheme::current();
    const LaneSetRecord& set = *column.set;
    // A set off the route uses the dimmed active colours, whether or not it is highlighted.
    if (!set.usedByRoute) {
        column.fill = dimColour(scheme.SignPostActiveBkgColor);
        column.outline = dimColour(scheme.SignPostActiveTextColor);
        return;
    }
    const uint16_t country = info_->countryCode;
    const bool greenSigns = country == 226 || (country >= 247 && country <= 253);
    // The green fill needs both a highlighted set and one of the country codes above; the outline
    // does not depend on the country.
    column.fill = set.highlighted ? (greenSigns ? kGreenSignFill : scheme.SignPostActiveBkgColor)
                                  : scheme.SignPostInactiveBkgcolor;
    column.outline = set.highlighted ? scheme.SignPostActiveTextColor : scheme.SignPostInactiveTextColor;
}

void LaneAssistantPanel::placeExitElements() {
    const uint32_t flags = info_->maneuverFlags;
    for (size_t c = 0; c < columns_.size(); ++c) {
        std::vector<Element>& elements = columns_[c].elements;
        // Only the first exit sign of a column is handled; road-number shields of an exit record
        // do not count as one.
        const auto exit = std::find_if(elements.begin(), elements.end(), [](const Element& e) {
            return e.record->kind == kSignExit && !e.fromRoadNumbers;
        });
        if (exit == elements.end()) continue;
        const bool firstSet = columns_[c].set == info_->sets->front().get();
        // In the first set the exit stays where it is and is marked, which puts its arrow at the
        // left end. Several columns or a bit of 0xF0 give angle 270; otherwise 315, provided none
        // of the bits tested next is set.
        if (firstSet && (columns_.size() > 1 || (flags & 0xF0) != 0)) {
            exit->marked = true;
            exit->angle = 270;
        } else if (firstSet && (flags & (0x2 | 0x4 | 0x8 | 0x100)) == 0) {
            exit->marked = true;
            exit->angle = 315;
        } else {
            // To the end of its row: the other elements close up to the left.
            const int width = exit->box.right - exit->box.left + 1;
            // The right end is the furthest of all the column's elements, not just of the exit's
            // row.
            const int32_t right =
                std::max_element(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
                    return a.box.right < b.box.right;
                })->box.right;
            // With an exit at 5 to 44 and a shield at 47 to 86, the shield moves by the exit's
            // width of 40 to 7 to 46, and the exit then takes 47 to 86.
            for (Element& e : elements)
                if (e.box.top == exit->box.top && e.box.left > exit->box.left) {
                    e.box.left -= width;
                    e.box.right -= width;
                }
            exit->box.left = right - width + 1;
            exit->box.right = right;
            // Keeps the list in left-to-right order for the row. This has to come last, because
            // afterwards the iterator refers to the element that followed the exit.
            std::rotate(exit, exit + 1, elements.end());
        }
    }
}

void LaneAssistantPanel::paint(RasterCanvas& canvas) {
    if (columns_.empty()) return;
    if (mode_ == kDetailed) {
        for (Column& column : columns_) {
            const Rect& b = column.box;
            canvas.setFillColor(column.fill);
            canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, 3, 3, 3, 3, false);
            canvas.setStrokeColor(column.outline);
            canvas.penWidth = std::max(lineWidth_, 1);
            // The outline runs 3 pixels inside the filled shape, so a rim of the fill colour stays
            // around it.
            canvas.drawRoundRect(b.left + 3, b.top + 3, b.right - 3, b.bottom - 3, 3, 3, 3, 3, true);
            for (Element& e : column.elements) drawElement(canvas, e);
            // Lanes are built by the detailed layout alone; a column of the simplified form has
            // none to paint.
            column.lanes->paint(canvas);
        }
        return;
    }
    if (!gradient_) return;
    const Rect& b = columns_.front().box;
    // Counts steps rather than rows, so the last row gets the end colour exactly; the minimum of 1
    // keeps a one-row box from dividing by zero.
    const int height = std::max(b.bottom - b.top, 1);
    for (int y = b.top; y <= b.bottom; ++y) {
        auto mix = [&](int shift) {
            const int from = int(gradient_->first >> shift) & 0xFF, to = int(gradient_->second >> shift) & 0xFF;
            // Signed arithmetic lets a channel fall as well as rise: from 32 to 96 over 32 steps,
            // row 8 gets 32 + 64 * 8 / 32 = 48.
            return uint32_t(from + (to - from) * (y - b.top) / height) << shift;
        };
        canvas.setFillColor(0xFF000000u | mix(16) | mix(8) | mix(0));
        canvas.fillRect(b.left, y, b.right, y);
    }
    for (Element& e : columns_.front().elements) drawElement(canvas, e);
    canvas.setStrokeColor(UIScheme::current().InfolaneDividerColor);
    canvas.penWidth = bottomLineWidth_ > 0 ? bottomLineWidth_ : 1;
    canvas.drawLine(b.left, b.bottom, b.right, b.bottom, false);
}

// Seeks the shape's data instead of only checking the id, so an id the library lacks is drawn as a
// plain box.
bool LaneAssistantPanel::knowsShield(uint32_t shieldId) const {
    return shieldId != LaneSignRecord::kNoShield && shieldLibrary != nullptr && shieldLibrary->isLoaded() &&
           shieldLibrary->seekShieldData(shieldId);
}

bool LaneAssistantPanel::drawLibraryShield(RasterCanvas& canvas, Element& e) const {
    const uint32_t id = e.record->shieldId;
    uint32_t width = 0, height = 0;
    // False makes drawElement paint its own box and text instead. Once the shape has been placed
    // the answer is true, even if no font is found for the text.
    if (!shieldLibrary->getShieldImageSize(id, width, height) || width == 0 || height == 0) return false;
    // The shape at the element's height (narrowed to its width), centred.
    const Rect& b = e.box;
    int h = b.bottom - b.top + 1;
    // A 60 by 40 shape in a box 30 high becomes 45 wide; if the box is only 30 wide, it becomes 30
    // by 20. The 64-bit products cannot overflow.
    int w = int(uint64_t(width) * uint64_t(h) / height);
    if (w > b.right - b.left + 1) {
        w = b.right - b.left + 1;
        h = int(uint64_t(height) * uint64_t(w) / width);
    }
    if (w <= 0 || h <= 0) return false;
    const int x = (b.left + b.right + 1 - w) / 2, y = (b.top + b.bottom + 1 - h) / 2;
    e.shieldBox = Rect{x, y, x + w - 1, y + h - 1};
    // The drawing call gets the library and not the id, so the seek just before it selects the
    // shape.
    if (shieldLibrary->seekShieldData(id)) {
        canvas.drawEncodedShape(*shieldLibrary, x, y, w, h, e.dim);
        canvas.fillMode = RasterCanvas::kSolid;
        canvas.strokeMode = RasterCanvas::kSolid;
    }
    uint32_t textBox[4] = {};
    Rect area = e.shieldBox;
    // The text box is relative to the shape's corner; without one the text may use the whole
    // shape.
    if (shieldLibrary->getShieldBox(id, uint16_t(w), uint16_t(h), textBox))
        area = Rect{x + int(textBox[0]), y + int(textBox[1]), x + int(textBox[2]), y + int(textBox[3])};
    Font* font = faceAt(canvas, e.pixelSize);
    if (font == nullptr || font->face() == nullptr) return true;
    // Fitted once and kept with the element, where 0 means not fitted yet; hence the minimum of 1.
    // An update builds new elements and so fits again.
    if (e.shieldTextPixel == 0)
        e.shieldTextPixel =
            std::max(font->fitPixelSize(e.text.c_str(), area.right - area.left + 1, area.bottom - area.top + 1), 1);
    font = faceAt(canvas, e.shieldTextPixel);
    canvas.setFont(font);
    canvas.setStrokeColor(e.textColour);
    font->horizontalCentring = 1;
    canvas.drawText(e.text.c_str(), (area.left + area.right) / 2,
                    font->centredBaseline(TextRect{area.left, area.top, area.right, area.bottom}), true);
    // The flag belongs to the font, so leaving it set would centre later texts drawn with it.
    font->horizontalCentring = 0;
    return true;
}

// The exit image: the built-in arrow ahead, turned by the element's angle
// and tinted in the element's text colour.
void LaneAssistantPanel::drawExitImage(RasterCanvas& canvas, const Rect& square, int angle, uint32_t colour) {
    canvas.shapeAngle = angle % 360;
    canvas.overrideColour = colour;
    canvas.colourOverrideOff = 0;
    drawShapeIn(canvas, builtinShape(BuiltinShape::ManeuverAhead), square.left, square.top, square.right,
                square.bottom);
    // Turning and tinting are canvas state; without this reset the next shapes would be drawn
    // turned and in this colour.
    canvas.shapeAngle = -1;
    canvas.colourOverrideOff = 1;
}

void LaneAssistantPanel::drawElement(RasterCanvas& canvas, Element& e) const {
    if (e.text.empty() || e.pixelSize <= 0) return;
    // Comes first, because a library shield brings its own shape and text; the plain box below is
    // for the rest and for a failed lookup.
    if (e.libraryShield && drawLibraryShield(canvas, e)) return;
    Font* font = faceAt(canvas, e.pixelSize);
    if (font == nullptr || font->face() == nullptr) return;
    const Rect& b = e.box;
    if (e.type == kSignTypeShield) {
        canvas.setFillColor(e.fill);
        if (e.cornerRadius > 0) {
            canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, e.cornerRadius, e.cornerRadius, e.cornerRadius,
                                 e.cornerRadius, false);
        } else {
            canvas.fillRect(b.left, b.top, b.right, b.bottom);
        }
        if (e.border != e.fill) {
            canvas.setStrokeColor(e.border);
            canvas.penWidth = 1;
            const int inset = e.cornerRadius > 0 ? 0 : 1;
            canvas.drawRoundRect(b.left + inset, b.top + inset, b.right - inset, b.bottom - inset, e.cornerRadius,
                                 e.cornerRadius, e.cornerRadius, e.cornerRadius, true);
        }
    }
    // The exit mark: an arrow in a square at the element's marked end.
    int shift = 0;
    if (e.imageSize > 0) {
        // The same margin as in fitShield; the two must stay equal, or the arrow and the text no
        // longer fill the measured width.
        const int margin = std::max(6, e.imageSize * 30 / 100);
        const int size = e.imageSize;
        const int x0 = e.marked ? b.left + margin / 2 : b.right - margin / 2 - size;
        const int y0 = e.fixedBottom != kFixedBottomNone ? e.fixedBottom - size : (b.top + b.bottom - size) / 2;
        drawExitImage(canvas, Rect{x0, y0, x0 + size - 1, y0 + size - 1}, e.angle, e.textColour);
        // The text moves away from the arrow: with a 30-pixel arrow and margin 9, a marked exit
        // has the arrow 4 pixels from the left and its text 19 right of centre, an unmarked one
        // the mirror image.
        shift = e.marked ? e.textOffset : -e.textOffset;
    }
    canvas.setFont(font);
    canvas.setStrokeColor(e.textColour);
    font->horizontalCentring = 1;
    font->verticalCentring = 0;
    // Shields stand on their fixed bottom; an element without one is centred in its box.
    const int baseline = e.fixedBottom != kFixedBottomNone
                             ? e.fixedBottom
                             : font->centredBaseline(TextRect{b.left, b.top, b.right, b.bottom});
    canvas.drawText(e.text.c_str(), (b.left + b.right) / 2 + shift, baseline, true);
    font->horizontalCentring = 0;
}

void LaneAssistantPanel::buildLanes(Column& column, const Layout& layout) const {
    // The set's lanes all run our way; those of the set the route takes
    // lead along it.
    column.laneGuidance.lanes.clear();
    column.laneGuidance.maneuverArrows = info_->maneuverFlags;
    for (uint8_t code : column.set->arrows) {
        LaneGuidance::LaneInfo lane;
        lane.arrows = laneArrowBits(code);
        // All lanes of a set share one state, so recommended and other lanes never mix within a
        // column.
        lane.recommended = column.set->usedByRoute;
        column.laneGuidance.lanes.push_back(lane);
    }
    column.lanes = std::make_unique<LanePane>(LanePane::kAssistant);
    column.lanes->activeColour = column.outline;
    column.lanes->buildLaneImages(&column.laneGuidance);
    const Rect& b = column.box;
    // Gives the arrows exactly the height of their row: with a bottom of 112 and a row of 35 they
    // cover 74 to 108.
    column.lanes->setBounds(b.left + kInnerMarginX, b.bottom - 3 - layout.arrowRow, b.right - kInnerMarginX,
                            b.bottom - kInnerMarginY - 1);
}

}  // namespace korvel
