// Accounts, sessions and saved presets, in one SQLite file that outlives the server.
//
// Passwords are kept as scrypt hashes with a salt of their own; session tokens are random and kept
// as their SHA-256 only. Every preset operation names its owner, so nobody reads or changes
// another's presets. Any thread: one lock guards the connection.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/crypto.h"

namespace SQLite {
class Database;
}

namespace pelmora::server {

struct Account {
    int id = 0;
    int phoneCode = 0;
    std::string mobile;
    std::string username;
};

struct StoredPreset {
    int id = 0;
    std::string json;
};

class Accounts {
public:
    Accounts(const std::filesystem::path& file, crypto::ScryptCost cost);
    ~Accounts();

    std::optional<Account> find(int phoneCode, const std::string& mobile);
    // Nothing when the number is taken.
    std::optional<Account> create(int phoneCode, const std::string& mobile, const std::string& username,
                                  const std::string& password);
    std::optional<Account> checkPassword(int phoneCode, const std::string& mobile,
                                         const std::string& password);

    // A new random token for the account.
    std::string openSession(int accountId);
    // The account whose session the token is.
    std::optional<int> accountOfToken(const std::string& token);

    std::vector<StoredPreset> presets(int accountId, int page, int pageSize);
    // presetId 0 saves a new one. Returns the preset's id, or nothing when the owner has no preset
    // of that id.
    std::optional<int> savePreset(int accountId, int presetId, const std::string& json);
    bool deletePreset(int accountId, int presetId);

private:
    std::mutex mutex_;
    std::unique_ptr<SQLite::Database> database_;
    crypto::ScryptCost cost_;
};

} // namespace pelmora::server
