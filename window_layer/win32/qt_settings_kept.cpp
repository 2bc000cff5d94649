#include "qt_settings_kept.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// QFileDialog's settings: QSettings(UserScope, "QtProject") with no
// application name keeps them under OrganizationDefaults, in FileDialog.
const wchar_t* const QtProjectKey = L"Software\\QtProject";
const wchar_t* const DefaultsKey = L"Software\\QtProject\\OrganizationDefaults";
const wchar_t* const FileDialogKey = L"Software\\QtProject\\OrganizationDefaults\\FileDialog";

struct RegistryValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

bool KeyExists(const wchar_t* path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// The values of the key, or nothing when it is not there.
std::optional<std::vector<RegistryValue>> ValuesOf(const wchar_t* path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    std::vector<RegistryValue> values;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
            &longestData, nullptr, nullptr) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < count; ++i) {
            RegistryValue value;
            value.name.resize(longestName + 1);
            value.data.resize(longestData);
            DWORD nameLength = longestName + 1;
            DWORD dataLength = longestData;
            if (::RegEnumValueW(key, i, value.name.data(), &nameLength, nullptr, &value.type, value.data.data(),
                    &dataLength) != ERROR_SUCCESS)
                continue;
            value.name.resize(nameLength);
            value.data.resize(dataLength);
            values.push_back(std::move(value));
        }
    }
    ::RegCloseKey(key);
    return values;
}

void WriteValues(const wchar_t* path, const std::vector<RegistryValue>& values)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const RegistryValue& value : values)
        ::RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
    ::RegCloseKey(key);
}

} // namespace

struct QtSettingsKept::Saved {
    bool qtProjectExisted = false;
    bool defaultsExisted = false;
    std::optional<std::vector<RegistryValue>> fileDialog;
};

QtSettingsKept::QtSettingsKept()
    : saved_(std::make_unique<Saved>(Saved{KeyExists(QtProjectKey), KeyExists(DefaultsKey), ValuesOf(FileDialogKey)}))
{
}

// The calls' results are not looked at: the dialog has just written these
// keys, so the user can change them, and a key that is not there needs no
// removing.
QtSettingsKept::~QtSettingsKept()
{
    // The narrowest key the dialog made goes with everything in it.
    if (!saved_->qtProjectExisted) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, QtProjectKey);
        return;
    }
    if (!saved_->defaultsExisted) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, DefaultsKey);
        return;
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, FileDialogKey);
    if (saved_->fileDialog)
        WriteValues(FileDialogKey, *saved_->fileDialog);
}
