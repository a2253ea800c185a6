// Drawing speed on an 800 x 480 RGB565 frame: fill and blend rate, lines,
// text with and without the glyph caches, image blit and scaling. Goal: the
// canvas's 50 % blend of a whole frame within 1.5 times the plain loop's.
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "graphics/text/Font.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// 384,000 pixels. The cast comes before the product, so it is computed in 64 bits.
constexpr int64_t kFramePixels = int64_t(kWidth) * kHeight;

// A canvas that draws straight into its own frame, white at the start. The canvas is given the
// address of the vector's pixels, so the frame must not be resized afterwards.
struct Surface {
    Surface() : canvas(""), frame(size_t(kFramePixels), 0xFFFF) {
        canvas.setPixels(frame.data());
        canvas.resize(kWidth, kHeight);
    }
    korvel::RasterCanvas canvas;
    std::vector<uint16_t> frame;
};

// Turns the pixels of one iteration into millions per second over the whole run; kIsRate does the
// division by time.
void setPixelCounters(benchmark::State& state, int64_t pixelsPerIteration) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(pixelsPerIteration) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_FillFrame(benchmark::State& state) {
    Surface s;
    s.canvas.setFillColor(0xFF336699);
    for (auto _ : state) {
        // The right and bottom edges are inclusive: 799 and 479 cover the whole frame, which is
        // what the counter assumes.
        s.canvas.fillRect(0, 0, kWidth - 1, kHeight - 1);
        // Makes the compiler treat the pixels as read by others, so that writes to the frame are
        // not dropped or merged across iterations.
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, kFramePixels);
}
BENCHMARK(BM_FillFrame);

// At alpha 128 (the 50 % blend) and at another alpha.
void BM_BlendFrame(benchmark::State& state) {
    Surface s;
    // The argument becomes the top byte of the colour: 128 gives 0x80336699 and 96 gives
    // 0x60336699. Each iteration blends over the result of the one before.
    s.canvas.setFillColor(uint32_t(state.range(0)) << 24 | 0x336699);
    for (auto _ : state) {
        s.canvas.fillRect(0, 0, kWidth - 1, kHeight - 1);
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, kFramePixels);
}
BENCHMARK(BM_BlendFrame)->Arg(128)->Arg(96);

// The same 50 % blend written as the plainest loop over the frame (half of
// each field of both colours, summed): what reading and writing every pixel
// costs, the yardstick for the canvas's blend.
void BM_BlendFramePlainLoop(benchmark::State& state) {
    Surface s;
    // The mask 0xF7DE clears the lowest bit of the red, green and blue fields, so the shift moves
    // no bit into the field below. A white pixel, 0xFFFF, is masked to 0xF7DE and halved to
    // 0x7BEF. The halves are at most 15, 31 and 15, so their sums fit their fields without a
    // carry.
    const uint16_t half = uint16_t((korvel::argbTo565(0x336699) & 0xF7DE) >> 1);
    for (auto _ : state) {
        for (uint16_t& pixel : s.frame) pixel = uint16_t(((pixel & 0xF7DE) >> 1) + half);
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, kFramePixels);
}
BENCHMARK(BM_BlendFramePlainLoop);

void BM_AntialiasedLines(benchmark::State& state) {
    Surface s;
    s.canvas.setStrokeColor(0xFF000000);
    int i = 0;
    for (auto _ : state) {
        const int a = (i * 37) % kWidth;
        const int b = (i * 53) % kHeight;
        s.canvas.drawAntialiasedLine(a, b, (a + 97) % kWidth, (b + 61) % kHeight);
        ++i;
    }
    state.counters["segments/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AntialiasedLines);

// Segments 9 pixels wide and about 115 long: about a thousand pixels each.
void BM_WideLines(benchmark::State& state) {
    Surface s;
    s.canvas.setStrokeColor(0xFF000000);
    s.canvas.penWidth = 9;
    int i = 0;
    for (auto _ : state) {
        // The same sequence of end points as in BM_AntialiasedLines, so the two rates can be
        // compared.
        const int a = (i * 37) % kWidth;
        const int b = (i * 53) % kHeight;
        s.canvas.drawLine(a, b, (a + 97) % kWidth, (b + 61) % kHeight, true);
        ++i;
    }
    state.counters["segments/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WideLines);

constexpr const char* kLabel = "Vaduz Schaan Triesen";

// Counts the characters other than spaces, 18 for kLabel. It counts bytes, which equals the glyphs
// only for plain ASCII text.
int glyphsOf(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p) n += *p != ' ';
    return n;
}

// The caches are left alone between iterations, so after the first drawing the glyphs can come
// from them.
void BM_TextCached(benchmark::State& state) {
    Surface s;
    s.canvas.setStrokeColor(0xFF000000);
    s.canvas.currentFont()->setPixelSize(14);
    for (auto _ : state) {
        s.canvas.drawText(kLabel, 400, 240, false);
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(double(glyphsOf(kLabel)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextCached);

void BM_TextUncached(benchmark::State& state) {
    Surface s;
    s.canvas.setStrokeColor(0xFF000000);
    s.canvas.currentFont()->setPixelSize(14);
    for (auto _ : state) {
        // Both caches are emptied inside the timed loop, so the time covers the emptying as well
        // as making every glyph again. Leaving one filled would hide part of that cost.
        s.canvas.flushGlyphBitmapCache();
        s.canvas.flushGlyphCache();
        s.canvas.drawText(kLabel, 400, 240, false);
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(double(glyphsOf(kLabel)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextUncached);

void BM_BlitFrame(benchmark::State& state) {
    Surface s;
    korvel::Image image;
    // Argument 1 chooses RGB24 and 0 the opaque 32-bit form; the two flags of allocate() are
    // always opposite here.
    const bool rgb24 = state.range(0) == 1;
    image.allocate({kWidth, kHeight}, rgb24, !rgb24);
    for (auto _ : state) {
        s.canvas.drawImage(image, 0, 0);
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, kFramePixels);
    state.SetLabel(rgb24 ? "RGB24" : "opaque 32-bit");
}
BENCHMARK(BM_BlitFrame)->Arg(0)->Arg(1);

void BM_BlendImage(benchmark::State& state) {
    Surface s;
    korvel::Image image;
    // With both flags off the image is neither RGB24 nor opaque, so drawing it has to blend. At
    // (100, 100) its 64 by 64 pixels lie wholly on the frame, and all 4,096 count.
    image.allocate({64, 64}, false, false);
    for (auto _ : state) {
        s.canvas.drawImage(image, 100, 100);
        benchmark::ClobberMemory();
    }
    setPixelCounters(state, 64 * 64);
}
BENCHMARK(BM_BlendImage);

void BM_ScaleImage(benchmark::State& state) {
    korvel::Image source;
    source.allocate({kWidth, kHeight}, true, false);
    korvel::Image target;
    // Allocated once at the size asked for below, outside the timed loop.
    target.allocate({kWidth / 2, kHeight / 2}, true, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.scaleRgb(kWidth / 2, kHeight / 2, &target));
    }
    // Counts the pixels produced, not those read: 400 by 240 is 96,000, a quarter of the frame.
    setPixelCounters(state, kFramePixels / 4);
}
BENCHMARK(BM_ScaleImage);

}  // namespace
