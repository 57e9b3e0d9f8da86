/*
 * Drives the game from a desktop window: SDL events become pointer and key input passed to
 * InputRecorder, and a loop advances the engine, swaps buffers and paces itself. RunWindowed opens
 * the session, then alternates between draining the event queue and calling Engine::Frame; drawing
 * happens inside that call, through a hook on the render phase. The event handlers and the hook
 * share one WindowRun on RunWindowed's stack. Its drawable size has to be set before the first
 * event or frame, since pointer conversion and drawing both read it.
 */
#include "platform/render/window.h"

#include <cstdio>
#include <map>

#include "platform/camera/screen.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/input/recording.h"
#include "platform/render/controller_haptics.h"
#include "platform/render/graphics_session.h"

namespace tt::render {
namespace {

constexpr int kDefaultFrameRate = 60;  // the pace when the game sets none

// Window state the event handlers share during one run.
struct WindowRun {
    // Null until OpenSession succeeds; the handlers use it unchecked, so no event may be
    // dispatched before that.
    GraphicsSession* session = nullptr;
    bool quit = false;
    bool paused = false;                  // the application pause was sent and not yet undone
    std::map<SDL_FingerID, int> fingers;  // finger -> pointer id; the first finger down is 0
    int drawW = 1, drawH = 1;             // drawable pixels
};

KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        default: break;
    }
    // Relies on both enumerations numbering F1 to F12 in a row: SDLK_F5 is SDLK_F1 + 4 and becomes
    // KeyCode::F1 + 4.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

void UpdateSize(WindowRun& run) {
    SDL_GL_GetDrawableSize(run.session->window, &run.drawW, &run.drawH);
    Screen::SetSize(run.drawW, run.drawH);
}

// Window coordinates (origin top left) to screen pixels (origin bottom left), high-DPI aware.
glm::vec2 MousePixel(const WindowRun& run, int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(run.session->window, &ww, &wh);
    // A reported window size of 0 is divided as 1, so the scale stays finite.
    const float sx = static_cast<float>(run.drawW) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(run.drawH) / static_cast<float>(wh > 0 ? wh : 1);
    // With a 540 x 960 window on a 1080 x 1920 drawable both scales are 2, so a click at (100, 50)
    // becomes (200, 1820).
    return {static_cast<float>(x) * sx, static_cast<float>(run.drawH) - static_cast<float>(y) * sy};
}

// SDL gives touch positions as fractions of the window from its top left, so only the drawable
// size matters: (0.25, 0.1) on 1080 x 1920 becomes (270, 1728).
glm::vec2 FingerPixel(const WindowRun& run, float nx, float ny) {
    return {nx * static_cast<float>(run.drawW), (1.0f - ny) * static_cast<float>(run.drawH)};
}

int PointerFor(WindowRun& run, SDL_FingerID finger) {
    if (auto it = run.fingers.find(finger); it != run.fingers.end()) return it->second;
    int id = 0;  // the lowest id no other finger holds
    // The break skips the increment, so id keeps the free value. With 0 and 1 held, two passes
    // find their id taken and the third stops at 2; once finger 0 lifts, the next new finger gets
    // 0 again while the other keeps 1.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& f : run.fingers) taken = taken || f.second == id;
        if (!taken) break;
    }
    run.fingers[finger] = id;
    return id;
}

// Forwards changes only, so a repeated focus event sends nothing twice. The frame loop itself
// keeps running while paused.
void SetPaused(WindowRun& run, bool paused) {
    if (run.paused == paused) return;
    run.paused = paused;
    Engine::SendApplicationPause(paused);
}

