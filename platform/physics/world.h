#pragma once
// The physics world: colliders with trigger contacts, ray casts and simple rigid bodies.
//
// The owner (the component layer) drives it once per fixed step:
//   Integrate(kFixedTimeStep)  moves the non-kinematic bodies; the owner reads their poses back
//   SetPose(...)               for every collider whose object moved (unchanged poses cost nothing)
//   Step()                     finds the contacts that began and ended since the last step
//   DrainEvents(fn)            delivers them, after the step, in a fixed order
//
// Contact rules, which the component layer relies on:
// - A pair is in contact when both colliders are enabled, their layers meet in the layer matrix,
//   at least one of them is a trigger and their shapes overlap (touching counts). Two solids
//   never report anything: the game needs no collision response and no solid contacts.
// - Contacts do not need rigid bodies: colliders moved only by their transform report too.
// - Events of one step are sorted by the creation order of the pair's colliders (first by `a`,
//   then by `b`, where `a` is always the older collider), so the same inputs give the same order
//   whatever order the poses were set in.
// - Disabling or destroying a collider ends its contacts silently: no Exit is reported for it,
//   then or later, and events still waiting for delivery that name it are dropped. Enabling it
//   again reports Enter for whatever it overlaps at the next step.
// - A contact that ends because a layer, the trigger flag, the shape or the layer matrix changed
//   reports Exit at the next step, as if the colliders had moved apart.
// - A collider whose pose or size is not finite takes part in nothing until it is finite again.
//
// Ray casts see the current poses (moved colliders are brought up to date first) and report the
// first surface the ray enters from outside: a ray that starts inside or on a collider does not hit
// that collider.
//
// Rigid bodies do not collide; Integrate moves each non-kinematic body by its velocity and turns
// it by its angular velocity about the axes that are not frozen. Gravity acts only on bodies with
// useGravity set (default off: the game moves bodies by setting velocities).
//
// Handles are generation-checked: a stale or null id is ignored by every setter and read as a
// neutral value by every getter.
//
// Cost: a step in which no collider changed does nothing. Otherwise the work grows with the
// changed colliders, the grid cells they cover and the contacts in the world. Once the level has
// been walked over, steps and ray casts allocate nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/geometry.h"
#include "platform/physics/grid.h"
#include "platform/physics/pairs.h"
#include "platform/physics/slots.h"
#include "platform/physics/types.h"

