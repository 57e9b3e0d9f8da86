#pragma once
// StopSignals: SIGINT and SIGTERM ask a headless run to stop, and it then ends as a quit does,
// with the quit-time save. The handlers are installed without SA_RESTART, so a system call the
// game is blocked in returns (EINTR) instead of being resumed, and the request is seen at the
// next frame boundary however the signal arrived.
namespace tt {

class StopSignals {
public:
    // Installs the handlers (again, harmlessly) and forgets an earlier request.
    static void Install();
    // Puts the handlers that were there before Install back.
    static void Restore();
    // A stop signal has arrived since Install.
    static bool Requested();
    // The signal that asked to stop (SIGINT or SIGTERM), or 0.
    static int Signal();
};

}  // namespace tt
