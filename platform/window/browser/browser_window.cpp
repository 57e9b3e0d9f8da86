// The browser back end of the window (web build only): a WebGL2 context on the page's canvas,
// the browser's touch, mouse, key, focus and visibility events turned into the same input and
// application pause as the desktop window, and the frame loop on the browser's animation frames.
// It implements the desktop window's interface (platform/render/window.h), so the app runs the
// same way in both.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/camera/screen.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/input/recording.h"
#include "platform/render/gl.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/window/browser/browser.h"

namespace tt::render {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kDefaultFrameRate = 60;  // the pace when the game sets none

// The page's side of the run: the loading indicator, the first-frame flag and the messages.
// clang-format off
EM_JS(void, TtPageReady, (), {
    if (Module.ttPage) Module.ttPage.ready();
});
EM_JS(void, TtPageFatal, (const char* text), {
    if (Module.ttPage) Module.ttPage.fatal(UTF8ToString(text));
});
EM_JS(void, TtPageEnded, (), {
    if (Module.ttPage) Module.ttPage.ended();
});
EM_JS(double, TtPixelRatioCap, (), {
    return Module.ttPage ? Module.ttPage.pixelRatioCap : 2;
});
// With ?stats=1 the page keeps, for each frame, when it ran, the milliseconds of the game's own
// work (logic and draw submission) and the mesh instances drawn: the benchmark reads them.
EM_JS(int, TtWantsFrameStats, (), {
    return Module.ttPage && Module.ttPage.frameStats ? 1 : 0;
});
EM_JS(void, TtFrameStats, (double at, double workMs, int instances, int triangles, int drawCalls), {
    Module.ttPage.frameStats.push([at, workMs, instances, triangles, drawCalls]);
});
// The context's renderer as the browser names it (the unmasked name where the browser tells
// it), into `out` of `size` bytes.
EM_JS(void, TtWebGlRenderer, (char* out, int size), {
    const ext = GLctx.getExtension("WEBGL_debug_renderer_info");
    const name = GLctx.getParameter(ext ? ext.UNMASKED_RENDERER_WEBGL : GLctx.RENDERER);
    stringToUTF8(String(name || ""), out, size);
});
// ?instances=instanced or ?instances=batched overrides the drawing the renderer's name chose: 1
// instanced, 2 batched, 0 as chosen.
EM_JS(int, TtInstancesAsked, (), {
    const asked = Module.ttPage ? Module.ttPage.instances : "";
    return asked === "instanced" ? 1 : asked === "batched" ? 2 : 0;
});
EM_JS(void, TtPageRenderer, (const char* name, int batched), {
    if (Module.ttPage) Module.ttPage.renderer = { name: UTF8ToString(name), instances: batched ? "batched" : "instanced" };
});
EM_JS(int, TtVibrate, (int ms), {
    return navigator.vibrate ? (navigator.vibrate(ms) ? 1 : 0) : 0;
});
EM_JS(int, TtCanVibrate, (), {
    return typeof navigator.vibrate === "function" ? 1 : 0;
});
// clang-format on

// Window state the event handlers share during the run.
struct BrowserRun {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    SceneRenderer renderer;
    bool paused = false;           // the application pause was sent and not yet undone
    bool hidden = false;           // the page is not visible
    bool blurred = false;          // the page has lost the keyboard focus
    bool firstFrameShown = false;  // the page has been told the first frame is drawn
    bool mouseDown = false;        // the left button went down on the canvas and is not yet up
    std::map<int, int> touches;    // touch identifier -> pointer id; the first finger down is 0
    int drawW = 1, drawH = 1;      // canvas pixels
    double cssW = 1, cssH = 1;     // canvas size in CSS pixels
    double lastMs = 0;             // time of the last frame that ran
    double nextDueMs = 0;          // when the next frame is due at the game's target rate
    bool backKeyHeld = false;      // the back button pressed Escape; it is let go the next frame
    bool frameStats = false;       // the page asked for each frame's figures (?stats=1)
    Engine::HookId hook{};
};

std::unique_ptr<BrowserRun>& Run() {
    static std::unique_ptr<BrowserRun> run;
    return run;
}

// The canvas follows its CSS size at the device's pixel ratio, capped so that a software
// renderer keeps its frame rate on screens of three or four pixels per CSS pixel.
void UpdateSize(BrowserRun& run) {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), TtPixelRatioCap());
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    run.cssW = std::max(1.0, cssW);
    run.cssH = std::max(1.0, cssH);
    if (w == run.drawW && h == run.drawH) return;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    run.drawW = w;
    run.drawH = h;
    Screen::SetSize(w, h);
}

