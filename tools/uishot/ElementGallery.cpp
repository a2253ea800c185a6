/*
 * Shows the toolkit's dialog frames and its single elements with fixed sample values.
 * showGalleryPage maps a page name to one of two kinds of dialog: a base dialog in some style with
 * a paragraph in its free area, or a grid of elements. Sample values are set while the page is
 * built, and positions follow when layout runs. Because the dialogs outlive the functions that
 * build them, whatever an element refers to by pointer is owned by the dialog or has static
 * storage.
 */
#include "ElementGallery.h"

#include "graphics/canvas/RasterCanvas.h"
#include "screens/map/MapButton.h"
#include "screens/map/MapInfoText.h"
#include "ui/DialogStack.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/elements/ActionBarItem.h"
#include "ui/elements/AlertCard.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/BusyIndicator.h"
#include "ui/elements/CheckMark.h"
#include "ui/elements/GlyphElement.h"
#include "ui/elements/ImageElement.h"
#include "ui/elements/InfoTextPanel.h"
#include "ui/elements/ListScrollBar.h"
#include "ui/elements/OverlayDialog.h"
#include "ui/elements/OverlayPanel.h"
#include "ui/elements/PageButton.h"
#include "ui/elements/PaneRoundRect.h"
#include "ui/elements/ShapeElement.h"
#include "ui/elements/ShapeIconElement.h"
#include "ui/elements/UnknownProgressBar.h"
#include "ui/elements/VolumeBarElement.h"
#include "ui/text/MarkupTextPane.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {
namespace {

// A base dialog with its texts set directly, and a paragraph in the body
// that its bars leave, so that the page shows where the content goes.
class SampleBaseDialog : public BaseDialog {
public:
    // The body text is kept as a bare pointer, so it has to outlive the dialog; the pages below
    // pass string literals.
    SampleBaseDialog(int style, bool tabs, const char* body) : BaseDialog(nullptr), bodyText_(body) {
        dialogStyle = style;
        tabMode = tabs ? TabMode::Tabs : TabMode::Plain;
        headerBar.setTitle("Settings");
        bottomBar.setLeftCaption("Back");
        bottomBar.setRightCaption("Map");
        addChild(&body_);
    }
    // body_ is a member and is destroyed before the BaseDialog part, so it leaves the child list
    // first.
    ~SampleBaseDialog() override { removeChild(&body_); }
    const char* getClassName() const override { return "SampleBaseDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override {
        // The base call comes first because the code below reads the bounds it gives to the bars.
        BaseDialog::layout(rect, canvas);
        // The edit box, tabs and progress take the body's top or bottom.
        int top = headerBar.bounds().bottom;
        int bottom = bottomBar.bounds().top;
        const int middle = (rect.top + rect.bottom) / 2;
        // The three bars have different types, and a braced list in a range-for needs one common
        // type, hence the casts to UIElement.
        for (const UIElement* bar : {static_cast<const UIElement*>(&editBox), static_cast<const UIElement*>(&tabBar),
                                     static_cast<const UIElement*>(&progressPanel)}) {
            if (!bar->isVisible()) continue;
            const Rect& b = bar->bounds();
            // A bar that starts above the middle pushes the body's top down, any other pulls its
            // bottom up. With rect from 0 to 239 the middle is 119: a bar from 30 to 60 moves top
            // to 60, one starting at 180 moves bottom to 180. max and min keep the tighter limit
            // when several bars are visible.
            if (b.top < middle) {
                top = std::max(top, b.bottom);
            } else {
                bottom = std::min(bottom, b.top);
            }
        }
        const int margin = uiPointsToPixels(&canvas, 4);
        // Font and size depend on the canvas, so they are set again on each layout, ahead of the
        // bounds and the text.
        body_.attachCanvas(&canvas, regularFace(&canvas, uiPointsToPixels(&canvas, 7)), uiPointsToPixels(&canvas, 7));
        body_.colour = UIScheme::current().ListRowTextColor;
        body_.setBounds(rect.left + margin, top + margin, rect.right - margin, bottom - margin);
        body_.setText(bodyText_);
    }
    void reloadTabs() override {
        // The sample tabs are appended after the base has done its own reload, so they come behind
        // whatever it leaves in tabEntries.
        BaseDialog::reloadTabs();
        for (const char* icon : {"atm", "bakery", "attraction"}) {
            auto entry = std::make_unique<TabEntry>();
            entry->iconFolder = "pois";
            entry->iconName = icon;
            tabEntries.push_back(std::move(entry));
        }
    }

private:
    const char* bodyText_;
    MarkupTextPane body_;
};

// GalleryDialog::add creates elements without arguments, so this type supplies the two that
// PageButton takes.
struct LeftPageButton : PageButton {
    LeftPageButton() : PageButton(1, 0) {}
};

// Fixed answers in place of a real list, so that the scroll bar has a position and a length to
// show.
struct ScrollPosition : ScrollBarSource {
    int scrollPercent() const override { return 30; }
    int contentLength() const override { return 900; }
};

// A dialog holding a grid of elements, each laid out into its own cell.
class GalleryDialog : public UIDialog {
public:
    GalleryDialog() {
        setFlag(kFlagOpaque, true);
        backgroundColour = 0xFFE8E8E8;
    }
    ~GalleryDialog() override { removeAllChildren(); }
    const char* getClassName() const override { return "GalleryDialog"; }

