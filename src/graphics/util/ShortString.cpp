/*
 * Copies, joins, compares and searches byte strings that each own their block. Constructors and
 * assignments too long for the block go through initialise, which allocates exactly the length
 * plus a terminator; otherwise assign and append write in place. capacity_ leaves out the
 * terminator, so a block holds capacity_ + 1 bytes, and length_ must never exceed it. Text beyond
 * 32767 bytes is cut without notice.
 */
#include "graphics/util/ShortString.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

// Lengths are held in 16 bits; a longer text is cut to the largest length.
int16_t clampLength(size_t length) {
    // The minimum comes before the cast: 40000 becomes 32767, where a bare cast would give -25536.
    return static_cast<int16_t>(std::min<size_t>(length, INT16_MAX));
}

}  // namespace

ShortString::ShortString() {
    initialise(nullptr, 0);
}

// A length given by the caller is not checked against the terminator, so text must have that many
// readable bytes.
ShortString::ShortString(const char* text, int length) {
    if (text != nullptr && length < 0) {
        length = clampLength(std::strlen(text));
    }
    initialise(text, length);
}

ShortString::ShortString(const ShortString& other) {
    initialise(other.c_str(), other.length_);
}

ShortString& ShortString::operator=(const ShortString& other) {
    if (this != &other) {
        assign(other.c_str());
    }
    return *this;
}

void ShortString::initialise(const char* text, int length) {
    const int n = text != nullptr && length > 0 ? std::min(length, int(INT16_MAX)) : 0;
    // This frees the old block before text is copied, so text must not point into it.
    text_ = std::make_unique<char[]>(size_t(n) + 1);
    if (text != nullptr && n > 0) {
        std::memcpy(text_.get(), text, size_t(n));
    }
    text_[size_t(n)] = '\0';
    length_ = capacity_ = static_cast<int16_t>(n);
}

void ShortString::assign(const char* text) {
    if (text == text_.get()) {
        return;
    }
    if (text == nullptr) {
        initialise(nullptr, 0);
        return;
    }
    const int16_t n = clampLength(std::strlen(text));
    // A pointer into this string's own block lands here, as its rest is never longer than
    // capacity_; the ranges may overlap, hence memmove. With "abcdef", assigning from offset 2
    // leaves "cdef" and capacity 6.
    if (n <= capacity_) {
        std::memmove(text_.get(), text, size_t(n));
        text_[size_t(n)] = '\0';
        length_ = n;
    } else {
        initialise(text, n);
    }
}

void ShortString::append(const char* text) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    // Appending a string to itself: the argument is copied first.
    const ShortString copy(text);
    // Summed as int, since 16 bits could overflow: 32000 + 1000 is cut to 32767, so 767 bytes are
    // added.
    const int total = std::min(int(length_) + copy.length_, int(INT16_MAX));
    const int added = total - length_;
    if (total > capacity_) {
        auto block = std::make_unique<char[]>(size_t(total) + 1);
        std::memcpy(block.get(), text_.get(), size_t(length_));
        std::memcpy(block.get() + length_, copy.c_str(), size_t(added));
        block[size_t(total)] = '\0';
        text_ = std::move(block);
        capacity_ = static_cast<int16_t>(total);
    } else {
        std::memcpy(text_.get() + length_, copy.c_str(), size_t(added));
        text_[size_t(total)] = '\0';
    }
    length_ = static_cast<int16_t>(total);
}

void ShortString::append(const ShortString& other) {
    append(other.c_str());
}

ShortString ShortString::operator+(const char* text) const {
    ShortString result(*this);
    result.append(text);
    return result;
}

ShortString ShortString::operator+(const ShortString& other) const {
    return *this + other.c_str();
}

bool ShortString::operator==(const ShortString& other) const {
    return length_ == other.length_ && std::memcmp(text_.get(), other.text_.get(), size_t(length_)) == 0;
}

bool ShortString::operator==(const char* text) const {
    if (text == nullptr) {
        return length_ == 0;
    }
    return std::strlen(text) == size_t(length_) && std::memcmp(text_.get(), text, size_t(length_)) == 0;
}

// The shorter length bounds memcmp; on a tie the longer string is greater, so "ab" sorts before
// "abc".
int ShortString::compare(const ShortString& other) const {
    const int common = std::min(length_, other.length_);
    const int bytes = std::memcmp(text_.get(), other.text_.get(), size_t(common));  // unsigned bytes
    if (bytes != 0) {
        return bytes;
    }
    return int(length_) - int(other.length_);
}

bool ShortString::lessThan(const ShortString& other) const {
    return compare(other) < 0;
}
bool ShortString::greaterThan(const ShortString& other) const {
    return compare(other) > 0;
}

int ShortString::find(const ShortString& needle) const {
    if (needle.isEmpty()) {
        return 0;
    }
    for (int i = 0; i + needle.length_ <= length_; ++i) {
        if (std::memcmp(text_.get() + i, needle.c_str(), size_t(needle.length_)) == 0) {
            return i;
        }
    }
    return -1;
}

int ShortString::rfind(const ShortString& needle) const {
    if (needle.isEmpty()) {
        return 0;
    }
    // Starts at the last offset where the needle fits: 2 for "ab" in "abab". A needle longer than
    // the text makes it negative and the loop does not run.
    for (int i = length_ - needle.length_; i >= 0; --i) {
        if (std::memcmp(text_.get() + i, needle.c_str(), size_t(needle.length_)) == 0) {
            return i;
        }
    }
    return -1;
}

ShortString ShortString::substring(int start, int count) const {
    if (start < 0 || start >= length_ || count <= 0) {
        return ShortString();
    }
    // The count is cut to what remains, so "abcdef" from 4 with count 10 gives "ef". It stays
    // positive here, so the constructor never searches for a terminator.
    return ShortString(text_.get() + start, std::min(count, length_ - start));
}

// Changes ASCII letters only; other bytes, such as those of UTF-8 sequences, and the length stay
// the same.
ShortString ShortString::toLower() const {
    ShortString result(*this);
    for (int i = 0; i < length_; ++i) {
        char& c = result.text_[size_t(i)];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return result;
}

ShortString ShortString::toUpper() const {
    ShortString result(*this);
    for (int i = 0; i < length_; ++i) {
        char& c = result.text_[size_t(i)];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return result;
}

}  // namespace korvel
