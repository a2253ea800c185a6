// The 3D layer's cost per frame on an 800 x 480 RGB565 map frame: a set of
// lit landmark models in perspective over the frame, and the landmarks of
// the demo card's map over the perspective frame of Vaduz; read-back and
// conversion included.
#include "geometry/WorldUnits.h"
#include "graphics/3d/Camera3D.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "mapdata/MapFile.h"
#include "mapdata/PageCache.h"
#include "render/LandmarkPainter.h"
#include "render/MapRenderer.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

// The map's 3D layer over the perspective frame of Vaduz by its castle
// (street scale, tilt 40): the frame is drawn once, each iteration draws
// the landmarks of that frame over it.
void BM_VaduzLandmarkLayer(benchmark::State& state) {
    korvel::ScopedPageCache cache;
    korvel::MapFile map;
    if (!map.open(KORVEL_BINARY_DIR "/demo-card/Korvel/maps/LIE_OSM.map")) {
        state.SkipWithError("demo card map not built");
        return;
    }
    korvel::LandmarkPainter painter("");
    std::string error;
    if (!painter.load3DObjects({&map}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<uint16_t> frame(std::size_t(kWidth) * kHeight);
    painter.setPixels(frame.data());
    painter.resize(kWidth, kHeight);
    korvel::MapRenderer renderer(&painter);
    painter.setMapRenderer(&renderer);
    renderer.setMaps({&map});
    renderer.setFrameSize(kWidth, kHeight);
    renderer.setScreenAnchor(kWidth / 2, kHeight * 3 / 4);
    renderer.setCenter(korvel::degreesToUnitsD(9.5232), korvel::degreesToUnitsD(47.1364));
    renderer.setScale(4.0f);
    renderer.setTilt(40);
    renderer.noBudget = true;
    renderer.drawElements();
    const std::vector<uint16_t> map2d = frame;
    for (auto _ : state) {
        state.PauseTiming();
        frame = map2d;
        state.ResumeTiming();
        painter.drawObjects3D();
    }
    state.counters["landmarks"] = renderer.landmarkCount;
}
BENCHMARK(BM_VaduzLandmarkLayer)->Unit(benchmark::kMillisecond);

}  // namespace
