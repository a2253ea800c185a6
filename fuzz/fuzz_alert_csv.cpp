// The rows of a speed-camera CSV file and the names of an import list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "alerts/AlertImportParsers.h"
#include "core/io/DelimitedTextReader.h"

// The reader opens a path, so the input goes through a scratch file. Its first line becomes the
// header and each later row is parsed; results are dropped, as only a crash or hang counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = korvel::fuzz::scratchPath("alerts", ".csv");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    korvel::DelimitedTextReader reader(path);
    std::vector<std::string> fields;
    if (!reader.readLine(fields)) return 0;
    reader.setHeader(fields);
    const int column = reader.columnIndex("filename");
    for (fields.clear(); reader.readLine(fields); fields.clear()) {
        korvel::csvAlertRecord(fields);
        // A row can be shorter than the header, so the column is checked against each row.
        if (column >= 0 && static_cast<size_t>(column) < fields.size()) korvel::isSafeImportName(fields[column]);
    }
    return 0;
}
