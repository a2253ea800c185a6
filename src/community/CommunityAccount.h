// The community account kept in the user database ("communities_settings"):
// the account id, the user name and the password (Base64 in its row, clear
// only in memory and never logged).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

class DBManager;

class CommunityAccount {
public:
    explicit CommunityAccount(DBManager* database) : database_(database) {}
    virtual ~CommunityAccount() = default;

    // Reads the three rows; any missing one leaves the account empty.
    bool load();
    // Replaces the three rows in one transaction; a failure keeps the old ones.
    bool save();
    void clear();

    bool hasCredentials() const { return accountId_ != 0 && !userName_.empty() && !password_.empty(); }
    uint32_t accountId() const { return accountId_; }
    void setAccountId(uint32_t id) { accountId_ = id; }
    const std::string& userName() const { return userName_; }
    void setUserName(std::string_view name) { userName_ = name; }
    const std::string& password() const { return password_; }
    void setPassword(std::string_view password) { password_ = password; }
    // Set while the registration creates a new publisher instead of logging in.
    bool newAccount() const { return newAccount_; }
    void setNewAccount(bool flag) { newAccount_ = flag; }

private:
    DBManager* database_;
    uint32_t accountId_ = 0;
    std::string userName_;
    std::string password_;
    bool newAccount_ = false;
};

}  // namespace korvel
