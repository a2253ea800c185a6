/*
 * Takes a latitude and a longitude typed into two fields and hands the point on by the search
 * mode. handleEvent sends a character through fieldForKey to the field it belongs to, moves the
 * focus there and then updates the pattern hint. Enter, Ok and the right soft key lead to confirm,
 * which records the point as a recent destination, names it by its formatted coordinates and
 * passes it to handPlaceOn, with the map as the fallback. The focus_ pointer names the field that
 * receives digits and deletions.
 */
#include "screens/search/CoordinatesDialog.h"

#include "geometry/GeoAngle.h"
#include "graphics/text/Font.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/search/AddressSearchDialog.h"
#include "screens/search/SearchHost.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/OnScreenKeyboard.h"

#include <cctype>

namespace korvel {
namespace {

constexpr float kCoordinatesScale = 10.0f;
constexpr int kSmallestText = 8;

int titleMenuText(uint32_t mode) {
    switch (mode) {
        case AddressSearchDialog::kNavigateMode:
            return 17;
        case AddressSearchDialog::kLocationMode:
            return 428;
        default:
            return 18;
    }
}

// The descriptors are static, so the address the constructor gives to the base stays valid for the
// dialog's whole life.
const DialogDescriptor& descriptorFor(uint32_t mode) {
    static constexpr DialogDescriptor kShow{0, 79, 80, 68, 68};
    static constexpr DialogDescriptor kNavigate{0, 79, 80, 52, 52};
    static constexpr DialogDescriptor kOther{0, 81, 82, 83, 83};
    if (mode == AddressSearchDialog::kShowMode) return kShow;
    if (mode == AddressSearchDialog::kNavigateMode) return kNavigate;
    return kOther;
}

}  // namespace

CoordinatesDialog::CoordinatesDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget,
                                     UIDialog* returnDialog)
    : BaseDialog(&descriptorFor(mode)),
      search_(context.host),
      stack_(context.stack),
      searchMode_(mode),
      callbackTarget_(callbackTarget),
      returnDialog_(returnDialog),
      latitude_(CoordinateField::Latitude, coordFormatFromSetting(toolkitEnvironment().coordinateFormat())),
      longitude_(CoordinateField::Longitude, coordFormatFromSetting(toolkitEnvironment().coordinateFormat())) {
    setInputMode(kCoordinatesInputMode);
    latitudeCaption_.setText(searchText(kLatitudeCaption).c_str());
    longitudeCaption_.setText(searchText(kLongitudeCaption).c_str());
    patternHint_.setText("");
    for (UIElement* element : std::initializer_list<UIElement*>{&latitudeCaption_, &latitude_, &longitudeCaption_,
                                                                &longitude_, &patternHint_}) {
        addChild(element);
    }
    latitude_.setFocus(true);
}

CoordinatesDialog::~CoordinatesDialog() {
    // The children are members of this class and are destroyed before the base is, so they are
    // detached while they still exist.
    removeAllChildren();
}

void CoordinatesDialog::onShow() {
    BaseDialog::onShow();
    const std::string title = searchText(titleMenuText(searchMode_)) + ": " + searchText(kTitleText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
}

void CoordinatesDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseDialog::layout(rect, canvas);
    // The bar has to move before its top is read below, otherwise the rows would be laid out
    // behind the keyboard.
    placeBarAboveKeyboard();
    const int top = headerBar.bounds().bottom + 1;
    const int bottom = bottomBar.isVisible() ? bottomBar.bounds().top - 1 : rect.bottom;
    const int width = rect.right - rect.left + 1;
    // Two rows in 90 % of the height, each field 75 % of its row; the
    // pattern hint below them.
    const int slot = (bottom - top + 1) * 90 / 100 / 2;
    const int rowHeight = slot * 75 / 100;
    const int usable = width * 95 / 100;
    const int margin = width * 5 / 100 / 2;
    // A width of 400 gives 380 usable, a margin of 10, a caption of 49 and a field of 266.
    const int captionWidth = usable * 13 / 100;
    const int fieldWidth = usable * 70 / 100;
    const bool mirrored = hasFlag(kFlagRightToLeft);
    int y = top + (slot - rowHeight) / 2;
    for (auto [caption, field] :
         {std::pair<TextLabel*, CoordinateEdit*>{&latitudeCaption_, &latitude_}, {&longitudeCaption_, &longitude_}}) {
        int captionLeft = rect.left + margin;
        int fieldLeft = captionLeft + captionWidth + margin;
        // Right to left, the caption sits at the right edge with the field to its left. For a
        // screen from 0 to 399 the caption starts at 341 and the field covers 65 to 330.
        if (mirrored) {
            captionLeft = rect.right - margin - captionWidth + 1;
            fieldLeft = captionLeft - margin - fieldWidth;
        }
        fitLabel(*caption, {captionLeft, y, captionLeft + captionWidth - 1, y + rowHeight - 1});
        field->layout({fieldLeft, y, fieldLeft + fieldWidth - 1, y + rowHeight - 1}, canvas);
        y += slot;
    }
    fitLabel(patternHint_, {rect.left + margin, top + 2 * slot, rect.right - margin, bottom});
}

