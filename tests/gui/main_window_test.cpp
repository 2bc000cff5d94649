#include "program_fixture.h"

#include <unistd.h>
#include "texts.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QProgressBar>
#include <filesystem>
#include <unistd.h>

namespace {

QString ConfirmText(const std::string& path)
{
    return QString::fromStdString(Texts::ConfirmWipe(path));
}

TEST_F(ProgramTest, EncryptsAndDecryptsThroughTheWindow)
{
    const std::string data = SampleBytes(250000);
    WriteBytes(dir / "Отчёт.pdf", data);
    Encrypt(dir / "Отчёт.pdf", dir / "Отчёт.coded", "Секрет-1");
    EXPECT_EQ(Result(), "Готово");
    // 250000 / 1024 is 244.1, shown as 244 КБ.
    EXPECT_EQ(Form1->Label1->text(), "Шифрование файла Отчёт.pdf\nРазмер: 244 КБ.");

    files.Choose(Q(dir / "Отчёт.coded"));
    files.Choose(Q(dir / "back.pdf"));
    WhenPasswordAsked("Секрет-1");
    Form1->BitBtn2->click();

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Result(), "Готово");
    // Encryption ran an open and a save dialog and decryption another open dialog, so index 3 is
    // where the decrypted file is to go. The offered name ends in .pdf although the chosen
    // container is Отчёт.coded, so the extension does not come from the container's file name.
    ASSERT_EQ(files.Runs().size(), 4u);
    EXPECT_EQ(files.Runs()[3].dialog, &Form1->SaveDialog2);
    EXPECT_EQ(files.Runs()[3].fileName, "Отчёт.pdf");
    EXPECT_TRUE(ReadBytes(dir / "back.pdf") == data);
    EXPECT_EQ(Form1->ProgressBar1->value(), 0);
}

TEST_F(ProgramTest, WrongPasswordShowsTheErrorAndWritesNothing)
{
    WriteBytes(dir / "a.txt", "secret data");
    Encrypt(dir / "a.txt", dir / "a.coded", "right");
    files.Choose(Q(dir / "a.coded"));
    WhenPasswordAsked("wrong");
    Form1->N4->trigger();
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::Error, "Неверный пароль!"}}));
    EXPECT_EQ(Result(), "Ошибка");
    // Two dialogs belong to the encryption and the third opened a.coded: the password is refused
    // before a place to save is asked for.
    EXPECT_EQ(files.Runs().size(), 3u) << "no save dialog";
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"}));
}

TEST_F(ProgramTest, CancelledOpenDialogShowsNoPasswordDialog)
{
    // One for the open dialog of each command; with no file chosen, neither may go on to its
    // password dialog.
    files.Cancel();
    files.Cancel();
    Form1->N3->trigger();
    Form1->N4->trigger();
    EXPECT_FALSE(Form2->isVisible() || Form3->isVisible());
    EXPECT_EQ(files.Runs()[0].dialog, &Form1->OpenDialog1);
    EXPECT_EQ(files.Runs()[1].dialog, &Form1->OpenDialog2);
}

