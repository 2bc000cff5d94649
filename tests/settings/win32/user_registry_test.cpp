// The settings in the user's real registry (Windows). Every test runs with
// HKEY_CURRENT_USER redirected to a fresh key of its own, so the settings of
// the user running the tests are never read or touched.
#include "registry.h"
#include "settings_store.h"

#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

// Readable failure messages for the settings.
void PrintTo(const StoredSettings& s, std::ostream* out)
{
    *out << "{left " << s.left << ", top " << s.top << ", deloriginal " << s.deleteOriginal << ", defname "
         << s.defaultName << ", delask " << s.noDeleteConfirm << ", agetype " << s.ageType << "}";
}

namespace {

const QString ProgramKey = u"Software\\Ulmavex"_s;
const QString OptionsKey = u"Software\\Ulmavex\\Options"_s;

// A value as the registry holds it, read past the class under test.
struct RawValue {
    // Holds the type code next to the bytes, so a test can tell a string from a number or binary
    // value with the same data.
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Gives the bytes of the text as Windows stores strings, two per wchar_t. With terminated set, the
// zero that c_str() guarantees after the text is included: "12" gives 6 bytes, and 4 without it.
std::vector<BYTE> Utf16Bytes(const std::wstring& text, bool terminated)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

// Gives each test an empty HKEY_CURRENT_USER of its own. The Registry class reaches it through the
// redirected predefined key, while the Raw helpers go through root_ directly, so either side can
// check what the other wrote. The redirection holds for the whole process, so tests in one process
// must not overlap.
class UserRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random part of the name keeps test programs that run at the same time out of each
        // other's keys.
        rootPath_ = L"Software\\UlmavexTests\\" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdWString();
        // The key must be created before the redirection, while HKEY_CURRENT_USER still means the
        // user's own branch. If either assertion fails, the test body is skipped but TearDown
        // still runs.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, rootPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &root_, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root_), ERROR_SUCCESS);
    }

    void TearDown() override
    {
        // Lifts the redirection first. The deletions below name paths from the real
        // HKEY_CURRENT_USER and would otherwise search inside the temporary key.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // root_ is still null when SetUp could not create the key.
        if (root_)
            RegCloseKey(root_);
        // Removes the test's key together with everything below it.
        RegDeleteTreeW(HKEY_CURRENT_USER, rootPath_.c_str());
        // RegDeleteKeyW refuses a key that has subkeys, so the common parent stays while another
        // test run still has its key there. The result is ignored for that reason.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\UlmavexTests");
    }

