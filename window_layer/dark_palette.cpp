/*
 * Makes up for what a dark palette hides: the edges of check boxes, and icons drawn in black. The
 * test for a dark palette and the contrast ratio rest on one luminance measure.
 * KeepIndicatorVisible gives a box a shared proxy style, which looks at the palette at each
 * drawing and so follows a palette change without being set again. InColourIfBlack does not look
 * at the palette, so when to recolour is up to its caller.
 */
#include "dark_palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

double RelativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor Mixed(const QColor& first, const QColor& second, double firstShare)
{
    // Works per channel, and the result is opaque: 255 over 50 with a share of 0.6 gives 153 + 20
    // = 173.
    const auto mix = [firstShare](
                         int a, int b) { return static_cast<int>(std::lround(a * firstShare + b * (1 - firstShare))); };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()), mix(first.blue(), second.blue()));
}

// The frame of a check box's square on a dark palette: the text colour
// toned down towards the window, as far as 3:1 against the window allows.
QColor FrameColour(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // The fainter mix is tried first; when neither reaches 3:1 the plain text colour is used,
    // whatever its own contrast.
    for (const double share : {0.6, 0.8}) {
        const QColor frame = Mixed(text, window, share);
        if (ContrastRatio(frame, window) >= 3.0)
            return frame;
    }
    return text;
}

class VisibleIndicatorStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        // The base style draws first, so that the frame lies over its square.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox || !IsDarkPalette(option->palette))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(FrameColour(option->palette));
        // A one-pixel outline reaches one pixel past the rectangle's width and height; without the
        // -1 the right and bottom edges would fall outside the indicator.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// Whether every pixel that shows is black.
bool DrawnInBlackOnly(const QImage& image)
{
    bool anyShown = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            if (qRed(pixel) != 0 || qGreen(pixel) != 0 || qBlue(pixel) != 0)
                return false;
            anyShown = true;
        }
    }
    // False for a wholly transparent image, which has nothing to recolour.
    return anyShown;
}

} // namespace

bool IsDarkPalette(const QPalette& palette)
{
    return RelativeLuminance(palette.color(QPalette::Window)) < RelativeLuminance(palette.color(QPalette::WindowText));
}

double ContrastRatio(const QColor& first, const QColor& second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // The order of the colours does not matter, and 0.05 keeps the divisor above zero: white on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void KeepIndicatorVisible(QCheckBox& box)
{
    // One style for all the boxes, over the application's style as it is
    // when the first box is made.
    static QPointer<VisibleIndicatorStyle> style;
    if (!style) {
        // Made from the style's name, because a proxy given the application's style object would
        // take ownership of it.
        style = new VisibleIndicatorStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    // setStyle takes no ownership, hence the application as parent above.
    box.setStyle(style);
}

QIcon InColourIfBlack(const QIcon& picture, const QColor& colour)
{
    QIcon coloured;
    for (const QSize size : picture.availableSizes()) {
        QImage image = picture.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (!DrawnInBlackOnly(image))
            return picture;
        // The picture's alpha is kept and its colour replaced.
        QPainter painter(&image);
        // SourceIn weights the fill by the alpha already there, so soft edges stay soft.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
        painter.end();
        coloured.addPixmap(QPixmap::fromImage(image));
    }
    // Without any listed sizes the loop adds nothing, and the picture is returned as it came.
    return coloured.isNull() ? picture : coloured;
}
