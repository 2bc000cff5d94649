#pragma once

// What the container fuzzers share: a private folder, one decryption run of
// the engine on a given container, and an independent reading of the
// container layout (coded_file.h) to hold the engine's outcome against.

#include "coded_file.h"
#include "fuzz_window.h"
#include "keystream.h"
#include "name_checks.h"
#include "shared_state.h"
#include "texts.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

// The password the committed seed containers were made with: "ключ-42" in
// windows-1251, so that the first field is more than ASCII.
inline const std::string SeedPassword = "\xEA\xEB\xFE\xF7-42";
// The same password as age takes it, in UTF-8: the seeds of age_reader.
inline const std::string AgePassphrase = "ключ-42";

// A folder of its own under TMPDIR (or /tmp), removed when the process ends
// normally. After a crash it stays behind for a look at what was there.
class FuzzFolder {
public:
    FuzzFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ulmavex-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            FuzzFailure("cannot create a temporary folder");
        path_ = pattern;
    }
    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        FuzzFailure("cannot write a file in the temporary folder");
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The container as its layout says it reads with `password`: the stored
// password, the stored name and the plain contents; nothing where a length
// field is out of range or the file ends too early.
struct ReadContainer {
    std::string password;
    std::string name;
    std::string contents;
};

// The little-endian 32-bit length field at bytes[pos].
inline std::uint32_t LengthAt(std::string_view bytes, std::size_t pos)
{
    return static_cast<unsigned char>(bytes[pos]) | static_cast<unsigned char>(bytes[pos + 1]) << 8 |
           static_cast<unsigned char>(bytes[pos + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + 3])) << 24;
}

inline std::optional<std::string> ReferenceField(std::string_view& rest)
{
    if (rest.size() < 4)
        return std::nullopt;
    std::uint32_t length = LengthAt(rest, 0) ^ static_cast<unsigned char>(NextKeyByte());
    if (length > static_cast<std::uint32_t>(BlockSize) || rest.size() - 4 < length)
        return std::nullopt;
    std::string bytes(rest.substr(4, length));
    XorKeyStream(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    rest.remove_prefix(4 + length);
    return bytes;
}

inline std::optional<ReadContainer> ReferenceRead(std::string_view container, std::string_view password)
{
    FoldPassword(password);
    ReadContainer read;
    auto storedPassword = ReferenceField(container);
    if (!storedPassword)
        return std::nullopt;
    read.password = std::move(*storedPassword);
    auto name = ReferenceField(container);
    if (!name)
        return std::nullopt;
    read.name = std::move(*name);
    read.contents.assign(container);
    XorKeyStream(reinterpret_cast<unsigned char*>(read.contents.data()), read.contents.size());
    return read;
}

// Decrypts `container` with `password` through ProcessFile in `folder` and
// checks the outcome against the reference reading: the engine finishes
// exactly when the stored password matches and both fields are whole, writes
// exactly the plain contents, offers a plain file name, and leaves nothing
// behind when it fails.
inline void DecryptAndCheck(const FuzzFolder& folder, std::string_view container, const std::string& password)
{
    const std::string input = folder / "input.coded";
    const std::string output = folder / "output";
    WriteWholeFile(input, container);

    auto expected = ReferenceRead(container, password);
    const bool shouldFinish = expected && expected->password == password;

    Password = password;
    DecryptMode = true;
    FoldPassword(Password);
    FuzzWindow window(output);
    ProcessFile(window, input);

    const bool finished = window.result == Texts::Done;
    if (finished != shouldFinish)
        FuzzFailure(finished ? "a container the layout rejects was decrypted"
                             : "a whole container with the right password was not decrypted");
    if (window.encryptDialogs != 0)
        FuzzFailure("a decryption ran the encryption's save dialog");
    if (expected && expected->password != password && window.saveDialogs != 0)
        FuzzFailure("a save dialog ran although the password is wrong");
    if (window.saveDialogs != 0)
        CheckPlainName(window.offeredName);

    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        auto name = entry.path().filename().string();
        if (name != "input.coded" && !(finished && name == "output"))
            FuzzFailure("a file was left in the destination folder", name);
    }
    if (finished) {
        if (ReadWholeFile(output) != expected->contents)
            FuzzFailure("the decrypted file differs from the container's contents");
        ::unlink(output.c_str());
    }
}
