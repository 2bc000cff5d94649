#pragma once

// Builds age files for tests from their parts, so that each part can be
// made wrong on its own: the chunks' sizes and last-chunk flags, and (by
// editing the text) every line of the header.

#include "age_header.h"
#include "age_primitives.h"

#include <span>
#include <string>
#include <vector>

struct AgeParts {
    std::string plain;
    std::string passphrase = "пароль";
    int workFactor = 10;
    // The plaintext bytes of each chunk, in order; empty: 64 KiB chunks
    // with a shorter last one, or one empty chunk for an empty plaintext.
    std::vector<std::size_t> chunks;
    // The chunk that carries the last-chunk flag; -1: the last.
    int flaggedChunk = -1;
};

inline std::span<const unsigned char> BytesOfText(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

inline std::string BuildAgeFile(const AgeParts& parts)
{
    constexpr std::size_t Chunk = 64 * 1024;
    unsigned char fileKey[AgeCrypto::FileKeySize];
    unsigned char salt[16];
    unsigned char nonce[16];
    AgeCrypto::RandomBytes(fileKey);
    AgeCrypto::RandomBytes(salt);
    AgeCrypto::RandomBytes(nonce);
    const std::string saltText(reinterpret_cast<const char*>(salt), sizeof salt);

    unsigned char wrapKey[AgeCrypto::KeySize];
    AgeCrypto::Scrypt(parts.passphrase, BytesOfText(std::string(AgeScryptLabel) + saltText), parts.workFactor, wrapKey);
    const unsigned char zero[AgeCrypto::NonceSize] = {};
    std::string sealedKey(AgeCrypto::FileKeySize + AgeCrypto::TagSize, '\0');
    AgeCrypto::Seal(wrapKey, zero, fileKey, reinterpret_cast<unsigned char*>(sealedKey.data()));
    const std::string beforeMac = AgeHeaderBeforeMac(saltText, parts.workFactor, sealedKey);
    unsigned char headerKey[AgeCrypto::KeySize];
    AgeCrypto::Hkdf(fileKey, {}, "header", headerKey);
    unsigned char mac[AgeCrypto::MacSize];
    AgeCrypto::HmacSha256(headerKey, BytesOfText(beforeMac), mac);
    std::string file = AgeHeaderWithMac(beforeMac, std::string(reinterpret_cast<const char*>(mac), sizeof mac));
    file.append(reinterpret_cast<const char*>(nonce), sizeof nonce);

    unsigned char payloadKey[AgeCrypto::KeySize];
    AgeCrypto::Hkdf(fileKey, nonce, "payload", payloadKey);
    std::vector<std::size_t> chunks = parts.chunks;
    if (chunks.empty()) {
        for (std::size_t at = 0; at < parts.plain.size() || chunks.empty(); at += Chunk)
            chunks.push_back(std::min(Chunk, parts.plain.size() - std::min(at, parts.plain.size())));
    }
    const int flagged = parts.flaggedChunk < 0 ? static_cast<int>(chunks.size()) - 1 : parts.flaggedChunk;
    std::size_t at = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        unsigned char chunkNonce[AgeCrypto::NonceSize] = {};
        for (int b = 10, counter = static_cast<int>(i); b >= 3; --b, counter >>= 8)
            chunkNonce[b] = static_cast<unsigned char>(counter);
        chunkNonce[11] = static_cast<int>(i) == flagged ? 1 : 0;
        std::string sealed(chunks[i] + AgeCrypto::TagSize, '\0');
        AgeCrypto::Seal(payloadKey, chunkNonce, BytesOfText(std::string_view(parts.plain).substr(at, chunks[i])),
            reinterpret_cast<unsigned char*>(sealed.data()));
        file += sealed;
        at += chunks[i];
    }
    return file;
}

// The file in age's armor: padded base64 in lines of 64 columns.
inline std::string ArmorOf(std::string_view file, std::string_view lineEnd = "\n")
{
    std::string text = std::string(AgeArmorBegin) + std::string(lineEnd);
    for (std::size_t at = 0; at < file.size(); at += 48) {
        const std::string_view piece = file.substr(at, 48);
        std::string line = AgeCrypto::Base64(BytesOfText(piece));
        while (line.size() % 4 != 0)
            line += '=';
        text += line + std::string(lineEnd);
    }
    return text + std::string(AgeArmorEnd) + std::string(lineEnd);
}
