// The 3D layer's cost per frame on an 800 x 480 RGB565 map frame: a set of
// lit landmark models in perspective over the frame, and the landmarks of
// the demo card's map over the map view's perspective frame of Vaduz;
// read-back and conversion included.
#include "datafile/PageCache.h"
#include "fakes/FakeMapViewHost.h"
#include "geometry/WorldUnits.h"
#include "graphics/3d/Camera3D.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "harness/BelowGoal.h"
#include "mapdata/MapFile.h"
#include "mapview/MapView.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using korvel::Fixed;
using korvel::kFixedOne;

constexpr int kWidth = 800;
constexpr int kHeight = 480;

void BM_LandmarkFrame(benchmark::State& state) {
    korvel::LandmarkRenderer& renderer = korvel::LandmarkRenderer::instance();
    std::vector<uint16_t> frame(std::size_t(kWidth) * kHeight, 0xC618);
    if (!renderer.context().init(16, 5, 6, 5, -1) || !renderer.bindSurface(frame.data(), kWidth, kHeight)) {
        state.SkipWithError("no EGL display with OpenGL ES 1.1 on this machine");
        return;
    }
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<korvel::LandmarkModel>> models;
    for (int i = 0; i < count; ++i) {
        auto m = std::make_unique<korvel::LandmarkModel>();
        const Fixed x = (i % 8 - 4) * 30 * kFixedOne;
        const Fixed y = (i / 8 - 2) * 30 * kFixedOne;
        m->bounds() = korvel::Bounds(x, x + 15 * kFixedOne, y, y + 15 * kFixedOne, 0, (10 + i % 5 * 8) * kFixedOne);
        models.push_back(std::move(m));
    }
    korvel::Camera3D camera;
    renderer.selectProjection(1)->setVolume(-kFixedOne * 4 / 3, kFixedOne * 4 / 3, -kFixedOne, kFixedOne, 2 * kFixedOne,
                                            800 * kFixedOne);
    for (auto _ : state) {
        renderer.bindSurface(frame.data(), kWidth, kHeight);
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        renderer.currentProjection()->load();
        glMatrixMode(GL_MODELVIEW);
        camera.reset();
        camera.setPosition(0, -200 * kFixedOne, 150 * kFixedOne);
        camera.pitch(50 * kFixedOne);
        glLoadIdentity();
        const Fixed light[4] = {0, 0, 0, kFixedOne};
        glLightxv(GL_LIGHT0, GL_POSITION, light);
        camera.applyLookAt(nullptr);
        for (auto& m : models) {
            m->draw(false);
        }
        renderer.context().finishFrame();
    }
    korvel::LandmarkRenderer::destroyInstance();
}
BENCHMARK(BM_LandmarkFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The perspective view of Vaduz by its castle (street scale, tilt 40)
// through the map view, with the demo card's map and day template.
struct VaduzView {
    korvel::ScopedPageCache cache;
    korvel::MapFile map;
    korvel::test::FakeMapViewHost host;
    korvel::OverlayPainter painter{""};
    std::unique_ptr<korvel::MapView> view;

    ~VaduzView() {
        view.reset();
        korvel::Map3DObjects::shutdown3DRenderer();
    }
    bool open(benchmark::State& state, bool with3D) {
        const std::string card = KORVEL_BINARY_DIR "/demo-card/Korvel";
        if (!map.open(card + "/maps/LIE_OSM.map")) {
            state.SkipWithError("demo card map not built");
            return false;
        }
        if (with3D && !korvel::Map3DObjects::init3DRenderer()) {
            state.SkipWithError("no EGL display with OpenGL ES 1.1 on this machine");
            return false;
        }
        view = std::make_unique<korvel::MapView>(painter, host, nullptr);
        view->setMaps({&map});
        view->collectPoiCategories();
        view->loadTemplate(card + "/data/day.xml");
        view->noBudget = true;
        if (with3D) view->load3DObjects();
        view->setScreenAnchor(kWidth / 2, kHeight * 3 / 4);
        view->setView(korvel::degreesToUnitsD(9.5232), korvel::degreesToUnitsD(47.1364), 4.0f, 0, 40, false);
        view->resize(kWidth, kHeight);
        return frame();
    }
    // One quality frame on the map view's drawing thread, waited for.
    bool frame() {
        const uint64_t before = view->framesDrawn();
        view->setSuspended(false);
        view->settle();
        for (int waited = 0; waited < 30000; ++waited) {
            if (view->framesDrawn() > before && view->state() == korvel::MapView::Idle) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    }
};

// Whole perspective frames through the map view, without (0) and with (1)
// the 3D layer: the difference is the layer's cost per frame. A frame with
// landmarks has to take less than 3 ms.
void BM_VaduzPerspectiveFrame(benchmark::State& state) {
    constexpr double kGoalMs = 3;
    VaduzView vaduz;
    if (!vaduz.open(state, state.range(0) == 1)) return;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!vaduz.frame()) {
            state.SkipWithError("the frame was not drawn");
            return;
        }
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - started;
    state.counters["landmarks"] = vaduz.view->landmarkCount;
    if (state.range(0) == 1 && state.iterations() > 0)
        state.SetLabel(korvel::bench::belowGoal("frame", spent.count() / double(state.iterations()), kGoalMs, "ms"));
}
BENCHMARK(BM_VaduzPerspectiveFrame)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 3D layer alone: the landmarks of the map view's last frame drawn over
// a copy of that frame, as the drawing thread's 3D stage draws them.
void BM_VaduzLandmarkLayer(benchmark::State& state) {
    VaduzView vaduz;
    if (!vaduz.open(state, true)) return;
    std::vector<uint16_t> map2d, frame;
    vaduz.view->withFrontFrame([&](const uint16_t* pixels, int width, int height) {
        map2d.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
    });
    for (auto _ : state) {
        state.PauseTiming();
        frame = map2d;
        state.ResumeTiming();
        vaduz.view->objects3D()->renderFrame(frame.data());
    }
    state.counters["landmarks"] = vaduz.view->landmarkCount;
}
BENCHMARK(BM_VaduzLandmarkLayer)->Unit(benchmark::kMillisecond);

}  // namespace