// CSS pixels from the canvas's top left to screen pixels (origin bottom left).
glm::vec2 ScreenPixel(const BrowserRun& run, double x, double y) {
    return {static_cast<float>(x * run.drawW / run.cssW), static_cast<float>(run.drawH - y * run.drawH / run.cssH)};
}

void UpdatePause(BrowserRun& run) {
    const bool paused = run.hidden || run.blurred;
    if (run.paused == paused) return;
    run.paused = paused;
    Engine::SendApplicationPause(paused);
}

int PointerFor(BrowserRun& run, int touch) {
    if (auto it = run.touches.find(touch); it != run.touches.end()) return it->second;
    int id = 0;  // the lowest id no other finger holds
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& t : run.touches) taken = taken || t.second == id;
        if (!taken) break;
    }
    run.touches[touch] = id;
    return id;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    BrowserRun& run = *Run();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const glm::vec2 p = ScreenPixel(run, t.targetX, t.targetY);
        const int id = PointerFor(run, t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            InputRecorder::Inject(InputEvent::Down(p, id));
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            InputRecorder::Inject(InputEvent::Move(p, id));
        } else {  // end or cancel: the finger is gone either way
            InputRecorder::Inject(InputEvent::Up(p, id));
            run.touches.erase(t.identifier);
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    BrowserRun& run = *Run();
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const glm::vec2 p = ScreenPixel(run, e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        run.mouseDown = true;
        InputRecorder::Inject(InputEvent::Down(p));
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!run.mouseDown) return EM_FALSE;
        run.mouseDown = false;
        InputRecorder::Inject(InputEvent::Up(p));
    } else {
        InputRecorder::Inject(InputEvent::Move(p));
    }
    return EM_TRUE;
}

KeyCode MapKey(const std::string& key) {
    static const std::map<std::string, KeyCode> keys = {
        {"Escape", KeyCode::Escape},
        {"Enter", KeyCode::Return},
        {" ", KeyCode::Space},
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowRight", KeyCode::RightArrow},
        {"GoBack", KeyCode::Escape},
        {"BrowserBack", KeyCode::Escape},
    };
    if (auto it = keys.find(key); it != keys.end()) return it->second;
    // F1 opens the development menu as on the desktop; the browser keeps its own other F keys.
    if (key == "F1") return KeyCode::F1;
    return KeyCode::None;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return EM_FALSE;
    const KeyCode key = MapKey(e->key);
    if (key == KeyCode::None) return EM_FALSE;  // the browser's own keys stay the browser's
    InputRecorder::Inject(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    BrowserRun& run = *Run();
    run.hidden = e->hidden;
    UpdatePause(run);
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    BrowserRun& run = *Run();
    run.blurred = type == EMSCRIPTEN_EVENT_BLUR;
    UpdatePause(run);
    return EM_FALSE;
}

void ListenToThePage() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    // A drag that leaves the canvas still moves and ends.
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
}

// The game's run ended by itself (a bot that played its levels): the quit-time calls, the last
// save copied to storage, and the page says so. The last frame stays on the canvas.
void EndRun(BrowserRun& run) {
    emscripten_cancel_main_loop();
    Engine::RemoveHook(run.hook);
    Engine::SendApplicationQuit();
    InputRecorder::StopRecording();
    browser::FlushStorage();
    Log::Info("the run has ended");
    TtPageEnded();
}

// One animation frame. Faster displays (90 or 120 Hz phones) skip animation frames so the game
// runs at its target on average; a frame may come this early and still count as due.
constexpr double kEarlyMs = 3.0;

void Frame() {
    BrowserRun& run = *Run();
    const double now = emscripten_performance_now();
    const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : kDefaultFrameRate;
    const double budgetMs = 1000.0 / fps;
    if (now < run.nextDueMs - kEarlyMs) return;
    // Behind by more than a frame (a slow frame, a hidden page): start counting from now.
    run.nextDueMs = now - run.nextDueMs > budgetMs ? now + budgetMs : run.nextDueMs + budgetMs;
    const double dt = run.lastMs > 0 ? (now - run.lastMs) / 1000.0 : 1.0 / fps;
    run.lastMs = now;
    UpdateSize(run);
    Engine::Frame(dt);
    if (run.frameStats) {
        const DrawStats& s = run.renderer.lastStats();
        TtFrameStats(now, emscripten_performance_now() - now, s.instances, s.triangles, s.drawCalls);
    }
    if (run.backKeyHeld) {
        run.backKeyHeld = false;
        InputRecorder::Inject(InputEvent::KeyUp(KeyCode::Escape));
    }
    if (Application::quitRequested()) {
        EndRun(run);
        return;
    }
    if (!run.firstFrameShown) {
        run.firstFrameShown = true;
        TtPageReady();
    }
}

