// The real Main scene collected into a draw list and laid out as UI with no graphics context: the
// island, the sea, the paths and the buildings come from the objects' looks, every figure
// template draws its own build, headgear and team colour, and renaming every object in the scene
// changes nothing that is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/game_manager.h"
#include "core/game_materials.h"
#include "core/level_manager.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/ground_layout.h"
#include "platform/render/scene_collector.h"
#include "platform/render/ui_pass.h"
#include "scene/template_names.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower.h"
#include "towers/tower_path.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/hud_builder.h"

namespace tt {
namespace {

using render::DrawList;
using render::Shade;

// Every object of the scene, active or not, parents before their children.
void ForEachObject(GameObject* go, const std::function<void(GameObject*)>& fn) {
    fn(go);
    for (Transform* child : go->transform()->children()) ForEachObject(child->gameObject(), fn);
}
void ForEachObject(const std::function<void(GameObject*)>& fn) {
    for (GameObject* root : std::vector<GameObject*>(Engine::Roots())) ForEachObject(root, fn);
}
GameObject* FirstWithLook(bool (*matches)(const Look&)) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* go) {
        if (!found && matches(go->look)) found = go;
    });
    return found;
}

size_t Instances(const DrawList& list, int mesh) {
    size_t n = list.mirrored[static_cast<size_t>(mesh)].size();
    for (const render::Bucket& b : list.buckets[static_cast<size_t>(mesh)]) n += b.size();
    return n;
}

// Two collections of the same frame, field by field, so a failure names what differs.
void ExpectSameDrawList(const DrawList& a, const DrawList& b) {
    for (int mesh = 0; mesh < render::kMeshCount; ++mesh) {
        SCOPED_TRACE("mesh " + std::to_string(mesh));
        EXPECT_EQ(Instances(a, mesh), Instances(b, mesh));
        EXPECT_TRUE(a.buckets[static_cast<size_t>(mesh)] == b.buckets[static_cast<size_t>(mesh)]);
        EXPECT_TRUE(a.mirrored[static_cast<size_t>(mesh)] == b.mirrored[static_cast<size_t>(mesh)]);
    }
    EXPECT_TRUE(a.lines == b.lines);
    EXPECT_TRUE(a.figures == b.figures);
    ASSERT_EQ(a.paths.size(), b.paths.size());
    for (size_t i = 0; i < a.paths.size(); ++i) {
        EXPECT_EQ(a.paths[i].path, b.paths[i].path);
        EXPECT_EQ(a.paths[i].footpath, b.paths[i].footpath);
    }
    EXPECT_EQ(a.buildingFeet, b.buildingFeet);
    EXPECT_EQ(a.castleFeet, b.castleFeet);
    ASSERT_EQ(a.worldUi.size(), b.worldUi.size());
    for (size_t i = 0; i < a.worldUi.size(); ++i) {
        EXPECT_EQ(a.worldUi[i].root, b.worldUi[i].root);
        EXPECT_EQ(a.worldUi[i].screen, b.worldUi[i].screen);
    }
    EXPECT_EQ(a.islandSeen, b.islandSeen);
    EXPECT_EQ(a.island.centre, b.island.centre);
    EXPECT_EQ(a.island.half, b.island.half);
    EXPECT_EQ(a.island.top, b.island.top);
    EXPECT_EQ(a.groundColor, b.groundColor);
    EXPECT_EQ(a.waterLevel, b.waterLevel);
}

class SceneCollectorTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        Frames(1);
        ASSERT_NE(Camera::main(), nullptr);
    }
    static DrawList Collect() {
        DrawList list;
        render::SceneCollector().Collect(*Camera::main(), list);
        return list;
    }
};

TEST_F(SceneCollectorTest, TheGroundComesFromTheLooksOfTheIslandTheSeaThePathsAndTheBuildings) {
    DrawList list = Collect();
    const GameObject* island = FirstWithLook([](const Look& l) { return l.ground == GroundKind::Island; });
    const GameObject* sea = FirstWithLook([](const Look& l) { return l.ground == GroundKind::Sea; });
    ASSERT_NE(island, nullptr);
    ASSERT_NE(sea, nullptr);

    // The island fills the ground box: its centre and extent in x, z, the grass on its top face.
    ASSERT_TRUE(list.islandSeen);
    const glm::vec3 centre = island->transform()->position(), size = island->transform()->lossyScale();
    EXPECT_EQ(list.island.centre, glm::vec2(centre.x, centre.z));
    EXPECT_EQ(list.island.half, glm::vec2(size.x, size.z) * 0.5f);
    EXPECT_FLOAT_EQ(list.island.top, centre.y + size.y * 0.5f);
    EXPECT_EQ(list.groundColor, render::ToVec(island->GetComponent<MeshRenderer>()->sharedMaterial()->color));
    EXPECT_EQ(Instances(list, render::kIslandMesh), 1u);
    EXPECT_EQ(Instances(list, render::kWaterMesh), 1u);
    EXPECT_EQ(list.At(render::kWaterMesh, Shade::Water, false).size(), 1u);  // the sea is solid
    EXPECT_FLOAT_EQ(list.waterLevel, sea->transform()->position().y);

    // Footpaths join the towers, roads bring the enemies; every tower keeps the decor off its foot.
    const LevelManager* level = GameManager::instance()->currentLevelManager.get();
    ASSERT_NE(level, nullptr);
    size_t footpaths = 0, roads = 0;
    for (const render::PathSeen& p : list.paths) (p.footpath ? footpaths : roads)++;
    EXPECT_GT(footpaths, 0u);
    EXPECT_EQ(footpaths, Engine::FindObjectsOfType<TowerPath>().size());
    EXPECT_EQ(roads, level->allEnemyPaths.size());
    EXPECT_EQ(list.buildingFeet.size(), Engine::FindObjectsOfType<Tower>().size());
    EXPECT_EQ(list.castleFeet.size(), 1u);

    // The layout lays a strip along the paths and adds its trees and rocks to the list.
    render::GroundLayout ground;
    ground.Update(list);
    EXPECT_FALSE(ground.strips().empty());
    EXPECT_FALSE(ground.decor().empty());
    EXPECT_EQ(Instances(list, render::kTreeMesh) + Instances(list, render::kRockMesh), ground.decor().size());
}

