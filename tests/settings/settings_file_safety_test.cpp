// What a program start and close do to whatever stands at the settings file's
// name: links, FIFOs, devices, files that are not settings, planted lock files.

#include "registry.h"
#include "registry_file.h"
#include "settings_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "config_home_test.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Expected files are compared byte for byte, so this line with its newline must match what the
// registry code writes. A file holding nothing else already counts as a readable registry:
// SaveNeverReplacesAFileThatCameAfterTheRead expects State::Read for it.
const QByteArray Header = "Ulmavex Registry Version 1.00\n";

// Settings that differ from the defaults in every value, for the close.
const StoredSettings AtClose{-5, 7, true, true, true};

// What an lstat() tells of a file, to see that nothing was replaced.
struct FileState {
    // Stays false for a missing file, so two looks at a name where nothing stands compare equal.
    // That is how a dangling link's target is shown not to have been created.
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0; // for a device node: which device
    // Kept to the nanosecond so that a rewrite with identical bytes still shows. The access time
    // is left out because StateOf() itself reads the file.
    timespec modified{};
    QByteArray bytes;  // regular files only
    QByteArray target; // links only

    // The inode catches a file swapped by rename even if its bytes and mode are the same; the
    // modification time catches a write in place.
    friend bool operator==(const FileState& a, const FileState& b)
    {
        return a.exists == b.exists && a.mode == b.mode && a.inode == b.inode && a.device == b.device &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.bytes == b.bytes && a.target == b.target;
    }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The mode is in octal
// with the file type bits, so a private regular file shows as 100600. Device and modification time
// are compared but not printed.
void PrintTo(const FileState& s, std::ostream* out)
{
    *out << "{exists " << s.exists << ", mode " << std::oct << s.mode << std::dec << ", inode " << s.inode
         << ", bytes \"" << s.bytes.toStdString() << "\", link to \"" << s.target.toStdString() << "\"}";
}

// Looks at the name itself: lstat() describes a link rather than its target, so a link and its end
// can be checked separately by two calls.
FileState StateOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    FileState state;
    // Whatever makes lstat() fail, the result is the default state with exists false.
    if (lstat(name.constData(), &st) != 0)
        return state;
    state.exists = true;
    state.mode = st.st_mode;
    state.inode = st.st_ino;
    state.device = st.st_rdev;
    state.modified = st.st_mtim;
    if (S_ISREG(st.st_mode)) {
        // Without following a FIFO swapped in meanwhile, should there be one.
        const int fd = open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        char buffer[4096];
        // Reads in pieces until end of file (0) or an error (-1). A file that could not be opened
        // skips the loop and leaves bytes empty.
        for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;)
            state.bytes.append(buffer, got);
        if (fd >= 0)
            close(fd);
    }
    if (S_ISLNK(st.st_mode))
        state.target = QFile::encodeName(QFile::symLinkTarget(path));
    return state;
}

// How a start and close went in a child process.
enum class Outcome {
    // Needs both halves: the loaded values equal a default StoredSettings and the save returned
    // false. The child reports it as exit status 0.
    DefaultsAndNothingSaved, // settings read as defaults, saving failed quietly
    SettingsReadOrSaved,     // something was read from the file or saved into it
    Hung,                    // did not finish in time
    // Ended by a signal other than SIGALRM; a fork or wait that failed is counted here too.
    Crashed,
};

// Gives a failed expectation a readable text for the scoped enum. The switch has no default, so
// compilers that check enum switches can point out a new outcome without a text.
std::string Describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::DefaultsAndNothingSaved: return "defaults, nothing saved";
    case Outcome::SettingsReadOrSaved: return "settings read or saved";
    case Outcome::Hung: return "hung";
    case Outcome::Crashed: return "crashed";
    }
    return "?";
}

