/*
 * Builds the game's templates through Templates and checks the hierarchies they give: the
 * components, layers, tags, active flags and references that the rules of play lean on. Most tests
 * use the fixture's Build, whose objects have had no creation callback, and TearDown frees them.
 * Two tests call Templates::Instantiate instead, because what they check comes into being with
 * live objects, and one of those also runs frames so that contacts reach the tower's range list.
 * The contact rules between layers are global state in Physics, so the tests that depend on them
 * configure them first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/scene_constants.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphics.h"
#include "scene/game_setup.h"
#include "scene/game_templates.h"
#include "scene/template_names.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "towers/projectile.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_top.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TemplatesTest : public ProcessTest {
protected:
    void SetUp() override {
        // Live towers ask the game manager for the level's material, and a game manager loads a
        // level at its first frame: the whole game is registered.
        RegisterGame();
    }
    // The built hierarchies never went live, so the process reset does not see them.
    void TearDown() override {
        // built_ holds plain pointers, so a test must not destroy an object it got from Build;
        // this loop would then destroy it a second time.
        for (GameObject* go : built_) GameObject::DestroyImmediate(go);
    }
    // A hierarchy as the template leaves it, before any creation callback; freed at the end.
    GameObject* Build(const char* name) {
        GameObject* go = Templates::Build(name);
        // A null result is handed back but not listed, which lets TearDown destroy each entry
        // without a check.
        if (go) built_.push_back(go);
        return go;
    }
    // Read from the configuration at each call, so a change of the units per floor carries over to
    // the expected figure count by itself.
    static int UnitsPerFloor() { return GameplayConfiguration::instance()->TowerUnitsPerFloor; }
    std::vector<GameObject*> built_;
};

TEST_F(TemplatesTest, EveryTemplateBuildsARootOfItsName) {
    // The list is kept by hand: a new template gets this check once its name is added here.
    const char* names[] = {
        TemplateNames::CASTLE,
        TemplateNames::TOWER_ARCHERS,
        TemplateNames::TOWER_CANON,
        TemplateNames::TOWER_FLOOR_0,
        TemplateNames::TOWER_FLOOR_1,
        TemplateNames::TOWER_FLOOR_2,
        TemplateNames::TOP_SEGMENT_TWO,
        TemplateNames::TOP_SEGMENT_THREE,
        TemplateNames::SEND_LINE,
        TemplateNames::PLAYER_UNIT,
        TemplateNames::ENEMY_BASIC,
        TemplateNames::ENEMY_RUNNER,
        TemplateNames::ENEMY_BOSS,
        TemplateNames::PROJECTILE,
        TemplateNames::PERFECT,
        TemplateNames::PLAYER_UNIT_PARTICLE,
        TemplateNames::PLAYER_UNIT_VISUAL_PATH,
        TemplateNames::WIN_PARTICLE,
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Asked before building, so that a name nobody registered is told apart from a template
        // that fails to build.
        ASSERT_TRUE(Templates::Exists(name));
        GameObject* go = Build(name);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name, name);
    }
}

// What each kind of tower must carry for the rules of towers, sending, shooting and input.
struct TowerCase {
    const char* templateName;
    // The kind the tower component itself must report, compared with its TowerType field.
    TowerType type;
    bool hasVisuals;   // floors stack under TowerVisualsTR
    bool touchActive;  // the castle's touch box waits for a drag input to switch it on
    // False means that no TowerAttack may exist below the tower, and the checks of the range
    // sphere are then skipped.
    bool hasRange;
};

TEST_F(TemplatesTest, TowersCarryRoofFiguresTouchBoxRangeAndSelection) {
    const TowerCase cases[] = {
        {TemplateNames::CASTLE, TowerType::TowerCastle, false, false, false},
        {TemplateNames::TOWER_ARCHERS, TowerType::TowerArchers, true, true, true},
        {TemplateNames::TOWER_CANON, TowerType::TowerCanon, true, true, true},
    };
    for (const TowerCase& c : cases) {
        SCOPED_TRACE(c.templateName);
        GameObject* root = Build(c.templateName);
        // The true argument lets the search reach inactive objects too. The touch box lookup below
        // needs the same, since the castle's box is switched off in the template.
        Tower* tower = root->GetComponentInChildren<Tower>(true);
        ASSERT_NE(tower, nullptr);
        EXPECT_EQ(tower->TowerType, c.type);
        EXPECT_EQ(tower->gameObject()->layer, Layers::TOWER_INT);
        EXPECT_NE(tower->GetComponent<Collider>(), nullptr) << "the growing range zone meets the tower body";
        EXPECT_NE(tower->GetComponent<Animator>(), nullptr) << "the send bounce";
        // The cast turns the reference into a plain yes or no, so a castle that has a visuals
        // parent fails just as an archers' tower without one does.
        EXPECT_EQ(static_cast<bool>(tower->TowerVisualsTR), c.hasVisuals);
        // The tower keeps its line as a template name, not as an object, so a misspelt name would
        // otherwise show up only when something builds it.
        EXPECT_TRUE(Templates::Exists(tower->line));

        ASSERT_TRUE(tower->TowerTop);
        // The size must match exactly: with 5 units per floor in the configuration, neither 4 nor
        // 6 figures would pass.
        ASSERT_EQ(static_cast<int>(tower->TowerTop->UnitHolder.size()), UnitsPerFloor());
        for (const Ref<GameObject>& figure : tower->TowerTop->UnitHolder) {
            ASSERT_TRUE(figure);
            // Figures start hidden in the template, so a new tower shows none of them until
            // something switches them on.
            EXPECT_FALSE(figure->activeSelf());
            EXPECT_NE(figure->GetComponent<UnitMovement>(), nullptr);
            EXPECT_NE(figure->GetComponent<Animator>(), nullptr);
        }
        EXPECT_TRUE(tower->TowerTop->towerTopMR);

        auto* touch = tower->gameObject()->GetComponentInChildren<TowerInputColliderSize>(true);
        ASSERT_NE(touch, nullptr);
        EXPECT_EQ(touch->gameObject()->layer, Layers::TOWER_INPUT_INT);
        EXPECT_NE(touch->GetComponent<BoxCollider>(), nullptr);
        EXPECT_EQ(touch->gameObject()->activeSelf(), c.touchActive);
        EXPECT_GT(touch->towerHeight, 0.0f) << "shots start at a height drawn up to it";

        ASSERT_TRUE(tower->TowerSelectedGO);
        EXPECT_FALSE(tower->TowerSelectedGO->activeSelf());

        auto* attack = tower->gameObject()->GetComponentInChildren<TowerAttack>(true);
        // Compares presence with the flag in both directions: a castle with a range fails here,
        // and so does a shooting tower without one.
        ASSERT_EQ(attack != nullptr, c.hasRange);
        // Past the assertion above, a null attack can only be the castle's expected case.
        if (!attack) continue;
        auto* sphere = attack->GetComponent<SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_TRUE(sphere->isTrigger());
        // Ties the collider to the configured attack range, so that the range has one source and a
        // number typed into the template cannot drift from it.
        EXPECT_FLOAT_EQ(sphere->radius(), GameplayConfiguration::instance()->TowerAttackRange);
        EXPECT_EQ(attack->gameObject()->layer, Layers::TOWER_ATTACK_INT);
    }
}

TEST_F(TemplatesTest, CastleWiresItsBarFiguresDoorAndTower) {
    GameObject* root = Build(TemplateNames::CASTLE);
    auto* castle = root->GetComponent<Castle>();
    ASSERT_NE(castle, nullptr);
    ASSERT_TRUE(castle->HPFillImage);
    EXPECT_EQ(castle->HPFillImage->type, ImageType::Filled);
    EXPECT_NE(castle->HPFillImage->transform()->parent(), nullptr) << "the bar's fade group goes on the parent";
    EXPECT_TRUE(castle->castleMeshRenderer);
    ASSERT_TRUE(castle->DoorAnimator);
    // Looks at the component's enabled flag, not at the active flag of the door's object, which is
    // a separate switch.
    EXPECT_FALSE(castle->DoorAnimator->enabled()) << "the door moves only while enemies attack";
    ASSERT_TRUE(castle->CircleParticleGO);
    EXPECT_FALSE(castle->CircleParticleGO->activeSelf());
    // An empty holder would let the loop below pass without checking anything.
    ASSERT_FALSE(castle->PlayerUnitsHolder.empty());
    for (const Ref<GameObject>& figure : castle->PlayerUnitsHolder) EXPECT_FALSE(figure->activeSelf());
    // The castle takes the first tower among its children as its own.
    Tower* first = root->GetComponentInChildren<Tower>(true);
    EXPECT_EQ(first->TowerType, TowerType::TowerCastle);
    // The tower has to be a direct child: neither on the castle's root object itself nor nested
    // any deeper.
    EXPECT_EQ(first->transform()->parent(), root->transform());
}

// A floor slot comes in at the roof's starting position and fills one floor height above it.
TEST_F(TemplatesTest, FloorSlotsStandOnTheirPivotAndShowAMesh) {
    const char* names[] = {TemplateNames::TOWER_FLOOR_0, TemplateNames::TOWER_FLOOR_1, TemplateNames::TOWER_FLOOR_2,
                           TemplateNames::TOP_SEGMENT_TWO, TemplateNames::TOP_SEGMENT_THREE};
    // The tolerance below scales with this height: 5 % of a floor either way at the bottom and at
    // the top.
    const float h = AssetsConfiguration::instance()->floorHeight;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        GameObject* slot = Build(name);
        auto* mesh = slot->GetComponentInChildren<MeshRenderer>(true);
        ASSERT_NE(mesh, nullptr);
        const Transform* t = mesh->transform();
        // Takes the mesh as one unit tall and centred on its own origin, so half the scale lies on
        // each side of its position. With a floor height of 2, a mesh at y = 1 with scale 2 runs
        // from 0 to 2. Local values are relative to the parent, so the sum describes the slot only
        // while nothing between the slot and the mesh shifts or scales it.
        const float bottom = t->localPosition().y - t->localScale().y * 0.5f;
        const float top = t->localPosition().y + t->localScale().y * 0.5f;
        EXPECT_NEAR(bottom, 0.0f, 0.05f * h);
        EXPECT_NEAR(top, h, 0.05f * h);
    }
}

// One enemy's figures as read from its built template, kept so that the kinds can be compared
// after the loop.
struct EnemyCase {
    const char* name;
    // The scale is the root's local scale along y.
    float speed, hp, scale;
};

TEST_F(TemplatesTest, EnemiesAreTaggedBodiesWithTheirLookWired) {
    std::vector<EnemyCase> seen;
    // The order matters: seen is read by position after the loop, as basic, runner and boss.
    for (const char* name : {TemplateNames::ENEMY_BASIC, TemplateNames::ENEMY_RUNNER, TemplateNames::ENEMY_BOSS}) {
        SCOPED_TRACE(name);
        GameObject* root = Build(name);
        EXPECT_EQ(root->tag, Tags::ENEMY);
        EXPECT_EQ(root->layer, Layers::UNIT_INT);
        auto* movement = root->GetComponent<UnitMovement>();
        auto* enemy = root->GetComponent<EnemyUnit>();
        ASSERT_NE(movement, nullptr);
        ASSERT_NE(enemy, nullptr);
        EXPECT_TRUE(movement->isEnemyUnit);
        EXPECT_NE(root->GetComponent<Animator>(), nullptr);
        auto* body = root->GetComponent<Collider>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isTrigger()) << "enemy bodies must not report contacts with each other";
        ASSERT_TRUE(enemy->SkinMR);
        // The outline must sit on the same object as the skin's renderer; one elsewhere in the
        // hierarchy does not count.
        EXPECT_NE(enemy->SkinMR->GetComponent<EnemyOutline>(), nullptr);
        ASSERT_TRUE(enemy->HipsTR);
        // The hips hang directly under the root, so their local position is relative to the enemy
        // as a whole.
        EXPECT_EQ(enemy->HipsTR->parent(), root->transform());
        // A failed ASSERT above leaves the test, so the indexing below is reached only with three
        // entries in place.
        seen.push_back({name, movement->speed, enemy->hp, root->transform()->localScale().y});
    }
    const EnemyCase& basic = seen[0];
    const EnemyCase& runner = seen[1];
    const EnemyCase& boss = seen[2];
    // Only the ranking of the kinds is fixed, so speeds and hit points can be tuned freely as long
    // as the order holds. The boss's scale is the one absolute bound.
    EXPECT_GT(runner.speed, basic.speed);
    EXPECT_LT(boss.speed, basic.speed);
    EXPECT_GT(boss.hp, basic.hp);
    EXPECT_GT(boss.scale, 1.5f);
}

// The soldier's trigger sphere comes from its crossing component at creation; the template must
// not add a second one, or every contact would be reported twice.
TEST_F(TemplatesTest, PlayerUnitGoesLiveWithOneTriggerSphereOnTheUnitLayer) {
    // Instantiate is needed here, not Build: the sphere is added by a creation callback, and a
    // hierarchy fresh from the template would show no collider yet.
    GameObject* unit = Templates::Instantiate(TemplateNames::PLAYER_UNIT);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->tag, Tags::PLAYER);
    EXPECT_EQ(unit->layer, Layers::UNIT_INT);
    EXPECT_NE(unit->GetComponent<PlayerUnit>(), nullptr);
    EXPECT_NE(unit->GetComponent<UnitMovement>(), nullptr);
    EXPECT_NE(unit->GetComponent<Animator>(), nullptr);
    const std::vector<Collider*> colliders = unit->GetComponentsInChildren<Collider>(true);
    // Counts over the whole hierarchy, inactive objects included, so a stray collider on a child
    // is caught as well as one on the root.
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_NE(dynamic_cast<SphereCollider*>(colliders[0]), nullptr);
    EXPECT_TRUE(colliders[0]->isTrigger());
    ASSERT_NE(unit->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(unit->GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(TemplatesTest, ProjectileEffectsWaitInactiveUntilTheShot) {
    GameObject* root = Build(TemplateNames::PROJECTILE);
    auto* projectile = root->GetComponent<Projectile>();
    ASSERT_NE(projectile, nullptr);
    EXPECT_GT(projectile->Speed, 0.0f);
    // Asserted before the two entries are indexed below.
    ASSERT_EQ(projectile->segmentVFX.size(), 2u);
    for (const Ref<GameObject>& vfx : projectile->segmentVFX) {
        ASSERT_TRUE(vfx);
        EXPECT_FALSE(vfx->activeSelf());
    }
    // Two entries that point at one object would pass the loop above, so the objects themselves
    // are compared.
    EXPECT_NE(projectile->segmentVFX[0].get(), projectile->segmentVFX[1].get());
    ASSERT_TRUE(projectile->HitParticle);
    EXPECT_FALSE(projectile->HitParticle->activeSelf());
    ASSERT_TRUE(projectile->TrailRenderer);
    EXPECT_FALSE(projectile->TrailRenderer->emitting) << "the trail starts with the shot";
}

TEST_F(TemplatesTest, BonusPickupIsATriggerOnThePerfectLayer) {
    GameObject* root = Build(TemplateNames::PERFECT);
    EXPECT_EQ(root->layer, Layers::PERFECT_INT);
    auto* trigger = root->GetComponent<Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    // The child is looked up by this exact name, so renaming it in the template makes the test
    // fail.
    Transform* progress = root->transform()->Find("Progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(progress->gameObject()->GetComponent<Image>(), nullptr);
}

// ---- the layer matrix ------------------------------------------------------------------------

struct LayerPair {
    // The pair has no order: both directions are checked for each row.
    int a, b;
    bool meet;
};

TEST_F(TemplatesTest, LayerMatrixKeepsOnlyTheContactsTheRulesUse) {
    // The matrix lives in Physics, so it has to be filled in before the queries; without this call
    // the rows that expect no contact would depend on what ran earlier.
    GameTemplates::ConfigureLayerCollisions();
    const LayerPair cases[] = {
        {Layers::TOWER_ATTACK_INT, Layers::UNIT_INT, true},
        {Layers::IGNORE_RAYCAST_INT, Layers::UNIT_INT, true},
        {Layers::PERFECT_INT, Layers::UNIT_INT, true},
        {Layers::UNIT_INT, Layers::UNIT_INT, true},
        {Layers::TOWER_INT, Layers::TOWER_INT, true},
        {Layers::TOWER_ATTACK_INT, Layers::TOWER_ATTACK_INT, false},  // neighbouring ranges overlap
        {Layers::TOWER_ATTACK_INT, Layers::TOWER_INT, false},
        {Layers::TOWER_ATTACK_INT, Layers::IGNORE_RAYCAST_INT, false},
        {Layers::TOWER_INPUT_INT, Layers::UNIT_INT, false},
        {Layers::GROUND_INT, Layers::UNIT_INT, false},
        {Layers::PERFECT_INT, Layers::TOWER_ATTACK_INT, false},
        {Layers::DEFAULT_INT, Layers::UNIT_INT, true},  // layer 0 keeps the engine's default
    };
    for (const LayerPair& c : cases) {
        // Layers are plain numbers here, so a failure names its pair as two numbers to look up in
        // the table above.
        SCOPED_TRACE(std::to_string(c.a) + " x " + std::to_string(c.b));
        EXPECT_EQ(Physics::GetLayerCollision(c.a, c.b), c.meet);
        // The mirrored question catches a matrix that was filled on one side only. For a layer
        // paired with itself it repeats the first.
        EXPECT_EQ(Physics::GetLayerCollision(c.b, c.a), c.meet);
    }
}

// Through the real templates: a range sphere lists an enemy standing in it, not a soldier. The
// scene stands far from the level the game manager loads.
TEST_F(TemplatesTest, RangeSphereSeesEnemiesButNotSoldiers) {
    GameTemplates::ConfigureLayerCollisions();
    // Level coordinates far out, so that units and towers of the loaded level cannot get into the
    // lists checked below.
    const glm::vec3 at{100.0f, 0.0f, 100.0f};
    GameObject* tower = Templates::Instantiate(TemplateNames::TOWER_ARCHERS, at);
    // The soldier stands 0.5 from the tower and the enemy about 1.12 (the root of 1 + 0.25). As
    // the nearer one is the soldier, its absence from the list cannot be put down to distance.
    GameObject* soldier = Templates::Instantiate(TemplateNames::PLAYER_UNIT, at + glm::vec3(0.5f, 0.0f, 0.0f));
    GameObject* enemy = Templates::Instantiate(TemplateNames::ENEMY_BASIC, at + glm::vec3(1.0f, 0.0f, 0.5f));
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(enemy, nullptr);
    // Contacts are found while frames run. Three frames are 0.05 seconds, too short for the enemy
    // to walk far from where it was put.
    for (int i = 0; i < 3; ++i) Engine::Frame(kFrame);
    auto* attack = tower->GetComponentInChildren<TowerAttack>();
    // Exactly one entry: the enemy is found, and the soldier, on the same layer, is left out. The
    // size is asserted so that the index below is valid.
    ASSERT_EQ(attack->AllEnemiesInRange().size(), 1u);
    EXPECT_EQ(attack->AllEnemiesInRange()[0].get(), enemy->GetComponent<EnemyUnit>());
    // The link is kept on both sides: the enemy also lists the one range it stands in.
    EXPECT_EQ(enemy->GetComponent<EnemyUnit>()->TowerAttacks().size(), 1u);
}

}  // namespace
}  // namespace tt
