/*
 * Checks how request parameters are sealed into a signed envelope and how sealed text is opened
 * again. Parameters are filled by BuildUserInfo, written as JSON and encrypted into a record of
 * cipher text, IV and salt, and that record becomes the signed _data of the envelope. Encryption
 * and signature share the passphrase that Config's private key and device code produce, so a test
 * that changes the settings changes both. The manual clock is used to separate what depends on
 * time, the nonce, from what must not, the salts and signing keys.
 */
#include "core/net/crypto_utils.h"

#include <regex>
#include <set>

#include "core/models/model_json.h"
#include "core/storage/preference_records.h"
#include "net_fixture.h"
#include "platform/base/clock.h"
#include "platform/base/crypto.h"
#include "platform/base/device_profile.h"
#include "platform/base/text.h"

namespace pelmora::core {
namespace {

using EnvelopeTest = NetTest;

TEST_F(EnvelopeTest, JoinsThePassphraseFromBothValues) {
    // The first ten characters of the private key, then the device code from its eleventh on.
    EXPECT_EQ(CryptoUtils::Passphrase(), "K0123456789ABCDEFGHIJKLMNOPQRSTU");
    // Five characters cannot supply the ten that are needed, and the result is an exception and
    // not a shorter passphrase. With full settings the parts add up to 10 + 22 = 32 characters.
    Config::UseSettings({.privateKey = "short", .deviceCode = testDeviceCode});
    EXPECT_ANY_THROW(CryptoUtils::Passphrase());
}

TEST_F(EnvelopeTest, SignsTheDataAndKeyButNotTheVersion) {
    CommonParameter parameter;
    BuildUserInfo(parameter);
    const Json envelope = parseJsonText(SealedEnvelope(parameter));
    ASSERT_EQ(envelope.size(), 4u);
    // The object keeps the order in which fields were written; sorted keys would start with _data.
    EXPECT_EQ(envelope.begin().key(), "_key");
    const std::string key = envelope["_key"];
    const std::string data = envelope["_data"];
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-z]{32}")));
    // The order of the three parts is fixed: data, then key, then passphrase. Any other order
    // gives another hash.
    EXPECT_EQ(envelope["_sign"], crypto::md5Hex(data + key + CryptoUtils::Passphrase()));
    EXPECT_EQ(envelope["_v"], "1.0.0");

    RequestData request(data, "1.0.0");
    request.Sign();
    const std::string firstSign = *request._sign;
    // Changing the version after signing and hashing again gives the same result, so _v is not
    // covered by the signature. One space added to the data is enough to change it.
    request._v = "2.0.0";
    EXPECT_EQ(CryptoUtils::Md5(*request._data, *request._key), firstSign);
    EXPECT_NE(CryptoUtils::Md5(*request._data + " ", *request._key), firstSign);
    // Signing again draws a new key, and the signature follows it, so the two must be sent as a
    // pair.
    request.Sign();
    EXPECT_NE(*request._key, key);
    EXPECT_TRUE(std::regex_match(*request._sign, std::regex("[0-9a-f]{32}")));