TEST_F(ProgramTest, DeleteAsksForEachFileInTurn)
{
    const struct {
        const char* name;
        // One answer for each box expected. An answer for all ends the questions, so Yes to All
        // stands alone and still wipes three files, while Yes and then No to All wipes just the
        // first.
        std::vector<MessageAnswer> answers;
        bool noConfirm;
        std::vector<bool> wiped;
    } cases[] = {
        {"No, Yes, No", {MessageAnswer::No, MessageAnswer::Yes, MessageAnswer::No}, false, {false, true, false}},
        {"Yes to All first", {MessageAnswer::YesToAll}, false, {true, true, true}},
        {"No to All second", {MessageAnswer::Yes, MessageAnswer::NoToAll}, false, {true, false, false}},
        {"no confirmation", {}, true, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string paths[] = {dir / "one.txt", dir / "two.txt", dir / "three.txt"};
        for (const auto& p : paths)
            WriteBytes(p, "contents");
        Form1->CheckBox5->setChecked(c.noConfirm);
        files.Choose(QStringList{Q(paths[0]), Q(paths[1]), Q(paths[2])});
        for (auto answer : c.answers)
            boxes.Answer(answer);
        // Boxes from earlier cases stay in the record: it holds 0, 3, 4 and 6 at the start of the
        // four cases, and the comparison below begins there.
        const std::size_t shownBefore = boxes.Shown().size();

        Form1->BitBtn3->click();

        std::vector<ShownBox> expected;
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            expected.push_back({BoxKind::YesNoAll, ConfirmText(paths[i])});
        EXPECT_EQ(std::vector<ShownBox>(boxes.Shown().begin() + static_cast<long>(shownBefore), boxes.Shown().end()),
            expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::filesystem::exists(paths[i]), !c.wiped[i]) << paths[i];
        for (const auto& p : paths)
            std::filesystem::remove(p);
    }
}

// On a file system that keeps copies overwriting cannot reach (here
// overlayfs, whose lower layer keeps the original), the question says so
// before; told, the user gets no box after. Without the question, the end
// says so.
TEST_F(ProgramTest, DeleteSaysBeforeWhereTheFileSystemKeepsCopies)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting an overlay needs root";
    for (const char* folder : {"lower", "upper", "work", "merged"})
        std::filesystem::create_directory(dir / folder);
    WriteBytes(dir / "lower/kept.txt", "original");
    const std::string options = "lowerdir=" + (dir / "lower") + ",upperdir=" + (dir / "upper") + ",workdir=" +
                                (dir / "work");
    if (std::system(("mount -t overlay overlay -o " + options + " " + (dir / "merged") + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this kernel does not mount overlayfs here";
    struct Unmount {
        std::string folder;
        ~Unmount() { std::system(("umount " + folder).c_str()); }
    } unmount{dir / "merged"};
    const std::string path = dir / "merged/kept.txt";

    files.Choose(Q(path));
    boxes.Answer(MessageAnswer::Yes);
    Form1->BitBtn3->click();
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::YesNoAll, Q(Texts::ConfirmWipeCopiesKept(path))}}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Result(), "Готово");

    WriteBytes(path, "again");
    Form1->CheckBox5->setChecked(true);
    files.Choose(Q(path));
    Form1->BitBtn3->click();
    EXPECT_EQ(boxes.Shown().back(), (ShownBox{BoxKind::Error, Q(Texts::WipeLeftCopies(path))}));
    EXPECT_EQ(Result(), "Ошибка");
    EXPECT_EQ(ReadBytes(dir / "lower/kept.txt"), "original") << "what overlayfs keeps, as the question said";
}

TEST_F(ProgramTest, DeleteGoesOnAfterAFileThatCannotBeWiped)
{
    WriteBytes(dir / "b.txt", "x");
    Form1->CheckBox5->setChecked(true);
    // missing.txt is never created, so its wipe fails with an error box. The run must still reach
    // b.txt, and it ends with the ordinary result.
    files.Choose(QStringList{Q(dir / "missing.txt"), Q(dir / "b.txt")});
    Form1->N8->trigger();
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::Error, Q(Texts::CannotWipe(dir / "missing.txt"))}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.txt"));
    EXPECT_EQ(Result(), "Готово");
    // A maximum of 0 shows an empty bar, not Qt's busy indicator.
    EXPECT_GT(Form1->ProgressBar1->maximum(), 0);
    EXPECT_EQ(Form1->ProgressBar1->value(), 0);
}

TEST_F(ProgramTest, EncryptionOptionsWipeOrAskAsChecked)
{
    Form1->CheckBox3->setChecked(true);
    WriteBytes(dir / "a.txt", "one");
    boxes.Answer(MessageAnswer::No);
    Encrypt(dir / "a.txt", dir / "a.coded", "pw");
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::YesNo, ConfirmText(dir / "a.txt")}}));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.txt"));

    boxes.Answer(MessageAnswer::Yes);
    Encrypt(dir / "a.txt", dir / "a.coded", "pw");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_EQ(boxes.Shown().size(), 2u);

    // CheckBox3 is still checked, so b.txt is wiped too, now without a question: the count stays
    // at the two from the runs above.
    Form1->CheckBox5->setChecked(true);
    WriteBytes(dir / "b.txt", "two");
    Encrypt(dir / "b.txt", dir / "b.coded", "pw");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.txt"));
    EXPECT_EQ(boxes.Shown().size(), 2u) << "nothing asked";
    EXPECT_EQ(Result(), "Готово");
}

TEST_F(ProgramTest, DefaultNameOptionOffersTheCodedName)
{
    Form1->CheckBox4->setChecked(true);
    WriteBytes(dir / "photo.jpeg", "img");
    files.Choose(Q(dir / "photo.jpeg"));
    // Cancelling the save dialog is enough here, as the name it was offered is recorded anyway:
    // photo.jpeg becomes photo.coded in the same folder.
    files.Cancel();
    WhenPasswordAsked("pw");
    Form1->N3->trigger();
    ASSERT_EQ(files.Runs().size(), 2u);
    EXPECT_EQ(files.Runs()[1].dialog, &Form1->SaveDialog1);
    EXPECT_EQ(files.Runs()[1].fileName, Q(dir / "photo.coded"));
}

