#pragma once
// The desktop's haptics: rumble on the first connected game controller that can rumble, and
// nothing at all without one.
#include <memory>

#include "platform/device/haptics.h"

namespace tt::render {

// Opens the game-controller subsystem and returns the back end; the caller installs it with
// Haptics::SetBackend.
std::unique_ptr<IHapticsBackend> MakeControllerHaptics();

}  // namespace tt::render
