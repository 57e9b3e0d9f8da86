#pragma once
// Where the mix goes. A device output (the desktop's sound card, the browser's audio) pulls
// from the mixer on its own thread; an offline output renders on the game thread in game time,
// a frame's worth of sound at the end of every frame, so that a headless run gives the same
// samples on every machine. The mixer is the same in both.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tt {

class Mixer;

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Starts taking sound from `mixer`, which outlives Close. False (and `error` says why)
    // when there is nothing to play to; the game then plays on without sound.
    virtual bool Open(Mixer& mixer, std::string& error) = 0;
    // Stops; `mixer` is not used any more once this returns.
    virtual void Close() = 0;
    // True when the output renders in game time through Advance.
    virtual bool offline() const { return false; }
    // Offline outputs: renders the frames from the previous call up to `seconds` after Open.
    virtual void Advance(double /*seconds*/) {}
};

// The base of outputs that render in game time: each Advance renders exactly the frames that
// bring the total to round(seconds * rate), and hands them to Consume.
class OfflineAudioOutput : public IAudioOutput {
public:
    bool Open(Mixer& mixer, std::string& error) override;
    void Close() override;
    bool offline() const override { return true; }
    void Advance(double seconds) override;
    // Frames rendered since Open.
    int64_t frames() const { return frames_; }

protected:
    // Called by Open before any frame; false (with `error`) fails the open.
    virtual bool Begin(std::string& /*error*/) { return true; }
    virtual void Consume(const float* interleaved, int frames) = 0;
    // Called by Close after the last frame.
    virtual void End() {}

private:
    Mixer* mixer_ = nullptr;     // set from Open to Close
    int64_t frames_ = 0;         // rendered since Open
    std::vector<float> buffer_;  // one render's frames; grows to a frame's worth once
};

// Keeps everything rendered in memory (for tests).
class MemoryAudioOutput final : public OfflineAudioOutput {
public:
    // Interleaved stereo, from the first frame on.
    const std::vector<float>& samples() const { return samples_; }
    void Clear() { samples_.clear(); }

protected:
    void Consume(const float* interleaved, int frames) override;

private:
    std::vector<float> samples_;
};

// Writes a WAV file: 48 kHz, stereo, 32-bit float. The header's sizes are filled in on Close.
class WavFileOutput final : public OfflineAudioOutput {
public:
    explicit WavFileOutput(std::string path) : path_(std::move(path)) {}
    ~WavFileOutput() override;

protected:
    bool Begin(std::string& error) override;
    void Consume(const float* interleaved, int frames) override;
    void End() override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;  // open from Begin to End
    uint64_t dataBytes_ = 0;     // sample bytes written
    bool full_ = false;          // the format's 4 GiB limit was reached; later frames are dropped
    bool failed_ = false;        // a write failed; reported once
};

}  // namespace tt
