// The program's look: the interface font built into the program, used by
// its windows, menus, message boxes and file dialogs alike.
#include "child_process.h"
#include "file_dialog.h"
#include "form_style.h"
#include "message_box.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BuiltInFamily = QStringLiteral("Liberation Sans");

// The family the whole interface is drawn in, checked on a window
// styled as the program's, a menu, a message box and a file dialog.
void ExpectBuiltInFamilyEverywhere()
{
    ASSERT_EQ(InstallInterfaceFont(), BuiltInFamily);
    QWidget window;
    ApplyFormStyle(&window);
    EXPECT_EQ(QFontInfo(window.font()).family(), BuiltInFamily);
    EXPECT_EQ(QFontInfo(window.font()).pixelSize(), 11);

    QMenu menu;
    EXPECT_EQ(QFontInfo(menu.font()).family(), BuiltInFamily) << "menu";
    FileDialogWidget fileDialog(FileDialog(FileDialogKind::Open, "OpenDialog1", "Зашифровать файл"));
    EXPECT_EQ(QFontInfo(fileDialog.font()).family(), BuiltInFamily) << "file dialog";
    QString boxFamily;
    WhenModalOpens([&boxFamily](QWidget* box) {
        if (auto* text = box->findChild<QWidget*>(QStringLiteral("text")))
            boxFamily = QFontInfo(text->font()).family();
        box->close();
    });
    WidgetMessageBoxes().ShowError(QStringLiteral("Ошибка!"));
    EXPECT_EQ(boxFamily, BuiltInFamily) << "message box";
}

TEST(FormStyle, TheBuiltInFontIsUsedEverywhere)
{
    ExpectBuiltInFamilyEverywhere();
    EXPECT_EQ(QFont::substitutes(QStringLiteral("MS Sans Serif")).value(0).toLower(), BuiltInFamily.toLower());
    // The font travels with its licence.
    QFile licence(QStringLiteral(":/fonts/OFL.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(licence.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Copyright (c) 2012 Red Hat, Inc.")));
}

// On a system without any fonts the program still draws in its own.
TEST(FormStyle, TheBuiltInFontNeedsNoInstalledFonts)
{
    if (ChildRole() == "no fonts") {
        ASSERT_FALSE(QFontDatabase::families().contains(BuiltInFamily)) << "the system has it";
        ExpectBuiltInFamilyEverywhere();
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A fontconfig setup that lists no font folders.
    QFile config(folder.filePath("fonts.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>" +
                 folder.filePath("cache").toUtf8() + "</cachedir></fontconfig>\n");
    config.close();
    QProcessEnvironment environment;
    environment.insert("FONTCONFIG_FILE", config.fileName());
    EXPECT_TRUE(PassesInChild("no fonts", environment));
}

} // namespace
