// Browses the folders below a start folder and chooses one file that
// matches a filter: a KML or CSV file to import, or a PNG or JPEG image as
// an icon (mode 0, whose width times height must stay within a limit). The
// chosen file is reported as a path below the start folder ("/name",
// "/sub/name"). No path ever leads above the start folder.
#pragma once

#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FolderListing.h"
#include "ui/TickReceiver.h"
#include "ui/dialogs/BaseScrollableListDialog.h"
#include "ui/lists/ListItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class FileChooserDialog : public BaseScrollableListDialog, public TickReceiver {
public:
    static constexpr int kDialogId = 27;
    enum Mode : int { kModeImage = 0, kModeImport = 3, kModeSettingsImport = 5 };
    // The dialog on top once the chooser closed, and the chosen path.
    using ChosenCallback = std::function<void(UIDialog* top, const std::string& path)>;

    // An empty start folder starts in the data folder.
    FileChooserDialog(const FavouritesContext& context, int mode, const std::string& startFolder, const char* filter);
    ~FileChooserDialog() override;

    static FileChooserDialog* createForItineraries(const FavouritesContext& context, const std::string& folder);
    static FileChooserDialog* createForFavourites(const FavouritesContext& context, const std::string& folder);
    static FileChooserDialog* createForImages(const FavouritesContext& context, const std::string& dataFolder);
    // Starts in the icon folder of that size below the icons folder, when
    // it exists.
    void startInIconFolder(const std::string& iconsFolder, int size);

    const char* getClassName() const override { return "FileChooserDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    void reloadItems() override;
    void fillPage(int direction) override;
    void onTick() override;

    // The image chooser of an editor's icon row: images of the data folder
    // within the icon pixel limit, starting in the icon folder; the chosen
    // path goes to onChosen while the editor is still on the stack.
    static void showIconChooser(const FavouritesContext& context, UIDialog& editor, const std::string& dataFolder,
                                std::function<void(const std::string& path)> onChosen);
    // The largest width times height of an icon image.
    static constexpr uint32_t kIconPixelLimit = 16384;

    // Whether the text after the first "." is "jpg" or "png" (any case).
    static bool isImageFileName(const std::string& name);

    ChosenCallback chosenCallback;
    uint32_t imagePixelLimit = 0;

    const std::string& rootFolder() const { return rootFolder_; }
    const std::string& currentFolder() const { return currentFolder_; }
    const std::vector<std::string>& patterns() const { return patterns_; }
    size_t rowCount() const { return rows_.size(); }
    const RowItem& row(size_t i) const { return *rows_[i]; }
    // The text the empty list shows ("Loading..." or "0 items").
    const std::string& emptyListText() const { return emptyListText_; }
    // Selects a row as the user would.
    void selectRow(int index) { listPane.container().setSelectedItem(index); }

private:
    void startListing();
    void buildRows();
    // Into the selected folder (into) or up; whether the folder changed.
    bool navigate(bool into);
    void choose();
    int selectedIndex() const;

    FavouritesHost& host_;
    DialogStack& stack_;
    int mode_;
    std::string rootFolder_;
    std::string currentFolder_;
    std::string previousFolder_;
    std::vector<std::string> patterns_;
    std::shared_ptr<FolderListing> listing_;
    std::vector<FolderEntry> entries_;
    std::vector<std::unique_ptr<RowItem>> rows_;
    std::vector<ListItem*> rowPointers_;
    std::string emptyListText_;
};

}  // namespace korvel
