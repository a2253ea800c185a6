// Feeds arbitrary bytes to the 3D model reader (header only and full reads)
// and writes back whatever it accepted.
#include "graphics/model/ModelStream.h"
#include "graphics/model/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::ModelStream stream;
    stream.open();
    stream.write(data, uint32_t(size));
    for (uint16_t mode : {korvel::ModelReader::HeaderOnly, korvel::ModelReader::Always}) {
        stream.seek(0);
        korvel::Scene scene;
        korvel::ModelReader reader(&stream);
        reader.setMode(mode);
        if (scene.setReader(&reader)) {
            scene.computeBounds();
            korvel::ModelStream out;
            out.open();
            scene.save(out);
        }
    }
    return 0;
}
