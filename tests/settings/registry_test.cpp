/*
 * Tests the settings store, a text file in which keys are bracketed sections and string values are
 * quoted pairs below them. Many tests write raw bytes to the file, act on it through Registry and
 * compare the bytes afterwards, so they cover both what is read and what a rewrite must leave
 * alone. A second Registry object is used where a value has to come from the file itself. The
 * fixture points XDG_CONFIG_HOME to a temporary folder, which the default path follows. Later
 * tests cover unusable paths, a held lock and two processes writing at once.
 */
#include "registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QTemporaryDir>

#include "config_home_test.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

class RegistryTest : public ConfigHomeTest {
protected:
    // A file that is absent or cannot be opened gives the same empty array as an empty file, so
    // tests that care about the difference check for existence as well.
    QByteArray ReadRegistryFile() const
    {
        QFile file(RegistryFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file is opened without the text flag, so line ends reach it exactly as given. A failing
    // ASSERT leaves only this helper, not the test that called it.
    void WriteRegistryFile(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
        QFile file(RegistryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // What the program's folder holds: the registry, and no lock or
    // temporary file left behind.
    QStringList FolderEntries() const
    {
        // Hidden entries are listed too, so a leftover whose name starts with a dot is also seen.
        return QDir(ProgramFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// The first line the reader insists on, with its line feed. The byte comparisons build on this
// text, so it must match what Registry writes into a new file.
const QByteArray Header = "Ulmavex Registry Version 1.00\n";

// XDG_CONFIG_HOME counts only as an absolute path; when unset, empty or relative it gives way to
// .config below HOME. The test changes both variables itself and puts them back at the end, as it
// does not use the fixture.
TEST(RegistryPath, FollowsXdgConfigHomeWithHomeFallback)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // An unset and an empty variable both read as an empty array, so whether it was set is
    // remembered separately.
    const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());

    const QString fromHome = home.path() + u"/.config/ulmavex/registry.reg"_s;
    struct Case {
        const char* configHome; // nullptr: not set
        QString expected;
    };
    // The folders need not exist, as only paths are compared. The second case shows that a
    // trailing slash does not lead to a doubled one.
    const Case cases[] = {
        {"/srv/cfg", QStringLiteral("/srv/cfg/ulmavex/registry.reg")},
        {"/srv/cfg/", QStringLiteral("/srv/cfg/ulmavex/registry.reg")},
        {nullptr, fromHome},
        {"", fromHome},
        {"relative/cfg", fromHome},
    };
    for (const Case& c : cases) {
        if (c.configHome)
            qputenv("XDG_CONFIG_HOME", c.configHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Registry::DefaultFilePath(), c.expected) << (c.configHome ? c.configHome : "(unset)");
        EXPECT_EQ(Registry().FilePath(), c.expected);
    }

    // A HOME that is not set, or not an absolute path, gives way to the user
    // database's home folder: never the root folder, never a folder relative
    // to wherever the program was started.
    qunsetenv("XDG_CONFIG_HOME");
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // The record belongs to the C library and a later lookup may overwrite it, so the folder is
    // copied into a string at once.
    const QString fromDatabase = QDir::cleanPath(QString::fromLocal8Bit(user->pw_dir) + u"/.config/ulmavex/registry.reg"_s);
    for (const char* badHome : {"", "relative/home", "."}) {
        qputenv("HOME", badHome);
        EXPECT_EQ(Registry::DefaultFilePath(), fromDatabase) << "HOME=\"" << badHome << '"';
    }
    qunsetenv("HOME");
    EXPECT_EQ(Registry::DefaultFilePath(), fromDatabase) << "HOME unset";
    // Where no home is known at all, the settings are kept nowhere: nothing
    // is read, and nothing is written anywhere.
    Registry nowhere{QString()};
    EXPECT_FALSE(nowhere.OpenOrCreateKey(u"Software"));
    EXPECT_FALSE(nowhere.KeyExists(u"Software"));

    qputenv("HOME", savedHome);
    if (hadConfigHome)
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryTest, KeysAreCreatedOnDemandAndPersistAtOnce)
{
    Registry registry;
    // Asking for a key makes nothing on disk; even the program's folder comes only with the first
    // key that is created.
    EXPECT_FALSE(registry.KeyExists(u"Software"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));

    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex\\Options"));
    ASSERT_TRUE(QFileInfo::exists(RegistryFile()));

    // A second object has to take the keys from the file, which shows that the first one did not
    // hold its write back.
    const Registry reopened;
    for (const char16_t* key : {u"Software", u"Software\\Ulmavex", u"Software\\Ulmavex\\Options"})
        EXPECT_TRUE(reopened.KeyExists(QStringView(key))) << QString::fromUtf16(key).toStdString();
    // A key is found by its whole path from the top: the last part alone, or a path with a middle
    // part left out, finds nothing.
    for (const char16_t* key : {u"Ulmavex", u"Software\\Options", u"Software\\Ulmavex\\Options\\More"})
        EXPECT_FALSE(reopened.KeyExists(QStringView(key))) << QString::fromUtf16(key).toStdString();

    // Opening a key that exists leaves the file as it was.
    const QByteArray before = ReadRegistryFile();
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex"));
    EXPECT_EQ(ReadRegistryFile(), before);
    EXPECT_EQ(FolderEntries(), QStringList{u"registry.reg"_s});
}

TEST_F(RegistryTest, InvalidKeyPathsAreRefused)
{
    Registry registry;
    // An empty path, a leading, trailing or doubled backslash, and a line feed, which would break
    // the section line in two.
    for (const char16_t* key : {u"", u"\\Software", u"Software\\", u"Software\\\\Ulmavex", u"Soft\nware"}) {
        const QString path = QString::fromUtf16(key);
        EXPECT_FALSE(registry.OpenOrCreateKey(path)) << path.toStdString();
        EXPECT_FALSE(registry.WriteString(path, u"left", u"1"_s)) << path.toStdString();
        EXPECT_FALSE(registry.KeyExists(path)) << path.toStdString();
    }
    // The refusal comes before any write, so not even a file with just the header appears.
    EXPECT_FALSE(QFileInfo::exists(RegistryFile()));
}

// The first spelling is kept and later ones only find it: a write to LEFT changes the value stored
// as Left from 1 to 2 and leaves the name as it was.
TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirSpelling)
{
    Registry registry;
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex"));
    EXPECT_TRUE(registry.KeyExists(u"SOFTWARE\\ulmavex"));
    ASSERT_TRUE(registry.OpenOrCreateKey(u"software\\ULMAVEX\\Options"));

    ASSERT_TRUE(registry.WriteString(u"SOFTWARE\\ULMAVEX\\OPTIONS", u"Left", u"1"_s));
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex\\Options", u"LEFT", u"2"_s));
    EXPECT_EQ(registry.ReadString(u"software\\ulmavex\\options", u"left"), u"2"_s);

    const QByteArray text = ReadRegistryFile();
    EXPECT_TRUE(text.contains("\n[Software\\Ulmavex\\Options]\n")) << text.toStdString();
    // Counting in lower case catches a second section that differs from the first only in its
    // spelling.
    EXPECT_EQ(text.toLower().count("[software\\ulmavex]"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\"Left\"=\"2\"\n")) << text.toStdString();
    EXPECT_EQ(text.toLower().count("\"left\""), 1) << text.toStdString();
}

TEST_F(RegistryTest, StringValuesRoundTrip)
{
    const QString key = u"Software\\Ulmavex\\Values"_s;
    struct Case {
        QString name;
        QString value;
    };
    // Quotes, backslashes, line breaks and text that looks like a section must not end or split
    // their own entry in the file. The empty name and the name @ are two different values, so they
    // must not be written alike.
    const Case cases[] = {
        {u"path"_s, u"C:\\Program Files\\\"Ulmavex\"\\"_s},
        {u"greeting"_s, u"Привет, мир! Ёлка, ёж"_s},
        {u"empty"_s, QString()},
        {u"lines"_s, u"first\rsecond\nthird\r\n"_s},
        {u"padded"_s, u"  spaced  "_s},
        {u"looks like a line"_s, u"\"a\"=\"b\"\n[Software]"_s},
        {u"name \"quoted\" \\ =@ Имя"_s, u"x"_s},
        {QString(), u"the unnamed value"_s},
        {u"@"_s, u"a value named @"_s},
    };

    Registry registry;
    // WriteString does not create its key; it fails until OpenOrCreateKey has been called.
    EXPECT_FALSE(registry.WriteString(key, u"path", u"no key yet"_s));
    ASSERT_TRUE(registry.OpenOrCreateKey(key));
    for (const Case& c : cases)
        ASSERT_TRUE(registry.WriteString(key, c.name, c.value)) << c.name.toStdString();

    const Registry reopened;
    // The empty value must come back as an empty string, which is not the same as the nullopt
    // given for a missing one.
    for (const Case& c : cases)
        EXPECT_EQ(reopened.ReadString(key, c.name), c.value) << c.name.toStdString();
    EXPECT_EQ(reopened.ReadString(key, u"missing"), std::nullopt);
    EXPECT_EQ(reopened.ReadString(u"Software\\Missing", u"path"), std::nullopt);
}

TEST_F(RegistryTest, FileIsAReadableRegExport)
{
    Registry registry;
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex\\Options"));
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex\\Options", u"left", u"328"_s));
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex\\Options", u"note", u"C:\\Temp\\\"x\" — ок"_s));
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Other"));

    // Parents come before their subkey, with an empty line ahead of each section. Backslashes and
    // quotes are escaped, so C:\Temp\"x" is stored as C:\\Temp\\\"x\", while other characters stay
    // plain UTF-8.
    EXPECT_EQ(ReadRegistryFile(), Header + "\n[Software]\n"
                                           "\n[Software\\Ulmavex]\n"
                                           "\n[Software\\Ulmavex\\Options]\n"
                                           "\"left\"=\"328\"\n"
                                           "\"note\"=\"C:\\\\Temp\\\\\\\"x\\\" — ок\"\n"
                                           "\n[Software\\Other]\n");
}

TEST_F(RegistryTest, HandWrittenFileIsUnderstood)
{
    // A byte order mark, CRLF line ends, comments, a section whose parents
    // have none of their own, a repeated section and a repeated value.
    WriteRegistryFile("\xEF\xBB\xBF" + QByteArray(Header).replace("\n", "\r\n") +
                      "; written by hand\r\n"
                      "\r\n"
                      "[Software\\Ulmavex\\Options]  \r\n"
                      "\"left\"=\"1\"\r\n"
                      "[Software\\Ulmavex\\Options]\r\n"
                      "\"top\"=\"2\"   \r\n"
                      "\"LEFT\"=\"3\"\r\n");
    // The parent exists through its subkey's section alone. The repeated section adds to the
    // first, and the later value wins whatever its case: left is 1, then LEFT makes it 3. Spaces
    // after a bracket or closing quote do not count.
    const Registry registry;
    EXPECT_TRUE(registry.KeyExists(u"Software\\Ulmavex"));
    EXPECT_EQ(registry.ReadString(u"Software\\Ulmavex\\Options", u"left"), u"3"_s);
    EXPECT_EQ(registry.ReadString(u"Software\\Ulmavex\\Options", u"top"), u"2"_s);
}

TEST_F(RegistryTest, OtherValueTypesReadAsNothingAndSurviveRewrites)
{
    const QByteArray dword = "\"left\"=dword:00000001\n";
    // The value runs over two lines joined by the backslash at the end of the first, so a rewrite
    // has to keep both together.
    const QByteArray hex = "\"blob\"=hex:01,02,03,\\\n  04,05\n";
    WriteRegistryFile(Header + "\n[Software\\Ulmavex\\Options]\n" + dword + hex + "\"top\"=\"7\"\n");

    Registry registry;
    const QString key = u"Software\\Ulmavex\\Options"_s;
    // A value that is not a string gives nullopt; the dword is not turned into the text 1.
    EXPECT_EQ(registry.ReadString(key, u"left"), std::nullopt);
    EXPECT_EQ(registry.ReadString(key, u"blob"), std::nullopt);
    EXPECT_EQ(registry.ReadString(key, u"top"), u"7"_s);

    // Adding an unrelated value rewrites the file, and the dword and hex entries must come through
    // byte for byte.
    ASSERT_TRUE(registry.WriteString(key, u"defname", u"1"_s));
    const QByteArray text = ReadRegistryFile();
    EXPECT_TRUE(text.contains(dword)) << text.toStdString();
    EXPECT_TRUE(text.contains(hex)) << text.toStdString();
    EXPECT_EQ(registry.ReadString(key, u"defname"), u"1"_s);
    EXPECT_EQ(registry.ReadString(key, u"left"), std::nullopt);

    // Writing a string replaces a value of another type.
    ASSERT_TRUE(registry.WriteString(key, u"left", u"5"_s));
    EXPECT_EQ(registry.ReadString(key, u"left"), u"5"_s);
    EXPECT_FALSE(ReadRegistryFile().contains("dword"));
}

TEST_F(RegistryTest, FileThatIsNotARegistryReadsAsEmptyAndIsNeverWritten)
{
    const QByteArray valid = Header + "\n[Software\\Ulmavex]\n\"kept\"=\"1\"\n";
    // A file counts as a registry only if its first line is the exact header in UTF-8. An empty
    // file does not count either, unlike an absent one, which OpenOrCreateKey creates. The UTF-16
    // entry needs its size of 14, because its null bytes would otherwise end it after the first
    // letter.
    const QByteArray notRegistries[] = {
        QByteArray(), QByteArray(4096, '\0'), QByteArray("\x89PNG\r\n\x1a\n\xff\xd8\xff\xe0 binary", 19),
        QByteArray(valid).replace("Ulmavex Registry", "Another Registry"), QByteArray(valid).replace("1.00", "2.00"),
        "\n" + valid,                                      // the header is not the first line
        "\"kept\"=\"1\"\n" + valid,                        // a value before the header
        "Ulmavex Registry Version 1.00\xff\n[Software]\n", // header line not UTF-8
        QByteArray("U\0l\0m\0a\0v\0e\0x\0", 14)            // UTF-16
    };

    for (const QByteArray& bytes : notRegistries) {
        SCOPED_TRACE(bytes.toStdString());
        WriteRegistryFile(bytes);

        Registry registry;
        EXPECT_FALSE(registry.KeyExists(u"Software"));
        EXPECT_EQ(registry.ReadString(u"Software\\Ulmavex", u"kept"), std::nullopt);

        // Both calls must refuse although the file could be written, since replacing it would
        // destroy contents the reader does not understand.
        EXPECT_FALSE(registry.OpenOrCreateKey(u"Software\\Ulmavex\\Options"));
        EXPECT_FALSE(registry.WriteString(u"Software\\Ulmavex", u"kept", u"9"_s));
        EXPECT_EQ(ReadRegistryFile(), bytes);
        EXPECT_EQ(FolderEntries(), QStringList{u"registry.reg"_s});
    }
}

// Lines the reader does not know, each put before the first section, inside
// a section among the program's values and in a section it does not own.
TEST_F(RegistryTest, LinesTheReaderDoesNotKnowStayWhereTheyStand)
{
    // Each % is replaced by the odd line under test, and the text has no other percent sign.
    const QByteArray before = Header + "%\n"
                                       "\n[Software\\Ulmavex\\Options]\n"
                                       "%\n"
                                       "\"left\"=\"1\"\n"
                                       "%\n"
                                       "\"top\"=\"2\"\n"
                                       "\n[Software\\Other]\n"
                                       "%\n"
                                       "\"x\"=\"y\"\n";
    // The changed value keeps its place, a new value goes after the last one of its section, and
    // the new Extra section follows its sibling Options instead of going to the end of the file.
    const QByteArray after = Header + "%\n"
                                      "\n[Software\\Ulmavex\\Options]\n"
                                      "%\n"
                                      "\"left\"=\"9\"\n"
                                      "%\n"
                                      "\"top\"=\"2\"\n"
                                      "\"defname\"=\"1\"\n"
                                      "\n[Software\\Ulmavex\\Extra]\n"
                                      "\n[Software\\Other]\n"
                                      "%\n"
                                      "\"x\"=\"y\"\n";
    // Some entries come close to being values. The "left"="5" junk line also lands after the real
    // left, where a reader that accepted it would give 5 instead of 1, because a later value wins.
    const QByteArray oddLines[] = {
        "# note",
        "; a comment",
        "stray text",
        "\"unterminated=\"1\"",
        "\"bad\"=\"a\\q\"", // unknown escape
        "\"left\"=\"5\" junk",
        "\"novalue\"=",
        "\"name\"=\"\xff\xfe\"", // not UTF-8
        "\"left\"",
        "@@",
        "\t  \"top\"=\"3\"",
        "\x01\x02\x7f",
    };

    const QString options = u"Software\\Ulmavex\\Options"_s;
    for (const QByteArray& odd : oddLines) {
        SCOPED_TRACE(odd.toStdString());
        WriteRegistryFile(QByteArray(before).replace("%", odd));

        Registry registry;
        EXPECT_EQ(registry.ReadString(options, u"left"), u"1"_s);
        EXPECT_EQ(registry.ReadString(options, u"top"), u"2"_s);
        EXPECT_EQ(registry.ReadString(u"Software\\Other", u"x"), u"y"_s);

        // Three changes in a row, so the odd line has to survive being read back and written
        // again, not just one rewrite.
        ASSERT_TRUE(registry.WriteString(options, u"left", u"9"_s));
        ASSERT_TRUE(registry.WriteString(options, u"defname", u"1"_s));
        ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex\\Extra"));
        EXPECT_EQ(ReadRegistryFile(), QByteArray(after).replace("%", odd));
        EXPECT_EQ(registry.ReadString(options, u"left"), u"9"_s);
        EXPECT_EQ(FolderEntries(), QStringList{u"registry.reg"_s});
    }
}

TEST_F(RegistryTest, SectionsThatAreNotKeysKeepTheirLinesToThemselves)
{
    // The HKEY_LOCAL_MACHINE section is an ordinary key, while a doubled backslash, a missing
    // bracket, a control character and an empty name make no key. Values below such a header must
    // not fall to the section before it: deloriginal after [] would otherwise be read as a value
    // of Options.
    const QByteArray text = Header + "; written by hand\n"
                                     "\n[HKEY_LOCAL_MACHINE\\Software\\Foo]\n"
                                     "\"a\"=\"b\"\n"
                                     "\n[Software\\\\Broken]\n"
                                     "\"left\"=\"7\"\n"
                                     "\n[no closing bracket\n"
                                     "\"top\"=\"8\"\n"
                                     "\n[\x01]\n"
                                     "\"top\"=\"8\"\n"
                                     "\n[Software\\Ulmavex\\Options]\n"
                                     "\"delask\"=\"1\"\n"
                                     "\n[]\n"
                                     "\"deloriginal\"=\"1\"\n"
                                     "\n# the end";
    WriteRegistryFile(text);

    Registry registry;
    const QString options = u"Software\\Ulmavex\\Options"_s;
    EXPECT_EQ(registry.ReadString(u"HKEY_LOCAL_MACHINE\\Software\\Foo", u"a"), u"b"_s);
    EXPECT_EQ(registry.ReadString(options, u"delask"), u"1"_s);
    // A value under a section that is not a key belongs to no key.
    for (const char16_t* name : {u"left", u"top", u"deloriginal"})
        EXPECT_EQ(registry.ReadString(options, QStringView(name)), std::nullopt);

    ASSERT_TRUE(registry.WriteString(options, u"left", u"9"_s));
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\New"));
    // The new value follows delask, the last one in Options. The new section comes right after
    // Options, the last section below Software, and so ahead of [] and the closing comment, which
    // still ends without a line feed.
    EXPECT_EQ(ReadRegistryFile(), QByteArray(text).replace("\"delask\"=\"1\"\n", "\"delask\"=\"1\"\n\"left\"=\"9\"\n"
                                                                                 "\n[Software\\New]\n"));
}

TEST_F(RegistryTest, WindowsLineEndsAndTheByteOrderMarkAreKept)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // The added section, its empty line and its value must use CRLF as well, or the file would end
    // up with mixed line ends.
    WriteRegistryFile(bom + "Ulmavex Registry Version 1.00\r\n\r\n[Software\\Ulmavex]\r\n\"kept\"=\"1\"\r\n");
    Registry registry;
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex\\Options"));
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex\\Options", u"left", u"9"_s));
    // Changes a value in a section that is no longer the last one, so it has to be replaced in
    // place.
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex", u"kept", u"2"_s));
    EXPECT_EQ(ReadRegistryFile(), bom + "Ulmavex Registry Version 1.00\r\n\r\n[Software\\Ulmavex]\r\n\"kept\"=\"2\"\r\n"
                                        "\r\n[Software\\Ulmavex\\Options]\r\n\"left\"=\"9\"\r\n");
}

TEST_F(RegistryTest, KeyWithoutASectionOfItsOwnGetsOneBeforeItsSubkeys)
{
    // "Software" and "Software\Ulmavex" exist only through the section of
    // their subkey, and the file does not end with a line feed.
    WriteRegistryFile(Header + "\n[Software\\Ulmavex\\Options]\n\"left\"=\"1\"");
    Registry registry;
    // KeyExists would already find this key through its subkey, yet opening it must still write a
    // section, which the value below then goes into.
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software\\Ulmavex"));
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex", u"version", u"1"_s));
    ASSERT_TRUE(registry.WriteString(u"Software\\Ulmavex\\Options", u"top", u"2"_s));
    // Software gets no section, as only the opened key is given one here. The line break goes
    // between left and the added top, and the last line still ends without one.
    EXPECT_EQ(ReadRegistryFile(), Header + "\n[Software\\Ulmavex]\n\"version\"=\"1\"\n"
                                           "\n[Software\\Ulmavex\\Options]\n\"left\"=\"1\"\n\"top\"=\"2\"");
}

TEST_F(RegistryTest, UnusableLocationFailsWithoutThrowing)
{
    // The configuration folder is a plain file, so nothing can be made in it.
    const QString blocker = configHome_.path() + u"/blocker"_s;
    {
        // Opening for writing is enough to create the file; the end of the scope closes it.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The registry file's name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(RegistryFile()));

    // In the first path the folder cannot be made, and the second path is itself a folder. Each
    // call has to answer false or nullopt.
    for (const QString& path : {blocker + u"/ulmavex/registry.reg"_s, RegistryFile()}) {
        SCOPED_TRACE(path.toStdString());
        Registry registry(path);
        EXPECT_NO_THROW({
            EXPECT_FALSE(registry.OpenOrCreateKey(u"Software\\Ulmavex"));
            EXPECT_FALSE(registry.WriteString(u"Software", u"left", u"1"_s));
            EXPECT_FALSE(registry.KeyExists(u"Software"));
            EXPECT_EQ(registry.ReadString(u"Software", u"left"), std::nullopt);
        });
    }
    // Neither obstacle may be removed or replaced to make room for the registry.
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    EXPECT_TRUE(QFileInfo(RegistryFile()).isDir());
}

TEST_F(RegistryTest, LockHeldTooLongStillLeavesAWholeFile)
{
    Registry registry;
    ASSERT_TRUE(registry.OpenOrCreateKey(u"Software"));
    // Uses the name Registry locks for itself, the file's path with .lock added, so the write
    // below finds the lock taken.
    QLockFile stuck(RegistryFile() + u".lock"_s);
    ASSERT_TRUE(stuck.tryLock(0));

    // The write waits a short while, then goes ahead: the file is still
    // replaced whole and the lock is left to its holder.
    EXPECT_TRUE(registry.WriteString(u"Software", u"left", u"1"_s));
    // Read while the lock is still held, so a stuck lock must not keep readers out either.
    EXPECT_EQ(Registry().ReadString(u"Software", u"left"), u"1"_s);
    // isLocked reports only what this object holds, so the lock file on disk is checked
    // separately.
    EXPECT_TRUE(stuck.isLocked());
    EXPECT_TRUE(QFileInfo::exists(RegistryFile() + u".lock"_s));
}

// Two child processes each write 20 values to one key while the parent keeps reading. A writer
// that read the file, missed the other's change and then replaced the file would lose that change,
// so all 40 values must be there at the end.
TEST_F(RegistryTest, TwoProcessesSavingAtOnceKeepEveryValue)
{
    const QString key = u"Software\\Ulmavex\\Options"_s;
    // The key is made before the fork, because the children only call WriteString, which needs it
    // to exist.
    ASSERT_TRUE(Registry().OpenOrCreateKey(key));
    constexpr int Writers = 2;
    constexpr int WritesEach = 20;
    // The writer's number is part of the name, so w0_3 and w1_3 are separate values and neither
    // child overwrites the other's.
    auto valueName = [](int writer, int i) { return QStringLiteral("w%1_%2").arg(writer).arg(i); };

    // Both children wait on the pipe and start together when it is closed.
    int startPipe[2];
    ASSERT_EQ(pipe(startPipe), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < Writers; ++writer) {
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // The child must close its own copy of the write end, or its read would never return:
            // the pipe would still have a writer.
            close(startPipe[1]);
            // No byte is ever sent; the read returns when the last write end is closed.
            char byte;
            (void)!read(startPipe[0], &byte, 1);
            Registry registry;
            // In the loop the write stands before ok in the condition, so a failed write is
            // remembered but does not skip the ones after it.
            bool ok = true;
            for (int i = 0; i < WritesEach; ++i)
                ok = registry.WriteString(key, valueName(writer, i), QString::number(i)) && ok;
            // Ends the child at once, without going on through the test or removing the temporary
            // folder the parent still uses. The exit code carries the result, 1 if a write failed.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(startPipe[0]);
    // Closes the last write end, which starts both children.
    close(startPipe[1]);

    // Meanwhile a reader must always find a whole file.
    int incompleteReads = 0;
    std::vector<int> statuses;
    while (statuses.size() < children.size()) {
        // Adds 1 when the key is not found, which would mean the reader met a missing or
        // half-written file.
        incompleteReads += !Registry().KeyExists(key);
        int status = 0;
        // With WNOHANG the call returns 0 while the children are still running, so the loop goes
        // on reading until both have been collected.
        const pid_t done = waitpid(-1, &status, WNOHANG);
        ASSERT_NE(done, -1);
        if (done > 0)
            statuses.push_back(status);
    }
    EXPECT_EQ(incompleteReads, 0);
    // The exit code has a meaning only if the child ended by itself, so that is tested first; a
    // child killed by a signal fails too.
    for (int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const Registry registry;
    for (int writer = 0; writer < Writers; ++writer) {
        for (int i = 0; i < WritesEach; ++i)
            EXPECT_EQ(registry.ReadString(key, valueName(writer, i)), QString::number(i)) << writer << " " << i;
    }
    // After all the competing writes, neither a lock nor a temporary file may remain.
    EXPECT_EQ(FolderEntries(), QStringList{u"registry.reg"_s});
}

} // namespace
