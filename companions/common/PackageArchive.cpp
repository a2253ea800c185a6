/*
 * Walks a tar image header by header and records each member as an offset and size into the
 * caller's bytes, so no file data is copied. The header fields are decoded first, then the joined
 * name is judged before the member joins the list. The list counts only when readPackage returns
 * true: a refusal leaves the members found before it in place.
 */
#include "common/PackageArchive.h"

namespace korvel::companions {

namespace {

constexpr size_t kBlock = 512;

// A NUL- or space-terminated octal field; false for anything else.
bool octal(std::string_view field, size_t& value) {
    value = 0;
    size_t digits = 0;
    for (char c : field) {
        if (c == '\0' || c == ' ') break;
        // Above SIZE_MAX / 8 the next multiplication by 8 would wrap to a small size, so the field
        // is refused first.
        if (c < '0' || c > '7' || value > (SIZE_MAX >> 3)) return false;
        value = value * 8 + size_t(c - '0');
        ++digits;
    }
    return digits > 0;
}

std::string_view cString(std::string_view field) {
    const size_t end = field.find('\0');
    return end == std::string_view::npos ? field : field.substr(0, end);
}

}  // namespace

bool memberNameInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view step = name.substr(start, end - start);
        // An empty step passes only at the very end: "a/" is accepted, "a//b" is not.
        if (step == ".." || (step.empty() && end != name.size())) return false;
        start = end + 1;
    }
    return true;
}

bool readPackage(std::string_view bytes, std::vector<PackageMember>& members, std::string& error) {
    members.clear();
    size_t at = 0;
    while (at + kBlock <= bytes.size()) {
        const std::string_view header = bytes.substr(at, kBlock);
        if (header.find_first_not_of('\0') == std::string_view::npos) return true;  // the end blocks
        size_t size = 0;
        if (header.substr(257, 5) != "ustar" || !octal(header.substr(124, 12), size)) {
            error = "not a package (no tar header at byte " + std::to_string(at) + ")";
            return false;
        }
        PackageMember member;
        const std::string_view prefix = cString(header.substr(345, 155));
        member.name = std::string(prefix) + (prefix.empty() ? "" : "/") + std::string(cString(header.substr(0, 100)));
        const char kind = header[156];
        member.folder = kind == '5';
        if (kind != '0' && kind != '\0' && !member.folder) {
            error = "member " + member.name + " is not a plain file or folder";
            return false;
        }
        while (member.name.size() > 1 && member.name.back() == '/') member.name.pop_back();
        if (member.name == "." || !memberNameInside(member.name)) {
            error = "member " + member.name + " lies outside the program folder";
            return false;
        }
        member.offset = at + kBlock;
        member.size = member.folder ? 0 : size;
        // The loop condition guarantees a whole header, so member.offset is at most bytes.size()
        // and the subtraction does not wrap.
        if (member.size > bytes.size() - member.offset) {
            error = "member " + member.name + " is cut short";
            return false;
        }
        // Data fills whole blocks: a size of 513 moves on by 1024 bytes, a size of 0 by none.
        at = member.offset + (member.size + kBlock - 1) / kBlock * kBlock;
        members.push_back(std::move(member));
    }
    // End blocks are optional: a package ending exactly after a member's padding passes, as does
    // an empty one.
    if (at != bytes.size()) {
        error = "not a package (it ends inside a header)";
        return false;
    }
    return true;
}

}  // namespace korvel::companions
