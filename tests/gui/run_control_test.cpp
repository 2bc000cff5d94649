// A run as the user sees it while it goes: the question that stops it
// (Escape or the close button), the busy cursor and the greyed-out commands.
#include "program_fixture.h"
#include "registry.h"
#include "texts.h"

#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QWindow>
#include <csignal>
#include <filesystem>

namespace {

// Compared word for word with the text the scripted boxes record, so a change of wording in the
// program has to be made here too.
const QString StopQuestion = "Остановить выполняемую операцию?";
// Five blocks of the engine's buffer: five yields to the window system.
constexpr std::size_t BigFileSize = 5 * 102400;

enum class Gesture { Escape, Close };

// What the user does to the main window: the Escape key and the window
// manager's close button, both through the window system.
void Perform(Gesture gesture)
{
    // QWindow::close() returns false when the window refuses the close event, so Close may only be
    // performed during a run. It is refused even if the user answers Yes: the window then closes
    // later, after the run has ended.
    if (gesture == Gesture::Escape)
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Escape);
    else
        EXPECT_FALSE(Form1->windowHandle()->close()) << "the window stays while the run goes";
}

TEST_F(ProgramTest, EscapeOrCloseDuringARunAsksWhetherToStopIt)
{
    // Close answered Yes has no row, because it ends with the window gone, while each pass here
    // needs the window open for the next one. It has a test of its own below.
    const struct {
        const char* what;
        Gesture gesture;
        MessageAnswer answer;
        QString result;
        // The exact list of names: a stopped run must leave no partial big.coded, and a finished
        // one must have removed big.bin.
        std::vector<std::string> names; // the folder afterwards
    } cases[] = {
        {"Escape, stop", Gesture::Escape, MessageAnswer::Yes, "Остановлено", {"big.bin"}},
        {"Escape, go on", Gesture::Escape, MessageAnswer::No, "Готово", {"big.coded"}},
        {"close, go on", Gesture::Close, MessageAnswer::No, "Готово", {"big.coded"}},
    };
    // A finished run wipes its source without asking, so a stopped one
    // shows that it wiped nothing.
    Form1->CheckBox3->setChecked(true);
    Form1->CheckBox5->setChecked(true);
    const std::string data = SampleBytes(BigFileSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A finished row leaves its output behind, which the check of the folder's names would
        // count against the next row. On the first pass there is nothing to remove, which is not
        // an error.
        std::filesystem::remove(dir / "big.coded");
        WriteBytes(dir / "big.bin", data);
        // The record of boxes grows through the whole test, so this mark lets the comparison below
        // take only the boxes of this row.
        const std::size_t shownBefore = boxes.Shown().size();
        boxes.Answer(c.answer);

        // The outer lambda does not make the gesture, it only arms AtFirstYield with it. The
        // gesture then comes with most of the five blocks still to do, so there is a run left to
        // stop or to go on with.
        Encrypt(dir / "big.bin", dir / "big.coded", "pw", [&] { AtFirstYield([&] { Perform(c.gesture); }); });

        EXPECT_EQ(std::vector<ShownBox>(boxes.Shown().begin() + static_cast<long>(shownBefore), boxes.Shown().end()),
            (std::vector<ShownBox>{{BoxKind::YesNo, StopQuestion}}));
        EXPECT_EQ(Result(), c.result);
        EXPECT_TRUE(CaptionFits(Form1->Label2));
        EXPECT_EQ(dir.Names(), c.names);
        if (c.answer == MessageAnswer::Yes) {
            // EXPECT_TRUE around == rather than EXPECT_EQ, which on failure would print both
            // strings of 512000 bytes.
            EXPECT_TRUE(ReadBytes(dir / "big.bin") == data) << "source untouched";
        }
        EXPECT_EQ(Form1->ProgressBar1->value(), 0);
        EXPECT_FALSE(Form1->Busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // A close put off until after the run would still be waiting in the event queue; it has to
        // be delivered before the window's visibility means anything.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Form1->isVisible());
    }
}

TEST_F(ProgramTest, CloseAnsweredYesStopsTheRunThenClosesTheWindowSavingTheSettings)
{
    // Ticked so that there is a setting to find: the registry check below expects it as "1" under
    // defname.
    Form1->CheckBox4->setChecked(true);
    WriteBytes(dir / "big.bin", SampleBytes(BigFileSize));
    boxes.Answer(MessageAnswer::Yes);
    Encrypt(dir / "big.bin", dir / "big.coded", "pw", [] { AtFirstYield([] { Perform(Gesture::Close); }); });

    EXPECT_EQ(Result(), "Остановлено");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.bin"});
    // The window may still be open when Encrypt returns, so the wait runs the event loop until it
    // closes, for five seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, 5000)) << "closed once the run ended";
    Registry registry;
    EXPECT_EQ(registry.ReadString(u"Software\\Ulmavex\\Options", u"defname"), std::optional<QString>("1"));
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::YesNo, StopQuestion}}));
}

