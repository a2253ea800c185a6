// chctool build OUT.chc SOURCE.txt: writes a customisation table from its
// readable source (see CustomisationTableWriter.h).
#include "customisation/CustomisationTableWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "build") {
        std::cerr << "usage: chctool build OUT.chc SOURCE.txt\n";
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::cerr << "chctool: cannot read " << argv[3] << "\n";
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();
    std::vector<korvel::tools::ChcEntry> entries;
    std::string error;
    if (!korvel::tools::parseChcSource(source.str(), entries, error)) {
        std::cerr << "chctool: " << argv[3] << ": " << error << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes = korvel::tools::chcBytes(entries);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "chctool: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
