#pragma once
// The animator of a figure or a tower: named parameters and a small state model that the
// renderer poses from (the current state of each layer and how far it has played).
//
// Triggers name the state they lead to: "Walk" moves to the state "Walk". A trigger waits until
// the animator's next evaluation, in the late phase of the frame, so triggers set anywhere in a
// frame (updates, sequences, delayed calls) take effect in that same frame; every pending trigger
// is consumed there, in the order it was set, and the last one that moves the state decides it.
// Play jumps at once.
//
// Kinds of state:
//   Loop      plays round and round ("Walk", "Idle");
//   Once      plays to its end and holds the last pose;
//   OneShot   plays once, then returns to the looping state it interrupted ("Huzzah");
//   Terminal  plays once and holds; no trigger leaves it, only Play does ("Die").
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"

namespace tt {

enum class AnimatorStateKind { Loop, Once, OneShot, Terminal };

struct AnimatorState {
    std::string name;     // what triggers and Play name it by
    float length = 1.0f;  // seconds of one play-through at speed 1; must be > 0
    AnimatorStateKind kind = AnimatorStateKind::Loop;
};

class Animator : public Component {
public:
    Animator();

    std::string entryState = "Idle";  // where every layer-0 run begins, and where a OneShot
                                      // with no looping state before it returns to
    float speed = 1.0f;               // multiplies game time for every layer
    bool keepStateOnDisable = false;  // false: deactivation rewinds states and clears parameters,
                                      // so a pooled figure comes back fresh

    // States. The defaults are the states the game's models use; SetState adds or replaces one.
    void SetState(AnimatorState state);
    const AnimatorState* FindState(std::string_view name) const;
    const std::vector<AnimatorState>& states() const { return states_; }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;  // set and not yet consumed
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // false when never set
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;  // 0 when never set

    // Jumps to `stateName` on `layer` (layers above 0 are created on first use), starting at
    // `normalizedTime` × the state's length. An unknown state logs a warning and changes nothing.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);

    // The state a layer is in ("" for a layer never played), seconds spent in it, and the share
    // of one play-through reached: wrapped into [0, 1) for Loop states, clamped to [0, 1] for
    // the others.
    const std::string& CurrentState(int layer = 0) const;
    float TimeInState(int layer = 0) const;
    float NormalizedTime(int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // Back to the entry state with no parameters set.
    void Rebind();
    // One evaluation: time moves on by `deltaSeconds` × speed, then pending triggers apply.
    void Evaluate(float deltaSeconds);

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Layer {
        std::string state;        // current state, "" before the first Play on this layer
        float time = 0.0f;        // seconds in the current state
        std::string lastLooping;  // the looping state a OneShot returns to
    };
    struct Parameters {
        std::vector<std::string> triggers;  // pending, in the order they were set
        std::map<std::string, bool, std::less<>> bools;
        std::map<std::string, float, std::less<>> floats;
    };

    Layer* LayerAt(int layer);
    const Layer* LayerAt(int layer) const;
    void Enter(Layer& layer, const AnimatorState& state, float time);
    void Advance(Layer& layer, float dt);
    void ApplyTriggers();

    std::vector<AnimatorState> states_;
    std::vector<Layer> layers_;
    Parameters params_;
    // The triggers being applied, taken out of params_ for that; empty outside ApplyTriggers.
    std::vector<std::string> applyingTriggers_;
};

}  // namespace tt
