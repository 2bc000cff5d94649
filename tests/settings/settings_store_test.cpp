/*
 * Checks how StoredSettings travel through a registry kept in a text file: what a first start
 * yields, what is written and in which order, and how odd, mistyped or unreachable values end up
 * as defaults. A test prepares the file through WriteStoredSettings, through single WriteString
 * calls or as raw text, then compares what ReadStoredSettings returns with an expected
 * StoredSettings. The Registry objects of one test share the file named by RegistryFile(), so a
 * value written in one step is still there in the next unless the test removes the file.
 */
#include "settings_store.h"

#include "registry.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "config_home_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

using namespace Qt::StringLiterals;

// Readable failure messages for the settings.
void PrintTo(const StoredSettings& s, std::ostream* out)
{
    *out << "{left " << s.left << ", top " << s.top << ", deloriginal " << s.deleteOriginal << ", defname "
         << s.defaultName << ", delask " << s.noDeleteConfirm << ", agetype " << s.ageType << "}";
}

namespace {

const QString OptionsKey = u"Software\\Ulmavex\\Options"_s;

class SettingsStoreTest : public ConfigHomeTest {
protected:
    // The names of the values in the Options section, in file order.
    QStringList OptionNamesInFileOrder() const
    {
        // Reads the file as plain text, past the Registry class, because the order of the lines
        // cannot be seen through ReadString. A file that cannot be opened gives an empty list,
        // which then fails the comparison in the caller.
        QFile file(RegistryFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QStringList names;
        const qsizetype section = lines.indexOf(u"[Software\\Ulmavex\\Options]"_s);
        // The section ends at the first line that does not begin with a quote. Splitting
        // "left"="328" at its quotes gives an empty field 0 and left as field 1, which is the name
        // taken.
        for (qsizetype i = section + 1; section >= 0 && i < lines.size() && lines[i].startsWith(u'"'); ++i)
            names.append(lines[i].section(u'"', 1, 1));
        return names;
    }
};

TEST_F(SettingsStoreTest, FirstStartGivesDefaultsAndMakesOnlyTheProgramKey)
{
    Registry registry;
    const StoredSettings settings = ReadStoredSettings(registry);
    EXPECT_EQ(settings.left, 328);
    EXPECT_EQ(settings.top, 132);
    EXPECT_FALSE(settings.deleteOriginal);
    EXPECT_FALSE(settings.defaultName);
    EXPECT_FALSE(settings.noDeleteConfirm);

    // A second object does the checking, so the result does not rest on anything the first one
    // holds in memory.
    const Registry reopened;
    EXPECT_TRUE(reopened.KeyExists(u"Software\\Ulmavex"));
    EXPECT_FALSE(reopened.KeyExists(OptionsKey));
}

TEST_F(SettingsStoreTest, WrittenSettingsReadBack)
{
    // The cases cover negative positions and both ends of the int range. Nothing is removed
    // between them, so each write after the first must replace earlier values: the flags set by
    // the third case have to be back at 0 after the fourth.
    const StoredSettings cases[] = {
        {-20, 5, true, false, true, false},
        {0, -1, false, true, false, true},
        {1920, 1080, true, true, true, true},
        {INT_MIN, INT_MAX, false, false, false, false},
        {328, 132, false, false, false, false},
    };
    for (const StoredSettings& written : cases) {
        SCOPED_TRACE(::testing::PrintToString(written));
        Registry registry;
        ASSERT_TRUE(WriteStoredSettings(registry, written));

        const Registry reopened;
        EXPECT_EQ(reopened.ReadString(OptionsKey, u"left"), QString::number(written.left));
        EXPECT_EQ(reopened.ReadString(OptionsKey, u"top"), QString::number(written.top));
        EXPECT_EQ(reopened.ReadString(OptionsKey, u"deloriginal"), written.deleteOriginal ? u"1"_s : u"0"_s);
        EXPECT_EQ(reopened.ReadString(OptionsKey, u"defname"), written.defaultName ? u"1"_s : u"0"_s);
        EXPECT_EQ(reopened.ReadString(OptionsKey, u"delask"), written.noDeleteConfirm ? u"1"_s : u"0"_s);
        EXPECT_EQ(reopened.ReadString(OptionsKey, u"agetype"), written.ageType ? u"1"_s : u"0"_s);

        Registry again;
        EXPECT_EQ(ReadStoredSettings(again), written);
    }
    // After five writes each name must still appear once and in this order; a write that appended
    // instead of replacing would make the list longer.
    EXPECT_EQ(
        OptionNamesInFileOrder(), (QStringList{u"left"_s, u"top"_s, u"deloriginal"_s, u"defname"_s, u"delask"_s, u"agetype"_s}));
}

TEST_F(SettingsStoreTest, StoredTextsAreConvertedOrFallBack)
{
    struct Case {
        QString name;
        QString text;
        StoredSettings expected;
    };
    const StoredSettings defaults;
    // Builds an expected result that differs from the defaults in one field, so a case also fails
    // if its text disturbs another setting.
    auto with = [&](auto change) {
        StoredSettings s = defaults;
        change(s);
        return s;
    };
    // Numbers may be negative or hexadecimal with a $ ($FF is 255). A leading space is accepted, a
    // trailing one is not, and 2147483648 is one above INT_MAX, so it falls back. For flags,
    // numbers other than 0 count as true, and value names match in any case.
    const Case cases[] = {
        {u"left"_s, u"abc"_s, defaults},
        {u"left"_s, u"-20"_s, with([](StoredSettings& s) { s.left = -20; })},
        {u"left"_s, u""_s, defaults},
        {u"top"_s, u"$FF"_s, with([](StoredSettings& s) { s.top = 255; })},
        {u"top"_s, u"12 "_s, defaults},
        {u"top"_s, u"2147483648"_s, defaults},
        {u"deloriginal"_s, u"2"_s, with([](StoredSettings& s) { s.deleteOriginal = true; })},
        {u"deloriginal"_s, u"0"_s, defaults},
        {u"defname"_s, u"-1"_s, with([](StoredSettings& s) { s.defaultName = true; })},
        {u"defname"_s, u"yes"_s, defaults},
        {u"delask"_s, u" 1"_s, with([](StoredSettings& s) { s.noDeleteConfirm = true; })},
        {u"delask"_s, u"x0"_s, defaults},
        {u"DELASK"_s, u"1"_s, with([](StoredSettings& s) { s.noDeleteConfirm = true; })},
        {u"agetype"_s, u"1"_s, with([](StoredSettings& s) { s.ageType = true; })},
        {u"agetype"_s, u"age"_s, defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + u" = \""_s + c.text + u'"').toStdString());
        // Starts each case without a file, or left = -20 would leak into the cases after it.
        // QFile::remove returns false when there is nothing to remove, hence the second condition.
        ASSERT_TRUE(QFile::remove(RegistryFile()) || !QFile::exists(RegistryFile()));
        Registry registry;
        ASSERT_TRUE(registry.OpenOrCreateKey(OptionsKey));
        ASSERT_TRUE(registry.WriteString(OptionsKey, c.name, c.text));
        EXPECT_EQ(ReadStoredSettings(registry), c.expected);
    }
}

TEST_F(SettingsStoreTest, ValuesOfAnotherTypeGiveTheDefaults)
{
    // QFile creates a file but not its folder, so the folder has to be made first.
    ASSERT_TRUE(QDir().mkpath(configHome_.path() + u"/ulmavex"_s));
    QFile file(RegistryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The dword 14 is hexadecimal for 20, yet left must stay at its default: a number of the right
    // size in the wrong type is not converted. The string value after them must still be read.
    file.write("Ulmavex Registry Version 1.00\n"
               "[Software\\Ulmavex\\Options]\n"
               "\"left\"=dword:00000014\n"
               "\"deloriginal\"=dword:00000001\n"
               "\"top\"=\"40\"\n");
    // Closing flushes the text to disk before the Registry looks at the file.
    file.close();

    Registry registry;
    StoredSettings expected;
    expected.top = 40;
    EXPECT_EQ(ReadStoredSettings(registry), expected);
}

TEST_F(SettingsStoreTest, CheckedFlagIsWrittenBackAsOne)
{
    Registry registry;
    ASSERT_TRUE(registry.OpenOrCreateKey(OptionsKey));
    ASSERT_TRUE(registry.WriteString(OptionsKey, u"deloriginal", u"2"_s));

    // The setting is a bool, so the 2 is lost on reading: it becomes true, and true is written as
    // 1.
    const StoredSettings settings = ReadStoredSettings(registry);
    ASSERT_TRUE(settings.deleteOriginal);
    ASSERT_TRUE(WriteStoredSettings(registry, settings));
    EXPECT_EQ(registry.ReadString(OptionsKey, u"deloriginal"), u"1"_s);
}

TEST_F(SettingsStoreTest, UnwritableRegistryGivesDefaultsAndFailsQuietly)
{
    // The registry would live below a plain file: no folder can be made.
    const QString blocker = configHome_.path() + u"/blocker"_s;
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    Registry registry(blocker + u"/ulmavex/registry.reg"_s);
    // Neither call may throw: reading answers with the defaults, and writing reports the failure
    // through its return value.
    EXPECT_NO_THROW({
        EXPECT_EQ(ReadStoredSettings(registry), StoredSettings{});
        EXPECT_FALSE(WriteStoredSettings(registry, StoredSettings{-5, 7, true, true, true}));
    });
}

} // namespace
