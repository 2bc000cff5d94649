// Paths as bytes: the text a dialog shows taken back to the file it stands
// for, file: URLs, and the real Qt dialog given a name that is not UTF-8.
#include "file_dialog.h"
#include "file_path.h"
#include "scripted_dialogs.h"
#include "test_files.h"

#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks that a file name which is not valid UTF-8 keeps its own bytes on the way from disk to a
// dialog's text and back. Shown puts U+FFFD where bytes cannot be read, so different names can
// look the same; ResolveShownPath must find the right entry from that text and the path the dialog
// was offered. The later tests drive a real Qt dialog: WhenModalOpens takes the keystrokes first,
// then Execute runs the dialog, and the chosen path is compared as bytes.
void MakeFolder(const std::string& path)
{
    // create_directory also returns false when the folder is there already, so a repeated name
    // fails here. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
}

TEST(ResolveShownPath, TakesEachNameToTheEntryThatShowsAsIt)
{
    TempDir dir;
    // The two dup names show alike. The second lk name holds a real U+FFFD, encoded as EF BF BD,
    // so it shows exactly like the one with the stray byte E9.
    for (const char* name : {"caf\xE9.txt", "\xCF\xF0\xE8\xE2\xE5\xF2.txt", "a\xC3.txt", "x\x80y.txt", "plain.txt",
             "dup\xE9.txt", "dup\xE8.txt", "lk\xE9.txt", "lk\xEF\xBF\xBD.txt"})
        WriteBytes(dir / name, name);
    MakeFolder(dir / "d\xE9");
    WriteBytes(dir / "d\xE9/in\xFF.txt", "in");
    MakeFolder(dir / "e\xE9");
    MakeFolder(dir / "e\xE8");
    MakeFolder(dir / "sub");

    // Rows with four values leave ambiguous empty. gone\xE9 matches no entry, so the U+FFFD in its
    // text is written out as EF BF BD; new\xE9.coded matches none either, but there the offered
    // path supplies the byte E9, even when the folder chosen is sub. Where two folders show alike,
    // the ambiguous part is the folder, not the whole path.
    const struct {
        const char* what;
        std::string shown;   // the bytes whose text the dialog shows
        std::string offered; // the path the dialog opened on
        std::string path;    // the path chosen; empty when ambiguous
        std::string ambiguous = {};
    } cases[] = {
        {"Latin-1", dir / "caf\xE9.txt", "", dir / "caf\xE9.txt"},
        {"windows-1251", dir / "\xCF\xF0\xE8\xE2\xE5\xF2.txt", "", dir / "\xCF\xF0\xE8\xE2\xE5\xF2.txt"},
        {"a character cut short", dir / "a\xC3.txt", "", dir / "a\xC3.txt"},
        {"a lone continuation byte", dir / "x\x80y.txt", "", dir / "x\x80y.txt"},
        {"UTF-8", dir / "plain.txt", "", dir / "plain.txt"},
        {"folders too", dir / "d\xE9/in\xFF.txt", "", dir / "d\xE9/in\xFF.txt"},
        {"a new name in a legacy folder, in UTF-8", dir / "d\xE9/\xD0\xBD.txt", "", dir / "d\xE9/\xD0\xBD.txt"},
        {"two names that show alike", dir / "dup\xE9.txt", "", "", dir / "dup\xE9.txt"},
        {"a name and its look-alike", dir / "lk\xE9.txt", "", "", dir / "lk\xE9.txt"},
        {"two folders that show alike", dir / "e\xE9/x.txt", "", "", dir / "e\xE9"},
        {"no entry: the text as typed", dir / "gone\xE9.txt", "", dir / "gone\xEF\xBF\xBD.txt"},
        {"the offered path tells them apart", dir / "dup\xE8.txt", dir / "dup\xE8.txt", dir / "dup\xE8.txt"},
        {"the offered path beside its look-alike", dir / "lk\xE9.txt", dir / "lk\xE9.txt", dir / "lk\xE9.txt"},
        {"the offered new name", dir / "new\xE9.coded", dir / "new\xE9.coded", dir / "new\xE9.coded"},
        {"the offered folder, another name", dir / "e\xE8/y.txt", dir / "e\xE8/new.txt", dir / "e\xE8/y.txt"},
        {"the offered name in another folder", dir / "sub/new\xE9.coded", dir / "new\xE9.coded",
            dir / "sub/new\xE9.coded"},
        {"another name found in the offered folder", dir / "caf\xE9.txt", dir / "new\xE9.coded", dir / "caf\xE9.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChosenPath chosen = ResolveShownPath(Shown(c.shown), FilePath::FromNative(c.offered));
        EXPECT_EQ(chosen.path, FilePath::FromNative(c.path));
        // Compared as text, so dup\xE9 in the table stands equally for dup\xE8.
        EXPECT_EQ(chosen.ambiguous, c.ambiguous.empty() ? QString() : Shown(c.ambiguous));
    }
}

TEST(FilePath, FileUrlsAndFoldersKeepTheirBytes)
{
    // Percent escapes decode to single bytes: %E9 becomes the byte E9, not U+FFFD. A host becomes
    // the start of a path with two slashes.
    const struct {
        QByteArray url;
        QByteArray path;
    } urls[] = {
        {"file:///tmp/caf%E9.txt", "/tmp/caf\xE9.txt"},
        {"file:///tmp/%CF%F0.txt", "/tmp/\xCF\xF0.txt"},
        {"file:///tmp/caf%C3%A9%20b.txt", "/tmp/caf\xC3\xA9 b.txt"},
        {"file://server/share/a.txt", "//server/share/a.txt"},
    };
    for (const auto& c : urls)
        EXPECT_EQ(LocalPathOf(QUrl::fromEncoded(c.url)), FilePath(c.path)) << c.url.toStdString();

    EXPECT_EQ(FilePath("/tmp/d\xE9/a.txt").Folder(), FilePath("/tmp/d\xE9"));
    // The root keeps its slash, while a bare name gives the empty path.
    EXPECT_EQ(FilePath("/a.txt").Folder(), FilePath("/"));
    EXPECT_EQ(FilePath("a.txt").Folder(), FilePath());
    EXPECT_EQ(AbsolutePath(FilePath("a\xE9.txt")), FilePath(WorkingFolder().Bytes() + "/a\xE9.txt"));
}

// Qt's own dialog does not list a name that is not UTF-8 (it cannot read
// the file by its text); typed or pasted as shown, with U+FFFD, the name
// gives the file's own bytes, and a save dialog asks before replacing it.
TEST(FileDialogLegacyName, TypedAsShownGivesTheFilesBytes)
{
    TempDir dir;
    const std::string legacy = dir / "caf\xE9.coded";
    WriteBytes(legacy, "old");
    for (FileDialogKind kind : {FileDialogKind::Open, FileDialogKind::Save}) {
        SCOPED_TRACE(kind == FileDialogKind::Save ? "save" : "open");
        ScriptedMessageBoxes boxes;
        MessageBoxesOverride useBoxes(boxes);
        // Only a save dialog asks. An answer queued for the open dialog would stay unused, and
        // ScriptedMessageBoxes fails the test for that.
        if (kind == FileDialogKind::Save)
            boxes.Answer(MessageAnswer::Yes);
        FileDialog dialog(kind, "Dialog", "");
        // The offered name differs from the one typed, so the bytes must come from the entry on
        // disk.
        dialog.SetFileName(FilePath::FromNative(dir / "start.coded"));
        // Set up before Execute, which returns only once the dialog has closed.
        WhenModalOpens([](QWidget* qtDialog) {
            auto* nameBox = qtDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nameBox, nullptr);
            nameBox->setFocus();
            nameBox->setText(Shown("caf\xE9.coded"));
            QTest::keyClick(nameBox, Qt::Key_Return);
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FileName(), FilePath::FromNative(legacy));
        const std::vector<ShownBox> asked{{BoxKind::YesNoDefaultNo, ReplaceQuestion(Shown(legacy))}};
        EXPECT_EQ(boxes.Shown(), kind == FileDialogKind::Save ? asked : std::vector<ShownBox>{});
    }
}

// The dialog opens on a name that is not UTF-8, or on a bare name in such a
// folder (the folder of a file from outside), and Enter gives it back.
TEST(FileDialogLegacyName, OffersALegacyPathAndGivesItBack)
{
    TempDir dir;
    MakeFolder(dir / "d\xE9");
    // In the first row no such file exists, so the byte E9 can come back only from the offered
    // path. In the second, the dialog opens in the parent folder, and the name box carries the
    // legacy folder as part of the name.
    const struct {
        const char* what;
        std::string fileName;
        std::string startFolder;
        std::string opensIn;
        QString nameBox;
        std::string chosen;
    } cases[] = {
        {"a legacy name", dir / "caf\xE9.coded", dir.path().string(), dir.path().string(), Shown("caf\xE9.coded"),
            dir / "caf\xE9.coded"},
        {"a bare name in a legacy folder", "letter.txt", dir / "d\xE9", dir.path().string(), Shown("d\xE9/letter.txt"),
            dir / "d\xE9/letter.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RememberFolder(FilePath::FromNative(c.startFolder));
        FileDialog dialog(FileDialogKind::Save, "SaveDialog2", "");
        dialog.SetFileName(FilePath::FromNative(c.fileName));
        QString folder;
        QString nameBox;
        WhenModalOpens([&](QWidget* widget) {
            auto* qtDialog = static_cast<QFileDialog*>(widget);
            // Read before Return is pressed, since that key closes the dialog.
            folder = qtDialog->directory().absolutePath();
            auto* edit = qtDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            nameBox = edit->text();
            QTest::keyClick(edit, Qt::Key_Return);
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(folder, Shown(c.opensIn));
        EXPECT_EQ(nameBox, c.nameBox);
        EXPECT_EQ(dialog.FileName(), FilePath::FromNative(c.chosen));
    }
}

} // namespace