// A program start (the settings are loaded) and close (AtClose is saved), in
// a child process that an alarm ends after a few seconds: a start that
// blocks fails the test instead of hanging it.
Outcome StartAndCloseInChild()
{
    // The child inherits the environment and the folders the test has prepared, so it sees the
    // same settings file as the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        // SIGALRM ends the process by default, even inside a blocked open() or read(), and the
        // parent recognises the signal as Hung.
        alarm(5);
        Registry registry;
        const StoredSettings loaded = ReadStoredSettings(registry);
        const bool saved = WriteStoredSettings(registry, AtClose);
        // _exit() leaves without flushing stdio buffers inherited from the parent, which would
        // print test output twice, and without running exit handlers. Returning instead would let
        // the child carry on with the rest of the test.
        _exit(loaded == StoredSettings{} && !saved ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return Outcome::Crashed;
    // Must come before the exit status is looked at, since WEXITSTATUS means something only for a
    // child that exited by itself.
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? Outcome::Hung : Outcome::Crashed;
    return WEXITSTATUS(status) == 0 ? Outcome::DefaultsAndNothingSaved : Outcome::SettingsReadOrSaved;
}

// Adds to the configuration home of the base class a second temporary folder for link targets.
// GoogleTest builds a new fixture for every test, so nothing carries over between tests, though
// the cases looped over inside one test do share both folders.
class SettingsFileSafetyTest : public ConfigHomeTest {
protected:
    void SetUp() override
    {
        ConfigHomeTest::SetUp();
        // The program folder is made beforehand so a test can place a link, FIFO or file at the
        // settings name before the program first looks. A fatal failure in SetUp() keeps the test
        // body from running.
        ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
        ASSERT_TRUE(elsewhere_.isValid());
    }

    // A folder away from the settings, as a dotfile manager's or another
    // program's.
    QString Elsewhere(const QString& name) const { return elsewhere_.path() + u'/' + name; }

    // Hidden and System are needed to list dot files, dangling links, FIFOs and sockets. A lock or
    // temporary file left behind therefore appears as an extra entry and fails the comparison with
    // the expected list.
    QStringList FolderEntries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir elsewhere_;
};

// Truncates in place, so a file that already exists keeps its inode, owner and mode. The ASSERT
// macros return from this helper only; the calling test goes on after a failure.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The target text goes into the link as given, so a relative one is resolved from the link's
// folder. symlink() fails if the link name is taken, which is why the loops remove the link at the
// end of each round.
void MakeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0) << errno;
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here; a start
// that opens it carelessly ends as Hung.
void MakeFifo(const QString& path)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0) << errno;
}

// bind() creates the socket's entry in the file system, and the entry stays after the descriptor
// is closed.
void MakeSocket(const QString& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Strictly less, so that one byte is left for the terminating zero, which the zeroed address
    // supplies.
    ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
    memcpy(address.sun_path, name.constData(), name.size());
    // EXPECT rather than ASSERT, so that the descriptor is closed even when bind() fails.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << errno;
    close(fd);
}

