/*
 * Builds {address, file} pairs for pictures and downloads those whose files do not exist yet.
 * fetch passes the missing ones to the store client with itself as listener, and each saved file
 * comes back through onFileSaved to the one current receiver. lock_ guards that raw pointer
 * between the threads, so a receiver must call forget before it is destroyed.
 */
#include "content/StoreIcons.h"

#include "content/ListedPath.h"
#include "content/StoreClient.h"
#include "net/HttpClient.h"

#include <algorithm>
#include <filesystem>

namespace korvel {

IconRequest catalogueIcon(const std::string& catalogue, const std::string& folder, uint32_t kind, uint32_t id,
                          const std::string& iconId, int size) {
    return {catalogue + "/icon/" + HttpClient::escape(iconId) + "?resolution=" + std::to_string(size),
            folder + "/" + std::to_string(kind) + "_" + std::to_string(id) + "_" + safeBaseName(iconId) + "_" +
                std::to_string(size) + ".png"};
}

IconRequest productIcon(const std::string& catalogue, const std::string& folder, uint32_t id, int size) {
    const std::string number = std::to_string(id);
    return {catalogue + "/product/" + number + "/icon?resolution=" + std::to_string(size),
            folder + "/2_" + number + "_" + number + "_" + std::to_string(size) + ".png"};
}

namespace {

// The size goes where the list's pattern ends in "%hu": the last one, since
// the service's own address comes before it and may hold any text.
std::string withIconSize(const std::string& pattern, int size) {
    std::string filled = pattern;
    // With size 48, "a%hu/f_%hu.png" becomes "a%hu/f_48.png"; a pattern without "%hu" comes back
    // unchanged.
    if (const size_t at = filled.rfind("%hu"); at != std::string::npos) {
        filled.replace(at, 3, std::to_string(size));
    }
    return filled;
}

}  // namespace

IconRequest flagIcon(const std::string& addressPattern, const std::string& filePattern, int size) {
    if (addressPattern.empty() || filePattern.empty()) {
        return {};
    }
    return {withIconSize(addressPattern, size), withIconSize(filePattern, size)};
}

bool iconReady(const std::string& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return !error && size != 0;
}

size_t IconDownloads::fetch(const std::vector<IconRequest>& requests, IconReceiver* receiver) {
    {
        // Set before anything is queued, so that the first saved file finds its receiver. The lock
        // ends with this block because onFileSaved takes it too.
        std::lock_guard<std::mutex> guard(lock_);
        receiver_ = receiver;
    }
    std::vector<IconRequest> missing;
    for (const IconRequest& request : requests) {
        std::error_code error;
        // Repeats are told by address alone: of two requests for one address, the first one's file
        // is used.
        if (!std::filesystem::exists(request.second, error) &&
            std::find_if(missing.begin(), missing.end(),
                         [&](const IconRequest& queued) { return queued.first == request.first; }) == missing.end()) {
            missing.push_back(request);
        }
    }
    if (client_ == nullptr || missing.empty()) {
        return 0;
    }
    return client_->downloadFiles(missing, this, true) ? missing.size() : 0;
}

void IconDownloads::forget(IconReceiver* receiver) {
    std::lock_guard<std::mutex> guard(lock_);
    // A list that goes after another has called fetch must not cut off the newer receiver.
    if (receiver_ == receiver) {
        receiver_ = nullptr;
    }
}

void IconDownloads::onFileSaved(const std::string& path, uint32_t /*checksum*/) {
    std::lock_guard<std::mutex> guard(lock_);
    // Called with the lock held, so forget waits for a running callback. onIconSaved must
    // therefore not call fetch or forget: the mutex is not recursive.
    if (receiver_ != nullptr) {
        receiver_->onIconSaved(path);
    }
}

}  // namespace korvel