void ToggleFullscreen(WindowRun& run) {
    const bool full = SDL_GetWindowFlags(run.session->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(run.session->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Refreshes the size at once, so events later in the same queue already convert with the new
    // one.
    UpdateSize(run);
}

void OnWindowEvent(WindowRun& run, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSize(run); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetPaused(run, true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetPaused(run, false); break;
        case SDL_WINDOWEVENT_CLOSE: run.quit = true; break;
        default: break;
    }
}

void OnKey(WindowRun& run, const SDL_KeyboardEvent& e, bool down) {
    // A held key sends repeated downs; dropping them gives one KeyDown per press and keeps a held
    // F11 from switching back and forth.
    if (e.repeat) return;
    if (down && e.keysym.sym == SDLK_F11) {
        ToggleFullscreen(run);
        return;
    }
    const KeyCode key = MapKey(e.keysym.sym);
    if (key != KeyCode::None) InputRecorder::Inject(down ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
}

void OnEvent(WindowRun& run, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: run.quit = true; break;
        case SDL_WINDOWEVENT: OnWindowEvent(run, e.window); break;
        case SDL_KEYDOWN: OnKey(run, e.key, true); break;
        case SDL_KEYUP: OnKey(run, e.key, false); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive through the finger events below, so a mouse event SDL derives from
            // one would press a second time.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            InputRecorder::Inject(e.type == SDL_MOUSEBUTTONDOWN
                                      ? InputEvent::Down(MousePixel(run, e.button.x, e.button.y))
                                      : InputEvent::Up(MousePixel(run, e.button.x, e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                InputRecorder::Inject(InputEvent::Move(MousePixel(run, e.motion.x, e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            InputRecorder::Inject(
                InputEvent::Down(FingerPixel(run, e.tfinger.x, e.tfinger.y), PointerFor(run, e.tfinger.fingerId)));
            break;
        case SDL_FINGERMOTION:
            InputRecorder::Inject(
                InputEvent::Move(FingerPixel(run, e.tfinger.x, e.tfinger.y), PointerFor(run, e.tfinger.fingerId)));
            break;
        case SDL_FINGERUP:
            InputRecorder::Inject(
                InputEvent::Up(FingerPixel(run, e.tfinger.x, e.tfinger.y), PointerFor(run, e.tfinger.fingerId)));
            // Erased only after the Up is injected: PointerFor would otherwise allot a new id,
            // perhaps a different one, and leave a stale entry in the map.
            run.fingers.erase(e.tfinger.fingerId);
            break;
        default: break;
    }
}

}  // namespace

void SetInputHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

int RunWindowed(const WindowOptions& options) {
    SetInputHints();
    std::string error;
    const uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                           (options.fullscreen ? static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    WindowRun run;
    run.session = OpenSession(false, options.width, options.height, flags, options.title.c_str(), &error);
    if (!run.session) {
        std::fprintf(stderr, "towertide: cannot open a window (%s); run with --headless to play without a display\n",
                     error.c_str());
        return 1;
    }
    // SDL returns 0 when the swap interval was accepted; the limiter below is stricter without it.
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    // A connected game controller rumbles for the game's haptics; without one they do nothing.
    Haptics::SetBackend(MakeControllerHaptics());
    UpdateSize(run);
    const Engine::HookId hook =
        Engine::AddHook(FramePhase::Render, [&run] { run.session->renderer.Draw(run.drawW, run.drawH); });

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Read just before the loop, so the first time step leaves out the time spent opening the
    // window.
    uint64_t last = SDL_GetPerformanceCounter();
    while (!run.quit && !Application::quitRequested()) {
        for (SDL_Event e; SDL_PollEvent(&e);) OnEvent(run, e);
        if (run.quit) break;
        const uint64_t now = SDL_GetPerformanceCounter();
        // The step runs from one frame start to the next, so it includes the previous frame's swap
        // and delay.
        Engine::Frame(static_cast<double>(now - last) / freq);
        last = now;
        SDL_GL_SwapWindow(run.session->window);
        // Vsync paces most displays; the limiter holds faster ones (and missing vsync) to the target.
        const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : kDefaultFrameRate;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        const double budget = 1.0 / fps;
        // At 60 frames per second the budget is 16.7 ms. With vsync at 144 Hz a frame takes about
        // 6.9 ms, under half the budget, so the loop sleeps 9 ms (9.7 cut to whole milliseconds).
        // A vsynced frame only slightly short of the budget gets no delay, which could make it
        // miss the next refresh.
        if (spent < budget && (!vsync || spent < budget * 0.5))
            SDL_Delay(static_cast<uint32_t>((budget - spent) * 1000.0));
    }
    // The hook goes first because it refers to the local run and its session; the session closes
    // last, so the quit callbacks run while it is still open.
    Engine::RemoveHook(hook);
    Engine::SendApplicationQuit();
    Haptics::SetBackend(nullptr);
    CloseSession();
    return 0;
}

}  // namespace tt::render
