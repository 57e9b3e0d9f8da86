#include "core/game_setup.h"

#include <string>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>

#include "core/camera_event_mask.h"
#include "core/camera_manager.h"
#include "core/enviro_manager.h"
#include "core/game_manager.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "core/templates/game_materials.h"
#include "core/test_menu.h"
#include "core/templates/game_templates.h"
#include "core/templates/level_builder.h"
#include "core/templates/template_names.h"
#include "economy/upgrade_manager.h"
#include "economy/vfx_manager.h"
#include "input/tower_input_drag_and_release.h"
#include "platform/anim/animator.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "services/analytics_events_manager.h"
#include "services/haptics_manager.h"
#include "services/social_sdk_manager.h"
#include "towers/line_updater.h"
#include "ui/gui_gameplay_controller.h"
#include "input/tower_input_drag_and_hold.h"
#include "ui/hud_builder.h"
#include "ui/panels/panel_scene.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_stars_panel.h"
#include "ui/gui_win_controller.h"

namespace tt {
namespace {

// Clones each pool builds when the scene loads: a few sends' worth of soldiers, a few towers'
// worth of floors. Pools grow on demand beyond these.
constexpr int kPlayerUnitPoolSize = 40;
constexpr int kProjectilePoolSize = 0;
constexpr int kFloorPoolSize = 12;
// The coin-drop cycle: one entry per kill, 100 so that the earnings share maps to whole entries.
constexpr int kMoneyCycleLength = 100;
// The island and the sea around it.
constexpr glm::vec3 kIslandSize{16.0f, 0.5f, 26.0f};
constexpr glm::vec3 kIslandCenter{0.0f, -0.25f, 1.0f};

GameObject* Child(GameObject* parent, std::string name) {
    GameObject* go = GameObject::Create(std::move(name));
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

ObjectPool* Pool(GameObject* parent, std::string name, const char* templateName, int size) {
    auto* pool = Child(parent, std::move(name))->AddComponent<ObjectPool>();
    pool->templateName = templateName;
    pool->initialSize = size;
    return pool;
}

void BuildGameManager() {
    GameObject* managers = GameObject::Create("GameManager");
    GameObject* win = Templates::Build(TemplateNames::WIN_PARTICLE);
    win->transform()->SetParent(managers->transform(), false);
    managers->AddComponent<GameManager>()->WinPartcleGO = win;
    Engine::MakeLive(managers);
}

void BuildPools() {
    GameObject* root = GameObject::Create("PoolManager");
    auto* pools = root->AddComponent<PoolManager>();
    pools->PlayerUnitPool = Pool(root, "PlayerUnitPool", TemplateNames::PLAYER_UNIT, kPlayerUnitPoolSize);
    pools->ProjectilePool = Pool(root, "ProjectilePool", TemplateNames::PROJECTILE, kProjectilePoolSize);
    const char* floors[] = {TemplateNames::TOWER_FLOOR_0, TemplateNames::TOWER_FLOOR_1, TemplateNames::TOWER_FLOOR_2};
    for (int i = 0; i < 3; ++i)
        pools->TowerFloorPool.emplace_back(Pool(root, "TowerFloorPool" + std::to_string(i), floors[i], kFloorPoolSize));
    Engine::MakeLive(root);
}

ParticleSystem* UpgradeParticle(GameObject* parent, std::string name, glm::vec3 position) {
    GameObject* go = Child(parent, std::move(name));
    go->transform()->set_localPosition(position);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->emissionRate = 0.0f;
    ps->burstCount = 40;
    ps->coneAngle = 30.0f;
    ps->startColor = Materials::Get(GameMaterials::COIN)->color;
    return ps;
}

void BuildEconomy() {
    GameObject* upgrades = GameObject::Create("UpgradeManager");
    upgrades->AddComponent<UpgradeManager>()->MoneySpawnList.assign(kMoneyCycleLength, false);
    Engine::MakeLive(upgrades);

    GameObject* vfx = GameObject::Create("VfxManager");
    auto* manager = vfx->AddComponent<VfxManager>();
    manager->UpgreadeParticleRight = UpgradeParticle(vfx, "UpgradeParticleRight", {4.0f, 0.0f, -6.0f});
    manager->UpgreadeParticleLeft = UpgradeParticle(vfx, "UpgradeParticleLeft", {-4.0f, 0.0f, -6.0f});
    Engine::MakeLive(vfx);
}

// The island the drag inputs cast their ground ray at, and the sea.
void BuildEnvironment() {
    GameObject* island = GameObject::Create("Island");
    island->layer = Layers::GROUND_INT;
    island->transform()->set_position(kIslandCenter);
    island->transform()->set_localScale(kIslandSize);
    auto* ground = island->AddComponent<MeshRenderer>();
    ground->mesh = MeshKind::Cube;
    ground->set_sharedMaterial(Materials::Get(GameMaterials::GRASS));
    island->AddComponent<BoxCollider>();
    Engine::MakeLive(island);

    GameObject* water = GameObject::Create("Water");
    water->layer = Layers::WATER_INT;
    water->transform()->set_position({0.0f, -0.6f, 1.0f});
    water->transform()->set_localScale({120.0f, 1.0f, 120.0f});
    auto* sea = water->AddComponent<MeshRenderer>();
    sea->mesh = MeshKind::Plane;
    sea->set_sharedMaterial(Materials::Get(GameMaterials::WATER));
    Engine::MakeLive(water);
    BuildEnviroManager();
}

// The gameplay camera: behind the castle, looking down at 55 degrees, so that the island
// (x within -7..7, z within -11..13) fills a portrait screen with the castle near the bottom.
constexpr glm::vec3 kCameraPosition{0.0f, 25.0f, -17.0f};
constexpr float kCameraPitchDegrees = 55.0f;

void BuildCamera() {
    GameObject* go = GameObject::Create("MainCamera");
    go->tag = Tags::MAIN_CAMERA;
    go->transform()->SetPositionAndRotation(
        kCameraPosition, glm::angleAxis(glm::radians(kCameraPitchDegrees), glm::vec3(1.0f, 0.0f, 0.0f)));
    // Pointer presses reach only the towers' touch boxes (the tap-and-hold gestures listen there).
    go->AddComponent<CameraEventMask>()->cameraEventMask = 1u << Layers::TOWER_INPUT_INT;
    go->AddComponent<Camera>();
    Engine::MakeLive(go);
    BuildCameraRig(go);
}

// A full-screen control panel: the controller on the panel, the button on its view (a child,
// so the controller keeps listening while the view is hidden). `backdrop` false leaves the
// island clear behind the control; true veils it and puts the texts on a card.
template <class Controller>
void ControlPanel(GameObject* canvas, const char* name, const char* label, bool backdrop) {
    GameObject* panel = Child(canvas, name);
    GameObject* view = Child(panel, "View");
    view->layer = Layers::UI_INT;
    view->AddComponent<RectTransform>()->sizeDelta = {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    if (backdrop) view->AddComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.35f};
    auto* button = view->AddComponent<Button>();
    button->transition = ButtonTransition::None;
    // A veil over the island and a card behind the title, the level and the stars; the whole
    // screen stays the button.
    if (backdrop) {
        GameObject* card = Child(view, "Card");
        card->layer = Layers::UI_INT;
        auto* rect = card->AddComponent<RectTransform>();
        rect->anchoredPosition = {0.0f, -100.0f};
        rect->sizeDelta = {900.0f, 1000.0f};
        card->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 0.85f};
    }
    GameObject* text = Child(view, "Label");
    text->layer = Layers::UI_INT;
    auto* t = text->AddComponent<Text>();
    t->text = label;
    t->fontSize = 72.0f;
    auto* controller = panel->AddComponent<Controller>();
    controller->PanelViewGO = view;
    // The result screens name the level under their title.
    if constexpr (requires { controller->LevelText; }) {
        GameObject* level = Child(view, "LevelText");
        level->layer = Layers::UI_INT;
        auto* rect = level->AddComponent<RectTransform>();
        rect->anchoredPosition = {0.0f, -140.0f};
        rect->sizeDelta = {900.0f, 120.0f};
        auto* levelText = level->AddComponent<Text>();
        levelText->fontSize = 64.0f;
        controller->LevelText = levelText;
    }
    // The win screen rates the castle's remaining hit points with stars under the level.
    if constexpr (std::is_same_v<Controller, GUIWinController>) {
        GameObject* row = Child(view, "Stars");
        row->layer = Layers::UI_INT;
        row->AddComponent<RectTransform>()->anchoredPosition = {0.0f, -320.0f};
        auto* stars = row->AddComponent<GUIStarsPanel>();
        Ref<Image>* slots[] = {&stars->star1, &stars->star2, &stars->star3};
        float x = -170.0f;
        for (Ref<Image>* slot : slots) {
            GameObject* star = Child(row, "Star");
            star->layer = Layers::UI_INT;
            auto* rect = star->AddComponent<RectTransform>();
            rect->anchoredPosition = {x, 0.0f};
            rect->sizeDelta = {140.0f, 140.0f};
            auto* image = star->AddComponent<Image>();
            image->sprite = "star";
            image->raycastTarget = false;
            *slot = image;
            x += 170.0f;
        }
    }
}

// The start and continue controls of the menu and the two result screens, and the panels
// around them and around the gameplay display `hudCanvas`.
void BuildControls(GameObject* hudCanvas) {
    EventSystem* events = Engine::FindObjectOfType<EventSystem>();
    if (!events) events = GameObject::CreateLive("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = GameObject::Create("ControlsCanvas");
    canvas->layer = Layers::UI_INT;
    canvas->AddComponent<Canvas>();
    ControlPanel<GUIMenuController>(canvas, "MenuPanel", "TAP TO START", false);
    ControlPanel<GUIWinController>(canvas, "WinPanel", "VICTORY", true);
    ControlPanel<GUILoseController>(canvas, "LosePanel", "DEFEAT", true);
    BuildTestMenu(canvas);
    // Every panel is registered, and the panel manager listening, before the first state change.
    BuildMenuPanels(canvas, events->gameObject(), hudCanvas);
    Engine::MakeLive(canvas);
    if (UpgradeManager* upgrades = Engine::FindObjectOfType<UpgradeManager>())
        upgrades->MenuController = Engine::FindObjectOfType<GUIMenuController>();
}

LineRenderer* InputLine(GameObject* parent, std::string name, float width) {
    auto* line = Child(parent, std::move(name))->AddComponent<LineRenderer>();
    line->width = width;
    line->set_sharedMaterial(Materials::Get(GameMaterials::HIGHLIGHT));
    return line;
}

// The drag scheme's input, placed once; it removes itself unless its scheme is configured.
void BuildDragInput() {
    GameObject* root = GameObject::Create("TowerInputDragAndRelease");
    auto* input = root->AddComponent<TowerInputDragAndRelease>();
    input->groundLayerMask = 1u << Layers::GROUND_INT;
    input->towerInputLayerMask = 1u << Layers::TOWER_INPUT_INT;
    input->lineRenderer = InputLine(root, "DragLine", 0.25f);
    LineRenderer* movement = InputLine(root, "MovementLine", 0.35f);
    movement->textureMode = LineTextureMode::Tile;
    movement->set_sharedMaterial(Materials::Get(GameMaterials::SAND));
    auto* updater = movement->gameObject()->AddComponent<LineUpdater>();
    updater->forwardMat = "ArrowForward";
    updater->backwardMat = "ArrowBackward";
    updater->line = movement;
    input->movementLine = movement;
    input->generalAnimator = root->AddComponent<Animator>();
    Engine::MakeLive(root);
}

// The scene "Main": the components that live for the whole run.
void BuildMainScene() {
    GameTemplates::ConfigureLayerCollisions();
    BuildGameManager();

    GameObject* services = GameObject::Create("Services");
    services->AddComponent<HapticsManager>();
    services->AddComponent<AnalyticsEventsManager>();
    services->AddComponent<SocialSdkManager>();
    Engine::MakeLive(services);

    BuildPools();
    BuildEconomy();
    GameObject* gui = GameObject::Create("GUIGameplayController");
    auto* hud = gui->AddComponent<GUIGameplayController>();
    Engine::MakeLive(gui);
    GameObject* hudCanvas = BuildGameplayHud(hud);
    BuildEnvironment();
    BuildCamera();
    BuildControls(hudCanvas);
    // After the camera: the input takes the main camera at its creation.
    BuildDragInput();
    BuildDragAndHoldInput();
}

}  // namespace

void RegisterGame() {
    GameTemplates::RegisterAll();
    RegisterHudTemplates();
    LevelBuilder::RegisterLevels();
    Engine::RegisterScene(Scenes::MAIN, BuildMainScene);
}

}  // namespace tt
