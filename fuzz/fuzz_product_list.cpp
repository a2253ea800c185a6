// Reads arbitrary bytes as a product list of the content store; the entry
// check is a stand-in, so nothing on disk is read.
#include "content/ProductListParser.h"

#include <string_view>

namespace {

class Context : public korvel::ProductListContext {
public:
    const std::string& dataFolder() const override { return folder_; }
    const korvel::RequestParameters& requestParameters() const override { return request_; }
    std::string installedMapFolder(const std::string& fileName) override {
        return fileName.size() % 2 == 0 ? "/nonexistent/maps" : "";
    }
    void checkEntry(korvel::UpdateEntry& entry) override {
        entry.needsDownload = entry.size % 2 == 0;
        entry.computeSizes();
    }
    bool onRecord(std::unique_ptr<korvel::UpdateEntry>& entry) override { return entry->sequence % 2 == 0; }
    void onRefusedPath(const std::string&) override {}

private:
    std::string folder_ = "/nonexistent/Korvel";
    korvel::RequestParameters request_{"m", "d", "o", "a", "v"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Context context;
    korvel::parseProductList(std::string_view(reinterpret_cast<const char*>(data), size), context, nullptr);
    return 0;
}
