#include "coded_file.h"

#include "age_file.h"
#include "cp1251.h"
#include "file_io.h"
#include "file_names.h"
#include "keystream.h"
#include "keystream_check.h"
#include "main_window_ops.h"
#include "run_steps.h"
#include "secure_zero.h"
#include "shared_state.h"
#include "texts.h"
#include "wipe.h"

#include <algorithm>
#include <memory>

namespace {

// The run's buffer holds deciphered bytes (the stored password, the name,
// the plaintext of a decryption) and is zeroed before it is freed.
struct ZeroAndDelete {
    void operator()(unsigned char* buffer) const
    {
        SecureZero(buffer, static_cast<std::size_t>(BlockSize));
        delete[] buffer;
    }
};
using Buffer = std::unique_ptr<unsigned char[], ZeroAndDelete>;

constexpr std::size_t FieldSize = 4;

unsigned char NextKeyStreamByte()
{
    return static_cast<unsigned char>(NextKeyByte());
}

// Writes one length field and the enciphered bytes it counts.
bool WriteField(AtomicOutputFile& out, std::string_view bytes, unsigned char* buffer)
{
    // Both fields are bounded before a run starts: the password by the
    // check in ProcessFile, the name by the file system's name length.
    if (bytes.size() > static_cast<std::size_t>(BlockSize))
        return false;
    auto length = static_cast<std::uint32_t>(bytes.size()) ^ NextKeyStreamByte();
    unsigned char field[FieldSize] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    std::copy(bytes.begin(), bytes.end(), buffer);
    XorKeyStream(buffer, bytes.size());
    return out.WriteAll(field, FieldSize) && out.WriteAll(buffer, bytes.size());
}

// The shared password as age takes it: UTF-8, cleared when the run is over.
class Utf8Passphrase {
public:
    Utf8Passphrase() : text_(PasswordIsUtf8 ? Password : Cp1251ToUtf8(Password)) {}
    ~Utf8Passphrase() { SecureClear(text_); }
    Utf8Passphrase(const Utf8Passphrase&) = delete;
    Utf8Passphrase& operator=(const Utf8Passphrase&) = delete;
    std::string_view Text() const { return text_; }

private:
    std::string text_;
};

struct Field {
    enum Outcome { Read, Invalid, ReadError } outcome;
    // The deciphered bytes, in the buffer: valid until the buffer's next use.
    std::string_view bytes;
};

// Reads one length field and deciphers the bytes it counts into the buffer,
// where they stay rather than in a copy that would outlive the run. Invalid
// when the file ends inside the field or its length is outside 0..BlockSize.
Field ReadField(File& in, unsigned char* buffer)
{
    unsigned char field[FieldSize];
    const std::int64_t got = in.Read(field, FieldSize);
    if (got != FieldSize)
        return {got < 0 ? Field::ReadError : Field::Invalid, {}};
    std::uint32_t raw = field[0] | field[1] << 8 | field[2] << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    auto length = static_cast<std::int32_t>(raw ^ NextKeyStreamByte());
    if (length < 0 || length > BlockSize)
        return {Field::Invalid, {}};
    const std::int64_t n = in.Read(buffer, static_cast<std::size_t>(length));
    if (n != length)
        return {n < 0 ? Field::ReadError : Field::Invalid, {}};
    XorKeyStream(buffer, static_cast<std::size_t>(length));
    return {Field::Read, {reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length)}};
}

enum class CopyOutcome { Complete, ReadFailed, WriteFailed, Stopped };

// Streams the rest of the source through the keystream into the destination,
// one block at a time, up to the source's end. `expected` is the number of
// bytes the source must still hold; anything else means it changed or could
// not be read.
CopyOutcome CopyPayload(MainWindowOps& window, File& in, AtomicOutputFile& out, unsigned char* buffer,
    std::int64_t sourceSize, std::int64_t expected)
{
    window.SetProgressMax(sourceSize / BlockSize);
    std::int64_t done = 0;
    while (done < expected) {
        std::int64_t n = in.Read(buffer, static_cast<std::size_t>(BlockSize));
        if (n <= 0)
            return CopyOutcome::ReadFailed;
        XorKeyStream(buffer, static_cast<std::size_t>(n));
        if (!out.WriteAll(buffer, static_cast<std::size_t>(n)))
            return CopyOutcome::WriteFailed;
        done += n;
        if (BlockDone(window))
            return CopyOutcome::Stopped;
    }
    // A source that grew since it was measured is not complete in the output.
    if (done != expected || in.Read(buffer, 1) != 0)
        return CopyOutcome::ReadFailed;
    return CopyOutcome::Complete;
}

// Runs the payload and puts the destination in place; the output's identity
// when the whole of it is on storage under its name.
std::optional<FileIdentity> FinishOutput(MainWindowOps& window, File& in, const FileStatus& seen, AtomicOutputFile out,
    unsigned char* buffer, const std::string& sourcePath, const std::string& destinationPath, std::int64_t sourceSize,
    std::int64_t payloadSize, std::int64_t outputSize)
{
    switch (CopyPayload(window, in, out, buffer, sourceSize, payloadSize)) {
    case CopyOutcome::ReadFailed: Fail(window, Texts::ReadFailed(sourcePath)); return std::nullopt;
    case CopyOutcome::WriteFailed: FailWriting(window, destinationPath, out.Error()); return std::nullopt;
    case CopyOutcome::Stopped:
        // The unfinished output goes with `out`; the source is never wiped.
        ReportStopped(window);
        return std::nullopt;
    case CopyOutcome::Complete: break;
    }
    if (!SourceUnchangedSinceStart(window, in, seen, sourcePath))
        return std::nullopt;
    return CommitOutput(window, out, destinationPath, outputSize);
}

