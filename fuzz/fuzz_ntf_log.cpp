// Reads outside bytes as an NTF track log, in the recorder's form and in the
// upload form, and checks that the reader never runs past the data, that
// every record moves it forward and that the valid part ends inside the log.
#include "navigation/gpslog/NtfFormat.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void readAll(korvel::NtfRecordReader& reader, size_t size) {
    korvel::NtfRecord record;
    size_t lastEnd = reader.goodEnd();
    while (reader.next(record) == korvel::NtfRecordReader::Step::Record) {
        check(reader.goodEnd() > lastEnd);
        lastEnd = reader.goodEnd();
    }
    check(reader.goodEnd() <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::NtfRecordReader recorderForm(data, size);
    if (recorderForm.readRecorderHeader()) {
        readAll(recorderForm, size);
    }
    korvel::NtfRecordReader uploadForm(data, size);
    if (uploadForm.readUploadHeader()) {
        readAll(uploadForm, size);
    }
    return 0;
}
