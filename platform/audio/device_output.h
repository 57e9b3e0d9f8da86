#pragma once
// The sound card: the desktop's audio device through SDL2 (device_output_sdl.cpp, built only
// where SDL2 is available), or the web page's WebAudio (device_output_web.cpp, the page's build
// only), at 48 kHz stereo float. Everything else about sound works without either.
#include <memory>

#include "platform/audio/audio_output.h"

namespace tt {

// Frames per SDL device callback: 256 frames (5.3 ms) keep a tap's sound well within 50 ms of the
// frame that asked for it (at most one game frame plus two device buffers).
inline constexpr int kDeviceBufferFrames = 256;

// A device output; Open fails (with the reason: SDL's, or the browser's) where no audio device
// can be opened.
std::unique_ptr<IAudioOutput> MakeDeviceAudioOutput();

}  // namespace tt