// navigator.vibrate where the browser offers it (phones' browsers mostly do).
class BrowserHaptics final : public IHapticsBackend {
public:
    bool IsSupported() override { return TtCanVibrate() != 0; }
    void DeviceVibrate() override { TtVibrate(400); }
    void Vibrate() override { TtVibrate(40); }
    void Play(HapticType type) override { TtVibrate(MillisecondsFor(type)); }

private:
    static int MillisecondsFor(HapticType type) {
        switch (type) {
            case HapticType::Selection: return 8;
            case HapticType::LightImpact: return 12;
            case HapticType::MediumImpact: return 20;
            case HapticType::HeavyImpact: return 35;
            case HapticType::Success: return 25;
            case HapticType::Warning: return 45;
            case HapticType::Failure: return 70;
        }
        return 0;
    }
};

// A software rasteriser (a browser without a usable GPU, or headless) draws the instances in
// batches, which it sets up far faster than an instanced draw's one by one; a GPU keeps
// instancing. The same pixels either way.
void ChooseInstanceDrawing(BrowserRun& run) {
    char name[256] = {};
    TtWebGlRenderer(name, sizeof name);
    const int asked = TtInstancesAsked();
    const InstanceDrawing drawing = asked == 1   ? InstanceDrawing::Instanced
                                    : asked == 2 ? InstanceDrawing::Batched
                                                 : InstanceDrawingFor(name);
    std::string error;
    if (!run.renderer.SetInstanceDrawing(drawing, &error))
        Log::Warning("renderer: instances stay instanced (" + error + ")");
    const bool batched = run.renderer.instanceDrawing() == InstanceDrawing::Batched;
    Log::Info(std::string("WebGL2 renderer: ") + name + (batched ? "; instances drawn in batches" : ""));
    TtPageRenderer(name, batched ? 1 : 0);
}

bool OpenContext(BrowserRun& run, std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // the pixel ratio does the smoothing; software renderers keep 60 fps
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    run.context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (run.context <= 0) {
        *error = "this browser offers no WebGL2";
        return false;
    }
    emscripten_webgl_make_context_current(run.context);
    const char* missing = nullptr;
    if (!gl::Load(&emscripten_webgl_get_proc_address, &missing)) {
        *error = std::string("WebGL2 lacks ") + missing;
        return false;
    }
    if (!run.renderer.Init(error)) return false;
    ChooseInstanceDrawing(run);
    return true;
}

}  // namespace

int RunWindowed(const WindowOptions&) {
    Run() = std::make_unique<BrowserRun>();
    BrowserRun& run = *Run();
    std::string error;
    if (!OpenContext(run, &error)) {
        Log::Error("cannot draw the game: " + error);
        TtPageFatal(error.c_str());
        return 1;
    }
    Haptics::SetBackend(std::make_unique<BrowserHaptics>());
    run.frameStats = TtWantsFrameStats() != 0;
    UpdateSize(run);
    run.hook = Engine::AddHook(FramePhase::Render, [] {
        BrowserRun& r = *Run();
        r.renderer.Draw(r.drawW, r.drawH);
    });
    ListenToThePage();
    // The browser calls Frame on every animation frame from here on; this call does not return
    // (the page has no close: leaving it hides it first, which pauses and saves).
    emscripten_set_main_loop(Frame, 0, EM_TRUE);
    return 0;
}

bool SaveScreenshot(const std::string& path, int, int) {
    Log::Error("no screenshots in the browser (" + path + "); use the desktop build's --screenshot");
    return false;
}

bool OffscreenAvailable() { return false; }
void ReleaseOffscreen() {}

}  // namespace tt::render

// The page's back button: one press of the back key (Escape), held for one frame so the game sees
// it go down.
extern "C" EMSCRIPTEN_KEEPALIVE void TtWebBack() {
    auto& run = tt::render::Run();
    if (!run || run->backKeyHeld) return;
    run->backKeyHeld = true;
    tt::InputRecorder::Inject(tt::InputEvent::KeyDown(tt::KeyCode::Escape));
}
