// The main window's first place on a small screen (or one with a large
// scale): the default where it fits, moved inside where it would not; a
// place the user saved is kept.
#include "../window_layer/child_process.h"
#include "program_fixture.h"
#include "registry.h"

#include <QFile>
#include <QScreen>

namespace {

// A screen of 1280 x 800 pixels at twice the scale: 640 x 400 points.
QProcessEnvironment ScaledSmallScreen(const QTemporaryDir& folder)
{
    QFile config(folder.filePath("screen.json"));
    if (config.open(QIODevice::WriteOnly))
        config.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
    QProcessEnvironment environment;
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    environment.insert("QT_SCALE_FACTOR", "2");
    return environment;
}

TEST_F(ProgramTest, FirstStartOnASmallScreenPutsTheWindowInsideIt)
{
    if (ChildRole() == "small screen") {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(640, 400));
        EXPECT_TRUE(screen.contains(Form1->frameGeometry()))
            << Form1->frameGeometry().x() << ',' << Form1->frameGeometry().y();
        // Moved no further than it must: still as far right and down as fits.
        EXPECT_GT(Form1->x(), 200);
        EXPECT_GT(Form1->y(), 80);
        // The password dialogs go by the window, as always.
        EXPECT_EQ(Form2->pos(), Form1->pos() + QPoint(139, 153));
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(PassesInChild("small screen", ScaledSmallScreen(folder)));
}

class SavedPlace : public ProgramTest {
    void BeforeStart() override
    {
        Registry registry;
        ASSERT_TRUE(registry.OpenOrCreateKey(QStringLiteral("Software\\Ulmavex\\Options")));
        ASSERT_TRUE(registry.WriteString(QStringLiteral("Software\\Ulmavex\\Options"), u"left", "400"));
        ASSERT_TRUE(registry.WriteString(QStringLiteral("Software\\Ulmavex\\Options"), u"top", "250"));
    }
};

TEST_F(SavedPlace, IsKeptOnASmallScreenEvenWhereTheWindowRunsOffIt)
{
    if (ChildRole() == "small screen") {
        EXPECT_EQ(Form1->pos(), QPoint(400, 250));
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(PassesInChild("small screen", ScaledSmallScreen(folder)));
}

} // namespace
