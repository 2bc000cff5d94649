// File names that are not UTF-8 (from Windows systems, old archives and
// disks), handed in by the command line, a drop or a dialog. Qt shows each of
// their bad bytes as U+FFFD, so every such name shows the same as its
// look-alike: the UTF-8 name with U+FFFD in their place. Whatever comes in,
// the program must act on the file it was given and never on the other.
#include "command_line.h"
#include "program_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <filesystem>

namespace {

struct LegacyName {
    const char* what;
    std::string name;
    std::string readBack; // the name a decryption offers: its windows-1251 reading
};

const LegacyName LegacyNames[] = {
    {"Latin-1", "caf\xE9.txt", "cafй.txt"},
    {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2.txt", "Привет.txt"},
    {"a UTF-8 character cut short", "a\xC3.txt", "aГ.txt"},
    {"a lone continuation byte", "x\x80y.txt", "xЂy.txt"},
};

// The UTF-8 name that shows the same as `name`.
std::string LookAlike(const std::string& name)
{
    return Shown(name).toStdString();
}

std::string WithoutTxt(const std::string& name)
{
    return name.substr(0, name.size() - 4);
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

enum class Way { CommandLine, Drop, Dialog };

const char* NameOf(Way way)
{
    switch (way) {
    case Way::CommandLine: return "command line";
    case Way::Drop: return "drop";
    case Way::Dialog: return "dialog";
    }
    return "";
}

// Runs `action`; a modal window it opens fails the test and is closed.
void ExpectNoModal(const std::function<void()>& action)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "\"" << dialog->objectName().toStdString() << "\" opened";
            dialog->reject();
        }
    });
    guard.start(0);
    action();
}

QString Ambiguous(const QString& name)
{
    return "Ошибка!\rИмя " + name +
           " неоднозначно: так выглядят имена нескольких файлов в папке.\rПереименуйте их, чтобы имена различались.";
}

TEST(CommandLine, KeepsTheBytesOfFileNames)
{
    const QByteArray here = WorkingFolder().Bytes();
    const struct {
        QByteArray argument;
        QByteArray file;
    } cases[] = {
        {"/tmp/caf\xE9.txt", "/tmp/caf\xE9.txt"},
        {"\xCF\xF0.txt", here + "/\xCF\xF0.txt"},
        {"file:///tmp/caf%E9.txt", "/tmp/caf\xE9.txt"},
        {"file:///tmp/caf\xE9 b.txt", "/tmp/caf\xE9 b.txt"},
        {"file:///tmp/caf%C3%A9.txt", "/tmp/caf\xC3\xA9.txt"},
    };
    for (const auto& c : cases) {
        const CommandLine command = ParseCommandLine({"ulmavex", c.argument});
        EXPECT_EQ(command.files, QList<FilePath>{FilePath(c.file)}) << c.argument.toStdString();
    }
    // Arguments that read alike as text each keep their own bytes.
    const CommandLine command = ParseCommandLine({"ulmavex", "/a\xE9", "--", "/a\xEF\xBF\xBD", "--", "/a\xE8"});
    EXPECT_EQ(command.files,
        (QList<FilePath>{FilePath("/a\xE9"), FilePath("/a\xEF\xBF\xBD"), FilePath(here + "/--"), FilePath("/a\xE8")}));
}

class LegacyNamesTest : public ProgramTest {
protected:
    // Hands `path` in the given way, as a file to encrypt, or to decrypt when
    // it ends in ".coded", gives the password and chooses `saveAs` in the
    // save dialog.
    void Open(Way way, const std::string& path, const QString& saveAs)
    {
        const bool decrypt = path.ends_with(".coded");
        if (way == Way::Dialog)
            files.Choose(Shown(path));
        files.Choose(saveAs);
        WhenPasswordAsked("pw");
        switch (way) {
        case Way::CommandLine:
            Form1->OpenFiles(ParseCommandLine({"ulmavex", QByteArray::fromStdString(path)}).files);
            ASSERT_TRUE(WaitUntilFilesDone());
            return;
        case Way::Drop:
            ASSERT_TRUE(Drop({FileUrl(path)}));
            ASSERT_TRUE(WaitUntilFilesDone());
            return;
        case Way::Dialog:
            // The open dialog holds the file, as after an earlier choice, and
            // the user takes it as offered.
            (decrypt ? Form1->OpenDialog2 : Form1->OpenDialog1).SetFileName(FilePath::FromNative(path));
            (decrypt ? Form1->BitBtn2 : Form1->BitBtn1)->click();
            return;
        }
    }
};

