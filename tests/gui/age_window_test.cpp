/*
 * Drives the main window through encrypting to age files and decrypting them, with the file
 * dialogs and password prompts answered by the fixture. The answers are queued before the button
 * is clicked, because the dialogs open and close inside that click. Afterwards the tests look at
 * the result text, the files on disk and the recorded dialog runs, which show the name and filter
 * the program offered.
 */
#include "age_builder.h"
#include "age_file.h"
#include "program_fixture.h"
#include "registry.h"
#include "texts.h"

namespace {

// The age runs of these tests with a small work factor (the same format,
// a millisecond of scrypt instead of a second).
class AgeWindowTest : public ProgramTest {
protected:
    // The factor is the base-2 logarithm of scrypt's cost, so 10 means 1024 rounds. It is a
    // program-wide setting, so TearDown puts the usual one back for the tests that follow.
    void SetUp() override
    {
        SetAgeWorkFactorWritten(10);
        ProgramTest::SetUp();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        SetAgeWorkFactorWritten(WrittenWorkFactor);
    }

    // A value that was never stored reads as an empty string, which differs from the "1" expected
    // after an age run.
    static QString StoredAgeType()
    {
        Registry registry;
        return registry.ReadString(QStringLiteral("Software\\Ulmavex\\Options"), QStringLiteral("agetype"))
            .value_or("");
    }
};

TEST_F(AgeWindowTest, TheAgeTypeChosenWritesAgeAndIsOfferedAgainAfterARestart)
{
    WriteBytes(dir / "отчёт.txt", "quarterly figures");
    Form1->CheckBox4->setChecked(true);
    files.Choose(Q(dir / "отчёт.txt"));
    files.ChooseUnderFilter(Q(dir / "отчёт.txt.age"), TForm1::AgeFilterIndex);
    WhenPasswordAsked(QStringLiteral("пароль"));
    Form1->BitBtn1->click();
    ASSERT_EQ(Result(), QString::fromStdString(std::string(Texts::Done)));
    // A new user is offered the legacy container first.
    ASSERT_EQ(files.Runs().size(), 2u);
    EXPECT_EQ(files.Runs()[1].filter, 0);
    EXPECT_TRUE(files.Runs()[1].fileName.endsWith(QStringLiteral("/отчёт.coded")))
        << files.Runs()[1].fileName.toStdString();
    EXPECT_EQ(AgeKindOfPath(dir / "отчёт.txt.age"), AgeKind::Binary);

    // Closing the window is what should store the choice, so the registry is read before the forms
    // are destroyed and built anew.
    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(StoredAgeType(), QStringLiteral("1"));
    DestroyForms();
    CreateForms();
    Form1->show();

    WriteBytes(dir / "план.txt", "plan");
    files.Choose(Q(dir / "план.txt"));
    files.Choose(Q(dir / "план.txt.age"));
    WhenPasswordAsked(QStringLiteral("пароль"));
    Form1->BitBtn1->click();
    // The count goes on over the restart: two runs before it and two after, so index 3 is the
    // second save dialog.
    ASSERT_EQ(files.Runs().size(), 4u);
    EXPECT_EQ(files.Runs()[3].filter, TForm1::AgeFilterIndex);
    EXPECT_TRUE(files.Runs()[3].fileName.endsWith(QStringLiteral("/план.txt.age")))
        << files.Runs()[3].fileName.toStdString();
    EXPECT_EQ(AgeKindOfPath(dir / "план.txt.age"), AgeKind::Binary);
}

TEST_F(AgeWindowTest, AnAgeFileIsDecryptedWithAPassphraseOfAnyCharacters)
{
    // age passphrases are UTF-8: "ż", "ł" and "ś" are not windows-1251 characters.
    const QString passphrase = QStringLiteral("zażółć gęślą jaźń");
    AgeParts parts;
    parts.plain = "list";
    parts.passphrase = passphrase.toStdString();
    WriteBytes(dir / "list.txt.age", BuildAgeFile(parts));

    files.Choose(Q(dir / "list.txt.age"));
    files.Choose(Q(dir / "list.txt"));
    WhenPasswordAsked(passphrase);
    Form1->BitBtn2->click();
    EXPECT_EQ(Result(), QString::fromStdString(std::string(Texts::Done)));
    ASSERT_EQ(files.Runs().size(), 2u);
    EXPECT_EQ(QFileInfo(files.Runs()[1].fileName).fileName(), QStringLiteral("list.txt"));
    EXPECT_EQ(ReadBytes(dir / "list.txt"), "list");

    // A legacy container's dialog still refuses what windows-1251 cannot hold.
    WriteBytes(dir / "old.coded", std::string(16, '\x01'));
    files.Choose(Q(dir / "old.coded"));
    // Set up before the click, which does not return while the dialog is open; the handler
    // therefore has to end the dialog itself. Of the two typed letters only "a" may remain.
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<PasswordDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        Type(dialog->MaskEdit1, QStringLiteral("ał"));
        EXPECT_EQ(dialog->MaskEdit1->text(), QStringLiteral("a"));
        dialog->Button2->click();
    });
    Form1->BitBtn2->click();
}

TEST_F(AgeWindowTest, AnAgeFileFromOutsideIsDecryptedWhateverItsName)
{
    AgeParts parts;
    parts.plain = "note";
    parts.passphrase = "пароль";
    // The name has no .age ending, so the file can only be recognised by its contents.
    WriteBytes(dir / "note.bin", BuildAgeFile(parts));
    files.Choose(Q(dir / "note.bin.decrypted"));
    WhenPasswordAsked(QStringLiteral("пароль"));
    Form1->OpenFiles({FilePath::FromNative(dir / "note.bin")});
    // OpenFiles may return before the work is done, so the event loop is kept running until the
    // window reports that it has finished.
    QTRY_VERIFY(!Form1->OpeningFiles());
    EXPECT_EQ(Result(), QString::fromStdString(std::string(Texts::Done)));
    EXPECT_EQ(ReadBytes(dir / "note.bin.decrypted"), "note");
}

} // namespace
