// A tower's unit count, its floor stack, its roof figures and its touch box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "services/haptics_manager.h"
#include "tests/support/gameplay_scene.h"
#include "towers/tower.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_top.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLevel = "TowerTest.Level";
constexpr const char* kSegmentTwo = "TowerTest.SegmentTwo";
constexpr const char* kSegmentThree = "TowerTest.SegmentThree";
constexpr const char* kStone = "TowerTest.Stone";
// Away from the origin, so that a local position mistaken for a world position shows up in the x
// and z checks.
constexpr glm::vec3 kTowerPos{4.0f, 0.0f, 2.0f};
// Height of the roof above the tower's foot. With kTowerPos it puts the spawn position at (4, 1,
// 2), where the newest floor is placed.
constexpr float kRoofLocalY = 1.0f;

// Registration and pools must both build the key through this function, or a pool would look for a
// template that does not exist. The band is also the pool's index in TowerFloorPool.
std::string FloorTemplate(int band) { return "TowerTest.Floor" + std::to_string(band); }

// Counts the floor-change haptic.
class CountingHaptics : public HapticsManager {
public:
    // Compared with the number of floor changes the stack test counts for itself.
    int medium = 0;
    void TriggerMediumImpact() override { ++medium; }
};

// The name is what SlotNames reports and the expected stacks are compared with. The renderer is
// needed by the material test, which reads it from each slot.
GameObject* NamedMeshObject(const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<MeshRenderer>();
    return go;
}

// Borrowed pointers into one tower's object tree, valid until the test destroys that tower.
struct TowerRig {
    Tower* tower = nullptr;
    TowerTop* top = nullptr;
    // In the same order as the roof's UnitHolder, so index i is the figure shown for unit i + 1 of
    // the top floor.
    std::vector<GameObject*> figures;
    GameObject* touch = nullptr;
};

struct TowerOptions {
    TowerType type = TowerType::TowerArchers;
    // When false, the Visuals object and the roof are still built, but the tower is not told of
    // them: its TowerVisualsTR stays unset.
    bool visuals = true;
    bool boxCollider = true;
    bool touchActive = true;
    // The towerHeight that the touch object carries before the tower first changes it.
    float contentTowerHeight = 0.0f;
};

// Builds its own managers, with counting haptics and one floor pool per height band, and puts
// whole towers together in BuildTower. The tests then drive a tower through AddUnit and RemoveUnit
// and compare its slots, roof, touch box and pools with what the unit count calls for.
class TowerFloorsTest : public GameplayTest {
protected:
    void SetUp() override {
        InstallAssets(kLevel);
        // The segment names, the templates and the stone material have to be in place before
        // BuildManagers and the first tower, which refer to them by name.
        assets->TopSegmentTwo = kSegmentTwo;
        assets->TopSegmentThree = kSegmentThree;
        RegisterTemplates();
        Material stone;
        stone.name = kStone;
        Materials::Register(stone);
        BuildManagers();
    }

    static void RegisterTemplates() {
        // The band is captured by value because the factory is called long after the loop has
        // ended. Template "TowerTest.Floor1" yields an object named "Floor1", the short form that
        // the expected stacks use.
        for (int band = 0; band < 3; ++band)
            Templates::Register(FloorTemplate(band),
                                [band] { return NamedMeshObject("Floor" + std::to_string(band)); });
        Templates::Register(kSegmentTwo, [] { return NamedMeshObject("SegmentTwo"); });
        Templates::Register(kSegmentThree, [] { return NamedMeshObject("SegmentThree"); });
    }

