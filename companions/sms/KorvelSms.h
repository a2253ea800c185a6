// The rule client: hands each location message (a text holding "<kv>") to
// the running program as a copied-data frame and deletes it once the program
// answered that it took it; otherwise files it in the arrival folder's
// "Korvel" subfolder, which the program reads at its next start. Other
// messages are left to the Inbox.
#pragma once

#include "sms/MailRuleClient.h"

#include <atomic>
#include <string>
#include <string_view>

namespace korvel::companions {

class CKorvelSms final : public RefCounted<IMailRuleClient, CKorvelSms> {
public:
    CKorvelSms();
    ~CKorvelSms();
    CKorvelSms(const CKorvelSms&) = delete;
    CKorvelSms& operator=(const CKorvelSms&) = delete;

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    HRESULT Initialize(MessageStore* store, uint32_t* access) override;
    HRESULT ProcessMessage(MessageStore* store, uint32_t cbMsg, const uint8_t* lpMsg, uint32_t cbDestFolder,
                           const uint8_t* lpDestFolder, uint32_t* eventType, uint32_t* handled) override;

    // Rule-client objects alive in the process.
    static int liveObjects() { return live_.load(); }

private:
    static bool IsKorvelMessage(std::string_view text);
    // Every sender is accepted.
    static bool IsKorvelSender(std::string_view sender);
    // Hands the message to the program: 1 when it took it, 0 when it
    // answered no, -1 when no program runs.
    static int SendToKorvel(const MessageStore& store, const std::string& sender, const std::string& text);
    static HRESULT FileForKorvel(const std::string& folder, const std::string& name, uint32_t* eventType,
                                 uint32_t* handled);

    static std::atomic<int> live_;
};

}  // namespace korvel::companions
