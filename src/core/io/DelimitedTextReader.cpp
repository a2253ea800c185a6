#include "core/io/DelimitedTextReader.h"

namespace korvel {

DelimitedTextReader::DelimitedTextReader(std::string_view path) : path_(path) {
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
        ++fileLine_;
        if (skipComments_ && b == commentMark_) {
            while (b >= 0 && b != '\n') b = nextByte();
            if (b < 0) {
                atEnd_ = true;
                return false;
            }
            continue;
        }
        std::string field;
        for (; b >= 0 && b != '\n'; b = nextByte()) {
            if (b == separator_) {
                fields.push_back(field);
                field.clear();
            } else if (field.size() < kMaxFieldBytes) {
                field.push_back(static_cast<char>(b));
            }
        }
        if (b < 0) {
            atEnd_ = true;
        }
        ++lineNumber_;
        return true;
    }
}

int DelimitedTextReader::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < header_.size(); ++i) {
        if (header_[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace korvel