TEST_F(SceneCollectorTest, EachFigureTemplateDrawsItsBuildHeadgearAndTeamColour) {
    struct Case {
        const char* templateName;
        FigureBuild build;
        Headgear headgear;
        const char* material;
        size_t cones;    // a hood, or a helmet's two horns
        size_t pebbles;  // two fists, and the helmet when there is one
    };
    const Case cases[] = {
        {TemplateNames::PLAYER_UNIT, FigureBuild::Stocky, Headgear::None, GameMaterials::PLAYER_BLUE, 0, 2},
        {TemplateNames::ENEMY_BASIC, FigureBuild::Stocky, Headgear::Helmet, GameMaterials::ENEMY_RED, 0, 3},
        {TemplateNames::ENEMY_RUNNER, FigureBuild::Slim, Headgear::Hood, GameMaterials::ENEMY_RED, 1, 2},
        {TemplateNames::ENEMY_BOSS, FigureBuild::Stocky, Headgear::HornedHelmet, GameMaterials::ENEMY_RED, 2, 3},
    };
    const glm::vec3 at{1.0f, 0.0f, 4.0f};  // on the grass, in view
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        const DrawList before = Collect();
        GameObject* figure = Templates::Instantiate(c.templateName, at);
        ASSERT_NE(figure, nullptr);
        const DrawList after = Collect();
        ASSERT_EQ(after.figures.size(), before.figures.size() + 1);
        const render::FigureSeen* seen = nullptr;
        for (const render::FigureSeen& f : after.figures)
            if (glm::distance(f.feet, at) < 1e-4f) seen = &f;
        ASSERT_NE(seen, nullptr) << "no figure drawn where the template stands";
        EXPECT_EQ(seen->build, c.build);
        EXPECT_EQ(seen->headgear, c.headgear);
        EXPECT_EQ(seen->color, render::ToVec(Materials::Get(c.material)->color));
        EXPECT_EQ(Instances(after, static_cast<int>(MeshKind::Capsule)),
                  Instances(before, static_cast<int>(MeshKind::Capsule)) + 1);
        EXPECT_EQ(Instances(after, render::kConeMesh), Instances(before, render::kConeMesh) + c.cones);
        EXPECT_EQ(Instances(after, render::kPebbleMesh), Instances(before, render::kPebbleMesh) + c.pebbles);
        GameObject::DestroyImmediate(figure);
    }
}

// A scene with every look in it: the level's ground, a figure of every kind, the win confetti
// flying and, over play, the coin counter, a flying coin and a wave alert's badge and pointer.
// Renaming every object must leave the world's draw list and the UI's vertices as they were.
TEST_F(SceneCollectorTest, RenamingEveryObjectChangesNothingThatIsDrawn) {
    Frames(kSettleFrames);
    Tap(kScreenCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    float x = -3.0f;
    for (const char* name : {TemplateNames::PLAYER_UNIT, TemplateNames::ENEMY_BASIC, TemplateNames::ENEMY_RUNNER,
                             TemplateNames::ENEMY_BOSS})
        ASSERT_NE(Templates::Instantiate(name, {x += 1.5f, 0.0f, 4.0f}), nullptr);
    GameObject* confetti = GameManager::instance()->WinPartcleGO.get();
    ASSERT_NE(confetti, nullptr);
    confetti->SetActive(true);
    ParticleSystem* burst = confetti->GetComponent<ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    burst->Play();
    burst->Simulate(0.3f);
    GUIGameplayController* hud = Engine::FindObjectOfType<GUIGameplayController>();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(Templates::Instantiate(HudTemplates::COIN, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                     hud->CoinsHolderPanel->transform()),
              nullptr);
    ASSERT_NE(Templates::Instantiate(HudTemplates::WAVE_ALERT, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                     hud->WorldUIPanel.get()),
              nullptr);

    render::Font font;
    std::string fontError;
    font.Load(TT_FONT_FILE, &fontError);  // without the font the glyphs are left out of both passes
    auto draw = [&](DrawList& list, render::UiPass& ui) {
        render::SceneCollector().Collect(*Camera::main(), list);
        ui.Build(list.worldUi, font, Screen::width, Screen::height);
    };
    DrawList named, renamed;
    render::UiPass namedUi, renamedUi;
    draw(named, namedUi);
    ASSERT_GE(named.figures.size(), 4u);
    EXPECT_FALSE(named.At(static_cast<int>(MeshKind::Quad), Shade::Sprite, true).empty()) << "no confetti";

    ForEachObject([](GameObject* go) { go->name = "Renamed"; });
    draw(renamed, renamedUi);
    ExpectSameDrawList(named, renamed);
    EXPECT_EQ(namedUi.quads(), renamedUi.quads());
    EXPECT_TRUE(namedUi.vertices() == renamedUi.vertices());
}

}  // namespace
}  // namespace tt
