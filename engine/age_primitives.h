#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The cryptography of age files, each piece from libsodium: scrypt,
// HMAC-SHA-256 (and HKDF-SHA-256 built of two HMAC calls, RFC 5869),
// ChaCha20-Poly1305 in its IETF form (RFC 7539), the system's random bytes
// and base64 without padding. Nothing here keeps a key beyond the call; the
// callers clear theirs (SecureZero).
namespace AgeCrypto {

inline constexpr std::size_t FileKeySize = 16;
inline constexpr std::size_t KeySize = 32;   // every derived key
inline constexpr std::size_t TagSize = 16;   // Poly1305
inline constexpr std::size_t NonceSize = 12; // ChaCha20-Poly1305 IETF
inline constexpr std::size_t MacSize = 32;   // HMAC-SHA-256

// False when libsodium cannot start (no source of random bytes).
bool Ready();

// Fills `out` from the system's cryptographic random source.
void RandomBytes(std::span<unsigned char> out);

// scrypt with r = 8, p = 1 and N = 2^logN into a 32-byte key; false when the
// memory it needs (128 * 8 * N bytes) cannot be had.
bool Scrypt(std::string_view passphrase, std::span<const unsigned char> salt, int logN, unsigned char (&key)[KeySize]);

void HmacSha256(
    std::span<const unsigned char> key, std::span<const unsigned char> message, unsigned char (&mac)[MacSize]);

// HKDF-SHA-256 with 32 bytes of output.
void Hkdf(std::span<const unsigned char> ikm, std::span<const unsigned char> salt, std::string_view info,
    unsigned char (&key)[KeySize]);

// Seals `plain` into `sealed` (plain.size() + TagSize bytes), in place when
// both start at the same byte.
void Seal(const unsigned char (&key)[KeySize], const unsigned char (&nonce)[NonceSize],
    std::span<const unsigned char> plain, unsigned char* sealed);
// Opens `sealed` into `plain` (sealed.size() - TagSize bytes); false, with
// `plain` cleared, when the tag does not authenticate it.
bool Open(const unsigned char (&key)[KeySize], const unsigned char (&nonce)[NonceSize],
    std::span<const unsigned char> sealed, unsigned char* plain);

// Equal in time independent of where the bytes differ.
bool SameBytes(std::span<const unsigned char> a, std::span<const unsigned char> b);

// Standard base64 without "=" padding.
std::string Base64(std::span<const unsigned char> bytes);
// Decodes canonical unpadded base64 of exactly `size` bytes: nothing for any
// other length, a padding "=", a character outside the alphabet, or unused
// low bits that are not zero.
std::optional<std::string> FromBase64(std::string_view text, std::size_t size);

// Decodes one line of padded base64 (the armor's) and appends its bytes;
// false for a line that is not canonical padded base64.
bool AppendPaddedBase64(std::string_view line, std::string& bytes);

} // namespace AgeCrypto
