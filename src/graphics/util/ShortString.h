// A heap byte string with a signed 16-bit length and capacity: the key type
// of the 3D layer's string tree and the name of a cached image. Its block is
// always allocated and zero-terminated; texts stay below 32768 bytes.
#pragma once

#include <cstdint>
#include <memory>

namespace korvel {

class ShortString {
public:
    ShortString();
    // A negative length means: up to the terminator.
    ShortString(const char* text, int length = -1);
    ShortString(const ShortString& other);
    ShortString& operator=(const ShortString& other);
    ~ShortString() = default;

    void assign(const char* text);
    void append(const char* text);
    void append(const ShortString& other);
    ShortString operator+(const char* text) const;
    ShortString operator+(const ShortString& other) const;

    bool operator==(const ShortString& other) const;
    bool operator==(const char* text) const;
    // Byte-wise order of the unsigned bytes.
    bool lessThan(const ShortString& other) const;
    bool greaterThan(const ShortString& other) const;

    bool isEmpty() const { return length_ == 0; }
    int16_t length() const { return length_; }
    int16_t capacity() const { return capacity_; }
    const char* c_str() const { return text_.get(); }

    // Offset of the first or last occurrence, -1 when absent.
    int find(const ShortString& needle) const;
    int rfind(const ShortString& needle) const;
    ShortString substring(int start, int count) const;
    ShortString toLower() const;
    ShortString toUpper() const;

private:
    void initialise(const char* text, int length);
    int compare(const ShortString& other) const;

    std::unique_ptr<char[]> text_;
    int16_t length_ = 0;
    int16_t capacity_ = 0;
};

}  // namespace korvel
