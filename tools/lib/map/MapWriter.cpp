#include "map/MapWriter.h"

#include "core/text/Sha1.h"
#include "map/ByteBuffer.h"
#include "mapdata/FormatConstants.h"

#include <zlib.h>

#include <fstream>

namespace korvel::mapwriter {

namespace {

constexpr uint32_t kDirectoryOffsetField = 4;
constexpr uint32_t kFileSizeField = 8;
constexpr uint32_t kDigestLength = 20;
constexpr uint32_t kSectionLengthBytes = 5;

uint32_t alignUp4(uint32_t offset) {
    return (offset + 3) & ~3u;
}

// A 32-bit value in five groups whatever its size, so that the bytes after
// it do not move when it changes.
void fullWidthMbUint32(ByteBuffer& out, uint32_t value) {
    for (int group = 4; group > 0; --group) {
        out.u8(static_cast<uint8_t>(0x80 | ((value >> (7 * group)) & 0x7F)));
    }
    out.u8(static_cast<uint8_t>(value & 0x7F));
}

uint32_t sectionHeaderLength(uint32_t id) {
    return ByteBuffer::mbUint32Length(id) + kSectionLengthBytes;
}

void writeGrid(ByteBuffer& out, const GridDescriptor& grid) {
    out.mbInt32(grid.minX);
    out.mbInt32(grid.minY);
    out.mbInt32(grid.maxX);
    out.mbInt32(grid.maxY);
    out.mbUint32(grid.cellWidth);
    out.mbUint32(grid.cellHeight);
    out.mbUint32(grid.rows);
    out.mbUint32(grid.columns);
    out.u32(grid.indexOffset);
}

}  // namespace

size_t MapWriter::addSection(uint32_t id, std::vector<uint8_t> body) {
    sections_.push_back({id, std::move(body)});
    return sections_.size() - 1;
}

void MapWriter::setSectionBody(size_t index, std::vector<uint8_t> body) {
    sections_.at(index).body = std::move(body);
}

MapWriter::HeaderLayout MapWriter::buildHeader() const {
    ByteBuffer out;
    out.u8(0xCA);
    out.u8(0xFE);
    out.u16(header_.headerWord);
    out.u32(0);  // directory offset
    out.u32(0);  // file size
    out.u32(0);  // checksum
    out.mbUint16(header_.versionMajor);
    out.mbUint16(header_.versionMinor);
    writeGrid(out, header_.overviewGrid);
    writeGrid(out, header_.detailGrid);
    HeaderLayout layout;
    layout.signedStart = out.size();
    out.text0(header_.description);
    out.text0(header_.packageCode);
    out.text0(header_.releaseText);
    out.text0(header_.isoCode);
    if (mapHasFifthText(header_.versionMajor, header_.versionMinor)) {
        out.text0(header_.fifthText);
    }
    out.alignTo(2);
    if (header_.countries.empty()) {
        out.u16(0);
    }
    for (uint16_t code : header_.countries) {
        out.u16(code);
    }
    out.u16(0);
    for (uint16_t code : header_.neighbourCountries) {
        out.u16(code);
    }
    out.u16(0);
    layout.digestOffset = out.size();
    out.zeros(kDigestLength);
    out.mbUint16(header_.trafficSide ? 1 : 0);
    out.mbUint16(header_.headerFlagB ? 1 : 0);
    for (const MapOrigin& origin : header_.origins) {
        out.mbInt32(origin.y);
        out.mbInt32(origin.x);
        out.mbUint32(origin.third);
    }
    out.mbInt32(header_.speedsInMph ? 1 : 0);
    layout.bytes = out.take();
    return layout;
}

// The header's own bytes end where it ends; the section chain starts no
// earlier than byte 512, so that every map holds the 512 bytes that the
// signature check reads.
uint32_t MapWriter::directoryOffset() const {
    const uint32_t headerEnd = static_cast<uint32_t>(buildHeader().bytes.size());
    return std::max(kMapHeaderLimit, alignUp4(headerEnd));
}

uint32_t MapWriter::sectionBodyOffset(size_t index) const {
    uint32_t position = directoryOffset();
    for (size_t i = 0;; ++i) {
        const uint32_t body = alignUp4(position + sectionHeaderLength(sections_.at(i).id));
        if (i == index) {
            return body;
        }
        position = body + static_cast<uint32_t>(sections_[i].body.size());
    }
}

bool MapWriter::check(const HeaderLayout& layout, std::string* error) const {
    auto fail = [&](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    if (layout.digestOffset - layout.signedStart > kMapMaxSignedSpan) {
        return fail("header texts and country lists exceed " + std::to_string(kMapMaxSignedSpan) + " bytes");
    }
    if (layout.digestOffset + kDigestLength > kMapHeaderLimit) {
        return fail("header does not fit in " + std::to_string(kMapHeaderLimit) + " bytes");
    }
    for (size_t i = 1; i < header_.countries.size(); ++i) {
        if (header_.countries[i] == 0) {
            return fail("country code 0 after the first entry");
        }
    }
    for (uint16_t code : header_.neighbourCountries) {
        if (code == 0) {
            return fail("neighbour country code 0");
        }
    }
    return true;
}

std::vector<uint8_t> MapWriter::assemble(HeaderLayout layout) const {
    ByteBuffer out;
    out.append(layout.bytes);
    out.zeros(directoryOffset() - out.size());
    for (const Section& section : sections_) {
        out.mbUint32(section.id);
        fullWidthMbUint32(out, static_cast<uint32_t>(section.body.size()));
        out.alignTo(4);
        out.append(section.body);
    }
    out.patchU32(kDirectoryOffsetField, directoryOffset());
    out.patchU32(kFileSizeField, out.size());
    std::vector<uint8_t> image = out.take();

    Sha1Context context;
    sha1Init(context);
    sha1Update(context, image.data(), 12);
    sha1Update(context, image.data() + layout.signedStart, layout.digestOffset - layout.signedStart);
    sha1Update(context, kMapHeaderSignatureConstant.data(), kMapHeaderSignatureConstant.size());
    sha1Final(context, image.data() + layout.digestOffset);

    uLong crc = crc32(0, image.data(), 12);
    crc = crc32(crc, image.data() + 16, static_cast<uInt>(image.size() - 16));
    for (int i = 0; i < 4; ++i) {
        image[kMapChecksumOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    return image;
}

bool MapWriter::build(std::vector<uint8_t>& image, std::string* error) const {
    HeaderLayout layout = buildHeader();
    if (!check(layout, error)) {
        return false;
    }
    image = assemble(std::move(layout));
    return true;
}

std::vector<uint8_t> MapWriter::buildUnchecked() const {
    return assemble(buildHeader());
}

bool MapWriter::finish(const std::string& path, std::string* error) const {
    std::vector<uint8_t> image;
    if (!build(image, error)) {
        return false;
    }
    if (!writeFileBytes(path, image)) {
        if (error != nullptr) {
            *error = "cannot write " + path;
        }
        return false;
    }
    return true;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

void flipByte(std::vector<uint8_t>& image, size_t offset) {
    image.at(offset) ^= 0xFF;
}

void setStoredFileSize(std::vector<uint8_t>& image, uint32_t size) {
    for (int i = 0; i < 4; ++i) {
        image.at(kFileSizeField + i) = static_cast<uint8_t>(size >> (8 * i));
    }
}

void truncateImage(std::vector<uint8_t>& image, size_t size) {
    if (size < image.size()) {
        image.resize(size);
    }
}

}  // namespace korvel::mapwriter
