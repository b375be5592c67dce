#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The few ciphers behind Serializer::Encrypt and Decrypt, small enough for the web build (a general
/// crypto library costs more than a megabyte there). Byte for byte what OpenSSL's PKCS5_PBKDF2_HMAC_SHA1,
/// EVP aes-256-cbc (PKCS#7 padding), EVP_EncodeBlock and EVP_DecodeBlock give, which the tests check.
/// Written for clarity, not against timing attacks: they hide texts from casual eyes, nothing more.
namespace Lumora::Internal::SaveCrypto {

constexpr size_t SHA1_SIZE = 20;
constexpr size_t AES_KEY_SIZE = 32;
constexpr size_t AES_BLOCK_SIZE = 16;

using Sha1Digest = std::array<uint8_t, SHA1_SIZE>;

/// SHA-1 of the bytes.
Sha1Digest Sha1(std::span<const uint8_t> data);
/// HMAC-SHA1 of the message under the key (any length).
Sha1Digest HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> message);
/// Fills `out` with PBKDF2-HMAC-SHA1 of the password and salt (RFC 2898) with `iterations` rounds (at least
/// 1).
void Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t iterations,
                    std::span<uint8_t> out);

/// AES-256 in CBC mode with PKCS#7 padding: the cipher text is 1 to 16 bytes longer than the clear text.
std::vector<uint8_t> Aes256CbcEncrypt(std::span<const uint8_t, AES_KEY_SIZE> key,
                                      std::span<const uint8_t, AES_BLOCK_SIZE> iv,
                                      std::span<const uint8_t> clear);
/// The reverse; nothing when the cipher text is empty, not whole blocks, or its padding is not PKCS#7 (a
/// wrong key, mostly), as EVP_DecryptFinal_ex refuses them.
std::optional<std::vector<uint8_t>> Aes256CbcDecrypt(std::span<const uint8_t, AES_KEY_SIZE> key,
                                                     std::span<const uint8_t, AES_BLOCK_SIZE> iv,
                                                     std::span<const uint8_t> cipher);

/// Base64 with '=' padding and no line breaks (EVP_EncodeBlock).
std::string Base64Encode(std::span<const uint8_t> data);
/// EVP_DecodeBlock: spaces and tabs before the text and line ends, spaces, tabs and '-' after it are skipped,
/// and what is left must be whole groups of four Base64 characters; every group gives three bytes, and '='
/// counts as a zero digit (the caller drops what padding it finds). Nothing when the text is not that.
std::optional<std::vector<uint8_t>> Base64DecodeBlock(std::string_view text);

/// Overwrites secret bytes in a way the compiler keeps.
void Wipe(std::span<uint8_t> bytes);

} // namespace Lumora::Internal::SaveCrypto
