/*
 * Checks our sealing, digests, base64, random texts and scrypt against fixed values and against
 * the openssl command, so that two separate implementations must agree. The cipher tests run both
 * ways: one seals here and opens with the command, the other seals with the command and opens
 * here. Both go through files in a temporary folder and share one passphrase and one list of plain
 * texts. The remaining tests feed damaged or badly formed input and expect a CryptoError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "platform/base/crypto.h"
#include "support/temporary_folder.h"

namespace pelmora::crypto {
namespace {

// Goes unquoted into a shell command line, so it must hold no spaces or shell characters.
constexpr std::string_view passphrase = "0123456789abcdefghijklmnopqrstuv";

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// command reads the file.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the openssl command, which shares no code with ours, and returns what it prints.
std::string runOpenssl(const std::string& arguments) {
    std::string output;
    // The command's warnings are thrown away, so the output holds only what it writes to standard
    // output.
    FILE* pipe = ::popen(("openssl " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    // A status of 0 means the command ran and succeeded. Where openssl is not installed the shell
    // exits with 127 and the test fails here.
    EXPECT_EQ(::pclose(pipe), 0) << arguments << "\n" << output;
    return output;
}

// The value on the line "name=value" or "name =value" of the command's -P listing, in lower case.
std::string listed(const std::string& listing, const std::string& name) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        // The name ends at the first space or equals sign, so "iv =0A1B" is found as "iv" and
        // gives "0a1b".
        if (equals == std::string::npos || line.substr(0, line.find_first_of(" =")) != name)
            continue;
        std::string value = line.substr(equals + 1);
        std::transform(value.begin(), value.end(), value.begin(), [](char c) { return std::tolower(c); });
        return value;
    }
    return {};
}

// The lengths matter for padding: one byte, exactly one block of 16, and 1000 bytes over many
// blocks. The Chinese text checks that bytes outside ASCII survive.
const std::string plainTexts[] = {
    "x",
    "sixteen byte txt",
    R"({"_userId":0,"_token":null,"_device":{"platform":"android"},"_locale":null})",
    "你好，世界 — 头像",
    std::string(1000, 'z'),
};

TEST(Cipher, TheOpensslCommandOpensWhatWeSeal) {
    testing::TemporaryFolder folder;
    const std::string pass = " -pass pass:" + std::string(passphrase);
    for (const auto& plain : plainTexts) {
        const Sealed sealed = seal(plain, passphrase);
        const Bytes cipher = base64Decode(sealed.cipherBase64);
        // Padding adds 1 to 16 bytes, so a text that fills its blocks gains a whole one: 1 byte
        // gives 16, 16 give 32, and 1000 give (62 + 1) * 16 = 1008.
        EXPECT_EQ(cipher.size(), (plain.size() / 16 + 1) * 16);
        // The command's salted file: its magic word, the salt, then the cipher bytes.
        writeFile(folder / "sealed.bin", "Salted__" + textOf(fromHex(sealed.saltHex)) + textOf(cipher));
        EXPECT_EQ(runOpenssl("enc -d -aes-256-cbc -md md5 -in " + (folder / "sealed.bin").string() + pass),
                  plain);
        // With -P the command prints the salt, key and IV it derives and encrypts nothing, so a
        // fault in the derivation shows apart from one in the cipher.
        const std::string listing = runOpenssl("enc -aes-256-cbc -md md5 -P -S " + sealed.saltHex + pass);
        EXPECT_EQ(listed(listing, "iv"), sealed.ivHex);
        EXPECT_EQ(listed(listing, "key"), hexLower(deriveKeyAndIv(passphrase, fromHex(sealed.saltHex)).key));
    }
}

TEST(Cipher, WeOpenWhatTheOpensslCommandSeals) {
    testing::TemporaryFolder folder;
    for (const auto& plain : plainTexts) {
        writeFile(folder / "plain.txt", plain);
        const std::string salted =
            runOpenssl("enc -aes-256-cbc -md md5 -pass pass:" + std::string(passphrase) + " -in " +
                       (folder / "plain.txt").string());
        // Stops the test here, since substr(16) below throws on anything shorter than the 16 bytes
        // of magic word and salt.
        ASSERT_GT(salted.size(), 16u);
        ASSERT_EQ(salted.substr(0, 8), "Salted__");
        // Bytes 8 to 15 are the salt the command picked; the cipher text starts at byte 16.
        const std::string saltHex = hexLower(bytesOf(salted.substr(8, 8)));
        EXPECT_EQ(unseal(base64Encode(bytesOf(salted.substr(16))), saltHex, passphrase), plain);
    }
}

TEST(Cipher, RefusesAnotherPassphraseOrAnotherSalt) {
    const Sealed sealed = seal("secret outfit", passphrase);
    EXPECT_THROW(unseal(sealed.cipherBase64, sealed.saltHex, "another pass phrase of 32 chars!"),
                 CryptoError);
    std::string otherSalt = sealed.saltHex;
    // Changes one digit for certain and keeps the salt valid hex, so only the derived key and IV
    // go wrong.
    otherSalt[0] = otherSalt[0] == '0' ? '1' : '0';
    try {
        EXPECT_NE(unseal(sealed.cipherBase64, otherSalt, passphrase), "secret outfit");
    } catch (const CryptoError&) {
        // Most often the padding check fails; either way the text does not come back.
    }
    EXPECT_THROW(unseal("", sealed.saltHex, passphrase), CryptoError);
    // Three digits do not make whole bytes; the next salt has the right length, but z is no hex
    // digit.
    EXPECT_THROW(unseal(sealed.cipherBase64, "abc", passphrase), CryptoError);
    EXPECT_THROW(unseal(sealed.cipherBase64, "zz00000000000000", passphrase), CryptoError);
    EXPECT_THROW(unseal(sealed.cipherBase64, "", passphrase), CryptoError);
}

TEST(Cipher, DropsALeadingByteOrderMark) {
    const Bytes salt = fromHex("0102030405060708");
    const auto keyAndIv = deriveKeyAndIv(passphrase, salt);
    // Encrypted with the lower-level functions so that the mark is surely inside the cipher text,
    // whatever seal does with its input.
    const auto cipher = aes256CbcEncrypt(bytesOf("\xEF\xBB\xBFhello"), keyAndIv);
    EXPECT_EQ(unseal(base64Encode(cipher), "0102030405060708", passphrase), "hello");
}

TEST(Base64, RoundTripsAndRejectsWhatIsNotStrictBase64) {
    for (const std::string text : {"", "f", "fo", "foo", "foob", "\xff\xfe\x00 binary"}) {
        EXPECT_EQ(textOf(base64Decode(base64Encode(bytesOf(text)))), text);
    }
    // The bits 111110 111111 1111(00) are the values 62, 63 and 60, which checks both signs of the
    // standard alphabet, + and /.
    EXPECT_EQ(base64Encode(bytesOf("\xfb\xff")), "+/8=");
    // Refused in turn: missing padding, a line break, a space, too much padding twice, the URL
    // alphabet's dash, and padding in front.
    for (const char* bad : {"Zm9", "Zm9v\n", "Zm 9", "Zm9v====", "Z===", "Zm-v", "=Zm9"}) {
        EXPECT_THROW(base64Decode(bad), CryptoError) << bad;
    }
}

TEST(Digests, MatchKnownValues) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hexLower(sha256(bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(fromHex("0aFf"), (Bytes{0x0a, 0xff}));
}

TEST(Random, TextsUseTheirAlphabetAndDiffer) {
    std::set<std::string> seen;
    std::set<char> characters;
    for (int round = 0; round < 50; ++round) {
        const std::string text = randomText(32, digitsAndLowerCase);
        ASSERT_EQ(text.size(), 32u);
        for (const char c : text) {
            ASSERT_NE(digitsAndLowerCase.find(c), std::string_view::npos);
            characters.insert(c);
        }
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
    // 50 texts of 32 give 1600 characters, so the chance that one of the 36 is missing is far too
    // small to matter.
    EXPECT_EQ(characters.size(), 36u);
    EXPECT_NE(randomBytes(8), randomBytes(8));
}

TEST(Scrypt, DependsOnPasswordAndSaltAndMatchesAPublishedVector) {
    const ScryptCost small{.n = 16, .r = 1, .p = 1};
    EXPECT_EQ(hexLower(scrypt("", {}, 64, small)),
              "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
              "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906");
    const Bytes salt = fromHex("00112233");
    EXPECT_NE(scrypt("a", salt, 32, small), scrypt("b", salt, 32, small));
    // The salts differ only in their last byte, 33 against 34.
    EXPECT_NE(scrypt("a", salt, 32, small), scrypt("a", fromHex("00112234"), 32, small));
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    // A shared beginning is not enough: texts of different lengths are unequal.
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
}

} // namespace
} // namespace pelmora::crypto
