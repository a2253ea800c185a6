/*
 * Shows a place's photos as a single grid row or one at a time, reading one photo per timer tick.
 * layout() resets the row and sets nextPhoto_ to 0; each tick runs loadNextPhoto(), which advances
 * nextPhoto_ and arms another tick while photos remain. Opening a picture from the grid stops the
 * loader and shows a second dialog of this class on the same record, where the soft keys move
 * currentPhoto_. Removal from the stack cancels the timer, and becoming active again resumes an
 * unfinished read.
 */
#include "screens/poi/TitledListDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/Utf8Prefix.h"
#include "graphics/image/Image.h"
#include "screens/poi/PoiPhotoSection.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {
constexpr int kLanguageTable = 6;
constexpr int kCommandActivate = 1;
}  // namespace

TitledListDialog::TitledListDialog(DialogStack& stack, const char* name, int dialogMode, const PoiPhotoRecord* record,
                                   int view, int currentPhoto, std::shared_ptr<Image> initialImage)
    : BaseListDialog(&kDefaultListDescriptor),
      stack_(stack),
      record_(record),
      view_(view),
      currentPhoto_(currentPhoto),
      initialImage_(std::move(initialImage)) {
    if (name != nullptr) name_ = name;
    setInputMode(dialogMode);
    if (view_ == kSinglePhotoView) dialogStyle = kStyleClose;
}

TitledListDialog::~TitledListDialog() {
    // items_ and photoItem_ are destroyed before the inherited listPane, so its container must
    // drop its pointers to them first.
    listPane.container().setItems(nullptr, 0);
}

int TitledListDialog::photoCount() const {
    return record_ != nullptr ? record_->usablePhotoCount() : 0;
}

void TitledListDialog::onShow() {
    BaseListDialog::onShow();
    const char* photos = getString(kPhotosText, kLanguageTable);
    // The table's marker for a missing text is replaced by an empty string so that it does not
    // appear in the title.
    if (std::strcmp(photos, LanguageTable::kMissingText) == 0) photos = "";
    std::string title = name_ ? *name_ + " - " + photos : std::string(photos);
    title = std::string(utf8Prefix(title, kTitleBytes - 1));
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
}

void TitledListDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    // A tick that is already pending is left alone, since arming again would restart its delay.
    if (active && nextPhoto_ < photoCount() && !loaderPending_) armLoader(kLoaderDelayMs);
}

void TitledListDialog::onRemoved() {
    BaseListDialog::onRemoved();
    cancelLoader();
}

std::vector<NamedField> TitledListDialog::namedFields() const {
    // Cells whose photo could not be read hold null and are not counted: three cells with one
    // failure give "2".
    const auto read = std::count_if(photoItem_.pictures.begin(), photoItem_.pictures.end(),
                                    [](const std::shared_ptr<Image>& picture) { return picture != nullptr; });
    std::vector<NamedField> fields{{"Title", headerBar.title()}, {"Photos", std::to_string(read)}};
    if (view_ == kSinglePhotoView) {
        fields.push_back({"Photo", std::to_string(currentPhoto_ + 1) + "/" + std::to_string(photoCount())});
    }
    return fields;
}

void TitledListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseListDialog::layout(rect, canvas);
    cancelLoader();
    // Edges are inclusive, hence the 1s: a header ending at 40 and a bottom bar starting at 440
    // give rows 41 to 439, and a row height of 439 - 41 + 1 = 399.
    listArea_ = {bounds_.left, headerBar.bounds().bottom + 1, bounds_.right, bottomBar.bounds().top - 1};
    items_.assign(1, &photoItem_);
    photoItem_.rowHeight = listArea_.bottom - listArea_.top + 1;
    if (view_ == kSinglePhotoView) {
        photoItem_.columns = 1;
        photoItem_.rows = 1;
        // The picture passed in by the grid serves the first layout only; later layouts start from
        // a cleared item and wait for the loader.
        if (firstLayout_ && photoItem_.pictures.empty()) {
            photoItem_.addFirstImage(initialImage_);
        } else {
            photoItem_.clear(true);
        }
    } else {
        photoItem_.clear(true);
    }
    firstLayout_ = false;
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
    updateListArea();
    // In the grid this restarts reading at the first photo. In the single view it only marks work
    // as outstanding, because currentPhoto_ chooses what is read.
    nextPhoto_ = 0;
    armLoader(kLoaderDelayMs);
}

void TitledListDialog::armLoader(uint32_t milliseconds) {
    // A zero result means no timer was started, so the flag stays false and setActive() can try
    // again.
    loaderPending_ = loader_.restartOnce(milliseconds, &TitledListDialog::onLoaderTimer, this) != 0;
}

