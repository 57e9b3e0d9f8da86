#pragma once
// The one OpenGL context of the process and its renderer: either the game window's or a hidden
// one on SDL's offscreen video driver. Internal to the render library.
#include <memory>
#include <string>
#include <string_view>

#include <SDL2/SDL.h>

#include "platform/render/scene_renderer.h"

namespace tt::render {

struct GraphicsSession {
    SDL_Window* window = nullptr;     // the game window, or the hidden offscreen surface
    SDL_GLContext context = nullptr;  // current on the main thread while the session lives
    bool offscreen = false;           // made for screenshots and tests, never shown
    int frameSamples = 0;             // multisampling of every drawn frame (FrameSamplesFor the renderer)
    SceneRenderer renderer;

    ~GraphicsSession();
};

// Multisampling of screenshots and of frames drawn on graphics hardware.
inline constexpr int kSmoothSamples = 4;

// A renderer that rasterises on the CPU (Mesa's llvmpipe, softpipe, swrast), by its GL_RENDERER.
bool IsSoftwareRenderer(std::string_view glRenderer);
// Samples per pixel of the frames drawn every frame on that renderer: kSmoothSamples on hardware,
// none in software, where every sample is shaded on the CPU and 4x alone overruns the frame.
int FrameSamplesFor(std::string_view glRenderer);

// The live session, or nullptr.
GraphicsSession* CurrentSession();
// Opens a session: a visible window of `flags` / `w` x `h`, or a hidden offscreen one. Fails with
// the reason in `error`. Any previous session is closed first.
GraphicsSession* OpenSession(bool offscreen, int w, int h, uint32_t flags, const char* title, std::string* error);
void CloseSession();
// Closes the session and SDL's video: the display connection goes, and with it the threads a
// software renderer keeps, so nothing of the graphics stack outlives the caller's last use.
void ShutdownGraphics();

}  // namespace tt::render
