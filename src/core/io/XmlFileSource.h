// Character source that reads an XML file in blocks of 1024 bytes.
#pragma once

#include "core/io/File.h"
#include "core/io/XmlTokenizer.h"

#include <string_view>

namespace korvel {

class XmlFileSource : public XmlCharSource {
public:
    // Opens the file at once; check isOpen before tokenizing.
    explicit XmlFileSource(std::string_view path);

    bool isOpen() const { return opened_; }
    int getChar() override;
    // The file position after the last block read (0 before the first).
    int64_t position() const override { return filePosition_; }

private:
    static constexpr int kBlockSize = 1024;

    bool opened_ = false;
    bool ended_ = false;
    File file_;
    char buffer_[kBlockSize];
    int next_ = 0;
    int count_ = 0;
    int64_t filePosition_ = 0;
};

}  // namespace korvel
