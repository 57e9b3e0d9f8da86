// Trigger contacts and ray casts in a crowded level, with our world and with Bullet's collision
// world stepping the very same scene and motion.
//
// Scene: 750 enemies (solid capsules) and 750 soldiers (trigger spheres) walking at 5 m/s in a
// 30 x 30 m area and bouncing off its edges, 60 tower ranges (trigger spheres of radius 3) and
// 100 stop/attack zones (trigger boxes, turned). Contacts are on only for the layer pairs the
// game needs: soldier-enemy, range-enemy and zone-enemy. One benchmark iteration is one fixed
// step: move every walker 0.1 m, hand the poses over, find the contacts, drain the events.
//
// To compare the two worlds on a busy machine, interleave their repetitions and read the minima:
//   towertide_bench --benchmark_filter='TriggerStep|Raycast' --benchmark_repetitions=8
//                   --benchmark_enable_random_interleaving=true
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/world.h"

#ifdef TT_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace {

using namespace tt::physics;

constexpr int kEnemies = 750;
constexpr int kSoldiers = 750;
constexpr int kRanges = 60;
constexpr int kZones = 100;
constexpr int kBodies = kEnemies + kSoldiers + kRanges + kZones;
constexpr float kHalfArea = 15.0f;
constexpr float kWalkSpeed = 5.0f;
constexpr int kWarmUpSteps = 100;

constexpr int kUnitLayer = 7;
constexpr int kRangeLayer = 9;
constexpr int kTouchLayer = 6;
constexpr int kEnemyLayer = 12;
constexpr int kZoneLayer = 13;
constexpr int kUsedLayers[] = {kUnitLayer, kRangeLayer, kEnemyLayer, kZoneLayer, kTouchLayer};

uint32_t LayerBit(int layer) { return 1u << layer; }

// The machine the figures come from may be shared; with repetitions, the fastest run is the one
// least disturbed by others.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// Layers that `layer` meets.
uint32_t MeetMask(int layer) {
    switch (layer) {
        case kEnemyLayer: return LayerBit(kUnitLayer) | LayerBit(kRangeLayer) | LayerBit(kZoneLayer);
        case kUnitLayer:
        case kRangeLayer:
        case kZoneLayer: return LayerBit(kEnemyLayer);
        default: return 0;
    }
}

