/*
 * Lets the user browse the folders below a root and hands the chosen file's path, relative to that
 * root, to a callback. startListing posts a job that fills a shared FolderListing; onTick picks up
 * its changes, copies the entries and rebuilds the rows. Rows and entries_ keep the same order, so
 * the selected row's index finds its entry. navigate moves between folders without leaving the
 * root, and choose checks an image before the dialog closes. chosenCallback and imagePixelLimit
 * are read when a file is chosen, so they are set before the chooser is shown.
 */
#include "screens/favourites/FileChooserDialog.h"

#include "core/text/TextFold.h"
#include "graphics/image/Image.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/IconFile.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>
#include <filesystem>

namespace korvel {

namespace {

constexpr int kOkOnly = 1;
constexpr const char* kLoadingText = "Loading...";
constexpr const char* kNoItemsText = "0 items";
// The folder of the data folder that holds the icon images, one folder per size.
constexpr const char* kIconsFolder = "images_favorites";
constexpr int kIconSize = 24;

// Splits at commas and drops spaces: "*.kml, *.csv" gives "*.kml" and "*.csv". A null filter gives
// "*.*", an empty one no pattern at all.
std::vector<std::string> splitFilter(const char* filter) {
    if (filter == nullptr) return {"*.*"};
    std::vector<std::string> patterns;
    std::string pattern;
    for (const char* c = filter; *c != '\0'; ++c) {
        if (*c == ' ') continue;
        // A "," that would start an empty pattern stays in the pattern.
        if (*c == ',' && !pattern.empty()) {
            patterns.push_back(pattern);
            pattern.clear();
            continue;
        }
        pattern += *c;
    }
    if (!pattern.empty()) patterns.push_back(pattern);
    return patterns;
}

// Keeps at least one character, so "/" stays "/" while "/data//" becomes "/data".
std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

}  // namespace

// An empty start folder falls back to the host's data folder. The root loses its trailing
// separators so that cutting its length off a deeper path leaves a part that begins with the
// separator. currentFolder_ and previousFolder_ copy rootFolder_, which therefore has to be
// declared before them.
FileChooserDialog::FileChooserDialog(const FavouritesContext& context, int mode, const std::string& startFolder,
                                     const char* filter)
    : host_(context.host),
      stack_(context.stack),
      mode_(mode),
      rootFolder_(withoutTrailingSeparator(startFolder.empty() ? host_.dataFolder() : startFolder)),
      currentFolder_(rootFolder_),
      previousFolder_(rootFolder_),
      patterns_(splitFilter(filter)) {
    registerEvent(this);
}

FileChooserDialog::~FileChooserDialog() {
    unregisterEvent(this);
    // The container holds the address of rowPointers_, so it lets go before the members are
    // destroyed.
    listPane.container().setItems(nullptr, 0);
}

FileChooserDialog* FileChooserDialog::createForItineraries(const FavouritesContext& context,
                                                           const std::string& folder) {
    return new FileChooserDialog(context, kModeImport, folder, "*.kml");
}

FileChooserDialog* FileChooserDialog::createForFavourites(const FavouritesContext& context, const std::string& folder) {
    return new FileChooserDialog(context, kModeImport, folder, "*.kml,*.csv");
}

FileChooserDialog* FileChooserDialog::createForImages(const FavouritesContext& context, const std::string& dataFolder) {
    return new FileChooserDialog(context, kModeImage, dataFolder, "*.png,*.jpg");
}

// Opens the image chooser in the icon folder if that exists, else at its root. onChosen gets a
// path relative to the root, and only while the editor is still on the stack; if the editor has
// closed, the choice is dropped.
void FileChooserDialog::showIconChooser(const FavouritesContext& context, UIDialog& editor,
                                        const std::string& dataFolder,
                                        std::function<void(const std::string& path)> onChosen) {
    FileChooserDialog* chooser = createForImages(context, dataFolder);
    chooser->imagePixelLimit = kIconPixelLimit;
    chooser->startInIconFolder(dataFolder + "/" + kIconsFolder, kIconSize);
    // Leaving the chooser without a file changes nothing.
    chooser->chosenCallback = [&stack = context.stack, &editor, onChosen = std::move(onChosen)](
                                  UIDialog* /*top*/, const std::string& path) {
        if (stack.isOnStack(&editor)) onChosen(path);
    };
    context.stack.show(chooser);
}

void FileChooserDialog::startInIconFolder(const std::string& iconsFolder, int size) {
    std::string folder = iconsFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    folder += std::to_string(size);
    std::error_code error;
    // Only a folder below the root may be the start.
    const std::string inside = resolveInside(rootFolder_, folder.substr(std::min(folder.size(), rootFolder_.size())));
    if (folder.compare(0, rootFolder_.size(), rootFolder_) != 0 || inside.empty() ||
        !std::filesystem::is_directory(folder, error)) {
        return;
    }
    // Reached only when the prefix, the resolved path and the folder's existence all hold;
    // otherwise the chooser stays at the root.
    currentFolder_ = withoutTrailingSeparator(folder);
    previousFolder_ = withoutTrailingSeparator(iconsFolder);
}

// Looks at the name alone, without opening the file. buildRows picks the icon by it, and choose()
// goes on to read the image's size.
bool FileChooserDialog::isImageFileName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    const std::string after = name.substr(dot + 1);
    return foldedEquals(after, "jpg") || foldedEquals(after, "png");
}

