// Steps 2 and 40 of the boot: the 3D layer's model store, and the landmarks
// of the open maps for the map screen. The GL context is not made here: the
// first frame that draws a landmark makes it, so that a start never waits
// for it. A machine without OpenGL ES runs on without landmarks.
#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootSequence.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "screens/map/MapDialog.h"

#include <cstdio>
#include <mutex>

namespace korvel {

namespace {

bool layer3DReady() {
    std::lock_guard lock(LandmarkRenderer::lock());
    return LandmarkRenderer::exists() && LandmarkRenderer::instance().modelStore() != nullptr;
}

}  // namespace

void BootSequence::graphics3D() {
    Map3DObjects::installModelStore();
}

void BootSequence::landmarks() {
    auto* screen = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    if (screen == nullptr || !layer3DReady()) {
        return;
    }
    progress("Loading Landmarks ...");
    if (!screen->mapView().load3DObjects()) {
        std::fprintf(stderr, "boot: step 40: the map view did not stop for its landmarks\n");
    }
}

}  // namespace korvel
