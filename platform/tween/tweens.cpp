#include "platform/tween/tweens.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

enum class Kind : uint8_t { Float, Colour, Vec2, Position, LocalPosition, Rotation, LocalRotation, Value, Call };

// Free: on the free list. Live: stepped each tween phase. Dead: ended (handles already read it as
// inactive) but still listed as active until the next sweep returns it to the pool, so that a
// callback that is running never has its record reused or its function destroyed under it.
enum class State : uint8_t { Free, Live, Dead };

enum Flags : uint8_t {
    kUnscaled = 1u << 0,  // measured on real time
    kBegun = 1u << 1,     // the delay is over and `from` holds the start value
    kCurve = 1u << 2,     // eased by the record's curve instead of `ease`
};

// Clock readings are sums of frame steps; a duration that is a whole number of frames must not
// slip a frame over the last bit of rounding (nor over a float duration's own rounding).
constexpr double kTimeEpsilon = 1e-5;

constexpr uint32_t kChunkBits = 10;
constexpr size_t kCurveKeysWithoutAllocation = 4;
constexpr uint32_t kChunkSize = 1u << kChunkBits;

// What the step reads for every tween, every frame (48 bytes: the float tweens that fades use
// touch nothing else).
struct Hot {
    Handle owner;              // the object the value lives in; once it is gone the tween ends silently (null: none)
    void* target = nullptr;    // the float, Color or vec2 inside the owner; transform kinds write the owner itself
    double begin = 0.0;        // reading of the tween's clock at which it begins to move: start call + delay
    float duration = 0.0f;     // seconds from `begin` to the end value; >= 0
    float invDuration = 0.0f;  // 1 / duration; 0 for a duration of 0, which ends at its first step
    float from = 0.0f;         // Float and Value: the start value (read from the target when it begins to move)
    float to = 0.0f;           // Float and Value: the end value
    Kind kind = Kind::Float;
    Ease ease = Ease::OutQuad;  // ignored while kCurve is set
    uint8_t flags = 0;
    State state = State::Free;
    uint32_t generation = 1;  // handles to this record carry it; moves on when the tween ends, never 0
};

// What only starts, ends and the wider kinds touch.
struct Cold {
    glm::vec4 from{0.0f};  // other kinds: start value (a quaternion as x, y, z, w), read when it begins to move
    glm::vec4 to{0.0f};    // other kinds: end value, same layout
    float delay = 0.0f;    // seconds from the start call to `begin`
    std::function<void()> onComplete;     // runs once after the end value is written; a delayed call's body
    std::function<void(float)> onUpdate;  // Value tweens: receives every new value
    AnimationCurve curve;                 // the ease while kCurve is set; kept after use so its key storage is reused
};

// Records live in chunks that never move: callbacks may start tweens (growing the pool) while
// the step holds references into it.
struct Chunk {
    Hot hot[kChunkSize];
    Cold cold[kChunkSize];
};

struct Pool {
    std::vector<std::unique_ptr<Chunk>> chunks;  // record i is chunks[i >> kChunkBits][i & mask]
    std::vector<uint32_t> freeList;              // records ready for reuse; taken from the back
    std::vector<uint32_t> active;                // every Live or Dead record, in start order
    uint32_t size = 0;                           // records handed out at least once
    size_t live = 0;                             // records in state Live
    bool stepping = false;                       // inside the tween phase: ended records wait for its sweep
    bool installed = false;                      // the frame hook is registered
};

Pool& P() {
    static Pool pool;
    return pool;
}

Hot& HotAt(Pool& p, uint32_t i) { return p.chunks[i >> kChunkBits]->hot[i & (kChunkSize - 1)]; }
Cold& ColdAt(Pool& p, uint32_t i) { return p.chunks[i >> kChunkBits]->cold[i & (kChunkSize - 1)]; }

template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        Log::Error(std::string("Exception in a tween ") + what + ": " + ex.what());
    } catch (...) {
        Log::Error(std::string("Exception in a tween ") + what);
    }
}

