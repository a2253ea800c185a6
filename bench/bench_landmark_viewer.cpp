// One frame of the landmark viewer at 480x272 on the machine's OpenGL ES
// (llvmpipe here): the castle of the demo card's map turned one step and
// drawn over the view's background, read back and copied into the screen
// (aim: under 33 ms).
#include "datafile/PageCache.h"
#include "fakes/FakeHosts.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "graphics/model/ModelStore.h"
#include "mapdata/MapFile.h"
#include "screens/poi/LandmarkViewerDialog.h"
#include "ui/MemoryDialogStack.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

// The first model the map's 3D section registered; -1 without one.
int32_t firstModelId() {
    ModelStore* store = LandmarkRenderer::instance().modelStore();
    for (int32_t id = 0; store != nullptr && id < 4096; ++id) {
        if (store->userData(uint32_t(id)) != 0) return id;
    }
    return -1;
}

void BM_LandmarkViewerFrame(benchmark::State& state) {
    const std::string path = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/maps/LIE_OSM.map";
    ScopedPageCache cache;
    MapFile map;
    uint32_t length = 0;
    if (!map.open(path) || !Map3DObjects::init3DRenderer()) {
        state.SkipWithError("no demo card, or no EGL display with OpenGL ES 1.1");
        Map3DObjects::shutdown3DRenderer();
        return;
    }
    {
        Map3DObjects objects;
        const uint32_t offset = map.findSection(Map3DObjects::kSectionId, &length);
        LandmarkRecord record;
        record.id = offset != 0 && objects.loadSection(path, offset) == 1 ? firstModelId() : -1;
        MemoryDialogStack surface{fakeHosts.stack};
        surface.onScreenResized(480, 272);
        auto* viewer = new LandmarkViewerDialog({fakeHosts.poi, fakeHosts.favourites, surface}, record, {0, 0}, 0);
        surface.show(viewer);
        surface.flush();
        if (!viewer->modelView().drawsModel()) {
            state.SkipWithError("the demo card's map has no landmark model");
        } else {
            for (auto _ : state) {
                viewer->modelView().tick(90);
                surface.flush();
            }
        }
        surface.destroyAll();
    }
    Map3DObjects::shutdown3DRenderer();
}
BENCHMARK(BM_LandmarkViewerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