    // Whether the key exists below the redirected HKEY_CURRENT_USER.
    bool RawKeyExists(const wchar_t* path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root_, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // Makes a key, and its missing parents, below the redirected
    // HKEY_CURRENT_USER.
    void RawCreateKey(const wchar_t* path, DWORD options = REG_OPTION_NON_VOLATILE) const
    {
        // RegCreateKeyExW opens the key if it exists already, so calling this twice is harmless. A
        // failed assertion leaves this helper and marks the test as failed, but the caller goes
        // on.
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(root_, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Stores the bytes as given, with a type of the caller's choice, which allows data that
    // WriteString would not produce. The size is counted in bytes, not characters.
    void RawSet(const wchar_t* path, const wchar_t* name, DWORD type, const std::vector<BYTE>& data) const
    {
        RawCreateKey(path);
        ASSERT_EQ(
            RegSetKeyValueW(root_, path, name, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    }

    std::optional<RawValue> RawGet(const wchar_t* path, const wchar_t* name) const
    {
        // Asks twice: the first call passes no buffer and learns the size, the second fetches the
        // data. RRF_RT_ANY accepts values of all types, and RRF_NOEXPAND returns expandable
        // strings with their %NAME% parts untouched.
        RawValue value;
        DWORD size = 0;
        if (RegGetValueW(root_, path, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        value.data.resize(size);
        if (RegGetValueW(root_, path, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, value.data.data(), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        // The second call reports the number of bytes it really delivered, which may be less than
        // the size announced by the first.
        value.data.resize(size);
        return value;
    }

    // The names of the values in the key, as the registry spells them.
    std::vector<std::wstring> RawValueNames(const wchar_t* path) const
    {
        // A missing key gives an empty list, the same as a key without values.
        HKEY key = nullptr;
        std::vector<std::wstring> names;
        if (RegOpenKeyExW(root_, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            // Has to be set again on each pass: it goes in as the buffer's room in characters and
            // comes out as the length of the name without its terminator.
            DWORD length = 256;
            // Running past the last value ends the loop, and so does any other error, such as a
            // name that does not fit into 255 characters and a terminator.
            if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        RegCloseKey(key);
        return names;
    }

    // Both are needed to clean up: the handle serves the Raw helpers and the redirection, the path
    // is what the key is deleted by.
    HKEY root_ = nullptr;
    std::wstring rootPath_;
};

TEST_F(UserRegistryTest, FirstStartGivesDefaultsAndMakesOnlyTheProgramKey)
{
    Registry registry;
    EXPECT_EQ(ReadStoredSettings(registry), StoredSettings{});
    // Seen from both sides: the raw calls prove that the key is really there, and KeyExists has to
    // agree with them.
    EXPECT_TRUE(RawKeyExists(L"Software\\Ulmavex"));
    EXPECT_FALSE(RawKeyExists(L"Software\\Ulmavex\\Options"));
    EXPECT_TRUE(registry.KeyExists(ProgramKey));
    EXPECT_FALSE(registry.KeyExists(OptionsKey));
}

TEST_F(UserRegistryTest, SettingsAreStringValuesUnderOptionsAndReadBack)
{
    // The cases run over the same key without clearing it, so later ones also prove that existing
    // values are replaced.
    const StoredSettings cases[] = {
        {-20, 5, true, false, true, false},
        {0, -1, false, true, false, true},
        {INT_MIN, INT_MAX, false, false, false, false},
        {328, 132, true, true, true, true},
    };
    for (const StoredSettings& written : cases) {
        SCOPED_TRACE(::testing::PrintToString(written));
        Registry registry;
        ASSERT_TRUE(WriteStoredSettings(registry, written));

        // Checks type and bytes of one value; "-20" is expected as 8 bytes, with the terminator.
        // The assertion inside returns from the lambda alone, so the remaining values are still
        // checked when one is missing.
        const auto expectString = [&](const wchar_t* name, const QString& text) {
            const std::optional<RawValue> value = RawGet(L"Software\\Ulmavex\\Options", name);
            ASSERT_TRUE(value);
            EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(value->data, Utf16Bytes(text.toStdWString(), true));
        };
        expectString(L"left", QString::number(written.left));
        expectString(L"top", QString::number(written.top));
        expectString(L"deloriginal", written.deleteOriginal ? u"1"_s : u"0"_s);
        expectString(L"defname", written.defaultName ? u"1"_s : u"0"_s);
        expectString(L"delask", written.noDeleteConfirm ? u"1"_s : u"0"_s);
        expectString(L"agetype", written.ageType ? u"1"_s : u"0"_s);

        Registry again;
        EXPECT_EQ(ReadStoredSettings(again), written);
    }
}

TEST_F(UserRegistryTest, StoredTextsAreConvertedOrFallBack)
{
    // Carries the registry type as well as the text, since plain and expandable strings are both
    // tried.
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::wstring text;
        StoredSettings expected;
    };
    const StoredSettings defaults;
    auto with = [&](auto change) {
        StoredSettings s = defaults;
        change(s);
        return s;
    };
    // Texts that are no number, the empty one included, leave the default in place, while $FF is
    // read as hexadecimal 255. %TOP% stays as it is written and therefore is no number either.
    const Case cases[] = {
        {L"left", REG_SZ, L"abc", defaults},
        {L"left", REG_SZ, L"-20", with([](StoredSettings& s) { s.left = -20; })},
        {L"top", REG_SZ, L"$FF", with([](StoredSettings& s) { s.top = 255; })},
        {L"top", REG_SZ, L"", defaults},
        {L"deloriginal", REG_SZ, L"2", with([](StoredSettings& s) { s.deleteOriginal = true; })},
        {L"defname", REG_SZ, L"yes", defaults},
        {L"DELASK", REG_SZ, L"1", with([](StoredSettings& s) { s.noDeleteConfirm = true; })},
        // An expandable string is a string too; it is taken as stored.
        {L"left", REG_EXPAND_SZ, L"-7", with([](StoredSettings& s) { s.left = -7; })},
        {L"top", REG_EXPAND_SZ, L"%TOP%", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString() + " = \"" +
                     QString::fromStdWString(c.text).toStdString() + "\"");
        // Clears what the case before left behind; otherwise left = -20 would still be set when
        // the $FF case expects the default there. On the first pass there is nothing to delete, so
        // the result is not checked.
        RegDeleteTreeW(root_, L"Software\\Ulmavex");
        RawSet(L"Software\\Ulmavex\\Options", c.name, c.type, Utf16Bytes(c.text, true));
        Registry registry;
        EXPECT_EQ(ReadStoredSettings(registry), c.expected);
    }
}

TEST_F(UserRegistryTest, ValuesOfAnotherTypeGiveTheDefaults)
{
    // A REG_DWORD is stored as the four bytes of the number, so the variable's own memory serves
    // as the data.
    const DWORD twenty = 20;
    const auto* dword = reinterpret_cast<const BYTE*>(&twenty);
    RawSet(L"Software\\Ulmavex\\Options", L"left", REG_DWORD, std::vector<BYTE>(dword, dword + sizeof twenty));
    // These are the very bytes of the string "1", so it is the type alone that must make the
    // reader turn them down.
    RawSet(L"Software\\Ulmavex\\Options", L"deloriginal", REG_BINARY, Utf16Bytes(L"1", true));
    // The length 2 is given because the constructor would otherwise stop at the first zero. With
    // the added terminator the data is 1, 0, 0: a list of one string, ended by the second zero.
    RawSet(L"Software\\Ulmavex\\Options", L"defname", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"1\0", 2), true));
    RawSet(L"Software\\Ulmavex\\Options", L"top", REG_SZ, Utf16Bytes(L"40", true));

    Registry registry;
    // A value of another type reads as if it were absent, not as the text "20"; that is what lets
    // the settings fall back to their defaults.
    EXPECT_EQ(registry.ReadString(OptionsKey, u"left"), std::nullopt);
    StoredSettings expected;
    expected.top = 40;
    EXPECT_EQ(ReadStoredSettings(registry), expected);
}

TEST_F(UserRegistryTest, StringDataAsOtherProgramsLeaveIt)
{
    struct Case {
        const char* what;
        std::vector<BYTE> data;
        std::optional<QString> expected;
    };
    // Four bytes for "12" and one more make 5, which is not a whole number of UTF-16 units. The
    // stray last byte has to be dropped, not read as half a character.
    std::vector<BYTE> oddLength = Utf16Bytes(L"12", false);
    oddLength.push_back(0x33);
    // Stored strings need not end in a zero, and may hold one in the middle, where the text then
    // ends. Empty data gives an empty string, not nullopt, which is kept for a missing value or
    // one of another type. The long case takes 80002 bytes, so a small fixed buffer would not do.
    const Case cases[] = {
        {"terminated", Utf16Bytes(L"123", true), u"123"_s},
        {"without its terminating zero", Utf16Bytes(L"123", false), u"123"_s},
        {"empty with a terminator", Utf16Bytes(L"", true), u""_s},
        {"no data at all", {}, u""_s},
        {"cut after an inner zero", Utf16Bytes(std::wstring{L'1', L'2', L'\0', L'9', L'9'}, true), u"12"_s},
        {"an odd byte at the end", oddLength, u"12"_s},
        {"Cyrillic", Utf16Bytes(L"\u0423\u043b\u044c\u043c\u0430\u0432\u0435\u043a\u0441", true),
            u"\u0423\u043b\u044c\u043c\u0430\u0432\u0435\u043a\u0441"_s},
        {"long", Utf16Bytes(std::wstring(40000, L'7'), true), QString(40000, u'7')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSet(L"Software\\Ulmavex\\Options", L"value", REG_SZ, c.data);
        const Registry registry;
        EXPECT_EQ(registry.ReadString(OptionsKey, u"value"), c.expected);
    }
}

TEST_F(UserRegistryTest, WriteReplacesAValueOfAnyTypeAndKeepsItsSpelling)
{
    const DWORD one = 1;
    const auto* dword = reinterpret_cast<const BYTE*>(&one);
    // Differs in type and in spelling from what is written next, so one write tests both the
    // replacement and the matching of names regardless of case.
    RawSet(L"Software\\Ulmavex\\Options", L"DelOriginal", REG_DWORD, std::vector<BYTE>(dword, dword + sizeof one));

    Registry registry;
    ASSERT_TRUE(registry.WriteString(OptionsKey, u"deloriginal", u"0"_s));
    const std::optional<RawValue> value = RawGet(L"Software\\Ulmavex\\Options", L"deloriginal");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    // Exactly one name may be left, still in its first spelling: a second entry would mean that
    // the write had added a value beside the old one.
    EXPECT_EQ(RawValueNames(L"Software\\Ulmavex\\Options"), std::vector<std::wstring>{L"DelOriginal"});
    EXPECT_EQ(registry.ReadString(u"SOFTWARE\\ulmavex\\OPTIONS", u"DELORIGINAL"), u"0"_s);
}

TEST_F(UserRegistryTest, UnnamedValueAndCyrillicNames)
{
    Registry registry;
    const QString key = u"Software\\\u0423\u043b\u044c\u043c\u0430\u0432\u0435\u043a\u0441"_s;
    ASSERT_TRUE(registry.OpenOrCreateKey(key));
    // An empty name stands for the key's unnamed value, which the registry editor shows as the
    // default one.
    ASSERT_TRUE(registry.WriteString(key, u"", u"\u0434\u0430"_s));
    ASSERT_TRUE(registry.WriteString(key, u"\u0438\u043c\u044f", u"x"_s));
    EXPECT_EQ(registry.ReadString(key, u""), u"\u0434\u0430"_s);
    // Names are matched without regard to case for Cyrillic letters too, not just for ASCII.
    EXPECT_EQ(registry.ReadString(key, u"\u0418\u041c\u042f"), u"x"_s);
    EXPECT_TRUE(RawKeyExists(L"Software\\\u0423\u043b\u044c\u043c\u0430\u0432\u0435\u043a\u0441"));
}

TEST_F(UserRegistryTest, InvalidPathsAndMissingKeysChangeNothing)
{
    Registry registry;
    // An empty path, a backslash at the start, one at the end and a doubled one: each has an empty
    // part, and all four operations must refuse it.
    for (const QString& path : {u""_s, u"\\Software"_s, u"Software\\"_s, u"Software\\\\Ulmavex"_s}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(registry.OpenOrCreateKey(path));
        EXPECT_FALSE(registry.KeyExists(path));
        EXPECT_FALSE(registry.WriteString(path, u"left", u"1"_s));
        EXPECT_EQ(registry.ReadString(path, u"left"), std::nullopt);
    }
    // Not even the valid first part of a refused path may have been created. This also shows that
    // constructing a Registry makes no key.
    EXPECT_FALSE(RawKeyExists(L"Software"));

    // This path is valid but its key does not exist. WriteString does not create it, so callers
    // have to call OpenOrCreateKey first.
    EXPECT_FALSE(registry.WriteString(OptionsKey, u"left", u"1"_s));
    EXPECT_EQ(registry.ReadString(OptionsKey, u"left"), std::nullopt);
    EXPECT_FALSE(RawKeyExists(L"Software\\Ulmavex"));
}

TEST_F(UserRegistryTest, RefusedKeyGivesDefaultsAndFailsQuietly)
{
    // Below a volatile key the registry makes no lasting key: Options
    // cannot be created, as when the user may not write the program's key.
    RawCreateKey(L"Software");
    // The program's key itself exists and can be opened, so the failure arises one level down,
    // when Options is to be created.
    RawCreateKey(L"Software\\Ulmavex", REG_OPTION_VOLATILE);
    Registry registry;
    EXPECT_NO_THROW({
        EXPECT_EQ(ReadStoredSettings(registry), StoredSettings{});
        EXPECT_FALSE(WriteStoredSettings(registry, StoredSettings{-5, 7, true, true, true}));
    });
    // The refused write must not leave a partly made key behind.
    EXPECT_FALSE(RawKeyExists(L"Software\\Ulmavex\\Options"));
}

TEST_F(UserRegistryTest, CheckedFlagIsWrittenBackAsOne)
{
    // Stored by raw call, as a value left by something other than WriteStoredSettings, which
    // writes flags as 0 or 1.
    RawSet(L"Software\\Ulmavex\\Options", L"deloriginal", REG_SZ, Utf16Bytes(L"2", true));
    Registry registry;
    const StoredSettings settings = ReadStoredSettings(registry);
    ASSERT_TRUE(settings.deleteOriginal);
    // The 2 was reduced to true on reading, so writing the same settings back turns it into 1.
    ASSERT_TRUE(WriteStoredSettings(registry, settings));
    EXPECT_EQ(registry.ReadString(OptionsKey, u"deloriginal"), u"1"_s);
}

} // namespace
