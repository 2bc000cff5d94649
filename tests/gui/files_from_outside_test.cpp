// Files that come from outside the window's own dialogs: dropped on the
// window, or named on the command line.
#include "command_line.h"
#include "program_fixture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <filesystem>

namespace {

// Drags `urls` in over the window and back out; whether the window would
// take them.
bool DragEnters(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(DropPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1->windowHandle(), &enter);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Form1->windowHandle(), &leave);
    return enter.isAccepted();
}

class FilesFromOutside : public ProgramTest {
protected:
    std::vector<QString> asked; // the password dialogs, in the order they came

    // Answers the password dialog that opens next: types `password` and
    // continues, or cancels when there is none. `next` runs before that, to
    // arrange the answer to the dialog after it.
    void AnswerPassword(std::optional<QString> password, std::function<void()> next = {})
    {
        WhenModalOpens([this, password, next](QWidget* modal) {
            auto* dialog = qobject_cast<PasswordDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "no password dialog";
            asked.push_back(dialog->objectName());
            if (next)
                next();
            if (!password) {
                QTest::mouseClick(dialog->Button2, Qt::LeftButton);
                return;
            }
            Type(dialog->MaskEdit1, *password);
            if (auto* form2 = qobject_cast<TForm2*>(dialog))
                Type(form2->MaskEdit2, *password);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
    }
};

TEST_F(FilesFromOutside, DroppedFilesOpenInTurnWithoutTheOpenDialog)
{
    const std::string plain = SampleBytes(3000, 2);
    WriteBytes(dir / "b.txt", plain);
    Encrypt(dir / "b.txt", dir / "b.CODED", "pw-b");
    std::filesystem::remove(dir / "b.txt");
    WriteBytes(dir / "a.txt", "first");
    WriteBytes(dir / "c.txt", "skipped");
    std::filesystem::create_directory(dir / "folder");
    const std::size_t runsBefore = files.Runs().size();
    asked.clear();

    files.Choose(Q(dir / "a.coded"));
    files.Choose(Q(dir / "b-back.txt"));
    AnswerPassword("pw-a", [&] { AnswerPassword(std::nullopt, [&] { AnswerPassword("pw-b"); }); });
    EXPECT_TRUE(
        Drop({FileUrl(dir / "a.txt"), FileUrl(dir / "folder"), FileUrl(dir / "c.txt"), FileUrl(dir / "b.CODED")}));
    EXPECT_TRUE(asked.empty()) << "nothing asked from inside the drop";
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(asked, (std::vector<QString>{"Form2", "Form2", "Form3"}));
    ASSERT_EQ(files.Runs().size(), runsBefore + 2);
    EXPECT_EQ(files.Runs()[runsBefore].dialog, &Form1->SaveDialog1);
    EXPECT_EQ(files.Runs()[runsBefore + 1].dialog, &Form1->SaveDialog2);
    EXPECT_EQ(Form1->OpenDialog2.FileName(), FilePath::FromNative(dir / "b.CODED"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt", "b-back.txt", "b.CODED", "c.txt", "folder"}));
    EXPECT_TRUE(ReadBytes(dir / "b-back.txt") == plain);
    EXPECT_EQ(Result(), "Готово");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FilesFromOutside, DropsAreTakenOnlyAsCopiesOfLocalFilesWhileTheWindowIsFree)
{
    WriteBytes(dir / "a.txt", "x");
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* what;
        QList<QUrl> urls;
        Qt::DropActions actions;
        bool taken;
    } cases[] = {
        {"a file", {FileUrl(dir / "a.txt")}, Qt::CopyAction | Qt::MoveAction, true},
        {"a file, copying only", {FileUrl(dir / "a.txt")}, Qt::CopyAction, true},
        {"a file, moving only", {FileUrl(dir / "a.txt")}, Qt::MoveAction, false},
        {"a folder", {FileUrl(dir / "folder")}, Qt::CopyAction, false},
        {"a web address", {QUrl("https://example.org/a.txt")}, Qt::CopyAction, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DragEnters(c.urls, c.actions), c.taken);
    }

    WriteBytes(dir / "big.bin", SampleBytes(5 * 102400));
    bool refused = false;
    Encrypt(dir / "big.bin", dir / "big.coded", "pw", [&] {
        AtFirstYield([&] { refused = !DragEnters({FileUrl(dir / "a.txt")}) && !Drop({FileUrl(dir / "a.txt")}); });
    });
    EXPECT_TRUE(refused) << "no drop during a run";
    EXPECT_FALSE(Form1->OpeningFiles());
    EXPECT_EQ(Result(), "Готово");
}

TEST_F(FilesFromOutside, StoppedRunEndsTheBatch)
{
    WriteBytes(dir / "big.bin", SampleBytes(5 * 102400));
    WriteBytes(dir / "small.txt", "x");
    files.Choose(Q(dir / "big.coded"));
    boxes.Answer(MessageAnswer::Yes);
    // Escape at the run's first yield, answered Yes.
    WhenPasswordAsked(
        "pw", std::nullopt, [] { AtFirstYield([] { QTest::keyClick(Form1->windowHandle(), Qt::Key_Escape); }); });
    // Should the next file be asked for all the same, this ends the dialog.
    QTimer::singleShot(3000, Form2, [] {
        if (Form2->isVisible()) {
            ADD_FAILURE() << "asked for the next file";
            Form2->reject();
        }
    });
    ASSERT_TRUE(Drop({FileUrl(dir / "big.bin"), FileUrl(dir / "small.txt")}));
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(Result(), "Остановлено");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.bin", "small.txt"}));
    EXPECT_EQ(files.AnswersLeft(), 0u);
}

TEST(CommandLine, ReadsOptionsAndFileNames)
{
    const QString here = QDir::currentPath();
    using Action = CommandLine::Action;
    const struct {
        QList<QByteArray> arguments;
        Action action;
        QStringList files;
    } cases[] = {
        {{"ulmavex"}, Action::Start, {}},
        {{"ulmavex", "/tmp/a.txt", "b.coded"}, Action::Start, {"/tmp/a.txt", here + "/b.coded"}},
        {{"ulmavex", "file:///tmp/a%20b.txt"}, Action::Start, {"/tmp/a b.txt"}},
        {{"ulmavex", "--", "-x.txt", "--help"}, Action::Start, {here + "/-x.txt", here + "/--help"}},
        {{"ulmavex", "--help"}, Action::PrintHelp, {}},
        {{"ulmavex", "a.txt", "-h"}, Action::PrintHelp, {}},
        {{"ulmavex", "-v", "--help"}, Action::PrintHelp, {}},
        {{"ulmavex", "--version"}, Action::PrintVersion, {}},
        {{"ulmavex", "-v"}, Action::PrintVersion, {}},
        {{"ulmavex", "--bogus", "a.txt"}, Action::Refuse, {}},
        // Qt's options, before the application takes them out: not -v, not -h.
        {{"ulmavex", "-reverse"}, Action::Refuse, {}},
        {{"ulmavex", "-stylesheet=a.qss"}, Action::Refuse, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.files, PathsOf(c.files));
        EXPECT_EQ(command.text.isEmpty(), c.action == Action::Start);
    }
    EXPECT_EQ(ParseCommandLine({"ulmavex", "--version"}).text, "Ulmavex 1.0\n");
    const QString help = ParseCommandLine({"ulmavex", "--help"}).text;
    for (const char* piece : {"ulmavex [параметры] [файл...]", "--help", "--version", ".coded"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(piece))) << piece;
    EXPECT_TRUE(ParseCommandLine({"ulmavex", "--bogus"}).text.contains("--bogus"));
}

TEST_F(FilesFromOutside, FilesNamedOnTheCommandLineOpenOnceTheEventLoopRuns)
{
    WriteBytes(dir / "x.txt", "named");
    const CommandLine command = ParseCommandLine({"ulmavex", QByteArray::fromStdString(dir / "x.txt")});
    ASSERT_EQ(command.action, CommandLine::Action::Start);
    files.Choose(Q(dir / "x.coded"));
    AnswerPassword("pw");
    Form1->OpenFiles(command.files);
    EXPECT_TRUE(asked.empty() && files.Runs().empty()) << "nothing happens before the event loop";
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(asked, std::vector<QString>{"Form2"});
    EXPECT_EQ(Form1->OpenDialog1.FileName(), FilePath::FromNative(dir / "x.txt"));
    EXPECT_EQ(Result(), "Готово");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x.coded", "x.txt"}));
}

// A file manager starts the program in some folder of its own (often the
// home folder); the decrypted file is still offered beside its container.
TEST_F(FilesFromOutside, TheSaveDialogOpensInTheFolderOfTheFileFromOutside)
{
    std::filesystem::create_directory(dir / "inbox");
    WriteBytes(dir / "letter.txt", "dear");
    Encrypt(dir / "letter.txt", dir / "inbox/letter.coded", "pw");
    RememberFolder(FilePath::FromText(QDir::tempPath()));
    const std::size_t runsBefore = files.Runs().size();

    files.Choose(Q(dir / "inbox/letter-back.txt"));
    AnswerPassword("pw");
    Form1->OpenFiles(ParseCommandLine({"ulmavex", QByteArray::fromStdString(dir / "inbox/letter.coded")}).files);
    ASSERT_TRUE(WaitUntilFilesDone());

    ASSERT_EQ(files.Runs().size(), runsBefore + 1);
    const FileDialogRun& save = files.Runs().back();
    EXPECT_EQ(save.dialog, &Form1->SaveDialog2);
    EXPECT_EQ(save.fileName, "letter.txt") << "a bare name, so the start folder decides";
    EXPECT_EQ(save.startFolder, Q(dir / "inbox"));
    EXPECT_TRUE(ReadBytes(dir / "inbox/letter-back.txt") == "dear");
}

} // namespace
