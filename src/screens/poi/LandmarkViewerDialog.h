// The screen of one 3D landmark: its model turning slowly in the content
// area, four arrows at the edges that turn and tilt the camera while held,
// the landmark's name as the title and the place's details behind the
// middle soft key.
#pragma once

#include "geometry/MapPoint.h"
#include "render/FrameLists.h"
#include "screens/ScreenId.h"
#include "screens/poi/LandmarkModelView.h"
#include "screens/poi/PoiHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/elements/AlignedShapeElement.h"

#include <array>
#include <cstdint>
#include <memory>

namespace korvel {

struct FavouriteRecord;

class LandmarkViewerDialog : public BaseDialog {
public:
    // Arrow commands.
    static constexpr int kTurnLeft = 4, kTurnRight = 5, kTiltUp = 2, kTiltDown = 3;

    // landmark: the map's record of the landmark (its model id, map, name
    // entry, category and element); position: where it stands; mode: the
    // dialog mode the details open in.
    LandmarkViewerDialog(const PoiContext& context, const LandmarkRecord& landmark, MapPoint position, int mode);
    ~LandmarkViewerDialog() override;

    const char* getClassName() const override { return "LandmarkViewerDialog"; }
    int getDialogId() const override { return kLandmarkViewerDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    int commandAt(UIPoint point) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleEvent(int kind, intptr_t id) override;

    // The detail record of the landmark's place.
    std::unique_ptr<FavouriteRecord> makePlaceRecord() const;

    const LandmarkRecord& landmark() const { return landmark_; }
    LandmarkModelView& modelView() { return modelView_; }
    AlignedShapeElement& arrow(int command);
    const AlignedShapeElement* pressedArrow() const { return pressedArrow_; }

private:
    struct Arrow {
        int command;
        AlignedShapeElement* element;
    };
    // The visible, enabled arrow under the point, in the order left, right,
    // up, down; null when none.
    const Arrow* arrowAt(UIPoint point) const;
    void pressArrow(int command);
    void releaseArrow();
    void openDetails();

    PoiContext context_;
    LandmarkModelView modelView_;
    LandmarkRecord landmark_;
    MapPoint position_;
    int mode_;
    AlignedShapeElement leftArrow_, rightArrow_, upArrow_, downArrow_;
    std::array<Arrow, 4> arrows_;
    AlignedShapeElement* pressedArrow_ = nullptr;
};

}  // namespace korvel
