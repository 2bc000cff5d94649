#include "age_primitives.h"

#include <sodium.h>

#include <cstring>

namespace AgeCrypto {

namespace {
// libsodium 1.0.18 decodes bytes 0x80 to 0xFF as if they were letters of the
// alphabet, so the alphabet is checked here first; `padding` lets "=" through.
bool OnlyBase64Alphabet(std::string_view text, bool padding)
{
    for (const char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '/' || (padding && c == '=');
        if (!letter)
            return false;
    }
    return true;
}
} // namespace

bool Ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void RandomBytes(std::span<unsigned char> out)
{
    randombytes_buf(out.data(), out.size());
}

bool Scrypt(std::string_view passphrase, std::span<const unsigned char> salt, int logN, unsigned char (&key)[KeySize])
{
    // libsodium takes the whole working area (V, 128 * r * N bytes, with B
    // and XY) as one mapping and unmaps it before returning, so nothing of it
    // stays readable in the process; where there is no mmap (Windows) a block
    // that large is likewise handed back to the system.
    return crypto_pwhash_scryptsalsa208sha256_ll(reinterpret_cast<const std::uint8_t*>(passphrase.data()),
               passphrase.size(), salt.data(), salt.size(), std::uint64_t{1} << logN, 8, 1, key, KeySize) == 0;
}

void HmacSha256(
    std::span<const unsigned char> key, std::span<const unsigned char> message, unsigned char (&mac)[MacSize])
{
    // libsodium takes no null pointer, not even for no bytes (HKDF's empty
    // salt).
    static const unsigned char none = 0;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.empty() ? &none : key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, message.empty() ? &none : message.data(), message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    sodium_memzero(&state, sizeof state);
}

void Hkdf(std::span<const unsigned char> ikm, std::span<const unsigned char> salt, std::string_view info,
    unsigned char (&key)[KeySize])
{
    // Extract: PRK = HMAC(salt, IKM). Expand, one block of output:
    // T(1) = HMAC(PRK, info || 0x01).
    unsigned char prk[MacSize];
    HmacSha256(salt, ikm, prk);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, prk, sizeof prk);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(info.data()), info.size());
    const unsigned char counter = 1;
    crypto_auth_hmacsha256_update(&state, &counter, 1);
    crypto_auth_hmacsha256_final(&state, key);
    sodium_memzero(&state, sizeof state);
    sodium_memzero(prk, sizeof prk);
}

void Seal(const unsigned char (&key)[KeySize], const unsigned char (&nonce)[NonceSize],
    std::span<const unsigned char> plain, unsigned char* sealed)
{
    unsigned long long length = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(
        sealed, &length, plain.data(), plain.size(), nullptr, 0, nullptr, nonce, key);
}

bool Open(const unsigned char (&key)[KeySize], const unsigned char (&nonce)[NonceSize],
    std::span<const unsigned char> sealed, unsigned char* plain)
{
    if (sealed.size() < TagSize)
        return false;
    unsigned long long length = 0;
    return crypto_aead_chacha20poly1305_ietf_decrypt(
               plain, &length, nullptr, sealed.data(), sealed.size(), nullptr, 0, nonce, key) == 0;
}

bool SameBytes(std::span<const unsigned char> a, std::span<const unsigned char> b)
{
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64(std::span<const unsigned char> bytes)
{
    const int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> FromBase64(std::string_view text, std::size_t size)
{
    // Unpadded base64 of `size` bytes has exactly this many characters; the
    // length check also refuses a trailing "=", which libsodium's unpadded
    // variant would otherwise leave unread.
    if (text.size() != (size * 4 + 2) / 3 || !OnlyBase64Alphabet(text, false))
        return std::nullopt;
    std::string bytes(size, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // libsodium refuses characters outside the alphabet and non-zero unused
    // bits, the two ways base64 can be non-canonical.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
            nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        length != size || end != text.data() + text.size()) {
        sodium_memzero(bytes.data(), bytes.size());
        return std::nullopt;
    }
    return bytes;
}

bool AppendPaddedBase64(std::string_view line, std::string& bytes)
{
    if (line.empty() || line.size() % 4 != 0 || !OnlyBase64Alphabet(line, true))
        return false;
    const std::size_t before = bytes.size();
    bytes.resize(before + line.size() / 4 * 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data() + before), bytes.size() - before, line.data(),
            line.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != line.data() + line.size()) {
        bytes.resize(before);
        return false;
    }
    bytes.resize(before + length);
    return true;
}

} // namespace AgeCrypto
