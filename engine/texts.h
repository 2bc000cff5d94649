#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every text the engine shows, in one place. "\r" separates lines.
namespace Texts {

inline constexpr std::string_view Done = "Готово";
inline constexpr std::string_view Error = "Ошибка";
inline constexpr std::string_view WrongPassword = "Неверный пароль!";
inline constexpr std::string_view Stopped = "Остановлено";

// The last component of a path, as it is, split by this system's rules
// (NameStart). The texts below show it without control and bidirectional
// characters.
std::string FileNameOf(std::string_view path);
// Bytes shown as whole kilobytes: "1 КБ.".
std::string SizeInKb(std::int64_t bytes);

std::string EncryptingStatus(std::string_view path, std::int64_t bytes);
std::string DecryptingStatus(std::string_view path, std::int64_t bytes);
std::string WipingStatus(std::string_view path, std::int64_t bytes);
// Before the dialogs of file `number` of the `count` handed in together from
// outside: "Файл 2 из 3: <name>\rРазмер: 12 КБ.".
std::string QueuedFileStatus(std::string_view path, int number, int count, std::int64_t bytes);
// After the user turned down a file handed in from outside while `remaining`
// more wait behind it.
std::string SkipRemainingFiles(std::string_view path, int remaining);

std::string CannotOpenForReading(std::string_view path);
// A file that cannot be opened because its path is longer than the system
// takes (a name beyond 255 bytes, or a whole path beyond its limit).
std::string PathTooLong(std::string_view path);
std::string CannotOpenForWriting(std::string_view path);
std::string CannotWipe(std::string_view path);
std::string ConfirmWipe(std::string_view path);
// The question before a wipe where the file system keeps copies of the data
// that the overwrite does not reach, and the box after one found to (the
// data moved during the first pass) with nobody told before.
std::string ConfirmWipeCopiesKept(std::string_view path);
std::string WipeLeftCopies(std::string_view path);
// `path` is the text a file dialog showed, whose last name several entries of
// one folder show as (names that are not UTF-8).
std::string AmbiguousName(std::string_view path);

std::string ReadFailed(std::string_view path);
std::string WriteFailed(std::string_view path);
std::string DestinationIsSource(std::string_view path);
std::string DamagedContainer(std::string_view path);
std::string NameTooLong(std::string_view path);
std::string WriteIoError(std::string_view path);
std::string AppearedMeanwhile(std::string_view path);
// The folder of the chosen destination was moved or replaced during the run.
std::string FolderMoved(std::string_view path);
// Before the source's wipe, the chosen destination no longer names the output.
std::string OutputNotAtDestination(std::string_view destination, std::string_view source);

std::string SourceChanged(std::string_view path);
std::string ChangedWhileRead(std::string_view path);
std::string IsSymbolicLink(std::string_view path);
std::string HasOtherNames(std::string_view path);
std::string ReplacedDuringWipe(std::string_view path);
std::string GainedOtherNames(std::string_view path);
std::string WipeStopped(std::string_view path);

// age files.
std::string EncryptingKeyStatus(std::string_view path);
std::string DecryptingKeyStatus(std::string_view path);
std::string AgeUnknownVersion(std::string_view path);
std::string AgeHeaderDamaged(std::string_view path);
std::string AgeNotPassphrase(std::string_view path);
std::string AgeWorkFactorTooHigh(std::string_view path, int maximum);
std::string AgeHeaderChanged(std::string_view path);
std::string AgeChunkDamaged(std::string_view path);
std::string AgeTruncated(std::string_view path);
std::string AgeTrailingData(std::string_view path);
std::string AgeEmptyLastChunk(std::string_view path);
std::string AgeArmorDamaged(std::string_view path);
inline constexpr std::string_view NoMemoryForKey =
    "Ошибка!\rДля вычисления ключа из пароля не хватает памяти.\rОперация отменена, файлы не изменены.";
inline constexpr std::string_view CryptographyUnavailable =
    "Ошибка!\rБиблиотека шифрования не запускается на этом компьютере.\rОперация отменена, файлы не изменены.";

std::string PasswordTooLong(int maximumCharacters);
inline constexpr std::string_view GeneratorFault =
    "Ошибка!\rГенератор ключа работает на этом компьютере неверно.\rОперация отменена, файлы не изменены.";

} // namespace Texts
