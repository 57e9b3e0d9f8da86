#pragma once
// The desktop front end: the window with its OpenGL context and input, and offscreen frames
// for screenshots. The game never calls these; the app does.
#include <string>

namespace tt::render {

struct WindowOptions {
    int width = 540;          // window pixels across; portrait by default
    int height = 960;         // window pixels down
    bool fullscreen = false;  // start on the whole desktop (F11 switches at any time)
    std::string title = "Tower Tide";
};

// Runs the loaded scene in a window until it is closed or the game quits, drawing every frame
// at vsync (60 frames per second at most). Closing sends the quit-time callbacks
// (Engine::SendApplicationQuit) before this returns; the caller shuts the engine down.
// Returns the process exit code: 0 after a normal close, 1 when no window could be opened
// (with one line on stderr that points at --headless).
int RunWindowed(const WindowOptions& options);

// The SDL hints the window's input relies on, set before a window opens (RunWindowed does):
// fingers drive the pointer themselves, so SDL makes no mouse events of touches nor touches of
// the mouse (a tap would press twice), and the click that focuses the window acts as well (the
// first click into a window behind another one is not lost).
void SetInputHints();

// Renders the current scene offscreen at w x h and writes a PNG; false + one log line on failure.
bool SaveScreenshot(const std::string& path, int w, int h);

// An offscreen OpenGL context can be made here (no display needed).
bool OffscreenAvailable();

// Frees the offscreen context, if one was made. Safe to call more than once.
void ReleaseOffscreen();

}  // namespace tt::render
