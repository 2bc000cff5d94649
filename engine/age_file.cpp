#include "age_file.h"

#include "age_primitives.h"
#include "file_names.h"
#include "main_window_ops.h"
#include "run_steps.h"
#include "secure_zero.h"
#include "texts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::size_t SealedChunkSize = ChunkSize + AgeCrypto::TagSize;
constexpr std::size_t PayloadNonceSize = 16;
// More than any passphrase header takes; a longer one holds other stanzas.
constexpr std::size_t MaxHeaderSize = 64 * 1024;
// Enough of a file's start to tell what it is.
constexpr std::size_t KindPrefixSize = 256;

std::span<const unsigned char> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The keys of one run, cleared when it ends, whichever way.
struct Keys {
    unsigned char fileKey[AgeCrypto::FileKeySize];
    unsigned char wrapKey[AgeCrypto::KeySize];
    unsigned char headerKey[AgeCrypto::KeySize];
    unsigned char payloadKey[AgeCrypto::KeySize];
    Keys() = default;
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    ~Keys() { SecureZero(this, sizeof *this); }
};

// A sealed chunk with the one byte read beyond it to learn whether it is the
// last, then room for its plaintext (an encryption seals in place); cleared
// before it is freed.
class ChunkBuffer {
public:
    ChunkBuffer() : bytes_(new unsigned char[Size]) {}
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    ~ChunkBuffer() { SecureZero(bytes_.get(), Size); }
    unsigned char* Data() { return bytes_.get(); }
    static constexpr std::size_t SealedPart = SealedChunkSize + 1;
    static constexpr std::size_t Size = SealedPart + ChunkSize;
    unsigned char* Plain() { return bytes_.get() + SealedPart; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
};

// The STREAM nonce of chunk `counter`: 11 bytes of the counter, big-endian,
// then 1 for the last chunk and 0 for the others.
void ChunkNonce(std::uint64_t counter, bool last, unsigned char (&nonce)[AgeCrypto::NonceSize])
{
    std::memset(nonce, 0, sizeof nonce);
    for (int i = 10; i >= 3; --i, counter >>= 8)
        nonce[i] = static_cast<unsigned char>(counter);
    nonce[11] = last ? 1 : 0;
}

// The age file's bytes as a stream: straight from the file, or decoded from
// its armor. Bytes read ahead (the start of the payload, read with the
// header) are put back and come first.
class AgeInput {
public:
    enum class Fault { None, Read, Armor };

    virtual ~AgeInput() = default;

    // Up to `size` bytes, fewer only at the end; -1 on a fault.
    std::int64_t Read(unsigned char* buffer, std::size_t size)
    {
        const std::size_t fromPending = std::min(size, pending_.size() - pendingAt_);
        std::memcpy(buffer, pending_.data() + pendingAt_, fromPending);
        pendingAt_ += fromPending;
        if (fromPending == size)
            return static_cast<std::int64_t>(size);
        const std::int64_t more = ReadMore(buffer + fromPending, size - fromPending);
        return more < 0 ? -1 : static_cast<std::int64_t>(fromPending) + more;
    }

    void PutBack(std::string_view bytes)
    {
        pending_.assign(bytes);
        pendingAt_ = 0;
    }

    Fault FaultSeen() const { return fault_; }

protected:
    virtual std::int64_t ReadMore(unsigned char* buffer, std::size_t size) = 0;
    std::int64_t Failed(Fault fault)
    {
        fault_ = fault;
        return -1;
    }
    bool Refused(Fault fault)
    {
        fault_ = fault;
        return false;
    }

private:
    std::string pending_;
    std::size_t pendingAt_ = 0;
    Fault fault_ = Fault::None;
};

class BinaryInput final : public AgeInput {
public:
    explicit BinaryInput(File& file) : file_(file) {}

private:
    std::int64_t ReadMore(unsigned char* buffer, std::size_t size) override
    {
        const std::int64_t n = file_.Read(buffer, size);
        return n < 0 ? Failed(Fault::Read) : n;
    }
    File& file_;
};

// The strict armor of RFC 7468 that age writes: blank space, the BEGIN line,
// lines of 64 characters of padded base64 (the last one may be shorter, and
// only it may end in "="), the END line, blank space. Lines end in LF or
// CRLF. Anything else is a fault.
class ArmoredInput final : public AgeInput {
public:
    explicit ArmoredInput(File& file) : file_(file), raw_(RawSize) {}

private:
    static constexpr std::size_t RawSize = 64 * 1024;
    static constexpr std::size_t LineColumns = 64;
    // A body line with its CR and LF, and a little more to see it is too long.
    static constexpr std::size_t LongestLine = LineColumns + 4;

