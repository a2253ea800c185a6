/*
 * Checks image decoding, probing, tile joining and PNG writing through real files, and the buffer
 * operations (allocate, blit, rotate, scale) on pictures made in memory. The file tests encode a
 * fixture, write it to a temporary directory, open it again and compare the decoded pixels with
 * values worked out by hand. Failing input has to return false and, where checked, leave a message
 * in lastError() or keep the name set before. The buffer tests fill their pictures with makeRgb(),
 * whose channels tell where a pixel came from.
 */
#include "core/io/File.h"
#include "graphics/ImageFixtures.h"
#include "graphics/image/Image.h"
#include "graphics/image/PngWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvel::test {
namespace {

// Reads one pixel of a 4-byte image; a 3-byte rgb24 image would need another stride. The bytes B,
// G, R, A read as 0xAARRGGBB on a little-endian machine, which is the form of the expected values
// below.
uint32_t pixelAt(const Image& image, int x, int y) {
    uint32_t word = 0;
    std::memcpy(&word, image.pixels.get() + (size_t(y) * size_t(image.width) + size_t(x)) * 4, 4);
    return word;
}

// Each test gets its own temporary directory. The decode helpers go through a file on disk because
// the decoders take an open File.
class ImageFilesTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return writeFile(dir.file(name), bytes);
    }
    // Reuses one file name, so each call replaces the bytes of the call before. The image comes
    // from the caller, who can set fields before decoding and read lastError() afterwards.
    bool decodePngBytes(const std::vector<uint8_t>& bytes, Image& image) {
        const std::string path = write("decode.png", bytes);
        File file;
        EXPECT_TRUE(file.open(path));
        return image.decodePng(file);
    }
    // The limits apply to the picture's width and height; with the default 0 the tests expect no
    // refusal for size.
    bool decodeJpegBytes(const std::vector<uint8_t>& bytes, Image& image, int maxW = 0, int maxH = 0) {
        const std::string path = write("decode.jpg", bytes);
        File file;
        EXPECT_TRUE(file.open(path));
        return image.decodeJpeg(file, maxW, maxH);
    }
    TempDir dir;
};

// Every PNG layout decodes to 8-bit B, G, R, A with alpha 255 where the
// file has none.
TEST_F(ImageFilesTest, PngMatrixDecodesToBgra) {
    // The two expected words are the left and right pixel as 0xAARRGGBB.
    struct Case {
        const char* what;
        PngSpec spec;
        uint32_t first;
        uint32_t second;
    };
    PngSpec grey = png(2, 1, 0, 8, {0x40, 0xC0});
    PngSpec greyTrns = grey;
    // Matches the right pixel exactly, so only its alpha drops to 0. The colour stays: 0x00C0C0C0.
    greyTrns.trnsGrey = 0xC0;
    // Two bits per pixel, leftmost pixel in the top bits: 11 is 3 and becomes 0xFF, 01 is 1 and
    // becomes 255 / 3 = 0x55.
    PngSpec grey2bit = png(2, 1, 0, 2, {0b11010000});
    PngSpec greyAlpha = png(2, 1, 4, 8, {0x40, 0x80, 0xC0, 0xFF});
    PngSpec rgb = png(2, 1, 2, 8, {1, 2, 3, 4, 5, 6});
    PngSpec rgbTrns = rgb;
    rgbTrns.trnsRgb[0] = 4;
    rgbTrns.trnsRgb[1] = 5;
    rgbTrns.trnsRgb[2] = 6;
    // The samples are big-endian and the expected result keeps the high byte: 0x12 0x00 becomes
    // 0x12, and alpha 0x80 0x00 becomes 0x80.
    PngSpec rgba16 =
        png(2, 1, 6, 16, {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0x80, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF});
    PngSpec palette = png(2, 1, 3, 8, {0, 1});
    palette.palette = {10, 20, 30, 40, 50, 60};
    // One alpha for two palette entries: index 0 gets 0x33, and index 1, which has none, has to
    // come out opaque.
    palette.trnsAlpha = {0x33};
    // The high nibble is the left pixel, so 0x10 means index 1 and then index 0. The expected
    // colours are therefore in the reverse order of the palette.
    PngSpec palette4bit = png(2, 1, 3, 4, {0x10});
    palette4bit.palette = {10, 20, 30, 40, 50, 60};
    PngSpec interlaced = png(2, 1, 2, 8, {1, 2, 3, 4, 5, 6});
    // Same samples and same expected pixels as the plain RGB case, since interlacing changes only
    // the order in the file.
    interlaced.interlaced = true;
    const Case cases[] = {
        {"grey", grey, 0xFF404040, 0xFFC0C0C0},
        {"grey with tRNS", greyTrns, 0xFF404040, 0x00C0C0C0},
        {"grey 2-bit", grey2bit, 0xFFFFFFFF, 0xFF555555},
        {"grey with alpha", greyAlpha, 0x80404040, 0xFFC0C0C0},
        {"rgb", rgb, 0xFF010203, 0xFF040506},
        {"rgb with tRNS", rgbTrns, 0xFF010203, 0x00040506},
        {"rgba 16-bit", rgba16, 0x80123456, 0xFFFF0000 & 0xFFFF0000},
        {"palette with tRNS", palette, 0x330A141E, 0xFF28323C},
        {"palette 4-bit", palette4bit, 0xFF28323C, 0xFF0A141E},
        {"interlaced", interlaced, 0xFF010203, 0xFF040506},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(decodePngBytes(encodePng(c.spec), image)) << c.what << ": " << image.lastError();
        EXPECT_EQ(image.width, 2) << c.what;
        EXPECT_EQ(image.height, 1) << c.what;
        EXPECT_EQ(image.rgb24, 0) << c.what;
        // The image reports the file's own colour type and depth, although its pixels are 8-bit
        // with four channels in every case.
        EXPECT_EQ(image.pngColorType, uint32_t(c.spec.colorType)) << c.what;
        EXPECT_EQ(image.pngBitDepth, uint32_t(c.spec.bitDepth)) << c.what;
        EXPECT_EQ(pixelAt(image, 0, 0), c.first) << c.what;
        EXPECT_EQ(pixelAt(image, 1, 0), c.second) << c.what;
    }
}

