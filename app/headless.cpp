#include "app/headless.h"

#include <chrono>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/stop_signals.h"
#include "platform/engine/time.h"

namespace tt {

HeadlessResult RunHeadless(const HeadlessLimits& limits) {
    // SIGINT and SIGTERM end the run at the next frame boundary, as a quit.
    StopSignals::Install();
    HeadlessResult r;
    const double epsilon = 1e-9;
    auto next = std::chrono::steady_clock::now();
    while (!Application::quitRequested() && !StopSignals::Requested()) {
        if (limits.frames && r.frames >= *limits.frames) break;
        // Seconds are counted in frames of exactly 1/60 s, independent of the time scale.
        if (limits.seconds && r.frames * kHeadlessFrameSeconds + epsilon >= *limits.seconds) break;
        Engine::Frame(kHeadlessFrameSeconds);
        ++r.frames;
        if (limits.realTime) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    r.simSeconds = r.frames * kHeadlessFrameSeconds;
    return r;
}

}  // namespace tt
