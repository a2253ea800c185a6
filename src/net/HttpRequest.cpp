#include "net/HttpRequest.h"

namespace korvel {

namespace {

constexpr int64_t kMiB = 1024 * 1024;

struct KindLimit {
    DownloadKind kind;
    int64_t bytes;
};

// A feed of tens of thousands of events is a few MiB; the largest maps of
// a country group take several GiB.
constexpr KindLimit kLimits[] = {
    {DownloadKind::Feed, 64 * kMiB},
    {DownloadKind::List, 16 * kMiB},
    {DownloadKind::Image, 4 * kMiB},
    {DownloadKind::Content, 16 * 1024 * kMiB},
};

}  // namespace

int64_t downloadLimit(DownloadKind kind) {
    for (const KindLimit& limit : kLimits) {
        if (limit.kind == kind) return limit.bytes;
    }
    return 0;
}

}  // namespace korvel
