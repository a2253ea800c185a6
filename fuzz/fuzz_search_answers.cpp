// Reads arbitrary bytes as an online search answer: as results and as a
// provider list, with a sink that refuses every other record.
#include "content/SearchProviderClient.h"

#include <string_view>

namespace {

class Sink : public korvel::OnlineSearchSink {
public:
    bool addResult(std::unique_ptr<korvel::OnlineSearchResult>&) override { return (++count_ & 1) != 0; }
    bool addProvider(std::unique_ptr<korvel::OnlineSearchProvider>&) override { return (++count_ & 1) != 0; }

private:
    int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Sink sink;
    korvel::parseOnlineResults(text, "provider", sink, nullptr);
    korvel::parseOnlineProviders(text, sink, nullptr);
    return 0;
}
