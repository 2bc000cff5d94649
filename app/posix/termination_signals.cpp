/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call of onRequest from the Qt event loop. The handler
 * only writes a byte to a pipe; a notifier on the read end drains it and makes the call. The
 * destructor puts the earlier handlers back.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe the handler writes to: a handler may do little
// more than write(2).
volatile sig_atomic_t signalPipe = -1;

void OnSignal(int)
{
    // The write may change errno under the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    if (signalPipe >= 0)
        (void)!::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

struct TerminationSignals::Watch {
    int pipe[2] = {-1, -1};
    struct sigaction before[3] {};
    QSocketNotifier* notifier = nullptr;
};

TerminationSignals::TerminationSignals(std::function<void()> onRequest) : watch_(new Watch)
{
    if (::pipe2(watch_->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalPipe = watch_->pipe[1];
    watch_->notifier = new QSocketNotifier(watch_->pipe[0], QSocketNotifier::Read);
    QObject::connect(watch_->notifier, &QSocketNotifier::activated, [this, onRequest = std::move(onRequest)] {
        char bytes[64];
        // Three signals before this runs leave three bytes but make one request; the non-blocking
        // read ends the loop once the pipe is empty.
        while (::read(watch_->pipe[0], bytes, sizeof bytes) > 0) {
        }
        onRequest();
    });
    struct sigaction handle {};
    handle.sa_handler = OnSignal;
    sigemptyset(&handle.sa_mask);
    // Calls that a signal cuts short go on by themselves.
    handle.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &handle, &watch_->before[i]);
}

TerminationSignals::~TerminationSignals()
{
    // No notifier means the pipe failed and no handler was installed.
    if (watch_->notifier) {
        // Handlers go back before the pipe closes, so no late signal writes to a closed
        // descriptor.
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &watch_->before[i], nullptr);
        signalPipe = -1;
        delete watch_->notifier;
        ::close(watch_->pipe[0]);
        ::close(watch_->pipe[1]);
    }
    delete watch_;
}
