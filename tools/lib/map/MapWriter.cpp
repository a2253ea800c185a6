/*
 * Lays out a map file from the header fields and the list of sections. The header is first built
 * with zeros where the directory offset, file size, checksum and signature belong. These are then
 * filled in a fixed order: offset and size, the signature, and last the checksum, which covers the
 * header and all sections. build() gathers the file in one vector while finish() streams it to
 * disk, and both take the section bytes from the same emitter. No offset is cached, so a change to
 * a header text or a section body can move every section after it.
 */
#include "map/MapWriter.h"

#include "core/io/AtomicFileWriter.h"
#include "datafile/MapFormat.h"
#include "map/ByteBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>

namespace korvel::mapwriter {

namespace {

// Section lengths take all five bytes, so that a body's offset never depends
// on its own length.
uint32_t sectionHeaderLength(uint32_t id) {
    // emitSections() writes the length in its full-width form and has to agree with this count, or
    // the computed offsets would no longer match the bytes written. An id that encodes in one byte
    // gives 1 + 5 = 6.
    return static_cast<uint32_t>(mbLength(id) + kMbMaxBytes);
}

// The index offset is a fixed four bytes while the other fields vary in length. A caller can
// therefore ask for a section's position, store it as the index offset, and the header keeps its
// length.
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

// The index stays valid for the life of the writer, since sections are only appended.
size_t MapWriter::addSection(uint32_t id, std::vector<uint8_t> body) {
    sections_.push_back({id, std::move(body)});
    return sections_.size() - 1;
}

// An unknown index throws from at(). A body of another length moves the sections after it, so
// their offsets have to be asked for again.
void MapWriter::setSectionBody(size_t index, std::vector<uint8_t> body) {
    sections_.at(index).body = std::move(body);
}

// Writes the fields in file order and notes where the signed span and the digest begin. Both
// positions vary with the encoded numbers and texts before them, so they can't be constants.
MapWriter::HeaderLayout MapWriter::buildHeader() const {
    ByteBuffer out;
    out.u16(kMapMagic);
    out.u16(header_.headerWord);
    out.u32(0);  // directory offset
    out.u32(0);  // file size
    out.u32(0);  // checksum
    out.mbUint16(header_.versionMajor);
    out.mbUint16(header_.versionMinor);
    writeGrid(out, header_.overviewGrid);
    writeGrid(out, header_.detailGrid);
    HeaderLayout layout;
    // The signed span runs from the description to the closing 0 of the neighbour list.
    layout.signedStart = out.size();
    out.terminatedText(header_.description);
    out.terminatedText(header_.packageCode);
    out.terminatedText(header_.releaseText);
    out.terminatedText(header_.isoCode);
    if (mapHasReservedText(header_.versionMajor, header_.versionMinor)) {
        out.terminatedText(header_.reservedText);
    }
    out.alignTo(kCountryListAlignment);
    // An empty list comes out as 0, 0: the base map's code and then the closing 0. A list holding
    // only 49 comes out as 49, 0.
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
    out.zeros(kMapDigestLength);
    out.mbUint16(header_.trafficSide ? 1 : 0);
    out.mbUint16(header_.addressFlags);
    for (const MapOrigin& origin : header_.origins) {
        out.mbInt32(origin.y);
        out.mbInt32(origin.x);
        out.mbUint32(origin.reserved);
    }
    out.mbInt32(header_.speedsInMph ? 1 : 0);
    layout.bytes = out.take();
    return layout;
}

// The header's own bytes end where it ends; the section chain starts no
// earlier than byte 512, so that every map holds the 512 bytes that the
// signature check reads.
uint32_t MapWriter::directoryOffset() const {
    // A header of 300 bytes still gives 512, and one of 530 bytes gives 532, the next multiple of
    // four.
    const uint32_t headerEnd = static_cast<uint32_t>(buildHeader().bytes.size());
    return std::max(kMapHeaderLimit, static_cast<uint32_t>(alignUp(headerEnd, kSectionAlignment)));
}

// Walks the chain from the directory offset. With the chain at 512 and ids of one byte, the first
// body lies at 512 + 6 = 518, aligned to 520. If it holds 10 bytes, the next section starts at 530
// and its body at 536. The loop has no bound of its own: an index past the end throws from at().
uint32_t MapWriter::sectionBodyOffset(size_t index) const {
    uint32_t position = directoryOffset();
    for (size_t i = 0;; ++i) {
        const uint32_t body =
            static_cast<uint32_t>(alignUp(position + sectionHeaderLength(sections_.at(i).id), kSectionAlignment));
        if (i == index) {
            return body;
        }
        // The next section's id follows the body directly. Padding goes between a section's length
        // and its body, not between sections.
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
    // Only the digest has to end within the limit. The values after it may run past, in which case
    // directoryOffset() moves the chain back.
    if (layout.digestOffset + kMapDigestLength > kMapHeaderLimit) {
        return fail("header does not fit in " + std::to_string(kMapHeaderLimit) + " bytes");
    }
    // Starts at 1 because the first code may be 0. A later 0 would read as the end of the list.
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

// The fixed header with its directory offset, file size and signature
// filled in, padded to where the section chain starts; the checksum field
// stays 0.
std::vector<uint8_t> MapWriter::finalHeader(HeaderLayout layout) const {
    // directoryOffset() builds the header again, so `layout` has to come from the current header
    // fields.
    const uint32_t directory = directoryOffset();
    ByteBuffer out;
    out.append(layout.bytes);
    out.zeros(directory - out.size());
    out.patchU32(kMapDirectoryOffsetField, directory);
    out.patchU32(kMapFileSizeField, fileSize(directory));
    std::vector<uint8_t> header = out.take();
    uint8_t digest[kMapDigestLength];
    // Runs after both patches, so the digest function sees the offset and size in their final
    // form.
    mapHeaderDigest(header.data(), layout.signedStart, layout.digestOffset, digest);
    std::copy(std::begin(digest), std::end(digest), header.begin() + layout.digestOffset);
    return header;
}

// Repeats the arithmetic of emitSections() without writing; the two have to change together. The
// file ends with the last body, without padding.
uint32_t MapWriter::fileSize(uint32_t directory) const {
    uint64_t position = directory;
    for (const Section& section : sections_) {
        position = alignUp(position + sectionHeaderLength(section.id), kSectionAlignment) + section.body.size();
    }
    return static_cast<uint32_t>(position);
}

// Hands the bytes after the header to `sink` in file order: each section's
// id and length, the padding to its alignment, and its body. The sections
// are never copied into one image, so a large map needs no second copy of
// itself in memory.
void MapWriter::emitSections(uint32_t directory, const ByteSink& sink) const {
    uint64_t position = directory;
    for (const Section& section : sections_) {
        ByteBuffer head;
        head.mbUint32(section.id);
        head.fullWidthMbUint32(static_cast<uint32_t>(section.body.size()));
        // The padding depends on the position in the file, not on the length of `head`: at 512
        // with a head of 6 bytes, 520 - 512 - 6 gives 2 zeros.
        head.zeros(static_cast<uint32_t>(alignUp(position + head.size(), kSectionAlignment) - position - head.size()));
        position += head.size() + section.body.size();
        sink(head.bytes().data(), head.size());
        sink(section.body.data(), section.body.size());
    }
}

// The whole-file checksum: every byte but the checksum field itself.
uint32_t MapWriter::checksum(const std::vector<uint8_t>& header) const {
    uLong crc = crc32(0, header.data(), kMapChecksumOffset);
    crc = crc32(crc, header.data() + kMapChecksumEnd, static_cast<uInt>(header.size() - kMapChecksumEnd));
    // The header is already padded to the directory offset, so its size is where the chain starts.
    emitSections(static_cast<uint32_t>(header.size()),
                 [&](const uint8_t* bytes, size_t count) { crc = crc32_z(crc, bytes, count); });
    return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> MapWriter::finishedHeader(HeaderLayout layout) const {
    std::vector<uint8_t> header = finalHeader(std::move(layout));
    const uint32_t crc = checksum(header);
    // Stored lowest byte first: 0x12345678 becomes 78 56 34 12. The checksum skips this field, so
    // filling it in does not alter the result.
    for (int i = 0; i < 4; ++i) {
        header[kMapChecksumOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    return header;
}

std::vector<uint8_t> MapWriter::assemble(HeaderLayout layout) const {
    std::vector<uint8_t> image = finishedHeader(std::move(layout));
    image.reserve(fileSize(static_cast<uint32_t>(image.size())));
    emitSections(static_cast<uint32_t>(image.size()),
                 [&](const uint8_t* bytes, size_t count) { image.insert(image.end(), bytes, bytes + count); });
    return image;
}

// `image` is assigned only after the checks pass and keeps its old content on failure.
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
    HeaderLayout layout = buildHeader();
    if (!check(layout, error)) {
        return false;
    }
    const std::vector<uint8_t> header = finishedHeader(std::move(layout));
    AtomicFileWriter file;
    const auto write = [&](const uint8_t* bytes, size_t count) {
        file.write(std::string_view(reinterpret_cast<const char*>(bytes), count));
    };
    if (file.open(path)) {
        write(header.data(), header.size());
        emitSections(static_cast<uint32_t>(header.size()), write);
    }
    // Opening and writing report nothing on their own here; the result of commit() decides.
    if (!file.commit()) {
        if (error != nullptr) {
            *error = "cannot write " + path;
        }
        return false;
    }
    return true;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Inverts all eight bits, so the byte is sure to change and a second call restores it. An offset
// past the end throws.
void flipByte(std::vector<uint8_t>& image, size_t offset) {
    image.at(offset) ^= 0xFF;
}

// Changes the size field alone and leaves the stored checksum as it was.
void setStoredFileSize(std::vector<uint8_t>& image, uint32_t size) {
    for (int i = 0; i < 4; ++i) {
        image.at(kMapFileSizeField + i) = static_cast<uint8_t>(size >> (8 * i));
    }
}

void truncateImage(std::vector<uint8_t>& image, size_t size) {
    if (size < image.size()) {
        image.resize(size);
    }
}

}  // namespace korvel::mapwriter
