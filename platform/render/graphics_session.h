#pragma once
// The one OpenGL context of the process and its renderer: either the game window's or a hidden
// one on SDL's offscreen video driver. Internal to the render library.
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "platform/render/scene_renderer.h"

namespace tt::render {

struct GraphicsSession {
    SDL_Window* window = nullptr;    // the game window, or the hidden offscreen surface
    SDL_GLContext context = nullptr; // current on the main thread while the session lives
    bool offscreen = false;          // made for screenshots and tests, never shown
    SceneRenderer renderer;

    ~GraphicsSession();
};

// The live session, or nullptr.
GraphicsSession* CurrentSession();
// Opens a session: a visible window of `flags` / `w` x `h`, or a hidden offscreen one. Fails with
// the reason in `error`. Any previous session is closed first.
GraphicsSession* OpenSession(bool offscreen, int w, int h, uint32_t flags, const char* title, std::string* error);
void CloseSession();

}  // namespace tt::render
