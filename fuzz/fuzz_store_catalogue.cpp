// Feeds arbitrary bytes as a catalogue answer through the answer buffer in
// pieces (their size from the first byte) and reads every element cut out.
#include "content/ResponseBuffer.h"
#include "content/StoreRecords.h"

#include <algorithm>

namespace {

class Sink : public korvel::StoreRecordSink {
public:
    bool onStoreRecord(std::unique_ptr<korvel::StoreCategory>& record) override { return record->id % 2 == 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t piece = 1 + data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    korvel::ResponseBuffer buffer;
    buffer.setFilters({korvel::ResponseBuffer::filter("product-detail", true, true, true),
                       korvel::ResponseBuffer::filter("category", true),
                       korvel::ResponseBuffer::filter("product", true)});
    Sink sink;
    bool detail = false;
    korvel::XmlElementText element;
    for (size_t at = 0; at < size - 1; at += piece) {
        buffer.append(text + at, std::min(piece, size - 1 - at));
        while (buffer.takeNext(element)) {
            detail = detail || element.name == "product-detail";
            korvel::parseStoreRecords(element.text, detail, sink, nullptr);
        }
    }
    buffer.wasWhole("</basket>");
    return 0;
}
