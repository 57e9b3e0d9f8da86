#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence GameManager::StartLevelSequence() {
//       SetState(PreGameplay);
//       co_await Wait::EndOfFrame();
//       SetState(Gameplay);
//   }
//   StartSequence(StartLevelSequence());
//
// A sequence runs at once up to its first wait. It ends without resuming when its owner is
// destroyed or its owner's scene object is deactivated, and on StopAllSequences(). Frames come
// from a free list, so starting one in steady play allocates nothing once warm.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tt {

class Component;

enum class WaitKind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until };

struct SequencePromise;

class Sequence {
public:
    using promise_type = SequencePromise;
    using Handle = std::coroutine_handle<SequencePromise>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    // Hands the coroutine to whoever schedules it.
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

struct SequencePromise {
    WaitKind wait = WaitKind::None;
    double deadline = 0.0;  // GameSeconds / RealSeconds: resume once the clock reaches it
    int64_t frame = 0;      // NextFrame / EndOfFrame: the frame in which the wait began
    bool waitedInEndOfFrame = false;
    std::function<bool()> until;  // Until: resume once it returns true

    Sequence get_return_object() { return Sequence(Sequence::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

namespace Wait {

struct Awaiter {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> until{};

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after the frame calls.
inline Awaiter NextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
// Resumes in the first frame whose game time has advanced by at least `s` seconds.
inline Awaiter Seconds(double s) { return {WaitKind::GameSeconds, s, {}}; }
// The same on real (unscaled) time.
inline Awaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
// Resumes at the end of the current frame, after it has been drawn.
inline Awaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0.0, {}}; }
// Checked once per frame with the frame waits; resumes once it returns true.
inline Awaiter Until(std::function<bool()> pred) { return {WaitKind::Until, 0.0, std::move(pred)}; }

}  // namespace Wait

using SequenceId = uint32_t;

// The scheduler of every running sequence. The frame loop drives it; components own entries.
class SequenceScheduler {
public:
    static SequenceId Start(Component* owner, Sequence seq, std::string tag = {});
    static void StopAll(const Component* owner);
    static void Stop(SequenceId id);
    static void StopTagged(const Component* owner, std::string_view tag);
    static bool IsRunningTagged(const Component* owner, std::string_view tag);
    static size_t Count(const Component* owner);
    static size_t TotalCount();

    // Frame loop entry points.
    static void RunFrameWaits();
    static void RunEndOfFrameWaits();
    static void Clear();
};

}  // namespace tt
