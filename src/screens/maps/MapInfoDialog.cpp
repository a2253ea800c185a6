/*
 * Builds one marked-up text about a map and hands it to the dialog's text row. buildText appends
 * the parts in page order, taking most from the map and the 3D objects and speed cameras from the
 * MapInfoSource, and shortens the map's longer texts with cut. onShow builds the text anew, so a
 * changed language or map state appears the next time the page is shown.
 */
#include "screens/maps/MapInfoDialog.h"

#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/info/LanguageText.h"
#include "ui/rows/MarkupTextRow.h"

#include <vector>

namespace korvel {
namespace {

constexpr int kTitle = 3;
constexpr int kProductText = 68;
constexpr int kVersionText = 6;
// Its own heading: text 13 names the POI group list.
constexpr int kAboutText = 1128;
constexpr int kObjectsText = 145;
constexpr int kNotOpenText = 221;
constexpr int kObjectsUnusableText = 224;
constexpr int kCamerasText = 496;

// Positions of the UTF-8 characters of a text.
std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        // A UTF-8 continuation byte has the form 10xxxxxx, so masking it with 0xC0 gives 0x80;
        // other bytes begin a character. For the bytes C3 A9 (one character) only the position of
        // C3 is kept.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

std::string objectsBlock(const Map3DSectionInfo& objects) {
    std::string text = safeFormat("<b>%s</b><br><br>", {languageText(kObjectsText)});
    if (!objects.loaded) {
        // A set that did not load ends the block with one red line: text 224 when its version was
        // accepted, else 221, which buildText also uses for a map that is not open.
        const int reason = objects.versionOk ? kObjectsUnusableText : kNotOpenText;
        return text + safeFormat("<font color='#FF0000'>%s</font>", {languageText(reason)});
    }
    const std::string& version = objects.versionText;
    const std::vector<size_t> starts = characterStarts(version);
    // Counted in characters, not bytes. The test also keeps both subtractions below from wrapping.
    // A text of 20 characters gives its first 2 as head and its last 15 as tail; the 3 between
    // them are not shown.
    if (starts.size() > MapInfoDialog::kSplitLength) {
        const std::string head = version.substr(0, starts[starts.size() - MapInfoDialog::kSplitLength]);
        const std::string tail = version.substr(starts[starts.size() - MapInfoDialog::kTailLength]);
        text +=
            safeFormat("%s <mrac>%s</mrac><br><br><mrac>%s</mrac><br><br>", {languageText(kVersionText), head, tail});
    }
    text += safeFormat("%u %s<br><br>", {objects.objectCount, languageText(kObjectsText)});
    return text + safeFormat("%s<br><br>", {MapInfoDialog::cut(objects.name, MapInfoDialog::kMaxPieceBytes)});
}

}  // namespace

MapInfoDialog::MapInfoDialog(MapFile& map, MapInfoSource& source) : map_(map), source_(source) {}

std::string MapInfoDialog::cut(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    constexpr std::string_view kEllipsis = "...";
    // The ellipsis counts towards the limit: with 2048, at most 2045 bytes of the text remain.
    // maxBytes must be at least 3, because the subtraction is unsigned.
    return std::string(utf8Prefix(text, maxBytes - kEllipsis.size())) + std::string(kEllipsis);
}

std::string MapInfoDialog::buildText(MapFile& map, MapInfoSource& source) {
    std::string text = safeFormat("<br><b>%s</b><br><br>", {languageText(kProductText)});
    text += safeFormat("<mrac>%s</mrac><br><br>", {cut(map.packageCode(), kMaxPieceBytes)});
    text += safeFormat("%s <mrac>%d.%d</mrac><br><br><mrac>%s</mrac><br><br>",
                       {languageText(kVersionText), int(map.versionMajor()), int(map.versionMinor()),
                        cut(map.releaseText(), kMaxPieceBytes)});
    text += safeFormat("%s<br><br>", {cut(map.description(), kMaxPieceBytes)});
    if (!(map.registryFlags & MapFlags::Compatible)) {
        text += safeFormat("<font color='#FF0000'>%s</font><br><br>", {languageText(kNotOpenText)});
    }
    if (map.info().present) {
        text += safeFormat("<b>%s</b><br><br>%s<br><br>",
                           {languageText(kAboutText), cut(map.info().aboutText, kMaxPieceBytes)});
    }
    if (const std::optional<Map3DSectionInfo> objects = source.objects3D(map.path())) text += objectsBlock(*objects);
    const uint16_t country = map.getFirstCountry();
    // The country is the map's first one, even if the map covers several. A count of 0 leaves out
    // the whole section, heading included.
    if (const uint32_t cameras = source.cameraCount(country); cameras != 0) {
        const std::string label = languageText(kCamerasText);
        text += safeFormat("<br><b>%s</b><br><br><mrac>%u </mrac>%s<br><br><mrac>%s</mrac><br><br>",
                           {label, cameras, label, source.cameraListDate(country)});
    }
    // The limit on single pieces is not enough: four full pieces of 2048 bytes already make 8192,
    // and headings and markup come on top.
    return cut(text, kMaxTextBytes);
}

void MapInfoDialog::onShow() {
    BaseInfoDialog::onShow();
    const std::string title = languageText(kTitle);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
    text_ = buildText(map_, source_);
    // The text row may not exist yet; text_ is kept up to date regardless.
    if (InfoTextItem* item = textItem()) {
        item->text = text_;
        if (!bounds_.isEmpty()) listPane.updateScrollBar();
    }
}

std::vector<NamedField> MapInfoDialog::namedFields() const {
    const InfoTextItem* item = textItem();
    return {{"Text", item != nullptr ? item->text : std::string()}};
}

}  // namespace korvel
