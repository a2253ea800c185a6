// chctool build OUT.chc SOURCE.txt: writes a customisation table from its
// readable source (see CustomisationTableWriter.h).
#include "common/ToolFiles.h"
#include "customisation/CustomisationTableWriter.h"
#include "usage/ToolUsage.h"

#include <iostream>
#include <string>

namespace {

// Turns a readable table source into its binary form in four steps, each ending the program with a
// message on failure: check the arguments, read the source, parse it into entries, write the
// bytes.
const char kUsage[] =
    "usage: chctool build OUT.chc SOURCE.txt\n"
    "  build  writes the customisation table of SOURCE.txt (one \"KEY TYPE VALUE\" a line) to OUT.chc\n";

}  // namespace

int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty())
        return usageError("chctool", unknown, kUsage);
    if (argc < 2) return usageError("chctool", "no command given", kUsage);
    if (std::string(argv[1]) != "build")
        return usageError("chctool", std::string("unknown command ") + argv[1], kUsage);
    // Past this check argv[2] and argv[3] both exist, which the rest relies on.
    if (argc != 4) return usageError("chctool", argc < 4 ? "too few arguments" : "too many arguments", kUsage);
    std::string source;
    std::string error;
    if (!korvel::tools::readSourceFile(argv[3], korvel::tools::kMaxTextSourceBytes, source, error)) {
        std::cerr << "chctool: " << error << "\n";
        return 1;
    }
    std::vector<korvel::tools::ChcEntry> entries;
    if (!korvel::tools::parseChcSource(source, entries, error)) {
        // The parser sees the text but not where it came from, so the source's name is added here.
        std::cerr << "chctool: " << argv[3] << ": " << error << "\n";
        return 1;
    }
    const std::vector<uint8_t> bytes = korvel::tools::chcBytes(entries);
    // The output is first touched here, so an unreadable or faulty source leaves an existing table
    // as it was.
    if (!korvel::tools::writeWholeFile(argv[2], bytes.data(), bytes.size(), error)) {
        std::cerr << "chctool: " << error << "\n";
        return 1;
    }
    return 0;
}
