// Feeds arbitrary bytes as a voice list through the answer buffer and reads
// every element cut out with one parser, as the voice client does.
#include "content/ResponseBuffer.h"
#include "content/VoiceListParser.h"

#include <algorithm>

namespace {

class Context : public korvel::VoiceListContext {
public:
    void checkEntry(korvel::UpdateEntry& entry) override { entry.needsDownload = entry.size > 10; }
    bool onRecord(std::unique_ptr<korvel::UpdateEntry>& entry) override { return entry->essential; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t piece = 1 + data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    korvel::ResponseBuffer buffer;
    buffer.setFilters({korvel::ResponseBuffer::filter("voices", true, true, true),
                       korvel::ResponseBuffer::filter("voice", true), korvel::ResponseBuffer::filter("error", false),
                       korvel::ResponseBuffer::filter("resources", true)});
    korvel::VoiceListParser parser("/nonexistent/Korvel", "/nonexistent/icons");
    Context context;
    korvel::XmlElementText element;
    for (size_t at = 0; at < size - 1; at += piece) {
        buffer.append(text + at, std::min(piece, size - 1 - at));
        while (buffer.takeNext(element)) {
            parser.parse(element.text, context, nullptr);
        }
    }
    return 0;
}
