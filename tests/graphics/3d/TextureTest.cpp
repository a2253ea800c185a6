/*
 * Builds small texture files byte by byte in memory and checks what the texture decoders make of
 * them: success, size, pixel type and pixel bytes. The raw, BMP and TGA builders share one
 * little-endian writer, and one helper passes the bytes through a ModelStream to the decoder that
 * openTextureDecoder picks. Refused input gets as much attention as accepted input: short data,
 * unsupported formats and sizes too large to multiply. The last tests cover power-of-two rounding,
 * level lists, resampling and saving back to the raw format.
 */
#include "graphics/3d/Texture.h"
#include "graphics/model/ModelStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

// Writes the lowest bytes of v, least significant first: put(s, 54, 4) appends 36 00 00 00 in hex.
// The count must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
void put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        s.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    TextureDecoder::Type type = TextureDecoder::None;
    std::vector<uint8_t> pixels;
};

Decoded decode(const std::string& bytes) {
    ModelStream s;
    s.open();
    s.write(bytes.data(), uint32_t(bytes.size()));
    // The decoder reads from the current position, so the stream goes back to the header just
    // written.
    s.seek(0);
    auto decoder = openTextureDecoder(&s);
    // The results are copied out because the stream and the decoder both end with this function.
    // They are read even after a failed load.
    Decoded d;
    d.ok = decoder->load();
    d.width = decoder->width();
    d.height = decoder->height();
    d.type = decoder->type();
    d.pixels = decoder->pixels();
    return d;
}

// The number of pixel bytes is independent of w and h, so a test can supply too few, or none and
// append its own.
std::string rawTexture(uint32_t w, uint32_t h, uint8_t type, std::size_t pixelBytes) {
    std::string s;
    put(s, 0xFAFA, 2);
    put(s, w, 4);
    put(s, h, 4);
    s.push_back(char(type));
    s.append(pixelBytes, char(7));
    return s;
}

// A 24-bit BMP whose file rows are given (B, G, R triples, padded per row).
std::string bmp(int32_t width, int32_t height, const std::string& rows) {
    std::string s = "BM";
    // 14 bytes of file header and 40 of info header make 54, which is also the pixel offset
    // written below.
    put(s, uint32_t(54 + rows.size()), 4);
    put(s, 0, 4);
    put(s, 54, 4);
    put(s, 40, 4);
    put(s, uint32_t(width), 4);
    // A negative height is written as its two's complement, the BMP sign for rows stored top to
    // bottom.
    put(s, uint32_t(height), 4);
    put(s, 1, 2);
    put(s, 24, 2);
    // Fills the info header up to its 40 bytes; the zero compression field means plain pixels.
    s.append(24, '\0');
    return s + rows;
}

// Yields the 18 header bytes of a TGA file. Bit 0x20 of the descriptor marks the first stored row
// as the top one.
std::string tgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor = 0) {
    std::string s;
    s.push_back(0);
    s.push_back(0);
    s.push_back(char(type));
    s.append(5, '\0');
    put(s, 0, 2);
    put(s, 0, 2);
    put(s, w, 2);
    put(s, h, 2);
    s.push_back(char(bits));
    s.push_back(char(descriptor));
    return s;
}

TEST(TextureDecoderTest, RawTextures) {
    Decoded rgb = decode(rawTexture(2, 2, 1, 12));
    EXPECT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.type, TextureDecoder::Rgb);
    EXPECT_EQ(rgb.pixels.size(), 12u);
    EXPECT_FALSE(decode(rawTexture(2, 2, 3, 16)).ok);  // type 3
    EXPECT_FALSE(decode(rawTexture(2, 2, 2, 15)).ok);  // short
    EXPECT_FALSE(decode(rawTexture(0, 2, 1, 0)).ok);
    // w·h·4 would wrap in 32 bits; the sizes are refused before anything is read.
    EXPECT_FALSE(decode(rawTexture(0x80000000u, 2, 2, 16)).ok);
    // Here, as in the case before, w·h alone is already 2^32, which is 0 in 32 bits.
    EXPECT_FALSE(decode(rawTexture(65536, 65536, 2, 16)).ok);
}

