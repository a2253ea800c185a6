/*
 * Builds the category list while the service's XML is being walked, without keeping a document
 * tree. The three parse forms end in the one that takes a character source. It feeds a ListReader,
 * which remembers the current element and whether it is inside a folder or publisher. Values
 * gather in one entry, which joins the answer when its folder closes.
 */
#include "community/CommunityListAnswer.h"

#include <charconv>
#include <cstdlib>

#include "community/CommunityXmlReader.h"

namespace korvel {
namespace {

// Trailing text is ignored, and text that does not start with a digit gives 0, as does a value
// beyond 32 bits: "12x" gives 12, "-3" and "5000000000" give 0.
uint32_t number(std::string_view text) {
    uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Text pieces of one element are joined with one blank.
void join(std::string& to, std::string_view piece) {
    if (!to.empty()) {
        to += ' ';
    }
    to += piece;
}

class ListReader {
public:
    explicit ListReader(CommunityListAnswer& answer) : answer_(answer) {}

    void startTag(std::string_view name) {
        element_ = name;
        if (name == "Folder") {
            inFolder_ = true;
            entry_ = CommunityListEntry();
        } else if (name == "Publisher") {
            inPublisher_ = true;
        }
    }

    void endTag(std::string_view name) {
        if (name == "Folder" && inFolder_) {
            // Only a closed folder is added, so one whose end tag never arrives leaves no
            // half-filled entry.
            answer_.entries.push_back(std::move(entry_));
            inFolder_ = false;
        } else if (name == "Publisher") {
            inPublisher_ = false;
        }
        // Text after an end tag belongs to no element until the next start tag, so it cannot
        // overwrite the value just read.
        element_.clear();
    }

    void attribute(std::string_view name, std::string_view value) {
        if (!inFolder_ || element_ != "Folder") {
            return;
        }
        if (name == "sid") {
            entry_.serverId = number(value);
        } else if (name == "icon") {
            entry_.iconName = value;
        } else if (name == "lastUpdate") {
            entry_.lastUpdate = number(value);
        }
    }

    void text(std::string_view text) {
        if (!inFolder_) {
            if (element_ == "page") {
                // The page text "2,15" gives page 2 and a count of 15; "2" alone gives page 2 and
                // a count of 0.
                const size_t comma = text.find(',');
                answer_.page = number(text.substr(0, comma));
                answer_.pageCount = comma == std::string_view::npos ? 0 : number(text.substr(comma + 1));
            }
            return;
        }
        if (element_ == "name") {
            join(inPublisher_ ? entry_.publisherName : entry_.name, text);
        } else if (element_ == "id" && inPublisher_) {
            entry_.publisherId = number(text);
        } else if (element_ == "items") {
            entry_.items = number(text);
        } else if (element_ == "downloads") {
            entry_.downloads = number(text);
        } else if (element_ == "votes") {
            entry_.votes = number(text);
        } else if (element_ == "totalSize") {
            entry_.totalSize = number(text);
        } else if (element_ == "rating") {
            // strtof needs a terminated string, which a string_view does not promise, hence the
            // copy.
            entry_.rating = std::strtof(std::string(text).c_str(), nullptr);
        }
    }

private:
    CommunityListAnswer& answer_;
    CommunityListEntry entry_;
    std::string element_;
    bool inFolder_ = false;
    bool inPublisher_ = false;
};

}  // namespace

CommunityListAnswer CommunityListAnswer::parse(XmlCharSource& source) {
    CommunityListAnswer answer;
    ListReader reader(answer);
    readCommunityXml(source, reader);
    return answer;
}

CommunityListAnswer CommunityListAnswer::parse(std::string_view text) {
    return readCommunityXmlText<CommunityListAnswer>(text);
}

CommunityListAnswer CommunityListAnswer::parseFile(const std::string& path) {
    return readCommunityXmlFile<CommunityListAnswer>(path);
}

}  // namespace korvel
