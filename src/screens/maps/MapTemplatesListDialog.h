// The map template chooser: the template names in a left/right chooser row
// under a live preview of the map drawn with the template under the cursor.
// The right soft key stores the choice as the day or the night template.
#pragma once

#include "screens/ScreenId.h"
#include "screens/map/MapPane.h"
#include "screens/maps/MapTemplatesHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/rows/TogglerRowItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapView;
class UIRow;

class MapTemplatesListDialog : public BaseDialog, public MapPaneOwner {
public:
    static constexpr int kTitleText = 66;
    static constexpr uint32_t kFrameColour = 0xFF666666;
    static constexpr int kFramePen = 3;
    static constexpr int kGap = 5;

    // night: the chooser stores the night (else the day) template; view:
    // the map screen's view the preview draws with (null: no preview);
    // folder: the "templates" folder; onClose: what the map screen needs
    // back when the chooser goes (its own view and template).
    MapTemplatesListDialog(MapTemplatesHost& host, DialogStack& stack, bool night, MapView* view, std::string folder,
                           std::function<void()> onClose);
    ~MapTemplatesListDialog() override;

    const char* getClassName() const override { return "MapTemplatesListDialog"; }
    int getDialogId() const override { return kMapTemplatesListDialog; }
    int getBaseDialogId() const override { return kMapHostDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    void requestReposition() override {}

    // The template files of the folder ("*.xml"), its own first, then those
    // of its subfolders, each as the name the setting stores.
    static std::vector<std::string> listTemplates(const std::string& folder);
    // The name stored for a listed path: the part after the first
    // separator, cut three characters after its first '.'; empty when the
    // name has no '.' after its first character.
    static std::string storedName(const std::string& listed);
    // A stored name that names a file inside the folder: no separators, no "..".
    static bool plainName(const std::string& name);

    const TogglerRowItem& chooser() const { return chooser_; }
    const std::vector<std::string>& fileNames() const { return fileNames_; }
    const Rect& previewRect() const { return previewRect_; }
    MapPane* preview() const { return preview_.get(); }

private:
    void applySelected();

    MapTemplatesHost& host_;
    DialogStack& stack_;
    bool night_;
    MapView* view_;
    std::string folder_;
    std::function<void()> onClose_;
    std::string currentName_;
    std::vector<std::string> fileNames_;
    std::vector<TogglerOption> options_;
    std::vector<TogglerOption*> optionPointers_;
    TogglerRowItem chooser_;
    std::unique_ptr<UIRow> chooserRow_;
    std::unique_ptr<MapPane> preview_;
    Rect previewRect_;
    std::string title_;
    std::string applied_;
};

}  // namespace korvel
