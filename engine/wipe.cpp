#include "wipe.h"

#include "file_io.h"
#include "keystream.h"
#include "keystream_check.h"
#include "main_window_ops.h"
#include "run_steps.h"
#include "shared_state.h"
#include "texts.h"
#include "wipe_reach.h"

#include <algorithm>
#include <memory>

namespace {

enum class PassOutcome { Done, Failed, Stopped };

// One overwrite pass from the file's first byte.
PassOutcome OverwritePass(MainWindowOps& window, const std::string& path, File& file, unsigned char* pattern)
{
    const auto status = file.Status();
    if (!status)
        return PassOutcome::Failed;
    const std::int64_t size = status->size;

    window.SetStatusLine(Texts::WipingStatus(path, size));
    window.SetResultLine("");
    window.RepaintNow();
    window.SetProgressMax(size / BlockSize * WipePasses);

    // The next BlockSize keystream bytes, as they come out of XOR with zeros.
    std::fill_n(pattern, BlockSize, 0);
    XorKeyStream(pattern, static_cast<std::size_t>(BlockSize));

    const std::int64_t blocks = size / BlockSize;
    const std::int64_t rest = size % BlockSize;
    for (std::int64_t i = 0; i < blocks; ++i) {
        if (!file.WriteAllAt(pattern, static_cast<std::size_t>(BlockSize), i * BlockSize))
            return PassOutcome::Failed;
        if (BlockDone(window))
            return PassOutcome::Stopped;
    }
    if (rest > 0 && !file.WriteAllAt(pattern, static_cast<std::size_t>(rest), blocks * BlockSize))
        return PassOutcome::Failed;
    return file.Sync() ? PassOutcome::Done : PassOutcome::Failed;
}

// The passes and the deletion, through the one open descriptor. Whether the
// overwrite reached the data is looked at before the first pass (the file
// system, the file's shared blocks) and after it (whether its data moved);
// where it did not and the user was not told so before, the end says so
// rather than «Готово».
void Overwrite(MainWindowOps& window, const std::string& path, File file, bool copiesTold)
{
    bool reached = ReachOfOverwrite(file) == OverwriteReach::Reaches;
    const std::optional<std::vector<DataExtent>> before = DataExtentsOf(file);
    std::unique_ptr<unsigned char[]> pattern(new unsigned char[BlockSize]);
    for (int pass = 0; pass < WipePasses; ++pass) {
        const PassOutcome outcome = OverwritePass(window, path, file, pattern.get());
        if (pass == 0 && outcome == PassOutcome::Done && before) {
            const std::optional<std::vector<DataExtent>> after = DataExtentsOf(file);
            reached = reached && after && *after == *before;
        }
        switch (outcome) {
        case PassOutcome::Done: break;
        case PassOutcome::Failed: window.ShowError(Texts::CannotWipe(path)); return;
        case PassOutcome::Stopped:
            // What was written stays written, as after a failure; the file
            // keeps its name.
            window.SetProgressPosition(0);
            window.ShowError(Texts::WipeStopped(path));
            window.SetResultLine(std::string(Texts::Stopped));
            return;
        }
    }
    window.SetProgressPosition(0);
    int error = 0;
    switch (file.RemoveName(error)) {
    case RemoveOutcome::Removed: break;
    case RemoveOutcome::Replaced: window.ShowError(Texts::ReplacedDuringWipe(path)); return;
    case RemoveOutcome::OtherNames:
        window.ShowError(Texts::GainedOtherNames(path));
        window.SetResultLine(std::string(Texts::Error));
        return;
    case RemoveOutcome::Failed: window.ShowError(Texts::CannotWipe(path)); return;
    }
    if (!reached && !copiesTold) {
        window.ShowError(Texts::WipeLeftCopies(path));
        window.SetResultLine(std::string(Texts::Error));
        return;
    }
    window.SetResultLine(std::string(Texts::Done));
}

// The box for a file that could not be opened for the passes.
void ReportNotOpened(MainWindowOps& window, const std::string& path, int error, const std::optional<FileStatus>& entry)
{
    if (FailureOf(error) == FileFailure::Link && entry && entry->IsSymbolicLink())
        window.ShowError(Texts::IsSymbolicLink(path));
    else if (FailureOf(error) == FileFailure::NameTooLong)
        window.ShowError(Texts::PathTooLong(path));
    else
        window.ShowError(Texts::CannotWipe(path));
}

} // namespace

void WipeFile(MainWindowOps& window, const std::string& path, bool copiesTold)
{
    ExtendedPrecisionScope precision;
    if (!KeystreamSelfCheck()) {
        window.ShowError(std::string(Texts::GeneratorFault));
        return;
    }
    int error = 0;
    auto file = File::OpenForOverwrite(path, error);
    if (!file) {
        ReportNotOpened(window, path, error, EntryStatus(path));
        return;
    }
    const auto status = file->Status();
    if (!status) {
        window.ShowError(Texts::CannotWipe(path));
        return;
    }
    // Overwriting in place would destroy the data under its other names too.
    if (status->links > 1) {
        window.ShowError(Texts::HasOtherNames(path));
        return;
    }
    Overwrite(window, path, std::move(*file), copiesTold);
}

void WipeSource(
    MainWindowOps& window, const std::string& path, const File& source, const FileStatus& seen, bool copiesTold)
{
    // Called inside the encryption run, whose precision scope and self-check
    // cover the wipe as well. Every look goes through the folder the run
    // found the source in.
    const auto entry = source.NameStatus();
    if (entry && entry->IsSymbolicLink()) {
        window.ShowError(Texts::IsSymbolicLink(path));
        return;
    }
    if (!entry || !entry->SameUnchanged(seen)) {
        window.ShowError(Texts::SourceChanged(path));
        return;
    }
    if (entry->links > 1) {
        window.ShowError(Texts::HasOtherNames(path));
        return;
    }
    int error = 0;
    auto file = source.ReopenForOverwrite(error);
    if (!file) {
        ReportNotOpened(window, path, error, source.NameStatus());
        return;
    }
    // The name could have been pointed elsewhere between the look and the open.
    const auto status = file->Status();
    if (!status || !status->SameUnchanged(seen)) {
        window.ShowError(Texts::SourceChanged(path));
        return;
    }
    Overwrite(window, path, std::move(*file), copiesTold);
}
