// The placemarks of a speed-camera KML file and their descriptions.
#include <cstddef>
#include <cstdint>

#include "alerts/AlertImportParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::XmlStringSource source(reinterpret_cast<const char*>(data), size);
    korvel::KmlAlertReader reader(source);
    korvel::AlertImportRecord record;
    bool valid = false;
    while (reader.next(record, valid) == korvel::KmlAlertReader::Step::Placemark) {
        if (valid) korvel::finishPlacemark(record);
    }
    return 0;
}
