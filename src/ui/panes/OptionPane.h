// The modal message and question box: a dimmed picture of the screen
// beneath, a rounded panel with a formatted language text and up to two
// soft-key buttons. It reports the button that closed it once it has left
// the stack, and reports "none" when it is taken off without an answer, so
// that the asking screen can always let go of what it kept for the answer.
#pragma once

#include "core/text/SafeFormat.h"
#include "ui/UIDialog.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/DialogSnapshot.h"
#include "ui/elements/PaneRoundRect.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace korvel {

class DialogStack;

// The answer handed to a continuation.
struct OptionPaneResultRecord {
    int32_t result = 0;
    int32_t reserved = 0;
};

class OptionPane : public UIDialog {
public:
    // The dialog then on top of the stack (null when there is none) and the
    // answer: a key code of the same meaning, 0 for none.
    using ResultCallback = std::function<void(UIDialog* dialog, int result)>;
    using Continuation = std::function<void(OptionPaneResultRecord record)>;

    static constexpr int kDialogId = 82;
    static constexpr int kMinButtonHeight = 45;
    // The longest message shown, in bytes (cut at a character boundary).
    static constexpr size_t kMaxMessageBytes = 1023;

    // The message is language text messageId (table 6), formatted with args.
    OptionPane(DialogStack& stack, int buttonSet, int messageId, ResultCallback callback,
               std::initializer_list<FormatArg> args = {});
    // The message is the caller's format text.
    OptionPane(DialogStack& stack, int buttonSet, const char* format, ResultCallback callback,
               std::initializer_list<FormatArg> args = {});
    ~OptionPane() override;

    const char* getClassName() const override { return "OptionPane"; }
    const char* getBaseClassName() const override { return "OptionPane"; }
    int getDialogId() const override { return kDialogId; }
    int getBaseDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t key) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int command) override;
    void onShow() override;
    void setActive(bool active) override;
    void onBeneathChanged() override;
    int commandAt(UIPoint point) override;
    void onRemoved() override;

    void setLeftCaption(const char* text);
    void setRightCaption(const char* text);
    // The answer of a key for the pane's button set.
    int resultFor(int key) const;

    const std::string& messageText() const { return messageText_; }
    SoftKeyBar& leftKey() { return leftKey_; }
    SoftKeyBar& rightKey() { return rightKey_; }
    const PaneRoundRect& frame() const { return frame_; }
    MarkupTextPane& message() { return message_; }
    const std::string& leftCaptionShown() const { return leftShown_; }
    const std::string& rightCaptionShown() const { return rightShown_; }
    int buttonSet() const { return buttonSet_; }
    bool reported() const { return reported_; }

    ResultCallback resultCallback;
    Continuation resultContinuation;
    int32_t buttonColouring = 1;
    uint32_t textColour;

protected:
    bool oneButton() const { return buttonSet_ == 1 || buttonSet_ == 5 || buttonSet_ == 6; }
    // Closes the pane and hands the result to the callbacks, once.
    void closeWith(int result);
    // Hands a result to the callbacks, once, without closing.
    virtual void report(UIDialog* dialog, int result);
    void setMessage(const std::string& text);
    // Language text id of table 6, or the built-in English text when the
    // table has none.
    static std::string buttonText(int id, const char* fallback);
    DialogStack& stack() { return stack_; }
    // The bottom of the button row's top edge (for panes that add content).
    int buttonTop() const { return leftKey_.bounds().top; }

    DialogSnapshot background_;
    PaneRoundRect frame_;
    MarkupTextPane message_;
    SoftKeyBar leftKey_;
    SoftKeyBar rightKey_;

private:
    void init(const char* format, std::initializer_list<FormatArg> args);
    void setPressedLook(SoftKeyBar& key, bool pressed);

    DialogStack& stack_;
    int32_t messageId_ = 0;
    std::string messageText_;
    int32_t buttonSet_;
    std::optional<std::string> leftCaption_, rightCaption_;
    // The captions the bars point at; they live as long as the pane.
    std::string leftShown_, rightShown_;
    bool reported_ = false;
    // Set while the pane closes itself with an answer.
    bool answering_ = false;
};

// A pane without buttons that shows a message; the soft keys or Enter
// close it and its answer is handed on to the dialog beneath as an event.
class MessagePane : public OptionPane {
public:
    MessagePane(DialogStack& stack, int messageId);

    const char* getClassName() const override { return "MessagePane"; }
    int getDialogId() const override { return 89; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void setActive(bool active) override;
};

}  // namespace korvel