void CoordinatesDialog::placeBarAboveKeyboard() {
    // The keyboard covers the lower part of the screen: the soft keys move
    // above it, so that Back and the confirming key stay in reach.
    if (keyboardState != kKeyboardShown) return;
    const Rect& keys = stack_.keyboard().bounds();
    const Rect& bar = bottomBar.bounds();
    // A bar that already lies above the keyboard's top stays where it is.
    if (keys.isEmpty() || keys.top > bar.top) return;
    // The bar keeps its height and ends just above the keys: a bar from 440 to 479 with the
    // keyboard's top at 300 moves to 260 to 299.
    bottomBar.setBounds(bar.left, keys.top - (bar.bottom - bar.top + 1), bar.right, keys.top - 1);
}

void CoordinatesDialog::fitLabel(TextLabel& label, const Rect& box) {
    // The caption's longest text must fit its narrow column.
    label.fontSize = (box.bottom - box.top + 1) * 40 / 100;
    const std::string text = label.text().value_or("");
    // The size starts at 40 % of the box height and drops a pixel at a time until the text fits.
    // At 8 the loop ends even if the text is still too wide. The font must be set to each size
    // before measuring.
    while (label.font != nullptr && label.fontSize > kSmallestText) {
        label.font->setPixelSize(label.fontSize);
        if (label.font->textWidth(text.c_str(), false, true) <= box.right - box.left + 1) break;
        --label.fontSize;
    }
    label.setBounds(box.left, box.top, box.right, box.bottom);
}

std::vector<NamedField> CoordinatesDialog::namedFields() const {
    return {{"Latitude", latitude_.text()},
            {"Longitude", longitude_.text()},
            {"Pattern", patternHint_.text().value_or("")}};
}

void CoordinatesDialog::setFocus(CoordinateEdit& field) {
    // The old field loses the focus before the new one gains it, so the two never show it together
    // after a switch.
    if (focus_ == &field) return;
    focus_->setFocus(false);
    focus_ = &field;
    focus_->setFocus(true);
}

CoordinateEdit& CoordinatesDialog::fieldForKey(int key) {
    // std::tolower is defined only for values of an unsigned char and EOF, so larger key codes are
    // passed by unchanged.
    const int lower = key < 256 ? std::tolower(key) : key;
    // A sign or hemisphere letter picks the field by itself: "W" typed in the latitude goes to the
    // longitude. Other keys stay in the focused field.
    if (key == '-' || lower == 'n' || lower == 's') return latitude_;
    if (key == '+' || lower == 'e' || lower == 'w') return longitude_;
    return *focus_;
}

