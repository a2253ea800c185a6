// Feeds arbitrary bytes to the texture decoders (sniffed and each one
// directly) and resamples whatever decodes to the sizes an upload makes.
#include "graphics/3d/Texture.h"
#include "graphics/model/ModelStream.h"

#include <memory>

namespace {

void exercise(korvel::TextureDecoder& decoder) {
    if (!decoder.load()) {
        return;
    }
    for (const auto& [w, h] : korvel::textureLevelSizes(decoder.width(), decoder.height())) {
        decoder.resample(w, h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::ModelStream stream;
    stream.open();
    stream.write(data, uint32_t(size));
    stream.seek(0);
    if (auto sniffed = korvel::openTextureDecoder(&stream)) {
        exercise(*sniffed);
    }
    korvel::RawTextureDecoder raw(&stream);
    korvel::BmpTextureDecoder bmp(&stream);
    korvel::TgaTextureDecoder tga(&stream);
    for (korvel::TextureDecoder* decoder :
         {static_cast<korvel::TextureDecoder*>(&raw), static_cast<korvel::TextureDecoder*>(&bmp),
          static_cast<korvel::TextureDecoder*>(&tga)}) {
        stream.seek(0);
        exercise(*decoder);
    }
    return 0;
}