// Small deterministic generator so that both worlds get bit-identical scenes.
struct Random {
    uint64_t state;
    float Unit() {  // [0, 1)
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return float((state * 0x2545F4914F6CDD1Dull) >> 40) / float(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
};

struct Walker {
    glm::vec3 position;
    glm::vec3 velocity;
    glm::quat rotation;  // faces the walking direction
    bool enemy;
};

struct Zone {
    glm::vec3 position;
    glm::vec3 size;
    glm::quat rotation;
};

glm::quat Facing(glm::vec3 velocity) { return glm::angleAxis(std::atan2(velocity.x, velocity.z), glm::vec3(0, 1, 0)); }

struct Scene {
    std::vector<Walker> walkers;
    std::vector<glm::vec3> ranges;
    std::vector<Zone> zones;

    explicit Scene(uint64_t seed) {
        Random rng{seed};
        for (int i = 0; i < kEnemies + kSoldiers; ++i) {
            const float angle = rng.Range(0.0f, 6.2831853f);
            const glm::vec3 velocity(std::sin(angle) * kWalkSpeed, 0.0f, std::cos(angle) * kWalkSpeed);
            walkers.push_back({{rng.Range(-kHalfArea, kHalfArea), 0.0f, rng.Range(-kHalfArea, kHalfArea)},
                               velocity,
                               Facing(velocity),
                               i < kEnemies});
        }
        for (int i = 0; i < kRanges; ++i) {
            ranges.push_back({rng.Range(-kHalfArea, kHalfArea), 0.5f, rng.Range(-kHalfArea, kHalfArea)});
        }
        for (int i = 0; i < kZones; ++i) {
            zones.push_back({{rng.Range(-kHalfArea, kHalfArea), 0.0f, rng.Range(-kHalfArea, kHalfArea)},
                             {rng.Range(1.0f, 4.0f), 2.0f, rng.Range(1.0f, 4.0f)},
                             glm::angleAxis(rng.Range(0.0f, 3.1415926f), glm::vec3(0, 1, 0))});
        }
    }

    // One fixed step of walking; walkers turn back at the edges of the area.
    void Advance() {
        for (Walker& w : walkers) {
            w.position += w.velocity * kFixedTimeStep;
            bool turned = false;
            for (int axis : {0, 2}) {
                if (std::abs(w.position[axis]) > kHalfArea && w.position[axis] * w.velocity[axis] > 0) {
                    w.velocity[axis] = -w.velocity[axis];
                    turned = true;
                }
            }
            if (turned) w.rotation = Facing(w.velocity);
        }
    }
};

// --- Ours -------------------------------------------------------------------------------------

const Shape kEnemyShape = Capsule{{0.0f, 0.8f, 0.0f}, 0.3f, 1.6f, 1};
const Shape kSoldierShape = Sphere{{0.0f, 0.2f, 0.0f}, 0.2f};

void ConfigureLayers(World& world) {
    for (int a : kUsedLayers) {
        for (int b : kUsedLayers) world.SetLayerCollision(a, b, (MeetMask(a) & LayerBit(b)) != 0);
    }
}

struct OurScene {
    Scene scene{42};
    World world;
    std::vector<ColliderId> walkerIds;

    explicit OurScene(bool withStatics) {
        ConfigureLayers(world);
        for (size_t i = 0; i < scene.walkers.size(); ++i) {
            const Walker& w = scene.walkers[i];
            ColliderDesc desc;
            desc.shape = w.enemy ? kEnemyShape : kSoldierShape;
            desc.isTrigger = !w.enemy;
            desc.layer = w.enemy ? kEnemyLayer : kUnitLayer;
            desc.position = w.position;
            desc.rotation = w.rotation;
            desc.user = i;
            walkerIds.push_back(world.CreateCollider(desc));
        }
        if (!withStatics) return;
        for (glm::vec3 p : scene.ranges) {
            ColliderDesc desc;
            desc.shape = Sphere{glm::vec3(0.0f), 3.0f};
            desc.isTrigger = true;
            desc.layer = kRangeLayer;
            desc.position = p;
            world.CreateCollider(desc);
        }
        for (const Zone& z : scene.zones) {
            ColliderDesc desc;
            desc.shape = Box{{0.0f, 1.0f, 0.0f}, z.size};
            desc.isTrigger = true;
            desc.layer = kZoneLayer;
            desc.position = z.position;
            desc.rotation = z.rotation;
            world.CreateCollider(desc);
        }
    }

    int64_t openPairs = 0;  // pairs in contact, from the events

    // Returns the number of events delivered.
    int64_t Step() {
        scene.Advance();
        for (size_t i = 0; i < walkerIds.size(); ++i) {
            const Walker& w = scene.walkers[i];
            world.SetPose(walkerIds[i], w.position, w.rotation, glm::vec3(1.0f));
        }
        world.Step();
        int64_t events = 0;
        world.DrainEvents([&](const ContactEvent& e) {
            ++events;
            openPairs += e.kind == ContactKind::Enter ? 1 : -1;
        });
        return events;
    }
};

void TriggerStep_Ours(benchmark::State& state) {
    OurScene ours(true);
    for (int i = 0; i < kWarmUpSteps; ++i) ours.Step();
    const int64_t openPairs = ours.openPairs;
    int64_t events = 0;
    for (auto _ : state) {
        events += ours.Step();
    }
    state.counters["bodies"] = kBodies;
    state.counters["pairs_after_warmup"] = double(openPairs);
    state.counters["events_per_step"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
    state.counters["per_body"] = benchmark::Counter(
        double(kBodies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(TriggerStep_Ours)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// A camera ray through a random point of the area, against the touch-box layer only: the 1,500
// walkers lie under most rays and are on other layers, so the walk usually crosses the whole area.
void Raycast_Masked1500(benchmark::State& state) {
    OurScene ours(false);
    Random rng{7};
    for (int i = 0; i < 20; ++i) {
        ColliderDesc desc;
        desc.shape = Box{{0.0f, 1.5f, 0.0f}, {2.0f, 3.0f, 2.0f}};
        desc.isTrigger = true;
        desc.layer = kTouchLayer;
        desc.position = {rng.Range(-kHalfArea, kHalfArea), 0.0f, rng.Range(-kHalfArea, kHalfArea)};
        ours.world.CreateCollider(desc);
    }
    ours.world.Step();
    const glm::vec3 camera(0.0f, 18.0f, -28.0f);
    std::vector<glm::vec3> directions;
    for (int i = 0; i < 1024; ++i) {
        const glm::vec3 target(rng.Range(-kHalfArea, kHalfArea), 0.0f, rng.Range(-kHalfArea, kHalfArea));
        directions.push_back(glm::normalize(target - camera));
    }
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const auto hit = ours.world.Raycast(camera, directions[next], 200.0f, LayerBit(kTouchLayer));
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
        next = (next + 1) % directions.size();
    }
    state.counters["colliders"] = kEnemies + kSoldiers + 20;
    state.counters["hit_share"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Raycast_Masked1500)->ComputeStatistics("min", Fastest);

// --- Bullet -----------------------------------------------------------------------------------

#ifdef TT_HAVE_BULLET

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

// Same scene in btCollisionWorld with a dynamic-tree broadphase. Static objects are put to sleep
// and all-AABB updates are off, so Bullet only refreshes the walkers' bounds each step; collision
// filter groups and masks give the same layer pairs as ours. Overlaps are read the usual way for
// trigger volumes: every manifold with a point at distance <= 0 is a pair in contact, and the
// sorted pair list is diffed with the previous step's list to make enter and exit events.
struct BulletScene {
    Scene scene{42};
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btCapsuleShape enemyShape{0.3f, 1.0f};  // cylinder part: 1.6 minus both caps
    btSphereShape soldierShape{0.2f};
    btSphereShape rangeShape{3.0f};
    std::vector<std::unique_ptr<btBoxShape>> zoneShapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // walkers first, in scene order
    std::vector<std::pair<int, int>> previous;
    std::vector<std::pair<int, int>> current;

    BulletScene() {
        world.setForceUpdateAllAabbs(false);
        for (const Walker& w : scene.walkers) {
            Add(w.enemy ? static_cast<btCollisionShape*>(&enemyShape) : &soldierShape,
                w.enemy ? kEnemyLayer : kUnitLayer, !w.enemy, false, Transform(w));
        }
        for (glm::vec3 p : scene.ranges) {
            Add(&rangeShape, kRangeLayer, true, true, btTransform(btQuaternion::getIdentity(), ToBt(p)));
        }
        for (const Zone& z : scene.zones) {
            zoneShapes.push_back(std::make_unique<btBoxShape>(ToBt(z.size * 0.5f)));
            const glm::vec3 center = z.position + z.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
            Add(zoneShapes.back().get(), kZoneLayer, true, true, btTransform(ToBt(z.rotation), ToBt(center)));
        }
    }

    ~BulletScene() {
        for (auto& object : objects) world.removeCollisionObject(object.get());
    }

    btTransform Transform(const Walker& w) const {
        const glm::vec3 offset = w.enemy ? glm::vec3(0.0f, 0.8f, 0.0f) : glm::vec3(0.0f, 0.2f, 0.0f);
        return btTransform(ToBt(w.rotation), ToBt(w.position + w.rotation * offset));
    }

    void Add(btCollisionShape* shape, int layer, bool trigger, bool still, const btTransform& pose) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(pose);
        int flags = object->getCollisionFlags();
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (still) flags |= btCollisionObject::CF_STATIC_OBJECT;
        object->setCollisionFlags(flags);
        if (still) object->setActivationState(ISLAND_SLEEPING);
        object->setUserIndex(int(objects.size()));
        world.addCollisionObject(object.get(), int(LayerBit(layer)), int(MeetMask(layer)));
        objects.push_back(std::move(object));
    }

    void CollectPairs() {
        current.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k) {
                if (m->getContactPoint(k).getDistance() > 0.0f) continue;
                const int a = m->getBody0()->getUserIndex();
                const int b = m->getBody1()->getUserIndex();
                current.emplace_back(std::min(a, b), std::max(a, b));
                break;
            }
        }
        std::sort(current.begin(), current.end());
    }

    // Returns the number of enter and exit events.
    int64_t Step() {
        scene.Advance();
        for (size_t i = 0; i < scene.walkers.size(); ++i) objects[i]->setWorldTransform(Transform(scene.walkers[i]));
        world.performDiscreteCollisionDetection();
        CollectPairs();
        int64_t events = 0;
        size_t p = 0;
        size_t c = 0;
        while (p < previous.size() || c < current.size()) {
            if (c == current.size() || (p < previous.size() && previous[p] < current[c])) {
                ++events, ++p;  // exit
            } else if (p == previous.size() || current[c] < previous[p]) {
                ++events, ++c;  // enter
            } else {
                ++p, ++c;
            }
        }
        std::swap(previous, current);
        return events;
    }
};

void TriggerStep_Bullet(benchmark::State& state) {
    BulletScene bullet;
    for (int i = 0; i < kWarmUpSteps; ++i) bullet.Step();
    state.counters["pairs_after_warmup"] = double(bullet.previous.size());
    int64_t events = 0;
    for (auto _ : state) {
        events += bullet.Step();
    }
    state.counters["bodies"] = kBodies;
    state.counters["events_per_step"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
    state.counters["per_body"] = benchmark::Counter(
        double(kBodies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(TriggerStep_Bullet)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

#endif  // TT_HAVE_BULLET

}  // namespace
