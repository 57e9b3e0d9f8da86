#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

const std::string kNoState;

// A parameter is made by its first set; the map is searched by view, so a set that only changes
// a value allocates nothing.
template <class V>
void SetParameter(std::map<std::string, V, std::less<>>& params, std::string_view name, V value) {
    auto it = params.find(name);
    if (it == params.end()) params.emplace(std::string(name), value);
    else it->second = value;
}

// A parameter never set reads as false or 0.
template <class V>
V GetParameter(const std::map<std::string, V, std::less<>>& params, std::string_view name) {
    auto it = params.find(name);
    return it == params.end() ? V{} : it->second;
}

// The figures' and towers' model states. Lengths are the clips' lengths at speed 1.
std::vector<AnimatorState> DefaultStates() {
    using K = AnimatorStateKind;
    return {
        {"Idle", 1.0f, K::Loop},          {"Walk", 0.8f, K::Loop},      {"Attack", 1.0f, K::Loop},
        {"metarig_Punch", 0.6f, K::Loop}, {"Huzzah", 1.2f, K::OneShot}, {"Die", 1.0f, K::Terminal},
        {"Bounce", 0.3f, K::OneShot},
    };
}

}  // namespace

Animator::Animator() : states_(DefaultStates()) {}

void Animator::SetState(AnimatorState state) {
    if (!(state.length > 0.0f)) {
        Log::Warning("Animator: state '" + state.name + "' needs a length above 0");
        return;
    }
    for (AnimatorState& s : states_)
        if (s.name == state.name) {
            s = std::move(state);
            return;
        }
    states_.push_back(std::move(state));
}

const AnimatorState* Animator::FindState(std::string_view name) const {
    for (const AnimatorState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    if (!GetTrigger(name)) params_.triggers.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    auto& t = params_.triggers;
    t.erase(std::remove(t.begin(), t.end(), name), t.end());
}

bool Animator::GetTrigger(std::string_view name) const {
    const auto& t = params_.triggers;
    return std::find(t.begin(), t.end(), name) != t.end();
}

void Animator::SetBool(std::string_view name, bool value) { SetParameter(params_.bools, name, value); }

bool Animator::GetBool(std::string_view name) const { return GetParameter(params_.bools, name); }

void Animator::SetFloat(std::string_view name, float value) { SetParameter(params_.floats, name, value); }

float Animator::GetFloat(std::string_view name) const { return GetParameter(params_.floats, name); }

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const AnimatorState* s = FindState(stateName);
    if (!s || layer < 0) {
        Log::Warning("Animator.Play: no state '" + std::string(stateName) + "' on layer " + std::to_string(layer) +
                     " of " + gameObject()->name);
        return;
    }
    if (static_cast<size_t>(layer) >= layers_.size()) layers_.resize(static_cast<size_t>(layer) + 1);
    Enter(layers_[static_cast<size_t>(layer)], *s, normalizedTime * s->length);
}

const std::string& Animator::CurrentState(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->state : kNoState;
}

float Animator::TimeInState(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->time : 0.0f;
}

float Animator::NormalizedTime(int layer) const {
    const Layer* l = LayerAt(layer);
    const AnimatorState* s = l ? FindState(l->state) : nullptr;
    if (!s) return 0.0f;
    const float n = l->time / s->length;
    if (s->kind == AnimatorStateKind::Loop) return n - std::floor(n);
    return std::clamp(n, 0.0f, 1.0f);
}

void Animator::Rebind() {
    params_.triggers.clear();  // keeps its storage for the next triggers
    params_.bools.clear();
    params_.floats.clear();
    layers_.assign(1, Layer{});
    if (const AnimatorState* s = FindState(entryState)) Enter(layers_[0], *s, 0.0f);
}

void Animator::Evaluate(float deltaSeconds) {
    const float dt = deltaSeconds * speed;
    for (Layer& l : layers_) Advance(l, dt);
    ApplyTriggers();
}

void Animator::Awake() {
    if (layers_.empty()) Rebind();
}

void Animator::LateUpdate() { Evaluate(Time::deltaTime()); }

void Animator::OnDisable() {
    if (!keepStateOnDisable) Rebind();
}

Animator::Layer* Animator::LayerAt(int layer) {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size() ? &layers_[static_cast<size_t>(layer)] : nullptr;
}

const Animator::Layer* Animator::LayerAt(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size() ? &layers_[static_cast<size_t>(layer)] : nullptr;
}

void Animator::Enter(Layer& layer, const AnimatorState& state, float time) {
    layer.state = state.name;
    layer.time = time;
    if (state.kind == AnimatorStateKind::Loop) layer.lastLooping = state.name;
}

// A finished OneShot hands over to the state it interrupted, keeping the overshoot so the next
// state's timing does not depend on the frame rate.
void Animator::Advance(Layer& layer, float dt) {
    const AnimatorState* s = FindState(layer.state);
    if (!s) return;
    layer.time += dt;
    if (s->kind != AnimatorStateKind::OneShot || layer.time < s->length) return;
    const float overshoot = layer.time - s->length;
    const std::string& back = layer.lastLooping.empty() ? entryState : layer.lastLooping;
    if (const AnimatorState* next = FindState(back)) Enter(layer, *next, overshoot);
}

void Animator::ApplyTriggers() {
    if (params_.triggers.empty()) return;
    if (layers_.empty()) layers_.resize(1);
    Layer& base = layers_[0];
    // Triggers set while these apply wait for the next evaluation. The two lists trade places
    // and keep their storage, so setting a trigger every few frames allocates nothing.
    std::vector<std::string>& pending = applyingTriggers_;
    pending.swap(params_.triggers);
    for (const std::string& name : pending) {
        const AnimatorState* current = FindState(base.state);
        if (current && current->kind == AnimatorStateKind::Terminal) break;
        const AnimatorState* target = FindState(name);
        if (!target) continue;  // no such state on this model: the trigger has no effect
        // A looping state is not restarted by its own trigger; anything else plays from the top.
        if (target == current && target->kind == AnimatorStateKind::Loop) continue;
        Enter(base, *target, 0.0f);
    }
    pending.clear();
}

}  // namespace tt
