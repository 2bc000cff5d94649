#include "registry.h"

#include <windows.h>

#include <string>

namespace {

// An open registry key, closed when it goes out of scope.
class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle()
    {
        if (key_)
            RegCloseKey(key_);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;

    HKEY* Receive() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// A path with no empty name in it: not empty, no leading, trailing or
// doubled backslash.
bool ValidKeyPath(QStringView path)
{
    return !path.isEmpty() && !path.startsWith(u'\\') && !path.endsWith(u'\\') && !path.contains(u"\\\\");
}

// The text as the zero-terminated wide string the registry calls take.
std::wstring Wide(QStringView text)
{
    return text.toString().toStdWString();
}

bool OpenKey(QStringView keyPath, REGSAM access, KeyHandle& key)
{
    if (!ValidKeyPath(keyPath))
        return false;
    return RegOpenKeyExW(HKEY_CURRENT_USER, Wide(keyPath).c_str(), 0, access, key.Receive()) == ERROR_SUCCESS;
}

// The text of string data as the registry returned it: in UTF-16 units,
// ending at the first terminator when there is one (a value written by
// another program need not carry it, or may carry more than one).
QString TextOf(const std::wstring& buffer, DWORD byteCount)
{
    const std::wstring::size_type units = byteCount / sizeof(wchar_t);
    std::wstring text = buffer.substr(0, units);
    if (const auto end = text.find(L'\0'); end != std::wstring::npos)
        text.resize(end);
    return QString::fromStdWString(text);
}

} // namespace

bool Registry::OpenOrCreateKey(QStringView keyPath)
{
    if (!ValidKeyPath(keyPath))
        return false;
    KeyHandle key;
    return RegCreateKeyExW(HKEY_CURRENT_USER, Wide(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
               KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, key.Receive(), nullptr) == ERROR_SUCCESS;
}

bool Registry::KeyExists(QStringView keyPath) const
{
    KeyHandle key;
    return OpenKey(keyPath, KEY_QUERY_VALUE, key);
}

std::optional<QString> Registry::ReadString(QStringView keyPath, QStringView name) const
{
    KeyHandle key;
    if (!OpenKey(keyPath, KEY_QUERY_VALUE, key))
        return std::nullopt;
    const std::wstring valueName = Wide(name);
    DWORD type = 0;
    DWORD byteCount = 0;
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &byteCount) != ERROR_SUCCESS)
        return std::nullopt;
    // Another program may make the value longer between the two calls: then
    // the second one fails with the new size, and is made again.
    std::wstring buffer;
    for (;;) {
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return std::nullopt;
        buffer.assign(byteCount / sizeof(wchar_t) + 1, L'\0');
        byteCount = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegQueryValueExW(
            key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &byteCount);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        return TextOf(buffer, byteCount);
    }
}

bool Registry::WriteString(QStringView keyPath, QStringView name, const QString& value)
{
    KeyHandle key;
    if (!OpenKey(keyPath, KEY_SET_VALUE, key))
        return false;
    const std::wstring text = value.toStdWString();
    // The stored data include the terminating zero, as Windows programs
    // expect of a string value.
    const DWORD byteCount = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.Get(), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
               byteCount) == ERROR_SUCCESS;
}
