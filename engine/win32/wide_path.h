#pragma once

#include <optional>
#include <string>
#include <string_view>

// The engine's paths are UTF-8; the Win32 calls take UTF-16. These convert
// at that boundary.

// The UTF-16 form of UTF-8 text; nothing, with ERROR_NO_UNICODE_TRANSLATION
// in `error`, when the text is not valid UTF-8.
std::optional<std::wstring> WideFrom(std::string_view utf8, int& error);

// The path the Win32 file calls are given: relative parts, "." and ".."
// resolved as the system resolves them (GetFullPathNameW), in the \\?\ form
// that lifts the limit of 260 characters (\\?\UNC\ for a network share).
// Paths already in that form, and device paths (\\.\), stay as they are.
std::optional<std::wstring> SystemPath(const std::string& utf8, int& error);

// The folder part of a \\?\ path (without the last separator) and its last
// component.
std::wstring FolderPart(const std::wstring& path);
std::wstring NamePart(const std::wstring& path);

// The NT form of a \\?\ path, \??\C:\..., which FileRenameInfo takes.
std::wstring NtPathOf(const std::wstring& path);