void TitledListDialog::cancelLoader() {
    loader_.cancel();
    loaderPending_ = false;
}

void TitledListDialog::onLoaderTimer(uint32_t /*id*/, void* dialog) {
    auto* self = static_cast<TitledListDialog*>(dialog);
    // Cleared before loading, because loadNextPhoto() may arm the next tick and set the flag
    // again.
    self->loaderPending_ = false;
    self->loadNextPhoto();
}

void TitledListDialog::loadNextPhoto() {
    const int count = photoCount();
    if (record_ == nullptr || record_->mapFile == nullptr || nextPhoto_ >= count) return;
    // Advanced before the read, so a photo that fails is passed over and not tried again on the
    // next tick.
    int index = nextPhoto_++;
    if (view_ == kSinglePhotoView) {
        if (currentPhoto_ < 0 || currentPhoto_ >= count) return;
        index = currentPhoto_;
        // Marks the reading as finished, so the single view loads just the shown photo and arms no
        // further tick.
        nextPhoto_ = count;
    }
    const uint32_t offset = record_->photoOffsets[size_t(index)];
    auto photo = std::make_unique<Image>();
    // An offset of 0 counts as a failed photo and is never passed to the reader.
    if (offset != 0 && readPoiPhoto(*record_->mapFile, offset, *photo)) {
        photoItem_.addPhoto(std::move(photo));
    } else if (view_ == kGridView) {
        // The cell stays empty, so later photos keep their own cells.
        photoItem_.addImage(nullptr);
    }
    listPane.invalidate();
    if (nextPhoto_ < count) armLoader(kLoaderDelayMs);
}

void TitledListDialog::step(int delta) {
    const int count = photoCount();
    if (count == 0) return;
    // Adding count before the second remainder keeps the index from going negative. With 5 photos,
    // stepping back from 0 gives -1, then 4; stepping on from 4 gives 5, then 0.
    currentPhoto_ = ((currentPhoto_ + delta) % count + count) % count;
    photoItem_.clear(false);
    cancelLoader();
    nextPhoto_ = currentPhoto_;
    // Each step cancels the pending read and waits briefly, so steps in quick succession read only
    // the photo they end on.
    armLoader(kStepDelayMs);
    listPane.invalidate();
}

void TitledListDialog::handlePointer(int kind, PointerEvent& event) {
    if (kind == kPointerRelease && listPane.container().bounds().contains({event.x, event.y})) {
        const std::vector<Rect>& cells = photoItem_.cells;
        int tapped = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].contains({event.x, event.y})) {
                tapped = int(i);
                break;
            }
        }
        // Only a photo that exists can be the current one.
        if (tapped < photoCount()) {
            currentPhoto_ = tapped;
            handleCommand(kCommandActivate);
        }
    }
    BaseListDialog::handlePointer(kind, event);
}

void TitledListDialog::openCurrentPhoto() {
    const std::vector<std::shared_ptr<Image>>& pictures = photoItem_.pictures;
    // pictures is indexed by photo number, which works because failed photos keep their cells. A
    // photo not yet read, or one that failed, opens nothing.
    if (currentPhoto_ < 0 || size_t(currentPhoto_) >= pictures.size() || pictures[size_t(currentPhoto_)] == nullptr) {
        return;
    }
    // Reading pauses while the single photo is on top; nextPhoto_ is kept, so setActive()
    // continues from there on return.
    cancelLoader();
    stack_.show(new TitledListDialog(stack_, name_ ? name_->c_str() : nullptr, inputMode, record_, kSinglePhotoView,
                                     currentPhoto_, pictures[size_t(currentPhoto_)]));
}

void TitledListDialog::handleCommand(int code) {
    switch (code) {
        case kCommandActivate:
            if (view_ == kGridView) {
                openCurrentPhoto();
                return;
            }
            break;
        case ENKey_Soft1:
            if (view_ == kSinglePhotoView) {
                step(-1);
                return;
            }
            break;
        case ENKey_Soft2: {
            if (view_ == kSinglePhotoView) {
                step(1);
                return;
            }
            // In the grid this key shows a position on the map, and the position comes from the
            // dialog underneath, since this one only has photos.
            UIDialog* below = stack_.previousOf(this);
            if (below == nullptr || below == this) break;
            showPositionForMode(&stack_, below->getFocusedPosition(), inputMode, false);
            return;
        }
        case ENKey_Ok:
            stack_.close(this, false);
            return;
        default:
            break;
    }
    BaseListDialog::handleCommand(code);
}

}  // namespace korvel
