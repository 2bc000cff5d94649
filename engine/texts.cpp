/*
 * Builds the Russian messages that report progress, ask for confirmation and explain failures. A
 * path given to a message is cut to its last component by FileNameOf, filtered by ShownName and
 * joined with fixed wording by Join; most failures of one file go through FileError, which adds
 * the common heading. The functions keep no state and only word an outcome: whether a file really
 * was kept, overwritten or deleted is for the caller to have established.
 */
#include "texts.h"

#include "file_names.h"
#include "name_rules.h"

namespace Texts {

namespace {
// A file's name as the texts show it: no control character in it can break
// a line of the text or reorder what the box says.
std::string ShownName(std::string_view path)
{
    // The folders are cut off before filtering, so NameStart sees the path exactly as given. The
    // result is for display only.
    return WithoutHiddenCharacters(FileNameOf(path));
}

// Puts nothing between the parts, so callers supply their own spaces and "\r". The parts are
// views, often of temporary strings such as ShownName's result; those live until the caller's full
// expression ends, which covers this call but not a list kept for later.
std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (auto part : parts)
        text += part;
    return text;
}

// The shape of the error boxes about one file: "Ошибка!", then "Файл <name>"
// and what happened to it, then what to do about it.
std::string FileError(std::string_view path, std::string_view happened, std::string_view advice)
{
    // The name and `happened` are joined directly, so `happened` has to bring its own leading
    // space.
    return Join({"Ошибка!\rФайл ", ShownName(path), happened, "\r", advice});
}
} // namespace

std::string FileNameOf(std::string_view path)
{
    // A start equal to the path's length gives an empty name; a larger one would make substr throw
    // std::out_of_range. The copy lets the result outlive the caller's buffer.
    return std::string(path.substr(NameStart(path)));
}

