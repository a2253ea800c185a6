#include "sms/KorvelSms.h"

#include "platform/MessageSpool.h"
#include "platform/linux/ShellSocket.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace korvel::companions {

namespace {

constexpr const char* kKorvelFolder = "Korvel";

// A message entry id names one file of its folder, nothing above it.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Reads the message file; none when it is missing, too large (refused
// before it is read) or not a message.
std::optional<platform::SpoolMessage> openMessage(const std::string& path) {
    std::string bytes;
    std::string error;
    if (!platform::readSpoolFile(path, bytes, error)) return std::nullopt;
    return platform::parseSpoolMessage(bytes, error);
}

}  // namespace

std::atomic<int> CKorvelSms::live_{0};

CKorvelSms::CKorvelSms() {
    ++live_;
}

CKorvelSms::~CKorvelSms() {
    --live_;
}

HRESULT CKorvelSms::QueryInterface(const Guid& iid, void** out) {
    return answer(iid, out, {kIidUnknown, kIidMailRuleClient});
}

HRESULT CKorvelSms::Initialize(MessageStore* /*store*/, uint32_t* access) {
    if (access != nullptr) *access = kAccessWrite;
    return kOk;
}

bool CKorvelSms::IsKorvelMessage(std::string_view text) {
    return text.find("<kv>") != std::string_view::npos;
}

bool CKorvelSms::IsKorvelSender(std::string_view /*sender*/) {
    return true;
}

int CKorvelSms::SendToKorvel(const MessageStore& store, const std::string& sender, const std::string& text) {
    platform::ShellFrame frame;
    frame.type = platform::ShellFrameType::CopyData;
    frame.sender = sender;
    frame.text = text;
    int32_t answer = 0;
    if (!platform::sendShellFrame(store.runFolder, frame, &answer)) return -1;
    return answer == 1 ? 1 : 0;
}

HRESULT CKorvelSms::FileForKorvel(const std::string& folder, const std::string& name, uint32_t* eventType,
                                  uint32_t* handled) {
    const std::string target = folder + "/" + kKorvelFolder;
    if (mkdir(target.c_str(), 0700) != 0 && errno != EEXIST) return kFail;
    // A message of the same name already waiting is kept: the new one gets
    // a free name beside it (a link never replaces a file).
    const std::string source = folder + "/" + name;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string moved = target + "/" + name + (attempt == 0 ? "" : "-" + std::to_string(attempt));
        if (link(source.c_str(), moved.c_str()) == 0) {
            unlink(source.c_str());
            *handled = kHandledDontContinue;
            *eventType = kEventObjectMoved;
            return kOk;
        }
        if (errno != EEXIST) return kFail;
    }
    return kFail;
}

HRESULT CKorvelSms::ProcessMessage(MessageStore* store, uint32_t cbMsg, const uint8_t* lpMsg, uint32_t cbDestFolder,
                                   const uint8_t* lpDestFolder, uint32_t* eventType, uint32_t* handled) {
    if (store == nullptr || lpMsg == nullptr || lpDestFolder == nullptr || eventType == nullptr || handled == nullptr) {
        return kInvalidArgument;
    }
    const std::string name(reinterpret_cast<const char*>(lpMsg), cbMsg);
    const std::string folder(reinterpret_cast<const char*>(lpDestFolder), cbDestFolder);
    if (!plainName(name) || folder.empty()) return kInvalidArgument;
    const std::optional<platform::SpoolMessage> message = openMessage(folder + "/" + name);
    if (!message) return kNotFound;
    if (!IsKorvelMessage(message->text) || !IsKorvelSender(message->sender)) {
        *handled = kNotHandled;
        return kOk;
    }
    const int delivered = SendToKorvel(*store, message->sender, message->text);
    if (delivered == 1) {
        if (unlink((folder + "/" + name).c_str()) != 0) {
            std::fputs("Couldn't delete messages!\r\n", stderr);
            return kFail;
        }
        *eventType = kEventObjectDeleted;
        *handled = kHandledDontContinue;
        return kOk;
    }
    // Not running, or it did not take the message: it waits for the next read.
    return FileForKorvel(folder, name, eventType, handled);
}

}  // namespace korvel::companions
