#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "password_edit.h"
#include "program.h"
#include "scripted_dialogs.h"
#include "test_files.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

// The three windows as the program creates them, with scripted message boxes
// and file dialogs and a fresh settings folder.
class ProgramTest : public ::testing::Test {
protected:
    QTemporaryDir config;
    TempDir dir;
    ScriptedMessageBoxes boxes;
    MessageBoxesOverride useBoxes{boxes};
    ScriptedFileDialogs files;
    FileDialogRunnerOverride useFiles{files};

    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        BeforeStart();
        CreateForms();
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    void TearDown() override { DestroyForms(); }

    // Runs before the windows are created, with the settings folder in place.
    virtual void BeforeStart() {}

    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    // Types text the way a keyboard does, one key a character (QTest's own
    // keyClicks knows only ASCII keys).
    static void Type(QWidget* widget, const QString& text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Types into the dialog's boxes and presses "Продолжить" once the dialog
    // the next command opens is up.
    static void WhenPasswordAsked(
        QString first, std::optional<QString> second = std::nullopt, std::function<void()> beforeContinue = {})
    {
        WhenModalOpens([first, second, beforeContinue](QWidget* modal) {
            auto* dialog = qobject_cast<PasswordDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "no password dialog";
            Type(dialog->MaskEdit1, first);
            if (auto* form2 = qobject_cast<TForm2*>(dialog))
                Type(form2->MaskEdit2, second.value_or(first));
            if (beforeContinue)
                beforeContinue();
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
    }

    void Encrypt(const std::string& source, const std::string& container, const QString& password,
        std::function<void()> beforeContinue = {})
    {
        files.Choose(Q(source));
        files.Choose(Q(container));
        WhenPasswordAsked(password, std::nullopt, std::move(beforeContinue));
        Form1->BitBtn1->click();
    }

    QString Result() const { return Form1->Label2->text(); }

    // Runs `action` at the first yield to the window system of the run that
    // starts next (call it just before the code that starts the run).
    static void AtFirstYield(std::function<void()> action)
    {
        QTimer::singleShot(0, Form1, [action = std::move(action)] {
            EXPECT_TRUE(Form1->Busy()) << "not inside a run";
            action();
        });
    }

    // Whether a check box's, button's or label's caption is shown whole within
    // the widget's own size.
    static bool CaptionFits(const QWidget* widget)
    {
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<const QLabel*>(widget))
            return metrics.horizontalAdvance(label->text()) <= label->contentsRect().width();
        auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (!button)
            return true;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const bool isCheckBox = qobject_cast<const QCheckBox*>(button) != nullptr;
        const QRect contents = button->style()->subElementRect(
            isCheckBox ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        int needed = metrics.horizontalAdvance(button->text());
        if (!isCheckBox && !button->icon().isNull())
            needed += button->iconSize().width() + 4;
        return needed <= contents.width();
    }
};

// Where the pointer is for a drop: over a button, which takes no drops
// itself, so the drop goes to the window around it.
inline QPoint DropPoint()
{
    return Form1->BitBtn2->mapTo(Form1, QPoint(10, 10));
}

// Drags `urls` in and drops them, as the window system delivers a drop from
// a file manager; whether the window took them (as a copy).
inline bool Drop(const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(DropPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1->windowHandle(), &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(Form1->windowHandle(), &leave);
        return false;
    }
    QDropEvent drop(DropPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1->windowHandle(), &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the file manager keeps its file";
    return drop.isAccepted();
}

// The file: URL of a path given as bytes, as file managers write it: every
// byte but plain letters, digits, "-._~" and "/" percent-encoded.
inline QUrl FileUrl(const std::string& path)
{
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// Waits until the files handed in from outside are done with.
inline bool WaitUntilFilesDone()
{
    return QTest::qWaitFor([] { return !Form1->OpeningFiles(); }, 10000);
}