    // Replaces the base fixture's setup. Each group goes live as soon as it is complete, and the
    // towers come later, so they find the managers, the level and the pools already running.
    void BuildManagers() {
        GameObject* managers = GameObject::Create("Managers");
        managers->AddComponent<GameManager>();
        // Added as the haptics manager of this process, so the impacts that towers trigger end up
        // in its counter.
        haptics = managers->AddComponent<CountingHaptics>();
        Engine::MakeLive(managers);
        GameObject* level = GameObject::Create("LevelRoot");
        level->AddComponent<LevelManager>()->TowerMaterial = kStone;
        Engine::MakeLive(level);

        GameObject* pools = GameObject::Create("Pools");
        auto* pm = pools->AddComponent<PoolManager>();
        for (int band = 0; band < 3; ++band) {
            GameObject* holder = GameObject::Create("FloorPool" + std::to_string(band));
            holder->transform()->SetParent(pools->transform(), false);
            auto* pool = holder->AddComponent<ObjectPool>();
            // The template name is set before the pools go live.
            pool->templateName = FloorTemplate(band);
            // The order matters: position in this list is the band that GetCurrentPoolIndex refers
            // to.
            pm->TowerFloorPool.emplace_back(pool);
            floorPools[band] = pool;
        }
        Engine::MakeLive(pools);
    }

    // The tree is root, then Visuals with the roof and its figures, and beside Visuals the Touch
    // object. Everything is wired while dormant and goes live in one step, because the tower reads
    // its roof position, touch box and input type at that moment.
    TowerRig BuildTower(const TowerOptions& o = {}) {
        TowerRig rig;
        GameObject* root = GameObject::Create("Tower");
        root->transform()->set_position(kTowerPos);
        rig.tower = root->AddComponent<Tower>();
        rig.tower->TowerType = o.type;
        GameObject* visuals = GameObject::Create("Visuals");
        visuals->transform()->SetParent(root->transform(), false);
        GameObject* top = GameObject::Create("Top");
        top->transform()->SetParent(visuals->transform(), false);
        top->transform()->set_localPosition({0.0f, kRoofLocalY, 0.0f});
        rig.top = top->AddComponent<TowerTop>();
        rig.top->towerTopMR = top->AddComponent<MeshRenderer>();
        // One figure for each unit a floor can hold. The full floors below the roof show none.
        for (int i = 0; i < gameplay->TowerUnitsPerFloor; ++i) {
            GameObject* figure = GameObject::Create("Figure" + std::to_string(i));
            figure->transform()->SetParent(top->transform(), false);
            figure->AddComponent<UnitMovement>();
            figure->AddComponent<Animator>();
            // Figures start hidden, so one found active was switched on by the roof as units came
            // in.
            figure->SetActive(false);
            rig.top->UnitHolder.emplace_back(figure);
            rig.figures.push_back(figure);
        }
        rig.touch = GameObject::Create("Touch");
        rig.touch->layer = Layers::TOWER_INPUT_INT;
        rig.touch->transform()->SetParent(root->transform(), false);
        if (o.boxCollider) {
            auto* box = rig.touch->AddComponent<BoxCollider>();
            box->set_isTrigger(true);
            box->set_size({3.0f, 1.0f, 4.0f});
        }
        rig.touch->AddComponent<TowerInputColliderSize>()->towerHeight = o.contentTowerHeight;
        // Switched off before going live, so that a touch object found active later was turned on
        // by the tower.
        rig.touch->SetActive(o.touchActive);
        // Left unset, this makes the tower count units without building floors or showing figures.
        if (o.visuals) rig.tower->TowerVisualsTR = visuals->transform();
        rig.tower->TowerTop = rig.top;
        Engine::MakeLive(root);
        return rig;
    }

    static int FiguresShown(const TowerRig& rig) {
        int shown = 0;
        for (GameObject* f : rig.figures) shown += f->activeSelf() ? 1 : 0;
        return shown;
    }
    static std::vector<std::string> SlotNames(const Tower* t) {
        std::vector<std::string> names;
        // A Ref reads as false once its object has been destroyed, so a dead slot shows up as
        // "<gone>" instead of being dereferenced.
        for (const Ref<GameObject>& slot : t->NormalFloors) names.push_back(slot ? slot->name : "<gone>");
        return names;
    }
    // Floors currently out of the three pools. Segments do not appear here because they are not
    // pooled.
    int SpawnedFloors() const {
        int n = 0;
        for (ObjectPool* p : floorPools) n += p->CountSpawned();
        return n;
    }

