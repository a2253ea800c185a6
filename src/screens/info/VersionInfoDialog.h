// The version and credits page: one information row with the program's
// name, its version, the modules it has and the components and data it
// ships with their notices.
#pragma once

#include "screens/ScreenId.h"
#include "screens/info/InfoHost.h"
#include "screens/info/InfoRowItem.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseListDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class VersionInfoDialog : public BaseListDialog {
public:
    static constexpr size_t kBlockBytes = 260;
    static constexpr size_t kCreditsBytes = 4096;
    static constexpr size_t kTitleBytes = 256;
    static constexpr const char* kBuildText = "(1136) H";

    explicit VersionInfoDialog(InfoHost& host);
    ~VersionInfoDialog() override;

    const char* getClassName() const override { return "VersionInfoDialog"; }
    int getDialogId() const override { return kVersionInfoDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;

    // The credits: each component the program ships and the map data, with
    // its notice and web address.
    static std::string creditsBlock();

    const std::string& headerBlock() const { return headerBlock_; }
    const std::string& versionBlock() const { return versionBlock_; }
    const std::string& title() const { return title_; }
    const InfoRowItem* row() const { return row_.get(); }

private:
    void buildBlocks();

    InfoHost& host_;
    std::string headerBlock_, versionBlock_, modulesBlock_, creditsBlock_, title_;
    std::unique_ptr<InfoRowItem> row_;
    std::vector<ListItem*> items_;
};

}  // namespace korvel
