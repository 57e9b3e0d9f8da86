/*
 * Runs coroutines as timed sequences from one shared list of entries, each owning a coroutine
 * frame. Start takes the frame over and resumes it to its first wait, where await_suspend records
 * in the promise what it waits for. Each RunWaits pass tests those records with Due and resumes
 * the entries that are ready. Stopping a suspended sequence destroys its frame at once, while a
 * running one is only marked and goes when it suspends. Emptied entries stay in the list until
 * Compact, so indices hold during a pass.
 */
#include "platform/engine/sequence.h"

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

// Coroutine frames are recycled by size class (64-byte steps up to 4 KiB).
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64;

struct FreeNode {
    FreeNode* next;
};

FreeNode*& FreeList(std::size_t cls) {
    static FreeNode* lists[kClasses] = {};
    return lists[cls];
}

// Rounds up to whole 64-byte steps: 100 bytes gives (100 + 63) / 64 = class 2, a 128-byte block.
std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }

struct Entry {
    SequenceId id = 0;
    const Component* owner = nullptr;
    Sequence::Handle h;
    std::string tag;
    bool running = false;    // inside resume(): destroying now would pull the frame from under it
    bool cancelled = false;  // stop asked for while running; destroyed once it suspends
};

struct SchedulerState {
    std::vector<Entry> entries;
    SequenceId nextId = 1;
    bool inEndOfFrame = false;
    bool needsCompact = false;
};

SchedulerState& S() {
    static SchedulerState s;
    return s;
}

// Only empties the handle and leaves the entry in place, because callers may be looping over the
// vector or holding an index into it.
void DestroyEntry(Entry& e) {
    if (e.h) e.h.destroy();
    e.h = {};
    S().needsCompact = true;
}

// Takes an index, not a reference, since the resumed code can start sequences and reallocate the
// vector. The handle is copied out for the same reason.
void ResumeAt(size_t i) {
    SchedulerState& s = S();
    Sequence::Handle h = s.entries[i].h;
    h.promise().wait = WaitKind::None;
    s.entries[i].running = true;
    h.resume();
    Entry& e = s.entries[i];  // resume may have started sequences and grown the vector
    e.running = false;
    if (h.done() || e.cancelled) DestroyEntry(e);
}

// Frame times are sums of many small steps; a wait due "at" a time must not slip a frame over
// the last bit of rounding.
constexpr double kTimeEpsilon = 1e-7;

// The frame test makes even a zero-second wait last into a later frame: begun in frame 10, it is
// due from frame 11.
bool Due(const SequencePromise& p, bool endOfFramePhase) {
    switch (p.wait) {
        case WaitKind::NextFrame: return !endOfFramePhase && Time::frameCount() > p.frame;
        case WaitKind::GameSeconds:
            return !endOfFramePhase && Time::timeAsDouble() + kTimeEpsilon >= p.deadline &&
                   Time::frameCount() > p.frame;
        case WaitKind::RealSeconds:
            return !endOfFramePhase && Time::unscaledTimeAsDouble() + kTimeEpsilon >= p.deadline &&
                   Time::frameCount() > p.frame;
        case WaitKind::Until: return !endOfFramePhase && Time::frameCount() > p.frame && p.until && p.until();
        case WaitKind::EndOfFrame:
            // A wait begun before the end-of-frame pass of frame 10 is due in that pass; one begun
            // inside the pass is due in frame 11.
            return endOfFramePhase &&
                   (p.waitedInEndOfFrame ? Time::frameCount() > p.frame : Time::frameCount() >= p.frame);
        case WaitKind::None: return false;
    }
    return false;
}

void Compact() {
    SchedulerState& s = S();
    if (!s.needsCompact) return;
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const Entry& e) { return !e.h; }),
                    s.entries.end());
    s.needsCompact = false;
}

void RunWaits(bool endOfFramePhase) {
    SchedulerState& s = S();
    s.inEndOfFrame = endOfFramePhase;
    const size_t n = s.entries.size();  // sequences started now wait for their own first due time
    for (size_t i = 0; i < n; ++i) {
        Entry& e = s.entries[i];
        // Skips entries emptied earlier in this pass and, if the pass was started from inside a
        // sequence, the one still running.
        if (!e.h || e.running || e.cancelled) continue;
        if (Due(e.h.promise(), endOfFramePhase)) ResumeAt(i);
    }
    s.inEndOfFrame = false;
    Compact();
}

}  // namespace

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        // The frame already held would leak if it were overwritten without being destroyed.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

