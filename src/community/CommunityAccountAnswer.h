// The service's answers to the account requests: the nickname check
// ("pbxs" inside "ck"), the login check ("ua" inside "ck": three flags and
// the account id) and the creation of a publisher ("pb" inside "ct": two
// flags and the account id), all inside the root "sr".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

class XmlCharSource;

struct CommunityAccountAnswer {
    bool hasNicknameFlag = false;
    int nicknameFlag = 0;  // 1 when the nickname exists on the service
    bool hasLogin = false;
    int login[3] = {0, 0, 0};
    uint32_t loginAccountId = 0;
    bool hasCreation = false;
    int creation[2] = {0, 0};
    uint32_t creationAccountId = 0;

    // A login succeeds when its first two flags are 1.
    bool loginAccepted() const { return hasLogin && login[0] == 1 && login[1] == 1; }
    // A creation succeeds with flags 1, 0 and a non-zero account id.
    bool creationAccepted() const {
        return hasCreation && creation[0] == 1 && creation[1] == 0 && creationAccountId != 0;
    }
    // The login was refused for its password (also when no login came).
    bool loginRefused() const { return !hasLogin || login[1] == 0; }

    // Reads what it can; a damaged answer keeps the values read before it.
    static CommunityAccountAnswer parse(XmlCharSource& source);
    static CommunityAccountAnswer parse(std::string_view text);
    // The answer file; an unreadable file gives an empty answer.
    static CommunityAccountAnswer parseFile(const std::string& path);
};

}  // namespace korvel