float Lerp(float a, float b, float u) { return a * (1.0f - u) + b * u; }  // exact at u = 0 and u = 1
glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float u) { return a * (1.0f - u) + b * u; }
glm::vec4 FromQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// glm::slerp takes the shorter arc (it flips the end when the two are more than half a turn
// apart); the ends are returned as given so that a finished tween holds its exact end rotation.
glm::quat Slerp(const glm::vec4& a, const glm::vec4& b, float u) {
    if (u == 0.0f) return ToQuat(a);
    if (u == 1.0f) return ToQuat(b);
    return glm::slerp(ToQuat(a), ToQuat(b), u);
}

void MarkDead(Pool& p, Hot& h) {
    h.state = State::Dead;
    if (++h.generation == 0) h.generation = 1;
    --p.live;
}

// Back to the free list; only the sweep and a reset outside the step do this.
void Release(Pool& p, uint32_t i) {
    Hot& h = HotAt(p, i);
    if (h.state == State::Live) MarkDead(p, h);
    h.state = State::Free;
    Cold& c = ColdAt(p, i);
    c.onComplete = nullptr;
    c.onUpdate = nullptr;
    p.freeList.push_back(i);
}

// The owner, or nullptr when it has none. Sets `gone` when it had one that no longer exists.
Object* OwnerOf(const Hot& h, bool& gone) {
    if (h.owner.index == 0) return nullptr;
    Object* o = detail::Resolve(h.owner);
    gone = o == nullptr;
    return o;
}

void Begin(Pool& p, uint32_t i, Hot& h, Object* owner) {
    h.flags |= kBegun;
    glm::vec4& from = ColdAt(p, i).from;
    switch (h.kind) {
        case Kind::Float: h.from = *static_cast<const float*>(h.target); break;
        case Kind::Colour: from = FromColor(*static_cast<const Color*>(h.target)); break;
        case Kind::Vec2: from = glm::vec4(*static_cast<const glm::vec2*>(h.target), 0.0f, 0.0f); break;
        case Kind::Position: from = glm::vec4(static_cast<Transform*>(owner)->position(), 0.0f); break;
        case Kind::LocalPosition: from = glm::vec4(static_cast<Transform*>(owner)->localPosition(), 0.0f); break;
        case Kind::Rotation: from = FromQuat(static_cast<Transform*>(owner)->rotation()); break;
        case Kind::LocalRotation: from = FromQuat(static_cast<Transform*>(owner)->localRotation()); break;
        case Kind::Value:
        case Kind::Call: break;
    }
}

// Curve time runs from the first key to the last as progress runs from 0 to 1.
float CurveProgress(const AnimationCurve& curve, float t) {
    const float first = curve.keys().front().time;
    const float last = curve.keys().back().time;
    if (t <= 0.0f) return curve.Evaluate(first);
    if (t >= 1.0f) return curve.Evaluate(last);
    return curve.Evaluate(first + t * (last - first));
}

float Progress(Pool& p, uint32_t i, const Hot& h, float t) {
    if (h.flags & kCurve) return CurveProgress(ColdAt(p, i).curve, t);
    return EaseValue(h.ease, t);
}

void Apply(Pool& p, uint32_t i, Hot& h, Object* owner, float u) {
    const Cold& c = ColdAt(p, i);
    switch (h.kind) {
        case Kind::Float: *static_cast<float*>(h.target) = Lerp(h.from, h.to, u); break;
        case Kind::Colour: {
            const glm::vec4 v = Lerp(c.from, c.to, u);
            *static_cast<Color*>(h.target) = Color{v.x, v.y, v.z, v.w};
            break;
        }
        case Kind::Vec2: *static_cast<glm::vec2*>(h.target) = glm::vec2(Lerp(c.from, c.to, u)); break;
        case Kind::Position: static_cast<Transform*>(owner)->set_position(glm::vec3(Lerp(c.from, c.to, u))); break;
        case Kind::LocalPosition:
            static_cast<Transform*>(owner)->set_localPosition(glm::vec3(Lerp(c.from, c.to, u)));
            break;
        case Kind::Rotation: static_cast<Transform*>(owner)->set_rotation(Slerp(c.from, c.to, u)); break;
        case Kind::LocalRotation: static_cast<Transform*>(owner)->set_localRotation(Slerp(c.from, c.to, u)); break;
        case Kind::Value: {
            const float v = Lerp(h.from, h.to, u);
            std::function<void(float)>& fn = ColdAt(p, i).onUpdate;  // chunks never move: safe to call in place
            if (fn) Guarded("update", [&] { fn(v); });
            break;
        }
        case Kind::Call: break;
    }
}