// SIGTERM, SIGHUP or SIGINT: the desktop session or the terminal is ending.
// A run stops as on Stop, with no question, a question or dialog up is
// cancelled, and the program closes as from «Выход», settings saved.
TEST_F(ProgramTest, ASignalToEndStopsTheRunWithoutAQuestionThenClosesSavingTheSettings)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(dir / "big.coded");
        Form1->CheckBox4->setChecked(true);
        WriteBytes(dir / "big.bin", SampleBytes(BigFileSize));
        // std::raise returns only after a handler has run, so the request to end arrives in the
        // middle of the run. With no handler installed, the default action of each of these
        // signals would end the test program itself.
        Encrypt(dir / "big.bin", dir / "big.coded", "pw", [signal] { AtFirstYield([signal] { std::raise(signal); }); });
        EXPECT_EQ(Result(), "Остановлено");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.bin"});
        EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, 5000)) << "closed once the run ended";
        // No mark is needed as in the first test: no pass may show a box, so the whole record must
        // stay empty.
        EXPECT_TRUE(boxes.Shown().empty()) << "no stop question";
        Registry registry;
        EXPECT_EQ(registry.ReadString(u"Software\\Ulmavex\\Options", u"defname"), std::optional<QString>("1"));
        // The signal has closed the window. Without new forms, shown again, the next pass would
        // find the window already hidden and its wait would succeed at once.
        DestroyForms();
        CreateForms();
        Form1->show();
    }
}

TEST_F(ProgramTest, ASignalToEndCancelsThePasswordDialogAndClosesTheWindow)
{
    WriteBytes(dir / "a.txt", "text");
    Form1->CheckBox5->setChecked(true);
    files.Choose(Q(dir / "a.txt"));
    // Armed before the click, since the click is what opens the dialog.
    WhenModalOpens([](QWidget*) { std::raise(SIGTERM); });
    Form1->BitBtn1->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, 5000));
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
    Registry registry;
    EXPECT_EQ(registry.ReadString(u"Software\\Ulmavex\\Options", u"delask"), std::optional<QString>("1"));
}

TEST_F(ProgramTest, StoppingAWipeOfSeveralFilesLeavesTheRestAlone)
{
    const std::string paths[] = {dir / "first.bin", dir / "second.bin"};
    // Two blocks to a file, so that the first yield falls inside the first file with work still
    // left in it.
    for (const auto& path : paths)
        WriteBytes(path, SampleBytes(2 * 102400));
    Form1->CheckBox5->setChecked(true);
    files.Choose(QStringList{Q(paths[0]), Q(paths[1])});
    boxes.Answer(MessageAnswer::Yes);
    AtFirstYield([] { Perform(Gesture::Escape); });
    Form1->BitBtn3->click();

    EXPECT_EQ(boxes.Shown(),
        (std::vector<ShownBox>{{BoxKind::YesNo, StopQuestion}, {BoxKind::Error, Q(Texts::WipeStopped(paths[0]))}}));
    // The wipe had already begun on this file, so only its existence is checked; the second file
    // is compared byte for byte.
    EXPECT_TRUE(std::filesystem::exists(paths[0]));
    EXPECT_TRUE(ReadBytes(paths[1]) == SampleBytes(2 * 102400)) << "the next file is not touched";
    EXPECT_EQ(Result(), "Остановлено");
}

// The fixture's boxes, except that while the stop question is up the user
// tries again: Escape, the close button and a click on a command.
class ImpatientUser final : public MessageBoxes {
public:
    explicit ImpatientUser(MessageBoxes& script) : script_(script) {}
    void ShowError(const QString& text) override { script_.ShowError(text); }
    MessageAnswer AskYesNoAll(const QString& text) override { return script_.AskYesNoAll(text); }
    void ShowPlain(const QString& text) override { script_.ShowPlain(text); }
    MessageAnswer AskYesNo(const QString& text) override
    {
        // All three attempts come before the scripted answer, so they land while the run still
        // waits for this call to return. Perform also checks that the close is refused at this
        // point.
        Perform(Gesture::Escape);
        Perform(Gesture::Close);
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        return script_.AskYesNo(text);
    }

private:
    // Borrowed, not owned: the script must outlive this object. Questions passed on to it are
    // still recorded there, which is what the test counts.
    MessageBoxes& script_;
};

