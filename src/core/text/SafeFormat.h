#pragma once
// Formats texts that come from language tables or configuration. Such a text
// is never handed to printf: each conversion takes the next argument only when
// the argument's kind fits, so a wrong or hostile text cannot read memory.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korvel {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    FormatArg(char value) : kind_(Kind::Signed), signed_(value) {}
    FormatArg(int value) : kind_(Kind::Signed), signed_(value) {}
    FormatArg(long value) : kind_(Kind::Signed), signed_(value) {}
    FormatArg(long long value) : kind_(Kind::Signed), signed_(value) {}
    FormatArg(unsigned value) : kind_(Kind::Unsigned), unsigned_(value) {}
    FormatArg(unsigned long value) : kind_(Kind::Unsigned), unsigned_(value) {}
    FormatArg(unsigned long long value) : kind_(Kind::Unsigned), unsigned_(value) {}
    FormatArg(double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}

    Kind kind() const { return kind_; }
    long long asSigned() const { return kind_ == Kind::Signed ? signed_ : (long long)unsigned_; }
    unsigned long long asUnsigned() const { return kind_ == Kind::Unsigned ? unsigned_ : (unsigned long long)signed_; }
    double asReal() const;
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
};

// Understands %%, and %[flags][width][.precision][length]conversion with the
// conversions d i u x X o c (integer arguments), f F e E g G (numbers) and
// s S (texts); length modifiers are accepted and ignored. Arguments are taken
// in order. A conversion without a fitting argument, or of any other kind
// (%n, %p, %*d ...), is copied to the output unchanged; a conversion whose
// argument does not fit consumes that argument.
std::string safeFormat(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace korvel
