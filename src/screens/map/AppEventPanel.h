// The body of the notice shown while the program waits for something (a
// data connection, the storage card, a restart): a device picture at the
// left, a world picture at the right, a sliding progress bar between them,
// a failed-connection picture for the middle and a message above.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/ImageElement.h"
#include "ui/elements/UnknownProgressBar.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>

namespace korvel {

class AppEventPanel : public UIComponent {
public:
    AppEventPanel();
    ~AppEventPanel() override;

    void invalidate() override;
    // Keeps the progress bar in the tick list of the new dialog.
    void setParent(UIComponent* parent) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    // Loads the three pictures at size; after a failed start-up the built-in
    // shapes stand in and no picture is asked for.
    void loadPictures(int size);

    // The largest picture size step not above 45 % of height (16 when none is).
    static int pictureSizeFor(int height);

    // Set by the owner from the program's start-up: the pictures of a start
    // that failed are not asked for.
    bool startupFailed = false;
    ImageElement devicePicture;
    ImageElement failurePicture;
    ImageElement worldPicture;
    MarkupTextPane message;
    UnknownProgressBar progress;

    const Rect& track() const { return track_; }
    bool changed() const { return changed_; }
    int pictureSize() const { return pictureSize_; }
    // 0 chooses the size from the height.
    uint8_t fixedPictureSize = 0;
    bool shapesMode() const { return shapesMode_; }

private:
    Rect track_;
    bool changed_ = false;
    bool shapesMode_ = false;
    int pictureSize_ = 0;
};

}  // namespace korvel