    CountingHaptics* haptics = nullptr;
    ObjectPool* floorPools[3] = {};
};

// The stack as units come and go, with the default values (5 units per floor, floors 0.5 high,
// segments at heights 2 and 5, touch box at most 6 floor heights).
TEST_F(TowerFloorsTest, StackFollowsTheUnitCountUpAndDown) {
    struct Row {
        int units;
        std::vector<std::string> slots;  // highest first
        int figuresShown;
        int poolIndex;
        int segmentIndex;
        float boxHeight;
        float towerHeight;
    };
    const std::vector<std::string> f0x3 = {"Floor0", "Floor0", "Floor0"};
    // Takes the list by value and returns the extended copy, so f0x3 and upToNine stay unchanged
    // for the rows that follow.
    auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        return v;
    };
    const std::vector<std::string> upToNine =
        with(f0x3, {"SegmentTwo", "Floor1", "Floor1", "Floor1", "Floor1", "Floor1"});
    // Heights decide what is placed. With 21 units the fourth slot is due at 4 x 0.5 = 2, exactly
    // the first segment height, so it is SegmentTwo; the tenth, at 51 units, is due at 5. The pool
    // index moves one slot earlier, at 16 and 46 units, when the tower's height reaches 2 and 5,
    // while the segment index moves once the segment stands. From 31 units the box stays at 6 x
    // 0.5 = 3 while the tower grows on.
    const std::vector<Row> rows = {
        {0, {}, 0, 0, 0, 0.5f, 0.5f},
        {1, {}, 1, 0, 0, 0.5f, 0.5f},
        {5, {}, 5, 0, 0, 0.5f, 0.5f},
        {6, {"Floor0"}, 1, 0, 0, 1.0f, 1.0f},
        {10, {"Floor0"}, 5, 0, 0, 1.0f, 1.0f},
        {11, {"Floor0", "Floor0"}, 1, 0, 0, 1.5f, 1.5f},
        {16, f0x3, 1, 1, 0, 2.0f, 2.0f},
        {20, f0x3, 5, 1, 0, 2.0f, 2.0f},
        {21, with(f0x3, {"SegmentTwo"}), 1, 1, 1, 2.5f, 2.5f},
        {26, with(f0x3, {"SegmentTwo", "Floor1"}), 1, 1, 1, 3.0f, 3.0f},
        {31, with(f0x3, {"SegmentTwo", "Floor1", "Floor1"}), 1, 1, 1, 3.0f, 3.5f},
        {46, upToNine, 1, 2, 1, 3.0f, 5.0f},
        {50, upToNine, 5, 2, 1, 3.0f, 5.0f},
        {51, with(upToNine, {"SegmentThree"}), 1, 2, 2, 3.0f, 5.5f},
        {56, with(upToNine, {"SegmentThree", "Floor2"}), 1, 2, 2, 3.0f, 6.0f},
    };
    TowerRig rig = BuildTower();
    Tower* t = rig.tower;
    // Read before any unit comes in. The roof climbs with the stack, so its current position could
    // not serve as the base for the checks below.
    const glm::vec3 spawn = t->SpawnPosition();
    EXPECT_EQ(spawn, kTowerPos + glm::vec3(0, kRoofLocalY, 0)) << "the roof's position at creation";
    const float fh = assets->floorHeight;
    int slotChanges = 0;

    // Run after every single step in both directions. A failed ASSERT leaves this lambda but not
    // the test, so the remaining steps still run.
    auto check = [&](int units, bool goingUp) {
        SCOPED_TRACE(std::string(goingUp ? "up" : "down") + " at " + std::to_string(units) + " units");
        ASSERT_EQ(t->NumberOfUnitsInside, units);
        const int perFloor = gameplay->TowerUnitsPerFloor;
        // The first five units stand on the roof without a floor: 5 units give 4 / 5 = 0 slots and
        // 5 figures, while 6 give 1 slot and 1 figure.
        const int slots = units == 0 ? 0 : (units - 1) / perFloor;
        const int shown = units == 0 ? 0 : (units - 1) % perFloor + 1;
        ASSERT_EQ(static_cast<int>(t->NormalFloors.size()), slots);
        ASSERT_EQ(rig.top->activeUnits, shown);
        for (int i = 0; i < static_cast<int>(rig.figures.size()); ++i)
            ASSERT_EQ(rig.figures[i]->activeSelf(), i < shown) << "figure " << i;
        EXPECT_NEAR(rig.top->transform()->position().y, spawn.y + fh * slots, 1e-5f) << "the roof rides the stack";
        for (int i = 0; i < slots; ++i) {
            const glm::vec3 p = t->NormalFloors[i]->transform()->position();
            // With three slots, slot 0 sits two floor heights above the spawn position and slot 2
            // right at it. A new floor goes in at the bottom and lifts all the others.
            EXPECT_NEAR(p.y, spawn.y + fh * (slots - 1 - i), 1e-5f) << "slot " << i << ": newest at the bottom";
            EXPECT_NEAR(p.x, spawn.x, 1e-5f);
            EXPECT_NEAR(p.z, spawn.z, 1e-5f);
            EXPECT_EQ(t->NormalFloors[i]->transform()->parent(), t->TowerVisualsTR.get());
        }
        // SegmentTwo is the fourth slot and SegmentThree the tenth. With 11 slots, that leaves 9
        // pooled floors.
        EXPECT_EQ(SpawnedFloors() + (slots >= 4 ? 1 : 0) + (slots >= 10 ? 1 : 0), slots)
            << "every slot but the two segments is a pooled floor";
        // The same rows serve the way up and the way down, so the state must follow from the unit
        // count alone and not from how it was reached.
        for (const Row& row : rows) {
            if (row.units != units) continue;
            EXPECT_EQ(SlotNames(t), row.slots);
            EXPECT_EQ(FiguresShown(rig), row.figuresShown);
            EXPECT_EQ(t->GetCurrentPoolIndex(), row.poolIndex);
            EXPECT_EQ(t->GetCurrentSegmentIndex(), row.segmentIndex);
            // This height has no cap and counts the base as one floor: 11 slots give 0.5 x 12 = 6.
            EXPECT_FLOAT_EQ(t->TowerHeight(), fh * static_cast<float>(slots + 1));
            // Before its first floor change the touch box keeps the content's values.
            if (slots > 0 || !goingUp) {
                const BoxCollider* box = rig.touch->GetComponent<BoxCollider>();
                EXPECT_FLOAT_EQ(box->size().y, row.boxHeight);
                EXPECT_FLOAT_EQ(box->center().y, row.boxHeight * 0.5f);
                EXPECT_FLOAT_EQ(box->size().x, 3.0f) << "width and depth stay";
                EXPECT_FLOAT_EQ(box->size().z, 4.0f);
                EXPECT_FLOAT_EQ(t->GetTowerHeight(), row.towerHeight);
            }
        }
    };

    check(0, true);
    // Sixty units bring (60 - 1) / 5 = 11 slots, enough to pass both segments and reach the third
    // band.
    for (int units = 1; units <= 60; ++units) {
        const size_t before = t->NormalFloors.size();
        t->AddUnit();
        slotChanges += t->NormalFloors.size() != before ? 1 : 0;
        check(units, true);
    }
    for (int units = 59; units >= 0; --units) {
        const size_t before = t->NormalFloors.size();
        t->RemoveUnit();
        slotChanges += t->NormalFloors.size() != before ? 1 : 0;
        check(units, false);
    }
    // Eleven floors added and the same eleven taken away.
    EXPECT_EQ(slotChanges, 22);
    EXPECT_EQ(haptics->medium, slotChanges) << "one medium impact per floor change";
    EXPECT_EQ(SpawnedFloors(), 0) << "every floor went back";
}

