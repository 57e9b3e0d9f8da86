#include "platform/anim/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

constexpr float kGravity = 9.81f;

}  // namespace

void ParticleSystem::Awake() {
    if (seeded_) return;
    // The slot index is the same in every replay of a run, so derived seeds are too.
    rng_ = randomSeed != 0 ? randomSeed : 0xA5A5A5A5ull ^ handle().index;
    seeded_ = true;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// An inactive effect shows nothing; it starts afresh when switched on again.
void ParticleSystem::OnDisable() { Stop(ParticleStop::StopEmittingAndClear); }

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
    if (playing_) return;
    if (!seeded_) Awake();
    playing_ = true;
    cycleTime_ = 0.0f;
    rateCarry_ = 0.0f;
    ReserveLiveParticles();
    if (emitting) Emit(burstCount);
}

// Room for the particles a cycle keeps alive at once (its burst and what the rate adds over a
// lifetime) is made when play starts, so a steady emitter does not regrow its list while it
// plays, and a reused effect keeps the list it had.
void ParticleSystem::ReserveLiveParticles() {
    const float fromRate = std::max(0.0f, emissionRate) * std::max(0.0f, startLifetime);
    const float expected = static_cast<float>(std::max(0, burstCount)) + std::ceil(fromRate) + 1.0f;
    const auto wanted = static_cast<size_t>(std::min(expected, static_cast<float>(std::max(0, maxParticles))));
    if (particles_.capacity() < wanted) particles_.reserve(wanted);
}

void ParticleSystem::Stop(ParticleStop how) {
    playing_ = false;
    if (how == ParticleStop::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Simulate(float deltaSeconds) {
    const float dt = std::max(deltaSeconds, 0.0f);
    const glm::vec3 pull(0.0f, -kGravity * gravityModifier, 0.0f);
    for (Particle& p : particles_) {
        p.velocity += pull * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
    if (!playing_) return;
    if (emitting) {
        rateCarry_ += emissionRate * dt;
        const int births = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(births);
        Emit(births);
    }
    cycleTime_ += dt;
    while (playing_ && duration > 0.0f && cycleTime_ >= duration) {
        cycleTime_ -= duration;
        if (!looping) {
            playing_ = false;
        } else if (emitting) {
            Emit(burstCount);
        }
    }
}

void ParticleSystem::Emit(int count) {
    const glm::vec3 origin = transform()->position();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        p.position = origin;
        p.velocity = EmitDirection() * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

// Uniform over the spherical cap of half-angle `coneAngle` around the object's forward axis.
glm::vec3 ParticleSystem::EmitDirection() {
    const float half = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
    const float cosTheta = 1.0f - NextUnit() * (1.0f - std::cos(half));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = NextUnit() * glm::two_pi<float>();
    const glm::vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    return glm::normalize(transform()->TransformDirection(local));
}

float ParticleSystem::NextUnit() { return static_cast<float>(SplitMix(rng_) >> 40) / 16777216.0f; }

}  // namespace tt
