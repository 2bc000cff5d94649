#pragma once

#include "file_io.h"

#include <optional>
#include <string>

class MainWindowOps;

// The steps every run that writes a file shares: the legacy container's and
// the age file's, in both directions.

// The box for a file that did not open for reading, naming the real cause
// where the error code tells one.
std::string OpenFailure(const std::string& path, int error);

// Shows the box and writes «Ошибка» on the result line.
void Fail(MainWindowOps& window, const std::string& message);
// The box for a destination that could not be written, naming the real cause.
void FailWriting(MainWindowOps& window, const std::string& path, int error);

// Creates the destination beside the chosen path; reports and returns nothing
// when that fails or the path names the source itself.
std::optional<AtomicOutputFile> CreateDestination(
    MainWindowOps& window, const FileStatus& source, const std::string& path);

// The file a decryption writes: the save dialog, offered `offeredName`, then
// the output beside the chosen path. Nothing when the user cancelled or the
// output could not be made (reported).
struct DecryptedFile {
    std::string path;
    AtomicOutputFile out;
};
std::optional<DecryptedFile> ChooseDecryptedFile(
    MainWindowOps& window, const FileStatus& source, const std::string& offeredName);

// After each block: the progress bar, the window system, and the user's
// answer. True when the user asked to stop.
bool BlockDone(MainWindowOps& window);

// The end of a run the user stopped: nothing kept, «Остановлено».
void ReportStopped(MainWindowOps& window);

// After the last block: whether the source is still the file it was at the
// start, unchanged (identity, size, modification and change time). When it
// is not, the output holds a version that never existed: the box says so and
// the caller keeps nothing.
bool SourceUnchangedSinceStart(
    MainWindowOps& window, const File& source, const FileStatus& seen, const std::string& sourcePath);

// Checks that exactly `size` bytes were written, then puts the output under
// its name; «Готово» when it is on storage, else the box. The output's
// identity, for the wipe that may follow; nothing when it failed.
std::optional<FileIdentity> CommitOutput(
    MainWindowOps& window, AtomicOutputFile& out, const std::string& path, std::int64_t size);

// After an encryption whose output is on storage: the source's wipe, when the
// window's options ask for it (after the question, unless it is turned off).
// The source stays open until the wipe is over, so the file that was read
// cannot be freed and another put in its place unnoticed. Nor is the source
// wiped unless `destinationPath` still names the output (`output`): a folder
// on its path moved or replaced since would leave the user with the source
// wiped and nothing where the output was to be.
void WipeSourceIfAsked(MainWindowOps& window, const std::string& sourcePath, const File& source, const FileStatus& seen,
    const std::string& destinationPath, const FileIdentity& output);
