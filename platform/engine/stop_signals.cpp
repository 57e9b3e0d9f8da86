/*
 * Turns SIGINT and SIGTERM into a flag that the program polls. Install puts in a handler that only
 * stores the signal number, and Restore brings back the handling found by the first Install.
 */
#include "platform/engine/stop_signals.h"

#include <csignal>
#include <signal.h>

namespace tt {
namespace {

// The handler can interrupt the program at any point, so the flag has the type the standard lets a
// handler write.
volatile std::sig_atomic_t gStopSignal = 0;

struct Previous {
    bool saved = false;
    struct sigaction interrupt {};
    struct sigaction terminate {};
};

Previous& Saved() {
    static Previous previous;
    return previous;
}

void OnStopSignal(int signal) { gStopSignal = signal; }

}  // namespace

void StopSignals::Install() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked call is interrupted, not resumed
    Previous& p = Saved();
    // Only the first Install saves the old actions; saving again would record this handler as the
    // one to restore.
    if (!p.saved) {
        sigaction(SIGINT, &action, &p.interrupt);
        sigaction(SIGTERM, &action, &p.terminate);
        p.saved = true;
        return;
    }
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void StopSignals::Restore() {
    Previous& p = Saved();
    if (!p.saved) return;
    sigaction(SIGINT, &p.interrupt, nullptr);
    sigaction(SIGTERM, &p.terminate, nullptr);
    // Lets a later Install save the actions in force at that time.
    p.saved = false;
}

bool StopSignals::Requested() { return gStopSignal != 0; }

int StopSignals::Signal() { return gStopSignal; }

}  // namespace tt
