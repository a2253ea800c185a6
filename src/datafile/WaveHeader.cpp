/*
 * Walks the chunks of a sound held in memory: it insists on PCM, takes the format values from
 * fixed offsets, then steps over the format chunk and an optional "fact" chunk to reach "data".
 * Values gather in a local record and reach the caller once all reads have succeeded.
 */
#include "datafile/WaveHeader.h"

#include "datafile/MapReader.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

constexpr uint32_t kFormatChunkStart = 20;  // first byte of the format chunk's body
constexpr uint32_t kMinFormatLength = 16;   // up to the bits per sample
constexpr uint32_t kChunkHeader = 8;

bool isChunk(MapReader& in, uint32_t position, const char* id) {
    char text[4];
    in.seek(position);
    in.readBytes(text, sizeof text);
    return !in.failed() && std::memcmp(text, id, sizeof text) == 0;
}

}  // namespace

bool parseWaveHeader(WaveInfo& info, const uint8_t* block, std::size_t length) {
    info = WaveInfo{};
    const uint32_t size = static_cast<uint32_t>(std::min(length, kWaveHeaderBlock));
    MapReader in;
    in.initOnMemory(block, size);
    in.seek(16);
    const uint32_t formatLength = in.readUint32();
    if (in.readUint16() != 1 || in.failed()) return false;
    WaveInfo found;
    in.seek(22);
    found.channels = in.readUint16();
    found.sampleRate = in.readUint32();
    in.seek(34);
    found.bitsPerSample = in.readUint16();
    // The 28 is the 20 bytes before the format body plus the 8-byte header of the next chunk,
    // which must still lie in the block. The sum is 64-bit so that a huge length cannot wrap.
    if (formatLength < kMinFormatLength || uint64_t{formatLength} + 28 > size || in.failed()) return false;

    // The chunk after the format chunk: "data", or a "fact" chunk before it.
    uint32_t chunk = kFormatChunkStart + formatLength;
    if (isChunk(in, chunk, "fact")) {
        const uint32_t factLength = in.readUint32();
        if (in.failed() || factLength > size) return false;
        // An odd chunk length is followed by a pad byte. With a format length of 16, "fact" starts
        // at 36; if it holds 4 bytes, "data" starts at 48 and the samples at 56.
        chunk += kChunkHeader + factLength + (factLength & 1);
        if (!isChunk(in, chunk, "data")) return false;
    } else if (!isChunk(in, chunk, "data")) {
        return false;
    }
    found.dataLength = in.readUint32();
    found.dataOffset = chunk + kChunkHeader;
    if (in.failed()) return false;
    info = found;
    return true;
}

}  // namespace korvel