    enum class State { Before, Body, After };

    std::int64_t ReadMore(unsigned char* buffer, std::size_t size) override
    {
        std::size_t done = 0;
        while (done < size) {
            if (decodedAt_ < decoded_.size()) {
                const std::size_t n = std::min(size - done, decoded_.size() - decodedAt_);
                std::memcpy(buffer + done, decoded_.data() + decodedAt_, n);
                decodedAt_ += n;
                done += n;
                continue;
            }
            if (state_ == State::After)
                break;
            // Ciphertext, like everything the input holds: nothing to clear.
            decoded_.clear();
            decodedAt_ = 0;
            if (!DecodeMore())
                return -1;
        }
        return static_cast<std::int64_t>(done);
    }

    // Fills raw_ so that at least `wanted` bytes are there, unless the file
    // ends first; false on a read error.
    bool Fill(std::size_t wanted)
    {
        if (rawEnd_ - rawAt_ >= wanted || atEnd_)
            return true;
        std::memmove(raw_.data(), raw_.data() + rawAt_, rawEnd_ - rawAt_);
        rawEnd_ -= rawAt_;
        rawAt_ = 0;
        const std::int64_t n = file_.Read(raw_.data() + rawEnd_, RawSize - rawEnd_);
        if (n < 0)
            return false;
        rawEnd_ += static_cast<std::size_t>(n);
        atEnd_ = rawEnd_ < RawSize;
        return true;
    }

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The next line, without its LF or CRLF; the last line of the file may
    // have no line feed. False, with a fault, for a read error or a line too
    // long to be one of the armor's.
    bool NextLine(std::string_view& line, bool& ended)
    {
        if (!Fill(LongestLine))
            return Refused(Fault::Read);
        const std::string_view available(raw_.data() + rawAt_, rawEnd_ - rawAt_);
        std::size_t length = available.find('\n');
        ended = available.empty();
        if (length == std::string_view::npos) {
            if (!atEnd_ || available.size() > LongestLine)
                return Refused(Fault::Armor);
            length = available.size();
            rawAt_ += length;
        } else {
            rawAt_ += length + 1;
        }
        line = available.substr(0, length);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return true;
    }

    // Decodes the next body line, or reads the BEGIN line or what follows
    // the END line. False on a fault.
    bool DecodeMore()
    {
        std::string_view line;
        bool ended = false;
        switch (state_) {
        case State::Before:
            // Blank space first, then the BEGIN line at the start of a line.
            for (;;) {
                if (!Fill(1))
                    return Refused(Fault::Read);
                if (rawAt_ == rawEnd_ || !IsBlank(raw_[rawAt_]))
                    break;
                lineStart_ = raw_[rawAt_] == '\n';
                ++rawAt_;
            }
            if (!NextLine(line, ended))
                return false;
            if (!lineStart_ || line != AgeArmorBegin)
                return Refused(Fault::Armor);
            state_ = State::Body;
            return true;
        case State::Body:
            if (!NextLine(line, ended))
                return false;
            if (ended)
                return Refused(Fault::Armor);
            if (line == AgeArmorEnd) {
                state_ = State::After;
                return RestIsBlank();
            }
            if (lastLineSeen_ || line.size() > LineColumns || line.empty())
                return Refused(Fault::Armor);
            // A short line, or one with padding, must be the last.
            lastLineSeen_ = line.size() < LineColumns || line.ends_with('=');
            if (line.substr(0, line.size() - 2).find('=') != std::string_view::npos ||
                !AgeCrypto::AppendPaddedBase64(line, decoded_))
                return Refused(Fault::Armor);
            return true;
        case State::After: break;
        }
        return true;
    }

