// The conversions of stored file names. An input is a name, optionally
// followed by a NUL and the path of the container it came from.
//
// Checked for every input:
// - EncodeStoredName then DecodeStoredName gives the name back exactly, for
//   the raw bytes and for what DecodeStoredName makes of them, but a
//   windows-1251 name (IsWindows1251Name), which is stored as its bytes and
//   comes back as their UTF-8;
// - a name made only of windows-1251 characters, none of them "&", is stored
//   as its bytes, and windows-1251 bytes (but the unassigned 0x98) survive
//   the trip through UTF-8 unchanged;
// - PlainStoredName always gives a usable plain file name, keeps a name that
//   already is one, and shortens one that is too long before its extension.
#include "cp1251.h"
#include "file_names.h"
#include "name_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckRoundTrip(std::string_view name)
{
    std::string stored = EncodeStoredName(name);
    if (IsWindows1251Name(name)) {
        if (DecodeStoredName(stored) != Cp1251ToUtf8(name))
            FuzzFailure("a windows-1251 name does not come back as its UTF-8", name);
        if (name.find('&') == std::string_view::npos && stored != name)
            FuzzFailure("a windows-1251 name is not stored as its bytes", name);
        return;
    }
    if (DecodeStoredName(stored) != name)
        FuzzFailure("DecodeStoredName(EncodeStoredName(name)) differs from the name", name);
}

void CheckConversions(std::string_view name)
{
    if (auto bytes = Utf8ToCp1251(name)) {
        if (Cp1251ToUtf8(*bytes) != name)
            FuzzFailure("windows-1251 bytes do not convert back to the UTF-8 they came from", name);
        // Without "&" there is nothing that could read as an escape.
        if (name.find('&') == std::string_view::npos && EncodeStoredName(name) != *bytes)
            FuzzFailure("a windows-1251 name is not stored as its bytes", name);
    }
    if (name.find('\x98') == std::string_view::npos) {
        auto back = Utf8ToCp1251(Cp1251ToUtf8(name));
        if (!back || *back != name)
            FuzzFailure("windows-1251 bytes do not survive the trip through UTF-8", name);
    }
}

// A name with nothing to remove is offered as it is, or, when it is longer
// than a file system takes, as its start (cut between two characters, so at
// most three bytes short of the limit) followed by its extension.
void CheckPlainNameKept(std::string_view name, std::string_view containerPath)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        HoldsHiddenCharacter(name))
        return;
    std::string offered = PlainStoredName(name, containerPath);
    if (name.size() <= MaxFileNameBytes) {
        if (offered != name)
            FuzzFailure("a plain name was changed before it was offered", name);
        return;
    }
    std::string_view extension;
    auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot != 0 && name.size() - dot <= 64)
        extension = name.substr(dot);
    std::string_view start(offered);
    start.remove_suffix(std::min(start.size(), extension.size()));
    if (!offered.ends_with(extension) || !name.starts_with(start) || offered.size() + 3 < MaxFileNameBytes)
        FuzzFailure("a long name was not shortened before its extension", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view name = input;
    std::string_view containerPath = "/home/user/Документы/архив.coded";
    if (auto nul = input.find('\0'); nul != std::string_view::npos) {
        name = input.substr(0, nul);
        containerPath = input.substr(nul + 1);
        // A real path holds no NUL, and its last part fits the file system.
        auto lastPart = containerPath.substr(containerPath.find_last_of('/') + 1);
        if (containerPath.find('\0') != std::string_view::npos || lastPart.size() > MaxFileNameBytes)
            return 0;
    }

    CheckRoundTrip(name);
    std::string decoded = DecodeStoredName(name);
    CheckRoundTrip(decoded);
    CheckConversions(name);

    CheckPlainName(PlainStoredName(decoded, containerPath));
    CheckPlainName(PlainStoredName(name, containerPath));
    CheckPlainNameKept(name, containerPath);
    return 0;
}
