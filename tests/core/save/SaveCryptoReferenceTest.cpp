// The save ciphers held against OpenSSL on random inputs, and Serializer::Encrypt/Decrypt against the
// OpenSSL calls they replace: texts enciphered by earlier builds must still read, byte for byte.
#include "core/save/Serializer.h"
#include "core/save/internal/SaveCrypto.h"
#include "core/save/internal/Utf.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Lumora;
using namespace Lumora::Internal::SaveCrypto;

using Rng = std::mt19937_64;

// Each byte takes one draw from the generator and keeps its low 8 bits. The seeds are fixed and
// the sequence of mt19937_64 is set by the standard, so a failure repeats on every run; an extra
// draw anywhere shifts all later inputs of that test.
std::vector<uint8_t> RandomBytes(Rng& random, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The span is a view, not a copy: the vector must hold at least 32 bytes and outlive the call that
// uses it.
std::span<const uint8_t, 32> Key(const std::vector<uint8_t>& bytes)
{
    return std::span<const uint8_t, 32>(bytes.data(), 32);
}
std::span<const uint8_t, 16> Iv(const std::vector<uint8_t>& bytes)
{
    return std::span<const uint8_t, 16>(bytes.data(), 16);
}

// EVP aes-256-cbc, padded or not; nothing when EVP refuses.
std::optional<std::vector<uint8_t>> EvpCipher(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                                              const std::vector<uint8_t>& input, bool encrypt,
                                              bool padding = true)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Padding can add a whole block, so 16 clear bytes give 32 cipher bytes; the extra 16 leave
    // room for that.
    std::vector<uint8_t> output(input.size() + 16);
    int written = 0, last = 0;
    // The chain stops at the first failing step, and the result is kept in ok so that the context
    // is freed on both paths. When decrypting, the final step is the one that refuses a partial
    // block or a wrong padding.
    bool ok =
        EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0) == 1 &&
        EVP_CipherUpdate(context, output.data(), &written, input.data(), static_cast<int>(input.size())) ==
            1 &&
        EVP_CipherFinal_ex(context, output.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) return std::nullopt;
    // Update holds back what it can't finish yet: encrypting 20 bytes writes 16 there and 16 in
    // the final step, 32 in all.
    output.resize(static_cast<size_t>(written + last));
    return output;
}

// EVP_DecodeBlock writes three bytes for each group of four characters and counts '=' as zero
// bits, so "Zg==" gives 'f' and two zero bytes. The zeros are left in; whoever needs the true
// length must cut them, as OpenSslDecrypt does.
std::optional<std::vector<uint8_t>> EvpDecodeBlock(std::string_view text)
{
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
}

TEST(SaveCryptoReference, HashesAndKeysMatchOpenSsl)
{
    Rng random(11);
    // The sizes cross several 64-byte SHA-1 blocks and the step from 55 to 56 bytes, where the
    // padding and length no longer fit into the same block.
    for (size_t size = 0; size <= 300; ++size) {
        std::vector<uint8_t> message = RandomBytes(random, size);
        uint8_t expected[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        ASSERT_EQ(EVP_Digest(message.data(), message.size(), expected, &length, EVP_sha1(), nullptr), 1);
        Sha1Digest digest = Sha1(message);
        EXPECT_EQ(std::vector<uint8_t>(expected, expected + length),
                  std::vector<uint8_t>(digest.begin(), digest.end()))
            << size << " bytes";

        // Keys run from 0 to 149 bytes because HMAC hashes a key of more than 64 bytes first and
        // fills up a shorter one with zeros.
        std::vector<uint8_t> key = RandomBytes(random, random() % 150);
        ASSERT_TRUE(HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
                         expected, &length));
        Sha1Digest mac = HmacSha1(key, message);
        EXPECT_EQ(std::vector<uint8_t>(expected, expected + length),
                  std::vector<uint8_t>(mac.begin(), mac.end()))
            << "key " << key.size() << ", message " << size;
    }
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> password = RandomBytes(random, random() % 100);
        std::vector<uint8_t> salt = RandomBytes(random, random() % 40);
        int iterations = 1 + static_cast<int>(random() % 40);
        // SHA-1 yields 20 bytes a block, so 1 to 100 bytes need one to five PBKDF2 blocks; 50
        // bytes take three, the last cut to 10.
        size_t size = 1 + random() % 100;
        // The size of key is the only thing that tells Pbkdf2HmacSha1 how many bytes to derive.
        std::vector<uint8_t> expected(size), key(size);
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(password.data()),
                                         static_cast<int>(password.size()), salt.data(),
                                         static_cast<int>(salt.size()), iterations, static_cast<int>(size),
                                         expected.data()),
                  1);
        Pbkdf2HmacSha1(password, salt, static_cast<uint32_t>(iterations), key);
        EXPECT_EQ(key, expected) << "password " << password.size() << ", salt " << salt.size() << ", "
                                 << iterations << " rounds, " << size << " bytes";
    }
}