TEST(TextureDecoderTest, BmpRowsArePaddedAndMayRunTopDown) {
    // 3 × 2: three padding bytes after the first row only.
    const std::string rows = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) + "PPP" +
                             std::string("\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12", 9);
    // Three pixels take 9 bytes, padded to 12. The last row comes without padding, so 21 bytes are
    // enough.
    Decoded up = decode(bmp(3, 2, rows));
    ASSERT_TRUE(up.ok);
    EXPECT_EQ(up.type, TextureDecoder::Rgb);
    EXPECT_EQ(up.pixels[0], 3);  // B, G, R → R, G, B
    EXPECT_EQ(up.pixels[2], 1);
    EXPECT_EQ(up.pixels[9], 0x0c);  // the second file row follows directly
    Decoded down = decode(bmp(3, -2, rows));
    ASSERT_TRUE(down.ok);
    EXPECT_EQ(down.pixels[0], 0x0c);  // the first file row became the last
    EXPECT_EQ(down.pixels[9], 3);
    // 20 bytes are one short of the 21 needed.
    EXPECT_FALSE(decode(bmp(3, 2, rows.substr(0, 20))).ok);
    EXPECT_FALSE(decode(bmp(-3, 2, rows)).ok);
    // INT32_MIN has no positive counterpart in 32 bits, so its sign cannot simply be dropped.
    EXPECT_FALSE(decode(bmp(3, INT32_MIN, rows)).ok);
    EXPECT_FALSE(decode(bmp(100000, 100000, rows)).ok);
}

TEST(TextureDecoderTest, TgaPixelFormatsAndRunLengths) {
    std::string sixteen = tgaHeader(2, 1, 1, 16);
    put(sixteen, 0xFFFF, 2);
    Decoded d = decode(sixteen);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.type, TextureDecoder::Rgba);
    // Each five-bit channel holds 31 and comes out as 31 × 8 = 248; the single top bit gives an
    // alpha of 128.
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{248, 248, 248, 128}));

    // 2 × 2 stored top to bottom in run-length packets: one repeated red
    // pixel for the top row, two literal pixels for the bottom one.
    std::string rle = tgaHeader(10, 2, 2, 24, 0x20);
    // In a packet's first byte the high bit marks a run and the low seven bits hold the count less
    // one: 0x81 is one pixel repeated twice, 0x01 two literal pixels. Pixels are stored B, G, R.
    rle += std::string("\x81\x00\x00\xff", 4);
    rle += std::string("\x01\x00\xff\x00\xff\x00\x00", 7);
    d = decode(rle);
    ASSERT_TRUE(d.ok);
    // Output rows run bottom to top: the file's first row is the last.
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0, 255, 0, 0, 0, 255, 255, 0, 0, 255, 0, 0}));

    EXPECT_FALSE(decode(tgaHeader(1, 2, 2, 24)).ok);  // colour-mapped
    EXPECT_FALSE(decode(tgaHeader(2, 2, 2, 8)).ok);
    EXPECT_FALSE(decode(tgaHeader(2, 2, 2, 24) + "short").ok);
    // 0x85 announces a run of six pixels, but no pixel follows, and the image has room for four
    // only.
    EXPECT_FALSE(decode(tgaHeader(10, 2, 2, 24) + "\x85").ok);
}

TEST(TextureDecoderTest, PowerOfTwoSizesAndLevels) {
    // A size halfway between two powers goes up: 3 gives 4, 48 gives 64 and 96 gives 128. Zero
    // gives 1.
    const uint32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 4}, {40, 32}, {48, 64}, {96, 128}, {100, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(nearestPowerOfTwo(c[0]), c[1]) << c[0];
    }
    using Levels = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(textureLevelSizes(5, 3), (Levels{{4, 4}, {2, 2}, {1, 1}}));
    // A side that has reached 1 stays there while the other goes on halving, down to 1 × 1.
    EXPECT_EQ(textureLevelSizes(8, 2), (Levels{{8, 2}, {4, 1}, {2, 1}, {1, 1}}));
}

TEST(TextureDecoderTest, ResampleAndRawRoundTrip) {
    ModelStream s;
    std::string bytes = rawTexture(2, 1, 1, 0);
    bytes += std::string("\x01\x02\x03\x04\x05\x06", 6);
    s.open();
    s.write(bytes.data(), uint32_t(bytes.size()));
    s.seek(0);
    RawTextureDecoder decoder(&s);
    ASSERT_TRUE(decoder.load());
    // Only the last column shows the second pixel, as x·(2−1)/(4−1) rounded down gives; x·2/4
    // would give it two columns.
    EXPECT_EQ(decoder.resample(4, 1), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(decoder.resample(0, 1).empty());
    ModelStream out;
    out.open();
    // The saved stream must equal the input byte for byte, header included.
    ASSERT_TRUE(decoder.saveRaw(out));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), bytes);
}

}  // namespace
}  // namespace korvel