// Ends the tween and runs its completion; the function is moved out first so that the callback
// may start, kill or reset tweens freely.
void Finish(Pool& p, uint32_t i) {
    MarkDead(p, HotAt(p, i));
    std::function<void()> fn = std::move(ColdAt(p, i).onComplete);
    ColdAt(p, i).onComplete = nullptr;
    if (fn) Guarded("completion", fn);
}

// Everything but the plain float tween; kept out of line so that the common loop stays small.
[[gnu::noinline]] void StepGeneral(Pool& p, uint32_t i, Hot& h, Object* owner, bool done, float t) {
    if (!(h.flags & kBegun)) Begin(p, i, h, owner);
    Apply(p, i, h, owner, Progress(p, i, h, t));
    if (done && h.state == State::Live) Finish(p, i);
}

// Steps one live tween; true while it stays live.
bool StepOne(Pool& p, uint32_t i, Hot& h, double gameNow, double realNow) {
    bool gone = false;
    Object* owner = OwnerOf(h, gone);
    if (gone) {
        MarkDead(p, h);
        return false;
    }
    const double moving = ((h.flags & kUnscaled) ? realNow : gameNow) - h.begin;
    if (moving + kTimeEpsilon < 0.0) return true;  // still in its delay
    const bool done = moving + kTimeEpsilon >= h.duration;
    const float t = done ? 1.0f : static_cast<float>(moving) * h.invDuration;
    if (h.kind == Kind::Float && (h.flags & (kBegun | kCurve)) == kBegun) {
        *static_cast<float*>(h.target) = Lerp(h.from, h.to, EaseValue(h.ease, t));
        if (!done) return true;
        Finish(p, i);
    } else {
        StepGeneral(p, i, h, owner, done, t);
    }
    return h.state == State::Live;
}

// The common case on its own: a plain float tween past its delay that does not end this frame.
// False when the record needs the full step.
inline bool StepRunningFloat(Hot& h, double gameNow, double realNow) {
    if (h.kind != Kind::Float || (h.flags & (kBegun | kCurve)) != kBegun) return false;
    const double moving = ((h.flags & kUnscaled) ? realNow : gameNow) - h.begin;
    if (moving + kTimeEpsilon >= h.duration) return false;
    if (!detail::Resolve(h.owner)) return false;
    *static_cast<float*>(h.target) = Lerp(h.from, h.to, EaseValue(h.ease, static_cast<float>(moving) * h.invDuration));
    return true;
}

// The tween phase. Only tweens listed when it begins are stepped; the list is swept in place,
// keeping start order, and ended records go back to the pool.
void Step() {
    Pool& p = P();
    p.stepping = true;
    const double gameNow = Time::timeAsDouble();
    const double realNow = Time::unscaledTimeAsDouble();
    const size_t n = p.active.size();
    size_t kept = 0;
    // Local copies of the pool's arrays, taken again after anything that may run a callback.
    uint32_t* active = p.active.data();
    const std::unique_ptr<Chunk>* chunks = p.chunks.data();
    for (size_t r = 0; r < n; ++r) {
        const uint32_t i = active[r];
        Hot& h = chunks[i >> kChunkBits]->hot[i & (kChunkSize - 1)];
        if (h.state == State::Live && StepRunningFloat(h, gameNow, realNow)) {
            active[kept++] = i;
            continue;
        }
        const bool live = h.state == State::Live && StepOne(p, i, h, gameNow, realNow);
        if (!live) Release(p, i);
        active = p.active.data();
        chunks = p.chunks.data();
        if (live) active[kept++] = i;
    }
    p.active.erase(p.active.begin() + static_cast<std::ptrdiff_t>(kept),
                   p.active.begin() + static_cast<std::ptrdiff_t>(n));
    p.stepping = false;
}