namespace tt::physics {

struct WorldSettings {
    float cellSize = 3.0f;                  // broadphase cell edge in world units
    int64_t maxCellsPerCollider = 1024;     // larger colliders are tested against all others
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // for bodies with useGravity set
};

class World {
public:
    explicit World(const WorldSettings& settings = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Colliders -------------------------------------------------------------------------
    ColliderId CreateCollider(const ColliderDesc& desc);
    void DestroyCollider(ColliderId id);
    bool IsValid(ColliderId id) const;
    // Valid and enabled: the collider can be in contact and be hit.
    bool IsLive(ColliderId id) const;
    uint32_t ColliderCount() const { return colliderSlots_.LiveCount(); }

    void SetPose(ColliderId id, glm::vec3 position, glm::quat rotation, glm::vec3 lossyScale);
    void SetShape(ColliderId id, const Shape& shape);
    void SetTrigger(ColliderId id, bool isTrigger);
    void SetLayer(ColliderId id, int layer);
    void SetEnabled(ColliderId id, bool enabled);
    void SetUser(ColliderId id, uint64_t user);

    std::optional<Shape> GetShape(ColliderId id) const;
    // The shape placed at the collider's current pose; none for a stale id.
    std::optional<WorldShape> GetWorldShape(ColliderId id) const;
    bool IsTrigger(ColliderId id) const;
    int GetLayer(ColliderId id) const;  // -1 for a stale id
    bool IsEnabled(ColliderId id) const;
    uint64_t GetUser(ColliderId id) const;

    // --- Layers ----------------------------------------------------------------------------
    // Symmetric; every pair of layers meets by default.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;

    // --- Contacts --------------------------------------------------------------------------
    // Finds the contacts that began and ended since the previous step. Replaces the events of the
    // previous step, delivered or not. Must not be called while events are being delivered.
    void Step();
    // The events of the last step not yet drained, unfiltered.
    std::span<const ContactEvent> Events() const { return events_; }
    // Calls deliver(const ContactEvent&) for each event of the last step, in order, skipping an
    // event once either collider is no longer live (so a callback may disable or destroy
    // colliders, create new ones or change layers), then empties the buffer. A call from inside
    // a callback does nothing; Step from inside a callback logs an error and does nothing.
    template <class Deliver>
    void DrainEvents(Deliver&& deliver);

    // --- Queries ---------------------------------------------------------------------------
    // The nearest collider on a layer of `layerMask` that the ray enters within `maxDistance`.
    // `direction` need not be unit length; a zero direction or a distance <= 0 hits nothing.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Include);

    // --- Rigid bodies ----------------------------------------------------------------------
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    void Integrate(float dt);

    void SetBodyPose(BodyId id, glm::vec3 position, glm::quat rotation);
    void SetVelocity(BodyId id, glm::vec3 velocity);
    void SetAngularVelocity(BodyId id, glm::vec3 angularVelocity);
    void SetKinematic(BodyId id, bool kinematic);
    void SetUseGravity(BodyId id, bool useGravity);
    void SetFreezeRotation(BodyId id, uint8_t axes);
    void SetMass(BodyId id, float mass);
    // The body's state; a default BodyDesc for a stale id.
    BodyDesc GetBody(BodyId id) const;
    glm::vec3 GetBodyPosition(BodyId id) const { return GetBody(id).position; }
    glm::quat GetBodyRotation(BodyId id) const { return GetBody(id).rotation; }

private:
    // Bits of Hot::flags.
    enum : uint8_t {
        kLive = 1,       // the slot holds a collider
        kEnabled = 2,    // the owner wants it to take part
        kTrigger = 4,    // reports contacts with any collider
        kDirty = 8,      // changed since the last step: its pairs must be looked at again
        kQueued = 16,    // its slot is in dirty_ (kept across destroy so a slot is queued once)
        kInGrid = 32,    // has items in the grid cells of `range`
        kOversize = 64,  // listed in oversize_ instead of the grid
        kFresh = 128,    // shape and box match the current pose and local shape
    };

    // Everything the pair tests read, one record of two cache lines per slot: a changed collider
    // rewrites only its own record, and a cell pass reads the records of the slots it lists,
    // whose placed shapes are then at hand for the exact tests.
    struct alignas(64) Hot {
        WorldShape shape;          // placed shape (valid when kFresh)
        Aabb box;                  // world bounds of `shape` (valid when kFresh)
        CellRange range;           // grid cells of `box` (valid when kInGrid or kOversize)
        uint32_t movedStep = 0;    // last step in which the collider was dirty
        uint32_t collideMask = 0;  // layers this collider meets: its row of the layer matrix
        uint8_t layer = 0;         // 0..31
        uint8_t flags = 0;
    };

    // A cell pass's copy of one listed collider, gathered before pairing. The bounds are laid
    // out as two four-lane vectors (x, z, y, 0) so a pair of boxes is tested by two compares.
    struct alignas(16) Listed {
        float min[4];     // min x, min z, min y, 0
        float max[4];     // max x, max z, max y, 0
        uint32_t flags;   // kListed* bits
        uint32_t slot;    // the collider
        uint32_t kind;    // ShapeKind of its placed shape
        uint32_t unused;  // pads the record to 48 bytes
    };
    // Bits of Listed::flags. A pair goes on to the exact test when the two flag words together
    // have all four: one collider changed, one is a trigger, and the cell is the first column and
    // the first row the two ranges share. Both ranges cover the cell, so that is the case when
    // either range starts at the cell's column, and either at its row.
    enum : uint32_t {
        kListedMoved = 1,
        kListedTrigger = 2,
        kListedFirstX = 4,
        kListedFirstZ = 8,
        kListedAll = 15,
    };

    // A cell pass's view of one layer group: its part of the gathered copies.
    struct ListedGroup {
        uint32_t begin;
        uint32_t end;
        uint32_t meets;  // layers the group's layer meets
        uint8_t layer;
        bool moved;  // some collider of the group changed this step
    };

    struct Cold {
        Shape shape;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        glm::vec3 centerOffset{0.0f};  // world centre minus position, while turned stays false
        glm::vec3 extent{0.0f};        // half size of the world bounds, while turned stays false
        bool turned = true;            // rotation, scale or shape changed since the last build
        uint64_t user = 0;
        uint64_t serial = 0;             // creation order, sorts events
        std::vector<CellEntry> entries;  // where the grid lists it, one per cell of `range`
        uint32_t oversizeIndex = 0;      // position in oversize_ while kOversize
    };

    struct BodySlot {
        BodyDesc desc;
    };

    bool Valid(ColliderId id) const { return colliderSlots_.IsCurrent(id.index, id.generation); }
    ColliderId IdOf(uint32_t slot) const { return {slot, colliderSlots_.Generation(slot)}; }
    bool InBroadphase(uint32_t slot) const { return (hot_[slot].flags & (kInGrid | kOversize)) != 0; }
    void Changed(uint32_t slot);
    void MarkDirty(uint32_t slot);
    void EndContacts(uint32_t slot);
    void Refresh(uint32_t slot);
    void Attach(uint32_t slot);
    void MoveCells(uint32_t slot, const CellRange& to);
    void Detach(uint32_t slot);
    void FixEntry(uint32_t slot, const CellEntry& entry);
    void SyncPending();
    void RefreshAll();

    void MarkCells(uint32_t slot);
    void ScanCell(uint32_t cell);
    void ScanPairs(const ListedGroup& a, const ListedGroup& b, bool sameGroup);
    void TestCandidates();
    void ScanOversize();
    void Consider(uint32_t a, uint32_t b);
    void ExactTest(uint32_t a, uint32_t b);
    void MergeContacts();
    void PushEvent(ContactKind kind, uint32_t a, uint32_t b);
    void SortEvents();

    struct RayState;
    void RayTest(RayState& state, uint32_t slot) const;
    void RayExact(RayState& state, uint32_t slot) const;
    void RayWalkGrid(RayState& state);

    static bool ValidLayer(int layer);

    WorldSettings settings_;
    Grid grid_;
    ContactSet contacts_;
    SlotAllocator colliderSlots_;
    std::vector<Hot> hot_;                   // per collider slot
    std::vector<Cold> cold_;                 // per collider slot
    std::vector<uint32_t> oversize_;         // slots too large for the grid
    std::vector<uint32_t> dirty_;            // slots changed since the last step, each once
    std::vector<uint32_t> markedCells_;      // cells holding a changed collider this step
    std::vector<Listed> listed_;             // scratch of the running cell pass
    std::vector<ListedGroup> listedGroups_;  // scratch of the running cell pass
    std::vector<uint64_t> candidates_;       // pairs (slot << 32 | slot) that passed the filters
    std::vector<uint8_t> candidateKinds_;    // per candidate: kind of first * 3 + kind of second
    uint32_t candidateCount_ = 0;            // used part of candidates_
    std::vector<uint64_t> byKinds_;          // candidates grouped by their pair of kinds
    std::vector<uint64_t> overlapping_;      // keys of the candidates that overlap
    uint32_t inBroadphase_ = 0;              // colliders in the grid or oversize_
    std::vector<uint32_t> rayStamps_;        // per collider slot: last ray that tested it
    std::vector<uint16_t> epochs_;           // per collider slot: moves on when disabled or destroyed
    std::vector<uint64_t> dirtyBits_;        // bit per collider slot: dirty in the running step
    uint32_t rayStamp_ = 0;                  // id of the current ray
    uint32_t layerMatrix_[kLayerCount];      // bit b of row a: layers a and b meet
    std::vector<ContactEvent> events_;       // events of the last step, sorted
    struct EventKey {
        uint64_t serialA;  // creation order of the event's colliders
        uint64_t serialB;
        uint32_t index;  // position in events_ before sorting
    };
    std::vector<EventKey> eventKeys_;       // scratch of SortEvents
    std::vector<ContactEvent> eventOrder_;  // scratch of SortEvents
    uint32_t step_ = 0;                     // steps that had changed colliders
    uint64_t nextSerial_ = 1;               // serial of the next collider created
    bool draining_ = false;                 // DrainEvents is running

    SlotAllocator bodySlots_;
    std::vector<BodySlot> bodies_;  // per body slot
};

template <class Deliver>
void World::DrainEvents(Deliver&& deliver) {
    if (draining_) return;
    struct Guard {
        World& world;
        ~Guard() {
            world.events_.clear();
            world.draining_ = false;
        }
    } guard{*this};
    draining_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        const ContactEvent event = events_[i];
        if (IsLive(event.a) && IsLive(event.b)) deliver(event);
    }
}

}  // namespace tt::physics
