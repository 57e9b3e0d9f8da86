// Rigid bodies: velocity integration only. Bodies do not collide and feel no forces besides
// gravity, which acts only when a body asks for it.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/world.h"

namespace tt::physics {
namespace {

// Bit 0 stands for x, bit 1 for y and bit 2 for z, so a mask of 5 leaves only the turn about y.
glm::vec3 UnfrozenPart(glm::vec3 angularVelocity, uint8_t frozen) {
    for (int axis = 0; axis < 3; ++axis) {
        if (frozen & (1u << axis)) angularVelocity[axis] = 0.0f;
    }
    return angularVelocity;
}

// Turns by rate * dt radians about the velocity's direction, so a rate of 2 over 0.5 s is 1
// radian. Multiplying on the left applies the turn in world axes, and normalising stops rounding
// errors from building up over many steps.
glm::quat Turned(glm::quat rotation, glm::vec3 angularVelocity, float dt) {
    const float rate = glm::length(angularVelocity);
    if (!(rate > 0.0f)) return rotation;
    const glm::quat turn = glm::angleAxis(rate * dt, angularVelocity / rate);
    return glm::normalize(turn * rotation);
}

}  // namespace

BodyId World::CreateBody(const BodyDesc& desc) {
    const uint32_t slot = bodySlots_.Allocate();
    // Growing by one entry is enough only if a new slot is at most the current size. A reused slot
    // has its old description overwritten.
    if (slot >= bodies_.size()) bodies_.emplace_back();
    bodies_[slot].desc = desc;
    bodies_[slot].desc.freezeRotation &= kFreezeRotationAll;
    return {slot, bodySlots_.Generation(slot)};
}

void World::DestroyBody(BodyId id) {
    // The entry stays in bodies_, and Integrate passes over it because its slot is no longer live.
    if (IsValid(id)) bodySlots_.Free(id.index);
}

bool World::IsValid(BodyId id) const { return bodySlots_.IsCurrent(id.index, id.generation); }

void World::Integrate(float dt) {
    if (!(dt > 0.0f)) return;
    for (uint32_t slot = 0; slot < bodies_.size(); ++slot) {
        if (!bodySlots_.IsLive(slot)) continue;
        BodyDesc& body = bodies_[slot].desc;
        if (body.kinematic) continue;
        // Velocity changes before position: from rest, a gravity of -10 over 0.1 s gives velocity
        // -1 and moves the body by -0.1 in the same step.
        if (body.useGravity) body.velocity += settings_.gravity * dt;
        body.position += body.velocity * dt;
        body.rotation = Turned(body.rotation, UnfrozenPart(body.angularVelocity, body.freezeRotation), dt);
    }
}

void World::SetBodyPose(BodyId id, glm::vec3 position, glm::quat rotation) {
    if (!IsValid(id)) return;
    bodies_[id.index].desc.position = position;
    bodies_[id.index].desc.rotation = rotation;
}

void World::SetVelocity(BodyId id, glm::vec3 velocity) {
    if (IsValid(id)) bodies_[id.index].desc.velocity = velocity;
}

void World::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    if (IsValid(id)) bodies_[id.index].desc.angularVelocity = angularVelocity;
}

void World::SetKinematic(BodyId id, bool kinematic) {
    if (IsValid(id)) bodies_[id.index].desc.kinematic = kinematic;
}

void World::SetUseGravity(BodyId id, bool useGravity) {
    if (IsValid(id)) bodies_[id.index].desc.useGravity = useGravity;
}

void World::SetFreezeRotation(BodyId id, uint8_t axes) {
    if (IsValid(id)) bodies_[id.index].desc.freezeRotation = axes & kFreezeRotationAll;
}

void World::SetMass(BodyId id, float mass) {
    if (IsValid(id)) bodies_[id.index].desc.mass = mass;
}

BodyDesc World::GetBody(BodyId id) const {
    // An id that is not valid gets a default description, which looks the same as a real body with
    // default values.
    if (!IsValid(id)) return BodyDesc{};
    return bodies_[id.index].desc;
}

}  // namespace tt::physics