void Encrypt(
    MainWindowOps& window, File& source, const FileStatus& seen, const std::string& sourcePath, unsigned char* buffer)
{
    const std::int64_t size = seen.size;
    window.SetStatusLine(Texts::EncryptingStatus(sourcePath, size));
    window.SetResultLine("");

    if (window.DefaultNameChecked()) {
        const std::string source = window.EncryptSourceFileName();
        window.SetSaveFileName(
            SaveDialogId::SaveDialog1, window.AgeTypeChosen() ? AgeFileNameFor(source) : CodedFileNameFor(source));
    }
    auto destinationPath = window.RunSaveDialog(SaveDialogId::SaveDialog1);
    if (!destinationPath)
        return;
    if (window.AgeTypeChosen() || HasAgeExtension(*destinationPath)) {
        // The folded state is the password's; an age file keeps no trace of it.
        UndoFoldPassword();
        const Utf8Passphrase passphrase;
        EncryptToAgeFile(window, source, seen, sourcePath, *destinationPath, passphrase.Text());
        return;
    }
    auto out = CreateDestination(window, seen, *destinationPath);
    if (!out)
        return;

    const std::string storedName = EncodeStoredName(Texts::FileNameOf(sourcePath));
    const auto headerSize = static_cast<std::int64_t>(2 * FieldSize + Password.size() + storedName.size());
    if (!out->Reserve(headerSize + size) || !WriteField(*out, Password, buffer) ||
        !WriteField(*out, storedName, buffer)) {
        FailWriting(window, *destinationPath, out->Error());
        return;
    }
    const std::optional<FileIdentity> output = FinishOutput(
        window, source, seen, std::move(*out), buffer, sourcePath, *destinationPath, size, size, headerSize + size);
    if (output)
        WipeSourceIfAsked(window, sourcePath, source, seen, *destinationPath, *output);
}

void Decrypt(
    MainWindowOps& window, File& source, const FileStatus& seen, const std::string& sourcePath, unsigned char* buffer)
{
    const std::int64_t size = seen.size;
    window.SetStatusLine(Texts::DecryptingStatus(sourcePath, size));
    window.SetResultLine("");

    const Field password = ReadField(source, buffer);
    if (password.outcome == Field::ReadError) {
        Fail(window, Texts::ReadFailed(sourcePath));
        return;
    }
    if (password.outcome != Field::Read || password.bytes != Password) {
        Fail(window, std::string(Texts::WrongPassword));
        return;
    }
    const Field storedName = ReadField(source, buffer);
    if (storedName.outcome != Field::Read) {
        Fail(window, storedName.outcome == Field::ReadError ? Texts::ReadFailed(sourcePath)
                                                            : Texts::DamagedContainer(sourcePath));
        return;
    }

    std::optional<DecryptedFile> destination =
        ChooseDecryptedFile(window, seen, PlainStoredName(DecodeStoredName(storedName.bytes), sourcePath));
    if (!destination)
        return;
    AtomicOutputFile& out = destination->out;
    const std::string& destinationPath = destination->path;

    const auto payloadSize =
        size - static_cast<std::int64_t>(2 * FieldSize + password.bytes.size() + storedName.bytes.size());
    if (!out.Reserve(payloadSize)) {
        FailWriting(window, destinationPath, out.Error());
        return;
    }
    FinishOutput(
        window, source, seen, std::move(out), buffer, sourcePath, destinationPath, size, payloadSize, payloadSize);
}

bool RefoldAsCp1251()
{
    std::optional<std::string> cp1251 = Utf8ToCp1251(Password);
    SecureClear(Password);
    if (!cp1251)
        return false;
    Password = *cp1251;
    SecureClear(*cp1251);
    PasswordIsUtf8 = false;
    UndoFoldPassword();
    FoldPassword(Password);
    return true;
}

} // namespace

void ProcessFile(MainWindowOps& window, const std::string& sourcePath)
{
    // The dialogs take no more; anything longer came from elsewhere. A
    // character takes up to four bytes of UTF-8.
    if (Password.size() > static_cast<std::size_t>(MaxPasswordLength) * (PasswordIsUtf8 ? 4 : 1)) {
        window.ShowError(Texts::PasswordTooLong(MaxPasswordLength));
        return;
    }
    // The x87 must compute the keystream exactly, or the "container" would
    // not be enciphered at all; the check costs less than a microsecond.
    ExtendedPrecisionScope precision;
    if (!KeystreamSelfCheck()) {
        window.ShowError(std::string(Texts::GeneratorFault));
        return;
    }
    int error = 0;
    auto source = File::OpenForReading(sourcePath, error);
    const auto seen = source ? source->Status() : std::nullopt;
    if (!seen) {
        window.ShowError(OpenFailure(sourcePath, error));
        return;
    }
    if (DecryptMode) {
        const std::optional<AgeKind> kind = AgeKindOfFile(*source);
        if (!kind) {
            Fail(window, Texts::ReadFailed(sourcePath));
            return;
        }
        if (*kind != AgeKind::NotAge) {
            UndoFoldPassword();
            const Utf8Passphrase passphrase;
            DecryptAgeFile(window, *source, *seen, sourcePath, *kind, passphrase.Text());
            return;
        }
        // The password was typed for an age file, which this file no longer
        // is: the container's password is its windows-1251 form.
        if (PasswordIsUtf8 && !RefoldAsCp1251()) {
            Fail(window, std::string(Texts::WrongPassword));
            return;
        }
    }
    Buffer buffer(new unsigned char[BlockSize]);
    if (DecryptMode)
        Decrypt(window, *source, *seen, sourcePath, buffer.get());
    else
        Encrypt(window, *source, *seen, sourcePath, buffer.get());
}