// Frees a coroutine that was never handed over; after Release the handle is empty and nothing
// happens here.
Sequence::~Sequence() {
    if (h_) h_.destroy();
}

// Rethrows the current exception to reach its message, then swallows it. The coroutine goes on to
// its final suspend, so ResumeAt sees it as done and destroys it while other sequences carry on.
void SequencePromise::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error(std::string("Exception in a timed sequence: ") + ex.what());
    } catch (...) {
        Log::Error("Exception in a timed sequence");
    }
}

void* SequencePromise::operator new(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        FreeNode*& head = FreeList(cls);
        if (head) {
            FreeNode* n = head;
            head = n->next;
            return n;
        }
        // Allocates the full class size, not the requested one, so the block can later serve any
        // frame of its class.
        return ::operator new(cls* kClassBytes);
    }
    return ::operator new(size);
}

// The size must give the same class as in operator new. Small blocks go on that class's list
// instead of back to the heap; a 5000-byte frame is class 79 and bypasses the lists.
void SequencePromise::operator delete(void* p, std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        // The frame is already gone, so the link is stored in the block's own first bytes.
        auto* n = static_cast<FreeNode*>(p);
        n->next = FreeList(cls);
        FreeList(cls) = n;
        return;
    }
    ::operator delete(p);
}

void Wait::Awaiter::await_suspend(Sequence::Handle h) {
    SequencePromise& p = h.promise();
    p.wait = kind;
    p.frame = Time::frameCount();
    p.waitedInEndOfFrame = S().inEndOfFrame;
    // Deadlines count from the moment of suspension: a 0.5 second wait begun at 2.0 is due at 2.5.
    if (kind == WaitKind::GameSeconds) p.deadline = Time::timeAsDouble() + seconds;
    if (kind == WaitKind::RealSeconds) p.deadline = Time::unscaledTimeAsDouble() + seconds;
    if (kind == WaitKind::Until) p.until = std::move(until);
}

// Returns 0 if there is no coroutine to run; ids start at 1. The sequence may already have
// finished on return, in which case the id matches no live entry.
SequenceId SequenceScheduler::Start(Component* owner, Sequence seq, std::string tag) {
    if (!seq.valid()) return 0;
    SchedulerState& s = S();
    const SequenceId id = s.nextId++;
    s.entries.push_back(Entry{id, owner, seq.Release(), std::move(tag)});
    ResumeAt(s.entries.size() - 1);
    return id;
}

void SequenceScheduler::StopAll(const Component* owner) {
    for (Entry& e : S().entries) {
        if (e.owner != owner || !e.h) continue;
        // Destroying a frame that is still executing is undefined, so ResumeAt does it once
        // control has returned.
        if (e.running) e.cancelled = true;
        else DestroyEntry(e);
    }
}

void SequenceScheduler::Stop(SequenceId id) {
    for (Entry& e : S().entries) {
        if (e.id != id || !e.h) continue;
        if (e.running) e.cancelled = true;
        else DestroyEntry(e);
    }
}

void SequenceScheduler::StopTagged(const Component* owner, std::string_view tag) {
    for (Entry& e : S().entries) {
        if (e.owner != owner || !e.h || e.tag != tag) continue;
        if (e.running) e.cancelled = true;
        else DestroyEntry(e);
    }
}

// Sequences suspended in a wait count as running; one marked cancelled does not, even while its
// code is still executing.
bool SequenceScheduler::IsRunningTagged(const Component* owner, std::string_view tag) {
    return std::any_of(S().entries.begin(), S().entries.end(),
                       [&](const Entry& e) { return e.owner == owner && e.h && !e.cancelled && e.tag == tag; });
}

size_t SequenceScheduler::Count(const Component* owner) {
    return static_cast<size_t>(std::count_if(S().entries.begin(), S().entries.end(),
                                             [&](const Entry& e) { return e.owner == owner && e.h && !e.cancelled; }));
}

size_t SequenceScheduler::TotalCount() {
    return static_cast<size_t>(
        std::count_if(S().entries.begin(), S().entries.end(), [](const Entry& e) { return e.h && !e.cancelled; }));
}

void SequenceScheduler::RunFrameWaits() { RunWaits(false); }
void SequenceScheduler::RunEndOfFrameWaits() { RunWaits(true); }

void SequenceScheduler::Clear() {
    for (Entry& e : S().entries) {
        if (e.running) e.cancelled = true;
        else DestroyEntry(e);
    }
    Compact();
}

}  // namespace tt
