// The pictures of the online lists: where a catalogue record's or an
// install row's icon is asked for and kept, and one download listener that
// lives as long as the online content, so that a list which goes while its
// pictures are still on the way is never called back.
#pragma once

#include "net/HttpListener.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

class StoreClient;

// {address, local file} of one picture.
using IconRequest = std::pair<std::string, std::string>;

// A catalogue record's icon: "<catalogue>/icon/<icon id>?resolution=<size>"
// kept as "<folder>/<kind>_<id>_<icon id>_<size>.png". The icon id comes
// from the service: it is escaped in the address and a safe base name in
// the file.
IconRequest catalogueIcon(const std::string& catalogue, const std::string& folder, uint32_t kind, uint32_t id,
                          const std::string& iconId, int size);
// An install row's icon: "<catalogue>/product/<id>/icon?resolution=<size>"
// kept as "<folder>/2_<id>_<id>_<size>.png".
IconRequest productIcon(const std::string& catalogue, const std::string& folder, uint32_t id, int size);

// A voice's language flag in an icon size: the voice list's address and
// file patterns with their "%hu" filled. Empty unless both patterns exist.
IconRequest flagIcon(const std::string& addressPattern, const std::string& filePattern, int size);

// A picture file is ready once it holds bytes (an empty one is never
// fetched again: its row keeps the built-in picture).
bool iconReady(const std::string& file);

class IconReceiver {
public:
    virtual ~IconReceiver() = default;
    // Runs on the HTTP client's thread.
    virtual void onIconSaved(const std::string& file) = 0;
};

class IconDownloads : private HttpDownloadListener {
public:
    void setClient(StoreClient* client) { client_ = client; }
    // Queues the pictures whose files do not exist yet, for `receiver` (the
    // one receiver from now on); answers how many were queued.
    size_t fetch(const std::vector<IconRequest>& requests, IconReceiver* receiver);
    // The receiver hears nothing more.
    void forget(IconReceiver* receiver);

private:
    void onFileSaved(const std::string& path, uint32_t checksum) override;

    StoreClient* client_ = nullptr;
    std::mutex lock_;
    IconReceiver* receiver_ = nullptr;
};

}  // namespace korvel
