// Feeds arbitrary bytes as a catalogue answer through the answer buffer in
// pieces (their size from the first byte) and reads every element cut out.
#include "AnswerPieces.h"
#include "content/StoreRecords.h"

namespace {

class Sink : public korvel::StoreRecordSink {
public:
    bool onStoreRecord(std::unique_ptr<korvel::StoreCategory>& record) override { return record->id % 2 == 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::ResponseBuffer buffer;
    buffer.setFilters({korvel::ResponseBuffer::filter("product-detail", true, true, true),
                       korvel::ResponseBuffer::filter("category", true),
                       korvel::ResponseBuffer::filter("product", true)});
    Sink sink;
    bool detail = false;
    feedAnswerInPieces(data, size, buffer, [&](const korvel::XmlElementText& element) {
        detail = detail || element.name == "product-detail";
        korvel::parseStoreRecords(element.text, detail, sink, nullptr);
    });
    buffer.wasWhole("</basket>");
    return 0;
}