TEST(SaveCryptoReference, AesCbcMatchesEvp)
{
    Rng random(12);
    for (size_t size = 0; size <= 300; ++size) {
        std::vector<uint8_t> key = RandomBytes(random, 32), iv = RandomBytes(random, 16);
        std::vector<uint8_t> clear = RandomBytes(random, size);
        std::vector<uint8_t> cipher = Aes256CbcEncrypt(Key(key), Iv(iv), clear);
        EXPECT_EQ(std::optional(cipher), EvpCipher(key, iv, clear, true)) << size << " bytes";
        EXPECT_EQ(Aes256CbcDecrypt(Key(key), Iv(iv), cipher), std::optional(clear)) << size << " bytes";

        // Random bytes of any length, mostly refused (whole blocks with a padding that happens to fit are
        // not).
        std::vector<uint8_t> garbage = RandomBytes(random, size);
        // Comparing optionals checks refusal as well as content: 20 bytes, not a whole number of
        // blocks, must give nothing on both sides.
        EXPECT_EQ(Aes256CbcDecrypt(Key(key), Iv(iv), garbage), EvpCipher(key, iv, garbage, false))
            << size << " bytes";
    }
}

TEST(SaveCryptoReference, AesCbcPaddingChecksMatchEvp)
{
    // The block before the last one chooses the last clear block exactly: every padding, good and bad.
    Rng random(13);
    std::vector<uint8_t> key = RandomBytes(random, 32), iv = RandomBytes(random, 16);
    std::vector<uint8_t> last = RandomBytes(random, 16);
    // With a zero IV, CBC leaves the bare block decryption of last. Padding is off because random
    // bytes would nearly always be refused and there would be no value to dereference.
    std::vector<uint8_t> decrypted = *EvpCipher(key, std::vector<uint8_t>(16, 0), last, false, false);
    auto check = [&](std::vector<uint8_t> clearBlock) {
        // CBC xors the decrypted last block with the cipher block before it, so decrypted ^
        // clearBlock in front makes the last clear block come out as clearBlock. The first block
        // decrypts to noise, which the padding check doesn't look at.
        std::vector<uint8_t> cipher(16);
        for (int i = 0; i < 16; ++i)
            cipher[i] = decrypted[i] ^ clearBlock[i];
        cipher.insert(cipher.end(), last.begin(), last.end());
        std::optional<std::vector<uint8_t>> mine = Aes256CbcDecrypt(Key(key), Iv(iv), cipher);
        EXPECT_EQ(mine, EvpCipher(key, iv, cipher, false)) << "last byte " << int(clearBlock[15]);
        return mine.has_value();
    };
    int accepted = 0;
    for (int padding = 0; padding < 256; ++padding) {
        std::vector<uint8_t> block = RandomBytes(random, 16);
        // The last byte says how many bytes of padding there are (0 and over 16 are wrong).
        for (int i = 0; i < std::clamp(padding, 1, 16); ++i)
            block[15 - i] = static_cast<uint8_t>(padding);
        accepted += check(block);
        // Padding 1 is left out because its first padding byte is also the length byte. For 5,
        // block[11] turns from 5 to 4 while the last byte still says 5, so the block must be
        // refused.
        if (padding >= 2 && padding <= 16) {
            block[16 - padding] ^= 1; // the first padding byte is wrong
            accepted += check(block);
        }
    }
    // Just the intact paddings 1 to 16 may pass. The count also shows that the blocks reach both
    // outcomes, which agreement with EVP alone would not.
    EXPECT_EQ(accepted, 16);
}

