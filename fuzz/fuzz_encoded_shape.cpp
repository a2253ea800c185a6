// Draws arbitrary bytes as an encoded vector shape from map data, unrotated
// and rotated, onto a small RGB565 frame.
#include "datafile/MapReader.h"
#include "graphics/canvas/RasterCanvas.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static korvel::RasterCanvas canvas("");
    static std::vector<uint16_t> frame(64 * 48);
    canvas.setPixels(frame.data());
    canvas.resize(64, 48);
    for (int angle : {-1, 33}) {
        canvas.shapeAngle = angle;
        canvas.antialias = angle < 0 ? 0 : 1;
        korvel::MapReader reader;
        reader.initOnMemory(data, size);
        canvas.drawEncodedShape(reader, -4, 3, 70, 40, angle > 0);
    }
    return 0;
}