TEST_F(LegacyNamesTest, EncryptionWithDeletionAndDecryptionTakeTheNamedFileNeverItsLookAlike)
{
    Form1->CheckBox3->setChecked(true); // delete the source
    Form1->CheckBox4->setChecked(true); // offered: the source's name with ".coded"
    Form1->CheckBox5->setChecked(true); // without asking
    for (Way way : {Way::CommandLine, Way::Drop, Way::Dialog}) {
        for (const LegacyName& n : LegacyNames) {
            SCOPED_TRACE(std::string(NameOf(way)) + ", " + n.what);
            TempDir folder;
            const std::string source = folder / n.name;
            const std::string containerName = WithoutTxt(n.name) + ".coded";
            const std::string container = folder / containerName;
            const std::string plain = SampleBytes(3000, 7);
            WriteBytes(source, plain);
            WriteBytes(folder / LookAlike(n.name), "look-alike");
            WriteBytes(folder / LookAlike(containerName), "look-alike container");

            // The save dialog offers the container beside the source, in the
            // source's bytes; the user keeps that name.
            Open(way, source, Shown(container));
            ASSERT_EQ(Result(), "Готово");
            EXPECT_EQ(files.Runs().back().offered, FilePath::FromNative(container));
            EXPECT_FALSE(Exists(source)) << "the source is wiped";
            ASSERT_TRUE(Exists(container));

            // The stored name comes back in UTF-8.
            Open(way, container, Shown(folder / n.readBack));
            ASSERT_EQ(Result(), "Готово");
            EXPECT_EQ(files.Runs().back().fileName, QString::fromStdString(n.readBack));
            EXPECT_TRUE(ReadBytes(folder / n.readBack) == plain);

            EXPECT_EQ(ReadBytes(folder / LookAlike(n.name)), "look-alike");
            EXPECT_EQ(ReadBytes(folder / LookAlike(containerName)), "look-alike container");
            std::vector<std::string> expected{containerName, n.readBack, LookAlike(n.name), LookAlike(containerName)};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(folder.Names(), expected);
        }
    }
    EXPECT_EQ(files.AnswersLeft(), 0u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(LegacyNamesTest, DeleteWipesTheChosenFileNeverItsLookAlike)
{
    Form1->CheckBox5->setChecked(true);
    for (const LegacyName& n : LegacyNames) {
        SCOPED_TRACE(n.what);
        TempDir folder;
        std::filesystem::create_directory(folder / "alone");
        const std::string offered = folder / n.name;
        const std::string alone = folder / ("alone/" + n.name);
        WriteBytes(offered, "wipe me");
        WriteBytes(alone, "wipe me too");
        WriteBytes(folder / LookAlike(n.name), "look-alike");

        // The dialog holds the first file and the user takes it; the second,
        // with nothing that shows the same beside it, is found in its folder.
        Form1->OpenDialog3.SetFileName(FilePath::FromNative(offered));
        files.Choose(QStringList{Shown(offered), Shown(alone)});
        Form1->BitBtn3->click();

        EXPECT_EQ(Result(), "Готово");
        EXPECT_FALSE(Exists(offered));
        EXPECT_FALSE(Exists(alone));
        EXPECT_EQ(ReadBytes(folder / LookAlike(n.name)), "look-alike");
        std::vector<std::string> expected{LookAlike(n.name), "alone"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Names(), expected);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(LegacyNamesTest, ANameSeveralFilesShowAsIsRefusedWithABox)
{
    Form1->CheckBox5->setChecked(true);
    const struct {
        const char* what;
        std::string first;
        std::string second;
    } cases[] = {
        {"two Latin-1 names", "caf\xE9.txt", "caf\xE8.txt"},
        {"a legacy name and its look-alike", "a\xC3.txt", "a\xEF\xBF\xBD.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t boxesBefore = boxes.Shown().size();
        TempDir folder;
        WriteBytes(folder / c.first, "first");
        WriteBytes(folder / c.second, "second");
        // Also a folder part: the same two names as folders.
        std::filesystem::create_directory(folder / "sub");
        std::filesystem::create_directory(folder / ("sub/" + c.first));
        std::filesystem::create_directory(folder / ("sub/" + c.second));
        WriteBytes(folder / ("sub/" + c.first + "/in.txt"), "inside");

        files.Choose(Shown(folder / c.first));
        ExpectNoModal([] { Form1->BitBtn1->click(); });
        files.Choose(Shown(folder / ("sub/" + c.first + "/in.txt")));
        ExpectNoModal([] { Form1->BitBtn2->click(); });
        files.Choose(QStringList{Shown(folder / c.first)});
        ExpectNoModal([] { Form1->BitBtn3->click(); });

        const std::vector<ShownBox> shown(boxes.Shown().begin() + boxesBefore, boxes.Shown().end());
        EXPECT_EQ(shown, std::vector<ShownBox>(3, {BoxKind::Error, Ambiguous(Shown(c.first))}));
        EXPECT_EQ(ReadBytes(folder / c.first), "first");
        EXPECT_EQ(ReadBytes(folder / c.second), "second");
        EXPECT_EQ(ReadBytes(folder / ("sub/" + c.first + "/in.txt")), "inside");
        EXPECT_EQ(folder.Names().size(), 3u);
    }
}

TEST_F(LegacyNamesTest, ANameNoFileShowsAsFailsAsAMissingFile)
{
    Form1->CheckBox5->setChecked(true);
    WriteBytes(dir / "caf\xE9.doc", "another name");
    const QString missing = Shown(dir / "caf\xE9.txt");

    files.Choose(missing);
    WhenPasswordAsked("pw");
    Form1->BitBtn1->click();
    files.Choose(QStringList{missing});
    Form1->BitBtn3->click();

    EXPECT_EQ(boxes.Shown(),
        (std::vector<ShownBox>{{BoxKind::Error, "Ошибка!\rФайл caf\uFFFD.txt не открывается для чтения.\r"
                                                "Убедитесь, что он существует и не используется другими приложениями."},
            {BoxKind::Error, "Ошибка!\rФайл caf\uFFFD.txt невозможно удалить.\r"
                             "Убедитесь, что он не защищен от записи и не используется другими приложениями."}}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"caf\xE9.doc"});
}

// Save dialogs open in the folder of a file from outside, which may be a
// legacy name itself; the user types a new name there.
TEST_F(LegacyNamesTest, TheSaveDialogSavesInALegacyFolder)
{
    const std::string legacy = dir / "\xC4\xEE\xEA"; // "Док" in windows-1251
    const std::string lookAlike = dir / LookAlike("\xC4\xEE\xEA");
    std::filesystem::create_directory(legacy);
    std::filesystem::create_directory(lookAlike);
    WriteBytes(legacy + "/letter.txt", "dear");

    files.Choose(Shown(legacy + "/letter.coded"));
    WhenPasswordAsked("pw");
    Form1->OpenFiles(ParseCommandLine({"ulmavex", QByteArray::fromStdString(legacy + "/letter.txt")}).files);
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(Result(), "Готово");
    EXPECT_EQ(files.Runs().back().startFolder, Shown(legacy));
    EXPECT_TRUE(Exists(legacy + "/letter.coded"));
    EXPECT_TRUE(std::filesystem::is_empty(lookAlike));
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