    // After the END line only blank space may follow.
    bool RestIsBlank()
    {
        for (;;) {
            if (!Fill(1))
                return Refused(Fault::Read);
            if (rawAt_ == rawEnd_)
                return true;
            if (!IsBlank(raw_[rawAt_]))
                return Refused(Fault::Armor);
            ++rawAt_;
        }
    }

    File& file_;
    std::vector<char> raw_;
    std::size_t rawAt_ = 0;
    std::size_t rawEnd_ = 0;
    bool atEnd_ = false;
    bool lineStart_ = true;
    bool lastLineSeen_ = false;
    State state_ = State::Before;
    std::string decoded_;
    std::size_t decodedAt_ = 0;
};

// Why a decryption stopped; each has its own box.
enum class ChunkOutcome {
    Complete,
    Stopped,
    ReadFailed,
    ArmorFailed,
    Truncated,
    Damaged,
    EmptyLast,
    TrailingData,
    WriteFailed
};

class Decryption {
public:
    Decryption(MainWindowOps& window, AgeInput& in, AtomicOutputFile& out, const Keys& keys)
        : window_(window), in_(in), out_(out), keys_(keys)
    {
    }

    // Reads, opens and writes the chunks in turn. A chunk is the last when
    // nothing follows it, which the one byte read beyond a full chunk tells.
    ChunkOutcome Run()
    {
        unsigned char* const bytes = buffer_.Data();
        unsigned char* const plain = buffer_.Plain();
        std::size_t have = 0;
        for (std::uint64_t counter = 0;; ++counter) {
            const std::int64_t n = in_.Read(bytes + have, ChunkBuffer::SealedPart - have);
            if (n < 0)
                return in_.FaultSeen() == AgeInput::Fault::Armor ? ChunkOutcome::ArmorFailed : ChunkOutcome::ReadFailed;
            have += static_cast<std::size_t>(n);
            const bool last = have <= SealedChunkSize;
            const std::size_t sealed = last ? have : SealedChunkSize;
            // Only a file with nothing in it ends in an empty chunk.
            if (last && counter > 0 && sealed == AgeCrypto::TagSize)
                return ChunkOutcome::EmptyLast;
            unsigned char nonce[AgeCrypto::NonceSize];
            ChunkNonce(counter, last, nonce);
            // Opened out of place: a failed open clears its output, and the
            // sealed chunk is needed again to tell why it failed.
            if (!AgeCrypto::Open(keys_.payloadKey, nonce, {bytes, sealed}, plain))
                return WhyNotOpened(counter, last, sealed);
            if (!out_.WriteAll(plain, sealed - AgeCrypto::TagSize))
                return ChunkOutcome::WriteFailed;
            if (last)
                return ChunkOutcome::Complete;
            bytes[0] = bytes[SealedChunkSize];
            have = 1;
            if (BlockDone(window_))
                return ChunkOutcome::Stopped;
        }
    }

private:
    // A chunk that does not open with its place's nonce: opened with the
    // other flag it tells a cut file (a middle chunk with nothing after it)
    // from one with bytes after its last chunk. Anything else is damage.
    ChunkOutcome WhyNotOpened(std::uint64_t counter, bool last, std::size_t sealed)
    {
        unsigned char nonce[AgeCrypto::NonceSize];
        ChunkNonce(counter, !last, nonce);
        if (sealed == 0)
            return ChunkOutcome::Truncated;
        if (sealed < AgeCrypto::TagSize ||
            !AgeCrypto::Open(keys_.payloadKey, nonce, {buffer_.Data(), sealed}, buffer_.Plain()))
            return ChunkOutcome::Damaged;
        return last ? ChunkOutcome::Truncated : ChunkOutcome::TrailingData;
    }