std::string SizeInKb(std::int64_t bytes)
{
    // Integer division drops the remainder: 2047 bytes give "1 КБ." and 1023 give "0 КБ.", so a
    // small file that is not empty can show as zero. The full stop belongs to the result, so
    // callers add none.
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

std::string QueuedFileStatus(std::string_view path, int number, int count, std::int64_t bytes)
{
    // `number` is printed as passed, so it has to count from 1: file 2 of 3 with 12288 bytes reads
    // "Файл 2 из 3: " and its name, then "Размер: 12 КБ.".
    return Join({"Файл ", std::to_string(number), " из ", std::to_string(count), ": ", ShownName(path),
        "\rРазмер: ", SizeInKb(bytes)});
}

std::string SkipRemainingFiles(std::string_view path, int remaining)
{
    return Join(
        {"Файл ", ShownName(path), " пропущен.\rПропустить и остальные файлы (", std::to_string(remaining), ")?"});
}

std::string CannotOpenForReading(std::string_view path)
{
    return FileError(
        path, " не открывается для чтения.", "Убедитесь, что он существует и не используется другими приложениями.");
}

std::string PathTooLong(std::string_view path)
{
    return FileError(path, " не открывается: путь к нему длиннее, чем позволяет система.",
        "Переименуйте файл или папки на пути к нему, чтобы путь стал короче.");
}

std::string CannotOpenForWriting(std::string_view path)
{
    return FileError(path, " не открывается для записи.",
        "Убедитесь, что он не защищен от записи и не используется другими приложениями.");
}

std::string CannotWipe(std::string_view path)
{
    return FileError(
        path, " невозможно удалить.", "Убедитесь, что он не защищен от записи и не используется другими приложениями.");
}

std::string ConfirmWipe(std::string_view path)
{
    return Join({"Файл ", ShownName(path), " будет безвозвратно удален.\rПродолжать?"});
}

std::string ConfirmWipeCopiesKept(std::string_view path)
{
    // Unlike ConfirmWipe, this does not call the deletion irreversible ("безвозвратно"), because
    // the contents may survive in copies that the overwrite cannot reach.
    return Join({"Файл ", ShownName(path), " будет удален.\r",
        "Эта файловая система хранит копии данных, до которых перезапись не достает:\r",
        "содержимое файла может остаться на диске и быть восстановлено.\rПродолжать?"});
}

std::string WipeLeftCopies(std::string_view path)
{
    return Join({"Файл ", ShownName(path), " удален, но перезапись не достала до его данных:\r",
        "эта файловая система записала ее в другое место,\rи содержимое файла может остаться на диске."});
}

std::string AmbiguousName(std::string_view path)
{
    return Join({"Ошибка!\rИмя ", ShownName(path), " неоднозначно: так выглядят имена нескольких файлов в папке.\r",
        "Переименуйте их, чтобы имена различались."});
}

std::string ReadFailed(std::string_view path)
{
    return FileError(
        path, " не удалось прочитать полностью.", "Убедитесь, что он доступен и не изменяется другими приложениями.");
}

std::string WriteFailed(std::string_view path)
{
    return FileError(path, " не удалось записать полностью.", "Убедитесь, что на диске достаточно свободного места.");
}

std::string DestinationIsSource(std::string_view path)
{
    return FileError(path, " нельзя записать поверх исходного файла.", "Выберите другое имя или другую папку.");
}

std::string DamagedContainer(std::string_view path)
{
    return FileError(path, " поврежден.", "Имя зашифрованного файла не удается прочитать.");
}

std::string NameTooLong(std::string_view path)
{
    return FileError(path, " не удается создать.", "Имя файла слишком длинное для этой папки.");
}

std::string WriteIoError(std::string_view path)
{
    return FileError(path, " не удалось записать.", "Ошибка ввода-вывода: проверьте диск.");
}

std::string SourceChanged(std::string_view path)
{
    return FileError(path, " изменился во время шифрования и не удален.",
        "Зашифрованный файл сохранен; зашифруйте новую версию еще раз.");
}

std::string FolderMoved(std::string_view path)
{
    return Join({"Ошибка!\rПапка, в которую сохранялся файл ", ShownName(path),
        ", перемещена или заменена другой.\rНичего не сохранено; исходный файл не удален."});
}

std::string OutputNotAtDestination(std::string_view destination, std::string_view source)
{
    // Both parameters have the same type, so the compiler will not notice a swap, which would tell
    // the user that the wrong file was kept.
    return Join({"Ошибка!\rФайла ", ShownName(destination),
        " больше нет там, куда он был сохранен: папку переместили или файл заменили.\rИсходный файл ",
        ShownName(source), " не удален."});
}

std::string ChangedWhileRead(std::string_view path)
{
    return FileError(path, " изменился, пока программа его читала.",
        "Ничего не сохранено: повторите операцию, когда файл перестанет меняться.");
}

std::string IsSymbolicLink(std::string_view path)
{
    return FileError(
        path, " является символической ссылкой.", "Ни ссылка, ни файл, на который она указывает, не изменены.");
}

std::string HasOtherNames(std::string_view path)
{
    // Hard links share one set of data, so overwriting through this name would destroy the
    // contents under the others too. The text says the file is unchanged, so it fits only a
    // refusal made before the first pass; GainedOtherNames covers a link found after it.
    return FileError(path, " имеет другие имена (жесткие ссылки).",
        "Перезапись уничтожила бы его и под ними, поэтому он не изменен.");
}

std::string ReplacedDuringWipe(std::string_view path)
{
    return FileError(path, " был переименован или заменен во время удаления.", "Он перезаписан, но не удален.");
}

std::string GainedOtherNames(std::string_view path)
{
    return FileError(
        path, " перезаписан, но не удален:", "во время удаления у него появилось другое имя (жесткая ссылка).");
}

std::string AppearedMeanwhile(std::string_view path)
{
    return FileError(path, " появился в папке во время работы и оставлен без изменений.",
        "Результат не сохранен; выберите другое имя.");
}

std::string WipeStopped(std::string_view path)
{
    return Join({"Удаление файла ", ShownName(path), " остановлено.\r", "Файл перезаписан частично и не удален."});
}

std::string EncryptingKeyStatus(std::string_view path)
{
    return Join({"Шифрование файла ", ShownName(path), "\rВычисляется ключ из пароля (около секунды)..."});
}

std::string DecryptingKeyStatus(std::string_view path)
{
    return Join({"Расшифровка файла ", ShownName(path), "\rПроверяется пароль (около секунды)..."});
}

namespace {
// Second line shared by the texts about damaged age files. It is true only if the output was
// dropped, so these texts must not follow a commit of decrypted data.
constexpr std::string_view NothingSaved = "Расшифрованный файл не сохранен.";
} // namespace

std::string AgeUnknownVersion(std::string_view path)
{
    return FileError(path, " записан неизвестной версией формата age.",
        "Программа читает файлы age версии 1 (age-encryption.org/v1).");
}

std::string AgeHeaderDamaged(std::string_view path)
{
    return FileError(path, " поврежден: заголовок файла age не читается.", NothingSaved);
}

std::string AgeNotPassphrase(std::string_view path)
{
    return FileError(path, " зашифрован не паролем, а ключами age.",
        "Такой файл расшифровывает программа age с ключом получателя.");
}

std::string AgeWorkFactorTooHigh(std::string_view path, int maximum)
{
    // `maximum` is the exponent, not the cost itself: age stores scrypt's work factor as a base-2
    // logarithm. With 22 the text reads "2^22"; at age's block size of 8 that takes 128 * 8 *
    // 4194304 bytes, or 4 GiB of memory.
    return FileError(path, " защищен паролем с трудоемкостью больше 2^" + std::to_string(maximum) + ".",
        "Как и age, программа не вычисляет такой ключ: он занял бы слишком много памяти и времени.");
}

std::string AgeHeaderChanged(std::string_view path)
{
    // Differs from AgeHeaderDamaged: there the header cannot be parsed, here it parses but its MAC
    // does not match. That MAC is keyed from the file key, so it can be checked only once the
    // password has unwrapped that key.
    return FileError(path, " поврежден или изменен: заголовок не прошел проверку подлинности.", NothingSaved);
}

std::string AgeChunkDamaged(std::string_view path)
{
    return FileError(path, " поврежден или изменен: часть данных не прошла проверку подлинности.", NothingSaved);
}

std::string AgeTruncated(std::string_view path)
{
    return FileError(path, " обрывается раньше конца зашифрованных данных.", NothingSaved);
}

std::string AgeTrailingData(std::string_view path)
{
    return FileError(path, " содержит лишние байты после конца зашифрованных данных.", NothingSaved);
}

std::string AgeEmptyLastChunk(std::string_view path)
{
    // The age format allows an empty last chunk only when the whole plaintext is empty, so one
    // that follows a full chunk is refused even if it authenticates.
    return FileError(path, " поврежден: после полной части данных идет пустая последняя часть.", NothingSaved);
}

std::string AgeArmorDamaged(std::string_view path)
{
    return FileError(path, " поврежден: его текстовая запись (armor) не читается.", NothingSaved);
}

std::string PasswordTooLong(int maximumCharacters)
{
    // The same limit, in the same words, as the password fields' own hint:
    // each character of a password is one windows-1251 byte.
    return Join({"Ошибка!\rПароль слишком длинный.\rПароль не может быть длиннее ", std::to_string(maximumCharacters),
        " символов."});
}

} // namespace Texts
