// What reaches the main window from outside the program: file names, which
// are shown as text, and exceptions, which end a command but not the window.
#include "form1_operations.h"
#include "program_fixture.h"
#include "texts.h"

#include <QAccessible>
#include <QTextDocument>
#include <filesystem>
#include <stdexcept>

namespace {

// The text a label shows, as the accessibility layer reads it off the label:
// markup is rendered (and so missing here) unless the label takes its text
// as plain text.
QString ShownText(QLabel* label)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    // Without an accessible interface the result is empty, which fails the comparisons instead of
    // crashing the test.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(ProgramTest, StatusLinesShowFileNamesAsText)
{
    // With this box checked the wipe starts without the delete question, so no answer has to be
    // scripted.
    Form1->CheckBox5->setChecked(true);
    // A label that rendered markup would drop the tags and turn &amp; into &. The names have no
    // closing tags, because a slash would split the path.
    for (const std::string name : {"<b>жирный.txt", "<img src=x.png>.txt", "<font color=red>a&amp;b.txt"}) {
        SCOPED_TRACE(name);
        WriteBytes(dir / name, "x");
        files.Choose(QStringList{Q(dir / name)});
        Form1->BitBtn3->click();
        ASSERT_FALSE(std::filesystem::exists(dir / name)) << "wiped";

        // The status text separates its lines with a carriage return and the label with a line
        // feed, so the expected text is converted first. The 1 is the size of the file written
        // above.
        const QString status = Q(Texts::WipingStatus(dir / name, 1)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        EXPECT_EQ(Form1->Label1->textFormat(), Qt::PlainText);
        EXPECT_EQ(Form1->Label1->text(), status);
        EXPECT_EQ(ShownText(Form1->Label1), status);

        // The name goes to the result line directly, so this check does not depend on which result
        // a command writes.
        Form1Operations(*Form1).SetResultLine(name);
        EXPECT_EQ(Form1->Label2->textFormat(), Qt::PlainText);
        EXPECT_EQ(ShownText(Form1->Label2), Q(name));
    }
}

// Message boxes from the fixture's script, except that the four-button
// question throws.
class ThrowingQuestion final : public MessageBoxes {
public:
    // Only a reference to the script is kept, so the script must outlive this object.
    ThrowingQuestion(MessageBoxes& script, std::function<void()> fault) : script_(script), fault_(std::move(fault)) {}
    void ShowError(const QString& text) override { script_.ShowError(text); }
    MessageAnswer AskYesNo(const QString& text) override { return script_.AskYesNo(text); }
    MessageAnswer AskYesNoAll(const QString&) override
    {
        fault_();
        // Reached only if the fault returns normally; the faults used below all throw.
        return MessageAnswer::No;
    }
    void ShowPlain(const QString& text) override { script_.ShowPlain(text); }

private:
    MessageBoxes& script_;
    std::function<void()> fault_;
};

// File dialogs from the fixture's script, except that running `failing`
// throws.
class ThrowingDialog final : public FileDialogRunner {
public:
    // With a null `failing` no dialog matches, and each run goes to the script.
    ThrowingDialog(FileDialogRunner& script, const FileDialog* failing, std::function<void()> fault)
        : script_(script), failing_(failing), fault_(std::move(fault))
    {
    }
    std::optional<QStringList> Run(FileDialog& dialog) override
    {
        // Dialogs are told apart by address, so the file choice that precedes a failing save
        // dialog still gets its scripted answer.
        if (&dialog == failing_)
            fault_();
        return script_.Run(dialog);
    }

private:
    FileDialogRunner& script_;
    const FileDialog* failing_;
    std::function<void()> fault_;
};

// Runs four commands on one window, each with a step that throws: the delete question, an open
// dialog, or the save dialog after the password. The exception must end as a single error box
// instead of escaping from the click, and the window must take the next command.
TEST_F(ProgramTest, CommandThatThrowsReportsItAndLeavesTheWindowWorking)
{
    WriteBytes(dir / "a.txt", "contents");
    // An exception derived from std::exception adds its what() text to the message. The thrown 7
    // has no text, so its message ends with a full stop after the first words.
    const struct {
        const char* what;
        const FileDialog* failingDialog; // none: the delete question fails
        std::function<void()> fault;
        std::function<void()> command;
        QString error;
        bool duringRun;
    } cases[] = {
        {"delete, during the run", nullptr, [] { throw std::runtime_error("нет ответа"); },
            [&] {
                Form1->CheckBox5->setChecked(false);
                files.Choose(QStringList{Q(dir / "a.txt")});
                Form1->BitBtn3->click();
            },
            "Ошибка!\rОперация прервана: нет ответа", true},
        {"encrypt, before the password", &Form1->OpenDialog1, [] { throw 7; }, [] { Form1->BitBtn1->click(); },
            "Ошибка!\rОперация прервана.", false},
        {"decrypt, before the password", &Form1->OpenDialog2, [] { throw std::logic_error("сбой"); },
            [] { Form1->N4->trigger(); }, "Ошибка!\rОперация прервана: сбой", false},
        {"encrypt, during the run", &Form1->SaveDialog1, [] { throw std::runtime_error("нет места"); },
            [&] {
                files.Choose(Q(dir / "a.txt"));
                // Arranged before the click, because the click runs the whole command before it
                // returns.
                WhenPasswordAsked("pw");
                Form1->BitBtn1->click();
            },
            "Ошибка!\rОперация прервана: нет места", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that an "Ошибка" from the case before cannot pass for this one's result.
        Form1->Label2->clear();
        // Boxes from earlier cases stay in the fixture's list; only those added after this mark
        // are compared.
        const std::size_t shownBefore = boxes.Shown().size();
        {
            // The throwing objects are declared before the overrides that refer to them, so they
            // are destroyed after them. The scope ends before the checks, which need the fixture's
            // own dialogs back.
            ThrowingQuestion question(boxes, c.fault);
            ThrowingDialog dialog(files, c.failingDialog, c.fault);
            // An optional lets the override be installed for one case only and still last until
            // the end of the scope.
            std::optional<MessageBoxesOverride> useQuestion;
            if (!c.failingDialog)
                useQuestion.emplace(question);
            FileDialogRunnerOverride useDialog(dialog);
            c.command();
        }
        EXPECT_EQ(std::vector<ShownBox>(boxes.Shown().begin() + static_cast<long>(shownBefore), boxes.Shown().end()),
            (std::vector<ShownBox>{{BoxKind::Error, c.error}}));
        // Once the run has begun, a failure is noted in the result line; before that, the line
        // stays as it was cleared.
        EXPECT_EQ(Result(), c.duringRun ? "Ошибка" : "");
        EXPECT_FALSE(Form1->Busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor taken down";
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_FALSE(Form2->isVisible() || Form3->isVisible());
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"}) << "nothing written, nothing wiped";

        // The window takes commands again: a click reaches the Delete button.
        files.Cancel();
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        ASSERT_FALSE(files.Runs().empty());
        EXPECT_EQ(files.Runs().back().dialog, &Form1->OpenDialog3);
        // An answer left over here would be handed to the next case.
        EXPECT_EQ(files.AnswersLeft(), 0u);
    }
}

// The text a tooltip shows, as it renders.
QString ShownToolTip(const QWidget* widget)
{
    // The text is read as HTML, so a name with <b> in it compares equal only if its markup was
    // escaped for the tooltip.
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText();
}

TEST_F(ProgramTest, LongNamesInTheStatusLineAreShortenedAndShownWholeInATooltip)
{
    // Six repeats of 18 characters make 108 without a space, while the tagged name below has 200
    // characters of separate words. Both kinds must be shortened, not wrapped.
    const QString longPart = QString("Очень-длинное-имя-").repeated(6);
    // The last short name follows two long ones, which shows that their tooltip is taken away
    // again.
    const struct {
        QString name;
        bool shortened;
    } cases[] = {
        {"отчет за май.pdf", false},
        {longPart + "итог.pdf", true},
        {"<b>" + QString("word ").repeated(40) + "end.tar.gz", true},
        {"short.txt", false},
    };
    Form1Operations window(*Form1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::string path = dir / c.name.toStdString();
        // No file is made: the path and the size 5000 serve only as text for the status.
        window.SetStatusLine(Texts::EncryptingStatus(path, 5000));
        const QStringList whole = Q(Texts::EncryptingStatus(path, 5000)).split(QLatin1Char('\r'));
        const QStringList shown = Form1->Label1->text().split(QLatin1Char('\n'));
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[1], whole[1]) << "the size line is short";
        EXPECT_LE(
            QFontMetrics(Form1->Label1->font()).horizontalAdvance(shown[0]), Form1->Label1->contentsRect().width());
        if (!c.shortened) {
            EXPECT_EQ(shown[0], whole[0]);
            EXPECT_TRUE(Form1->Label1->toolTip().isEmpty());
            continue;
        }
        EXPECT_TRUE(shown[0].contains(u'…')) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].startsWith("Шифрование файла ")) << shown[0].toStdString();
        // The extension is taken from the first dot, so the name ending in end.tar.gz must keep
        // .tar.gz and not just .gz.
        const QString extension = c.name.mid(c.name.indexOf('.'));
        EXPECT_TRUE(shown[0].endsWith(extension)) << shown[0].toStdString();
        EXPECT_EQ(ShownToolTip(Form1->Label1), whole[0]);
    }
}

} // namespace
