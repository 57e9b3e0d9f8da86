#pragma once
// Frames drawn into a framebuffer object instead of a window, read back as RGBA pixels with the
// top row first (the order image files use).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/camera/screen.h"

namespace tt::render {

class SceneRenderer;

// A colour and depth target of one frame in the current context: multisampled with a plain
// colour target the samples resolve into, or, without samples, the plain target alone with its
// own depth. Its GPU objects go with it.
struct FrameTarget {
    int samples = 0;  // per pixel of the drawn target; 0 draws straight into the plain one
    unsigned msFbo = 0, msColor = 0, msDepth = 0;
    unsigned fbo = 0, color = 0, depth = 0;

    FrameTarget() = default;
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;
    ~FrameTarget();

    // False when the context cannot make a complete target of that size and sample count.
    bool Make(int w, int h, int sampleCount);
    // Where a frame is drawn: the multisampled target when there is one.
    unsigned drawFbo() const { return samples > 0 ? msFbo : fbo; }
};

// Restores the Screen size when a drawn frame is done, whatever happens in between.
struct ScreenSizeScope {
    int w = Screen::width, h = Screen::height;
    ~ScreenSizeScope() { Screen::SetSize(w, h); }
};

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
