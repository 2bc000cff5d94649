#include "info_texts.h"
#include "info_texts_system.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The font the texts are laid out for: an 11-pixel sans-serif.
QFontMetricsF BoxFontMetrics()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return QFontMetricsF(font);
}

// Help and reliability: no line is too wide for the screen, and every line
// except the last of a paragraph fills most of the width of the widest, so
// that the text reads as an even block.
TEST(InfoTextLayout, ProseLinesAreEvenAndFitTheScreen)
{
    const QFontMetricsF metrics = BoxFontMetrics();
    // The other system's paragraph on deleting is laid out the same way.
    QStringList otherWipe;
    for (const char* line :
#ifdef _WIN32
        LinuxWipeHelpLines()
#else
        WindowsWipeHelpLines()
#endif
    )
        otherWipe.append(QString::fromUtf8(line));
    for (const QString& text : {HelpText(), ReliabilityText(), otherWipe.join(u'\r')}) {
        const QStringList lines = text.split(u'\r');
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        EXPECT_LT(widest, 640.0);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const bool endsParagraph = lines[i + 1].isEmpty() || lines[i + 1].startsWith(u' ');
            if (lines[i].isEmpty() || endsParagraph)
                continue;
            EXPECT_GE(metrics.horizontalAdvance(lines[i]), 0.75 * widest) << lines[i].toStdString();
        }
    }
}

// About: the middle of every line sits within a space or so of the middle of
// the widest line.
TEST(InfoTextLayout, AboutLinesAreCentred)
{
    const QFontMetricsF metrics = BoxFontMetrics();
    const double space = metrics.horizontalAdvance(u' ');
    const QStringList lines = AboutText().split(u'\r');
    std::vector<double> middles;
    double widestMiddle = 0;
    double widest = 0;
    for (const QString& line : lines) {
        const double width = metrics.horizontalAdvance(line);
        const double text = metrics.horizontalAdvance(line.trimmed());
        middles.push_back(width - text / 2);
        if (width > widest) {
            widest = width;
            widestMiddle = middles.back();
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(middles[i], widestMiddle, 1.5 * space) << lines[i].toStdString();
}

} // namespace