void FileChooserDialog::onShow() {
    BaseScrollableListDialog::onShow();
    // The screen says what the chosen file is for, not the program's name.
    headerBar.setTitle(screenText(mode_ == kModeImage ? kTextIcon : kTextImport).c_str());
    const bool landscape = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    bottomBar.setLeftCaption(screenText(landscape ? kTextBackWide : kTextBackNarrow).c_str());
    bottomBar.setRightCaption(screenText(kTextDone).c_str());
}

void FileChooserDialog::setActive(bool active) {
    BaseScrollableListDialog::setActive(active);
    // A listing still under way is left to finish; a finished one is run again, so files that
    // changed meanwhile show up on return.
    if (active && (listing_ == nullptr || listing_->done())) startListing();
}

void FileChooserDialog::startListing() {
    if (currentFolder_.empty()) return;
    // A fresh object for each listing: a job still filling the previous one cannot mix its entries
    // into this folder, since onTick reads only the current listing_.
    listing_ = std::make_shared<FolderListing>();
    entries_.clear();
    // Empties the old folder's rows at once, so they cannot be chosen against the new
    // currentFolder_.
    buildRows();
    // The job keeps its own share: a chooser closed meanwhile is never reached.
    host_.postJob([listing = listing_, root = rootFolder_, folder = currentFolder_,
                   patterns = patterns_](const std::atomic<bool>&) { listing->run(root, folder, patterns); });
    // Shows the entries right away if the job has already delivered some.
    onTick();
}

void FileChooserDialog::onTick() {
    // Does nothing until the listing reports a change, so the rows and the selection are not
    // rebuilt on every tick.
    if (listing_ == nullptr || !listing_->takeChanged()) return;
    entries_ = listing_->entries();
    buildRows();
    refreshList();
}

void FileChooserDialog::buildRows() {
    // Detached first, because the container points at rowPointers_ and through it at the rows
    // about to be freed.
    listPane.container().setItems(nullptr, 0);
    rowPointers_.clear();
    rows_.clear();
    // Folders first; the order within each group is the listing's.
    std::stable_partition(entries_.begin(), entries_.end(), [](const FolderEntry& e) { return e.folder; });
    for (const FolderEntry& entry : entries_) {
        auto row = std::make_unique<RowItem>();
        row->setText(entry.name.c_str());
        if (entry.folder) {
            row->setIcon("file_folder", nullptr, nullptr);
        } else if (isImageFileName(entry.name)) {
            row->setIcon("file_image", nullptr, nullptr);
        } else {
            row->setIcon("file_generic", nullptr, nullptr);
            const std::string unit = entry.unit.empty() ? "bytes" : entry.unit;
            row->setExtraText((std::to_string(entry.size) + " " + unit).c_str());
        }
        row->value = mode_ == kModeImage ? 1 : 0;
        rowPointers_.push_back(row.get());
        rows_.push_back(std::move(row));
    }
    // No listing at all counts as done, so a chooser without a folder says there are no items
    // instead of loading forever.
    const bool done = listing_ == nullptr || listing_->done();
    emptyListText_ = rows_.empty() ? (done ? kNoItemsText : kLoadingText) : std::string();
    emptyText.setText(emptyListText_.c_str());
    reloadItems();
}

