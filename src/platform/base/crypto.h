// Cryptographic building blocks over the system's crypto library: digests, Base64, hexadecimal,
// the system's secure random generator, AES-256-CBC with the pass-phrase key derivation of the
// `openssl enc` command (salted, MD5, one round), and scrypt for stored passwords.
//
// Stateless; any thread. Failures are CryptoError.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::crypto {

using Bytes = std::vector<std::uint8_t>;

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::span<const std::uint8_t> bytesOf(std::string_view text);
std::string textOf(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes);
// 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view text);
std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes);

// Standard alphabet, "=" padding, no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);
// Strict: a length that is a multiple of four, the standard alphabet and at most two "=" at the
// end; no blanks or line breaks.
Bytes base64Decode(std::string_view text);

std::string hexLower(std::span<const std::uint8_t> bytes);
// Two digits of either case per byte.
Bytes fromHex(std::string_view text);

// From the system's secure generator.
Bytes randomBytes(std::size_t count);
// Each character drawn uniformly from the alphabet.
std::string randomText(std::size_t length, std::string_view alphabet);
inline constexpr std::string_view digitsAndLowerCase = "0123456789abcdefghijklmnopqrstuvwxyz";

bool constantTimeEquals(std::string_view a, std::string_view b);

struct KeyAndIv {
    std::array<std::uint8_t, 32> key;
    std::array<std::uint8_t, 16> iv;
};

// MD5(P‖S), then MD5(previous‖P‖S), until 48 bytes: the first 32 are the key, the rest the IV.
KeyAndIv deriveKeyAndIv(std::string_view passphrase, std::span<const std::uint8_t> salt);

// PKCS#7 padding. Decryption throws on a wrong key or damaged text (the padding check fails).
Bytes aes256CbcEncrypt(std::span<const std::uint8_t> plain, const KeyAndIv& keyAndIv);
Bytes aes256CbcDecrypt(std::span<const std::uint8_t> cipher, const KeyAndIv& keyAndIv);

// Text encrypted under a pass phrase with a fresh 8-byte salt, as `openssl enc -aes-256-cbc -md md5
// -S <salt>` makes it.
struct Sealed {
    std::string cipherBase64;
    std::string ivHex;   // 32 lower-case digits
    std::string saltHex; // 16 lower-case digits
};
Sealed seal(std::string_view plain, std::string_view passphrase);
// Derives key and IV again from the salt; the IV that came with the text is not needed. A leading
// byte-order mark is dropped.
std::string unseal(std::string_view cipherBase64, std::string_view saltHex, std::string_view passphrase);

struct ScryptCost {
    std::uint64_t n = 1 << 15;
    std::uint64_t r = 8;
    std::uint64_t p = 1;
};
Bytes scrypt(std::string_view password, std::span<const std::uint8_t> salt, std::size_t length,
             ScryptCost cost = {});

} // namespace pelmora::crypto