    // Creates an element, stores how to place it and returns it for further setup. The place
    // function does not run until layout, so values set on the returned reference are there in
    // time. The order of the calls decides the cell: the first goes top left, the fifth starts the
    // second row.
    template <typename T>
    T& add(std::function<void(T&, const Rect&, RasterCanvas&)> place) {
        auto element = std::make_unique<T>();
        T& ref = *element;
        // The lambda holds a reference to the element and a copy of place. The reference stays
        // good when the vectors grow, because the element is on the heap and owned_ keeps it for
        // the dialog's lifetime.
        cells_.push_back({[&ref, place](const Rect& r, RasterCanvas& c) { place(ref, r, c); }});
        addChild(element.get());
        owned_.push_back(std::move(element));
        return ref;
    }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        constexpr int kColumns = 4;
        // Rounds up, so a partly filled last row counts: 23 elements give (23 + 3) / 4 = 6 rows.
        const int rows = (int(cells_.size()) + kColumns - 1) / kColumns;
        const int w = (r.right - r.left + 1) / kColumns;
        // An empty gallery has no rows, and the check avoids dividing by zero.
        const int h = rows > 0 ? (r.bottom - r.top + 1) / rows : 0;
        for (size_t i = 0; i < cells_.size(); ++i) {
            const int x = r.left + int(i % kColumns) * w;
            const int y = r.top + int(i / kColumns) * h;
            // Leaves 4 pixels free on every side, with the right and bottom edges inclusive: a
            // cell at x = 0 with w = 120 covers 0 to 119 and its element 4 to 115.
            cells_[i].place({x + 4, y + 4, x + w - 5, y + h - 5}, canvas);
        }
    }

private:
    struct Cell {
        std::function<void(const Rect&, RasterCanvas&)> place;
    };
    std::vector<Cell> cells_;
    std::vector<std::unique_ptr<UIElement>> owned_;
};

// Two ready-made place functions for add: this one just sets the bounds, while laidOut is for
// elements that arrange their own content and need the canvas for it.
template <typename T>
void bounds(T& e, const Rect& r, RasterCanvas&) {
    e.setBounds(r);
}
template <typename T>
void laidOut(T& e, const Rect& r, RasterCanvas& c) {
    e.layout(r, c);
}

