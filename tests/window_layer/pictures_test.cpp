// The pictures of the buttons and menu items and the application icon, as
// the program finds them in its resources.
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct Picture {
    const char* path;
    int size;
};

TEST(Pictures, EachLoadsAtItsSizeOnATransparentBackground)
{
    const Picture pictures[] = {
        {":/pictures/padlock.png", 16},
        {":/pictures/key.png", 16},
        {":/pictures/cross.png", 16},
        {":/pictures/question.png", 17},
        {":/pictures/info.png", 16},
        {":/pictures/ulmavex-48.png", 48},
        {":/pictures/ulmavex-256.png", 256},
    };
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.path);
        const QImage image(QString::fromLatin1(picture.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(picture.size, picture.size));
        ASSERT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(picture.size - 1, picture.size - 1)), 0);
        // Something is drawn in the middle.
        EXPECT_GT(qAlpha(image.pixel(picture.size / 2, picture.size / 2)), 0);
    }
}

} // namespace
