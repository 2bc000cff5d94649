#include "non_dumpable.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool MakeProcessNonDumpable()
{
    // The limit is a second lock: no core file even should the process
    // become dumpable again.
    const rlimit noCore{0, 0};
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && setrlimit(RLIMIT_CORE, &noCore) == 0;
}