TEST_F(ImageFilesTest, BrokenPngsFailCleanly) {
    const std::vector<uint8_t> good = encodePng(png(4, 4, 2, 8, std::vector<uint8_t>(48, 7)));
    // An empty file, the bare 8-byte signature, a cut inside the checksum of the header chunk
    // (bytes 29 to 32), and a cut near the end. IEND takes 12 bytes, so losing 20 also removes the
    // checksum and the last 4 bytes of the image data.
    for (size_t cut : {size_t(0), size_t(8), size_t(30), good.size() - 20}) {
        Image image;
        image.setName("kept only on success");
        EXPECT_FALSE(decodePngBytes(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)), image)) << cut;
        EXPECT_FALSE(image.pixels) << cut;
        EXPECT_FALSE(image.lastError().empty()) << cut;
    }
    std::vector<uint8_t> garbage(good);
    // Spoils only the first signature byte; everything after it is still a complete PNG.
    garbage[0] = 'X';
    Image image;
    EXPECT_FALSE(decodePngBytes(garbage, image));
}

TEST_F(ImageFilesTest, PngBombIsRefusedBeforeAllocation) {
    // 25 million pixels packed into a few kilobytes.
    PngSpec spec = png(5000, 5000, 0, 1, {});
    // At one bit per pixel a row is 5000 / 8 = 625 bytes with nothing left over, so the division
    // loses nothing.
    spec.samples.assign(size_t(5000 / 8) * 5000, 0);
    Image image;
    EXPECT_FALSE(decodePngBytes(encodePng(spec), image));
    EXPECT_NE(image.lastError().find("too large"), std::string::npos) << image.lastError();
}

TEST_F(ImageFilesTest, LoadPngFileRefusesBeyondItsLimits) {
    const std::string path = write("wide.png", encodePng(png(300, 100, 0, 8, std::vector<uint8_t>(30000, 1))));
    Image refused;
    // Width 300 exceeds 128. The second call passes 0 for the width, which lifts that limit, and
    // height 100 fits within 128.
    EXPECT_FALSE(refused.loadPngFile(path, 128, 128));
    Image accepted;
    EXPECT_TRUE(accepted.loadPngFile(path, 0, 128));
    EXPECT_EQ(accepted.pngBitDepth, 0u);  // only decodePng keeps it
    EXPECT_EQ(accepted.width, 300);
}