void CoordinatesDialog::handleEvent(int kind, intptr_t code) {
    const int key = int(code);
    const bool up = kind == kEventKindKeyUp;
    switch (key) {
        case ENKey_Enter:
        case ENKey_Ok:
            // The release confirms, so holding the key down does not confirm repeatedly.
            if (up) confirm();
            return;
        case ENKey_Soft1:
        case ENKey_Soft2:
        case ENKey_Soft3:
            // The base shows the button pressed and acts on its release.
            BaseDialog::handleEvent(kind, code);
            return;
        case ENKey_Up:
        case ENKey_Down:
        case ENKey_Tab:
            // With two fields, up, down and tab all do the same: they switch to the other one.
            if (up) setFocus(focus_ == &latitude_ ? longitude_ : latitude_);
            return;
        case ENKey_Backspace:
        case ENKey_Delete:
            // Both the press and the release reach the field, unlike characters, which are passed
            // on only when pressed.
            focus_->handleEvent(kind, key);
            break;
        default:
            // Codes below the first character are control keys that the base handles.
            if (key < ENKey_FirstCharacter) {
                BaseDialog::handleEvent(kind, code);
                return;
            }
            if (!up) {
                CoordinateEdit& field = fieldForKey(key);
                // A hemisphere letter or sign also carries on typing in its field.
                if (key != ' ') setFocus(field);
                field.handleEvent(kind, key);
            }
            break;
    }
    // The hint shows the focused field's input pattern only once that field has taken a key.
    patternHint_.setText(focus_->grammar().fresh() ? "" : focus_->pattern().c_str());
    invalidate();
}

void CoordinatesDialog::handleCommand(int code) {
    if (code == ENKey_Soft2) {
        confirm();
        return;
    }
    BaseDialog::handleCommand(code);
}

void CoordinatesDialog::handlePointer(int kind, PointerEvent& event) {
    if (kind == kPointerRelease) {
        const UIPoint at{event.x, event.y};
        CoordinateEdit* tapped = latitude_.bounds().contains(at)    ? &latitude_
                                 : longitude_.bounds().contains(at) ? &longitude_
                                                                    : nullptr;
        // A release outside both fields falls through to the base.
        if (tapped != nullptr) {
            setFocus(*tapped);
            // A finger types on the keyboard that a tap on a field opens.
            if (keyboardState != kKeyboardShown) handleCommand(ENKey_ShowKeyboard);
            invalidate();
            return;
        }
    }
    BaseDialog::handlePointer(kind, event);
}

void CoordinatesDialog::confirm() {
    // Nothing happens until both fields have taken at least one key.
    if (latitude_.grammar().fresh() || longitude_.grammar().fresh()) return;
    // The longitude is x and the latitude is y, the reverse of the order on the screen.
    const MapPoint position{longitude_.grammar().value(), latitude_.grammar().value()};
    // The point is recorded whichever receiver takes it, including the map as the fallback.
    recordRecent(position);
    const std::string name = formatCoordinates(position.x, position.y, toolkitEnvironment().coordinateFormat());
    UIDialog* target = searchMode_ == AddressSearchDialog::kLocationMode ? callbackTarget_ : nullptr;
    // In mode 9 without an itinerary on the stack, for example, the hand-over returns false and
    // the map is centred instead.
    if (!handPlaceOn({search_, stack_}, searchMode_, position, name, kCoordinatesScale, target)) {
        // No itinerary or waiting screen to take it: the map shows it.
        search_.centreOn(position, kCoordinatesScale);
        return;
    }
    // Only a successful hand-over in mode 14 gets here with a dialog to return to, and it must
    // still be on the stack.
    if (searchMode_ == AddressSearchDialog::kLocationMode && returnDialog_ != nullptr &&
        stack_.isOnStack(returnDialog_)) {
        stack_.popTo(returnDialog_);
    }
}

void CoordinatesDialog::recordRecent(MapPoint position) {
    RecentDestination destination;
    destination.type = kRecentCoordinates;
    destination.x = position.x;
    destination.y = position.y;
    const MapFile* map =
        search_.registry() != nullptr ? search_.registry()->mapAt(position, kRecentMapRadius) : nullptr;
    // Without a registry or a map near the point, the destination is stored with its coordinates
    // and type but no country or map set here.
    if (map != nullptr) {
        destination.countryCode = map->getFirstCountry();
        setRecentMap(search_, destination, *map);
    }
    search_.addRecent(destination);
}

}  // namespace korvel