TEST_F(ProgramTest, StopQuestionComesOnceAndStartsNoCommand)
{
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(testing::PrintToString(answer));
        WriteBytes(dir / "big.bin", SampleBytes(BigFileSize));
        std::filesystem::remove(dir / "big.coded");
        const std::size_t shownBefore = boxes.Shown().size();
        const std::size_t runsBefore = files.Runs().size();
        boxes.Answer(answer);
        {
            // The inner block ends the override before the checks. Locals are destroyed in reverse
            // order, so useUser goes before the user it refers to.
            ImpatientUser user(boxes);
            MessageBoxesOverride useUser(user);
            Encrypt(dir / "big.bin", dir / "big.coded", "pw", [] { AtFirstYield([] { Perform(Gesture::Escape); }); });
        }
        EXPECT_EQ(boxes.Shown().size(), shownBefore + 1) << "one question";
        // A click on BitBtn3 that got through would open a file dialog of its own and make this
        // three.
        EXPECT_EQ(files.Runs().size(), runsBefore + 2) << "only the run's own open and save dialogs";
        EXPECT_EQ(Result(), answer == MessageAnswer::Yes ? "Остановлено" : "Готово");
        QCoreApplication::processEvents();
        EXPECT_TRUE(Form1->isVisible()) << "a close while the question was up is dropped";
    }
}

// Runs the fixture's file dialogs and notes the pointer each was shown with.
class CursorWatch final : public FileDialogRunner {
public:
    explicit CursorWatch(FileDialogRunner& script) : script_(script) {}
    std::vector<int> shapes; // -1 for no override cursor
    std::optional<QStringList> Run(FileDialog& dialog) override
    {
        // Read before the dialog is passed on, so the shape noted is the one in force as the
        // dialog opens.
        const QCursor* cursor = QApplication::overrideCursor();
        shapes.push_back(cursor ? cursor->shape() : -1);
        return script_.Run(dialog);
    }

private:
    FileDialogRunner& script_;
};

TEST_F(ProgramTest, RunShowsABusyCursorAndGreysOutItsCommands)
{
    QWidget* const widgets[] = {
        Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->CheckBox3, Form1->CheckBox4, Form1->CheckBox5};
    // A menu is greyed out through its menuAction(), so N1 and N9 are checked by that action and
    // the plain commands directly.
    QAction* const actions[] = {Form1->N1->menuAction(), Form1->N3, Form1->N4, Form1->N8, Form1->N6,
        Form1->N9->menuAction(), Form1->N11, Form1->N2, Form1->N10};
    auto expectEnabled = [&](bool enabled) {
        for (QWidget* widget : widgets)
            EXPECT_EQ(widget->isEnabled(), enabled) << widget->objectName().toStdString();
        for (QAction* action : actions)
            EXPECT_EQ(action->isEnabled(), enabled) << action->text().toStdString();
    };
    // Qt takes the focus away from a widget that is disabled, so the button needs it beforehand
    // for the last check to show that the run gives it back.
    Form1->BitBtn2->setFocus();
    WriteBytes(dir / "big.bin", SampleBytes(BigFileSize));
    CursorWatch watch(files);
    FileDialogRunnerOverride useWatch(watch);
    // Shows that the inner lambda ran at all; otherwise its checks could be skipped unnoticed. A
    // failed ASSERT_NE in there leaves only the lambda, before the null cursor is dereferenced,
    // and not the test.
    bool checked = false;
    Encrypt(dir / "big.bin", dir / "big.coded", "pw", [&] {
        AtFirstYield([&] {
            checked = true;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            expectEnabled(false);
        });
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(Result(), "Готово");
    // The open dialog comes before the run, the save dialog inside it.
    EXPECT_EQ(watch.shapes, (std::vector<int>{-1, Qt::ArrowCursor}));
    // Qt keeps override cursors on a stack, so null here means that each one set during the run
    // has been taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    expectEnabled(true);
    EXPECT_EQ(Form1->focusWidget(), Form1->BitBtn2) << "focus comes back";
}

} // namespace
