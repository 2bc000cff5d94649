#include "wipe.h"

#include "file_io.h"
#include "keystream.h"
#include "main_window_ops.h"
#include "shared_state.h"
#include "texts.h"

#include <algorithm>
#include <memory>

namespace {

// One overwrite pass; false when the file could not be opened, written or
// synced.
bool OverwritePass(MainWindowOps& window, const std::string& path, unsigned char* pattern)
{
    auto file = File::OpenForUpdate(path);
    if (!file)
        return false;
    const std::int64_t size = file->Size();
    if (size < 0)
        return false;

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
        if (!file->WriteAll(pattern, static_cast<std::size_t>(BlockSize)))
            return false;
        window.StepProgress();
        window.YieldToWindowSystem();
    }
    if (rest > 0 && !file->WriteAll(pattern, static_cast<std::size_t>(rest)))
        return false;
    return file->Sync() && file->Close();
}

} // namespace

void WipeFile(MainWindowOps& window, const std::string& path)
{
    std::unique_ptr<unsigned char[]> pattern(new unsigned char[BlockSize]);
    for (int pass = 0; pass < WipePasses; ++pass) {
        if (!OverwritePass(window, path, pattern.get())) {
            window.ShowError(Texts::CannotWipe(path));
            return;
        }
    }
    window.SetProgressPosition(0);
    if (!RemoveFile(path)) {
        window.ShowError(Texts::CannotWipe(path));
        return;
    }
    window.SetResultLine(std::string(Texts::Done));
}
