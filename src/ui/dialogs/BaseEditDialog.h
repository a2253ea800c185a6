// The screen on which the user types one line of text (a favourite's name,
// a category, a nickname): the prompt in the header, an edit field with a
// delete key beside it and an OK key under it, the on-screen keyboard
// below, or the soft-key bar while the keyboard is closed. Confirming
// closes the screen and hands the text to the opener's result function.
#pragma once

#include "ui/DialogId.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/IconToolBar.h"
#include "ui/grid/HeaderDialog.h"
#include "ui/text/EditField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

class DialogStack;
class OnScreenKeyboard;

class BaseEditDialog : public HeaderDialog {
public:
    // Called once the dialog has left the stack: the dialog now on top,
    // the typed text and the stack, which may take a new dialog.
    using ResultFunction = std::function<void(UIDialog* top, std::string text, DialogStack& stack)>;

    // Language texts (table 6) of the screen.
    static constexpr int kPromptWord = 138;
    static constexpr int kLeftCaptionWide = 81;
    static constexpr int kLeftCaptionNarrow = 82;
    static constexpr int kRightCaption = 83;

    // promptText is borrowed and used only while promptId is negative.
    BaseEditDialog(ResultFunction resultFunction, const char* promptText, int maxLength, int inputMode,
                   const char* initialText, int inputKind, int promptId);
    ~BaseEditDialog() override;

    const char* getClassName() const override { return "BaseEditDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    const char* getBaseClassName() const override { return "BaseEditDialog"; }
    int getBaseDialogId() const override { return kBaseEditDialog; }
    int getDialogId() const override { return kBaseEditDialog; }
    int commandAt(UIPoint point) override;
    // The stack's keyboard opens in this dialog's input mode.
    void joinStack(DialogStack& stack) override;
    // The keyboard stops a held delete key and returns to the set mode.
    void onRemoved() override;

    const EditField& field() const { return *editField_; }
    const Rect& editArea() const { return editArea_; }
    const UIElement* pressedKey() const { return pressedKey_; }
    int maxLength() const { return maxLength_; }

    IconToolBar bottomBar;
    SoftKeyBar okKey;
    SoftKeyBar deleteKey;
    // Soft-key captions (table 6) for screens wider than 240 pixels and
    // for narrow ones; the OK key shows rightCaptionWide.
    int32_t leftCaptionWide = kLeftCaptionWide;
    int32_t leftCaptionNarrow = kLeftCaptionNarrow;
    int32_t rightCaptionWide = kRightCaption;
    int32_t rightCaptionNarrow = kRightCaption;

private:
    // The keyboard of the stack this dialog is shown on; null while on none.
    OnScreenKeyboard* stackKeyboard() const;
    void releaseKeyboard();
    // Places the field, the delete key and the OK key between the header
    // and the keyboard (or the bottom bar).
    void layoutEditArea();
    void applyColours();
    void showOkCaption();
    // The key or bar button under the point that may be pressed, or null.
    UIElement* pressableAt(UIPoint point);
    // Clears the pressed look of pressedKey and forgets it; a held delete
    // key stops repeating.
    void releasePressedKey();
    void sendRelease(UIElement* key);
    void setPressedLook(UIElement* key, bool pressed);

    std::unique_ptr<EditField> editField_;
    UIElement* pressedKey_ = nullptr;
    Rect editArea_;
    int maxLength_;
    std::string promptText_;
    std::string okCaption_;
    ResultFunction resultFunction_;
    int32_t promptId_;
};

}  // namespace korvel
