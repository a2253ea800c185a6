// The dialog base with only a header bar on top; the grid menus and the
// text entry screen derive from it. Its title is the application title
// unless a subclass sets another.
#pragma once

#include "ui/DialogId.h"
#include "ui/UIDialog.h"
#include "ui/bars/DialogHeaderBar.h"

#include <string>
#include <string_view>

namespace korvel {

class HeaderDialog : public UIDialog {
public:
    static constexpr size_t kTitleBytes = 260;

    HeaderDialog();
    ~HeaderDialog() override;

    const char* getClassName() const override { return "HeaderDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    const char* getBaseClassName() const override { return "HeaderDialog"; }
    int getBaseDialogId() const override { return kHeaderDialog; }
    int getDialogId() const override { return kHeaderDialog; }

    // Cut to the title buffer on a character boundary; set only when it
    // differs from the current title.
    void setTitleText(std::string_view title);
    const std::string& title() const { return headerBar.title(); }

    DialogHeaderBar headerBar;
};

}  // namespace korvel
