#include "coded_file.h"

#include "cp1251.h"
#include "file_io.h"
#include "file_names.h"
#include "keystream.h"
#include "main_window_ops.h"
#include "shared_state.h"
#include "texts.h"
#include "wipe.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using Buffer = std::unique_ptr<unsigned char[]>;

constexpr std::size_t FieldSize = 4;

unsigned char NextKeyStreamByte()
{
    return static_cast<unsigned char>(NextKeyByte());
}

void Fail(MainWindowOps& window, const std::string& message)
{
    window.ShowError(message);
    window.SetResultLine(std::string(Texts::Error));
}

// Writes one length field and the enciphered bytes it counts.
bool WriteField(AtomicOutputFile& out, std::string_view bytes, unsigned char* buffer)
{
    if (bytes.size() > static_cast<std::size_t>(BlockSize))
        throw std::length_error("a container field longer than the work buffer");
    auto length = static_cast<std::uint32_t>(bytes.size()) ^ NextKeyStreamByte();
    unsigned char field[FieldSize] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    std::copy(bytes.begin(), bytes.end(), buffer);
    XorKeyStream(buffer, bytes.size());
    return out.WriteAll(field, FieldSize) && out.WriteAll(buffer, bytes.size());
}

// Reads one length field and deciphers the bytes it counts. Nothing when the
// file ends inside the field or its length is outside 0..BlockSize.
std::optional<std::string> ReadField(File& in, unsigned char* buffer)
{
    unsigned char field[FieldSize];
    if (in.Read(field, FieldSize) != FieldSize)
        return std::nullopt;
    std::uint32_t raw = field[0] | field[1] << 8 | field[2] << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    auto length = static_cast<std::int32_t>(raw ^ NextKeyStreamByte());
    if (length < 0 || length > BlockSize)
        return std::nullopt;
    if (in.Read(buffer, static_cast<std::size_t>(length)) != length)
        return std::nullopt;
    XorKeyStream(buffer, static_cast<std::size_t>(length));
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// Creates the destination beside the chosen path; reports and returns nothing
// when that fails or the path names the source itself.
std::optional<AtomicOutputFile> CreateDestination(MainWindowOps& window, const File& source,
                                                  const std::string& path)
{
    if (IdentityOf(path) == source.Identity()) {
        Fail(window, Texts::DestinationIsSource(path));
        return std::nullopt;
    }
    auto out = AtomicOutputFile::Create(path);
    if (!out)
        Fail(window, Texts::CannotOpenForWriting(path));
    return out;
}

enum class CopyOutcome { Complete, ReadFailed, WriteFailed };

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
        window.StepProgress();
        window.YieldToWindowSystem();
    }
    // A source that grew since it was measured is not complete in the output.
    if (done != expected || in.Read(buffer, 1) != 0)
        return CopyOutcome::ReadFailed;
    return CopyOutcome::Complete;
}

// Runs the payload and puts the destination in place; true when the whole
// output is on storage under its name.
bool FinishOutput(MainWindowOps& window, File& in, AtomicOutputFile out, unsigned char* buffer,
                  const std::string& sourcePath, const std::string& destinationPath, std::int64_t sourceSize,
                  std::int64_t payloadSize, std::int64_t outputSize)
{
    switch (CopyPayload(window, in, out, buffer, sourceSize, payloadSize)) {
    case CopyOutcome::ReadFailed:
        Fail(window, Texts::ReadFailed(sourcePath));
        return false;
    case CopyOutcome::WriteFailed:
        Fail(window, Texts::WriteFailed(destinationPath));
        return false;
    case CopyOutcome::Complete:
        break;
    }
    if (out.Size() != outputSize || !out.Commit()) {
        Fail(window, Texts::WriteFailed(destinationPath));
        return false;
    }
    in.Close();
    window.SetResultLine(std::string(Texts::Done));
    window.SetProgressPosition(0);
    return true;
}

void Encrypt(MainWindowOps& window, File source, const std::string& sourcePath, unsigned char* buffer)
{
    const std::int64_t size = source.Size();
    window.SetStatusLine(Texts::EncryptingStatus(sourcePath, size));
    window.SetResultLine("");

    if (window.DefaultNameChecked())
        window.SetSaveFileName(SaveDialogId::SaveDialog1, CodedFileNameFor(window.EncryptSourceFileName()));
    auto destinationPath = window.RunSaveDialog(SaveDialogId::SaveDialog1);
    if (!destinationPath)
        return;
    auto out = CreateDestination(window, source, *destinationPath);
    if (!out)
        return;

    const std::string storedName = EncodeStoredName(Texts::FileNameOf(sourcePath));
    const auto headerSize = static_cast<std::int64_t>(2 * FieldSize + Password.size() + storedName.size());
    if (!out->Reserve(headerSize + size) || !WriteField(*out, Password, buffer) ||
        !WriteField(*out, storedName, buffer)) {
        Fail(window, Texts::WriteFailed(*destinationPath));
        return;
    }
    if (!FinishOutput(window, source, std::move(*out), buffer, sourcePath, *destinationPath, size, size,
                      headerSize + size))
        return;

    if (!window.DeleteSourceChecked())
        return;
    if (!window.NoDeleteConfirmChecked() && !window.AskYesNo(Texts::ConfirmWipe(sourcePath)))
        return;
    WipeFile(window, sourcePath);
}

void Decrypt(MainWindowOps& window, File source, const std::string& sourcePath, unsigned char* buffer)
{
    const std::int64_t size = source.Size();
    window.SetStatusLine(Texts::DecryptingStatus(sourcePath, size));
    window.SetResultLine("");

    auto password = ReadField(source, buffer);
    if (!password || *password != Password) {
        source.Close();
        Fail(window, std::string(Texts::WrongPassword));
        return;
    }
    auto storedName = ReadField(source, buffer);
    if (!storedName) {
        source.Close();
        Fail(window, Texts::DamagedContainer(sourcePath));
        return;
    }

    window.SetSaveFileName(SaveDialogId::SaveDialog2, PlainStoredName(DecodeStoredName(*storedName), sourcePath));
    auto destinationPath = window.RunSaveDialog(SaveDialogId::SaveDialog2);
    if (!destinationPath)
        return;
    auto out = CreateDestination(window, source, *destinationPath);
    if (!out)
        return;

    const auto payloadSize = size - static_cast<std::int64_t>(2 * FieldSize + password->size() + storedName->size());
    if (!out->Reserve(payloadSize)) {
        Fail(window, Texts::WriteFailed(*destinationPath));
        return;
    }
    FinishOutput(window, source, std::move(*out), buffer, sourcePath, *destinationPath, size, payloadSize,
                 payloadSize);
}

} // namespace

void ProcessFile(MainWindowOps& window, const std::string& sourcePath)
{
    auto source = File::OpenForReading(sourcePath);
    if (!source || source->Size() < 0) {
        window.ShowError(Texts::CannotOpenForReading(sourcePath));
        return;
    }
    Buffer buffer(new unsigned char[BlockSize]);
    if (DecryptMode)
        Decrypt(window, std::move(*source), sourcePath, buffer.get());
    else
        Encrypt(window, std::move(*source), sourcePath, buffer.get());
}
