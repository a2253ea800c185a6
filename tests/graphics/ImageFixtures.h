// Small PNG and JPEG files written with libpng and libjpeg for the decoder
// tests, and the frame dump that shows a failed drawing test as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

struct PngSpec {
    int width = 2;
    int height = 2;
    int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
    int bitDepth = 8;
    // Raw samples in the file's own layout, row by row (big-endian for 16 bits).
    std::vector<uint8_t> samples;
    std::vector<uint8_t> palette;    // R, G, B triples
    std::vector<uint8_t> trnsAlpha;  // palette alphas
    int trnsGrey = -1;               // grey value made transparent
    int trnsRgb[3] = {-1, -1, -1};   // RGB value made transparent
    bool interlaced = false;
    double gamma = 0;
};

PngSpec png(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> samples);
std::vector<uint8_t> encodePng(const PngSpec& spec);

struct JpegSpec {
    int width = 16;
    int height = 16;
    int components = 3;  // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;
    // components bytes per pixel; empty: a gradient pattern.
    std::vector<uint8_t> samples;
};

JpegSpec jpeg(int width, int height, int components, bool progressive, std::vector<uint8_t> samples = {});
std::vector<uint8_t> encodeJpeg(const JpegSpec& spec);

std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes the RGB565 frame as "<build>/test-frames/<name>.png" so that a
// person can look at a failed test's drawing; answers the path.
std::string dumpFrame(const std::string& name, const uint16_t* pixels, int width, int height);

}  // namespace korvel::test
