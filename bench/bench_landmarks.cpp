// The 3D layer's cost per frame on an 800 x 480 RGB565 map frame: a set of
// lit landmark models in perspective over the frame, read-back and
// conversion included.
#include "graphics/3d/Camera3D.h"
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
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

}  // namespace
