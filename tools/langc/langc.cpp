// langc [-v VERSION] OUT SOURCE.txt
// Compiles a UTF-8 text source into language table files. With one table in
// the source OUT is its file; with several, OUT must hold "%d", which is
// replaced by each table number.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ToolFiles.h"
#include "common/WholeNumber.h"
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
        if (!korvel::tools::parseWholeNumber(argv[arg + 1], version)) {
            std::fprintf(stderr, "langc: bad version %s (a whole number from 0 to %u)\n", argv[arg + 1], UINT32_MAX);
            return 2;
        }
        arg += 2;
    }
    if (argc - arg != 2) {
        return usage();
    }
    const std::string out = argv[arg];
    std::string source;
    std::string error;
    if (!korvel::tools::readSourceFile(argv[arg + 1], korvel::tools::kMaxTextSourceBytes, source, error)) {
        std::fprintf(stderr, "langc: %s\n", error.c_str());
        return 1;
    }
    korvel::langc::LanguageSource tables;
    if (!korvel::langc::parseLanguageSource(source, tables, error)) {
        std::fprintf(stderr, "langc: %s: %s\n", argv[arg + 1], error.c_str());
        return 1;
    }
    if (tables.empty()) {
        std::fprintf(stderr, "langc: %s holds no text\n", argv[arg + 1]);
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
        if (!korvel::tools::writeWholeFile(path, bytes.data(), bytes.size(), error)) {
            std::fprintf(stderr, "langc: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