    MainWindowOps& window_;
    AgeInput& in_;
    AtomicOutputFile& out_;
    const Keys& keys_;
    ChunkBuffer buffer_;
};

std::string FailureText(ChunkOutcome outcome, const std::string& sourcePath)
{
    switch (outcome) {
    case ChunkOutcome::ReadFailed: return Texts::ReadFailed(sourcePath);
    case ChunkOutcome::ArmorFailed: return Texts::AgeArmorDamaged(sourcePath);
    case ChunkOutcome::Truncated: return Texts::AgeTruncated(sourcePath);
    case ChunkOutcome::EmptyLast: return Texts::AgeEmptyLastChunk(sourcePath);
    case ChunkOutcome::TrailingData: return Texts::AgeTrailingData(sourcePath);
    default: return Texts::AgeChunkDamaged(sourcePath);
    }
}

// Reads the header from the start of the input; the bytes read beyond it
// are put back for the payload.
AgeHeader ReadHeader(AgeInput& in, std::string& bytes)
{
    AgeHeader header;
    unsigned char piece[512];
    for (;;) {
        const std::int64_t n = in.Read(piece, sizeof piece);
        if (n < 0) {
            header.outcome = AgeHeader::Incomplete;
            return header;
        }
        bytes.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(n));
        header = ParseAgeHeader(bytes);
        if (header.outcome != AgeHeader::Incomplete || n == 0)
            break;
        // A header this long has other stanzas than a passphrase's.
        if (bytes.size() > MaxHeaderSize) {
            header.outcome = AgeHeader::NotPassphrase;
            break;
        }
    }
    if (header.outcome == AgeHeader::Complete)
        in.PutBack(std::string_view(bytes).substr(header.size));
    return header;
}

std::string HeaderFailureText(const AgeHeader& header, const AgeInput& in, const std::string& path)
{
    if (in.FaultSeen() == AgeInput::Fault::Read)
        return Texts::ReadFailed(path);
    if (in.FaultSeen() == AgeInput::Fault::Armor)
        return Texts::AgeArmorDamaged(path);
    switch (header.outcome) {
    case AgeHeader::UnknownVersion: return Texts::AgeUnknownVersion(path);
    case AgeHeader::NotPassphrase: return Texts::AgeNotPassphrase(path);
    case AgeHeader::WorkFactorTooHigh: return Texts::AgeWorkFactorTooHigh(path, MaxWorkFactor);
    case AgeHeader::Incomplete: return Texts::AgeTruncated(path);
    default: return Texts::AgeHeaderDamaged(path);
    }
}

std::string ScryptSalt(std::string_view salt)
{
    return std::string(AgeScryptLabel) + std::string(salt);
}

// The wrap key from the passphrase, with the status line saying so meanwhile
// (about a second, with the window not answering).
bool DeriveWrapKey(MainWindowOps& window, const std::string& keyStatus, std::string_view passphrase,
    std::string_view salt, int workFactor, Keys& keys)
{
    window.SetStatusLine(keyStatus);
    window.RepaintNow();
    if (!AgeCrypto::Scrypt(passphrase, BytesOf(ScryptSalt(salt)), workFactor, keys.wrapKey)) {
        Fail(window, std::string(Texts::NoMemoryForKey));
        return false;
    }
    return true;
}

int workFactorWritten = WrittenWorkFactor;

} // namespace

void SetAgeWorkFactorWritten(int workFactor)
{
    workFactorWritten = workFactor;
}

std::optional<AgeKind> AgeKindOfFile(File& file)
{
    char start[KindPrefixSize];
    const std::int64_t n = file.Read(start, sizeof start);
    if (n < 0 || !file.Rewind())
        return std::nullopt;
    return AgeKindOf(std::string_view(start, static_cast<std::size_t>(n)));
}

AgeKind AgeKindOfPath(const std::string& path)
{
    int error = 0;
    std::optional<File> file = File::OpenForReading(path, error);
    return file ? AgeKindOfFile(*file).value_or(AgeKind::NotAge) : AgeKind::NotAge;
}

