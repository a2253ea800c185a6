/*
 * Turns the service's XML answer into the flags and account ids of CommunityAccountAnswer. The XML
 * reader drives AccountReader, which tracks the path of open elements and fills the answer from
 * texts found at the expected place.
 */
#include "community/CommunityAccountAnswer.h"

#include <charconv>
#include <vector>

#include "community/CommunityXmlReader.h"

namespace korvel {
namespace {

// The comma-separated decimals of a text, up to the first that does not read.
std::vector<int64_t> numbers(std::string_view text) {
    // "1,0,57" gives 1, 0 and 57. "1,,5" gives just 1, as the empty piece ends the list, and so
    // does "1, 5", since from_chars does not skip the blank.
    std::vector<int64_t> values;
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error != std::errc() || end == piece.data()) {
            return values;
        }
        values.push_back(value);
        if (comma == std::string_view::npos) {
            return values;
        }
        text.remove_prefix(comma + 1);
    }
}

// path_ holds the names of the open elements, the root first and the innermost last.
class AccountReader {
public:
    explicit AccountReader(CommunityAccountAnswer& answer) : answer_(answer) {}

    void startTag(std::string_view name) { path_.emplace_back(name); }

    void endTag(std::string_view /*name*/) {
        // A surplus end tag finds the path empty and is ignored.
        if (!path_.empty()) {
            path_.pop_back();
        }
    }

    void text(std::string_view text) {
        // Exactly three levels count, such as sr/ck/ua; text above or below that depth is skipped.
        if (path_.size() != 3 || path_[0] != "sr") {
            return;
        }
        const std::string& group = path_[1];
        const std::string& element = path_[2];
        const std::vector<int64_t> values = numbers(text);
        // Too few numbers leave the matching "has" flag false. For "ua", "1,1,0,57" stores the
        // flags 1, 1, 0 and the id 57, "1,1,0" stores the id 0, and "1,1" stores nothing.
        if (group == "ck" && element == "pbxs" && !values.empty()) {
            answer_.hasNicknameFlag = true;
            answer_.nicknameFlag = int(values[0]);
        } else if (group == "ck" && element == "ua" && values.size() >= 3) {
            answer_.hasLogin = true;
            for (size_t i = 0; i < 3; ++i) {
                answer_.login[i] = int(values[i]);
            }
            answer_.loginAccountId = values.size() > 3 ? uint32_t(values[3]) : 0;
        } else if (group == "ct" && element == "pb" && values.size() >= 2) {
            answer_.hasCreation = true;
            answer_.creation[0] = int(values[0]);
            answer_.creation[1] = int(values[1]);
            answer_.creationAccountId = values.size() > 2 ? uint32_t(values[2]) : 0;
        }
    }

private:
    CommunityAccountAnswer& answer_;
    std::vector<std::string> path_;
};

}  // namespace

CommunityAccountAnswer CommunityAccountAnswer::parse(XmlCharSource& source) {
    CommunityAccountAnswer answer;
    AccountReader reader(answer);
    readCommunityXml(source, reader);
    return answer;
}

CommunityAccountAnswer CommunityAccountAnswer::parse(std::string_view text) {
    return readCommunityXmlText<CommunityAccountAnswer>(text);
}

CommunityAccountAnswer CommunityAccountAnswer::parseFile(const std::string& path) {
    return readCommunityXmlFile<CommunityAccountAnswer>(path);
}

}  // namespace korvel
