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
#include "usage/ToolUsage.h"

namespace {

const char kUsage[] =
    "usage: langc [-v VERSION] OUT SOURCE.txt\n"
    "  compiles the texts of SOURCE.txt into a language table; with several tables\n"
    "  in the source OUT holds \"%d\", replaced by each table's number\n"
    "  -v VERSION  the version written into the table (0 to 4294967295), default 1\n";

}  // namespace

// Runs in strict order: arguments, reading, parsing, then one output file per table. Nothing is
// written before the whole source has parsed. A bad version exits with 2, failures in the source
// or the output with 1.
int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {{"-v", true}}); !unknown.empty())
        return usageError("langc", unknown, kUsage);
    uint32_t version = 1;
    int arg = 1;
    // The option counts only as the first argument. Placed after OUT and SOURCE.txt it stays among
    // the positional arguments and fails the count below, as does a lone -v without a value.
    if (arg + 1 < argc && std::strcmp(argv[arg], "-v") == 0) {
        if (!korvel::tools::parseWholeNumber(argv[arg + 1], version)) {
            std::fprintf(stderr, "langc: bad version %s (a whole number from 0 to %u)\n", argv[arg + 1], UINT32_MAX);
            return 2;
        }
        arg += 2;
    }
    // With "-v 3 OUT SOURCE.txt" argc is 5 and arg is 3, which leaves the two names needed.
    if (argc - arg != 2)
        return usageError("langc", argc - arg < 2 ? "too few arguments" : "too many arguments", kUsage);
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
    // Without this test an empty source would reach the next one and be reported as needing "%d".
    if (tables.empty()) {
        std::fprintf(stderr, "langc: %s holds no text\n", argv[arg + 1]);
        return 1;
    }
    // Found as plain text; OUT is not used as a format string. Only the first "%d" is replaced,
    // and with a single table it may be absent.
    const size_t pattern = out.find("%d");
    if (tables.size() != 1 && pattern == std::string::npos) {
        std::fprintf(stderr, "langc: the source holds %zu tables; OUT needs \"%%d\"\n", tables.size());
        return 1;
    }
    for (const auto& [table, texts] : tables) {
        std::string bytes;
        // The table is built in memory first, so a table that fails leaves its own file alone.
        // Files of earlier tables in the loop stay written.
        if (!korvel::langc::writeLanguageTable(table, texts, version, bytes, error)) {
            std::fprintf(stderr, "langc: %s\n", error.c_str());
            return 1;
        }
        std::string path = out;
        if (pattern != std::string::npos) {
            // "lang%d.bin" becomes "lang7.bin" for table 7. The path is copied from OUT on each
            // round so that the pattern is still there for the next table.
            path.replace(pattern, 2, std::to_string(table));
        }
        if (!korvel::tools::writeWholeFile(path, bytes.data(), bytes.size(), error)) {
            std::fprintf(stderr, "langc: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