// The lowest slot goes back to the pool of the band it was spawned in; the segments are
// destroyed instead.
TEST_F(TowerFloorsTest, RemovedSlotReturnsToItsOwnPoolOrIsDestroyed) {
    struct Case {
        int from;
        int poolBand;  // -1: a top segment, destroyed
        const char* slotName;
    };
    // Each count is the first unit on a new floor, so taking one unit away removes the slot just
    // added. At 16 and 46 units the current pool index has already moved on to 1 and 2, yet the
    // floor must go back to pool 0 and 1, where it came from.
    const Case cases[] = {
        {6, 0, "Floor0"},  {16, 0, "Floor0"},        {21, -1, "SegmentTwo"}, {26, 1, "Floor1"},
        {46, 1, "Floor1"}, {51, -1, "SegmentThree"}, {56, 2, "Floor2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        TowerRig rig = BuildTower();
        for (int i = 0; i < c.from; ++i) rig.tower->AddUnit();
        // Held as a Ref so that its destruction can be seen after the tower has dropped the slot.
        Ref<GameObject> lowest = rig.tower->NormalFloors.back();
        ASSERT_EQ(lowest->name, c.slotName);
        rig.tower->RemoveUnit();
        // The frame gives a deferred destruction time to take effect before the check.
        Engine::Frame(kFrame);
        if (c.poolBand < 0) {
            EXPECT_FALSE(lowest) << "segments are never pooled";
        } else {
            ASSERT_TRUE(lowest);
            EXPECT_TRUE(floorPools[c.poolBand]->IsInReserve(lowest.get()));
            EXPECT_FALSE(lowest->activeSelf());
        }
        GameObject::DestroyImmediate(rig.tower->gameObject());
        // Floors still in the stack did not go through RemoveUnit, so the pools are told to take
        // them back before the next case.
        for (ObjectPool* p : floorPools) p->DespawnAll();
    }
}

// A floor height that does not divide the segment heights never meets them exactly: no segment
// is placed, yet floors still switch pools at the two heights.
TEST_F(TowerFloorsTest, UnevenFloorHeightPlacesNoSegmentButStillSwitchesPools) {
    // Must be set before the tower is built. In steps of 0.3 the height passes from 1.8 to 2.1 and
    // from 4.8 to 5.1, missing both 2 and 5.
    assets->floorHeight = 0.3f;
    TowerRig rig = BuildTower();
    // 96 units are the first count to give 19 slots: (96 - 1) / 5 = 19.
    for (int i = 0; i < 96; ++i) rig.tower->AddUnit();
    ASSERT_EQ(rig.tower->NormalFloors.size(), 19u);
    // Slot k is added at height 0.3 k: below 2 up to k = 6, below 5 up to k = 16.
    std::vector<std::string> expected(6, "Floor0");
    // Six, ten and three floors add up to the 19 slots, with no place left out for a segment.
    expected.insert(expected.end(), 10, "Floor1");
    expected.insert(expected.end(), 3, "Floor2");
    EXPECT_EQ(SlotNames(rig.tower), expected);
    for (int i = 0; i < 96; ++i) rig.tower->RemoveUnit();
    EXPECT_TRUE(rig.tower->NormalFloors.empty());
    for (int band = 0; band < 3; ++band) {
        EXPECT_EQ(floorPools[band]->CountSpawned(), 0) << "band " << band;
        // The pools began empty and nothing was returned on the way up, so each reserve must now
        // hold exactly the floors its band supplied: 6, 10 and 3. A floor returned to the wrong
        // pool would upset two of these counts.
        EXPECT_EQ(floorPools[band]->CountInactive(),
                  static_cast<int>(std::count(expected.begin(), expected.end(), "Floor" + std::to_string(band))));
    }
}

TEST_F(TowerFloorsTest, FloorsSegmentsAndRoofTakeTheLevelsTowerMaterial) {
    TowerRig rig = BuildTower();
    // 26 units give five slots: three Floor0, SegmentTwo and one Floor1. That covers pooled floors
    // of two bands as well as a segment.
    for (int i = 0; i < 26; ++i) rig.tower->AddUnit();
    Engine::Frame(kFrame);
    for (const Ref<GameObject>& slot : rig.tower->NormalFloors) {
        const MeshRenderer* mr = slot->GetComponent<MeshRenderer>();
        ASSERT_NE(mr->sharedMaterial(), nullptr) << slot->name;
        EXPECT_EQ(mr->sharedMaterial()->name, kStone) << slot->name;
    }
    ASSERT_NE(rig.top->towerTopMR->sharedMaterial(), nullptr);
    EXPECT_EQ(rig.top->towerTopMR->sharedMaterial()->name, kStone);
}

TEST_F(TowerFloorsTest, CountChangesWithoutVisualsOrOnAnEmptyTower) {
    struct Case {
        const char* name;
        bool visuals;
        int add;
        int remove;
        int expectedUnits;
    };
    // Twelve units would make two floors on a tower with visuals, but none here. Taking five from
    // three stops at 0, so the count does not go negative.
    const Case cases[] = {
        {"no visuals: count only", false, 12, 0, 12},
        {"no visuals: down to empty and past it", false, 3, 5, 0},
        {"remove from an empty tower", true, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TowerRig rig = BuildTower({.visuals = c.visuals});
        for (int i = 0; i < c.add; ++i) rig.tower->AddUnit();
        for (int i = 0; i < c.remove; ++i) rig.tower->RemoveUnit();
        EXPECT_EQ(rig.tower->NumberOfUnitsInside, c.expectedUnits);
        EXPECT_TRUE(rig.tower->NormalFloors.empty());
        EXPECT_EQ(FiguresShown(rig), 0);
        // The roof is still attached to the tower in the cases without visuals, so this shows that
        // it was not told of the units either.
        EXPECT_EQ(rig.top->activeUnits, 0);
        EXPECT_EQ(SpawnedFloors(), 0);
        GameObject::DestroyImmediate(rig.tower->gameObject());
    }
}

// The touch box footprint by input type: drag inputs size it for the castle or a tower.
TEST_F(TowerFloorsTest, TouchBoxFootprintAndActivationByInputType) {
    struct Case {
        InputType input;
        TowerType type;
        bool touchStartsActive;
        bool expectActive;
        glm::vec3 expectedSize;  // checked while the touch object is active
    };
    const glm::vec3 content{3.0f, 1.0f, 4.0f};
    // Tap inputs leave both the size and the active state as built, even for a castle. Drag inputs
    // set width and depth, 15 by 2 for a castle and 2 by 2 for other towers, and keep the height
    // of 1. A castle's inactive touch object is switched on as well; an archer tower's stays off,
    // and its size is not checked.
    const Case cases[] = {
        {InputType::TapAndHold_CircleRange, TowerType::TowerArchers, true, true, content},
        {InputType::TapAndHold_GetFromAllTowers, TowerType::TowerCastle, true, true, content},
        {InputType::TapAndHold_CircleRange, TowerType::TowerCastle, false, false, content},
        {InputType::DragAndHold_State, TowerType::TowerArchers, true, true, {2.0f, 1.0f, 2.0f}},
        {InputType::DragAndRelease, TowerType::TowerCanon, true, true, {2.0f, 1.0f, 2.0f}},
        {InputType::DragAndRelease, TowerType::TowerArchers, false, false, content},
        {InputType::DragAndRelease, TowerType::TowerCastle, false, true, {15.0f, 1.0f, 2.0f}},
        {InputType::DragAndHold_State, TowerType::TowerCastle, true, true, {15.0f, 1.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.input)) + " type " + std::to_string(static_cast<int>(c.type)) +
                     (c.touchStartsActive ? " active" : " inactive"));
        // Set before the tower is built, since no frame runs before the checks: the box has to be
        // right as soon as the tower goes live.
        gameplay->InputType = c.input;
        TowerRig rig = BuildTower({.type = c.type, .touchActive = c.touchStartsActive});
        EXPECT_EQ(rig.touch->activeSelf(), c.expectActive) << "only a castle's touch object is switched on";
        if (c.expectActive) {
            const glm::vec3 size = rig.touch->GetComponent<BoxCollider>()->size();
            EXPECT_EQ(size, c.expectedSize);
        }
        GameObject::DestroyImmediate(rig.tower->gameObject());
    }
}

TEST_F(TowerFloorsTest, TowerHeightKeepsTheContentValueUntilTheFirstFloorChange) {
    TowerRig rig = BuildTower({.contentTowerHeight = 1.25f});
    // Five units fit on the roof without a floor, so the stack has not changed and the 1.25 is
    // left as it was.
    for (int i = 0; i < 5; ++i) rig.tower->AddUnit();
    EXPECT_FLOAT_EQ(rig.tower->GetTowerHeight(), 1.25f);
    rig.tower->AddUnit();
    // The sixth unit brings the first floor, and the height becomes 2 x 0.5 = 1, replacing the
    // content's value even though that was larger.
    EXPECT_FLOAT_EQ(rig.tower->GetTowerHeight(), 1.0f);
}

TEST_F(TowerFloorsTest, TouchObjectWithoutBoxLogsOnEveryFloorChange) {
    LogCapture log;
    TowerRig rig = BuildTower({.boxCollider = false});
    // Floors are added at units 6 and 11. The RemoveUnit below goes back to 10 units and one
    // floor, the third change.
    for (int i = 0; i < 11; ++i) rig.tower->AddUnit();
    rig.tower->RemoveUnit();
    int errors = 0;
    for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Error && line.text == "No towerInputCollider in Touch") ++errors;
    EXPECT_EQ(errors, 3) << "two floors added, one removed";
    EXPECT_FLOAT_EQ(rig.tower->GetTowerHeight(), 0.0f) << "nothing else changes";
    EXPECT_EQ(rig.tower->NormalFloors.size(), 1u) << "the stack itself carries on";
}