TEST_F(ProgramTest, TakesNoCommandsWhileARunIsGoing)
{
    WriteBytes(dir / "big.bin", SampleBytes(5 * 102400));
    bool triedDuringRun = false;
    auto tryCommands = [&] {
        // Fires at the first yield between blocks.
        triedDuringRun = Form1->Busy();
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        QTest::keyClick(Form1->BitBtn1, Qt::Key_Space);
        // Closing only asks whether to stop; this run goes on.
        EXPECT_FALSE(Form1->close());
    };
    boxes.Answer(MessageAnswer::No);
    // The timer is queued just before the continue button is pressed, so it waits until the run
    // itself processes events. The No above answers the question that close() raises inside
    // tryCommands.
    Encrypt(dir / "big.bin", dir / "big.coded", "pw", [&] { QTimer::singleShot(0, Form1, tryCommands); });
    EXPECT_TRUE(triedDuringRun);
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::YesNo, "Остановить выполняемую операцию?"}}));
    // Both are Encrypt's own; a click or key that got through would have run another open dialog.
    EXPECT_EQ(files.Runs().size(), 2u) << "no other dialog was opened";
    EXPECT_EQ(Result(), "Готово");
    EXPECT_TRUE(Form1->isVisible());

    // Usable again afterwards.
    files.Cancel();
    QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(files.Runs().size(), 3u);
}

TEST_F(ProgramTest, MainWindowMatchesItsLayout)
{
    EXPECT_EQ(Form1->windowTitle(), "Ulmavex 1.0");
    EXPECT_EQ(Form1->ClientArea->size(), QSize(385, 233));
    EXPECT_EQ(Form1->ClientArea->y(), Form1->MainMenu1->height());
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize()) << "fixed size";
    // Geometry is relative to the parent widget, so Label1 at 8, 24 is measured inside GroupBox1.
    // An empty text means that the caption is not compared.
    const struct {
        QWidget* widget;
        QRect geometry;
        QString text;
    } table[] = {
        {Form1->CheckBox1, {256, 32, 73, 17}, "CheckBox1"},
        {Form1->CheckBox2, {256, 56, 73, 17}, "CheckBox2"},
        {Form1->GroupBox1, {8, 0, 369, 97}, "Процесс"},
        {Form1->Label1, {8, 24, 353, 33}, ""},
        {Form1->Label2, {8, 56, 85, 13}, ""},
        {Form1->ProgressBar1, {2, 78, 365, 17}, ""},
        {Form1->GroupBox2, {8, 104, 369, 89}, "Параметры шифрования"},
        {Form1->CheckBox3, {16, 24, 145, 17}, "Удалить исходный файл"},
        {Form1->CheckBox4, {16, 56, 169, 17}, "Оставить имя по умолчанию"},
        {Form1->CheckBox5, {192, 24, 161, 17}, "Не подтверждать удаление"},
        {Form1->BitBtn1, {8, 200, 113, 25}, "Зашифровать"},
        {Form1->BitBtn2, {136, 200, 113, 25}, "Расшифровать"},
        {Form1->BitBtn3, {264, 200, 113, 25}, "Удалить"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.widget->objectName().toStdString());
        EXPECT_EQ(row.widget->geometry(), row.geometry);
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(row.widget))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(row.widget))
            text = group->title();
        if (!row.text.isEmpty()) {
            EXPECT_EQ(text, row.text);
        }
        // Hidden check boxes are not measured. Group boxes pass, as CaptionFits measures only
        // labels and buttons.
        if (row.widget->isVisible()) {
            EXPECT_TRUE(CaptionFits(row.widget)) << "caption clipped";
        }
    }
    EXPECT_FALSE(Form1->CheckBox1->isVisible());
    EXPECT_FALSE(Form1->CheckBox2->isVisible());
    EXPECT_EQ(Form1->Label1->parentWidget(), Form1->GroupBox1);
    EXPECT_EQ(Form1->CheckBox5->parentWidget(), Form1->GroupBox2);

    // Flattens the menu into one list, with commands indented by two spaces and separators as a
    // dash, so that one comparison covers both order and grouping.
    QStringList menu;
    for (QAction* item : Form1->MainMenu1->actions()) {
        menu << item->text();
        for (QAction* sub : item->menu()->actions())
            menu << (sub->isSeparator() ? "-" : "  " + sub->text());
    }
    EXPECT_EQ(menu, (QStringList{"&Файл", "  Зашифровать", "  Расшифровать", "-", "  Удалить", "-", "  Выход",
                        "&Справка", "  Помощь", "  О надежности...", "  О программе"}));
    EXPECT_FALSE(Form1->N3->icon().isNull());
    EXPECT_FALSE(Form1->N11->icon().isNull());
    EXPECT_TRUE(Form1->N6->icon().isNull());
}

TEST_F(ProgramTest, TabOrderFollowsTheOptionsThenTheButtons)
{
    const QWidget* order[] = {
        Form1->CheckBox3, Form1->CheckBox4, Form1->CheckBox5, Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3};
    // The focus chain also holds widgets that take no focus, so this asks for direct neighbours:
    // five pairs from six widgets.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << i;
}

} // namespace