// Hands the rows over only when the container has none, so repeated calls from fillPage leave a
// filled list as it is.
void FileChooserDialog::reloadItems() {
    if (listPane.container().items() == nullptr && !rowPointers_.empty()) {
        listPane.container().setItems(&rowPointers_, 0);
    }
}

void FileChooserDialog::fillPage(int /*direction*/) {
    reloadItems();
}

int FileChooserDialog::selectedIndex() const {
    const int index = const_cast<FileChooserDialog*>(this)->listPane.container().selectedItem();
    return index >= 0 && size_t(index) < entries_.size() ? index : -1;
}

// Enters the selected folder or goes up one level, and answers false with nothing changed when it
// cannot. handleCommand uses that answer to tell a folder from a file.
bool FileChooserDialog::navigate(bool into) {
    std::string next = currentFolder_;
    if (into) {
        const int index = selectedIndex();
        if (index < 0 || !entries_[size_t(index)].folder) return false;
        next = currentFolder_ + "/" + entries_[size_t(index)].name;
        // A folder that resolves outside the root (a link) is not entered.
        if (resolveInside(rootFolder_, next.substr(rootFolder_.size())).empty()) return false;
    } else {
        if (currentFolder_.size() <= rootFolder_.size()) return false;
        const size_t cut = currentFolder_.find_last_of("/\\");
        // With root "/data", "/data/kml/old" is cut to "/data/kml"; from "/data/kml" the last
        // separator sits right at the root's end, so the root itself is taken.
        next = cut != std::string::npos && cut > rootFolder_.size() ? currentFolder_.substr(0, cut) : rootFolder_;
    }
    previousFolder_ = currentFolder_;
    currentFolder_ = next;
    // The old index would point at an unrelated entry of the new folder.
    listPane.container().setSelectedItem(-1);
    slide(into ? 2 : 1);
    startListing();
    return true;
}

void FileChooserDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Enter:
        case ENKey_Right:
            // Enter opens a folder and otherwise chooses the file; Right only opens folders.
            if (!navigate(true) && code == ENKey_Enter) choose();
            return;
        case ENKey_Left:
        case ENKey_Soft1:
            // Below the root both keys go up one level. At the root the soft key closes the
            // chooser and Left does nothing.
            if (currentFolder_ != rootFolder_) {
                navigate(false);
            } else if (code == ENKey_Soft1) {
                stack_.close(this, false);
            }
            return;
        case ENKey_Soft2:
            choose();
            return;
        default:
            BaseScrollableListDialog::handleCommand(code);
            return;
    }
}

void FileChooserDialog::choose() {
    const int index = selectedIndex();
    if (index < 0) return;
    const FolderEntry entry = entries_[size_t(index)];
    if (entry.folder) {
        navigate(true);
        return;
    }
    const std::string full = currentFolder_ + "/" + entry.name;
    if (mode_ == kModeImage) {
        int width = 0;
        int height = 0;
        // The name is tested first, so the size is read only from files named as images; a failure
        // of either keeps the chooser open under the message.
        if (!isImageFileName(entry.name) || !getImageFileSize(full, width, height)) {
            stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextImageUnreadable).c_str(), nullptr));
            return;
        }
        // Multiplied in 64 bits, since 70000 by 70000 is 4900000000 and would overflow 32. An
        // image of exactly the limit is accepted.
        if (uint64_t(width) * uint64_t(height) > imagePixelLimit) {
            stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextImageTooLarge).c_str(), nullptr));
            return;
        }
    }
    // Relative to the root, with a leading slash: under root "/data", a.kml in "/data/kml" gives
    // "/kml/a.kml" and in the root itself "/a.kml".
    const std::string path =
        currentFolder_ == rootFolder_ ? "/" + entry.name : currentFolder_.substr(rootFolder_.size()) + "/" + entry.name;
    ChosenCallback callback = chosenCallback;
    stack_.close(this, false);
    // Runs after the close, so the dialog passed on is the one on top once the chooser has gone.
    if (callback) callback(stack_.top(), path);
}

}  // namespace korvel