// Ends one live tween, completing it first when asked (unless its owner is gone).
void EndNow(Pool& p, uint32_t i, bool complete) {
    Hot& h = HotAt(p, i);
    if (h.state != State::Live) return;
    bool gone = false;
    Object* owner = OwnerOf(h, gone);
    if (!complete || gone) {
        MarkDead(p, h);
        return;
    }
    if (h.kind != Kind::Call) {
        if (!(h.flags & kBegun)) Begin(p, i, h, owner);
        Apply(p, i, h, owner, Progress(p, i, h, 1.0f));
        if (h.state != State::Live) return;  // its update callback ended it
    }
    Finish(p, i);
}

uint32_t NewRecord(Pool& p) {
    if (!p.freeList.empty()) {
        const uint32_t i = p.freeList.back();
        p.freeList.pop_back();
        return i;
    }
    if ((p.size & (kChunkSize - 1)) == 0) {
        p.chunks.push_back(std::make_unique<Chunk>());
        // Room for a curve of a few keys in every record, so that copying an editor curve into
        // any record later allocates nothing.
        static const AnimationCurve kRoom{std::vector<Keyframe>(kCurveKeysWithoutAllocation)};
        for (Cold& c : p.chunks.back()->cold) c.curve = kRoom;
        // The active list may briefly hold a record twice (a swept entry not yet erased and the
        // same record started again by a callback), so it gets room for twice the pool.
        const size_t capacity = p.chunks.size() * kChunkSize;
        p.freeList.reserve(capacity);
        p.active.reserve(2 * capacity);
    }
    return p.size++;
}

Hot* Find(const TweenHandle& t) {
    Pool& p = P();
    if (t.generation() == 0 || t.index() >= p.size) return nullptr;
    Hot& h = HotAt(p, t.index());
    return (h.state == State::Live && h.generation == t.generation()) ? &h : nullptr;
}

float NonNegative(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }  // NaN too gives 0

}  // namespace

namespace detail {

struct TweenAccess {
    static TweenHandle Start(Kind kind, Object* owner, void* target, float duration, glm::vec4 to) {
        Tweens::Install();
        Pool& p = P();
        const uint32_t i = NewRecord(p);
        Hot& h = HotAt(p, i);
        h.owner = owner ? owner->handle() : Handle{};
        h.target = target;
        h.begin = Time::timeAsDouble();
        h.duration = NonNegative(duration);
        h.invDuration = h.duration > 0.0f ? 1.0f / h.duration : 0.0f;  // unused at 0: it ends at once
        h.from = 0.0f;
        h.to = to.x;
        h.kind = kind;
        h.ease = Ease::OutQuad;
        h.flags = 0;
        h.state = State::Live;
        Cold& c = ColdAt(p, i);
        c.from = glm::vec4(0.0f);
        c.to = to;
        c.delay = 0.0f;
        p.active.push_back(i);
        ++p.live;
        return TweenHandle(i, h.generation);
    }
};

}  // namespace detail

using Access = detail::TweenAccess;

// ---- handle options --------------------------------------------------------------------------

