/*
 * Draws the scene into renderbuffers the program owns and hands the result back as RGBA pixels or
 * as a PNG on disk. Every frame starts by acquiring a renderer, either from the session already
 * open or from a small hidden one opened on demand, and then goes through a temporary FrameTarget:
 * draw, resolve the samples if there are any, read back, flip. A failure to open the hidden
 * session is remembered for the rest of the run, along with its reason, which later errors repeat.
 */
#include "platform/render/offscreen.h"

#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "platform/camera/screen.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/render/gl.h"
#include "platform/render/graphics_session.h"
#include "platform/render/window.h"

namespace tt::render {
namespace {

bool gOffscreenFailed = false;  // a failed attempt is not retried; its reason was logged
std::string gOffscreenError;

}  // namespace

// Names that Make never generated are still 0, which OpenGL ignores on deletion, so a half-made
// target is cleaned up the same way. The context that made the objects must still be current.
FrameTarget::~FrameTarget() {
    gl::DeleteFramebuffers(1, &msFbo);
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteRenderbuffers(1, &msColor);
    gl::DeleteRenderbuffers(1, &msDepth);
    gl::DeleteRenderbuffers(1, &color);
    gl::DeleteRenderbuffers(1, &depth);
}

// Call it once per object, since a second call would overwrite the names the destructor has to
// delete. On false, whatever was generated stays in the fields for the destructor, and the
// framebuffer binding is left for the caller to reset.
bool FrameTarget::Make(int w, int h, int sampleCount) {
    samples = sampleCount;
    if (samples > 0) {
        gl::GenFramebuffers(1, &msFbo);
        gl::GenRenderbuffers(1, &msColor);
        gl::GenRenderbuffers(1, &msDepth);
        gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo);
        gl::BindRenderbuffer(GL_RENDERBUFFER, msColor);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        gl::BindRenderbuffer(GL_RENDERBUFFER, msDepth);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    }
    gl::GenFramebuffers(1, &fbo);
    gl::GenRenderbuffers(1, &color);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::BindRenderbuffer(GL_RENDERBUFFER, color);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // With samples, depth testing happens in the multisampled target and only colour is resolved
    // into this one, so it needs a depth buffer only when drawn into directly.
    if (samples == 0) {
        gl::GenRenderbuffers(1, &depth);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    return gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

SceneRenderer* AcquireRenderer() {
    // OpenGL calls act on the thread's current context, so the session's own is made current
    // before its renderer is handed out. This test precedes the failure flag, so a session opened
    // after a failed attempt is still used.
    if (GraphicsSession* s = CurrentSession()) {
        SDL_GL_MakeCurrent(s->window, s->context);
        return &s->renderer;
    }
    if (gOffscreenFailed) return nullptr;
    if (GraphicsSession* s = OpenSession(true, 64, 64, 0, "towertide offscreen", &gOffscreenError)) return &s->renderer;
    gOffscreenFailed = true;
    Log::Error("renderer: no offscreen OpenGL context (" + gOffscreenError + ")");
    return nullptr;
}

namespace {

bool RenderToPixelsSampled(int w, int h, int samples, std::vector<uint8_t>& rgba, std::string* error) {
    SceneRenderer* renderer = AcquireRenderer();
    if (!renderer) {
        if (error) *error = "no OpenGL context: " + gOffscreenError;
        return false;
    }
    // Has to come before the casts to size_t below, where a negative size would turn into a huge
    // allocation.
    if (w <= 0 || h <= 0) {
        if (error) *error = "the image size must be positive";
        return false;
    }
    FrameTarget fb;
    if (!fb.Make(w, h, samples)) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (error) *error = "cannot make a " + std::to_string(w) + " x " + std::to_string(h) + " framebuffer";
        return false;
    }
    {
        // Takes the old size as it is constructed, so it must stand before SetSize; the block ends
        // the scope once drawing is done.
        ScreenSizeScope keep;
        Screen::SetSize(w, h);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fb.drawFbo());
        renderer->Draw(w, h);
    }
    // ReadPixels cannot read a multisampled framebuffer, so the blit first averages the samples
    // into the plain one. Such a blit needs source and destination rectangles of equal size.
    if (fb.samples > 0) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fb.msFbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fb.fbo);
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fb.fbo);
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Rows must be packed without padding to match the buffer: at w = 3 a row is 12 bytes, which
    // an alignment of 8 would stretch to 16.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool clean = CheckGlErrors("reading the frame back");
    rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // OpenGL returns the bottom row first. With h = 3, output row 0 is copied from row 2, row 1
    // from itself and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(h - 1 - y) * row,
                    row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a frame is opaque, whatever blending left in alpha
    if (!clean && error) *error = "OpenGL errors while drawing";
    return clean;
}

}  // namespace

// The renderer is acquired first because that may open the session whose sample count is then
// read.
int FrameSamples() {
    const GraphicsSession* s = AcquireRenderer() ? CurrentSession() : nullptr;
    return s ? s->frameSamples : 0;
}

bool RenderToPixels(int w, int h, std::vector<uint8_t>& rgba, std::string* error) {
    return RenderToPixelsSampled(w, h, FrameSamples(), rgba, error);
}

bool SaveScreenshot(const std::string& path, int w, int h) {
    std::vector<uint8_t> rgba;
    std::string error;
    // A screenshot is drawn once, not every frame: it keeps smooth edges on any renderer.
    if (!RenderToPixelsSampled(w, h, kSmoothSamples, rgba, &error)) {
        Log::Error("screenshot " + path + ": " + error);
        return false;
    }
    // Encoded in memory and written through the file layer, which refuses a link, a FIFO or a
    // device at `path` instead of following it or waiting on it.
    std::string png;
    // The encoder may deliver the PNG in several chunks, so each is appended. The lambda captures
    // nothing, as it has to convert to a plain function pointer; the string arrives through `out`.
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) {
        Log::Error("screenshot " + path + ": cannot encode the image");
        return false;
    }
    if (!FileIo::WriteFileInPlace(path, png, &error)) {
        Log::Error("screenshot: " + error);
        return false;
    }
    return true;
}

// Answers by trying, so the first call may open the hidden session and leave it open.
bool OffscreenAvailable() { return AcquireRenderer() != nullptr; }

// A window's session is left alone. After a release, the next AcquireRenderer opens a new hidden
// session.
void ReleaseOffscreen() {
    if (GraphicsSession* s = CurrentSession(); s && s->offscreen) CloseSession();
}

}  // namespace tt::render
