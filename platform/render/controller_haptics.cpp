/*
 * Drives a game controller's rumble motors through SDL as a haptics back end. Play looks up two
 * motor strengths and a duration for the haptic type and sends them to the controller that
 * Controller() keeps open; the two plain vibrate calls take the same path. If the subsystem fails
 * to start, ready_ stays false and each request quietly does nothing.
 */
#include "platform/render/controller_haptics.h"

#include <SDL.h>

namespace tt::render {
namespace {

struct Rumble {
    uint16_t low;   // the heavy motor, 0..65535
    uint16_t high;  // the light motor
    uint32_t ms;
};

// Each haptic type keeps its own feel: short and light for a selection, long and heavy for a
// failure.
Rumble RumbleFor(HapticType type) {
    switch (type) {
        case HapticType::Selection: return {0, 12000, 30};
        case HapticType::Success: return {20000, 30000, 180};
        case HapticType::Warning: return {30000, 20000, 120};
        case HapticType::Failure: return {50000, 30000, 350};
        case HapticType::LightImpact: return {0, 20000, 40};
        case HapticType::MediumImpact: return {20000, 20000, 60};
        case HapticType::HeavyImpact: return {45000, 15000, 90};
    }
    return {0, 0, 0};
}

class ControllerHaptics final : public IHapticsBackend {
public:
    ControllerHaptics() { ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    // The handle is closed before its subsystem shuts down, and the quit runs only to balance an
    // init that succeeded, because SDL counts the two against each other.
    ~ControllerHaptics() override {
        if (controller_) SDL_GameControllerClose(controller_);
        if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool IsSupported() override { return Controller() != nullptr; }
    void DeviceVibrate() override { Play(HapticType::HeavyImpact); }
    void Vibrate() override { Play(HapticType::MediumImpact); }
    void Play(HapticType type) override {
        SDL_GameController* c = Controller();
        if (!c) return;
        const Rumble r = RumbleFor(type);
        SDL_GameControllerRumble(c, r.low, r.high, r.ms);
    }

private:
    // The first controller that can rumble, opened on demand so one plugged in later is found.
    SDL_GameController* Controller() {
        if (!ready_) return nullptr;
        // Unplugging leaves the handle non-null, so attachment is checked on each request; a
        // detached one is closed before the search starts again from index 0.
        if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
        if (controller_) SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasRumble(c)) {
                controller_ = c;
                break;
            }
            // Opened but unable to rumble: its handle is released before the next index is tried.
            if (c) SDL_GameControllerClose(c);
        }
        return controller_;
    }

    bool ready_ = false;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace

std::unique_ptr<IHapticsBackend> MakeControllerHaptics() { return std::make_unique<ControllerHaptics>(); }

}  // namespace tt::render