TEST(SaveCryptoReference, Base64MatchesEvpBlocks)
{
    Rng random(14);
    for (size_t size = 0; size <= 300; ++size) {
        std::vector<uint8_t> bytes = RandomBytes(random, size);
        // EVP_EncodeBlock also writes a closing NUL, hence the + 1: 4 bytes give 8 characters and
        // need 9. The returned length leaves the NUL out, so the resize drops it.
        std::string expected(4 * ((size + 2) / 3) + 1, '\0');
        int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()), bytes.data(),
                                     static_cast<int>(size));
        expected.resize(static_cast<size_t>(length));
        std::string text = Base64Encode(bytes);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(Base64DecodeBlock(text), EvpDecodeBlock(text));
    }
    // Every byte value before, inside and after a valid text, and random texts of the characters that matter.
    for (int c = 0; c < 256; ++c) {
        // Built with a count, so that byte 0 becomes a real character in the text and not its end.
        std::string ch(1, static_cast<char>(c));
        // Four copies of the byte and the 12-character text are whole groups as they stand. The
        // others have five or seven characters and can only decode if characters at the ends are
        // trimmed.
        for (std::string text : {ch + "Zm9v", "Zm" + ch + "9v", "Zm9v" + ch, ch + ch + ch + ch,
                                 "Zm9v" + ch + ch + ch, ch + "Zm9vYmFy" + ch + ch + ch})
            EXPECT_EQ(Base64DecodeBlock(text), EvpDecodeBlock(text))
                << "byte " << c << " in '" << text << "'";
    }
    const char ALPHABET[] = "ABCZabz09+/=====   \t\t\n\r--!.\x80\xff";
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        // The length is drawn once, 0 to 13, so empty texts, broken groups and up to three whole
        // groups all occur.
        for (size_t k = random() % 14; k > 0; --k)
            text += ALPHABET[random() % (sizeof ALPHABET - 1)];
        EXPECT_EQ(Base64DecodeBlock(text), EvpDecodeBlock(text)) << "'" << text << "'";
    }
}

// Serializer::Encrypt and Decrypt as they were written on OpenSSL.
std::string OpenSslEncrypt(std::string_view clearText, std::string_view password)
{
    std::u16string units = Internal::Utf8ToUtf16(clearText);
    std::vector<uint8_t> bytes;
    // UTF-16 with the low byte first: 'A' becomes 41 00, and a character beyond U+FFFF takes two
    // units, four bytes.
    for (char16_t unit : units) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // One derivation yields both parts: bytes 0 to 31 are the key, 32 to 47 the IV. With a fixed
    // salt the same text and password always give the same cipher text, which is what lets the
    // test compare Encrypt byte for byte.
    std::vector<uint8_t> keyAndIv(48);
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                           Serializer::encryptionSalt.data(),
                           static_cast<int>(Serializer::encryptionSalt.size()), 1000, 48, keyAndIv.data());
    std::vector<uint8_t> cipher =
        *EvpCipher(std::vector<uint8_t>(keyAndIv.begin(), keyAndIv.begin() + 32),
                   std::vector<uint8_t>(keyAndIv.begin() + 32, keyAndIv.end()), bytes, true);
    std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    base64.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                                      cipher.data(), static_cast<int>(cipher.size()))));
    return base64;
}

