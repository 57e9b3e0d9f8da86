#pragma once
// The sound card: the desktop's (and, through SDL's browser back end, the web page's) audio
// device at 48 kHz stereo float. Built only where SDL2 is available; everything else about
// sound works without it.
#include <memory>

#include "platform/audio/audio_output.h"

namespace tt {

// Frames per device callback: 256 frames (5.3 ms) keep a tap's sound well within 50 ms of the
// frame that asked for it (at most one game frame plus two device buffers).
inline constexpr int kDeviceBufferFrames = 256;

// A device output; Open fails (with SDL's reason) where no audio device can be opened.
std::unique_ptr<IAudioOutput> MakeDeviceAudioOutput();

}  // namespace tt
