#include "platform/render/graphics_session.h"

#include <cstring>

#include "platform/render/gl.h"

namespace tt::render {
namespace {

std::unique_ptr<GraphicsSession> gSession;  // at most one context per process
bool gVideoUp = false;                      // SDL's video subsystem is initialised
bool gVideoOffscreen = false;               // ... on the offscreen driver

void* GetProc(const char* name) { return SDL_GL_GetProcAddress(name); }

bool StartVideo(bool offscreen, std::string* error) {
    if (gVideoUp && gVideoOffscreen == offscreen) return true;
    if (gVideoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideoUp = false;
    // An explicit SDL_VIDEODRIVER in the environment still wins over this hint.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, offscreen ? "offscreen" : "");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    gVideoUp = true;
    gVideoOffscreen = offscreen;
    // Without a display SDL may fall back to a driver that shows nothing; a window there would
    // run unseen, so it counts as no display unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!offscreen && invisible && !(asked && std::strcmp(asked, driver) == 0)) {
        if (error) *error = "no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gVideoUp = false;
        return false;
    }
    return true;
}

void SetContextAttributes(bool multisample) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? kSmoothSamples : 0);
}

std::string_view RendererName() {
    const auto* name = gl::GetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Frees a context and its window that the session will not keep.
void DropContext(GraphicsSession& s) {
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
}

}  // namespace

GraphicsSession::~GraphicsSession() {
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        renderer.Shutdown();
        SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
}

GraphicsSession* CurrentSession() { return gSession.get(); }

void CloseSession() { gSession.reset(); }

void ShutdownGraphics() {
    CloseSession();
    if (gVideoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideoUp = false;
}

GraphicsSession* OpenSession(bool offscreen, int w, int h, uint32_t flags, const char* title, std::string* error) {
    CloseSession();
    if (!StartVideo(offscreen, error)) return nullptr;
    auto s = std::make_unique<GraphicsSession>();
    s->offscreen = offscreen;
    const uint32_t windowFlags = SDL_WINDOW_OPENGL | (offscreen ? static_cast<uint32_t>(SDL_WINDOW_HIDDEN) : flags);
    // A window asks for a multisampled back buffer first and keeps it only when the renderer can
    // afford the samples every frame; offscreen frames get framebuffers of their own.
    const char* missing = nullptr;
    bool loaded = false;
    for (bool multisample : {!offscreen, false}) {
        SetContextAttributes(multisample);
        s->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, windowFlags);
        if (s->window) s->context = SDL_GL_CreateContext(s->window);
        if (s->context) {
            SDL_GL_MakeCurrent(s->window, s->context);
            loaded = gl::Load(&GetProc, &missing);
            s->frameSamples = loaded ? FrameSamplesFor(RendererName()) : 0;
            if (!loaded || !multisample || s->frameSamples > 0) break;
        }
        DropContext(*s);
        if (!multisample) break;
    }
    if (!s->context) {
        if (error) *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    if (!loaded) {
        if (error) *error = std::string("the OpenGL driver lacks ") + missing;
        return nullptr;
    }
    if (!s->renderer.Init(error)) return nullptr;
    gSession = std::move(s);
    return gSession.get();
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast"})
        if (glRenderer.find(cpu) != std::string_view::npos) return true;
    return false;
}

int FrameSamplesFor(std::string_view glRenderer) { return IsSoftwareRenderer(glRenderer) ? 0 : kSmoothSamples; }

}  // namespace tt::render