std::optional<std::string> OpenSslDecrypt(std::string_view cipherText, std::string_view password)
{
    std::string base64(cipherText);
    // This must come before decoding: a space then counts as the digit '+', even at the ends,
    // where EVP_DecodeBlock would trim it as white space.
    for (char& c : base64)
        if (c == ' ') c = '+';
    // The length is tested before any trimming, so four tabs in front of a good text pass here and
    // are dropped by the decoder. The empty test also protects back() below.
    if (base64.empty() || base64.size() % 4 != 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> cipher = EvpDecodeBlock(base64);
    if (!cipher) return std::nullopt;
    // "Zg==" decodes to three bytes and loses two. Only the very end of the text is looked at:
    // with line breaks after "==" nothing is cut, so a 16-byte cipher stays at 18 bytes and is
    // refused below.
    size_t padding = base64.back() == '=' ? (base64[base64.size() - 2] == '=' ? 2 : 1) : 0;
    cipher->resize(cipher->size() - padding);
    std::vector<uint8_t> keyAndIv(48);
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                           Serializer::encryptionSalt.data(),
                           static_cast<int>(Serializer::encryptionSalt.size()), 1000, 48, keyAndIv.data());
    std::optional<std::vector<uint8_t>> clear =
        EvpCipher(std::vector<uint8_t>(keyAndIv.begin(), keyAndIv.begin() + 32),
                  std::vector<uint8_t>(keyAndIv.begin() + 32, keyAndIv.end()), *cipher, false);
    // An odd number of bytes can't be split into UTF-16 units. No bytes at all is valid and gives
    // an empty string, not a refusal.
    if (!clear || clear->size() % 2 != 0) return std::nullopt;
    std::u16string units(clear->size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>((*clear)[2 * i] | ((*clear)[2 * i + 1] << 8));
    return Internal::Utf16ToUtf8(units);
}

TEST(SaveCryptoReference, SerializerTextsMatchTheOpenSslBuild)
{
    Engine::LogCapture log; // the refused texts log their errors
    Rng random(15);
    // Letters are picked byte by byte, so the multi-byte characters are often torn apart and
    // Encrypt also gets malformed UTF-8.
    const char LETTERS[] = "abcXYZ 019+/=\xC3\xA4\xF0\x9F\x98\x80\n";
    for (int i = 0; i < 30; ++i) {
        std::string clear, password;
        for (size_t k = random() % 60; k > 0; --k)
            clear += LETTERS[random() % (sizeof LETTERS - 1)];
        for (size_t k = random() % 20; k > 0; --k)
            password += static_cast<char>(' ' + random() % 95);
        std::string cipher = Serializer::Encrypt(clear, password);
        ASSERT_EQ(cipher, OpenSslEncrypt(clear, password)) << "'" << clear << "' with '" << password << "'";
        // Compared with the reference, not with clear, since malformed UTF-8 need not come back as
        // it went in.
        EXPECT_EQ(Serializer::Decrypt(cipher, password), OpenSslDecrypt(cipher, password));
        // Damaged texts: a changed, dropped or added character, spaces, a wrong password.
        std::string damaged = cipher;
        // Even an empty clear text enciphers to one padding block, 24 characters, so the modulus
        // is never zero. The new character may happen to equal the old one.
        damaged[random() % damaged.size()] = LETTERS[random() % (sizeof LETTERS - 1)];
        for (const std::string& text :
             {damaged, cipher.substr(1), cipher + "=", cipher + "AAAA", "\t\t\t\t" + cipher,
              cipher + "\n\n\n\n", std::string(cipher.size(), ' ')})
            EXPECT_EQ(Serializer::Decrypt(text, password), OpenSslDecrypt(text, password))
                << "'" << text << "'";
        // About one wrong key in 256 still yields a fitting padding; the noise it deciphers to
        // must then match as well.
        EXPECT_EQ(Serializer::Decrypt(cipher, password + "x"), OpenSslDecrypt(cipher, password + "x"));
    }
    // Random Base64 texts of whole groups reach the cipher with any length and padding.
    const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= ";
    for (int i = 0; i < 40; ++i) {
        std::string text;
        // Lengths are multiples of four from 0 to 44, so the length test passes except for the
        // empty text. A text of 24 characters ending in "==" gives 16 bytes, one whole cipher
        // block; other endings leave a partial one.
        for (size_t k = 4 * (random() % 12); k > 0; --k)
            text += BASE64[random() % (sizeof BASE64 - 1)];
        EXPECT_EQ(Serializer::Decrypt(text, "pw"), OpenSslDecrypt(text, "pw")) << "'" << text << "'";
    }
}

} // namespace