GalleryDialog* elementsPage() {
    auto* d = new GalleryDialog;
    d->add<ImageElement>(bounds<ImageElement>).setImageName("pois/24/atm");
    auto& icon = d->add<ShapeIconElement>(bounds<ShapeIconElement>);
    icon.shape = &builtinShape(BuiltinShape::Keyboard);
    d->add<ShapeElement>(bounds<ShapeElement>).glyph = &builtinShape(BuiltinShape::Plus);
    auto& pressed = d->add<ShapeElement>(bounds<ShapeElement>);
    pressed.glyph = &builtinShape(BuiltinShape::Minus);
    pressed.kind = 2;
    pressed.setPressed(true);
    auto& glyph = d->add<GlyphElement>(bounds<GlyphElement>);
    glyph.shape = &builtinShape(BuiltinShape::Target);
    d->add<LineElement>(bounds<LineElement>).width = 3;
    auto& busy = d->add<BusyIndicator>(bounds<BusyIndicator>);
    busy.frame = 2;
    auto& tick = d->add<CheckBoxElement>(bounds<CheckBoxElement>);
    tick.setFlag(CheckBoxElement::kFlagTicked, true);
    auto& flat = d->add<ProgressBar>(bounds<ProgressBar>);
    flat.setProgress(40, 100);
    auto& rounded = d->add<ProgressBar>(bounds<ProgressBar>);
    rounded.rounded = true;
    rounded.radiusFactor = 4;
    // The percentage is written straight into the field here, so text and fill are brought up to
    // date by hand; the bar above goes through setProgress instead.
    rounded.percent = 70;
    rounded.updateText();
    rounded.updateFill();
    d->add<UnknownProgressBar>(bounds<UnknownProgressBar>);
    d->add<VolumeBarElement>(bounds<VolumeBarElement>).value = 60;
    d->add<PaneRoundRect>(bounds<PaneRoundRect>).radiusFactor = 5;
    d->add<PaneRoundRect>(bounds<PaneRoundRect>).raised = true;
    auto& map = d->add<MapButton>(bounds<MapButton>);
    map.shapes[0] = &builtinShape(BuiltinShape::Pointer);
    map.cornerStyle = 2;
    // The scroll bar keeps a pointer to its source after this function has returned, so the source
    // is static. The same holds for the alert and the gradient below.
    static ScrollPosition position;
    auto& scroll = d->add<ListScrollBar>([](ListScrollBar& bar, const Rect& r, RasterCanvas&) {
        bar.setBounds(r);
        bar.setPosition(true);
        bar.notifyParent(r);  // painted in the dialog's region pass, like a list's bar
    });
    scroll.source = &position;
    d->add<LeftPageButton>(laidOut<LeftPageButton>);
    static AlertInfo alert{1499};
    d->add<AlertCard>(bounds<AlertCard>).setAlert(&alert);
    static LinearGradient panelGradient;
    auto& panel = d->add<OverlayPanel>([](OverlayPanel& p, const Rect& r, RasterCanvas& c) {
        // The gradient runs from the top to the bottom of the panel's cell, so it is set again
        // from the current rectangle before the panel is laid out. The lambda needs no capture
        // because the gradient is static.
        panelGradient.set(r.left, r.top, 0xFF4080C0, r.left, r.bottom, 0xFF102040, true);
        p.layout(r, c);
    });
    panel.gradient = &panelGradient;
    panel.radii[1] = panel.radii[3] = 12;
    panel.setFlag(kFlagOpaque, true);
    auto& tooltip = d->add<MapTooltip>(laidOut<MapTooltip>);
    tooltip.text = "Vaduz";
    auto& check = d->add<InfoTextPanel>(laidOut<InfoTextPanel>);
    check.label = "Show again";
    check.setChecked(true);
    auto& bar = d->add<ActionBarItem>(laidOut<ActionBarItem>);
    bar.icon.shape = &builtinShape(BuiltinShape::Menu);
    bar.setPressed(true);
    bar.frameFlags = ActionBarItem::kRoundedFrame;
    bar.cornerRadius = 10;
    auto& bubble = d->add<MapInfoText>([](MapInfoText& b, const Rect& r, RasterCanvas&) {
        b.setBounds(r.left, r.top, r.right, r.bottom);
        // Moves the bubble to the middle of the cell's bottom edge: for a cell from 4 to 115 that
        // is x = 59.
        b.moveTo({(r.left + r.right) / 2, r.bottom});
        b.show();
    });
    bubble.title = "Vaduz";
    bubble.body = "Fish & <Chips>";
    return d;
}

}  // namespace

bool showGalleryPage(DialogStack& stack, const std::string& page) {
    if (page == "base") {
        stack.show(new SampleBaseDialog(BaseDialog::kStyleInfo, false,
                                        "<b>Information</b><br>The body of a dialog lies between its title bar and its "
                                        "buttons; lists, texts and forms fill it."));
    } else if (page == "edit") {
        auto* dialog = new SampleBaseDialog(BaseDialog::kStyleEdit, false,
                                            "The places that match the text typed above are listed here.");
        // The field is filled before the dialog goes on the stack, so it shows its text from the
        // start.
        dialog->editBox.field.setText("Vaduz");
        stack.show(dialog);
    } else if (page == "progress") {
        auto* dialog = new SampleBaseDialog(BaseDialog::kStyleProgress, false,
                                            "<b>Copying maps</b><br>The maps are copied to the card; the bar below "
                                            "shows how much is done.");
        // Works out as 3145728 of 8388608, or 37.5 percent.
        dialog->progressPanel.bar.setProgress(3 << 20, 8 << 20);
        stack.show(dialog);
    } else if (page == "tabs") {
        stack.show(new SampleBaseDialog(BaseDialog::kStylePhoto, true,
                                        "Each tab below shows one kind of place; the selected one is lit."));
    } else if (page == "elements") {
        stack.show(elementsPage());
    } else if (page == "pane") {
        stack.show(new SampleBaseDialog(BaseDialog::kStyleDefault, false,
                                        "The dialog beneath an overlay pane stays readable around it."));
        // The overlay has to lie above a dialog, so the base dialog is shown and the stack flushed
        // before the overlay follows.
        stack.flush();
        auto* overlay = new OverlayDialog;
        stack.show(overlay);
    } else {
        return false;
    }
    return true;
}

}  // namespace korvel
