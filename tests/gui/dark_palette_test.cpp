// On a dark palette (Fusion with a dark palette, as a dark desktop theme
// gives one) every control stays visible: the squares of the check boxes and
// the pictures of the buttons and menu items stand out from what is behind
// them. On a light palette they look as the style draws them.
#include "dark_palette.h"
#include "form_style.h"
#include "program_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// Sets a palette for the whole program while it lives.
class ProgramPalette {
public:
    explicit ProgramPalette(const QPalette& palette) : before_(QApplication::palette()) { Set(palette); }
    ~ProgramPalette() { Set(before_); }

private:
    // The windows hear of the change from the event loop.
    static void Set(const QPalette& palette)
    {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
    }

    QPalette before_;
};

QRect IndicatorRect(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
}

// The contrast between the square's edge and the background right of it.
double SquareContrast(QCheckBox* box)
{
    const QImage image = box->grab().toImage();
    const QRect square = IndicatorRect(box);
    const QColor background = image.pixelColor(square.right() + 2, square.center().y());
    double lowest = 21;
    for (const QPoint edge : {QPoint(square.left(), square.center().y()), QPoint(square.center().x(), square.top()),
             QPoint(square.right(), square.center().y()), QPoint(square.center().x(), square.bottom())}) {
        lowest = std::min(lowest, ContrastRatio(image.pixelColor(edge), background));
    }
    return lowest;
}

// The strongest contrast between a drawn pixel of the picture and the
// background: a picture that stands out somewhere can be made out.
double PictureContrast(const QIcon& icon, const QColor& background)
{
    const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    double highest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128)
                highest = std::max(highest, ContrastRatio(image.pixelColor(x, y), background));
        }
    }
    return highest;
}

std::vector<QCheckBox*> AllCheckBoxes()
{
    return {Form1->CheckBox3, Form1->CheckBox4, Form1->CheckBox5, Form2->CheckBox1, Form3->CheckBox1};
}

class DarkPaletteTest : public ProgramTest {
protected:
    std::optional<ProgramPalette> dark;
    void BeforeStart() override { dark.emplace(DarkPalette()); }
    void TearDown() override
    {
        ProgramTest::TearDown();
        dark.reset();
    }
};

TEST_F(DarkPaletteTest, CheckBoxSquaresStandOutFromTheWindow)
{
    Form2->show();
    Form3->show();
    for (QCheckBox* box : AllCheckBoxes()) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(box->window()->objectName().toStdString() + "." + box->objectName().toStdString() +
                         (checked ? ", checked" : ""));
            box->setChecked(checked);
            EXPECT_GE(SquareContrast(box), 3.0);
        }
    }
    Form2->hide();
    Form3->hide();
}

TEST_F(DarkPaletteTest, PicturesStandOutFromTheirButtonsAndMenus)
{
    const QPalette& palette = Form1->palette();
    ASSERT_TRUE(IsDarkPalette(palette));
    for (QPushButton* button : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GE(PictureContrast(button->icon(), palette.color(QPalette::Button)), 3.0);
    }
    for (QAction* item : {Form1->N3, Form1->N4, Form1->N8, Form1->N11, Form1->N2}) {
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_GE(PictureContrast(item->icon(), Form1->N1->palette().color(QPalette::Window)), 3.0);
    }
}

// A palette changed while the program runs (the desktop switched to a dark
// theme) is followed, and switching back gives the pictures as drawn.
TEST_F(ProgramTest, PicturesFollowAChangeOfPalette)
{
    const QImage drawn = QImage(QStringLiteral(":/pictures/cross.png")).convertToFormat(QImage::Format_ARGB32);
    const auto crossOf = [](const QIcon& icon) {
        return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(crossOf(Form1->BitBtn3->icon()), drawn) << "black on a light palette, as drawn";
    {
        ProgramPalette dark(DarkPalette());
        EXPECT_GE(PictureContrast(Form1->BitBtn3->icon(), Form1->palette().color(QPalette::Button)), 3.0);
        EXPECT_GE(PictureContrast(Form1->N8->icon(), Form1->palette().color(QPalette::Window)), 3.0);
    }
    EXPECT_EQ(crossOf(Form1->BitBtn3->icon()), drawn);
    EXPECT_EQ(crossOf(Form1->N8->icon()), drawn);
}

// On a light palette a check box is drawn exactly as the style draws it.
TEST_F(ProgramTest, OnALightPaletteCheckBoxesLookAsTheStyleDrawsThem)
{
    ASSERT_FALSE(IsDarkPalette(Form1->palette()));
    QWidget window;
    ApplyFormStyle(&window);
    window.resize(200, 40);
    QCheckBox plain(QStringLiteral("Удалить исходный файл"), &window);
    plain.setGeometry(0, 0, 145, 17);
    QCheckBox kept(QStringLiteral("Удалить исходный файл"), &window);
    kept.setGeometry(0, 20, 145, 17);
    KeepIndicatorVisible(kept);
    window.show();
    for (const bool checked : {false, true}) {
        plain.setChecked(checked);
        kept.setChecked(checked);
        EXPECT_EQ(plain.grab().toImage(), kept.grab().toImage());
    }
}

} // namespace
