/*
 * Serves a file's bytes one by one from a block buffer; a failed open, a failed read and the
 * file's end all give 0.
 */
#include "core/io/XmlFileSource.h"

namespace korvel {

XmlFileSource::XmlFileSource(std::string_view path) {
    opened_ = file_.open(path);
    ended_ = !opened_;
}

int XmlFileSource::getChar() {
    if (next_ == count_) {
        if (ended_) {
            return 0;
        }
        int64_t got = file_.read(buffer_, kBlockSize);
        if (got <= 0) {
            file_.close();
            ended_ = true;
            return 0;
        }
        count_ = static_cast<int>(got);
        next_ = 0;
        filePosition_ = file_.tell();
    }
    // Bytes from 0x80 up come out negative (0xE9 is -23), so only a zero byte reads as the end.
    return static_cast<signed char>(buffer_[next_++]);
}

}  // namespace korvel
