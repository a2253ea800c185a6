// The download panel of the update screen: over the dimmed screen, a
// rounded panel with three texts, two icons with a track between them, a
// progress bar and a red cancel key. The owner fills the texts, the icons'
// shapes and the bar, and hears the cancel key through its callback.
#pragma once

#include "ui/UIComponent.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/DialogSnapshot.h"
#include "ui/elements/PaneRoundRect.h"
#include "ui/elements/ProgressBar.h"
#include "ui/elements/ShapeIconElement.h"
#include "ui/text/MarkupTextPane.h"

#include <functional>

namespace korvel {

class DialogStack;
class UIDialog;

class DownloadProgressView : public UIComponent {
public:
    // The stack's top dialog, the answer (1) and the stack.
    using Callback = std::function<void(UIDialog* top, int answer, DialogStack& stack)>;

    explicit DownloadProgressView(DialogStack& stack);
    ~DownloadProgressView() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;

    // Whether the screen is too small or too square for the full form.
    bool compact() const { return compact_; }

    // The panel: background, rounded frame, icons and the track between them.
    class Panel : public UIComponent {
    public:
        Panel();
        ~Panel() override;
        void paint(RasterCanvas& canvas) override;

        PaneRoundRect frame;
        ShapeIconElement leftIcon;
        ShapeIconElement rightIcon;
        Rect track;
        int trackPen = 1;
    };

    // A line from its first to its second corner, drawn only while their
    // x coordinates differ.
    class ProgressLine : public UIElement {
    public:
        void paint(RasterCanvas& canvas) override;
        UIPoint from, to;
        int pen = 1;
    };

    Panel panel;
    ProgressLine line;
    MarkupTextPane topText, iconText, secondText;
    ProgressBar bar;
    SoftKeyBar cancelKey;
    DialogSnapshot snapshot;
    Callback callback;

private:
    void answer();

    DialogStack& stack_;
    bool compact_ = true;
};

}  // namespace korvel
