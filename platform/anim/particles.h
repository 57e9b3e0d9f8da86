#pragma once
// Particle effects: a list of simple particles that the component moves each frame and the
// renderer draws. Particles live in world space, so an effect on a moving object leaves its
// particles behind.
//
// Playing and emitting are separate: a playing system runs its emission cycle; `emitting` is the
// switch of its emission. With either off no new particle appears, and the live ones move on and
// age out. The draws come from the effect's own generator, seeded deterministically, so effects
// never shift the game's random sequence and a replay shows the same particles.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/color.h"
#include "platform/engine/game_object.h"

namespace tt {

struct Particle {
    glm::vec3 position{0.0f};  // world space
    glm::vec3 velocity{0.0f};  // world units per second
    float age = 0.0f;          // seconds since birth; the particle goes once it reaches lifetime
    float lifetime = 1.0f;
    float size = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

enum class ParticleStop { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
public:
    float duration = 1.0f;       // seconds of one emission cycle; a cycle starts with its burst
    bool looping = true;         // false: the system stops playing after one cycle
    bool playOnAwake = true;     // plays each time it is enabled
    bool emitting = true;        // the emission switch; off keeps the cycle running without births
    float emissionRate = 10.0f;  // births per second while playing and emitting
    int burstCount = 0;          // births at the start of every cycle
    float startLifetime = 1.0f;  // seconds
    float startSpeed = 5.0f;     // world units per second, along the emission direction
    float startSize = 1.0f;      // world units
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    float gravityModifier = 0.0f;  // share of 9.81 m/s² pulling down along world y
    float coneAngle = 25.0f;       // degrees around the object's forward axis; 180 emits all round
    int maxParticles = 1000;       // births beyond this many live particles are skipped
    uint64_t randomSeed = 0;       // 0: derived from the component's identity

    void Play();
    // Ends the emission cycle; with StopEmittingAndClear the live particles go too.
    void Stop(ParticleStop how = ParticleStop::StopEmitting);
    void Clear();
    // Moves live particles on by `deltaSeconds`, removes dead ones, then emits.
    void Simulate(float deltaSeconds);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }  // something to show now or later
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Emit(int count);
    void ReserveLiveParticles();
    glm::vec3 EmitDirection();
    float NextUnit();  // uniform in [0, 1)

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0.0f;  // seconds into the current cycle
    float rateCarry_ = 0.0f;  // fractional births carried to the next frame
    uint64_t rng_ = 0;        // the effect's own generator state
    bool seeded_ = false;
};

}  // namespace tt
