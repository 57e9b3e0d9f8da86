#pragma once
// Frames drawn into a framebuffer object instead of a window, read back as RGBA pixels with the
// top row first (the order image files use).
#include <cstdint>
#include <string>
#include <vector>

namespace tt::render {

class SceneRenderer;

// The renderer of the current context (the window's, or an offscreen one made on demand), or
// nullptr with the reason logged once when no OpenGL context can be made.
SceneRenderer* AcquireRenderer();

// Samples per pixel of the frames drawn on the current context's renderer (0 when there is none):
// multisampled on graphics hardware, single-sampled on a software renderer.
int FrameSamples();

// Draws the scene at w x h with FrameSamples() samples per pixel and reads it back. The Screen
// size is w x h while drawing and restored after. False on a framebuffer or OpenGL failure.
bool RenderToPixels(int w, int h, std::vector<uint8_t>& rgba, std::string* error);

}  // namespace tt::render
