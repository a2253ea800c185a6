// Feeds arbitrary bytes as a map's 3D-object section (0x4000) to the 3D
// layer, then reads every landmark's first level from the model archive.
#include "graphics/3d/LandmarkModel.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "graphics/model/ModelStore.h"

#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/fuzz_object_section." + std::to_string(getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    korvel::Map3DObjects::installModelStore();
    korvel::Map3DObjects layer;
    if (layer.loadSection(path, 0) == 1) {
        korvel::ModelStore* store = korvel::LandmarkRenderer::instance().modelStore();
        // Ids are the records' own; try the first few that exist.
        for (uint32_t id = 0; id < 64; ++id) {
            if (auto* model = reinterpret_cast<korvel::LandmarkModel*>(store->userData(id))) {
                model->setLevel(1);
                model->scene();
            }
        }
    }
    layer.clear();
    std::remove(path.c_str());
    return 0;
}
