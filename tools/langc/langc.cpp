// langc [-v VERSION] OUT SOURCE.txt
// Compiles a UTF-8 text source into language table files. With one table in
// the source OUT is its file; with several, OUT must hold "%d", which is
// replaced by each table number.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "language/LanguageTableWriter.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: langc [-v VERSION] OUT SOURCE.txt\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t version = 1;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-v") == 0) {
        version = static_cast<uint32_t>(std::strtoul(argv[arg + 1], nullptr, 10));
        arg += 2;
    }
    if (argc - arg != 2) {
        return usage();
    }
    const std::string out = argv[arg];
    std::ifstream in(argv[arg + 1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "langc: cannot read %s\n", argv[arg + 1]);
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    korvel::langc::LanguageSource tables;
    std::string error;
    if (!korvel::langc::parseLanguageSource(source.str(), tables, error)) {
        std::fprintf(stderr, "langc: %s: %s\n", argv[arg + 1], error.c_str());
        return 1;
    }
    const size_t pattern = out.find("%d");
    if (tables.size() != 1 && pattern == std::string::npos) {
        std::fprintf(stderr, "langc: the source holds %zu tables; OUT needs \"%%d\"\n", tables.size());
        return 1;
    }
    for (const auto& [table, texts] : tables) {
        std::string bytes;
        if (!korvel::langc::writeLanguageTable(table, texts, version, bytes, error)) {
            std::fprintf(stderr, "langc: %s\n", error.c_str());
            return 1;
        }
        std::string path = out;
        if (pattern != std::string::npos) {
            path.replace(pattern, 2, std::to_string(table));
        }
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "langc: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
