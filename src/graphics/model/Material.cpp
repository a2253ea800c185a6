/*
 * Reads and writes the material record field by field, in one fixed order that both methods must
 * share; the loaded texture is not part of it.
 */
#include "graphics/model/Material.h"

#include "graphics/model/ModelStream.h"

namespace korvel {

// Stops at the first failed field, so the fields before it already hold new values.
bool Material::read(ModelStream& s) {
    return readUInt32(s, textureId_) && readFixedWords(s, ambient_.data(), 4) &&
           readFixedWords(s, diffuse_.data(), 4) && readFixedWords(s, specular_.data(), 4) &&
           readFixedWords(s, &shininess_, 1) && readUInt32(s, reserved_) && s.read(&flags_, 1);
}

bool Material::write(ModelStream& s) const {
    return writeUInt32(s, textureId_) && writeFixedWords(s, ambient_.data(), 4) &&
           writeFixedWords(s, diffuse_.data(), 4) && writeFixedWords(s, specular_.data(), 4) &&
           writeFixedWords(s, &shininess_, 1) && writeUInt32(s, reserved_) && s.write(&flags_, 1);
}

}  // namespace korvel