// JPEGs decode to 3 bytes per pixel, grey ones included. The first two cases give no samples, so
// encodeJpeg() fills in its gradient; they check size and format only, since lossy coding changes
// the values.
TEST_F(ImageFilesTest, JpegMatrix) {
    struct Case {
        const char* what;
        JpegSpec spec;
    };
    for (const Case& c : {Case{"baseline", jpeg(16, 8, 3, false)}, Case{"progressive", jpeg(16, 8, 3, true)},
                          Case{"grey", jpeg(16, 8, 1, false, std::vector<uint8_t>(128, 0x80))}}) {
        Image image;
        ASSERT_TRUE(decodeJpegBytes(encodeJpeg(c.spec), image)) << c.what << ": " << image.lastError();
        EXPECT_EQ(image.rgb24, 1) << c.what;
        EXPECT_EQ(image.width, 16) << c.what;
        EXPECT_EQ(image.height, 8) << c.what;
        if (c.spec.components == 1) {
            const uint8_t* p = image.pixels.get();
            // A flat 0x80 survives compression within 2 steps. The three channels have to be
            // exactly equal, as they are copies of one grey value.
            EXPECT_NEAR(p[0], 0x80, 2);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
        }
    }
}

// Four components make encodeJpeg() choose CMYK. The refusal has to name the component count and
// leave no pixels behind.
TEST_F(ImageFilesTest, CmykJpegIsRefusedWithAMessage) {
    Image image;
    EXPECT_FALSE(decodeJpegBytes(encodeJpeg(jpeg(8, 8, 4, false, {})), image));
    EXPECT_NE(image.lastError().find("4 colour components"), std::string::npos) << image.lastError();
    EXPECT_FALSE(image.pixels);
}

TEST_F(ImageFilesTest, TruncatedAndEmptyJpegs) {
    const std::vector<uint8_t> full = encodeJpeg(jpeg(32, 32, 3, false, {}));
    Image early;
    // Cut in the middle of the scan: the source adds an end-of-image marker.
    EXPECT_TRUE(decodeJpegBytes(std::vector<uint8_t>(full.begin(), full.begin() + long(full.size() * 3 / 4)), early));
    EXPECT_EQ(early.width, 32);
    Image empty;
    EXPECT_FALSE(decodeJpegBytes({}, empty));
    EXPECT_NE(empty.lastError().find("Empty input file"), std::string::npos) << empty.lastError();
    Image header;
    // Twenty bytes hold just the start marker (2) and the JFIF segment (18), so the file ends
    // before any picture size is known.
    EXPECT_FALSE(decodeJpegBytes(std::vector<uint8_t>(full.begin(), full.begin() + 20), header));
}

TEST_F(ImageFilesTest, JpegScaleDenominatorAndLimits) {
    const std::vector<uint8_t> bytes = encodeJpeg(jpeg(33, 20, 3, false, {}));
    Image half;
    half.jpegScaleDenom = 2;
    ASSERT_TRUE(decodeJpegBytes(bytes, half));
    // Scaled sizes round up: 33 / 2 gives 17, while 20 / 2 is exactly 10. sourceWidth holds the
    // decoded width, not the 33 of the file.
    EXPECT_EQ(half.width, 17);
    EXPECT_EQ(half.height, 10);
    EXPECT_EQ(half.sourceWidth, 17);
    // The refusal looks at the header's size, not the scaled one.
    Image refused;
    refused.jpegScaleDenom = 2;
    refused.setName("unchanged");
    // The scaled 17 x 10 would fit in 20 x 20, but the header says 33 x 20. A refused decode also
    // has to keep the name.
    EXPECT_FALSE(decodeJpegBytes(bytes, refused, 20, 20));
    EXPECT_TRUE(refused.name == "unchanged");
}

// The split at byte 100 follows no marker boundary, so the decoder has to read the two pieces as
// one stream.
TEST_F(ImageFilesTest, JpegTileJoinsHeaderAndData) {
    const std::vector<uint8_t> bytes = encodeJpeg(jpeg(16, 16, 3, false, {}));
    Image tile;
    ASSERT_TRUE(decodeJpegTile(tile, bytes.data(), 100, bytes.data() + 100, bytes.size() - 100));
    EXPECT_EQ(tile.width, 16);
    Image broken;
    broken.setName("kept");
    // The first piece starts at byte 5, so the joined stream lacks its start-of-image marker at
    // the front.
    EXPECT_FALSE(decodeJpegTile(broken, bytes.data() + 5, 10, bytes.data(), 3));
    EXPECT_TRUE(broken.name == "kept");
}

