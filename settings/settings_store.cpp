/*
 * Carries the main window's position and option flags between StoredSettings and string values
 * under one registry key. Numbers and flags share the same helpers: both are stored as decimal
 * text, and both are read back through RegistryTextToInt. WriteString is called only after the
 * options key has been opened or made, while reading copes without that key.
 */
#include "settings_store.h"

#include "registry.h"
#include "registry_number.h"

#include <QString>

namespace {

constexpr QStringView SoftwareKey = u"Software";
constexpr QStringView ProgramKey = u"Software\\Ulmavex";
constexpr QStringView OptionsKey = u"Software\\Ulmavex\\Options";

// The program's key is opened (and made) one level at a time, as under
// HKEY_CURRENT_USER. A failure here is not fatal for reading: the values are
// simply not there, and the defaults stay.
bool OpenProgramKey(Registry& registry)
{
    return registry.OpenOrCreateKey(SoftwareKey) && registry.OpenOrCreateKey(ProgramKey);
}

// Nothing stands for a missing value and for text that does not convert alike: "$10" gives 16, but
// "12 " with its trailing space gives nothing.
std::optional<int> ReadNumber(const Registry& registry, QStringView name)
{
    const std::optional<QString> text = registry.ReadString(OptionsKey, name);
    if (!text)
        return std::nullopt;
    // Kept in a variable because the string_view below only points into these bytes.
    const QByteArray utf8 = text->toUtf8();
    return RegistryTextToInt(std::string_view(utf8.constData(), utf8.size()));
}

int ReadNumber(const Registry& registry, QStringView name, int fallback)
{
    return ReadNumber(registry, name).value_or(fallback);
}

// A missing or unreadable value counts as 0, so the flag is false whatever default StoredSettings
// declares; "-1" reads as true.
bool ReadFlag(const Registry& registry, QStringView name)
{
    return ReadNumber(registry, name, 0) != 0;
}

bool WriteNumber(Registry& registry, QStringView name, int number)
{
    return registry.WriteString(OptionsKey, name, QString::number(number));
}

bool WriteFlag(Registry& registry, QStringView name, bool flag)
{
    return registry.WriteString(OptionsKey, name, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

StoredSettings ReadStoredSettings(Registry& registry)
{
    OpenProgramKey(registry);

    const StoredSettings defaults;
    StoredSettings settings;
    settings.left = ReadNumber(registry, u"left", defaults.left);
    settings.top = ReadNumber(registry, u"top", defaults.top);
    settings.deleteOriginal = ReadFlag(registry, u"deloriginal");
    settings.defaultName = ReadFlag(registry, u"defname");
    settings.noDeleteConfirm = ReadFlag(registry, u"delask");
    settings.ageType = ReadFlag(registry, u"agetype");
    return settings;
}

bool PositionStored(const Registry& registry)
{
    // Tests whether each number is there, not its value: a stored 0 counts.
    return ReadNumber(registry, u"left") && ReadNumber(registry, u"top");
}

// Nothing here undoes earlier writes when a later one fails.
bool WriteStoredSettings(Registry& registry, const StoredSettings& settings)
{
    // Stops at the first failure: the rest would fail the same way.
    return OpenProgramKey(registry) && registry.OpenOrCreateKey(OptionsKey) &&
           WriteNumber(registry, u"left", settings.left) && WriteNumber(registry, u"top", settings.top) &&
           WriteFlag(registry, u"deloriginal", settings.deleteOriginal) &&
           WriteFlag(registry, u"defname", settings.defaultName) &&
           WriteFlag(registry, u"delask", settings.noDeleteConfirm) &&
           WriteFlag(registry, u"agetype", settings.ageType);
}
