#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

namespace {

const QString Version = QStringLiteral("Ulmavex 1.0\n");

// The help is written here rather than left to QCommandLineParser, whose
// headings follow whatever Qt translation is installed.
const QString Help = QStringLiteral("Использование: ulmavex [параметры] [файл...]\n"
                                    "\n"
                                    "Ulmavex шифрует файлы паролем, расшифровывает их и безвозвратно удаляет.\n"
                                    "Названные файлы открываются по очереди сразу после запуска, как если бы\n"
                                    "их выбрали в окне открытия: файл с расширением .coded расшифровывается,\n"
                                    "любой другой шифруется. Пароль спрашивается для каждого файла.\n"
                                    "\n"
                                    "Параметры:\n"
                                    "  -h, --help     показать эту справку и выйти\n"
                                    "  -v, --version  показать версию программы и выйти\n"
                                    "  --             дальше идут только имена файлов\n");

QString OptionAsTyped(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString AbsolutePath(const QString& argument)
{
    QString name = argument;
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            name = url.toLocalFile();
    }
    return QDir::current().absoluteFilePath(name);
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    // Qt's own options (-reverse, -stylesheet=...) are single-dash words;
    // read as bundles of letters they would hold -v or -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    const bool parsed = parser.parse(arguments);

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
        for (const QString& argument : parser.positionalArguments()) {
            if (!argument.isEmpty())
                result.files.append(AbsolutePath(argument));
        }
    }
    return result;
}
