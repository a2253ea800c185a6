/*
 * Splits a text file into lines and each line into fields, by one of two layouts. The constructor
 * opens the file; readLine() then pulls bytes through nextByte(), skips comment lines if asked to,
 * and hands one line to the splitter of its layout. Fields are added to the caller's vector, which
 * is not cleared here.
 */
#include "core/io/DelimitedTextReader.h"

namespace korvel {

DelimitedTextReader::DelimitedTextReader(std::string_view path, Layout layout) : layout_(layout), path_(path) {
    isOpen_ = file_.open(path_);
    if (isOpen_) {
        size_ = file_.size();
        file_.attachBuffer();
    }
}

DelimitedTextReader::~DelimitedTextReader() {
    file_.close();
}

int DelimitedTextReader::nextByte() {
    if (file_.cursor() == file_.end() && file_.refill() == 0) {
        // The bytes ran out: at the file's full size this is the end, before it a read failed.
        readFailed_ = file_.position() < size_;
        return -1;
    }
    int b = *file_.cursor();
    file_.consume(1);
    return b;
}

bool DelimitedTextReader::readLine(std::vector<std::string>& fields) {
    if (!isOpen_ || atEnd_) {
        return false;
    }
    for (;;) {
        int b = nextByte();
        if (b < 0) {
            atEnd_ = true;
            return false;
        }
        // Comment lines count here but not in lineNumber_.
        ++fileLine_;
        if (skipComments_ && b == commentMark_) {
            while (b >= 0 && b != '\n') b = nextByte();
            if (b < 0) {
                atEnd_ = true;
                return false;
            }
            continue;
        }
        std::string line;
        for (; b >= 0 && b != '\n'; b = nextByte()) {
            // Bytes past the limit are read and dropped, so that the next call starts at the next
            // line.
            if (line.size() < kMaxLineBytes) line.push_back(static_cast<char>(b));
        }
        if (b < 0) {
            // A last line without a line break is still returned; the next call gives false.
            atEnd_ = true;
        }
        if (layout_ == Layout::Terminated) {
            splitTerminated(line, fields);
        } else {
            splitSeparated(std::move(line), fields);
        }
        ++lineNumber_;
        return true;
    }
}

// A field counts only once its separator comes: with ; as separator, a;b;c gives a and b.
void DelimitedTextReader::splitTerminated(const std::string& line, std::vector<std::string>& fields) const {
    std::string field;
    for (const char c : line) {
        if (c == separator_) {
            fields.push_back(field);
            field.clear();
        } else if (field.size() < kMaxFieldBytes) {
            field.push_back(c);
        }
    }
}

void DelimitedTextReader::splitSeparated(std::string line, std::vector<std::string>& fields) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    std::string field;
    bool quoted = false;
    bool ended = false;  // the line's last byte ended a field
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        ended = false;
        if (quoted) {
            if (c != '"') {
                if (field.size() < kMaxFieldBytes) field.push_back(c);
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                if (field.size() < kMaxFieldBytes) field.push_back(c);
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // The first ; or , outside quotes settles the separator for what follows: in name;x,y the
        // comma is plain text.
        if (!separatorKnown_ && (c == ';' || c == ',')) {
            separator_ = c;
            separatorKnown_ = true;
        }
        if (c == separator_) {
            fields.push_back(field);
            field.clear();
            ended = true;
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (field.size() < kMaxFieldBytes) {
            field.push_back(c);
        }
    }
    // a;b; gives two fields and no empty third, while a;"" gives a and an empty one.
    if (!ended) fields.push_back(field);
}

// The first of two equal names wins; -1 when none matches exactly.
int DelimitedTextReader::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < header_.size(); ++i) {
        if (header_[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace korvel
