// The menu without a mouse: F10, Alt and the titles' underlined letters.
#include "info_texts.h"
#include "program_fixture.h"

#include <QMenu>
#include <QMenuBar>

namespace {

TEST_F(ProgramTest, F10OpensTheFirstMenuAndTheArrowsReachEveryCommand)
{
    Form1->BitBtn2->setFocus();
    QTest::keyClick(Form1->BitBtn2, Qt::Key_F10);
    ASSERT_TRUE(Form1->N1->isVisible()) << "first menu open";
    EXPECT_EQ(Form1->MainMenu1->activeAction(), Form1->N1->menuAction());

    // Down to "Зашифровать", Enter: the command runs as from the mouse.
    files.Cancel();
    QTest::keyClick(Form1->N1, Qt::Key_Down);
    EXPECT_EQ(Form1->N1->activeAction(), Form1->N3);
    QTest::keyClick(Form1->N1, Qt::Key_Return);
    EXPECT_FALSE(Form1->N1->isVisible());
    ASSERT_EQ(files.Runs().size(), 1u);
    EXPECT_EQ(files.Runs()[0].dialog, &Form1->OpenDialog1);

    // Over to the second menu, up to its last item, Enter.
    QTest::keyClick(Form1->BitBtn2, Qt::Key_F10);
    ASSERT_TRUE(Form1->N1->isVisible());
    QTest::keyClick(Form1->N1, Qt::Key_Right);
    ASSERT_TRUE(Form1->N9->isVisible());
    QTest::keyClick(Form1->N9, Qt::Key_Up);
    EXPECT_EQ(Form1->N9->activeAction(), Form1->N10);
    QTest::keyClick(Form1->N9, Qt::Key_Return);
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::Plain, AboutText()}}));
}

TEST_F(ProgramTest, MenuTitlesHaveAccessKeys)
{
    const struct {
        QMenu* menu;
        char16_t letter;
    } cases[] = {{Form1->N1, u'Ф'}, {Form1->N9, u'С'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu->objectName().toStdString());
        const auto key = static_cast<Qt::Key>(c.letter);
        EXPECT_EQ(QKeySequence::mnemonic(c.menu->title()), QKeySequence(Qt::ALT | key));
        // (QTest's keyClick spells out only ASCII keys.)
        QTest::sendKeyEvent(QTest::Click, Form1, key, QString(QChar(c.letter)), Qt::AltModifier);
        EXPECT_TRUE(c.menu->isVisible()) << "Alt with the letter opens the menu";
        QTest::keyClick(c.menu, Qt::Key_Escape);
        EXPECT_FALSE(c.menu->isVisible());
        QTest::keyClick(Form1->MainMenu1, Qt::Key_Escape);
    }
}

// Qt matches an access letter in the keyboard layout that is active: with a
// Latin layout, the keys that carry Ф and С give A and C, and Alt with them
// opens nothing. F10 (or Alt alone) and the arrows reach every command in any
// layout, which is why the README gives that way.
TEST_F(ProgramTest, WithALatinLayoutTheAccessLettersOpenNoMenu)
{
    const struct {
        Qt::Key key;
        const char* text;
    } latinKeys[] = {{Qt::Key_A, "a"}, {Qt::Key_C, "c"}, {Qt::Key_F, "f"}};
    for (const auto& latin : latinKeys) {
        SCOPED_TRACE(latin.text);
        QTest::sendKeyEvent(QTest::Click, Form1, latin.key, QString::fromLatin1(latin.text), Qt::AltModifier);
        EXPECT_FALSE(Form1->N1->isVisible() || Form1->N9->isVisible());
    }
    QTest::keyClick(Form1->BitBtn1, Qt::Key_F10);
    EXPECT_TRUE(Form1->N1->isVisible());
    QTest::keyClick(Form1->N1, Qt::Key_Escape);
}

TEST_F(ProgramTest, AltAloneMovesToTheMenuBar)
{
    Form1->BitBtn1->setFocus();
    QTest::keyPress(Form1->BitBtn1, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(Form1->BitBtn1, Qt::Key_Alt);
    EXPECT_EQ(Form1->MainMenu1->activeAction(), Form1->N1->menuAction());
    EXPECT_TRUE(Form1->MainMenu1->hasFocus());
    QTest::keyClick(Form1->MainMenu1, Qt::Key_Down);
    EXPECT_TRUE(Form1->N1->isVisible());
}

} // namespace
