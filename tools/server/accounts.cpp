/*
 * Keeps accounts, sessions and presets in one SQLite file behind a single connection. Each method
 * that touches the database holds the mutex for its statements, while the slow password hashing is
 * done outside it. A caller proves a password with checkPassword(), gets a token from
 * openSession(), and later turns the token back into an account id with accountOfToken(); the
 * preset methods take that id and reach only rows that belong to it.
 */
#include "accounts.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace pelmora::server {
namespace {

constexpr std::size_t hashLength = 32;

// Only this digest is stored, so the table does not reveal a usable token. It needs no salt, as
// the tokens are long random text and the same token must give the same digest for the look-up.
std::string tokenDigest(const std::string& token) {
    return crypto::hexLower(crypto::sha256(crypto::bytesOf(token)));
}

// Copies the bytes, because SQLite's pointer is good only until the statement steps again or ends.
std::vector<std::uint8_t> blobOf(const SQLite::Column& column) {
    const auto* data = static_cast<const std::uint8_t*>(column.getBlob());
    return {data, data + column.getBytes()};
}

// Reads by position, so a query passed here must select id, phone_code, mobile and username first,
// in that order. checkPassword() adds its own columns after them.
Account accountOf(SQLite::Statement& row) {
    return {.id = row.getColumn(0).getInt(),
            .phoneCode = row.getColumn(1).getInt(),
            .mobile = row.getColumn(2).getString(),
            .username = row.getColumn(3).getString()};
}

} // namespace

Accounts::Accounts(const std::filesystem::path& file, crypto::ScryptCost cost)
    : database_(
          std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)),
      cost_(cost) {
    database_->exec("PRAGMA journal_mode=WAL");
    // create() relies on the UNIQUE pair to refuse a number that is already registered.
    database_->exec(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, phone_code INTEGER NOT NULL, mobile TEXT NOT NULL,"
        " username TEXT NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL,"
        " UNIQUE (phone_code, mobile))");
    database_->exec(
        "CREATE TABLE IF NOT EXISTS sessions ("
        " token_digest TEXT PRIMARY KEY, account_id INTEGER NOT NULL)");
    // AUTOINCREMENT keeps the id of a deleted preset from being given to a new one, so an old id
    // cannot come to mean another preset.
    database_->exec(
        "CREATE TABLE IF NOT EXISTS presets ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, body TEXT NOT NULL)");
    database_->exec("CREATE INDEX IF NOT EXISTS presets_by_owner ON presets (account_id, id)");
}

Accounts::~Accounts() = default;

std::optional<Account> Accounts::find(int phoneCode, const std::string& mobile) {
    std::lock_guard lock(mutex_);
    SQLite::Statement query(
        *database_,
        "SELECT id, phone_code, mobile, username FROM accounts WHERE phone_code = ? AND mobile = ?");
    query.bind(1, phoneCode);
    query.bind(2, mobile);
    if (!query.executeStep())
        return std::nullopt;
    return accountOf(query);
}

