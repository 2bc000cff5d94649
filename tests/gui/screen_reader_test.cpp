// What a screen reader learns about the windows through Qt's accessibility
// interfaces: roles, names, relations, the order of the controls, and the
// events, read the way the platform's accessibility reads them.
#include "accessibility_events.h"
#include "accessible_widgets.h"
#include "program_fixture.h"
#include "shared_state.h"

#include <QAccessible>
#include <QGroupBox>
#include <QProgressBar>

#include <functional>
#include <optional>

namespace {

QAccessibleInterface* Interface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every object in the tree below `root`, as a screen reader walks it.
void CollectTree(QAccessibleInterface* root, std::vector<QObject*>& objects)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        objects.push_back(child->object());
        CollectTree(child, objects);
    }
}

bool InTree(QObject* root, QObject* object)
{
    std::vector<QObject*> objects;
    CollectTree(Interface(root), objects);
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

std::vector<QObject*> LabelsOf(QObject* object)
{
    std::vector<QObject*> labels;
    for (const auto& [label, relation] : Interface(object)->relations(QAccessible::Label))
        labels.push_back(label->object());
    return labels;
}

bool IsTextChange(QAccessible::Event type)
{
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

int IndexInParent(QWidget* widget)
{
    return Interface(widget->parentWidget())->indexOfChild(Interface(widget));
}

// The notification a line holds for screen readers, or none.
QAccessibleInterface* NotificationIn(QWidget* line)
{
    QAccessibleInterface* lineInterface = Interface(line);
    for (int i = 0; i < lineInterface->childCount(); ++i) {
        QAccessibleInterface* child = lineInterface->child(i);
        if (child && child->role() == QAccessible::Notification)
            return child;
    }
    return nullptr;
}

// Events are recorded from before the windows are made, as a screen reader
// that is already running sees them.
class ScreenReaderTest : public ProgramTest {
protected:
    std::optional<AccessibilityEvents> events;

    void BeforeStart() override { events.emplace(); }
    void TearDown() override
    {
        ProgramTest::TearDown();
        events.reset();
    }
};

TEST_F(ScreenReaderTest, HandOffCheckBoxesAreNeitherInTheTreeNorInTheFocusChain)
{
    EXPECT_TRUE(InTree(Form1, Form1->CheckBox3));
    EXPECT_TRUE(InTree(Form1, Form1->BitBtn3));
    for (QCheckBox* handOff : {Form1->CheckBox1, Form1->CheckBox2}) {
        SCOPED_TRACE(handOff->objectName().toStdString());
        EXPECT_FALSE(InTree(Form1, handOff));
        EXPECT_EQ(handOff->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(Interface(handOff)->state().focusable);
    }
    // The other children keep their order.
    QAccessibleInterface* client = Interface(Form1->ClientArea);
    ASSERT_EQ(client->childCount(), 5);
    EXPECT_EQ(client->child(0)->object(), static_cast<QObject*>(Form1->GroupBox1));
    EXPECT_EQ(client->indexOfChild(Interface(Form1->BitBtn3)), 4);
    EXPECT_EQ(client->indexOfChild(Interface(Form1->CheckBox1)), -1);
}

TEST_F(ScreenReaderTest, StatusAndResultLinesAreStatusBarsNamedByTheirText)
{
    for (QLabel* line : {Form1->Label1, Form1->Label2}) {
        SCOPED_TRACE(line->objectName().toStdString());
        EXPECT_EQ(Interface(line)->role(), QAccessible::StatusBar);
        // Not the title of the group box around the empty line.
        EXPECT_EQ(Interface(line)->text(QAccessible::Name), "");
    }

    WriteBytes(dir / "a.txt", "x");
    Encrypt(dir / "a.txt", dir / "a.coded", "pw");
    EXPECT_EQ(Interface(Form1->Label1)->text(QAccessible::Name), "Шифрование файла a.txt\nРазмер: 0 КБ.");
    EXPECT_EQ(Interface(Form1->Label2)->text(QAccessible::Name), "Готово");
    EXPECT_TRUE(events->Contains(QAccessible::NameChanged, Form1->Label2, "Готово"));
    EXPECT_TRUE(events->Contains(QAccessible::NameChanged, Form1->Label1, "Шифрование файла a.txt\nРазмер: 0 КБ."));

    // The next run empties the result line when it starts and names it again
    // at its end; each change is sent.
    events->Clear();
    Encrypt(dir / "a.txt", dir / "a.coded", "pw");
    EXPECT_TRUE(events->Contains(QAccessible::NameChanged, Form1->Label2, ""));
    EXPECT_TRUE(events->Contains(QAccessible::NameChanged, Form1->Label2, "Готово"));

    // A name too long for the line is shown shortened; the reader gets it
    // whole.
    const std::string longName = std::string(150, 'n') + ".txt";
    WriteBytes(dir / longName, "x");
    events->Clear();
    Encrypt(dir / longName, dir / "b.coded", "pw");
    const QString whole = QStringLiteral("Шифрование файла %1\nРазмер: 0 КБ.").arg(Q(longName));
    ASSERT_NE(Form1->Label1->text(), whole);
    EXPECT_EQ(Interface(Form1->Label1)->text(QAccessible::Name), whole);
    EXPECT_TRUE(events->Contains(QAccessible::NameChanged, Form1->Label1, whole));
}

// Orca speaks a name change only of the focused object, which the result
// line never is, but a notification as it is shown, wherever the focus is,
// and one inside a status bar by its name alone. The result line holds one,
// named by the result, shown as each run ends and hidden while the line is
// empty.
TEST_F(ScreenReaderTest, EachResultIsAnnouncedByANotificationInTheResultLine)
{
    EXPECT_EQ(NotificationIn(Form1->Label1), nullptr) << "the status line is read when asked for";
    QAccessibleInterface* notice = NotificationIn(Form1->Label2);
    ASSERT_NE(notice, nullptr);
    QObject* const noticeObject = notice->object();
    EXPECT_EQ(notice->parent()->role(), QAccessible::StatusBar);
    EXPECT_TRUE(notice->state().invisible);
    EXPECT_FALSE(notice->state().focusable);
    EXPECT_EQ(Form1->Label2->childAt(5, 5), nullptr) << "the pointer reaches the line itself";

    // What the reader is sent about the result, in order: the line's name
    // changes and the notification's showing and hiding.
    const auto heard = [&] {
        QStringList heard;
        for (const auto& event : events->All()) {
            if (event.object == Form1->Label2 && event.type == QAccessible::NameChanged)
                heard << "line: " + event.text;
            else if (event.object == noticeObject && event.type == QAccessible::ObjectShow)
                heard << "shown: " + event.text;
            else if (event.object == noticeObject && event.type == QAccessible::ObjectHide)
                heard << "hidden";
        }
        return heard;
    };
    WriteBytes(dir / "a.txt", "x");
    const struct {
        const char* run;
        std::function<void()> start;
        QString result;
        QStringList heard;
    } runs[] = {
        // The line starts empty, so the run's emptying of it changes nothing.
        {"the first run", [&] { Encrypt(dir / "a.txt", dir / "a.coded", "pw"); }, "Готово",
            {"line: Готово", "shown: Готово"}},
        {"the same result again", [&] { Encrypt(dir / "a.txt", dir / "a.coded", "pw"); }, "Готово",
            {"line: ", "hidden", "line: Готово", "shown: Готово"}},
        {"a wrong password",
            [&] {
                files.Choose(Q(dir / "a.coded"));
                WhenPasswordAsked("wrong");
                Form1->N4->trigger();
            },
            "Ошибка", {"line: ", "hidden", "line: Ошибка", "shown: Ошибка"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.run);
        events->Clear();
        run.start();
        ASSERT_EQ(Result(), run.result);
        EXPECT_EQ(heard(), run.heard);
        notice = Interface(noticeObject);
        EXPECT_EQ(notice->role(), QAccessible::Notification);
        EXPECT_EQ(notice->text(QAccessible::Name), run.result);
        EXPECT_FALSE(notice->state().invisible);
        // The line itself stays a status bar named by its text.
        EXPECT_EQ(Interface(Form1->Label2)->role(), QAccessible::StatusBar);
        EXPECT_EQ(Interface(Form1->Label2)->text(QAccessible::Name), run.result);
    }
}

// The line alone, with texts the program's runs never give it: one that
// follows another without the line emptied between them, and the same text
// twice.
TEST(AnnouncingStatusLine, AnnouncesEachNewTextOnceAndNoEmptyOne)
{
    AccessibilityEvents events;
    QWidget window;
    QLabel line(&window);
    line.setGeometry(0, 0, 100, 20);
    ExposeAsAnnouncingStatusLine(line);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* notice = NotificationIn(&line);
    ASSERT_NE(notice, nullptr);
    QObject* const noticeObject = notice->object();

    for (const QString text : {"Готово", "Ошибка", "Ошибка", "", "", "Ошибка"})
        SetAnnouncedText(line, text);
    QStringList shown;
    for (const auto& event : events.Of(noticeObject)) {
        if (event.type == QAccessible::ObjectShow)
            shown << event.text;
    }
    EXPECT_EQ(shown, (QStringList{"Готово", "Ошибка", "Ошибка"}));
    EXPECT_EQ(line.text(), "Ошибка");
    EXPECT_FALSE(Interface(noticeObject)->state().invisible);
    SetAnnouncedText(line, "");
    EXPECT_TRUE(Interface(noticeObject)->state().invisible);
    EXPECT_EQ(Interface(noticeObject)->text(QAccessible::Name), "");
}

// A long run tells a screen reader of the bar's value at most once per
// visible percent, so that the reader keeps up and still speaks the result.
TEST_F(ScreenReaderTest, ALongRunSendsFewValueChangesAndTheResultStillComes)
{
    // 600 blocks: one value event each would be six times the bound.
    WriteBytes(dir / "big.bin", SampleBytes(600 * 102400));
    events->Clear();
    Encrypt(dir / "big.bin", dir / "big.coded", "pw");
    ASSERT_EQ(Result(), "Готово");
    int valueChanges = 0;
    for (const auto& event : events->All())
        valueChanges += event.object == Form1->ProgressBar1 && event.type == QAccessible::ValueChanged;
    EXPECT_GT(valueChanges, 10) << "the bar still moves";
    EXPECT_LE(valueChanges, 200);
    QAccessibleInterface* notice = NotificationIn(Form1->Label2);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(events->Contains(QAccessible::ObjectShow, notice->object(), "Готово"));
}

TEST_F(ScreenReaderTest, PasswordFieldsAreNamedAndLabelledInTheOrderOnScreen)
{
    // The second box of Form2 is labelled by nothing but its own name: a
    // reader that says a field's labels before its name would otherwise say
    // the same prompt for both boxes.
    const struct {
        PasswordDialog* dialog;
        PasswordEdit* edit;
        QString name;
        bool labelledByPrompt;
    } fields[] = {
        {Form2, Form2->MaskEdit1, "Введите пароль дважды, чтобы избежать ошибок:", true},
        {Form2, Form2->MaskEdit2, "Пароль ещё раз", false},
        {Form3, Form3->MaskEdit1, "Введите пароль:", true},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name.toStdString());
        QAccessibleInterface* edit = Interface(field.edit);
        EXPECT_EQ(edit->role(), QAccessible::EditableText);
        EXPECT_TRUE(edit->state().passwordEdit);
        EXPECT_TRUE(edit->state().editable);
        EXPECT_EQ(edit->text(QAccessible::Name), field.name);
        EXPECT_EQ(LabelsOf(field.edit),
            field.labelledByPrompt ? std::vector<QObject*>{field.dialog->Label1} : std::vector<QObject*>{});
        EXPECT_LT(IndexInParent(field.dialog->Label1), IndexInParent(field.edit));
        EXPECT_LT(IndexInParent(field.edit), IndexInParent(field.dialog->Button1));
    }
    EXPECT_EQ(IndexInParent(Form2->MaskEdit2), IndexInParent(Form2->MaskEdit1) + 1);
}

// Typing, deleting and emptying a password box, with its characters masked
// on screen and shown: the reader hears a "*" for every character, and no
// event carries what was typed.
TEST_F(ScreenReaderTest, NothingTypedIntoAPasswordFieldIsSentInTheClear)
{
    const QString typed = QStringLiteral("Жук9q-Ъэ");
    const struct {
        PasswordDialog* dialog;
        PasswordEdit* edit;
    } fields[] = {{Form2, Form2->MaskEdit1}, {Form2, Form2->MaskEdit2}, {Form3, Form3->MaskEdit1}};
    for (const bool shown : {false, true}) {
        for (const auto& field : fields) {
            SCOPED_TRACE(field.edit->objectName().toStdString() + " of " + field.dialog->objectName().toStdString() +
                         (shown ? ", characters shown" : ", masked"));
            field.dialog->show();
            if (field.dialog->CheckBox1->isChecked() != shown)
                QTest::mouseClick(field.dialog->CheckBox1, Qt::LeftButton, {}, QPoint(5, 8));
            ASSERT_EQ(field.edit->echoMode(), shown ? QLineEdit::Normal : QLineEdit::Password);
            events->Clear();

            Type(field.edit, typed);
            QAccessibleInterface* edit = Interface(field.edit);
            ASSERT_NE(edit->textInterface(), nullptr);
            EXPECT_EQ(edit->textInterface()->text(0, edit->textInterface()->characterCount()), "********");
            EXPECT_EQ(edit->text(QAccessible::Value), "********");
            EXPECT_EQ(edit->textInterface()->cursorPosition(), 8);
            // Nor where the characters are drawn, which would tell their widths.
            EXPECT_TRUE(edit->textInterface()->characterRect(1).isEmpty());
            EXPECT_EQ(edit->textInterface()->offsetAtPoint(field.edit->mapToGlobal(QPoint(20, 10))), -1);
            QTest::keyClick(field.edit, Qt::Key_Backspace);
            QTest::keyClick(field.edit, Qt::Key_Home);
            QTest::keyClick(field.edit, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClick(field.edit, Qt::Key_Delete);
            Type(field.edit, typed);
            field.edit->clear();
            field.dialog->hide();

            int inserted = 0;
            for (const auto& event : events->Of(field.edit)) {
                if (!IsTextChange(event.type))
                    continue;
                inserted += event.type == QAccessible::TextInserted ? 1 : 0;
                EXPECT_EQ(event.text, QString(event.text.size(), u'*')) << "type " << event.type;
                EXPECT_EQ(event.removed, QString(event.removed.size(), u'*')) << "type " << event.type;
            }
            EXPECT_GE(inserted, 2 * typed.size()) << "typing is heard, as stars";
            for (const auto& event : events->All()) {
                for (const QString& text : {event.text, event.removed}) {
                    EXPECT_FALSE(text.contains(QStringLiteral("Жук")) || text.contains(QStringLiteral("9q")))
                        << "type " << event.type;
                }
            }
        }
    }
}

// The dialog overwrites the boxes' buffers when it opens and closes: nobody
// typed that, and a screen reader hears nothing of it (it used to hear 256
// stars arrive and leave, as if the box were full).
TEST_F(ScreenReaderTest, ClearingThePasswordBoxesIsNotHeardAsTyping)
{
    for (PasswordDialog* dialog : {static_cast<PasswordDialog*>(Form2), static_cast<PasswordDialog*>(Form3)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        events->Clear();
        dialog->show();
        Type(dialog->MaskEdit1, QStringLiteral("abc"));
        dialog->hide();
        dialog->show();
        dialog->hide();
        int inserted = 0;
        for (const auto& event : events->All()) {
            if (!IsTextChange(event.type) || !qobject_cast<PasswordEdit*>(event.object))
                continue;
            EXPECT_LE(event.text.size(), 1) << "type " << event.type << ": " << event.text.size() << " characters";
            EXPECT_LE(event.removed.size(), 1) << "type " << event.type << ": " << event.removed.size() << " removed";
            inserted += event.type == QAccessible::TextInserted ? 1 : 0;
        }
        EXPECT_EQ(inserted, 3) << "the three keys typed, and nothing else";
    }
}

// A key the box refuses (a character windows-1251 cannot hold) sends no
// text event, which a reader would speak as a character typed; the refusal
// is announced instead, once for each key.
TEST_F(ScreenReaderTest, ARefusedCharacterIsAnnouncedNotEchoed)
{
    Form2->show();
    events->Clear();
    Type(Form2->MaskEdit1, QStringLiteral("ł"));
    QAccessibleInterface* notice = NotificationIn(Form2->MaskEdit1);
    ASSERT_NE(notice, nullptr);
    QObject* const noticeObject = notice->object();
    Type(Form2->MaskEdit1, QStringLiteral("łb"));
    EXPECT_EQ(Form2->MaskEdit1->text(), "b");
    int inserted = 0, announced = 0;
    for (const auto& event : events->All()) {
        if (event.object == Form2->MaskEdit1 && event.type == QAccessible::TextInserted)
            ++inserted;
        if (event.object == noticeObject && event.type == QAccessible::ObjectShow) {
            ++announced;
            EXPECT_EQ(event.text, PasswordEdit::RefusedCharacterHint());
        }
    }
    EXPECT_EQ(inserted, 1) << "only the character that went in";
    EXPECT_EQ(announced, 2) << "once for each refused key";
    Form2->hide();
}

TEST_F(ScreenReaderTest, PasswordDialogsOpenWithTheFocusInTheFirstField)
{
    for (PasswordDialog* dialog : {static_cast<PasswordDialog*>(Form2), static_cast<PasswordDialog*>(Form3)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        QWidget* focus = nullptr;
        WhenModalOpens([&focus](QWidget* modal) {
            focus = modal->focusWidget();
            modal->close();
        });
        dialog->exec();
        EXPECT_EQ(focus, dialog->MaskEdit1);
    }
}

} // namespace
