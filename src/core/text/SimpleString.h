#pragma once
// A small owned text. An empty SimpleString equals nothing, not even another
// empty one, and assigning an empty text leaves the string unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

class SimpleString {
public:
    SimpleString() = default;
    explicit SimpleString(std::string_view text) : text_(text) {}

    // Copies a non-empty source; an empty one leaves the string unchanged.
    void assign(std::string_view text);
    void assign(const SimpleString& other) { assign(other.view()); }

    // True when both texts are non-empty and equal byte for byte.
    bool equals(const SimpleString& other) const { return equals(other.view()); }
    bool equals(std::string_view text) const;

    void clear();

    std::string_view view() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

}  // namespace korvel
