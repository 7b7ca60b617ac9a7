#include "platform/base/crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace pelmora::crypto {
namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

[[noreturn]] void fail(std::string_view what) {
    std::string message(what);
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += ": ";
        message += reason;
    }
    ERR_clear_error();
    throw CryptoError(message);
}

int digitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

bool isBase64Character(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '+' || character == '/';
}

Bytes runCipher(std::span<const std::uint8_t> input, const KeyAndIv& keyAndIv, bool encrypt) {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        fail("cannot make a cipher context");
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyAndIv.key.data(), keyAndIv.iv.data(),
                          encrypt ? 1 : 0) != 1)
        fail("cannot start AES-256-CBC");
    Bytes output(input.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1)
        fail(encrypt ? "encryption failed" : "decryption failed");
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1)
        fail(encrypt ? "encryption failed" : "decryption failed: wrong key or damaged text");
    output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return output;
}

} // namespace

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string textOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        fail("MD5 failed");
    return digest;
}

std::string md5Hex(std::string_view text) {
    return hexLower(md5(bytesOf(text)));
}

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        fail("SHA-256 failed");
    return digest;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

Bytes base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        throw CryptoError("not Base64: the length is not a multiple of four");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t index = 0; index < text.size() - padding; ++index) {
        if (!isBase64Character(text[index]))
            throw CryptoError("not Base64: a character outside the alphabet");
    }
    Bytes bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
        throw CryptoError("not Base64");
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

std::string hexLower(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

Bytes fromHex(std::string_view text) {
    if (text.size() % 2 != 0)
        throw CryptoError("not hexadecimal: an odd number of digits");
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t index = 0; index < text.size(); index += 2) {
        const int high = digitValue(text[index]);
        const int low = digitValue(text[index + 1]);
        if (high < 0 || low < 0)
            throw CryptoError("not hexadecimal: a character that is no digit");
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

Bytes randomBytes(std::size_t count) {
    Bytes bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        fail("the secure random generator failed");
    return bytes;
}

std::string randomText(std::size_t length, std::string_view alphabet) {
    if (alphabet.empty() || alphabet.size() > 256)
        throw CryptoError("a random text needs an alphabet of 1 to 256 characters");
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so that every
    // character is equally likely.
    const std::size_t limit = 256 / alphabet.size() * alphabet.size();
    std::string text;
    text.reserve(length);
    while (text.size() < length) {
        for (const std::uint8_t byte : randomBytes(length - text.size() + 8)) {
            if (byte < limit && text.size() < length)
                text += alphabet[byte % alphabet.size()];
        }
    }
    return text;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

KeyAndIv deriveKeyAndIv(std::string_view passphrase, std::span<const std::uint8_t> salt) {
    if (salt.size() != 8)
        throw CryptoError("the salt must have 8 bytes");
    KeyAndIv result{};
    if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt.data(),
                       reinterpret_cast<const unsigned char*>(passphrase.data()),
                       static_cast<int>(passphrase.size()), 1, result.key.data(), result.iv.data()) != 32)
        fail("key derivation failed");
    return result;
}

Bytes aes256CbcEncrypt(std::span<const std::uint8_t> plain, const KeyAndIv& keyAndIv) {
    return runCipher(plain, keyAndIv, true);
}

Bytes aes256CbcDecrypt(std::span<const std::uint8_t> cipher, const KeyAndIv& keyAndIv) {
    if (cipher.empty())
        throw CryptoError("nothing to decrypt");
    return runCipher(cipher, keyAndIv, false);
}

Sealed seal(std::string_view plain, std::string_view passphrase) {
    const Bytes salt = randomBytes(8);
    const KeyAndIv keyAndIv = deriveKeyAndIv(passphrase, salt);
    return {
        .cipherBase64 = base64Encode(aes256CbcEncrypt(bytesOf(plain), keyAndIv)),
        .ivHex = hexLower(keyAndIv.iv),
        .saltHex = hexLower(salt),
    };
}

std::string unseal(std::string_view cipherBase64, std::string_view saltHex, std::string_view passphrase) {
    const Bytes salt = fromHex(saltHex);
    const Bytes cipher = base64Decode(cipherBase64);
    std::string text = textOf(aes256CbcDecrypt(cipher, deriveKeyAndIv(passphrase, salt)));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

Bytes scrypt(std::string_view password, std::span<const std::uint8_t> salt, std::size_t length,
             ScryptCost cost) {
    Bytes key(length);
    if (EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), cost.n, cost.r, cost.p,
                       128 * cost.r * cost.n * cost.p + (1 << 20), key.data(), key.size()) != 1)
        fail("scrypt failed");
    return key;
}

} // namespace pelmora::crypto
