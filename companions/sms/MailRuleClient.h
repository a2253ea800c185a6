// The Inbox's rule-client interface over the message spool: the message
// store is the spool seen by one program's run folder; a message's entry id
// is its file name in the folder it arrived in, a folder's entry id its path.
#pragma once

#include "common/Com.h"

#include <cstdint>
#include <string>

namespace korvel::companions {

inline constexpr Guid kIidMailRuleClient{0x96D2552D, 0xB83B, 0x4B48, {0x8E, 0x89, 0xDC, 0xC2, 0x65, 0x12, 0xDB, 0xA4}};
inline constexpr Guid kClsidKorvelSms{0x795CEF7F, 0xE07A, 0x41AE, {0x99, 0xEC, 0x6E, 0xF5, 0x75, 0x4A, 0x8A, 0x1D}};
// The class id as the registry names it.
inline constexpr const char* kClsidKorvelSmsText = "{795CEF7F-E07A-41ae-99EC-6EF5754A8A1D}";

inline constexpr uint32_t kAccessWrite = 2;
// Handled states and event types answered by ProcessMessage.
inline constexpr uint32_t kNotHandled = 0, kHandledDontContinue = 2;
inline constexpr uint32_t kEventObjectDeleted = 8, kEventObjectMoved = 32;

struct MessageStore {
    // Where the running program's shell socket lies.
    std::string runFolder;
};

class IMailRuleClient : public IUnknown {
public:
    virtual HRESULT Initialize(MessageStore* store, uint32_t* access) = 0;
    virtual HRESULT ProcessMessage(MessageStore* store, uint32_t cbMsg, const uint8_t* lpMsg, uint32_t cbDestFolder,
                                   const uint8_t* lpDestFolder, uint32_t* eventType, uint32_t* handled) = 0;

protected:
    ~IMailRuleClient() = default;
};

}  // namespace korvel::companions
