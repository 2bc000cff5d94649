/*
 * Checks the wording and plain-text layout of the help, reliability and about texts without
 * opening a window or measuring a font. Each text is one string whose lines are separated by
 * carriage returns, and the helpers cut it into lines and paragraphs for the tests to examine. One
 * test holds all three texts to common rules, the next three check the paragraph or line structure
 * of one text each, and the last looks for phrases that must appear. Changing a text's paragraphs,
 * indents or figures therefore means changing the expectations here too.
 */
#include "info_texts.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NamedText {
    const char* name;
    QString text;
};

std::vector<NamedText> AllTexts()
{
    return {{"help", HelpText()}, {"reliability", ReliabilityText()}, {"about", AboutText()}};
}

// Empty lines are kept: "a\r\rb" gives "a", "" and "b". Paragraphs relies on this.
QStringList Lines(const QString& text)
{
    return text.split(u'\r');
}

qsizetype LeadingSpaces(const QString& line)
{
    qsizetype n = 0;
    // The length is tested first, so an empty line gives 0 and a line of spaces gives its full
    // length.
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

// Splits the help text at its empty lines.
std::vector<QStringList> Paragraphs(const QString& text)
{
    // Starts with one empty paragraph so that back() is valid from the first line. Each empty line
    // opens another: seven of them make eight paragraphs.
    std::vector<QStringList> paragraphs(1);
    for (const QString& line : Lines(text)) {
        if (line.isEmpty())
            paragraphs.emplace_back();
        else
            paragraphs.back().append(line);
    }
    return paragraphs;
}

TEST(InfoTexts, UseOnlyCarriageReturnsAndModerateLines)
{
    for (const NamedText& t : AllTexts()) {
        SCOPED_TRACE(t.name);
        EXPECT_FALSE(t.text.contains(u'\n'));
        EXPECT_FALSE(t.text.contains(u'\t'));
        // Three in a row would be two empty lines together. One empty line, "\r\r", is allowed.
        EXPECT_FALSE(t.text.contains(u"\r\r\r"));
        EXPECT_FALSE(t.text.startsWith(u'\r'));
        EXPECT_FALSE(t.text.endsWith(u'\r'));
        for (const QString& line : Lines(t.text)) {
            EXPECT_LE(line.size(), 76) << line.toStdString();
            EXPECT_FALSE(line.endsWith(u' ')) << line.toStdString();
        }
    }
}

TEST(InfoTexts, HelpHasEightIndentedParagraphsBetweenEmptyLines)
{
    const std::vector<QStringList> paragraphs = Paragraphs(HelpText());
    ASSERT_EQ(paragraphs.size(), 8u);
    for (const QStringList& paragraph : paragraphs) {
        // front() below needs a line. An empty paragraph would come from doubled, leading or
        // trailing empty lines.
        ASSERT_FALSE(paragraph.isEmpty());
        EXPECT_EQ(LeadingSpaces(paragraph.front()), 5) << paragraph.front().toStdString();
        for (qsizetype i = 1; i < paragraph.size(); ++i)
            EXPECT_EQ(LeadingSpaces(paragraph[i]), 0) << paragraph[i].toStdString();
    }
}

TEST(InfoTexts, ReliabilityHasThreeIndentedParagraphsAndNoEmptyLine)
{
    const QStringList lines = Lines(ReliabilityText());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(LeadingSpaces(lines.front()), 5);
    int paragraphs = 0;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.trimmed().isEmpty());
        const qsizetype indent = LeadingSpaces(line);
        EXPECT_TRUE(indent == 0 || indent == 5) << line.toStdString();
        // The comparison adds 1 for a line indented by five and 0 otherwise, so paragraphs are
        // counted by their first lines.
        paragraphs += indent == 5;
    }
    EXPECT_EQ(paragraphs, 3);
}

TEST(InfoTexts, AboutHasSixCentredLinesStartingWithTheName)
{
    const QStringList lines = Lines(AboutText());
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines.front().contains(u"Ulmavex v 1.0"));
    for (const QString& line : lines) {
        EXPECT_GT(LeadingSpaces(line), 0) << line.toStdString();
        EXPECT_FALSE(line.trimmed().isEmpty());
    }
}

TEST(InfoTexts, NameTheControlsAndFiguresTheyExplain)
{
    const QString help = HelpText();
    // Each name has to stand whole within one line, since a carriage return inside it would break
    // the match.
    for (const char16_t* name : {u"«Зашифровать»", u"«Расшифровать»", u"«Удалить»", u"«Открыть»", u"«Сохранить»",
             u"«Продолжить»", u"«Показывать символы»", u"«Удалить исходный файл»", u"«Yes»"})
        EXPECT_TRUE(help.contains(QStringView(name))) << QString::fromUtf16(name).toStdString();
    // The promise about wiped files names where overwriting cannot reach.
    for (const char16_t* caveat : {u"(SSD)", u"копированием при", u"снимках"})
        EXPECT_TRUE(help.contains(QStringView(caveat))) << QString::fromUtf16(caveat).toStdString();

    const QString reliability = ReliabilityText();
    for (const char16_t* figure : {u"8 байт", u"1,8·10^19", u"1,1·10^15", u"10^17", u"10^7", u"10^6", u"10 секунд",
             u"3000 лет", u"36 лет", u"четырех символов"})
        EXPECT_TRUE(reliability.contains(QStringView(figure))) << QString::fromUtf16(figure).toStdString();
}

} // namespace
