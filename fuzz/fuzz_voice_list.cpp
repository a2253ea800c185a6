// Feeds arbitrary bytes as a voice list through the answer buffer and reads
// every element cut out with one parser, as the voice client does.
#include "AnswerPieces.h"
#include "content/VoiceListParser.h"

namespace {

class Context : public korvel::VoiceListContext {
public:
    void checkEntry(korvel::UpdateEntry& entry) override { entry.needsDownload = entry.size > 10; }
    bool onRecord(std::unique_ptr<korvel::UpdateEntry>& entry) override { return entry->essential; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::ResponseBuffer buffer;
    buffer.setFilters({korvel::ResponseBuffer::filter("voices", true, true, true),
                       korvel::ResponseBuffer::filter("voice", true), korvel::ResponseBuffer::filter("error", false),
                       korvel::ResponseBuffer::filter("resources", true)});
    korvel::VoiceListParser parser("/nonexistent/Korvel", "/nonexistent/icons");
    Context context;
    feedAnswerInPieces(data, size, buffer,
                       [&](const korvel::XmlElementText& element) { parser.parse(element.text, context, nullptr); });
    return 0;
}
