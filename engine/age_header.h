#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text header of an age v1 file protected by a passphrase
// (age-encryption.org/v1), which is all this program writes or reads:
//
//   age-encryption.org/v1
//   -> scrypt <salt: 16 bytes, base64> <log2 of the work factor>
//   <the file key sealed with the scrypt key: 32 bytes, base64>
//   --- <HMAC-SHA-256 of everything up to and including "---": base64>
//
// Lines end in a line feed alone; base64 is the standard alphabet without
// padding, and must be canonical. The binary payload follows at once.

// A work factor above this is refused, as age itself does: 2^22 already takes
// 4 GiB of memory and several seconds.
inline constexpr int MaxWorkFactor = 22;
// What this program writes: age's own default, 256 MiB and about a second.
inline constexpr int WrittenWorkFactor = 18;

inline constexpr std::string_view AgeVersionLine = "age-encryption.org/v1";
inline constexpr std::string_view AgeArmorBegin = "-----BEGIN AGE ENCRYPTED FILE-----";
inline constexpr std::string_view AgeArmorEnd = "-----END AGE ENCRYPTED FILE-----";
inline constexpr std::string_view AgeScryptLabel = "age-encryption.org/v1/scrypt";

// What the start of a file says it is.
enum class AgeKind { NotAge, Binary, Armored };
// Looks only at the first line: "age-encryption.org/" begins a binary age file
// of any version, and the armor's first line (after blank space) an armored
// one.
AgeKind AgeKindOf(std::string_view start);

struct AgeHeader {
    enum Outcome {
        Complete,
        Incomplete,        // the bytes end before the header does
        UnknownVersion,    // "age-encryption.org/" followed by anything but "v1"
        Malformed,         // not the header's grammar, or non-canonical base64
        NotPassphrase,     // well formed, but not one scrypt stanza alone
        WorkFactorTooHigh, // more than MaxWorkFactor
    } outcome = Incomplete;

    std::string salt; // 16 bytes
    int workFactor = 0;
    std::string sealedFileKey; // 32 bytes
    std::string mac;           // 32 bytes
    // The bytes the MAC covers: the header up to and including "---".
    std::size_t macCovers = 0;
    // The header's whole length, its last line feed included.
    std::size_t size = 0;
};

// Reads a header from the start of `bytes`.
AgeHeader ParseAgeHeader(std::string_view bytes);

// The header up to and including "---", for a passphrase stanza.
std::string AgeHeaderBeforeMac(std::string_view salt, int workFactor, std::string_view sealedFileKey);
// The whole header: what AgeHeaderBeforeMac gave, then " " and the MAC.
std::string AgeHeaderWithMac(std::string_view beforeMac, std::string_view mac);