    // The data opens to the parameters of a user who is not logged in, with a full device.
    const Json plain = parseJsonText(CryptoUtils::AescbcDecrypt(data));
    // The prefix pins the field order inside the encrypted text, with the common fields first and
    // the device as a nested object.
    EXPECT_EQ(plain.dump().substr(0, 43), R"({"_userId":0,"_token":null,"_device":{"devi)");
    EXPECT_TRUE(plain["_locale"].is_null());
    EXPECT_EQ(plain["_device"]["platform"], "android");
    EXPECT_TRUE(plain["_device"]["manufacture"].is_null());
    EXPECT_EQ(plain["_device"]["version"], "0.8.8");
    EXPECT_EQ(plain["_device"]["buildCode"], "8008");
}

// With the clock standing still, every salt and every signing key is still new: they come from
// the system's generator, not from the time.
TEST_F(EnvelopeTest, SaltsAndKeysDoNotFollowTheClock) {
    // The clock is never advanced in this test, so a generator seeded from it would repeat itself.
    ManualClock still;
    // Sets drop repeated values, so a size of 20 after 20 rounds means that no two were equal.
    std::set<std::string> salts, keys;
    for (int round = 0; round < 20; ++round) {
        // The same text is encrypted in every round, which leaves the salt as the part that has to
        // differ.
        salts.insert(parseJsonText(CryptoUtils::AescbcEncrypt("x"))["s"].get<std::string>());
        RequestData request("d", "1.0.0");
        request.Sign();
        keys.insert(*request._key);
    }
    EXPECT_EQ(salts.size(), 20u);
    EXPECT_EQ(keys.size(), 20u);
}

TEST_F(EnvelopeTest, CipherRecordsCarryTheDerivedIvAndOpenWithoutIt) {
    const std::string sealed = CryptoUtils::AescbcEncrypt("头像 outfit");
    Json record = parseJsonText(sealed);
    ASSERT_EQ(record.dump().substr(0, 6), R"({"ct":)");
    CryptoUtils::Bytes key, iv;
    // Key and IV both come from the passphrase and the record's salt. That is why the salt must
    // travel with the text, while the IV is only a copy of something the reader can work out.
    CryptoUtils::DeriveKeyAndIV(CryptoUtils::Passphrase(), CryptoUtils::StringToByteArray(record["s"]), key,
                                iv);
    // The record holds the IV in lower case, but the hex helper writes upper case, as the next
    // check shows.
    EXPECT_EQ(record["iv"], text::toLower(CryptoUtils::ByteArrayToHexString(iv)));
    EXPECT_EQ(CryptoUtils::ByteArrayToHexString({0xab, 0x01}), "AB01");

    // A wrong IV and then a missing one both leave the text readable, so opening must derive the
    // IV and ignore the field.
    record["iv"] = "00000000000000000000000000000000";
    EXPECT_EQ(CryptoUtils::AescbcDecrypt(record.dump()), "头像 outfit");
    record.erase("iv");
    EXPECT_EQ(CryptoUtils::AescbcDecrypt(record.dump()), "头像 outfit");
}

TEST_F(EnvelopeTest, RefusesRepliesThatAreNoCipherRecordOfOurs) {
    const Json good = parseJsonText(CryptoUtils::AescbcEncrypt("{\"code\":20000}"));
    // Starts from a copy of the valid record and replaces one field, so a refusal can be put down
    // to that field.
    auto with = [&](const char* key, Json value) {
        Json record = good;
        record[key] = std::move(value);
        return record.dump();
    };
    std::string otherSalt = good["s"];
    // The changed digit is still a hex digit, so the salt stays well formed and only the derived
    // key differs.
    otherSalt[0] = otherSalt[0] == 'a' ? 'b' : 'a';
    // The texts go from no JSON at all, through JSON of the wrong shape, to records where one
    // field is empty, of the wrong type, of odd length or not in its encoding. All must end in an
    // exception, of whatever type.
    const std::string cases[] = {
        "",
        "not json",
        "null",
        "[]",
        "{}",
        R"({"s":"0011223344556677"})",
        with("ct", ""),
        with("ct", "***"),
        with("ct", 5),
        with("s", "abc"),
        with("s", "zz11223344556677"),
        with("s", nullptr),
        parseJsonText(CryptoUtils::OpenSSLEncrypt("x")).dump().replace(8, 4, "AAAA"),
    };
    for (const auto& reply : cases)
        EXPECT_ANY_THROW(CryptoUtils::AescbcDecrypt(reply)) << reply;
    // Another salt derives another key: the text does not come back.
    try {
        // Either outcome is accepted. A wrong key usually leaves broken padding, which throws, but
        // now and then the last byte looks like valid padding and garbage comes out instead.
        EXPECT_NE(CryptoUtils::AescbcDecrypt(with("s", otherSalt)), "{\"code\":20000}");
    } catch (const std::exception&) {
    }
    // The new private key differs within its first ten characters, the part that enters the
    // passphrase, so the earlier record no longer opens.
    Config::UseSettings({.apiRoot = "http://127.0.0.1:9",
                         .privateKey = "X0123456789abcdefghijklmnopqrstu",
                         .deviceCode = testDeviceCode});
    EXPECT_ANY_THROW(CryptoUtils::AescbcDecrypt(good.dump()));

    // The low-level functions report an empty text, key or cipher text as a missing argument
    // before any encryption takes place.
    EXPECT_THROW(CryptoUtils::EncryptStringToBytesAes("", CryptoUtils::Bytes(32), CryptoUtils::Bytes(16)),
                 MissingArgument);
    EXPECT_THROW(CryptoUtils::EncryptStringToBytesAes("x", {}, CryptoUtils::Bytes(16)), MissingArgument);
    EXPECT_THROW(CryptoUtils::DecryptStringFromBytesAes({}, CryptoUtils::Bytes(32), CryptoUtils::Bytes(16)),
                 MissingArgument);
}

TEST_F(EnvelopeTest, FillsTheUserFieldsFromTheStoredUser) {
    CommonParameter common;
    common._userId = 5;
    common._token = "earlier";
    GetParameter credentials;
    credentials._userId = 5;
    // Both objects start with the same values, so the different results come from the overload
    // chosen for each type.
    credentials._token = "earlier";
    BuildUserInfo(common);
    BuildUserInfo(credentials);
    // Without a stored user the common fields stay, while the bare credentials are replaced.
    EXPECT_EQ(common._userId, 5);
    EXPECT_EQ(common._token, "earlier");
    EXPECT_EQ(credentials._userId, 0);
    EXPECT_FALSE(credentials._token);

    auto user = std::make_shared<UserInfo>();
    user->userId = 42;
    user->token = "t0k3n";
    // BuildUserInfo takes no user as an argument; it finds the one saved here, which is how the
    // next object gets its id and token.
    UserInfoManager::SaveUserInfo(user);
    CommonParameter loggedIn;
    BuildUserInfo(loggedIn);
    EXPECT_EQ(loggedIn._userId, 42);
    EXPECT_EQ(loggedIn._token, "t0k3n");
    // The locale is filled in along with a stored user. In the envelope test, with nobody logged
    // in, it stayed null.
    EXPECT_EQ(loggedIn._locale, "zh_CN");

    for (const auto& [platform, name] :
         {std::pair{Platform::Android, "android"}, std::pair{Platform::IPhone, "ios"},
          std::pair{Platform::Editor, ""}}) {
        // The profile lasts for one round of the loop. The editor gets an empty platform name and
        // not a null one.
        ScopedDeviceProfile profile({.platform = platform, .deviceIdentifier = "device-1"});
        CommonParameter parameter;
        BuildDeviceInfo(parameter);
        EXPECT_EQ(parameter._device->platform, name);
        EXPECT_EQ(parameter._device->deviceId, "device-1");
    }
}

TEST_F(EnvelopeTest, NoncesEndInTheSetBitsAndGrowWithTime) {
    ManualClock clock;
    const std::string first = CryptoUtils::CreateNonce();
    clock.advance(std::chrono::milliseconds(1));
    const std::string second = CryptoUtils::CreateNonce();
    EXPECT_GE(first.size(), 16u);
    EXPECT_TRUE(first.ends_with("fffff"));
    // One millisecond moves the number by exactly 1 << 22, or 0x400000. That lies above the 20 low
    // bits that make up "fffff", so the ending stays the same while the value grows.
    EXPECT_EQ(std::stoull(second, nullptr, 16) - std::stoull(first, nullptr, 16), 1ull << 22);
}

} // namespace
} // namespace pelmora::core
