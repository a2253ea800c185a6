// Reads arbitrary bytes as an update list, with every listed path resolved
// against a data folder that is never touched.
#include "content/UpdateListParser.h"
#include "core/io/XmlTokenizer.h"

namespace {

class Sink : public korvel::UpdateListSink {
public:
    void onListedFile(std::unique_ptr<korvel::UpdateEntry> entry) override { entry->computeSizes(); }
    void onListedFolder(std::unique_ptr<korvel::UpdateEntry>) override {}
    void onRefusedPath(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::XmlStringSource source(reinterpret_cast<const char*>(data), size);
    Sink sink;
    korvel::parseUpdateList(source, "/nonexistent/Korvel", sink, nullptr);
    return 0;
}
