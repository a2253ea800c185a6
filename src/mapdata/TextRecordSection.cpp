/*
 * Decodes the variable-length text records of a compressed section and the small code table of a
 * map. A text record is first copied into one reused buffer and its cache page released; a bounded
 * cursor then walks the copy, and selectLanguageText narrows multi-language texts to one segment.
 * readRecord and readText share that buffer, so a call to either overwrites the bytes behind the
 * views of the record decoded before. The code table is instead read whole in its constructor,
 * which leaves any failure in error_.
 */
#include "mapdata/TextRecordSection.h"

#include <algorithm>

#include "datafile/MapReader.h"
#include "datafile/PageCache.h"

namespace korvel {

namespace {

constexpr uint8_t kLanguageMark = 1;

// Reads fields out of the copied record; every read is bounded by the copy.
class BufferCursor {
public:
    BufferCursor(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    bool u32(uint32_t& v) {
        // The unsigned difference cannot wrap, because at_ never moves beyond size_.
        if (size_ - at_ < 4) return false;
        v = data_[at_] | (data_[at_ + 1] << 8) | (data_[at_ + 2] << 16) | (uint32_t{data_[at_ + 3]} << 24);
        at_ += 4;
        return true;
    }
    bool u16(uint16_t& v) {
        if (size_ - at_ < 2) return false;
        v = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    // A text up to its 0 byte (cut at the end of the copy); the cursor moves
    // past the 0 byte.
    std::string_view text() {
        const uint8_t* start = data_ + at_;
        const uint8_t* end = std::find(start, data_ + size_, 0);
        // A text without its 0 byte leaves the cursor at size_, not one past it: with 10 bytes and
        // no 0, end + 1 would be 11 and is cut to 10. The bounds checks of u32 and u16 depend on
        // this.
        at_ = static_cast<uint32_t>(std::min<size_t>(size_, end - data_ + 1));
        return {reinterpret_cast<const char*>(start), static_cast<size_t>(end - start)};
    }
    bool atEnd() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t at_ = 0;
};

}  // namespace

// The extra byte gives fillBuffer room for its closing 0 when it copies a full 16384 bytes.
TextRecordSection::TextRecordSection(const SectionWindow& window, int fileId)
    : CompressedSection(window, fileId | kTextRecordOwnerFlag), buffer_(kBufferSize + 1, 0) {}

std::string_view TextRecordSection::selectLanguageText(std::string_view text) const {
    auto cut = [](std::string_view t) {
        // The length 2 is given explicitly, as the literal alone would end at its leading 0 byte.
        const size_t end = t.find_first_of(std::string_view("\0\1", 2));
        return end == std::string_view::npos ? t : t.substr(0, end);
    };
    if (text.empty() || static_cast<uint8_t>(text[0]) != kLanguageMark) return cut(text);
    std::string_view first, fallback;
    bool haveFallback = false;
    size_t at = 0;
    // A segment is the mark 1, a language byte and text up to the next 0 or 1. In
    // "\1\2Rue\1\1Road" the first segment has language 2 and the step is 2 + 3, landing on the
    // next mark; language 3 would get "Road" through the fallback. Cutting starts after the
    // language byte, so language 1 is not mistaken for a mark.
    while (at < text.size() && static_cast<uint8_t>(text[at]) == kLanguageMark && at + 1 < text.size()) {
        const uint8_t language = static_cast<uint8_t>(text[at + 1]);
        const std::string_view segment = cut(text.substr(at + 2));
        if (language == language_) return segment;
        if (at == 0) first = segment;
        if (language == kLanguageMark && !haveFallback) {
            fallback = segment;
            haveFallback = true;
        }
        at += 2 + segment.size();
    }
    return haveFallback ? fallback : first;
}

uint32_t TextRecordSection::fillBuffer(uint32_t offset) {
    // The offset must lie below size(), or the subtraction wraps; both callers check this first. A
    // failed copy answers 0, which makes the caller's read of the flags word fail.
    const uint32_t n = std::min(kBufferSize, size() - offset);
    uint32_t position = offset;
    if (readBytes(position, buffer_.data(), n) != n) return 0;
    buffer_[n] = 0;
    releasePage();
    return n;
}

bool TextRecordSection::readRecord(uint32_t offset) {
    // Everything is reset first, so a failed read shows nothing of the previous record, though
    // fields decoded before the failure stay set.
    flags_ = 0;
    name_ = text1_ = text2_ = text3_ = text5_ = text6_ = text7_ = {};
    number_ = kNoNumber;
    hasList_ = false;
    list_.clear();
    if (offset >= size()) return fail("text record outside the section");
    const uint32_t n = fillBuffer(offset);
    BufferCursor in(buffer_.data(), n);
    if (!in.u32(flags_)) return fail("text record cut short");
    // A multi-language text runs to its 0 byte like a plain one; the segment
    // is chosen afterwards.
    name_ = selectLanguageText(in.text());
    // Fields carry no offsets, so they must be read in exactly this order. Flags 9 (1 + 8), for
    // example, mean the name, text 1, then the number.
    if (flags_ & 1) text1_ = in.text();
    if (flags_ & 2) text2_ = in.text();
    if (flags_ & 4) text3_ = in.text();
    if ((flags_ & 8) && !in.u32(number_)) return fail("text record number cut short");
    if (flags_ & 16) text5_ = selectLanguageText(in.text());
    if (flags_ & 32) text6_ = selectLanguageText(in.text());
    if (flags_ & 64) text7_ = in.text();
    if (flags_ & 128) {
        hasList_ = true;
        uint16_t count = 0;
        if (!in.u16(count)) return fail("text record list cut short");
        for (uint16_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            if (!in.u32(v)) return fail("text record list cut short");
            list_.push_back(v);
        }
    }
    return true;
}

// Leaves the decoded fields alone and returns a copy, which outlives the next fill of the buffer.
std::string TextRecordSection::readText(uint32_t offset) {
    if (offset >= size()) return {};
    const uint32_t n = fillBuffer(offset);
    BufferCursor in(buffer_.data(), n);
    uint32_t flags = 0;
    if (!in.u32(flags)) return {};
    return std::string(selectLanguageText(in.text()));
}

CodeRecordSection::CodeRecordSection(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength) {
    MapReader reader(file, fileId, sectionOffset);
    // The header takes 4 + 2 + 2 bytes; this check also keeps sectionLength - 8 below from
    // wrapping.
    if (sectionLength < 8) {
        error_ = "code record section shorter than its header";
        return;
    }
    firstWord_ = reader.readUint32();
    secondWord_ = reader.readUint16();
    const uint16_t count = reader.readUint16();
    // A record takes at least 17 bytes: a 4-byte code and four numbers.
    if (reader.failed() || uint64_t{count} * 17 > sectionLength - 8) {
        error_ = "code record count does not fit the section";
        return;
    }
    // The count is bounded before memory is taken for it: a section of 42 bytes leaves 34, enough
    // for two records at most.
    records_.resize(count);
    for (CodeRecord& r : records_) {
        reader.readString(r.code, sizeof r.code);
        for (uint32_t& v : r.values) v = reader.readUint32();
        // The count check used only the smallest record size, so the position is checked again
        // after each record. One bad record drops the whole table.
        if (reader.failed() || reader.tell() > sectionLength) {
            records_.clear();
            error_ = "code records run past the section";
            return;
        }
    }
}

}  // namespace korvel
