#include "core/save/internal/SaveCrypto.h"

#include <algorithm>
#include <cstring>

namespace Lumora::Internal::SaveCrypto {

namespace {

// --- SHA-1 (FIPS 180-4) -----------------------------------------------------------------------------------

constexpr size_t SHA1_BLOCK_SIZE = 64;

uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

class Sha1State
{
public:
    void Add(std::span<const uint8_t> data)
    {
        length += data.size();
        while (!data.empty()) {
            size_t count = std::min(SHA1_BLOCK_SIZE - filled, data.size());
            std::memcpy(block + filled, data.data(), count);
            filled += count;
            data = data.subspan(count);
            if (filled == SHA1_BLOCK_SIZE) Compress();
        }
    }

    Sha1Digest Finish()
    {
        uint64_t bits = length * 8;
        // A one bit, zeros up to 8 bytes before a block's end, then the length in bits.
        static const uint8_t PADDING[SHA1_BLOCK_SIZE] = {0x80};
        size_t zeros = (SHA1_BLOCK_SIZE + SHA1_BLOCK_SIZE - 8 - filled - 1) % SHA1_BLOCK_SIZE;
        Add({PADDING, 1 + zeros});
        uint8_t size[8];
        for (int i = 0; i < 8; ++i)
            size[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        Add(size);
        Sha1Digest digest;
        for (size_t i = 0; i < SHA1_SIZE; ++i)
            digest[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
        return digest;
    }

private:
    void Compress()
    {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t)
            w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 |
                   uint32_t(block[4 * t + 2]) << 8 | uint32_t(block[4 * t + 3]);
        for (int t = 16; t < 80; ++t)
            w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            uint32_t f, k;
            if (t < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (t < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (t < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            uint32_t next = RotateLeft(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        filled = 0;
    }

    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    uint8_t block[SHA1_BLOCK_SIZE] = {};
    size_t filled = 0;
    uint64_t length = 0;
};

// HMAC-SHA1 under one key, with the keyed inner and outer states hashed once for every message.
class HmacSha1Key
{
public:
    explicit HmacSha1Key(std::span<const uint8_t> key)
    {
        uint8_t padded[SHA1_BLOCK_SIZE] = {};
        if (key.size() > SHA1_BLOCK_SIZE) {
            Sha1State hashed;
            hashed.Add(key);
            Sha1Digest digest = hashed.Finish();
            std::memcpy(padded, digest.data(), digest.size());
        } else if (!key.empty()) {
            std::memcpy(padded, key.data(), key.size());
        }
        uint8_t pad[SHA1_BLOCK_SIZE];
        for (size_t i = 0; i < SHA1_BLOCK_SIZE; ++i)
            pad[i] = padded[i] ^ 0x36;
        inner.Add(pad);
        for (size_t i = 0; i < SHA1_BLOCK_SIZE; ++i)
            pad[i] = padded[i] ^ 0x5c;
        outer.Add(pad);
        Wipe(padded);
        Wipe(pad);
    }

    Sha1Digest Mac(std::span<const uint8_t> message) const
    {
        Sha1State state = inner;
        state.Add(message);
        Sha1Digest digest = state.Finish();
        state = outer;
        state.Add(digest);
        return state.Finish();
    }

private:
    Sha1State inner, outer;
};

// --- AES-256 (FIPS 197) -----------------------------------------------------------------------------------

constexpr int ROUNDS = 14;
constexpr int ROUND_KEY_WORDS = 4 * (ROUNDS + 1);

constexpr uint8_t SBOX[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// The inverse S-box, derived once from the forward one.
struct InverseSbox
{
    uint8_t table[256];
    constexpr InverseSbox() : table()
    {
        for (int i = 0; i < 256; ++i)
            table[SBOX[i]] = static_cast<uint8_t>(i);
    }
};
constexpr InverseSbox INVERSE_SBOX;

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t Times2(uint8_t b)
{
    return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0));
}

using Block = uint8_t[AES_BLOCK_SIZE]; // column-major state: byte r + 4c is row r, column c

class Aes256
{
public:
    explicit Aes256(std::span<const uint8_t, AES_KEY_SIZE> key)
    {
        constexpr int KEY_WORDS = AES_KEY_SIZE / 4;
        std::memcpy(roundKeys, key.data(), AES_KEY_SIZE);
        uint8_t rcon = 1;
        for (int i = KEY_WORDS; i < ROUND_KEY_WORDS; ++i) {
            uint8_t word[4];
            std::memcpy(word, roundKeys + 4 * (i - 1), 4);
            if (i % KEY_WORDS == 0) {
                uint8_t first = word[0];
                word[0] = static_cast<uint8_t>(SBOX[word[1]] ^ rcon);
                word[1] = SBOX[word[2]];
                word[2] = SBOX[word[3]];
                word[3] = SBOX[first];
                rcon = Times2(rcon);
            } else if (i % KEY_WORDS == 4) {
                for (uint8_t& b : word)
                    b = SBOX[b];
            }
            for (int j = 0; j < 4; ++j)
                roundKeys[4 * i + j] = roundKeys[4 * (i - KEY_WORDS) + j] ^ word[j];
        }
    }
    ~Aes256() { Wipe(roundKeys); }
    Aes256(const Aes256&) = delete;
    Aes256& operator=(const Aes256&) = delete;

    void Encrypt(Block& s) const
    {
        AddRoundKey(s, 0);
        for (int round = 1; round <= ROUNDS; ++round) {
            for (uint8_t& b : s)
                b = SBOX[b];
            ShiftRows(s, 1);
            if (round != ROUNDS) MixColumns(s);
            AddRoundKey(s, round);
        }
    }

    void Decrypt(Block& s) const
    {
        AddRoundKey(s, ROUNDS);
        for (int round = ROUNDS - 1; round >= 0; --round) {
            ShiftRows(s, 3); // three steps left undo one
            for (uint8_t& b : s)
                b = INVERSE_SBOX.table[b];
            AddRoundKey(s, round);
            if (round != 0) InverseMixColumns(s);
        }
    }

private:
    void AddRoundKey(Block& s, int round) const
    {
        for (size_t i = 0; i < AES_BLOCK_SIZE; ++i)
            s[i] ^= roundKeys[AES_BLOCK_SIZE * round + i];
    }

    // Row r turns left by r × `steps` places.
    static void ShiftRows(Block& s, int steps)
    {
        for (int r = 1; r < 4; ++r) {
            uint8_t row[4];
            for (int c = 0; c < 4; ++c)
                row[c] = s[r + 4 * ((c + r * steps) % 4)];
            for (int c = 0; c < 4; ++c)
                s[r + 4 * c] = row[c];
        }
    }

    static void MixColumns(Block& s)
    {
        for (int c = 0; c < 4; ++c) {
            uint8_t* col = s + 4 * c;
            uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
            col[0] = Times2(a0) ^ Times2(a1) ^ a1 ^ a2 ^ a3;
            col[1] = a0 ^ Times2(a1) ^ Times2(a2) ^ a2 ^ a3;
            col[2] = a0 ^ a1 ^ Times2(a2) ^ Times2(a3) ^ a3;
            col[3] = Times2(a0) ^ a0 ^ a1 ^ a2 ^ Times2(a3);
        }
    }

    // The inverse matrix is the forward one times 4x^2 + 5 (The Design of Rijndael, 4.1.3).
    static void InverseMixColumns(Block& s)
    {
        for (int c = 0; c < 4; ++c) {
            uint8_t* col = s + 4 * c;
            uint8_t u = Times2(Times2(col[0] ^ col[2]));
            uint8_t v = Times2(Times2(col[1] ^ col[3]));
            col[0] ^= u;
            col[1] ^= v;
            col[2] ^= u;
            col[3] ^= v;
        }
        MixColumns(s);
    }

    uint8_t roundKeys[4 * ROUND_KEY_WORDS];
};

// --- Base64 (RFC 4648) ------------------------------------------------------------------------------------

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What the block decoder makes of a character: a digit, '=' as zero, or one of the kinds below.
constexpr uint8_t SPACE = 0xE0;    // space and tab: skipped before and after the text
constexpr uint8_t LINE_END = 0xF0; // \n, \r and '-': skipped after the text only
constexpr uint8_t INVALID = 0xFF;

uint8_t DigitOf(char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
    switch (c) {
    case '+':
        return 62;
    case '/':
        return 63;
    case '=':
        return 0;
    case ' ':
    case '\t':
        return SPACE;
    case '\n':
    case '\r':
    case '-':
        return LINE_END;
    default:
        return INVALID;
    }
}

} // namespace

Sha1Digest Sha1(std::span<const uint8_t> data)
{
    Sha1State state;
    state.Add(data);
    return state.Finish();
}

Sha1Digest HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> message)
{
    return HmacSha1Key(key).Mac(message);
}

void Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t iterations,
                    std::span<uint8_t> out)
{
    HmacSha1Key mac(password);
    std::vector<uint8_t> saltAndIndex(salt.begin(), salt.end());
    saltAndIndex.resize(salt.size() + 4);
    for (uint32_t index = 1; !out.empty(); ++index) {
        for (int i = 0; i < 4; ++i)
            saltAndIndex[salt.size() + i] = static_cast<uint8_t>(index >> (24 - 8 * i));
        Sha1Digest u = mac.Mac(saltAndIndex);
        Sha1Digest t = u;
        for (uint32_t round = 1; round < iterations; ++round) {
            u = mac.Mac(u);
            for (size_t i = 0; i < SHA1_SIZE; ++i)
                t[i] ^= u[i];
        }
        size_t count = std::min(out.size(), SHA1_SIZE);
        std::memcpy(out.data(), t.data(), count);
        out = out.subspan(count);
        Wipe(u);
        Wipe(t);
    }
}

std::vector<uint8_t> Aes256CbcEncrypt(std::span<const uint8_t, AES_KEY_SIZE> key,
                                      std::span<const uint8_t, AES_BLOCK_SIZE> iv,
                                      std::span<const uint8_t> clear)
{
    Aes256 aes(key);
    size_t padding = AES_BLOCK_SIZE - clear.size() % AES_BLOCK_SIZE;
    std::vector<uint8_t> out(clear.begin(), clear.end());
    out.resize(clear.size() + padding, static_cast<uint8_t>(padding));
    Block chain;
    std::memcpy(chain, iv.data(), AES_BLOCK_SIZE);
    for (size_t offset = 0; offset < out.size(); offset += AES_BLOCK_SIZE) {
        for (size_t i = 0; i < AES_BLOCK_SIZE; ++i)
            chain[i] ^= out[offset + i];
        aes.Encrypt(chain);
        std::memcpy(out.data() + offset, chain, AES_BLOCK_SIZE);
    }
    return out;
}

std::optional<std::vector<uint8_t>> Aes256CbcDecrypt(std::span<const uint8_t, AES_KEY_SIZE> key,
                                                     std::span<const uint8_t, AES_BLOCK_SIZE> iv,
                                                     std::span<const uint8_t> cipher)
{
    if (cipher.empty() || cipher.size() % AES_BLOCK_SIZE != 0) return std::nullopt;
    Aes256 aes(key);
    std::vector<uint8_t> out(cipher.size());
    const uint8_t* previous = iv.data();
    for (size_t offset = 0; offset < cipher.size(); offset += AES_BLOCK_SIZE) {
        Block block;
        std::memcpy(block, cipher.data() + offset, AES_BLOCK_SIZE);
        aes.Decrypt(block);
        for (size_t i = 0; i < AES_BLOCK_SIZE; ++i)
            out[offset + i] = block[i] ^ previous[i];
        previous = cipher.data() + offset;
    }
    uint8_t padding = out.back();
    bool valid = padding >= 1 && padding <= AES_BLOCK_SIZE;
    for (size_t i = 0; valid && i < padding; ++i)
        valid = out[out.size() - 1 - i] == padding;
    if (!valid) {
        Wipe(out);
        return std::nullopt;
    }
    out.resize(out.size() - padding);
    return out;
}

std::string Base64Encode(std::span<const uint8_t> data)
{
    std::string text((data.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    for (size_t i = 0; i < data.size(); i += 3, out += 4) {
        size_t left = data.size() - i;
        uint32_t group = uint32_t(data[i]) << 16 | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                         (left > 2 ? uint32_t(data[i + 2]) : 0);
        out[0] = ALPHABET[group >> 18];
        out[1] = ALPHABET[(group >> 12) & 63];
        if (left > 1) out[2] = ALPHABET[(group >> 6) & 63];
        if (left > 2) out[3] = ALPHABET[group & 63];
    }
    return text;
}

std::optional<std::vector<uint8_t>> Base64DecodeBlock(std::string_view text)
{
    while (!text.empty() && DigitOf(text.front()) == SPACE)
        text.remove_prefix(1);
    while (text.size() > 3 && (DigitOf(text.back()) == SPACE || DigitOf(text.back()) == LINE_END))
        text.remove_suffix(1);
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            uint8_t digit = DigitOf(text[i + k]);
            if (digit >= 64) return std::nullopt;
            group = group << 6 | digit;
        }
        out.push_back(static_cast<uint8_t>(group >> 16));
        out.push_back(static_cast<uint8_t>(group >> 8));
        out.push_back(static_cast<uint8_t>(group));
    }
    return out;
}

void Wipe(std::span<uint8_t> bytes)
{
    volatile uint8_t* p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

} // namespace Lumora::Internal::SaveCrypto
