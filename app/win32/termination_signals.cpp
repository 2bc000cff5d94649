#include "termination_signals.h"

// A window program on Windows is asked to end through its window (closing,
// or the end of the session), which the window itself handles.
struct TerminationSignals::Watch {};

TerminationSignals::TerminationSignals(std::function<void()>) : watch_(new Watch) {}

TerminationSignals::~TerminationSignals()
{
    delete watch_;
}
