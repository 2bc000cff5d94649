#pragma once

#include <functional>

// The requests of the system or the terminal to end the program (on POSIX
// systems SIGTERM, SIGHUP and SIGINT: the desktop session or the terminal is
// ending, or Ctrl+C), delivered on the UI thread from the event loop, as a
// run's yield serves it. While an object of this class lives, these signals
// no longer kill the program: `onRequest` runs instead, once for each burst
// of signals. On Windows, which has no such signals for a window program,
// it does nothing.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onRequest);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct Watch;
    Watch* watch_;
};
