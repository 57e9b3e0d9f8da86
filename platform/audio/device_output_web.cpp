// The web page's sound output (the page's build only): the browser's WebAudio through the page's
// side in web/audio.js. The browser asks for each block on the page's one thread, between two
// frames, and DeviceBlockSource renders it from the mixer at the context's rate (48 kHz where the
// browser grants it). Nothing here waits: a block the browser does not ask for is never rendered,
// and the frame loop never waits for the sound.
//
// Until the context runs (before the first tap, while the page is hidden, after the browser
// interrupted it), the frame loop renders the mixer's sound into nothing instead, in real time:
// the commands do not pile up in the queue (a full queue would drop a switch of SOUND or MUSIC),
// and the first sound heard after a tap is the one that should be playing now, not a burst of
// every sound the game asked for since the page opened.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/device_block_source.h"
#include "platform/audio/device_output.h"
#include "platform/audio/mixer.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"

// web/audio.js
extern "C" {
// Makes the context (at `wantRate` where the browser allows) and its processor node; returns the
// frames of each block the node will ask for and writes the context's rate to `rate`. 0 where the
// page can have no sound, with the reason in `reason`.
int TtWebAudioOpen(int wantRate, int* rate, char* reason, int reasonSize);
// Connects the node: from now on each block calls fill(user), then copies `left` and `right`.
void TtWebAudioStart(float (*fill)(void*), void* user, const float* left, const float* right);
// The context is running: the browser is asking for blocks.
int TtWebAudioRunning();
// Disconnects the node and closes the context: fill is not called any more.
void TtWebAudioClose();
}

namespace tt {
namespace {

class WebAudioOutput final : public IAudioOutput {
public:
    ~WebAudioOutput() override { Close(); }

    bool Open(Mixer& mixer, std::string& error) override {
        int rate = 0;
        char reason[256] = "";
        const int frames = TtWebAudioOpen(kAudioSampleRate, &rate, reason, static_cast<int>(sizeof reason));
        if (frames <= 0 || rate <= 0) {
            error = reason[0] ? reason : "no audio in this browser";
            return false;
        }
        mixer_ = &mixer;
        source_ = std::make_unique<DeviceBlockSource>(mixer, rate, frames);
        scratch_.assign(static_cast<size_t>(kAudioChannels * kScratchFrames), 0.0f);
        lastSeconds_ = Time::unscaledTimeAsDouble();
        owedFrames_ = 0.0;
        hook_ = Engine::AddHook(FramePhase::EndOfFrame, [this] { KeepInStep(); });
        TtWebAudioStart(&WebAudioOutput::Fill, this, source_->left(), source_->right());
        return true;
    }

    void Close() override {
        if (!mixer_) return;
        TtWebAudioClose();
        Engine::RemoveHook(hook_);
        hook_ = -1;
        source_.reset();
        mixer_ = nullptr;
    }

private:
    // Frames rendered into nothing per Render call while the context does not run.
    static constexpr int kScratchFrames = 1024;
    // The most sound a frame renders into nothing: after a long stall (a hidden page the browser
    // stopped drawing) the mixer skips ahead instead of rendering the whole gap at once.
    static constexpr double kMaxStepSeconds = 0.1;

    // The browser's callback: one block. Renders without allocating.
    static float Fill(void* self) { return static_cast<WebAudioOutput*>(self)->source_->Fill(); }

    // End of every frame: while no block is being asked for, the mixer still moves on in time.
    void KeepInStep() {
        const double now = Time::unscaledTimeAsDouble();
        const double since = std::clamp(now - lastSeconds_, 0.0, kMaxStepSeconds);
        lastSeconds_ = now;
        if (TtWebAudioRunning()) {
            owedFrames_ = 0.0;
            return;
        }
        owedFrames_ += since * kAudioSampleRate;
        while (owedFrames_ >= 1.0) {
            const int n = static_cast<int>(std::min<double>(owedFrames_, kScratchFrames));
            mixer_->Render(scratch_.data(), n);
            owedFrames_ -= n;
        }
    }

    Mixer* mixer_ = nullptr;                     // set from Open to Close
    std::unique_ptr<DeviceBlockSource> source_;  // the blocks the browser asks for; from Open to Close
    std::vector<float> scratch_;                 // what is rendered into nothing, kScratchFrames long
    double lastSeconds_ = 0.0;                   // real time at the last frame's end
    double owedFrames_ = 0.0;                    // frames still to render into nothing (a fraction of one)
    Engine::HookId hook_ = -1;                   // the end-of-frame KeepInStep; from Open to Close
};

}  // namespace

std::unique_ptr<IAudioOutput> MakeDeviceAudioOutput() { return std::make_unique<WebAudioOutput>(); }

}  // namespace tt
