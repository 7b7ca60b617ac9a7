/*
 * Turns parameter records into encrypted, signed request bodies and turns cipher records back into
 * text. On the way out a record becomes JSON, is encrypted under a key derived from the pass
 * phrase and a new salt, and is then wrapped and signed. On the way back the key and IV are
 * derived again from the salt that came with the record. The user and device builders fill the
 * common fields and have to run before sealing, because the envelope holds the record's text as it
 * was at that moment.
 */
#include "core/net/crypto_utils.h"

#include <thread>

#include "core/models/model_json.h"
#include "core/models/wire/parameters.h"
#include "core/storage/preference_records.h"
#include "core/util/c_common_utils.h"
#include "core/util/config.h"
#include "platform/base/clock.h"
#include "platform/base/crypto.h"
#include "platform/base/text.h"
#include "platform/net/web_request.h"

namespace pelmora::core {
namespace {

// Reports an empty key or IV by its name first and a wrong length second. The length check has to
// precede the copies, since std::copy does not look at the size of its destination.
crypto::KeyAndIv keyAndIvOf(const CryptoUtils::Bytes& key, const CryptoUtils::Bytes& iv) {
    if (key.empty())
        throw MissingArgument("key");
    if (iv.empty())
        throw MissingArgument("iv");
    if (key.size() != 32 || iv.size() != 16)
        throw std::invalid_argument("AES-256-CBC takes a 32-byte key and a 16-byte IV");
    crypto::KeyAndIv keyAndIv{};
    std::copy(key.begin(), key.end(), keyAndIv.key.begin());
    std::copy(iv.begin(), iv.end(), keyAndIv.iv.begin());
    return keyAndIv;
}

} // namespace

// The key is drawn first because the signature covers it. Absent data is signed as empty text.
// Calling this again draws another key, and _sign changes with it.
RequestData& RequestData::Sign() {
    _key = CryptoUtils::RandomStr(32, false);
    _sign = CryptoUtils::Md5(_data.value_or(""), *_key);
    return *this;
}

std::string CryptoUtils::Passphrase() {
    const std::string& privateKey = Config::PrivateKey();
    const std::string& deviceCode = Config::DeviceCode();
    // substr cuts short without complaint, so a device code of 20 characters would yield a shorter
    // phrase instead of a failure. With both lengths at 32, the result is 10 + 22 = 32 characters.
    if (privateKey.size() != 32 || deviceCode.size() != 32)
        throw std::runtime_error("the two shared values are not set: see the settings line at start");
    return privateKey.substr(0, 10) + deviceCode.substr(10, 22);
}

std::string CryptoUtils::AescbcEncrypt(const std::string& data) {
    return OpenSSLEncrypt(data);
}

std::string CryptoUtils::OpenSSLEncrypt(const std::string& plainText) {
    // A new salt for every record gives a new key and IV, so the same text encrypts differently
    // each time.
    const Bytes salt = crypto::randomBytes(8);
    Bytes key;
    Bytes iv;
    DeriveKeyAndIV(Passphrase(), salt, key, iv);
    EncryptData record;
    record.ct = crypto::base64Encode(EncryptStringToBytesAes(plainText, key, iv));
    // Written for the reader of the record; decryption here takes only ct and s and derives the IV
    // anew.
    record.iv = crypto::hexLower(iv);
    record.s = crypto::hexLower(salt);
    return toJsonString(record);
}

// Both members are checked before they are dereferenced, so a body that is valid JSON but no
// cipher record fails with a message that names the missing part.
std::string CryptoUtils::AescbcDecrypt(const std::string& data) {
    const auto record = parseJsonString<EncryptData>(data);
    if (!record.ct)
        throw std::runtime_error("the reply is no cipher record: it has no ct");
    if (!record.s)
        throw std::runtime_error("the reply is no cipher record: it has no s");
    return OpenSSLDecrypt(*record.ct, Passphrase(), *record.s);
}

std::string CryptoUtils::OpenSSLDecrypt(const std::string& encrypted, const std::string& passphrase,
                                        const std::string& s) {
    Bytes key;
    Bytes iv;
    DeriveKeyAndIV(passphrase, StringToByteArray(s), key, iv);
    std::string text = DecryptStringFromBytesAes(crypto::base64Decode(encrypted), key, iv);
    // A UTF-8 byte order mark may lead the text; it is cut off so that the caller's text begins
    // with its content.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

void CryptoUtils::DeriveKeyAndIV(const std::string& passphrase, const Bytes& salt, Bytes& key, Bytes& iv) {
    const auto derived = crypto::deriveKeyAndIv(passphrase, salt);
    key.assign(derived.key.begin(), derived.key.end());
    iv.assign(derived.iv.begin(), derived.iv.end());
}

CryptoUtils::Bytes CryptoUtils::EncryptStringToBytesAes(const std::string& plainText, const Bytes& key,
                                                        const Bytes& iv) {
    // An empty text is refused instead of encrypted, so AescbcEncrypt needs at least one
    // character.
    if (plainText.empty())
        throw MissingArgument("plainText");
    return crypto::aes256CbcEncrypt(crypto::bytesOf(plainText), keyAndIvOf(key, iv));
}

std::string CryptoUtils::DecryptStringFromBytesAes(const Bytes& cipherText, const Bytes& key,
                                                   const Bytes& iv) {
    if (cipherText.empty())
        throw MissingArgument("cipherText");
    return crypto::textOf(crypto::aes256CbcDecrypt(cipherText, keyAndIvOf(key, iv)));
}

// The order of the three parts is fixed: the receiver must join data, key and pass phrase the same
// way to reach the same digest.
std::string CryptoUtils::Md5(const std::string& data, const std::string& key) {
    return crypto::md5Hex(data + key + Passphrase());
}

std::string CryptoUtils::RandomStr(int Length, bool Sleep) {
    if (Sleep)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // A negative length is raised to 0 and gives empty text; cast directly to size_t, -1 would
    // become an enormous count.
    return crypto::randomText(static_cast<std::size_t>(std::max(Length, 0)), crypto::digitsAndLowerCase);
}

std::string CryptoUtils::CreateNonce() {
    using namespace std::chrono;
    constexpr auto epoch = sys_days(year(2015) / January / 1);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(clock::wallNow() - epoch).count();
    // One millisecond after the epoch gives 0x400000 | 0x3FFFFF = 0x7fffff, which the padding
    // below fills up with ten zeros to 16 digits.
    const auto value = static_cast<std::uint64_t>((static_cast<std::int64_t>(milliseconds) << 22) | 0x3FFFFF);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // Takes the lowest four bits first, hence the insertion at the front.
    for (std::uint64_t rest = value; rest != 0; rest >>= 4)
        text.insert(text.begin(), digits[rest & 15]);
    if (text.size() < 16)
        text.insert(0, 16 - text.size(), '0');
    return text;
}

// Upper case, unlike the iv and s of a cipher record.
std::string CryptoUtils::ByteArrayToHexString(const Bytes& Bytes) {
    return text::toUpper(crypto::hexLower(Bytes));
}

CryptoUtils::Bytes CryptoUtils::StringToByteArray(const std::string& hex) {
    return crypto::fromHex(hex);
}

// Takes the base by reference, so a derived record is filled in place. The user is read once, so
// that id and token come from the same stored record.
void BuildUserInfo(CommonParameter& parameter) {
    if (UserInfoManager::IsLogin()) {
        const UserInfo user = UserInfoManager::GetUserInfo();
        parameter._userId = user.userId;
        parameter._token = user.token;
        parameter._locale = "zh_CN";
    }
    BuildDeviceInfo(parameter);
}

void BuildDeviceInfo(CommonParameter& parameter) {
    auto info = std::make_shared<DeviceInfo>();
    info->deviceId = CCommonUtils::getDeviceID();
    info->platform = text::toLower(CCommonUtils::getPlatform());
    info->model = CCommonUtils::getDeviceModel();
    info->os = CCommonUtils::getOS();
    info->version = Config::Version;
    info->buildCode = std::to_string(Config::BuildCode);
    // Replaces the whole device record, so nothing of an earlier description remains.
    parameter._device = std::move(info);
}

void BuildUserInfo(GetParameter& parameter) {
    const UserInfo user = UserInfoManager::GetUserInfo();
    parameter._userId = user.userId;
    parameter._token = user.token;
}

std::string AddressableToken() {
    GetParameter credentials;
    BuildUserInfo(credentials);
    // Escaped because the envelope is JSON, whose quotes and braces cannot stand in an address as
    // they are.
    return net::escape(SealedEnvelope(credentials));
}

template <class Parameter>
std::string SealedEnvelope(const Parameter& parameter) {
    // Encryption comes before signing: the signature is taken over the cipher record's text, not
    // over the plain parameters.
    RequestData envelope(CryptoUtils::AescbcEncrypt(toJsonString(parameter)), Config::ApiEncryptVersion);
    return toJsonString(envelope.Sign());
}

// The template's body is visible only in this source file, so each record type used elsewhere
// needs its own line here. A new parameter record without one fails at link time.
template std::string SealedEnvelope(const CommonParameter&);
template std::string SealedEnvelope(const GetParameter&);
template std::string SealedEnvelope(const AssetsParameter&);
template std::string SealedEnvelope(const MaterialsParameter&);
template std::string SealedEnvelope(const TagsParameter&);
template std::string SealedEnvelope(const SyncAssetsParameter&);
template std::string SealedEnvelope(const PresetParameter&);
template std::string SealedEnvelope(const PresetsParameter&);
template std::string SealedEnvelope(const LoginParameter&);
template std::string SealedEnvelope(const UserParameter&);

} // namespace pelmora::core