bool HasAgeExtension(std::string_view path)
{
    const std::string name = Texts::FileNameOf(path);
    if (name.size() <= 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == ".age";
}

std::string AgePlainNameFor(std::string_view containerPath)
{
    const std::string name = Texts::FileNameOf(containerPath);
    if (HasAgeExtension(name))
        return name.substr(0, name.size() - 4);
    return name + ".decrypted";
}

std::string AgeFileNameFor(std::string_view sourcePath)
{
    return std::string(sourcePath) + ".age";
}

void EncryptToAgeFile(MainWindowOps& window, File& source, const FileStatus& seen, const std::string& sourcePath,
    const std::string& destinationPath, std::string_view passphrase)
{
    if (!AgeCrypto::Ready()) {
        Fail(window, std::string(Texts::CryptographyUnavailable));
        return;
    }
    auto out = CreateDestination(window, seen, destinationPath);
    if (!out)
        return;

    Keys keys;
    unsigned char salt[16];
    unsigned char payloadNonce[PayloadNonceSize];
    AgeCrypto::RandomBytes(keys.fileKey);
    AgeCrypto::RandomBytes(salt);
    AgeCrypto::RandomBytes(payloadNonce);
    const std::string_view saltText(reinterpret_cast<const char*>(salt), sizeof salt);
    if (!DeriveWrapKey(window, Texts::EncryptingKeyStatus(sourcePath), passphrase, saltText, workFactorWritten, keys))
        return;
    unsigned char sealedKey[AgeCrypto::FileKeySize + AgeCrypto::TagSize];
    const unsigned char zeroNonce[AgeCrypto::NonceSize] = {};
    AgeCrypto::Seal(keys.wrapKey, zeroNonce, keys.fileKey, sealedKey);
    const std::string beforeMac = AgeHeaderBeforeMac(
        saltText, workFactorWritten, std::string_view(reinterpret_cast<const char*>(sealedKey), sizeof sealedKey));
    AgeCrypto::Hkdf(keys.fileKey, {}, "header", keys.headerKey);
    unsigned char mac[AgeCrypto::MacSize];
    AgeCrypto::HmacSha256(keys.headerKey, BytesOf(beforeMac), mac);
    const std::string header =
        AgeHeaderWithMac(beforeMac, std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
    AgeCrypto::Hkdf(keys.fileKey, payloadNonce, "payload", keys.payloadKey);

    const std::int64_t size = seen.size;
    window.SetStatusLine(Texts::EncryptingStatus(sourcePath, size));
    const std::int64_t chunks = std::max<std::int64_t>(1, (size + ChunkSize - 1) / ChunkSize);
    const std::int64_t outputSize = static_cast<std::int64_t>(header.size() + PayloadNonceSize) + size +
                                    chunks * static_cast<std::int64_t>(AgeCrypto::TagSize);
    if (!out->Reserve(outputSize) || !out->WriteAll(header.data(), header.size()) ||
        !out->WriteAll(payloadNonce, sizeof payloadNonce)) {
        FailWriting(window, destinationPath, out->Error());
        return;
    }

    window.SetProgressMax(size / static_cast<std::int64_t>(ChunkSize));
    ChunkBuffer buffer;
    unsigned char* const bytes = buffer.Data();
    std::int64_t done = 0;
    for (std::uint64_t counter = 0;; ++counter) {
        const std::int64_t n = source.Read(bytes, ChunkSize);
        if (n < 0 || (n < static_cast<std::int64_t>(ChunkSize) && done + n != size)) {
            Fail(window, Texts::ReadFailed(sourcePath));
            return;
        }
        done += n;
        const bool last = done >= size;
        unsigned char nonce[AgeCrypto::NonceSize];
        ChunkNonce(counter, last, nonce);
        AgeCrypto::Seal(keys.payloadKey, nonce, {bytes, static_cast<std::size_t>(n)}, bytes);
        if (!out->WriteAll(bytes, static_cast<std::size_t>(n) + AgeCrypto::TagSize)) {
            FailWriting(window, destinationPath, out->Error());
            return;
        }
        if (last)
            break;
        if (BlockDone(window)) {
            ReportStopped(window);
            return;
        }
    }
    // A source that grew since it was measured is not whole in the output.
    if (done != size || source.Read(bytes, 1) != 0) {
        Fail(window, Texts::ReadFailed(sourcePath));
        return;
    }
    if (!SourceUnchangedSinceStart(window, source, seen, sourcePath))
        return;
    if (const std::optional<FileIdentity> output = CommitOutput(window, *out, destinationPath, outputSize))
        WipeSourceIfAsked(window, sourcePath, source, seen, destinationPath, *output);
}

void DecryptAgeFile(MainWindowOps& window, File& source, const FileStatus& seen, const std::string& sourcePath,
    AgeKind kind, std::string_view passphrase)
{
    if (!AgeCrypto::Ready()) {
        Fail(window, std::string(Texts::CryptographyUnavailable));
        return;
    }
    std::unique_ptr<AgeInput> in;
    if (kind == AgeKind::Armored)
        in = std::make_unique<ArmoredInput>(source);
    else
        in = std::make_unique<BinaryInput>(source);

    std::string headerBytes;
    const AgeHeader header = ReadHeader(*in, headerBytes);
    if (header.outcome != AgeHeader::Complete) {
        Fail(window, HeaderFailureText(header, *in, sourcePath));
        return;
    }

    Keys keys;
    if (!DeriveWrapKey(
            window, Texts::DecryptingKeyStatus(sourcePath), passphrase, header.salt, header.workFactor, keys))
        return;
    window.SetStatusLine(Texts::DecryptingStatus(sourcePath, seen.size));
    const unsigned char zeroNonce[AgeCrypto::NonceSize] = {};
    if (!AgeCrypto::Open(keys.wrapKey, zeroNonce, BytesOf(header.sealedFileKey), keys.fileKey)) {
        Fail(window, std::string(Texts::WrongPassword));
        return;
    }
    AgeCrypto::Hkdf(keys.fileKey, {}, "header", keys.headerKey);
    unsigned char mac[AgeCrypto::MacSize];
    AgeCrypto::HmacSha256(keys.headerKey, BytesOf(std::string_view(headerBytes).substr(0, header.macCovers)), mac);
    if (!AgeCrypto::SameBytes(mac, BytesOf(header.mac))) {
        Fail(window, Texts::AgeHeaderChanged(sourcePath));
        return;
    }
    unsigned char payloadNonce[PayloadNonceSize];
    const std::int64_t got = in->Read(payloadNonce, sizeof payloadNonce);
    if (got != static_cast<std::int64_t>(sizeof payloadNonce)) {
        Fail(window, got < 0 ? FailureText(in->FaultSeen() == AgeInput::Fault::Armor ? ChunkOutcome::ArmorFailed
                                                                                     : ChunkOutcome::ReadFailed,
                                   sourcePath)
                             : Texts::AgeTruncated(sourcePath));
        return;
    }
    AgeCrypto::Hkdf(keys.fileKey, payloadNonce, "payload", keys.payloadKey);

    std::optional<DecryptedFile> destination = ChooseDecryptedFile(window, seen, AgePlainNameFor(sourcePath));
    if (!destination)
        return;
    AtomicOutputFile& out = destination->out;
    const std::string& destinationPath = destination->path;

    // The plain size of a binary file follows from its size; an armored
    // one's is only known at its end.
    const std::int64_t payload = seen.size - static_cast<std::int64_t>(header.size + PayloadNonceSize);
    const std::int64_t chunks = (payload + SealedChunkSize - 1) / static_cast<std::int64_t>(SealedChunkSize);
    if (kind == AgeKind::Binary && !out.Reserve(std::max<std::int64_t>(0, payload - chunks * 16))) {
        FailWriting(window, destinationPath, out.Error());
        return;
    }
    window.SetProgressMax(
        (kind == AgeKind::Binary ? payload : payload / 4 * 3) / static_cast<std::int64_t>(SealedChunkSize));

    Decryption decryption(window, *in, out, keys);
    switch (const ChunkOutcome outcome = decryption.Run()) {
    case ChunkOutcome::Complete: break;
    case ChunkOutcome::Stopped: ReportStopped(window); return;
    case ChunkOutcome::WriteFailed: FailWriting(window, destinationPath, out.Error()); return;
    default: Fail(window, FailureText(outcome, sourcePath)); return;
    }
    if (SourceUnchangedSinceStart(window, source, seen, sourcePath))
        CommitOutput(window, out, destinationPath, out.Written());
}
