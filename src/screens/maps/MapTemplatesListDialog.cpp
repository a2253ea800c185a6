/*
 * Lets the user step through the template files of a folder and see each one on a live map before
 * storing it. The constructor turns the folder listing into fileNames_ and the chooser's options,
 * which share one order, so the chooser's index serves both. Keys, pointer releases and layout all
 * end in applySelected, which loads the current template into the view. Only the right soft key
 * stores the choice through the host. The view is borrowed and may be null, in which case there is
 * no preview.
 */
#include "screens/maps/MapTemplatesListDialog.h"

#include "graphics/canvas/RasterCanvas.h"
#include "mapview/MapView.h"
#include "screens/info/LanguageText.h"
#include "screens/map/MapHostDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/lists/UIRow.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Title none, "back" 81 or 82 on the left soft key, "choose" 83 on the right.
constexpr DialogDescriptor kDescriptor{0, 81, 82, 83, 83};

bool isTemplateFile(const fs::directory_entry& entry) {
    std::error_code error;
    // With an error code, an entry that cannot be read counts as no template instead of throwing.
    // The extension is compared exactly, so ".XML" does not match.
    return entry.is_regular_file(error) && entry.path().extension() == ".xml";
}

void listInto(const fs::path& folder, const fs::path& base, std::vector<std::string>& names) {
    std::error_code error;
    std::vector<fs::directory_entry> files, folders;
    // An error ends the loop but keeps the entries found so far, so an unreadable folder adds few
    // names or none.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) {
            folders.push_back(*it);
        } else if (isTemplateFile(*it)) {
            files.push_back(*it);
        }
    }
    // Directory iteration has no defined order, so both groups are sorted. A folder's own files
    // come before those of its subfolders: "b.xml" precedes "a/c.xml".
    auto byName = [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    for (const fs::directory_entry& file : files) names.push_back(fs::relative(file.path(), base).generic_string());
    for (const fs::directory_entry& sub : folders) listInto(sub.path(), base, names);
}

}  // namespace

MapTemplatesListDialog::MapTemplatesListDialog(MapTemplatesHost& host, DialogStack& stack, bool night, MapView* view,
                                               std::string folder, std::function<void()> onClose)
    : BaseDialog(&kDescriptor),
      host_(host),
      stack_(stack),
      night_(night),
      view_(view),
      folder_(std::move(folder)),
      onClose_(std::move(onClose)) {
    currentName_ = host_.storedTemplate(night_);
    for (const std::string& listed : listTemplates(folder_)) {
        const std::string name = storedName(listed);
        if (!name.empty()) fileNames_.push_back(name);
    }
    // Reserved in full because the chooser is given pointers to the elements; a reallocation would
    // leave them dangling. For the same reason options_ must not grow later.
    options_.reserve(fileNames_.size());
    for (const std::string& name : fileNames_) options_.push_back({name.substr(0, name.find('.')), name});
    for (TogglerOption& option : options_) optionPointers_.push_back(&option);
    chooser_.setOptions(&optionPointers_);
    // For an empty list size - 1 would be -1, so 0 is used. The stored name is looked up
    // afterwards and so has the last word.
    chooser_.selectIndex(std::max(0, int(options_.size()) - 1));
    chooser_.selectByName(currentName_);
    chooserRow_.reset(chooser_.createRow());
    addChild(chooserRow_.get());
    if (view_ != nullptr) {
        preview_ = std::make_unique<MapPane>(view_, MapPaneMode::Plain, this);
        addChild(preview_.get());
        // The pane's tick repaints it when the view has drawn a new frame.
        registerEvent(preview_.get());
    }
}

MapTemplatesListDialog::~MapTemplatesListDialog() {
    // The unique_ptrs own the row and the pane, while the base class only refers to them, so they
    // are unregistered and removed before being freed. onClose_ runs last, when the preview has
    // let go of the view.
    removeChild(chooserRow_.get());
    if (preview_) {
        unregisterEvent(preview_.get());
        removeChild(preview_.get());
    }
    preview_.reset();
    chooserRow_.reset();
    if (onClose_) onClose_();
}

std::vector<std::string> MapTemplatesListDialog::listTemplates(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return names;
    listInto(folder, folder, names);
    return names;
}

std::string MapTemplatesListDialog::storedName(const std::string& listed) {
    size_t separator = listed.find('\\');
    if (separator == std::string::npos) separator = listed.find('/');
    const std::string name = separator == std::string::npos ? listed : listed.substr(separator + 1);
    const size_t dot = name.find('.');
    // No dot, or only a leading one, leaves no usable title; the constructor skips such entries.
    if (dot == std::string::npos || dot == 0) return {};
    // Keeps the dot and three letters after it: in "day.xml" the dot is at 3, so 7 characters
    // remain.
    return name.substr(0, dot + 4);
}

// Tells whether applySelected may append the name to the template folder: a separator or ".."
// could lead out of it.
bool MapTemplatesListDialog::plainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

void MapTemplatesListDialog::onShow() {
    BaseDialog::onShow();
    const std::string title = languageText(kTitleText);
    if (title != title_) {
        title_ = title;
        headerBar.setTitle(title_.c_str());
    }
}

void MapTemplatesListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseDialog::layout(rect, canvas);
    const int width = rect.right - rect.left + 1;
    // The row is measured first because the page is laid out from the bottom up: the row sits
    // above the bottom bar and the preview gets what is left. Edges are inclusive, hence the + 1
    // and - 1 throughout.
    const int rowHeight = chooserRow_->bindItem(canvas, width, 0);
    const int top = headerBar.bounds().bottom + 1;
    const int rowBottom = bottomBar.bounds().top - 1 - kGap;
    const int rowTop = rowBottom - rowHeight + 1;
    chooserRow_->setBounds(rect.left, rowTop, rect.right, rowBottom);
    // Held at 0 when the screen is too low for both; the preview then has no height.
    const int space = std::max(0, rowTop - kGap - top);
    // A width of 480 gives 480 * 95 / 100 + 1 = 457 and a left margin of 11; a space of 500 gives
    // a height of 400 with 50 above it.
    const int previewWidth = width * 95 / 100 + 1;
    const int previewHeight = space * 80 / 100;
    const int left = rect.left + (width - previewWidth) / 2;
    const int upper = top + (space - previewHeight) / 2;
    previewRect_ = {left, upper, left + previewWidth - 1, upper + previewHeight - 1};
    if (!preview_) return;
    preview_->layout(previewRect_, canvas);
    // Comes after the pane has its place. On the first layout this loads the initial template;
    // later ones find it already applied.
    applySelected();
}

void MapTemplatesListDialog::applySelected() {
    if (chooser_.optionCount() == 0 || chooser_.currentIndex < 0 || chooser_.currentIndex >= chooser_.optionCount()) {
        return;
    }
    const std::string& name = fileNames_[size_t(chooser_.currentIndex)];
    // Saves loading the same file again when layout repeats or a step ends on the same entry.
    if (name == applied_) return;
    // Recorded before the name is tested, so a refused name is not tried again at each call.
    applied_ = name;
    if (view_ != nullptr && plainName(name)) {
        view_->loadTemplate((fs::path(folder_) / name).string());
    }
    invalidate();
}

void MapTemplatesListDialog::paint(RasterCanvas& canvas) {
    BaseDialog::paint(canvas);
    // The canvas is shared with whatever is painted next, so fill mode and pen width are put back
    // after the frame.
    const int32_t fill = canvas.fillMode;
    const int32_t pen = canvas.penWidth;
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = kFramePen;
    canvas.setStrokeColor(kFrameColour);
    canvas.drawRect(previewRect_.left, previewRect_.top, previewRect_.right, previewRect_.bottom);
    canvas.fillMode = fill;
    canvas.penWidth = pen;
}

void MapTemplatesListDialog::handleEvent(int kind, intptr_t code) {
    BaseDialog::handleEvent(kind, code);
    // These keys step the chooser in handleCommand; passed on, they would reach the map preview as
    // well.
    if (code == ENKey_Enter || code == ENKey_Left || code == ENKey_Right) return;
    if (preview_) preview_->handleEvent(kind, code);
}

void MapTemplatesListDialog::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    if (chooserRow_->bounds().contains(point)) {
        chooserRow_->handlePointer(kind, event);
        if (kind == kPointerRelease) {
            // The release steps the choice once, in the row's own hit test.
            chooserRow_->hitTest(kind, event);
            applySelected();
        }
        return;
    }
    // The pointer is off the row, so the row must not stay drawn as pressed; a release out here
    // does not step the choice.
    chooserRow_->setPressed(false);
    if (preview_ && previewRect_.contains(point)) {
        preview_->handlePointerKind(kind, point);
        return;
    }
    BaseDialog::handlePointer(kind, event);
}

void MapTemplatesListDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Enter:
        case ENKey_Right:
            chooser_.selectNext();
            chooserRow_->invalidate();
            applySelected();
            return;
        case ENKey_Left:
            chooser_.selectPrevious();
            chooserRow_->invalidate();
            applySelected();
            return;
        case ENKey_Soft2:
            // The index is valid only when there are options; with none, the key just closes the
            // page. Storing comes first, since the dialog must not be used after close.
            if (chooser_.optionCount() > 0) host_.storeTemplate(night_, fileNames_[size_t(chooser_.currentIndex)]);
            stack_.close(this, false);
            return;
        case ENKey_Soft1:
        case ENKey_Soft3:
            // Closes without storing, so the setting stays as it was whatever the preview has
            // shown.
            stack_.close(this, false);
            return;
        default:
            BaseDialog::handleCommand(code);
    }
}

void MapTemplatesListDialog::setActive(bool active) {
    BaseDialog::setActive(active);
    if (!preview_) return;
    setMapPaneActive(*preview_, active);
    // The map screen beneath stopped the view's drawing when it was covered:
    // the preview draws again, at its own size.
    if (active && view_ != nullptr) {
        const int width = previewRect_.right - previewRect_.left + 1;
        const int height = previewRect_.bottom - previewRect_.top + 1;
        // The size is set before drawing resumes, so the view does not first draw a frame in the
        // covered screen's size. A preview without any area is not passed on.
        if (width > 0 && height > 0) view_->resize(width, height);
        view_->setSuspended(false);
        preview_->requestRedraw();
    }
}

}  // namespace korvel