// Frames are written as 8-bit RGB: full fields stay full, and rows keep
// their order; a file that cannot be written is reported.
TEST_F(ImageFilesTest, Rgb565FrameRoundTripsThroughPng) {
    // The grey 0x8410 has fields 16, 32, 16 and expands to 0x84, 0x82, 0x84, as (16 << 3) | (16 >>
    // 2) = 132 shows for red. dumpFrame() would give 131 here, so the two conversions are not
    // interchangeable.
    const uint16_t frame[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410, 0x0841, 0xFFFF};
    const std::string path = dir.file("frame.png");
    ASSERT_TRUE(writeRgb565Png(path, frame, 4, 2));
    Image image;
    ASSERT_TRUE(image.loadFile(path, 0, 0)) << image.lastError();
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    const uint32_t expected[] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                 0xFF000000, 0xFF848284, 0xFF080808, 0xFFFFFFFF};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixelAt(image, i % 4, i / 4), expected[i]) << i;

    // The writer has to report a missing directory; unlike writeFile(), it is not expected to
    // create one.
    EXPECT_FALSE(writeRgb565Png((dir.path() / "missing" / "frame.png").string(), frame, 4, 2));
}

TEST_F(ImageFilesTest, ProbesAndLoadingByExtension) {
    // The upper-case extension has to be recognised too.
    const std::string pngPath = write("icon.PNG", encodePng(png(7, 5, 2, 8, std::vector<uint8_t>(105, 1))));
    const std::string jpg = write("photo.jpg", encodeJpeg(jpeg(9, 4, 3, false, {})));
    const std::string gif = write("anim.gif", {'G', 'I', 'F'});
    int w = -1, h = -1;
    EXPECT_TRUE(getImageFileSize(pngPath, w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(getImageFileSize(jpg, w, h));
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 4);
    // w and h still hold 9 and 4 from the JPEG, so the zeros show that a failed probe resets them.
    EXPECT_FALSE(getImageFileSize(gif, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(getImageFileSize(dir.file("no-extension"), w, h));

    Image fromPng;
    EXPECT_TRUE(fromPng.loadFile(pngPath, 0, 0));
    // A successful loadFile() leaves one reference on the image, a failed one leaves none.
    EXPECT_EQ(fromPng.refCount, 1u);
    EXPECT_EQ(fromPng.rgb24, 0);
    Image fromJpg;
    EXPECT_TRUE(fromJpg.loadFile(jpg, 0, 0));
    EXPECT_EQ(fromJpg.rgb24, 1);
    Image other;
    EXPECT_FALSE(other.loadFile(gif, 0, 0));
    EXPECT_EQ(other.refCount, 0u);
    // A missing file still yields an object to dereference, only without pixels.
    EXPECT_FALSE(Image::loadPath(dir.file("missing.png"))->pixels);
}

// Channel 0 holds the pixel's index, channel 1 its column and channel 2 its row, so one byte shows
// where a moved pixel came from. The index wraps after 255, which a 20 x 20 picture passes in row
// 12.
void makeRgb(Image& image, int w, int h) {
    image.allocate({w, h}, true, false);
    for (int i = 0; i < w * h; ++i) {
        image.pixels[size_t(i) * 3] = uint8_t(i);
        image.pixels[size_t(i) * 3 + 1] = uint8_t(i % w);
        image.pixels[size_t(i) * 3 + 2] = uint8_t(i / w);
    }
}

TEST(ImageBufferTest, AllocateRefusesImpossibleSizes) {
    Image image;
    image.allocate({0, 5}, false, false);
    EXPECT_FALSE(image.pixels);
    // 70000 x 70000 is 4.9 billion pixels, more than 32 bits can count. A refusal leaves the width
    // at 0.
    image.allocate({70000, 70000}, false, false);
    EXPECT_FALSE(image.pixels);
    EXPECT_EQ(image.width, 0);
    image.allocate({3, 2}, true, true);
    ASSERT_TRUE(image.pixels);
    EXPECT_EQ(image.sourceWidth, 3);
    // The true second argument selects 3 bytes per pixel: 3 x 2 x 3 = 18.
    EXPECT_EQ(image.byteSize(), 18u);
}

TEST(ImageBufferTest, BlitCopiesTheVisiblePart) {
    Image source;
    makeRgb(source, 20, 20);
    Image target;
    target.allocate({100, 100}, true, false);
    EXPECT_TRUE(target.blitRgb(&source, -10, -10));
    // The lower-right quarter of the source at the top-left corner.
    EXPECT_EQ(target.pixels[0], source.pixels[(10 * 20 + 10) * 3]);
    // Target (9, 9) shows source (19, 19), whose column is 19. Row 10 lies just past the copied
    // part and stays 0.
    EXPECT_EQ(target.pixels[(9 * 100 + 9) * 3 + 1], 19);
    EXPECT_EQ(target.pixels[(10 * 100) * 3], 0);
    EXPECT_FALSE(target.blitRgb(nullptr, 0, 0));
    // False means that nothing overlaps: 101 lies past the 100 columns, and at -21 a 20-pixel
    // source ends left of the target. At (95, 95) a 5 x 5 corner remains, ending with source row
    // 4.
    EXPECT_FALSE(target.blitRgb(&source, 101, 0));
    EXPECT_FALSE(target.blitRgb(&source, -21, 0));
    EXPECT_TRUE(target.blitRgb(&source, 95, 95));
    EXPECT_EQ(target.pixels[(99 * 100 + 99) * 3 + 2], 4);
}

TEST(ImageBufferTest, RotationKeepsTheOriginalInTheBackBuffer) {
    Image image;
    makeRgb(image, 4, 4);
    EXPECT_TRUE(image.rotate(0, 2, 2, 0, 0, 4, 4));
    // A turn by 0 succeeds without making the back-buffer copy.
    EXPECT_FALSE(image.backBuffer);
    Image a;
    makeRgb(a, 4, 4);
    Image b;
    makeRgb(b, 4, 4);
    ASSERT_TRUE(a.rotate(-90, 2, 2, 0, 0, 4, 4));
    ASSERT_TRUE(b.rotate(270, 2, 2, 0, 0, 4, 4));
    // -90 and 270 are the same turn and have to agree in all 4 x 4 x 3 = 48 bytes.
    EXPECT_EQ(std::memcmp(a.pixels.get(), b.pixels.get(), 48), 0);
    Image original;
    makeRgb(original, 4, 4);
    EXPECT_EQ(std::memcmp(a.backBuffer.get(), original.pixels.get(), 48), 0);
    // 90 degrees about (2, 2): pixel (x, y) comes from (2 + (y - 2) ... ).
    Image quarter;
    makeRgb(quarter, 4, 4);
    ASSERT_TRUE(quarter.rotate(90, 2, 2, 0, 0, 4, 4));
    // dx = 1, dy = 0 at (3, 2): source (2, 3).
    EXPECT_EQ(quarter.pixels[(2 * 4 + 3) * 3], original.pixels[(3 * 4 + 2) * 3]);
    Image empty;
    EXPECT_FALSE(empty.rotate(45, 0, 0, 0, 0, 1, 1));
}

TEST(ImageBufferTest, ScalingAveragesDiagonalPairs) {
    Image source;
    makeRgb(source, 4, 4);
    std::unique_ptr<Image> half(source.scaleRgb(2, 2, nullptr));
    ASSERT_TRUE(half);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = source.pixels[size_t((2 * y * 4 + 2 * x) * 3 + c)];
                const int b = source.pixels[size_t(((2 * y + 1) * 4 + 2 * x + 1) * 3 + c)];
                // Each result pixel is the mean of the upper-left and lower-right pixel of its 2 x
                // 2 block, rounded down. For the first one, pixels 0 and 5 give (0 + 5) >> 1 = 2
                // in channel 0.
                EXPECT_EQ(half->pixels[size_t((y * 2 + x) * 3 + c)], (a + b) >> 1);
            }
    EXPECT_EQ(half->sourceWidth, 4);
    std::unique_ptr<Image> doubled(source.scaled(8, 8, nullptr));
    ASSERT_TRUE(doubled);
    // The last column and row pair with themselves.
    EXPECT_EQ(doubled->pixels[(7 * 8 + 7) * 3], source.pixels[15 * 3]);

    Image rgba;
    rgba.allocate({4, 4}, false, false);
    // scaleRgba() goes by the PNG colour type: 2 (RGB) is refused with null, 6 (RGB + alpha) is
    // scaled and passed on to the result.
    rgba.pngColorType = 2;
    EXPECT_EQ(rgba.scaleRgba(2, 2, nullptr), nullptr);
    rgba.pngColorType = 6;
    std::unique_ptr<Image> scaled(rgba.scaleRgba(2, 2, nullptr));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->pngColorType, 6u);
    Image wrong;
    wrong.allocate({3, 3}, false, false);
    EXPECT_EQ(rgba.scaleRgba(2, 2, &wrong), &wrong);  // not a 2 x 2 buffer: untouched
}

}  // namespace
}  // namespace korvel::test
