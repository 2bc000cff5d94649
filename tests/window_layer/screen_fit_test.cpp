// Windows on a small screen: placed inside it, and file dialogs no larger
// than it.
#include "child_process.h"
#include "file_dialog.h"
#include "scripted_dialogs.h"
#include "window_frame.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, InsideAreaMovesAFrameOnlyAsFarAsItMust)
{
    const QRect area(0, 0, 640, 400);
    const struct {
        const char* name;
        QPoint topLeft;
        QSize frame;
        QPoint expected;
    } cases[] = {
        {"fits", {100, 50}, {389, 268}, {100, 50}},
        {"past the right edge", {328, 100}, {389, 268}, {251, 100}},
        {"past the bottom", {100, 200}, {389, 268}, {100, 132}},
        {"past both", {328, 132}, {389, 268}, {251, 132}},
        {"above and left of the area", {-20, -5}, {389, 268}, {0, 0}},
        {"larger than the area", {10, 10}, {700, 500}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsideArea(c.topLeft, c.frame, area), c.expected);
    }
    EXPECT_EQ(InsideArea({900, 900}, {100, 100}, QRect(800, 600, 300, 200)), QPoint(900, 700));
}

// Each kind of file dialog, shown; its frame on the screen.
std::vector<QRect> ShownFileDialogs()
{
    std::vector<QRect> frames;
    for (const FileDialogKind kind : {FileDialogKind::Open, FileDialogKind::OpenSeveral, FileDialogKind::Save}) {
        FileDialogWidget dialog(FileDialog(kind, "Dialog", {}, {QStringLiteral("Все файлы (*)")}));
        WhenModalOpens([&frames](QWidget* shown) {
            frames.push_back(shown->frameGeometry());
            shown->close();
        });
        dialog.exec();
    }
    return frames;
}

// At twice the scale, a 1280 x 800 screen has room for 640 x 400 points;
// Qt's file dialog asks for more than 400 in height.
TEST(ScreenFit, FileDialogsAreNoLargerThanTheScreen)
{
    if (ChildRole() == "scaled") {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(640, 400));
        const std::vector<QRect> frames = ShownFileDialogs();
        ASSERT_EQ(frames.size(), 3u);
        for (const QRect& frame : frames)
            EXPECT_TRUE(screen.contains(frame)) << frame.width() << " x " << frame.height();
        return;
    }
    // Where there is room, a dialog keeps the size it asks for.
    FileDialogWidget roomy(FileDialog(FileDialogKind::Save, "SaveDialog", {}));
    EXPECT_EQ(roomy.size(), roomy.sizeHint());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath("screen.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
    config.close();
    // The file is named from the child's working folder: the platform's
    // options are separated by colons, as in a Windows drive's name.
    QProcessEnvironment environment;
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
    environment.insert("QT_SCALE_FACTOR", "2");
    EXPECT_TRUE(PassesInChild("scaled", environment, folder.path()));
}

} // namespace
