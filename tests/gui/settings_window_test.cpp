/*
 * Starts the program's windows on a prepared settings store and checks what the main window takes
 * from it and writes back. The fixtures fill the store in BeforeStart, before the forms exist,
 * since position and check boxes are compared straight after the start. Closing the window saves
 * the values; a test then reads them through a new Registry or rebuilds the forms with Restart. A
 * damaged or unwritable store must still give the default place and a window that closes without a
 * message box.
 */
#include "info_texts.h"
#include "program_fixture.h"
#include "registry.h"

#include <QDir>
#include <QFile>
#include <filesystem>

namespace {

const QString Ulmavex = QStringLiteral("Software\\Ulmavex");
const QString Options = QStringLiteral("Software\\Ulmavex\\Options");

// A name without a value is left out, so comparing the whole map also catches a value that was not
// saved. If the key is absent, the map is empty.
std::map<QString, QString> StoredValues()
{
    Registry registry;
    std::map<QString, QString> values;
    for (const char* name : {"left", "top", "deloriginal", "defname", "delask", "agetype"}) {
        if (auto value = registry.ReadString(Options, QString::fromLatin1(name)))
            values[QString::fromLatin1(name)] = *value;
    }
    return values;
}

// Acts as a second program run within one process: the forms are built anew, so what they show has
// to come from the store.
void Restart()
{
    DestroyForms();
    CreateForms();
    Form1->show();
}

TEST_F(ProgramTest, FirstStartUsesTheDefaultsAndCloseSavesAllValues)
{
    EXPECT_EQ(Form1->pos(), QPoint(328, 132));
    EXPECT_FALSE(Form1->CheckBox3->isChecked() || Form1->CheckBox4->isChecked() || Form1->CheckBox5->isChecked());
    Registry registry;
    // Starting makes the program's own key but not Options, which appears only with the save on
    // close.
    EXPECT_TRUE(registry.KeyExists(Ulmavex));
    EXPECT_FALSE(registry.KeyExists(Options));

    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(StoredValues(), (std::map<QString, QString>{{"left", "328"}, {"top", "132"}, {"deloriginal", "0"},
                                  {"defname", "0"}, {"delask", "0"}, {"agetype", "0"}}));
}

TEST_F(ProgramTest, MovedWindowAndOptionsComeBackOnTheNextStart)
{
    Form1->move(410, 77);
    Form1->CheckBox4->setChecked(true);
    Form1->CheckBox5->setChecked(true);
    // This menu item must close the window and save as close() does, or Restart would find nothing
    // to read.
    Form1->N6->trigger();
    EXPECT_FALSE(Form1->isVisible());

    Restart();
    EXPECT_EQ(Form1->pos(), QPoint(410, 77));
    EXPECT_FALSE(Form1->CheckBox3->isChecked());
    EXPECT_TRUE(Form1->CheckBox4->isChecked());
    EXPECT_TRUE(Form1->CheckBox5->isChecked());
    EXPECT_EQ(Form2->pos(), QPoint(410 + 139, 77 + 153));
    EXPECT_EQ(Form3->pos(), QPoint(410 + 139, 77 + 153));
}

class StoredSettingsTest : public ProgramTest {
protected:
    // Must be filled before this class's SetUp runs, so the derived fixtures assign it first and
    // call the base SetUp last.
    std::map<QString, QString> stored;
    void BeforeStart() override
    {
        Registry registry;
        // WriteString refuses a key that does not exist, so the key is made first.
        ASSERT_TRUE(registry.OpenOrCreateKey(Options));
        for (const auto& [name, value] : stored)
            ASSERT_TRUE(registry.WriteString(Options, name, value));
    }
};

class HonouredPosition : public StoredSettingsTest {
    void SetUp() override
    {
        // A nonzero number checks its box: 2 and the hexadecimal $1 do, while abc is not a number
        // and leaves its box clear.
        stored = {{"left", "-20"}, {"top", "40"}, {"deloriginal", "2"}, {"defname", "abc"}, {"delask", "$1"}};
        StoredSettingsTest::SetUp();
    }
};

TEST_F(HonouredPosition, ReadsValuesByTheConversionRulesAndWritesThemBackPlain)
{
    EXPECT_EQ(Form1->pos(), QPoint(-20, 40)) << "partly off-screen is honoured";
    EXPECT_EQ(Form2->pos(), QPoint(119, 193));
    EXPECT_TRUE(Form1->CheckBox3->isChecked());
    EXPECT_FALSE(Form1->CheckBox4->isChecked());
    EXPECT_TRUE(Form1->CheckBox5->isChecked());
    Form1->close();
    // The save writes the state of the boxes, not the text that was read: 2 and $1 become 1, abc
    // becomes 0, and the absent agetype is added as 0.
    EXPECT_EQ(StoredValues(), (std::map<QString, QString>{{"left", "-20"}, {"top", "40"}, {"deloriginal", "1"},
                                  {"defname", "0"}, {"delask", "1"}, {"agetype", "0"}}));
}

class UnreachablePosition : public StoredSettingsTest {
    void SetUp() override
    {
        // A position out of reach is replaced by the default, but the other values, here delask,
        // still count.
        stored = {{"left", "-400"}, {"top", "5000"}, {"delask", "1"}};
        StoredSettingsTest::SetUp();
    }
};

TEST_F(UnreachablePosition, PutsTheWindowWhereItCanBeReached)
{
    EXPECT_EQ(Form1->pos(), QPoint(328, 132));
    EXPECT_TRUE(Form1->CheckBox5->isChecked());
}

class DamagedStore : public ProgramTest {
protected:
    // The first line is not the registry header, so the store reads as empty and refuses to be
    // written.
    static constexpr const char* Contents = "\x01\x02 not a registry [[[\n\"left\"=\n";
    QString Path() const { return config.path() + "/ulmavex/registry.reg"; }

    void BeforeStart() override
    {
        QDir(config.path()).mkpath("ulmavex");
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Contents);
    }
};

TEST_F(DamagedStore, StartsWithTheDefaultsAndLeavesTheFileAsItWas)
{
    EXPECT_EQ(Form1->pos(), QPoint(328, 132));
    // The move gives the close a changed position to save; that save has to fail quietly and leave
    // the file's bytes alone.
    Form1->move(410, 77);
    EXPECT_TRUE(Form1->close());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(StoredValues().empty());
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(Contents));
}

// A folder takes the registry file's name, so the store can be neither read nor replaced.
class UnwritableStore : public ProgramTest {
    void BeforeStart() override { QDir(config.path()).mkpath("ulmavex/registry.reg"); }
};

TEST_F(UnwritableStore, StartsWithTheDefaultsAndStillExits)
{
    EXPECT_EQ(Form1->pos(), QPoint(328, 132));
    Form1->CheckBox3->setChecked(true);
    EXPECT_TRUE(Form1->close());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProgramTest, HelpItemsShowTheirTextsAndChangeNothing)
{
    // Set beforehand, so that a help item that reset the window's state would show up in the
    // checks below.
    Form1->CheckBox4->setChecked(true);
    Form1->Label2->setText("Готово");
    Form1->N11->trigger();
    Form1->N2->trigger();
    Form1->N10->trigger();
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::Plain, HelpText()}, {BoxKind::Plain, ReliabilityText()},
                                 {BoxKind::Plain, AboutText()}}));
    EXPECT_TRUE(Form1->CheckBox4->isChecked());
    EXPECT_EQ(Result(), "Готово");
    EXPECT_TRUE(files.Runs().empty());
}

} // namespace
