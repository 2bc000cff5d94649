/*
 * Carries a file-writing run from creating its destination to the optional wipe of its source,
 * turning failures into a message box and a result line. The source's status from the start of the
 * run ties the steps together: it bars the source as destination, gives the output its mode and is
 * compared again after reading. CommitOutput has to come before WipeSourceIfAsked, which needs the
 * identity it returns.
 */
#include "run_steps.h"

#include "keystream_check.h"
#include "main_window_ops.h"
#include "texts.h"
#include "wipe.h"
#include "wipe_reach.h"

namespace {

// `otherwise` covers every failure without a text of its own.
std::string OutputFailure(const std::string& path, int error, std::string (*otherwise)(std::string_view))
{
    switch (FailureOf(error)) {
    case FileFailure::NameTooLong: return Texts::NameTooLong(path);
    case FileFailure::AlreadyExists: return Texts::AppearedMeanwhile(path);
    case FileFailure::NoSpace: return Texts::WriteFailed(path);
    case FileFailure::Denied: return Texts::CannotOpenForWriting(path);
    case FileFailure::InputOutput: return Texts::WriteIoError(path);
    case FileFailure::FolderMoved: return Texts::FolderMoved(path);
    case FileFailure::Link:
    case FileFailure::Other: break;
    }
    // Link and Other end here, so the same code reads differently by caller: CannotOpenForWriting
    // from CreateDestination, WriteIoError from FailWriting.
    return otherwise(path);
}

} // namespace

std::string OpenFailure(const std::string& path, int error)
{
    return FailureOf(error) == FileFailure::NameTooLong ? Texts::PathTooLong(path) : Texts::CannotOpenForReading(path);
}

void Fail(MainWindowOps& window, const std::string& message)
{
    window.ShowError(message);
    window.SetResultLine(std::string(Texts::Error));
}

void FailWriting(MainWindowOps& window, const std::string& path, int error)
{
    Fail(window, OutputFailure(path, error, Texts::WriteIoError));
}

std::optional<AtomicOutputFile> CreateDestination(
    MainWindowOps& window, const FileStatus& source, const std::string& path)
{
    // Compares identities, not path text, so another spelling of the source's path is caught too,
    // before any output is created.
    if (IdentityOf(path) == source.identity) {
        Fail(window, Texts::DestinationIsSource(path));
        return std::nullopt;
    }
    int error = 0;
    auto out = AtomicOutputFile::Create(path, source.mode, error);
    if (!out)
        Fail(window, OutputFailure(path, error, Texts::CannotOpenForWriting));
    return out;
}

std::optional<DecryptedFile> ChooseDecryptedFile(
    MainWindowOps& window, const FileStatus& source, const std::string& offeredName)
{
    window.SetSaveFileName(SaveDialogId::SaveDialog2, offeredName);
    std::optional<std::string> path = window.RunSaveDialog(SaveDialogId::SaveDialog2);
    if (!path)
        return std::nullopt;
    // CreateDestination has already shown the box on failure, so the caller must not report an
    // empty result again.
    std::optional<AtomicOutputFile> out = CreateDestination(window, source, *path);
    if (!out)
        return std::nullopt;
    return DecryptedFile{std::move(*path), std::move(*out)};
}

bool BlockDone(MainWindowOps& window)
{
    window.StepProgress();
    window.YieldToWindowSystem();
    // Code run in the yield may have changed the x87's mode.
    ReassertExtendedPrecision();
    // Asked after the yield, so a stop requested during it counts for this block and not the next.
    return window.StopRequested();
}

void ReportStopped(MainWindowOps& window)
{
    window.SetResultLine(std::string(Texts::Stopped));
    window.SetProgressPosition(0);
}

bool SourceUnchangedSinceStart(
    MainWindowOps& window, const File& source, const FileStatus& seen, const std::string& sourcePath)
{
    // A status that cannot be read counts as a change.
    const std::optional<FileStatus> now = source.Status();
    if (now && now->SameUnchanged(seen))
        return true;
    Fail(window, Texts::ChangedWhileRead(sourcePath));
    return false;
}

std::optional<FileIdentity> CommitOutput(
    MainWindowOps& window, AtomicOutputFile& out, const std::string& path, std::int64_t size)
{
    // A short count gets its own text without looking at Error(): with size 100 and 96 bytes
    // written, nothing is committed.
    if (out.Written() != size) {
        Fail(window, Texts::WriteFailed(path));
        return std::nullopt;
    }
    // If the status fails, the short circuit skips Commit, so the output never gets its name.
    const std::optional<FileStatus> written = out.Status();
    if (!written || !out.Commit()) {
        FailWriting(window, path, out.Error());
        return std::nullopt;
    }
    window.SetResultLine(std::string(Texts::Done));
    window.SetProgressPosition(0);
    return written->identity;
}

void WipeSourceIfAsked(MainWindowOps& window, const std::string& sourcePath, const File& source, const FileStatus& seen,
    const std::string& destinationPath, const FileIdentity& output)
{
    if (!window.DeleteSourceChecked())
        return;
    // The question says so where the file system keeps copies of the data.
    const bool copiesKept = ReachOfOverwrite(source) == OverwriteReach::CopiesKept;
    // With the question turned off, `asked` is false and the wipe goes on without one.
    const bool asked = !window.NoDeleteConfirmChecked();
    if (asked &&
        !window.AskYesNo(copiesKept ? Texts::ConfirmWipeCopiesKept(sourcePath) : Texts::ConfirmWipe(sourcePath)))
        return;
    // Looked at after the question, which may have stood a long while.
    if (IdentityOf(destinationPath) != output) {
        // ShowError and not Fail, which would overwrite the result line of a finished encryption.
        window.ShowError(Texts::OutputNotAtDestination(destinationPath, sourcePath));
        return;
    }
    // The last argument is true only when the user accepted the copies-kept question; with the
    // question off it is false even where copies are kept.
    WipeSource(window, sourcePath, source, seen, asked && copiesKept);
}
