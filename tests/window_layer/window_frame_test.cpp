// Windows are placed by their frames: centring a frame, the frame a window
// is expected to get before it has one, and placing again once it has.
#include "window_frame.h"

#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WindowFrame, CentredTopLeftCentresTheWholeFrame)
{
    const struct {
        QSize frame;
        QRect area;
        QPoint topLeft;
    } cases[] = {
        // A 200 x 100 client area with 1-pixel borders and a 20-pixel title bar.
        {{202, 121}, {0, 0, 1000, 800}, {399, 339}},
        // On a second screen, below a panel.
        {{202, 121}, {1280, 24, 1024, 744}, {1691, 335}},
        // Larger than the area: the title bar stays in it.
        {{700, 500}, {0, 0, 640, 400}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredTopLeft(c.frame, c.area), c.topLeft);
}

TEST(WindowFrame, AWindowNotShownYetExpectsTheFrameOfAShownOne)
{
    QMainWindow main;
    main.setGeometry(100, 100, 300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(FrameKnown(main));
    const QMargins mainFrame = FrameMargins(main, nullptr);

    QWidget box;
    box.resize(150, 80);
    EXPECT_FALSE(FrameKnown(box));
    EXPECT_EQ(FrameMargins(box, &main), mainFrame);
    const QMargins guess = FrameMargins(box, nullptr);
    EXPECT_GT(guess.top(), guess.bottom()) << "a title bar is expected";

    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.frameGeometry(), box.geometry().marginsAdded(FrameMargins(box, nullptr)));
    EXPECT_EQ(ProgramMainWindow(), &main);
}

TEST(WindowFrame, PlacedAgainOnceFramedAtEveryShowing)
{
    QWidget window;
    const QPoint frameTopLeft(150, 120);
    int placings = 0;
    PlaceAgainWhenFramed(window, [&] {
        ++placings;
        window.move(frameTopLeft);
    });
    // Placed by its client area, as if the frame had been taken for none.
    window.setGeometry(QRect(frameTopLeft, QSize(200, 100)));
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(placings, showing);
        EXPECT_EQ(window.frameGeometry().topLeft(), frameTopLeft);
        window.hide();
    }
}

} // namespace
