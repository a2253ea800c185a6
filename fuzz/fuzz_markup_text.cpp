// Lays arbitrary bytes out and paints them as markup text, in a wide and in
// a one-glyph-narrow pane, with and without the right-to-left conversion.
#include "fakes/FakeHosts.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The pane runs without the program: the toolkit host's fake answers.
    static korvel::test::FakeHosts hosts;
    static korvel::RasterCanvas canvas("");
    static std::vector<uint16_t> pixels(size_t(160) * 120);
    canvas.resize(160, 120);
    canvas.setPixels(pixels.data());
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const int right : {159, 3}) {
        korvel::MarkupTextPane pane;
        pane.attachCanvas(&canvas, nullptr, 14);
        pane.setBounds(0, 0, right, 119);
        pane.setText(text.c_str());
        pane.paint(canvas);
    }
    korvel::replaceMarkupEntities(text);
    return 0;
}