std::optional<Account> Accounts::create(int phoneCode, const std::string& mobile, const std::string& username,
                                        const std::string& password) {
    // Hashing is slow by design and needs no database, so it is done before the lock is taken.
    const auto salt = crypto::randomBytes(16);
    const auto hash = crypto::scrypt(password, salt, hashLength, cost_);
    std::lock_guard lock(mutex_);
    // OR IGNORE turns a taken number into zero inserted rows. This needs no look-up beforehand,
    // which would leave a gap for another process to register the number.
    SQLite::Statement insert(*database_,
                             "INSERT OR IGNORE INTO accounts (phone_code, mobile, username, salt, hash)"
                             " VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, phoneCode);
    insert.bind(2, mobile);
    insert.bind(3, username);
    insert.bind(4, salt.data(), static_cast<int>(salt.size()));
    insert.bind(5, hash.data(), static_cast<int>(hash.size()));
    if (insert.exec() == 0)
        return std::nullopt;
    // The last row id belongs to the connection, so it is read under the same lock as the insert;
    // otherwise another thread's insert could replace it.
    return Account{.id = static_cast<int>(database_->getLastInsertRowid()),
                   .phoneCode = phoneCode,
                   .mobile = mobile,
                   .username = username};
}

std::optional<Account> Accounts::checkPassword(int phoneCode, const std::string& mobile,
                                               const std::string& password) {
    std::optional<Account> account;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
    {
        // The lock ends with this block, so other requests do not wait for the hashing below.
        std::lock_guard lock(mutex_);
        SQLite::Statement query(*database_,
                                "SELECT id, phone_code, mobile, username, salt, hash FROM accounts"
                                " WHERE phone_code = ? AND mobile = ?");
        query.bind(1, phoneCode);
        query.bind(2, mobile);
        if (query.executeStep()) {
            account = accountOf(query);
            salt = blobOf(query.getColumn(4));
            hash = blobOf(query.getColumn(5));
        }
    }
    // An unknown number costs the same work as a wrong password.
    if (!account)
        salt = crypto::randomBytes(16);
    const auto given = crypto::scrypt(password, salt, hashLength, cost_);
    // For an unknown number the stored hash is empty and so is the account, so the result is empty
    // whatever the comparison says.
    const bool matches = crypto::constantTimeEquals(crypto::textOf(given), crypto::textOf(hash));
    return matches ? account : std::nullopt;
}

// Returns the token in plain form, which cannot be had again from the database. An account may
// have several sessions at once, as nothing here closes an earlier one.
std::string Accounts::openSession(int accountId) {
    std::string token = crypto::randomText(32, crypto::digitsAndLowerCase);
    std::lock_guard lock(mutex_);
    SQLite::Statement insert(*database_, "INSERT INTO sessions (token_digest, account_id) VALUES (?, ?)");
    insert.bind(1, tokenDigest(token));
    insert.bind(2, accountId);
    insert.exec();
    return token;
}

std::optional<int> Accounts::accountOfToken(const std::string& token) {
    if (token.empty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    SQLite::Statement query(*database_, "SELECT account_id FROM sessions WHERE token_digest = ?");
    query.bind(1, tokenDigest(token));
    if (!query.executeStep())
        return std::nullopt;
    return query.getColumn(0).getInt();
}

// Ordering by id keeps the pages in the order the presets were created.
std::vector<StoredPreset> Accounts::presets(int accountId, int page, int pageSize) {
    std::lock_guard lock(mutex_);
    SQLite::Statement query(*database_,
                            "SELECT id, body FROM presets WHERE account_id = ? ORDER BY id LIMIT ? OFFSET ?");
    query.bind(1, accountId);
    query.bind(2, pageSize);
    // Pages count from 1, and anything lower is taken as 1. Page 3 with 20 to a page skips 40
    // rows. The cast comes before the product so that a large page number does not overflow an
    // int.
    query.bind(3, static_cast<std::int64_t>(std::max(page, 1) - 1) * pageSize);
    std::vector<StoredPreset> presets;
    while (query.executeStep())
        presets.push_back({.id = query.getColumn(0).getInt(), .json = query.getColumn(1).getString()});
    return presets;
}

// Id 0 adds a preset and returns its new id; any other id replaces the body of an existing one.
std::optional<int> Accounts::savePreset(int accountId, int presetId, const std::string& json) {
    std::lock_guard lock(mutex_);
    if (presetId == 0) {
        SQLite::Statement insert(*database_, "INSERT INTO presets (account_id, body) VALUES (?, ?)");
        insert.bind(1, accountId);
        insert.bind(2, json);
        insert.exec();
        return static_cast<int>(database_->getLastInsertRowid());
    }
    // With the owner in the condition, another account's preset matches no row and gives the same
    // empty result as an id that does not exist. SQLite counts matched rows, so saving an
    // unchanged body still succeeds.
    SQLite::Statement update(*database_, "UPDATE presets SET body = ? WHERE id = ? AND account_id = ?");
    update.bind(1, json);
    update.bind(2, presetId);
    update.bind(3, accountId);
    if (update.exec() == 0)
        return std::nullopt;
    return presetId;
}

// False means that this account has no such preset, so deleting the same one twice gives true,
// then false.
bool Accounts::deletePreset(int accountId, int presetId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement remove(*database_, "DELETE FROM presets WHERE id = ? AND account_id = ?");
    remove.bind(1, presetId);
    remove.bind(2, accountId);
    return remove.exec() > 0;
}

} // namespace pelmora::server
