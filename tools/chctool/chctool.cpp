// chctool build OUT.chc SOURCE.txt: writes a customisation table from its
// readable source (see CustomisationTableWriter.h).
#include "common/ToolFiles.h"
#include "customisation/CustomisationTableWriter.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "build") {
        std::cerr << "usage: chctool build OUT.chc SOURCE.txt\n";
        return 2;
    }
    std::string source;
    std::string error;
    if (!korvel::tools::readSourceFile(argv[3], korvel::tools::kMaxTextSourceBytes, source, error)) {
        std::cerr << "chctool: " << error << "\n";
        return 1;
    }
    std::vector<korvel::tools::ChcEntry> entries;
    if (!korvel::tools::parseChcSource(source, entries, error)) {
        std::cerr << "chctool: " << argv[3] << ": " << error << "\n";
        return 1;
    }
    const std::vector<uint8_t> bytes = korvel::tools::chcBytes(entries);
    if (!korvel::tools::writeWholeFile(argv[2], bytes.data(), bytes.size(), error)) {
        std::cerr << "chctool: " << error << "\n";
        return 1;
    }
    return 0;
}