// A character device like /dev/null, made where a test may lose it. Only
// root may make one: false elsewhere.
bool MakeNullDevice(const QString& path)
{
    // Device 1, 3 is the null device on Linux. The umask may take bits from 0666, which does no
    // harm as the tests compare the state before and after rather than a fixed mode.
    return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// ---- registry.reg as a link to a file that is not settings ----

struct LinkTargetCase {
    const char* what;
    // Returns nothing, as ASSERT macros and the void helpers above require. It may also make
    // nothing at all, for the dangling link.
    std::function<void(const QString& path)> make; // makes the link's end
};

// Each case runs a start and close in a child process and then checks four things: the target, the
// link, and the entries of the folders that hold them.
TEST_F(SettingsFileSafetyTest, LinkToAnythingButASettingsFileIsNeverWrittenThrough)
{
    // The binary case passes its length, 8, because the literal contains zero bytes and would
    // otherwise end after "ELF".
    const LinkTargetCase cases[] = {
        {"a text file", [](const QString& p) { WriteFile(p, "my notes\nline two\n"); }},
        {"an empty file", [](const QString& p) { WriteFile(p, {}); }},
        {"a binary file", [](const QString& p) { WriteFile(p, QByteArray("\177ELF\0\0\1\377", 8)); }},
        {"another program's registry",
            [](const QString& p) { WriteFile(p, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER]\n"); }},
        {"nothing (a dangling link)", [](const QString&) {}},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
        {"a FIFO", MakeFifo},
        {"a socket", MakeSocket},
        {"a device node (as root)",
            [](const QString& p) {
                // Without root the case still runs, with a text file in the device's place, so the
                // loop needs no skipping.
                if (!MakeNullDevice(p))
                    WriteFile(p, "not root: a file stands for the device\n");
            }},
    };

    for (const LinkTargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Targets pile up in the shared folder, so each gets a name from its case: "a text file"
        // becomes a_text_file.
        const QString target = Elsewhere(QString::fromLatin1(c.what).replace(u' ', u'_'));
        c.make(target);
        MakeLink(target, RegistryFile());
        const FileState targetBefore = StateOf(target);
        const FileState linkBefore = StateOf(RegistryFile());
        // Taken after the target is made and in every round anew, since the list grows with the
        // targets of earlier cases.
        const QStringList besideTarget = FolderEntries(elsewhere_.path());

        const Outcome outcome = StartAndCloseInChild();
        EXPECT_EQ(outcome, Outcome::DefaultsAndNothingSaved) << Describe(outcome);
        // For the folder case the modification time also counts: a file created inside it would
        // change that time.
        EXPECT_EQ(StateOf(target), targetBefore);
        EXPECT_EQ(StateOf(RegistryFile()), linkBefore);
        EXPECT_EQ(FolderEntries(ProgramFolder()), QStringList{u"registry.reg"_s});
        EXPECT_EQ(FolderEntries(elsewhere_.path()), besideTarget);

        // Removes the link, not its target, and frees the name for the next round.
        ASSERT_TRUE(QFile::remove(RegistryFile()));
    }
}

// ---- registry.reg as a link to a real settings file ----

TEST_F(SettingsFileSafetyTest, LinkToASettingsFileIsUpdatedAtItsEndAndStaysALink)
{
    const QByteArray stored = Header + "# kept in my dotfiles\n"
                                       "\n[Software\\Ulmavex\\Options]\n"
                                       "\"left\"=\"40\"\n"
                                       "\"top\"=\"50\"\n";
    // The three links lead to the same real file by different routes, so one expected result
    // serves them all.
    struct Case {
        const char* what;
        QString linkTarget; // as written in the link
    };
    // The real file has a folder to itself, so that anything left beside it by the save is seen.
    // The middle link stands outside that folder.
    ASSERT_TRUE(QDir().mkpath(Elsewhere(u"dotfiles"_s)));
    const QString real = Elsewhere(u"dotfiles/registry.reg"_s);
    const QString middle = Elsewhere(u"middle.reg"_s);
    MakeLink(real, middle);
    // The relative path is computed from the program folder, because the system resolves it from
    // where the link stands.
    const Case cases[] = {
        {"absolute link", real},
        {"relative link", QDir(ProgramFolder()).relativeFilePath(real)},
        {"link to a link", middle},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the original text, which the previous round's save has changed.
        WriteFile(real, stored);
        // 0640 differs from the 0600 of a newly made settings file, so a save that forgets to
        // carry the mode over is noticed.
        ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0640), 0);
        MakeLink(c.linkTarget, RegistryFile());
        const FileState linkBefore = StateOf(RegistryFile());

        Registry registry;
        // The stored text names only left and top; the other values must come back as defaults.
        StoredSettings expected;
        expected.left = 40;
        expected.top = 50;
        EXPECT_EQ(ReadStoredSettings(registry), expected);
        EXPECT_TRUE(WriteStoredSettings(registry, AtClose));

        EXPECT_EQ(StateOf(RegistryFile()), linkBefore) << "still the same link";
        // In the link-to-a-link case a save that resolved just one step would put a regular file
        // here.
        EXPECT_TRUE(QFileInfo(middle).isSymLink());
        // Values already present are changed on their own lines, 40 to -5 and 50 to 7. The four
        // that the section lacked follow at its end, and the comment line stays.
        EXPECT_EQ(StateOf(real).bytes, Header + "# kept in my dotfiles\n"
                                                "\n[Software\\Ulmavex\\Options]\n"
                                                "\"left\"=\"-5\"\n"
                                                "\"top\"=\"7\"\n"
                                                "\"deloriginal\"=\"1\"\n"
                                                "\"defname\"=\"1\"\n"
                                                "\"delask\"=\"1\"\n"
                                                "\"agetype\"=\"0\"\n");
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(StateOf(real).mode & 07777, 0640u);
        EXPECT_EQ(ReadStoredSettings(registry), AtClose);
        EXPECT_EQ(FolderEntries(Elsewhere(u"dotfiles"_s)), QStringList{u"registry.reg"_s});
        EXPECT_EQ(FolderEntries(ProgramFolder()), QStringList{u"registry.reg"_s});

        ASSERT_TRUE(QFile::remove(RegistryFile()));
    }
}

// ---- registry.reg as something that is not a regular file ----

TEST_F(SettingsFileSafetyTest, NonRegularFileIsNeverOpenedForWritingNorReplaced)
{
    struct Case {
        const char* what;
        // Unlike LinkTargetCase::make this reports success, because the object must stand at the
        // settings name itself and no substitute would test the same thing.
        std::function<bool(const QString& path)> make; // false: cannot be made here
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { return mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"socket",
            [](const QString& p) {
                // MakeSocket() returns nothing, so the existence of the entry tells whether it
                // worked.
                MakeSocket(p);
                return QFileInfo::exists(p);
            }},
        {"folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"device node (root only)", MakeNullDevice},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal is accepted only for users other than root; for root it fails the test instead
        // of quietly dropping the device case.
        if (!c.make(RegistryFile())) {
            ASSERT_NE(geteuid(), 0u) << "only a user who is not root may be refused";
            continue;
        }
        const FileState before = StateOf(RegistryFile());

        const Outcome outcome = StartAndCloseInChild();
        EXPECT_EQ(outcome, Outcome::DefaultsAndNothingSaved) << Describe(outcome);
        // An equal inode shows that no regular file was renamed over the object, and equal file
        // type bits that it is still what it was.
        EXPECT_EQ(StateOf(RegistryFile()), before);
        EXPECT_EQ(FolderEntries(ProgramFolder()), QStringList{u"registry.reg"_s});

        // QFile::remove() cannot delete a folder, so that case needs a call of its own.
        ASSERT_TRUE(QFileInfo(RegistryFile()).isDir() ? QDir(RegistryFile()).removeRecursively()
                                                      : QFile::remove(RegistryFile()));
    }
}

// ---- registry.reg holding something that is not settings ----

TEST_F(SettingsFileSafetyTest, FileThatIsNotSettingsIsLeftUntouched)
{
    // An empty file counts as foreign too, not as a missing one to be filled in. The version 2.00
    // text has a well-formed section, so its first line alone must rule it out. The length 19 is 8
    // bytes of PNG signature, 4 more bytes and 7 for " binary".
    const QByteArray contents[] = {
        QByteArray(),
        QByteArray(4096, '\0'),
        QByteArray("\x89PNG\r\n\x1a\n\xff\xd8\xff\xe0 binary", 19),
        "left=328\ntop=132\n",
        "Ulmavex Registry Version 2.00\n\n[Software\\Ulmavex]\n",
        "\x01\x02 not a registry [[[\n\"left\"=\n",
    };
    for (const QByteArray& bytes : contents) {
        SCOPED_TRACE(bytes.toStdString());
        // Overwrites the previous round's file in place, so no removal is needed between rounds.
        WriteFile(RegistryFile(), bytes);
        const FileState before = StateOf(RegistryFile());

        const Outcome outcome = StartAndCloseInChild();
        EXPECT_EQ(outcome, Outcome::DefaultsAndNothingSaved) << Describe(outcome);
        EXPECT_EQ(StateOf(RegistryFile()), before);
        EXPECT_EQ(FolderEntries(ProgramFolder()), QStringList{u"registry.reg"_s});
    }
}

// ---- a settings file edited by hand ----

TEST_F(SettingsFileSafetyTest, StartWritesNothingAndCloseChangesOnlyTheProgramsValues)
{
    // Mixes the program's values with things it must carry through unchanged: comments, an unknown
    // value, another program's section and a line that fits no pattern.
    const QByteArray edited = Header + "# my settings, edited by hand\n"
                                       "\n[Software]\n"
                                       "\n[Software\\Ulmavex]\n"
                                       "\n[Software\\Ulmavex\\Options]\n"
                                       "\"left\"=\"40\"\n"
                                       "; the top edge as I like it\n"
                                       "\"top\"=\"50\"\n"
                                       "\"delask\"=\"1\" # no questions\n"
                                       "\"colour\"=\"blue\"\n"
                                       "\n[Software\\Another Program]\n"
                                       "\"x\"=dword:00000001\n"
                                       "odd line\n";
    WriteFile(RegistryFile(), edited);
    const FileState before = StateOf(RegistryFile());

    Registry registry;
    // The delask line with a remark behind its value is expected not to count, so only left and
    // top differ from the defaults.
    StoredSettings expected;
    expected.left = 40;
    expected.top = 50;
    EXPECT_EQ(ReadStoredSettings(registry), expected);
    EXPECT_EQ(StateOf(RegistryFile()), before) << "the start wrote to the file";

    ASSERT_TRUE(WriteStoredSettings(registry, AtClose));
    // New values go at the end of the Options section, before the blank line that leads to the
    // next one. The delask line with the remark is kept as it was, and a plain delask line is
    // added below.
    EXPECT_EQ(StateOf(RegistryFile()).bytes, Header + "# my settings, edited by hand\n"
                                                      "\n[Software]\n"
                                                      "\n[Software\\Ulmavex]\n"
                                                      "\n[Software\\Ulmavex\\Options]\n"
                                                      "\"left\"=\"-5\"\n"
                                                      "; the top edge as I like it\n"
                                                      "\"top\"=\"7\"\n"
                                                      "\"delask\"=\"1\" # no questions\n"
                                                      "\"colour\"=\"blue\"\n"
                                                      "\"deloriginal\"=\"1\"\n"
                                                      "\"defname\"=\"1\"\n"
                                                      "\"delask\"=\"1\"\n"
                                                      "\"agetype\"=\"0\"\n"
                                                      "\n[Software\\Another Program]\n"
                                                      "\"x\"=dword:00000001\n"
                                                      "odd line\n");
    // Shows that the added delask line is the one that takes effect on the next read.
    EXPECT_EQ(ReadStoredSettings(registry), AtClose);
    EXPECT_EQ(FolderEntries(ProgramFolder()), QStringList{u"registry.reg"_s});

    // Closing again with the same settings changes nothing, so writes nothing.
    const FileState saved = StateOf(RegistryFile());
    ASSERT_TRUE(WriteStoredSettings(registry, AtClose));
    // Equal bytes would not prove this; the same inode and modification time do.
    EXPECT_EQ(StateOf(RegistryFile()), saved);
}

// A save that puts a new file in place as root would leave it owned by root, and the user could no
// longer read a file of mode 0600.
TEST_F(SettingsFileSafetyTest, RootSavingAUsersSettingsLeavesThemTheirFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can save a file that another user owns";
    // As under sudo, which keeps the user's HOME.
    constexpr uid_t User = 65534;
    // User and group both differ from root's 0, so ownership that was not handed over cannot pass
    // unnoticed.
    constexpr gid_t Group = 65534;
    WriteFile(RegistryFile(), Header + "\n[Software]\n\n[Software\\Ulmavex]\n");
    const QByteArray name = QFile::encodeName(RegistryFile());
    ASSERT_EQ(chown(name.constData(), User, Group), 0);
    ASSERT_EQ(chmod(name.constData(), 0600), 0);

    Registry registry;
    // Stands for the program start, keeping the usual order of load before save; the values
    // themselves do not matter here.
    ReadStoredSettings(registry);
    ASSERT_TRUE(WriteStoredSettings(registry, AtClose));
    EXPECT_EQ(ReadStoredSettings(registry), AtClose);
    struct stat st;
    ASSERT_EQ(stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, User);
    EXPECT_EQ(st.st_gid, Group);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Another program puts its own file at the name between the program's read
// and its write.
TEST_F(SettingsFileSafetyTest, SaveNeverReplacesAFileThatCameAfterTheRead)
{
    using State = RegistryFileContents::State;
    // Valid contents, so a refusal below comes from the file found at the name and not from what
    // was to be written.
    const QByteArray settings = Header + "\n[Software]\n";
    const QString other = ProgramFolder() + u"/other"_s;

    WriteFile(RegistryFile(), Header);
    // The identity noted by this read is what ReplaceRegistryFile() later has to compare with the
    // file then at the name.
    const RegistryFileContents read = ReadRegistryFile(RegistryFile());
    ASSERT_EQ(read.state, State::Read);
    WriteFile(other, "someone else's file\n");
    // Both names are in one folder, so rename() swaps the file in a single step and the name now
    // leads to another inode.
    ASSERT_TRUE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(RegistryFile()).constData()) == 0);
    FileState before = StateOf(RegistryFile());
    EXPECT_FALSE(ReplaceRegistryFile(RegistryFile(), read.identity, settings));
    EXPECT_EQ(StateOf(RegistryFile()), before);

    // The second half covers the other starting point: the read finds nothing, and a file appears
    // before the new one is created. CreateRegistryFile() must then refuse rather than overwrite.
    ASSERT_TRUE(QFile::remove(RegistryFile()));
    ASSERT_EQ(ReadRegistryFile(RegistryFile()).state, State::Missing);
    WriteFile(RegistryFile(), "appeared meanwhile\n");
    before = StateOf(RegistryFile());
    EXPECT_FALSE(CreateRegistryFile(RegistryFile(), settings));
    EXPECT_EQ(StateOf(RegistryFile()), before);

    EXPECT_EQ(FolderEntries(ProgramFolder()), QStringList{u"registry.reg"_s});
}

// ---- the first start ----

TEST_F(SettingsFileSafetyTest, FirstStartMakesAPrivateFileInPrivateFolders)
{
    // The configuration folder itself is missing too.
    const QString configHome = configHome_.path() + u"/new/config"_s;
    // Replaces the prepared configuration home, whose program folder SetUp() has already made, and
    // must come before the Registry is used.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    const QString file = configHome + u"/ulmavex/registry.reg"_s;

    Registry registry;
    // No save follows in this test: the load alone has to create the file and its folders.
    EXPECT_EQ(ReadStoredSettings(registry), StoredSettings{});
    // Asked through a second Registry object, not the one that did the first read.
    EXPECT_TRUE(Registry().KeyExists(u"Software\\Ulmavex"));

    const FileState state = StateOf(file);
    EXPECT_TRUE(S_ISREG(state.mode));
    EXPECT_EQ(state.mode & 07777, 0600u);
    // Checks every folder that had to be made on the way, the outer "new" included; configHome_
    // itself existed before.
    for (const QString& folder : {configHome_.path() + u"/new"_s, configHome, configHome + u"/ulmavex"_s}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(StateOf(folder).mode & 07777, 0700u);
    }
    EXPECT_EQ(FolderEntries(configHome + u"/ulmavex"_s), QStringList{u"registry.reg"_s});
}

// ---- the lock file ----

TEST_F(SettingsFileSafetyTest, LockFileIsPrivateAndNeverReachedThroughALink)
{
    const QString lockPath = RegistryFile() + u".lock"_s;
    {
        // Held for the inner block only; the destructor lets go at its closing brace, which the
        // check after the block relies on.
        const RegistryLock lock(lockPath, std::chrono::milliseconds(0));
        ASSERT_TRUE(lock.Held());
        const FileState state = StateOf(lockPath);
        EXPECT_TRUE(S_ISREG(state.mode));
        EXPECT_EQ(state.mode & 07777, 0600u);
        EXPECT_EQ(state.bytes, QByteArray());

        // The lock excludes a second holder even within one process. The wait of 20 milliseconds
        // keeps the expected refusal short.
        const RegistryLock second(lockPath, std::chrono::milliseconds(20));
        EXPECT_FALSE(second.Held());
    }
    EXPECT_FALSE(StateOf(lockPath).exists) << "the lock file is removed when let go";

    // A link planted where the lock file goes is neither followed nor
    // removed; the settings are saved all the same, without the lock.
    const QString unrelated = Elsewhere(u"unrelated.txt"_s);
    WriteFile(unrelated, "precious\n");
    const QString missing = Elsewhere(u"missing.txt"_s);
    // The two targets catch different mistakes: following the first link would touch an existing
    // file, following the second would create a new one.
    for (const QString& target : {unrelated, missing}) {
        SCOPED_TRACE(target.toStdString());
        MakeLink(target, lockPath);
        const FileState linkBefore = StateOf(lockPath);
        const FileState targetBefore = StateOf(target);
        // The temporary lock is gone at the end of this statement, so the save below makes its own
        // attempt at the lock.
        EXPECT_FALSE(RegistryLock(lockPath, std::chrono::milliseconds(20)).Held());

        Registry registry;
        ReadStoredSettings(registry);
        EXPECT_TRUE(WriteStoredSettings(registry, AtClose));
        EXPECT_EQ(ReadStoredSettings(registry), AtClose);
        // Compared after both the direct attempt and the save, so neither may have replaced the
        // link or removed it.
        EXPECT_EQ(StateOf(lockPath), linkBefore);
        EXPECT_EQ(StateOf(target), targetBefore);
        // Frees the lock's name, as MakeLink() in the next round would fail on an existing entry.
        ASSERT_TRUE(QFile::remove(lockPath));
    }
}

} // namespace
