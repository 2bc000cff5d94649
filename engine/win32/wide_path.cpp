/*
 * Turns UTF-8 paths into the UTF-16 forms Win32 calls take, and splits or rewrites the result.
 * SystemPath converts through WideFrom, then makes the path absolute and prefixes it. FolderPart,
 * NamePart and NtPathOf work on such a finished path by text alone, without asking the system.
 */
#include "wide_path.h"

#include <algorithm>
#include <windows.h>

namespace {

constexpr std::wstring_view VerbatimPrefix = L"\\\\?\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";
constexpr std::wstring_view UncPrefix = L"\\\\";
constexpr std::wstring_view UncVerbatimPrefix = L"\\\\?\\UNC\\";

} // namespace

std::optional<std::wstring> WideFrom(std::string_view utf8, int& error)
{
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here and leaves
    // `error` untouched.
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) {
        error = static_cast<int>(::GetLastError());
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::wstring> SystemPath(const std::string& utf8, int& error)
{
    auto wide = WideFrom(utf8, error);
    if (!wide)
        return std::nullopt;
    if (wide->empty()) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    if (wide->starts_with(VerbatimPrefix))
        return wide;
    // The size call counts the terminating NUL, the second call does not, so success gives a
    // length below `needed`.
    const DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        error = static_cast<int>(::GetLastError());
        return std::nullopt;
    }
    full.resize(length);
    if (full.starts_with(DevicePrefix))
        return full;
    // \\server\share\a becomes \\?\UNC\server\share\a.
    if (full.starts_with(UncPrefix))
        return std::wstring(UncVerbatimPrefix) + full.substr(UncPrefix.size());
    return std::wstring(VerbatimPrefix) + full;
}

std::wstring FolderPart(const std::wstring& path)
{
    const auto separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos)
        return {};
    std::wstring folder = path.substr(0, separator);
    // A drive's or a share's root keeps its separator: "\\?\C:" alone
    // would be the volume itself.
    const bool driveRoot = folder.ends_with(L':');
    // For \\?\UNC\server\share\a.txt, "server\share" remains after the prefix: one separator, so
    // it is the root.
    const bool shareRoot = folder.starts_with(UncVerbatimPrefix) &&
                           std::count(folder.begin() + UncVerbatimPrefix.size(), folder.end(), L'\\') == 1;
    return driveRoot || shareRoot ? path.substr(0, separator + 1) : folder;
}

std::wstring NamePart(const std::wstring& path)
{
    const auto separator = path.find_last_of(L'\\');
    // A path ending in a separator gives an empty name.
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring NtPathOf(const std::wstring& path)
{
    if (!path.starts_with(VerbatimPrefix))
        return path;
    return L"\\??\\" + path.substr(VerbatimPrefix.size());
}
