// Known answers for the save ciphers, from the documents that define them.
#include "core/save/internal/SaveCrypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Lumora::Internal::SaveCrypto;

// Takes a view, so the length travels with the text: a std::string with a zero byte inside keeps
// all its bytes, while a plain literal passed here ends at its first zero.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Reads two digits at a time, so "0b0c" gives the bytes 11 and 12. A single digit left at the end
// is dropped, and the test i + 1 < size also holds for empty text, where size - 1 would wrap
// around.
std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// A template, so that a digest and a byte vector go through the same code whatever container holds
// them. Digits are lower case, which the expected strings must match: 0xda gives "da".
template <class Container> std::string Hex(const Container& bytes)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += DIGITS[b >> 4];
        text += DIGITS[b & 15];
    }
    return text;
}

// The lengths are picked around the 64-byte block. Padding adds one marker byte and an 8-byte
// length, so 55 + 1 + 8 = 64 just fits, 56 spills into a second block, and 64 is followed by a
// block of padding alone. The million bytes are 15625 full blocks.
TEST(SaveCrypto, Sha1KnownAnswers)
{
    struct Case
    {
        std::string message;
        const char* digest;
    };
    const Case CASES[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // 55 and 56 bytes: the length still fits in the last block, or needs one more.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    // A failure prints the length and not the message, since one message is a million characters
    // long.
    for (const Case& c : CASES)
        EXPECT_EQ(Hex(Sha1(Bytes(c.message))), c.digest) << c.message.size() << " bytes";
}

// Keys of 4, 20, 25 and 80 bytes. HMAC fills a key up to the 64-byte block with zeros, but hashes
// a longer one first, so only the two 80-byte keys reach that branch.
TEST(SaveCrypto, HmacSha1KnownAnswers)
{
    struct Case
    {
        std::vector<uint8_t> key;
        std::vector<uint8_t> message;
        const char* mac;
    };
    const Case CASES[] = {
        {std::vector<uint8_t>(20, 0x0b), Bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Bytes("Jefe"), Bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<uint8_t>(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::vector<uint8_t>(20, 0x0c), Bytes("Test With Truncation"),
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::vector<uint8_t>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::vector<uint8_t>(80, 0xaa),
         Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(Hex(HmacSha1(c.key, c.message)), c.mac) << Hex(c.key);
}

// SHA-1 yields 20 bytes per derived block. The 25-byte key therefore needs a second block, of
// which 5 bytes are used, and the 16-byte key is a cut first block.
TEST(SaveCrypto, Pbkdf2HmacSha1KnownAnswers)
{
    struct Case
    {
        // A std::string and not a char pointer: the last case has a zero byte inside password and
        // salt, which must count as data.
        std::string password;
        std::string salt;
        uint32_t iterations;
        const char* key;
    };
    const Case CASES[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : CASES) {
        // The buffer's size is what asks for the key length, so it is taken from the expected
        // text: 50 hex digits make 25 bytes.
        std::vector<uint8_t> key(std::string_view(c.key).size() / 2);
        Pbkdf2HmacSha1(Bytes(c.password), Bytes(c.salt), c.iterations, key);
        EXPECT_EQ(Hex(key), c.key) << c.password << " " << c.iterations;
    }
}

TEST(SaveCrypto, Aes256KnownAnswers)
{
    // One block with a zero vector is the bare cipher (FIPS 197, C.3).
    std::vector<uint8_t> key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::vector<uint8_t> zero(16, 0);
    // A vector's size is known only at run time, so the fixed-size spans are built by hand from
    // pointer and count. The count has to equal the extent, and the vector has to hold that many
    // bytes.
    std::vector<uint8_t> cipher = Aes256CbcEncrypt(std::span<const uint8_t, 32>(key.data(), 32),
                                                   std::span<const uint8_t, 16>(zero.data(), 16),
                                                   FromHex("00112233445566778899aabbccddeeff"));
    ASSERT_EQ(cipher.size(), 32u); // a whole block of padding follows a whole block of text
    // Only the first block has a published answer; the second one encrypts the padding.
    EXPECT_EQ(Hex(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 16)),
              "8ea2b7ca516745bfeafc49904b496089");

    // CBC with four blocks (SP 800-38A, F.2.5 and F.2.6).
    key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::vector<uint8_t> iv = FromHex("000102030405060708090a0b0c0d0e0f");
    std::vector<uint8_t> clear = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // The spans only point into key and iv. They are made after key got its new value, and neither
    // vector may be resized while they are in use.
    std::span<const uint8_t, 32> keySpan(key.data(), 32);
    std::span<const uint8_t, 16> ivSpan(iv.data(), 16);
    cipher = Aes256CbcEncrypt(keySpan, ivSpan, clear);
    // 64 bytes of text plus a full block of padding.
    ASSERT_EQ(cipher.size(), 80u);
    EXPECT_EQ(Hex(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 64)),
              "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
              "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    // An optional equals a plain vector only if it holds a value, so this also checks that the
    // text was accepted and its padding removed.
    EXPECT_EQ(Aes256CbcDecrypt(keySpan, ivSpan, cipher), clear);
}

TEST(SaveCrypto, DecryptRefusesWhatIsNotPaddedBlocks)
{
    std::vector<uint8_t> key(32, 7), iv(16, 9);
    std::span<const uint8_t, 32> keySpan(key.data(), 32);
    std::span<const uint8_t, 16> ivSpan(iv.data(), 16);
    // Nine bytes of text and seven of padding make exactly one block, so the lengths tried below
    // are 0, 15 and 17.
    std::vector<uint8_t> cipher = Aes256CbcEncrypt(keySpan, ivSpan, Bytes("some text"));
    EXPECT_EQ(Aes256CbcDecrypt(keySpan, ivSpan, cipher), Bytes("some text"));
    EXPECT_FALSE(Aes256CbcDecrypt(keySpan, ivSpan, {}));
    EXPECT_FALSE(Aes256CbcDecrypt(keySpan, ivSpan, std::span(cipher).first(15)));
    std::vector<uint8_t> longer = cipher;
    longer.push_back(0);
    EXPECT_FALSE(Aes256CbcDecrypt(keySpan, ivSpan, longer));
    // The first block of a longer text decrypts to that block alone: its last bytes are the padding.
    struct Case
    {
        // Bytes 14 and 15 of the decrypted block; the other fourteen stay 16.
        uint8_t last2[2];
        int clearSize; // -1: refused
    };
    // The last byte tells how many to remove, and that many bytes must all carry the same value.
    // {5, 1} removes one and leaves 15; {3, 2} is refused because the byte before the 2 is not a
    // 2. Counts of 0 and 17 are out of range, and sixteen 16s leave an empty text, which is still
    // a success.
    const Case CASES[] = {{{0, 0}, -1}, {{5, 1}, 15},   {{2, 2}, 14},
                          {{3, 2}, -1}, {{17, 17}, -1}, {{16, 16}, 0}};
    for (const Case& c : CASES) {
        std::vector<uint8_t> block(16, 16); // all sixteen: one whole block of padding
        block[14] = c.last2[0];
        block[15] = c.last2[1];
        std::vector<uint8_t> first = Aes256CbcEncrypt(keySpan, ivSpan, block);
        // Encrypting a full block appends a padding block. Cutting that off leaves the hand-made
        // bytes as the end of the text, and CBC can decrypt the first block without the ones after
        // it.
        first.resize(16);
        std::optional<std::vector<uint8_t>> clear = Aes256CbcDecrypt(keySpan, ivSpan, first);
        EXPECT_EQ(clear ? static_cast<int>(clear->size()) : -1, c.clearSize)
            << int(c.last2[0]) << " " << int(c.last2[1]);
    }
    // With a wrong key the last block turns into noise, and it is the padding check that notices.
    // Some keys would give a valid ending by chance, so other values here may change the result.
    std::vector<uint8_t> otherKey(32, 8);
    EXPECT_FALSE(Aes256CbcDecrypt(std::span<const uint8_t, 32>(otherKey.data(), 32), ivSpan, cipher));
}

TEST(SaveCrypto, Base64KnownAnswers)
{
    const std::pair<const char*, const char*> CASES[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (auto [clear, text] : CASES) {
        EXPECT_EQ(Base64Encode(Bytes(clear)), text);
        // The block decoder gives three bytes for every four characters, '=' as zero bits.
        std::vector<uint8_t> expected = Bytes(clear);
        // Rounds up to whole groups of three: "foob" has 4 bytes, (4 + 2) / 3 * 3 = 6, so two zero
        // bytes are expected after it. Empty text stays empty.
        expected.resize((expected.size() + 2) / 3 * 3, 0);
        EXPECT_EQ(Base64DecodeBlock(text), expected) << text;
    }
    // Every byte value once. 256 is 85 groups of three and one byte over, hence the "==" at the
    // end, and the last bytes bring in both '+' and '/'.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    std::string text = Base64Encode(all);
    EXPECT_EQ(text.substr(0, 12), "AAECAwQFBgcI");
    EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
}

TEST(SaveCrypto, Base64BlockDecoderEdges)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::string bytes;
    };
    // In "Zm=v" the digits are 25, 38, 0 and 47, whose 24 bits split into 0x66, 0x60 and 0x2f.
    // "Zm9v!!!!" has a valid length, so it is the alphabet that refuses it.
    const Case CASES[] = {
        {"", true, ""},
        {"   ", true, ""},             // nothing left after the leading spaces
        {" \tZm9v", true, "foo"},      // spaces and tabs before
        {"Zm9v \t\r\n-", true, "foo"}, // and line ends, spaces and '-' after
        {"\nZm9v", false, ""},         // a line end before is not skipped
        {"Zm 9v", false, ""},          // nor a space inside
        {"Zm9", false, ""},            // not whole groups
        {"Zm9v====", true, std::string("foo\0\0\0", 6)},
        {"Zm=v", true, "f\x60\x2f"}, // '=' is a zero digit anywhere
        {"\n\n\n\n", false, ""},     // three are trimmed, one is left
        {"Zm9v\xC3\xA4", false, ""},
        {"Zm9v!!!!", false, ""},
    };
    for (const Case& c : CASES) {
        std::optional<std::vector<uint8_t>> bytes = Base64DecodeBlock(c.text);
        EXPECT_EQ(bytes.has_value(), c.ok) << "'" << c.text << "'";
        // A refused text has no bytes to compare, and reading an empty optional is undefined.
        if (bytes && c.ok) {
            EXPECT_EQ(*bytes, Bytes(c.bytes)) << "'" << c.text << "'";
        }
    }
}

} // namespace
