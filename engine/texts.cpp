#include "texts.h"

#include "file_names.h"
#include "name_rules.h"

namespace Texts {

namespace {
// A file's name as the texts show it: no control character in it can break
// a line of the text or reorder what the box says.
std::string ShownName(std::string_view path)
{
    return WithoutHiddenCharacters(FileNameOf(path));
}

std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (auto part : parts)
        text += part;
    return text;
}
} // namespace

std::string FileNameOf(std::string_view path)
{
    return std::string(path.substr(NameStart(path)));
}

std::string SizeInKb(std::int64_t bytes)
{
    return std::to_string(bytes / 1024) + " КБ.";
}

std::string EncryptingStatus(std::string_view path, std::int64_t bytes)
{
    return Join({"Шифрование файла ", ShownName(path), "\rРазмер: ", SizeInKb(bytes)});
}

std::string DecryptingStatus(std::string_view path, std::int64_t bytes)
{
    return Join({"Расшифровка файла ", ShownName(path), "\rРазмер: ", SizeInKb(bytes)});
}

std::string WipingStatus(std::string_view path, std::int64_t bytes)
{
    return Join({"Удаление файла ", ShownName(path), "\rРазмер: ", SizeInKb(bytes)});
}

std::string CannotOpenForReading(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " не открывается для чтения.\r",
        "Убедитесь, что он существует и не используется другими приложениями."});
}

std::string CannotOpenForWriting(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " не открывается для записи.\r",
        "Убедитесь, что он не защищен от записи и не используется другими приложениями."});
}

std::string CannotWipe(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " невозможно удалить.\r",
        "Убедитесь, что он не защищен от записи и не используется другими приложениями."});
}

std::string ConfirmWipe(std::string_view path)
{
    return Join({"Файл ", ShownName(path), " будет безвозвратно удален.\rПродолжать?"});
}

std::string ReadFailed(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " не удалось прочитать полностью.\r",
        "Убедитесь, что он доступен и не изменяется другими приложениями."});
}

std::string WriteFailed(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " не удалось записать полностью.\r",
        "Убедитесь, что на диске достаточно свободного места."});
}

std::string DestinationIsSource(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " нельзя записать поверх исходного файла.\r",
        "Выберите другое имя или другую папку."});
}

std::string DamagedContainer(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " поврежден.\r", "Имя зашифрованного файла не удается прочитать."});
}

std::string NameTooLong(std::string_view path)
{
    return Join(
        {"Ошибка!\rФайл ", ShownName(path), " не удается создать.\r", "Имя файла слишком длинное для этой папки."});
}

std::string WriteIoError(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " не удалось записать.\r", "Ошибка ввода-вывода: проверьте диск."});
}

std::string SourceChanged(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " изменился во время шифрования и не удален.\r",
        "Зашифрованный файл сохранен; зашифруйте новую версию еще раз."});
}

std::string IsSymbolicLink(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " является символической ссылкой.\r",
        "Ни ссылка, ни файл, на который она указывает, не изменены."});
}

std::string HasOtherNames(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " имеет другие имена (жесткие ссылки).\r",
        "Перезапись уничтожила бы его и под ними, поэтому он не изменен."});
}

std::string ReplacedDuringWipe(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " был переименован или заменен во время удаления.\r",
        "Он перезаписан, но не удален."});
}

std::string GainedOtherNames(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " перезаписан, но не удален:\r",
        "во время удаления у него появилось другое имя (жесткая ссылка)."});
}

std::string AppearedMeanwhile(std::string_view path)
{
    return Join({"Ошибка!\rФайл ", ShownName(path), " появился в папке во время работы и оставлен без изменений.\r",
        "Результат не сохранен; выберите другое имя."});
}

std::string WipeStopped(std::string_view path)
{
    return Join({"Удаление файла ", ShownName(path), " остановлено.\r", "Файл перезаписан частично и не удален."});
}

std::string PasswordTooLong(std::int64_t maximumBytes)
{
    return Join(
        {"Ошибка!\rПароль слишком длинный.\rПароль не может быть длиннее ", std::to_string(maximumBytes), " байт."});
}

} // namespace Texts
