// The request envelope: the cipher record, the signed envelope and the static helpers that make and
// read them. Every server call sends its parameter record encrypted and signed; every reply body is
// a bare cipher record. The same envelope over the bare credentials is the token of bundle
// addresses.
//
// The pass phrase of both cipher and signature is joined anew at every use from the two values
// shared with the server (Config): the first ten characters of the private key and the last 22 of
// the device code. Salts and keys come from the system's secure generator.
//
// Synchronous; main thread. Failures are exceptions for the caller.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/models/base_model.h"
#include "core/models/wire/common_parameter.h"

namespace pelmora::core {

// A required argument that is missing or empty; the message names it.
class MissingArgument : public std::invalid_argument {
public:
    explicit MissingArgument(const std::string& name) : std::invalid_argument("missing argument: " + name) {}
};

struct EncryptData : BaseModel {
    Text ct; // Base64 of the cipher bytes
    Text iv; // 32 lower-case hexadecimal digits
    Text s;  // the 8-byte salt, 16 lower-case hexadecimal digits

    static constexpr auto fields() {
        return std::tuple{field("ct", &EncryptData::ct), field("iv", &EncryptData::iv),
                          field("s", &EncryptData::s)};
    }
};

struct RequestData : BaseModel {
    Text _key;  // 32 random digits and lower-case letters
    Text _sign; // MD5 of _data, _key and the pass phrase
    Text _data; // the JSON text of the EncryptData record
    Text _v;    // the envelope version

    RequestData() = default;
    RequestData(std::string jsonData, std::string version)
        : _data(std::move(jsonData)), _v(std::move(version)) {}

    // Sets _key and _sign.
    RequestData& Sign();

    static constexpr auto fields() {
        return std::tuple{field("_key", &RequestData::_key), field("_sign", &RequestData::_sign),
                          field("_data", &RequestData::_data), field("_v", &RequestData::_v)};
    }
};

struct CryptoUtils {
    using Bytes = std::vector<std::uint8_t>;

    // The pass phrase from the configured values; for the envelope and the tests that check it.
    static std::string Passphrase();

    // A text into the JSON text of a new cipher record.
    static std::string AescbcEncrypt(const std::string& data);
    static std::string OpenSSLEncrypt(const std::string& plainText);
    // The JSON text of a cipher record back into its text.
    static std::string AescbcDecrypt(const std::string& data);
    static std::string OpenSSLDecrypt(const std::string& encrypted, const std::string& passphrase,
                                      const std::string& s);

    static void DeriveKeyAndIV(const std::string& passphrase, const Bytes& salt, Bytes& key, Bytes& iv);
    static Bytes EncryptStringToBytesAes(const std::string& plainText, const Bytes& key, const Bytes& iv);
    static std::string DecryptStringFromBytesAes(const Bytes& cipherText, const Bytes& key, const Bytes& iv);

    // 32 lower-case hexadecimal digits of MD5(data ‖ key ‖ pass phrase).
    static std::string Md5(const std::string& data, const std::string& key);
    // Digits and lower-case letters, from the secure generator; `Sleep` first pauses 3 ms.
    static std::string RandomStr(int Length, bool Sleep);
    // Milliseconds since 2015-01-01 UTC, shifted left by 22 with the low 22 bits set, in at least 16
    // lower-case hexadecimal digits.
    static std::string CreateNonce();
    static std::string ByteArrayToHexString(const Bytes& Bytes);
    static Bytes StringToByteArray(const std::string& hex);
};

// Fills the user fields from the stored user while one is logged in (and leaves them otherwise),
// then the device description.
void BuildUserInfo(CommonParameter& parameter);
void BuildDeviceInfo(CommonParameter& parameter);
// Sets the credentials from the stored user record, which is empty when none is stored.
void BuildUserInfo(GetParameter& parameter);

// The JSON text of the signed envelope over the parameter record: the body of a server call.
template <class Parameter>
std::string SealedEnvelope(const Parameter& parameter);

} // namespace pelmora::core
