// Files that come from outside the window's own dialogs: dropped on the
// window, or named on the command line.
#include "command_line.h"
#include "program_fixture.h"
#include "texts.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drags `urls` in over the window and back out; whether the window would
// take them.
bool DragEnters(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    // Declared before the event because QDragEnterEvent keeps only a pointer to it, so it has to
    // outlive the delivery.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(DropPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1->windowHandle(), &enter);
    // The drag ends with a leave so that the window is not left in the middle of it. The leave is
    // an event of its own, so `enter` still holds the window's verdict when it is read afterwards.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Form1->windowHandle(), &leave);
    return enter.isAccepted();
}

// Password dialogs are modal, so a test arranges their answers before it hands files in. Each
// answer runs once its dialog is up, logs what could be seen at that moment and arms the next
// answer. The log is what the tests compare with the expected order of events.
class FilesFromOutside : public ProgramTest {
protected:
    // The three logs grow together, one entry per answered dialog. A test that clears only one of
    // them can no longer match them up by index.
    std::vector<QString> asked;          // the password dialogs, in the order they came
    std::vector<QString> statusAsked;    // the status line as each of them opened
    std::vector<std::size_t> boxesAsked; // how many boxes had been shown by then

    // Answers the password dialog that opens next: types `password` and
    // continues, or cancels when there is none. `next` runs before that, to
    // arrange the answer to the dialog after it.
    void AnswerPassword(std::optional<QString> password, std::function<void()> next = {})
    {
        // `password` and `next` are captured by value, since this runs long after AnswerPassword
        // has returned.
        WhenModalOpens([this, password, next](QWidget* modal) {
            auto* dialog = qobject_cast<PasswordDialog*>(modal);
            // A failed ASSERT leaves only this lambda. The test body goes on and the modal stays
            // unanswered.
            ASSERT_NE(dialog, nullptr) << "no password dialog";
            // Logged before any typing or clicking, so the entries show the state the dialog
            // opened in.
            asked.push_back(dialog->objectName());
            statusAsked.push_back(Form1->Label1->text());
            boxesAsked.push_back(boxes.Shown().size());
            // The click below can lead straight on to the next dialog, so the answer to that one
            // has to be armed by then.
            if (next)
                next();
            if (!password) {
                QTest::mouseClick(dialog->Button2, Qt::LeftButton);
                return;
            }
            Type(dialog->MaskEdit1, *password);
            // Form2, the dialog for encrypting, wants the password twice. For the decryption
            // dialog the cast gives null and the single field is enough.
            if (auto* form2 = qobject_cast<TForm2*>(dialog))
                Type(form2->MaskEdit2, *password);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
    }

    // Answers the password dialogs that open next, one answer each, in turn.
    void AnswerPasswords(std::vector<std::optional<QString>> answers)
    {
        // Ends the recursion: with no answers left nothing is armed, and a further password dialog
        // would get no answer from here.
        if (answers.empty())
            return;
        // Takes the first answer and hands the rest on by copy. {"pw", nullopt} answers the first
        // dialog with "pw" and arms {nullopt}, which cancels the second and then arms nothing.
        const std::optional<QString> first = answers.front();
        answers.erase(answers.begin());
        AnswerPassword(first, [this, answers] { AnswerPasswords(answers); });
    }

    // The names are relative to `dir` and may contain a subfolder, as in "one/a.txt". Their order
    // is kept, since it is the order of the batch.
    static QList<FilePath> PathsIn(const TempDir& dir, std::initializer_list<std::string> names)
    {
        QList<FilePath> paths;
        for (const std::string& name : names)
            paths.append(FilePath::FromNative(dir / name));
        return paths;
    }
};

// One drop mixes a file to encrypt, a folder, a file to turn down and a container, so that each
// kind has to find its own way through the same batch. The upper-case ".CODED" must still be taken
// for a container.
TEST_F(FilesFromOutside, DroppedFilesOpenInTurnWithoutTheOpenDialog)
{
    const std::string plain = SampleBytes(3000, 2);
    WriteBytes(dir / "b.txt", plain);
    Encrypt(dir / "b.txt", dir / "b.CODED", "pw-b");
    std::filesystem::remove(dir / "b.txt");
    WriteBytes(dir / "a.txt", "first");
    WriteBytes(dir / "c.txt", "skipped");
    std::filesystem::create_directory(dir / "folder");
    // Runs are counted from here, so that whatever the preparation above logged does not shift the
    // indexes below.
    const std::size_t runsBefore = files.Runs().size();
    asked.clear();

    // Two save answers serve three files: c.txt is cancelled at its password and never reaches a
    // save dialog.
    files.Choose(Q(dir / "a.coded"));
    files.Choose(Q(dir / "b-back.txt"));
    // Answers in batch order: a.txt gets "pw-a", c.txt is cancelled, b.CODED gets "pw-b". The
    // folder has no answer because it must not lead to a dialog.
    AnswerPassword("pw-a", [&] { AnswerPassword(std::nullopt, [&] { AnswerPassword("pw-b"); }); });
    boxes.Answer(MessageAnswer::No); // c.txt alone is skipped
    EXPECT_TRUE(
        Drop({FileUrl(dir / "a.txt"), FileUrl(dir / "folder"), FileUrl(dir / "c.txt"), FileUrl(dir / "b.CODED")}));
    EXPECT_TRUE(asked.empty()) << "nothing asked from inside the drop";
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(asked, (std::vector<QString>{"Form2", "Form2", "Form3"}));
    // Exactly two new runs, both identified below as save dialogs, prove that no open dialog was
    // shown.
    ASSERT_EQ(files.Runs().size(), runsBefore + 2);
    EXPECT_EQ(files.Runs()[runsBefore].dialog, &Form1->SaveDialog1);
    EXPECT_EQ(files.Runs()[runsBefore + 1].dialog, &Form1->SaveDialog2);
    // The open dialog still holds the dropped file, though it never ran.
    EXPECT_EQ(Form1->OpenDialog2.FileName(), FilePath::FromNative(dir / "b.CODED"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt", "b-back.txt", "b.CODED", "c.txt", "folder"}));
    EXPECT_TRUE(ReadBytes(dir / "b-back.txt") == plain);
    EXPECT_EQ(Result(), "Готово");
    // The 1 counts the files still to come after c.txt, which is b.CODED alone. The folder is not
    // counted.
    EXPECT_EQ(boxes.Shown(),
        (std::vector<ShownBox>{{BoxKind::YesNo, "Файл c.txt пропущен.\rПропустить и остальные файлы (1)?"}}));
}

// Acceptance depends on both the URLs and the actions the source offers: the same a.txt is taken
// when copying is among them and refused when only moving is.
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
    // Starts false and is set only from inside the run, so the test also fails if the run never
    // yields.
    bool refused = false;
    Encrypt(dir / "big.bin", dir / "big.coded", "pw", [&] {
        // The drag and the drop must both be turned away. If the drag is accepted, && stops there
        // and the drop is not tried.
        AtFirstYield([&] { refused = !DragEnters({FileUrl(dir / "a.txt")}) && !Drop({FileUrl(dir / "a.txt")}); });
    });
    EXPECT_TRUE(refused) << "no drop during a run";
    // The refused drop must not have left a batch waiting to open after the run.
    EXPECT_FALSE(Form1->OpeningFiles());
    EXPECT_EQ(Result(), "Готово");
}

TEST_F(FilesFromOutside, StoppedRunEndsTheBatch)
{
    WriteBytes(dir / "big.bin", SampleBytes(5 * 102400));
    WriteBytes(dir / "small.txt", "x");
    // Only big.bin gets a save answer, because small.txt must never be reached.
    files.Choose(Q(dir / "big.coded"));
    boxes.Answer(MessageAnswer::Yes);
    // Escape at the run's first yield, answered Yes.
    WhenPasswordAsked(
        "pw", std::nullopt, [] { AtFirstYield([] { QTest::keyClick(Form1->windowHandle(), Qt::Key_Escape); }); });
    // Should the next file be asked for all the same, this ends the dialog.
    QTimer::singleShot(3000, Form2, [] {
        // The timer also fires inside a modal dialog's event loop. Rejecting the dialog lets the
        // wait below finish instead of leaving the test stuck.
        if (Form2->isVisible()) {
            ADD_FAILURE() << "asked for the next file";
            Form2->reject();
        }
    });
    ASSERT_TRUE(Drop({FileUrl(dir / "big.bin"), FileUrl(dir / "small.txt")}));
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(Result(), "Остановлено");
    // No big.coded in the list: the stopped run leaves no partial container, and both sources
    // stay.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.bin", "small.txt"}));
    // The save answer was used up, so the stop came after the save dialog and not before it.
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
        {{"ulmavex", "FILE://localhost/tmp/a%20b.txt"}, Action::Start, {"/tmp/a b.txt"}},
        // Another machine's file, or a relative URL: the name as given, which
        // names no file here and is reported so.
        {{"ulmavex", "file://host/x"}, Action::Start, {here + "/file://host/x"}},
        {{"ulmavex", "file:missing-here.txt"}, Action::Start, {here + "/file:missing-here.txt"}},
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

TEST(CommandLine, AFileNamedLikeAUrlIsThatFile)
{
    // A folder holding a.txt and a file literally named "file:a.txt": the
    // argument names the second, never the first (which a wipe of the source
    // would then destroy).
    TempDir dir;
    WriteBytes(dir / "a.txt", "a");
    WriteBytes(dir / "file:a.txt", "the one named");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    const CommandLine command = ParseCommandLine({"ulmavex", "file:a.txt"});
    QDir::setCurrent(before);
    EXPECT_EQ(command.files, PathsOf({QString::fromStdString(dir / "file:a.txt")}));
}

TEST_F(FilesFromOutside, FilesNamedOnTheCommandLineOpenOnceTheEventLoopRuns)
{
    WriteBytes(dir / "x.txt", "named");
    const CommandLine command = ParseCommandLine({"ulmavex", QByteArray::fromStdString(dir / "x.txt")});
    ASSERT_EQ(command.action, CommandLine::Action::Start);
    files.Choose(Q(dir / "x.coded"));
    // Armed before OpenFiles, since the dialog will open from within the wait below.
    AnswerPassword("pw");
    Form1->OpenFiles(command.files);
    EXPECT_TRUE(asked.empty() && files.Runs().empty()) << "nothing happens before the event loop";
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(asked, std::vector<QString>{"Form2"});
    // The named file is put into the open dialog as if it had been chosen there, without that
    // dialog running.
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
    // Makes the remembered folder differ from inbox, so that a start folder of inbox can only come
    // from the container's own path.
    RememberFolder(FilePath::FromText(QDir::tempPath()));
    const std::size_t runsBefore = files.Runs().size();

    files.Choose(Q(dir / "inbox/letter-back.txt"));
    AnswerPassword("pw");
    Form1->OpenFiles(ParseCommandLine({"ulmavex", QByteArray::fromStdString(dir / "inbox/letter.coded")}).files);
    ASSERT_TRUE(WaitUntilFilesDone());

    // ASSERT, because back() below is valid only when there is a run to look at.
    ASSERT_EQ(files.Runs().size(), runsBefore + 1);
    const FileDialogRun& save = files.Runs().back();
    EXPECT_EQ(save.dialog, &Form1->SaveDialog2);
    EXPECT_EQ(save.fileName, "letter.txt") << "a bare name, so the start folder decides";
    EXPECT_EQ(save.startFolder, Q(dir / "inbox"));
    EXPECT_TRUE(ReadBytes(dir / "inbox/letter-back.txt") == "dear");
}

// Every file of a batch that cannot be read is named at once, in the order
// handed in, before the first password question; the others go on.
TEST_F(FilesFromOutside, UnreadableFilesAreNamedBeforeAnyPasswordIsAsked)
{
    WriteBytes(dir / "a.txt", "first");
    WriteBytes(dir / "c.txt", "last");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "gone.txt", dir / "dangling");
    WriteBytes(dir / "locked.txt", "secret");
    std::filesystem::permissions(dir / "locked.txt", std::filesystem::perms::none);
    // Permissions do not keep root from reading.
    const bool lockedIsUnreadable = ::geteuid() != 0;

    enum class Way { CommandLine, Drop };
    for (Way way : {Way::CommandLine, Way::Drop}) {
        SCOPED_TRACE(way == Way::CommandLine ? "command line" : "drop");
        // A name longer than the system takes is named for what it is.
        const std::string tooLong = std::string(300, 'n') + ".txt";
        std::vector<std::string> bad = {"missing.txt", "pipe", "dangling", tooLong};
        // A drop leaves folders out before anything is asked.
        if (way == Way::CommandLine)
            bad.push_back("folder");
        if (lockedIsUnreadable)
            bad.push_back("locked.txt");
        std::vector<std::string> handedIn = {"a.txt"};
        handedIn.insert(handedIn.end(), bad.begin(), bad.end());
        handedIn.push_back("c.txt");
        std::filesystem::remove(dir / "a.coded");
        std::filesystem::remove(dir / "c.coded");
        asked.clear();
        boxesAsked.clear();
        const std::size_t boxesBefore = boxes.Shown().size();

        files.Choose(Q(dir / "a.coded"));
        files.Choose(Q(dir / "c.coded"));
        AnswerPasswords({"pw", "pw"});
        QList<QByteArray> arguments = {"ulmavex"};
        QList<QUrl> urls;
        for (const std::string& name : handedIn) {
            arguments.append(QByteArray::fromStdString(dir / name));
            urls.append(FileUrl(dir / name));
        }
        if (way == Way::CommandLine)
            Form1->OpenFiles(ParseCommandLine(arguments).files);
        else
            ASSERT_TRUE(Drop(urls));
        ASSERT_TRUE(WaitUntilFilesDone());

        std::vector<ShownBox> reported;
        for (const std::string& name : bad) {
            reported.push_back({BoxKind::Error,
                Q(name == tooLong ? Texts::PathTooLong(dir / name) : Texts::CannotOpenForReading(dir / name))});
        }
        const std::vector<ShownBox> shown(boxes.Shown().begin() + boxesBefore, boxes.Shown().end());
        EXPECT_EQ(shown, reported);
        EXPECT_EQ(asked, (std::vector<QString>{"Form2", "Form2"}));
        EXPECT_EQ(boxesAsked, (std::vector<std::size_t>(2, boxesBefore + bad.size())))
            << "every error box before the first password";
        EXPECT_TRUE(std::filesystem::exists(dir / "a.coded") && std::filesystem::exists(dir / "c.coded"));
        EXPECT_EQ(Result(), "Готово");
    }
}

// With several files the status line names the file whose dialogs are up and
// its place in the batch; a file turned down leaves the last run's status.
TEST_F(FilesFromOutside, TheStatusLineNamesEachFileOfSeveralBeforeItsDialogs)
{
    // 3000 bytes show as 2 КБ because sizes are cut down to whole units of 1024. The single byte
    // of c.txt shows as 0 КБ.
    WriteBytes(dir / "отчёт.txt", SampleBytes(3000));
    WriteBytes(dir / "b.txt", "b");
    Encrypt(dir / "b.txt", dir / "b.coded", "pw-b");
    const auto codedKb = std::filesystem::file_size(dir / "b.coded") / 1024;
    WriteBytes(dir / "c.txt", "c");

    files.Choose(Q(dir / "отчёт.coded"));
    // Only the first file is encrypted. b.coded and c.txt are both cancelled at their passwords.
    AnswerPasswords({"pw", std::nullopt, std::nullopt});
    boxes.Answer(MessageAnswer::No); // after b.coded: c.txt is still to come
    Form1->OpenFiles(PathsIn(dir, {"отчёт.txt", "b.coded", "c.txt"}));
    ASSERT_TRUE(WaitUntilFilesDone());

    EXPECT_EQ(statusAsked,
        (std::vector<QString>{"Файл 1 из 3: отчёт.txt\nРазмер: 2 КБ.",
            QString("Файл 2 из 3: b.coded\nРазмер: %1 КБ.").arg(codedKb), "Файл 3 из 3: c.txt\nРазмер: 0 КБ."}));
    // The announcements of the two cancelled files are gone again, and the status of the one
    // completed run is back.
    EXPECT_EQ(Form1->Label1->text(), "Шифрование файла отчёт.txt\nРазмер: 2 КБ.");
    // The single box came after b.coded. When c.txt is turned down nothing is left to skip, so
    // there is no question.
    EXPECT_EQ(boxes.Shown().size(), 1u) << "nothing asked after the last file";

    // One file alone needs no place in a batch: the status line is left be.
    statusAsked.clear();
    files.Choose(Q(dir / "c.coded"));
    AnswerPassword("pw");
    Form1->OpenFiles(PathsIn(dir, {"c.txt"}));
    ASSERT_TRUE(WaitUntilFilesDone());
    // c.txt's password dialog opened with the earlier run's status still showing.
    EXPECT_EQ(statusAsked, std::vector<QString>{"Шифрование файла отчёт.txt\nРазмер: 2 КБ."});
}

// Each save dialog of a batch opens on its own file's name and folder, never
// on the name the file before it was saved under, whether or not «Оставить
// имя по умолчанию» is checked.
TEST_F(FilesFromOutside, EachSaveDialogOpensOnItsOwnFilesNameAndFolder)
{
    for (const char* folder : {"one", "two", "three"})
        std::filesystem::create_directory(dir / folder);
    WriteBytes(dir / "one/a.txt", "a");
    WriteBytes(dir / "two/b.txt", "b");
    WriteBytes(dir / "three/c.txt", "c");
    Encrypt(dir / "three/c.txt", dir / "three/c.coded", "pw");
    // Leaves only the container in the third folder, so c.txt there is the name a decryption has
    // to offer.
    std::filesystem::remove(dir / "three/c.txt");

    for (bool defaultName : {false, true}) {
        SCOPED_TRACE(defaultName ? "default name checked" : "default name unchecked");
        Form1->CheckBox4->setChecked(defaultName);
        // Set anew in each pass to a folder that is none of the three, so that a right start
        // folder cannot be a remembered one.
        RememberFolder(FilePath::FromText(QDir::tempPath()));
        const std::size_t runsBefore = files.Runs().size();
        const std::vector<std::string> offered = {dir / "one/a.coded", dir / "two/b.coded", dir / "three/c.txt"};
        for (const std::string& path : offered) {
            // Clears the second pass's targets of the first pass's results. For a path that does
            // not exist, remove just returns false.
            std::filesystem::remove(path);
            files.Choose(Q(path));
        }
        AnswerPasswords({"pw", "pw", "pw"});
        Form1->OpenFiles(PathsIn(dir, {"one/a.txt", "two/b.txt", "three/c.coded"}));
        ASSERT_TRUE(WaitUntilFilesDone());

        ASSERT_EQ(files.Runs().size(), runsBefore + 3);
        for (std::size_t i = 0; i < 3; ++i) {
            const FileDialogRun& run = files.Runs()[runsBefore + i];
            // The first two files are encrypted and the third decrypted, hence the change of save
            // dialog at i == 2.
            EXPECT_EQ(run.dialog, i < 2 ? &Form1->SaveDialog1 : &Form1->SaveDialog2);
            EXPECT_EQ(run.offered, FilePath::FromNative(offered[i]));
            EXPECT_TRUE(std::filesystem::exists(offered[i]));
        }
        EXPECT_EQ(Result(), "Готово");
    }
}

// Turning down a file of a batch, in its password dialog or its save dialog,
// asks whether to skip the files after it as well: Yes skips them all, No
// only that one.
TEST_F(FilesFromOutside, TurningDownAFileMaySkipTheRestOfTheBatch)
{
    enum class TurnDown { Password, Save };
    const struct {
        const char* what;
        TurnDown how;
        MessageAnswer answer;
    } cases[] = {
        {"password cancelled, skip the rest", TurnDown::Password, MessageAnswer::Yes},
        {"save cancelled, skip the rest", TurnDown::Save, MessageAnswer::Yes},
        {"password cancelled, go on", TurnDown::Password, MessageAnswer::No},
        {"save cancelled, go on", TurnDown::Save, MessageAnswer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so the final listing shows only what this case wrote.
        TempDir batch;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            WriteBytes(batch / name, name);
        asked.clear();
        const std::size_t boxesBefore = boxes.Shown().size();

        // The answer for a.txt: none cancels at the password, while "pw" lets the file get as far
        // as its save dialog.
        std::vector<std::optional<QString>> passwords = {
            c.how == TurnDown::Password ? std::nullopt : std::optional<QString>("pw")};
        // Queued ahead of the choices for b and c, because a.txt's save dialog is the first to
        // open.
        if (c.how == TurnDown::Save)
            files.Cancel();
        boxes.Answer(c.answer);
        const bool goOn = c.answer == MessageAnswer::No;
        // Only a No leads on to b.txt and c.txt, so only then are there two more passwords and two
        // more save names.
        if (goOn) {
            passwords.insert(passwords.end(), {"pw", "pw"});
            files.Choose(Q(batch / "b.coded"));
            files.Choose(Q(batch / "c.coded"));
        }
        AnswerPasswords(passwords);
        Form1->OpenFiles(PathsIn(batch, {"a.txt", "b.txt", "c.txt"}));
        ASSERT_TRUE(WaitUntilFilesDone());

        const std::vector<ShownBox> shown(boxes.Shown().begin() + boxesBefore, boxes.Shown().end());
        EXPECT_EQ(shown,
            (std::vector<ShownBox>{{BoxKind::YesNo, "Файл a.txt пропущен.\rПропустить и остальные файлы (2)?"}}));
        // Going on asks for all three files. Skipping the rest asks for a.txt alone.
        EXPECT_EQ(asked.size(), goOn ? 3u : 1u);
        EXPECT_EQ(batch.Names(), goOn ? (std::vector<std::string>{"a.txt", "b.coded", "b.txt", "c.coded", "c.txt"})
                                      : (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
        // The batch must count as finished even when it was cut short.
        EXPECT_FALSE(Form1->OpeningFiles());
    }
}

} // namespace
