// The photo list of a place: a list dialog whose only row is a grid of the
// place's photos (view 1), or one photo at a time with the soft keys
// stepping through them (view 2). Photos are read one by one on a timer,
// so the dialog shows at once and fills in.
#pragma once

#include "core/threading/TimerSlot.h"
#include "screens/poi/PhotoGalleryItem.h"
#include "ui/NamedFields.h"
#include "ui/dialogs/BaseListDialog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class DialogStack;
struct PoiPhotoRecord;

class TitledListDialog : public BaseListDialog, public NamedFields {
public:
    enum View { kGridView = 1, kSinglePhotoView = 2 };
    static constexpr uint32_t kLoaderDelayMs = 250;
    static constexpr uint32_t kStepDelayMs = 25;
    // Language table 6 text: the title after the place's name.
    static constexpr int kPhotosText = 493;

    // name may be null; the record must outlive the dialog; initialImage is
    // shown in the single-photo view until the photo has been read again.
    TitledListDialog(DialogStack& stack, const char* name, int dialogMode, const PoiPhotoRecord* record, int view,
                     int currentPhoto, std::shared_ptr<Image> initialImage);
    ~TitledListDialog() override;

    const char* getClassName() const override { return "TitledListDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    void setActive(bool active) override;
    // A closed list reads no more: its record may go before the list does.
    void onRemoved() override;
    // The title, the photos read so far and, one at a time, the one shown.
    std::vector<NamedField> namedFields() const override;

    // One step of the loader: reads the next photo (the shown one in the
    // single-photo view) and arms the next step while photos remain.
    void loadNextPhoto();

    int view() const { return view_; }
    int currentPhoto() const { return currentPhoto_; }
    const PhotoGalleryItem& photoItem() const { return photoItem_; }

private:
    static void onLoaderTimer(uint32_t id, void* dialog);
    void armLoader(uint32_t milliseconds);
    void cancelLoader();
    // Moves the single-photo view by delta with wrap-around.
    void step(int delta);
    int photoCount() const;
    void openCurrentPhoto();

    std::optional<std::string> name_;
    DialogStack& stack_;
    const PoiPhotoRecord* record_;
    int view_;
    PhotoGalleryItem photoItem_;
    std::vector<ListItem*> items_;
    Rect listArea_;
    TimerSlot loader_;
    bool loaderPending_ = false;
    int nextPhoto_ = 0;
    int currentPhoto_;
    std::shared_ptr<Image> initialImage_;
    bool firstLayout_ = true;
};

}  // namespace korvel
