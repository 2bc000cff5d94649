#include "command_line.h"

#include "message_box.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QUrl>

namespace {

const QString Version = QString::fromLatin1(ApplicationTitle) + QLatin1Char('\n');

// The help is written here rather than left to QCommandLineParser, whose
// headings follow whatever Qt translation is installed.
const QString Help = QStringLiteral("Использование: ulmavex [параметры] [файл...]\n"
                                    "\n"
                                    "Ulmavex шифрует файлы паролем, расшифровывает их и безвозвратно удаляет.\n"
                                    "Названные файлы открываются по очереди сразу после запуска, как если бы\n"
                                    "их выбрали в окне открытия: файл .coded и файл age (.age, или любой файл,\n"
                                    "который начинается как файл age) расшифровываются, любой другой\n"
                                    "шифруется. Пароль спрашивается для каждого файла.\n"
                                    "\n"
                                    "Параметры:\n"
                                    "  -h, --help     показать эту справку и выйти\n"
                                    "  -v, --version  показать версию программы и выйти\n"
                                    "  --             дальше идут только имена файлов\n");

QString OptionAsTyped(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The argument with every byte a URL does not hold as it is (a space, a
// control, a byte of a name that is not UTF-8) escaped, so that QUrl keeps
// the bytes instead of reading them as UTF-8.
QByteArray EscapedForUrl(const QByteArray& argument)
{
    QByteArray escaped;
    for (char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F)
            escaped += c;
        else
            escaped += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
    return escaped;
}

FilePath FileOf(const QByteArray& argument)
{
    const FilePath given = AbsolutePath(FilePath(argument));
    // A file by that very name is that file, however its name begins.
    const QByteArray lower = argument.toLower();
    if (NameExists(given) || !lower.startsWith("file:"))
        return given;
    // A URL only of a file on this machine: file:///path or
    // file://localhost/path. Another host, or a relative file: URL, names
    // nothing here; the name as given does not open, and the batch reports
    // it so before any password is asked.
    const bool local = lower.startsWith("file:///");
    const bool localhost = lower.startsWith("file://localhost/");
    if (!local && !localhost)
        return given;
    QUrl url = QUrl::fromEncoded(EscapedForUrl(argument));
    url.setHost(QString());
    if (!url.isValid() || !url.isLocalFile())
        return given;
    return AbsolutePath(LocalPathOf(url));
}

} // namespace

CommandLine ParseCommandLine(const QList<QByteArray>& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    // Qt's own options (-reverse, -stylesheet=...) are single-dash words;
    // read as bundles of letters they would hold -v or -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts.append(FilePath(argument).Shown());
    const bool parsed = parser.parse(texts);

    CommandLine result;
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::PrintHelp;
        result.text = Help;
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::PrintVersion;
        result.text = Version;
    } else if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        result.action = CommandLine::Action::Refuse;
        result.text =
            (unknown.isEmpty()
                    ? QStringLiteral("ulmavex: неверная командная строка\n")
                    : QStringLiteral("ulmavex: неизвестный параметр %1\n").arg(OptionAsTyped(unknown.front()))) +
            QStringLiteral("Справка: ulmavex --help\n");
    } else {
        // The parser reads the arguments as text, in which different bytes
        // can read alike. Its file names come in the order given, and the
        // only other arguments of a start are the program's name and "--",
        // so each file name is the next argument that reads as it.
        qsizetype next = 1;
        for (const QString& text : parser.positionalArguments()) {
            while (next < arguments.size() && FilePath(arguments[next]).Shown() != text)
                ++next;
            if (next == arguments.size())
                break;
            const QByteArray& argument = arguments[next++];
            if (!argument.isEmpty())
                result.files.append(FileOf(argument));
        }
    }
    return result;
}
