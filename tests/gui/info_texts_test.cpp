/*
 * Checks the structure and wording of the help, reliability and about texts. Each text is one
 * string with its lines parted by carriage returns; Lines cuts it there, and Paragraphs and
 * LeadingSpaces work on the pieces. The structural tests look at the lines as laid out, while the
 * wording tests first join them with spaces, so that a phrase broken across two lines is still
 * found. The tests share no state: each fetches the texts it needs afresh.
 */
#include "info_texts.h"
#include "info_texts_system.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NamedText {
    // Goes into the failure trace, to tell which text broke a rule checked for all three.
    const char* name;
    QString text;
};

std::vector<NamedText> AllTexts()
{
    return {{"help", HelpText()}, {"reliability", ReliabilityText()}, {"about", AboutText()}};
}

QStringList Lines(const QString& text)
{
    // split keeps empty parts, so two returns in a row yield an empty entry; Paragraphs relies on
    // that to find its breaks.
    return text.split(u'\r');
}

qsizetype LeadingSpaces(const QString& line)
{
    // Counts plain spaces only. An empty line gives 0, and a line of nothing but spaces gives its
    // full length.
    qsizetype n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

// Splits the help text at its empty lines.
std::vector<QStringList> Paragraphs(const QString& text)
{
    // Starts with one empty paragraph so that back() is valid for the first line. "a\rb\r\rc"
    // gives {a, b} and {c}; a leading, trailing or doubled empty line would leave an empty
    // paragraph in the result.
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
        // Two returns make one empty line between paragraphs; a third would make two empty lines
        // in a row.
        EXPECT_FALSE(t.text.contains(u"\r\r\r"));
        EXPECT_FALSE(t.text.startsWith(u'\r'));
        EXPECT_FALSE(t.text.endsWith(u'\r'));
        for (const QString& line : Lines(t.text)) {
            // The limit counts UTF-16 units, not pixels, so it holds whatever the font.
            EXPECT_LE(line.size(), 76) << line.toStdString();
            // A trailing space would also become a double space once the lines are joined as
            // prose, and a phrase running over that break would no longer match.
            EXPECT_FALSE(line.endsWith(u' ')) << line.toStdString();
        }
    }
}

TEST(InfoTexts, HelpHasEightIndentedParagraphsBetweenEmptyLines)
{
    const std::vector<QStringList> paragraphs = Paragraphs(HelpText());
    ASSERT_EQ(paragraphs.size(), 8u);
    for (const QStringList& paragraph : paragraphs) {
        // Must stop the test here, since front() below needs at least one line.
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
    // Without an indent here, the lines before the first indented one would belong to no counted
    // paragraph.
    EXPECT_EQ(LeadingSpaces(lines.front()), 5);
    int paragraphs = 0;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.trimmed().isEmpty());
        const qsizetype indent = LeadingSpaces(line);
        EXPECT_TRUE(indent == 0 || indent == 5) << line.toStdString();
        // Adds 1 for each indented line: with no empty lines in this text, the indent alone marks
        // where a paragraph begins.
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
        // Even the widest line keeps a margin of at least one space.
        EXPECT_GT(LeadingSpaces(line), 0) << line.toStdString();
        EXPECT_FALSE(line.trimmed().isEmpty());
    }
}

TEST(InfoTexts, NameTheControlsAndFiguresTheyExplain)
{
    // Read as prose: a phrase may go on in the next line.
    const QString help = QString(HelpText()).replace(u'\r', u' ');
    for (const char16_t* name : {u"«Зашифровать»", u"«Расшифровать»", u"«Удалить»", u"«Открыть»", u"«Сохранить»",
             u"«Продолжить»", u"«Показывать символы»", u"«Удалить исходный файл»", u"«Yes»"})
        EXPECT_TRUE(help.contains(QStringView(name))) << QString::fromUtf16(name).toStdString();
    // The promise about wiped files names where overwriting cannot reach on
    // this system.
    for (const char16_t* caveat : {u"(SSD)", u"копированием при", u"снимках"})
        EXPECT_TRUE(help.contains(QStringView(caveat))) << QString::fromUtf16(caveat).toStdString();
    // Both types are explained where the save dialog offers them.
    for (const char16_t* type : {u"«age»", u"«Закод. файлы»", u"«.age»"})
        EXPECT_TRUE(help.contains(QStringView(type))) << QString::fromUtf16(type).toStdString();

    // What the measurements show: the legacy container falls to a few known
    // bytes whatever the password; age's passphrase is its weak point, at
    // scrypt's guessing rate.
    const QString reliability = QString(ReliabilityText()).replace(u'\r', u' ');
    for (const char16_t* figure : {u"8 байт", u"несколько байтов", u"меньше чем за секунду", u"не помогает",
             u"ChaCha20-Poly1305", u"scrypt", u"256 МБ", u"одного пароля в секунду", u"10^4", u"10^7",
             u"четверть часа", u"10^17", u"300 000 лет", u"age-encryption.org"})
        EXPECT_TRUE(reliability.contains(QStringView(figure))) << QString::fromUtf16(figure).toStdString();
    // None of the false comfort of before.
    for (const char16_t* gone : {u"3000 лет", u"четырех символов"})
        EXPECT_FALSE(reliability.contains(QStringView(gone))) << QString::fromUtf16(gone).toStdString();
}

// Each system's paragraph on deleting names its own places where overwriting
// cannot reach, and nothing of the other's.
TEST(InfoTexts, EachSystemsHelpNamesItsOwnLimitsOfTheWipe)
{
    // Joins with spaces rather than returns, so a caveat may run over a line break.
    const auto prose = [](std::span<const char* const> lines) {
        QStringList list;
        for (const char* line : lines)
            list.append(QString::fromUtf8(line));
        return list.join(u' ');
    };
    // Both systems' lines are read whichever system the test runs on, so each wording is checked
    // everywhere.
    const QString onLinux = prose(LinuxWipeHelpLines()), onWindows = prose(WindowsWipeHelpLines());
    for (const char16_t* caveat : {u"(SSD)", u"копированием при", u"Btrfs", u"снимках"})
        EXPECT_TRUE(onLinux.contains(QStringView(caveat))) << QString::fromUtf16(caveat).toStdString();
    for (const char16_t* caveat : {u"(SSD)", u"NTFS", u"теневых копиях", u"OneDrive"})
        EXPECT_TRUE(onWindows.contains(QStringView(caveat))) << QString::fromUtf16(caveat).toStdString();
    for (const char16_t* other : {u"NTFS", u"OneDrive"})
        EXPECT_FALSE(onLinux.contains(QStringView(other))) << QString::fromUtf16(other).toStdString();
    for (const char16_t* other : {u"Btrfs", u"ZFS"})
        EXPECT_FALSE(onWindows.contains(QStringView(other))) << QString::fromUtf16(other).toStdString();
    // The help text shows this system's, line for line.
    QStringList shown;
    for (const char* line : WipeHelpLineTexts())
        shown.append(QString::fromUtf8(line));
    // Joined with the text's own separator, the lines must appear in the same order with nothing
    // between them.
    EXPECT_TRUE(HelpText().contains(shown.join(u'\r')));
}

} // namespace
