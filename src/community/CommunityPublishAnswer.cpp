#include "community/CommunityPublishAnswer.h"

#include <charconv>

namespace korvel {
namespace {

// Reads "n,n,...,n" (count numbers, the last one ending the text or
// followed by anything); false when one does not scan.
template <typename Number>
bool scanNumbers(std::string_view text, Number* out, int count) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') {
                return false;
            }
            ++at;
        }
        const auto result = std::from_chars(at, end, out[i]);
        if (result.ec != std::errc()) {
            return false;
        }
        at = result.ptr;
    }
    return true;
}

// Entries "local,server,lastUpdate;"; an entry that does not scan is
// skipped, text after the last ";" ignored.
void scanEntries(std::string_view text, int type, std::vector<CommunityPublishAnswer::Entry>& entries) {
    for (size_t end = text.find(';'); end != std::string_view::npos; end = text.find(';')) {
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(end + 1);
        int64_t numbers[3] = {};
        if (scanNumbers(entry, numbers, 3) && numbers[2] >= 0) {
            entries.push_back({type, int32_t(numbers[0]), uint32_t(numbers[1]), uint32_t(numbers[2])});
        }
    }
}

// The next element "<name>text" from position at on: its name (with "/"
// for an end tag) and its text up to the next "<"; false at the end.
bool nextElement(std::string_view text, size_t& at, std::string_view& name, std::string_view& content) {
    const size_t open = text.find('<', at);
    const size_t close = open == std::string_view::npos ? open : text.find('>', open);
    if (close == std::string_view::npos) {
        return false;
    }
    name = text.substr(open + 1, close - open - 1);
    const size_t next = text.find('<', close);
    content = text.substr(close + 1, (next == std::string_view::npos ? text.size() : next) - close - 1);
    at = close + 1;
    return true;
}

}  // namespace

CommunityPublishAnswer CommunityPublishAnswer::parse(std::string_view text) {
    CommunityPublishAnswer answer;
    bool inside = false;
    size_t at = 0;
    std::string_view name;
    std::string_view content;
    while (!answer.failed && nextElement(text, at, name, content)) {
        if (name == "sr" || name == "/sr") {
            inside = name == "sr";
        } else if (!inside) {
            continue;
        } else if (name == "cs") {
            uint32_t cs[4] = {};
            answer.failed = !scanNumbers(content, cs, 4) || (cs[0] == 0 && cs[1] == 0);
            answer.statusGiven = answer.statusGiven || cs[0] != 0;
            answer.expiry = cs[2];
            answer.failureTime = cs[3];
        } else if (name == "fs") {
            uint32_t fs[3] = {};
            answer.failed = !scanNumbers(content, fs, 3) || (fs[0] == 0 && fs[1] == 0);
            answer.statusGiven = answer.statusGiven || fs[0] != 0;
        } else if (name == "bc" || name == "bf") {
            scanEntries(content, name == "bc" ? 1 : 2, answer.entries);
        }
    }
    return answer;
}

}  // namespace korvel