bool TweenHandle::IsActive() const { return Find(*this) != nullptr; }

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (Hot* h = Find(*this)) {
        h->ease = ease;
        h->flags &= static_cast<uint8_t>(~kCurve);
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(const AnimationCurve& curve) const {
    Hot* h = Find(*this);
    if (!h || curve.empty()) return *this;
    ColdAt(P(), index_).curve = curve;  // copy-assignment reuses the record's key storage
    h->flags |= kCurve;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (Hot* h = Find(*this)) {
        float& delay = ColdAt(P(), index_).delay;
        h->begin += static_cast<double>(NonNegative(seconds)) - static_cast<double>(delay);
        delay = NonNegative(seconds);
    }
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaled) const {
    Hot* h = Find(*this);
    if (!h || unscaled == static_cast<bool>(h->flags & kUnscaled)) return *this;
    // Keep the time already elapsed, now measured on the other clock.
    const double oldNow = unscaled ? Time::timeAsDouble() : Time::unscaledTimeAsDouble();
    const double newNow = unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    h->begin = newNow - (oldNow - h->begin);
    h->flags ^= kUnscaled;
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    if (Find(*this)) ColdAt(P(), index_).onComplete = std::move(fn);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (Find(*this)) EndNow(P(), index_, complete);
}

// ---- starts ----------------------------------------------------------------------------------

void Tweens::Install() {
    Pool& p = P();
    if (p.installed) return;
    p.installed = true;
    Engine::AddHook(FramePhase::AfterSequences, [] { Step(); });
    Engine::AddResetHook([] { ResetForTesting(); });
}

TweenHandle Tweens::Float(Object* owner, float* value, float to, float duration) {
    if (!owner || !value) return {};
    return Access::Start(Kind::Float, owner, value, duration, glm::vec4(to, 0.0f, 0.0f, 0.0f));
}

TweenHandle Tweens::Colour(Object* owner, Color* value, Color to, float duration) {
    if (!owner || !value) return {};
    return Access::Start(Kind::Colour, owner, value, duration, FromColor(to));
}

TweenHandle Tweens::Vec2(Object* owner, glm::vec2* value, glm::vec2 to, float duration) {
    if (!owner || !value) return {};
    return Access::Start(Kind::Vec2, owner, value, duration, glm::vec4(to, 0.0f, 0.0f));
}

TweenHandle Tweens::Position(Transform* transform, glm::vec3 to, float duration) {
    if (!transform) return {};
    return Access::Start(Kind::Position, transform, nullptr, duration, glm::vec4(to, 0.0f));
}

TweenHandle Tweens::LocalPosition(Transform* transform, glm::vec3 to, float duration) {
    if (!transform) return {};
    return Access::Start(Kind::LocalPosition, transform, nullptr, duration, glm::vec4(to, 0.0f));
}

TweenHandle Tweens::Rotation(Transform* transform, glm::quat to, float duration) {
    if (!transform) return {};
    return Access::Start(Kind::Rotation, transform, nullptr, duration, FromQuat(glm::normalize(to)));
}

TweenHandle Tweens::LocalRotation(Transform* transform, glm::quat to, float duration) {
    if (!transform) return {};
    return Access::Start(Kind::LocalRotation, transform, nullptr, duration, FromQuat(glm::normalize(to)));
}

TweenHandle Tweens::Value(float from, float to, float duration, std::function<void(float)> onUpdate, Object* owner) {
    const TweenHandle t = Access::Start(Kind::Value, owner, nullptr, duration, glm::vec4(to, 0.0f, 0.0f, 0.0f));
    Pool& p = P();
    Hot& h = HotAt(p, t.index());
    h.from = from;
    h.flags |= kBegun;  // its start value is given, not read
    ColdAt(p, t.index()).onUpdate = std::move(onUpdate);
    return t;
}

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> fn, bool unscaled, Object* owner) {
    const TweenHandle t = Access::Start(Kind::Call, owner, nullptr, 0.0f, glm::vec4(0.0f));
    t.SetDelay(delay).SetUpdate(unscaled).OnComplete(std::move(fn));
    return t;
}

// ---- ending ----------------------------------------------------------------------------------

int Tweens::Kill(Object* target, bool complete) {
    if (!target) return 0;
    const Handle owner = target->handle();
    Pool& p = P();
    int ended = 0;
    const size_t n = p.active.size();  // tweens started by completions are not killed
    for (size_t r = 0; r < n; ++r) {
        const uint32_t i = p.active[r];
        const Hot& h = HotAt(p, i);
        if (h.state != State::Live || !(h.owner == owner)) continue;
        EndNow(p, i, complete);
        ++ended;
    }
    return ended;
}

void Tweens::KillAll() {
    Pool& p = P();
    for (const uint32_t i : p.active) {
        Hot& h = HotAt(p, i);
        if (h.state == State::Live) MarkDead(p, h);
    }
}

size_t Tweens::ActiveCount() { return P().live; }

size_t Tweens::PoolCapacity() { return P().chunks.size() * kChunkSize; }

void Tweens::ResetForTesting() {
    KillAll();
    Pool& p = P();
    if (p.stepping) return;  // the running step's sweep returns them
    for (const uint32_t i : p.active) {
        Hot& h = HotAt(p, i);
        h.state = State::Free;
        ColdAt(p, i).onComplete = nullptr;
        ColdAt(p, i).onUpdate = nullptr;
    }
    p.active.clear();
    // Lowest record first again, so that every test sees the same record order.
    p.freeList.clear();
    for (uint32_t i = p.size; i > 0; --i) p.freeList.push_back(i - 1);
}

}  // namespace tt
