#include "non_dumpable.h"

#include <windows.h>

#include <cerrno>

// Windows Error Reporting's switch, in kernel32. MinGW-w64's werapi.h does not
// compile on its own (it uses names it never defines), so the one function is
// declared here.
extern "C" HRESULT WINAPI WerSetFlags(DWORD flags);

namespace {

// WER_FAULT_REPORTING_FLAG_NOHEAP.
constexpr DWORD ReportWithoutHeap = 1;

} // namespace

bool MakeProcessNonDumpable()
{
    if (SUCCEEDED(::WerSetFlags(ReportWithoutHeap)))
        return true;
    errno = EPERM;
    return false;
}
