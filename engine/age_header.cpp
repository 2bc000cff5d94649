#include "age_header.h"

#include "age_primitives.h"

#include <optional>
#include <span>
#include <vector>

namespace {

constexpr std::size_t BodyColumns = 64;

std::span<const unsigned char> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

bool IsBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool AllBase64(std::string_view text)
{
    for (char c : text) {
        if (!IsBase64Character(c))
            return false;
    }
    return true;
}

// An argument of a stanza: one or more visible ASCII characters.
bool IsArgument(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

// Walks the header line by line. A line is the text up to its line feed,
// which must be there.
class Lines {
public:
    explicit Lines(std::string_view bytes) : bytes_(bytes) {}
    // The next line without its line feed; false when the bytes end first.
    bool Next(std::string_view& line)
    {
        const std::size_t end = bytes_.find('\n', at_);
        if (end == std::string_view::npos)
            return false;
        line = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    std::size_t At() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        parts.push_back(text.substr(start, space == std::string_view::npos ? text.npos : space - start));
        if (space == std::string_view::npos)
            return parts;
        start = space + 1;
    }
}

// "^[1-9][0-9]*$" as a number, or -1 for any other text. A number too large
// for an int comes out as MaxWorkFactor + 1: refused for its size.
int WorkFactorOf(std::string_view text)
{
    if (text.empty() || text[0] < '1' || text[0] > '9')
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value > MaxWorkFactor ? value : value * 10 + (c - '0');
    }
    return value > MaxWorkFactor ? MaxWorkFactor + 1 : value;
}

// A stanza's body lines: full lines of 64 columns, then one shorter line,
// which may be empty. Nothing when the bytes end first; `malformed` when a
// line is longer or not base64.
bool ReadBody(Lines& lines, std::string& body, bool& malformed)
{
    std::string_view line;
    for (;;) {
        if (!lines.Next(line))
            return false;
        if (line.size() > BodyColumns || !AllBase64(line)) {
            malformed = true;
            return true;
        }
        body += line;
        if (line.size() < BodyColumns)
            return true;
    }
}

} // namespace

AgeKind AgeKindOf(std::string_view start)
{
    if (start.starts_with("age-encryption.org/"))
        return AgeKind::Binary;
    const std::size_t text = start.find_first_not_of(" \t\r\n");
    if (text != std::string_view::npos && start.substr(text).starts_with(AgeArmorBegin))
        return AgeKind::Armored;
    return AgeKind::NotAge;
}

AgeHeader ParseAgeHeader(std::string_view bytes)
{
    AgeHeader header;
    Lines lines(bytes);
    std::string_view line;
    if (!lines.Next(line)) {
        // A first line that cannot become the version line is no age v1 file,
        // however much more is read.
        header.outcome = AgeVersionLine.starts_with(bytes.substr(0, AgeVersionLine.size())) ? AgeHeader::Incomplete
                                                                                            : AgeHeader::UnknownVersion;
        return header;
    }
    if (line != AgeVersionLine) {
        // A version line ending in CRLF is a v1 header mangled in transit.
        header.outcome = line == std::string(AgeVersionLine) + '\r' ? AgeHeader::Malformed : AgeHeader::UnknownVersion;
        return header;
    }

    int stanzas = 0;
    bool scrypt = false;
    bool malformed = false;
    for (;;) {
        const std::size_t lineStart = lines.At();
        if (!lines.Next(line))
            return header; // Incomplete
        if (line.starts_with("---")) {
            // "--- " and the MAC, 43 characters, and nothing else.
            const std::string_view encoded = line.substr(3);
            std::optional<std::string> mac;
            if (encoded.starts_with(' '))
                mac = AgeCrypto::FromBase64(encoded.substr(1), AgeCrypto::MacSize);
            if (!mac || stanzas == 0 || malformed) {
                header.outcome = AgeHeader::Malformed;
                return header;
            }
            header.mac = std::move(*mac);
            header.macCovers = lineStart + 3;
            header.size = lines.At();
            if (stanzas != 1 || !scrypt)
                header.outcome = AgeHeader::NotPassphrase;
            else if (header.workFactor > MaxWorkFactor)
                header.outcome = AgeHeader::WorkFactorTooHigh;
            else
                header.outcome = AgeHeader::Complete;
            return header;
        }
        if (!line.starts_with("-> ")) {
            header.outcome = AgeHeader::Malformed;
            return header;
        }
        ++stanzas;
        const std::vector<std::string_view> arguments = Split(line.substr(3));
        for (std::string_view argument : arguments)
            malformed = malformed || !IsArgument(argument);
        std::string body;
        if (!ReadBody(lines, body, malformed))
            return header; // Incomplete
        if (malformed || arguments.front() != "scrypt")
            continue;
        // The scrypt stanza: exactly a salt of 16 bytes, a work factor
        // written as a plain decimal number, and a body of 32 bytes.
        scrypt = true;
        std::optional<std::string> salt;
        std::optional<std::string> sealed;
        if (arguments.size() == 3) {
            salt = AgeCrypto::FromBase64(arguments[1], 16);
            header.workFactor = WorkFactorOf(arguments[2]);
            sealed = AgeCrypto::FromBase64(body, AgeCrypto::FileKeySize + AgeCrypto::TagSize);
        }
        if (!salt || !sealed || header.workFactor < 1) {
            malformed = true;
            continue;
        }
        header.salt = std::move(*salt);
        header.sealedFileKey = std::move(*sealed);
    }
}

std::string AgeHeaderBeforeMac(std::string_view salt, int workFactor, std::string_view sealedFileKey)
{
    // A 32-byte body is 43 characters: a single, final line.
    return std::string(AgeVersionLine) + "\n-> scrypt " + AgeCrypto::Base64(BytesOf(salt)) + ' ' +
           std::to_string(workFactor) + '\n' + AgeCrypto::Base64(BytesOf(sealedFileKey)) + "\n---";
}

std::string AgeHeaderWithMac(std::string_view beforeMac, std::string_view mac)
{
    return std::string(beforeMac) + ' ' + AgeCrypto::Base64(BytesOf(mac)) + '\n';
}