// Roof figures punch while the tower shoots; a figure shown meanwhile joins in.
TEST_F(TowerFloorsTest, RoofFiguresShootAndIdle) {
    TowerRig rig = BuildTower();
    for (int i = 0; i < 3; ++i) rig.tower->AddUnit();
    rig.top->Shoot();
    EXPECT_TRUE(rig.top->shooting);
    // The fourth figure appears after Shoot was called, so it has to take its animation from the
    // roof's shooting flag.
    rig.tower->AddUnit();
    // The animators need a frame before CurrentState reports the new animation.
    Engine::Frame(kFrame);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.figures[i]->GetComponent<Animator>()->CurrentState(), "metarig_Punch") << "figure " << i;

    rig.top->Idle();
    EXPECT_FALSE(rig.top->shooting);
    Engine::Frame(kFrame);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.figures[i]->GetComponent<Animator>()->CurrentState(), "Idle") << "figure " << i;
    // The fifth unit still fits on the roof, so the same figures stay in use and figure 4 is newly
    // shown with the shooting flag already cleared.
    rig.tower->AddUnit();
    Engine::Frame(kFrame);
    EXPECT_EQ(rig.figures[4]->GetComponent<Animator>()->CurrentState(), "Idle") << "no punch once idle";
}

}  // namespace
}  // namespace tt
