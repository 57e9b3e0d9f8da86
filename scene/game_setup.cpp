#include "scene/game_setup.h"

#include <string>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>

#include "core/camera_event_mask.h"
#include "core/camera_manager.h"
#include "core/enviro_manager.h"
#include "core/game_manager.h"
#include "core/game_materials.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "core/test_menu.h"
#include "economy/upgrade_manager.h"
#include "economy/vfx_manager.h"
#include "input/tower_input_drag_and_hold.h"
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
#include "scene/game_templates.h"
#include "scene/level_builder.h"
#include "scene/template_names.h"
#include "services/analytics_events_manager.h"
#include "services/audio_manager.h"
#include "services/haptics_manager.h"
#include "services/level_stats_recorder.h"
#include "services/social_sdk_manager.h"
#include "towers/line_updater.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_pulse.h"
#include "ui/gui_result_stats.h"
#include "ui/gui_stars_panel.h"
#include "ui/gui_win_controller.h"
#include "ui/hud_builder.h"
#include "ui/panels/panel_scene.h"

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
    island->look.ground = GroundKind::Island;
    Engine::MakeLive(island);

    GameObject* water = GameObject::Create("Water");
    water->layer = Layers::WATER_INT;
    water->transform()->set_position({0.0f, -0.6f, 1.0f});
    water->transform()->set_localScale({120.0f, 1.0f, 120.0f});
    auto* sea = water->AddComponent<MeshRenderer>();
    sea->mesh = MeshKind::Plane;
    sea->set_sharedMaterial(Materials::Get(GameMaterials::WATER));
    water->look.ground = GroundKind::Sea;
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

// The three full-screen control panels. The whole view is the control (players and the bot tap
// anywhere on it); what is drawn on it only tells what the tap does. Sizes are canvas units of
// the reference canvas, positions from the screen centre.
struct ControlLook {
    const char* name;    // the panel's object
    const char* title;   // the result screen's title at the screen centre; null: none
    const char* prompt;  // what the tap does, on a pill that pulses gently
    Color pill;          // the prompt's pill; the prompt's text is white on it
    float promptY;       // the pill's centre
    // The result screens' card behind the title, the level, the stars, the figures of the
    // play and the prompt; both 0: no veil and no card, the island stays clear behind the
    // control.
    float cardTop = 0.0f;
    float cardBottom = 0.0f;
    float titleY = 0.0f;  // the title's centre
    float levelY = 0.0f;  // the level text's centre
    float starsY = 0.0f;  // the stars' centre, on the win screen
    float statsY = 0.0f;  // the first row of figures' centre, on the result screens
};

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Above the tutorial's overlay canvas (10), which is above the gameplay display (0).
constexpr int kControlsCanvasOrder = 20;
constexpr Color kDarkText{0.17f, 0.17f, 0.17f, 1.0f};
// Dims the island behind a result card; drawn square over the whole screen.
constexpr Color kVeilColour{0.0f, 0.0f, 0.0f, 0.45f};
// Opaque, so no outline of the island shows through the card.
constexpr Color kResultCardColour{0.97f, 0.96f, 0.93f, 1.0f};
constexpr glm::vec2 kPromptSize{640.0f, 130.0f};
constexpr float kPromptFontSize = 60.0f;
constexpr float kTitleFontSize = 96.0f;
// The rows of figures on a result card, this far apart.
constexpr float kStatsRowStep = 78.0f;

// Below the castle and above the upgrade buttons (their row starts 550 under the centre), on a
// dark pill so that the white text reads over the island, the sand and the sea alike.
constexpr ControlLook kMenuLook{"MenuPanel", nullptr, "TAP TO START", {0.0f, 0.0f, 0.0f, 0.55f}, -440.0f};
// The result cards: title, level, (stars,) five rows of figures, prompt.
constexpr ControlLook kWinLook{
    "WinPanel", "VICTORY", "TAP TO CONTINUE", {0.30f, 0.69f, 0.31f, 1.0f}, -530.0f, 600.0f, -640.0f, 480.0f, 345.0f,
    190.0f,     10.0f};
constexpr ControlLook kLoseLook{"LosePanel", "DEFEAT", "TAP TO RETRY", {0.27f, 0.62f, 0.95f, 1.0f},
                                -440.0f,     460.0f,   -550.0f,        340.0f,
                                205.0f,      0.0f,     60.0f};

GameObject* UiChild(GameObject* parent, std::string name, glm::vec2 at, glm::vec2 size) {
    GameObject* go = Child(parent, std::move(name));
    go->layer = Layers::UI_INT;
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return go;
}

Text* AddText(GameObject* go, const char* text, float fontSize, Color colour) {
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = colour;
    return t;
}

// A pill that takes no taps of its own (they reach the view's control) with the prompt on it.
void Prompt(GameObject* view, const ControlLook& look) {
    GameObject* pill = UiChild(view, "Prompt", {0.0f, look.promptY}, kPromptSize);
    auto* back = pill->AddComponent<Image>();
    back->color = look.pill;
    back->raycastTarget = false;
    pill->AddComponent<GUIPulse>();
    AddText(UiChild(pill, "PromptText", glm::vec2(0.0f), kPromptSize), look.prompt, kPromptFontSize, kWhite);
}

// The veil over the island (the control's image) and the card under the texts.
void Backdrop(GameObject* view, Button* button, const ControlLook& look) {
    auto* veil = UiChild(view, "Veil", glm::vec2(0.0f), {Canvas::kReferenceWidth, Canvas::kReferenceHeight})
                     ->AddComponent<Image>();
    veil->color = kVeilColour;
    button->targetGraphic = veil;
    const float height = look.cardTop - look.cardBottom;
    GameObject* card = UiChild(view, "Card", {0.0f, look.cardBottom + height * 0.5f}, {900.0f, height});
    auto* image = card->AddComponent<Image>();
    image->color = kResultCardColour;
    image->raycastTarget = false;
}

// The win screen rates the castle's remaining hit points with stars under the level.
void Stars(GameObject* view, float y) {
    GameObject* row = UiChild(view, "Stars", {0.0f, y}, {480.0f, 140.0f});
    auto* stars = row->AddComponent<GUIStarsPanel>();
    Ref<Image>* slots[] = {&stars->star1, &stars->star2, &stars->star3};
    float x = -170.0f;
    for (Ref<Image>* slot : slots) {
        auto* image = UiChild(row, "Star", {x, 0.0f}, {140.0f, 140.0f})->AddComponent<Image>();
        image->sprite = "star";
        image->raycastTarget = false;
        *slot = image;
        x += 170.0f;
    }
}

// A full-screen control panel: the controller on the panel, the button on its view (a child,
// so the controller keeps listening while the view is hidden). The view carries no image of
// its own: an image on a button is drawn as a raised card, which a full-screen control is not.
template <class Controller>
void ControlPanel(GameObject* canvas, const ControlLook& look) {
    GameObject* panel = Child(canvas, look.name);
    GameObject* view = UiChild(panel, "View", glm::vec2(0.0f), {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    auto* button = view->AddComponent<Button>();
    button->transition = ButtonTransition::None;
    if (look.cardTop != look.cardBottom) Backdrop(view, button, look);
    if (look.title)
        AddText(UiChild(view, "Title", {0.0f, look.titleY}, {900.0f, 150.0f}), look.title, kTitleFontSize, kDarkText);
    auto* controller = panel->AddComponent<Controller>();
    controller->PanelViewGO = view;
    // The result screens name the level under their title.
    if constexpr (requires { controller->LevelText; })
        controller->LevelText =
            AddText(UiChild(view, "LevelText", {0.0f, look.levelY}, {900.0f, 120.0f}), "", 64.0f, kDarkText);
    constexpr bool kWin = std::is_same_v<Controller, GUIWinController>;
    if constexpr (kWin) Stars(view, look.starsY);
    // And what happened in the play.
    if constexpr (requires { controller->ResultStats; })
        controller->ResultStats = BuildResultStats(view, look.statsY, kStatsRowStep, kWin, look.starsY);
    Prompt(view, look);
}

// The start and continue controls of the menu and the two result screens, and the panels
// around them and around the gameplay display `hudCanvas`.
void BuildControls(GameObject* hudCanvas) {
    EventSystem* events = Engine::FindObjectOfType<EventSystem>();
    if (!events) events = GameObject::CreateLive("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = GameObject::Create("ControlsCanvas");
    canvas->layer = Layers::UI_INT;
    // In front of the level's own overlay (the tutorial's text and hand, above the display):
    // the menus, the result screens, the popups and the development menu cover the level.
    canvas->AddComponent<Canvas>()->sortingOrder = kControlsCanvasOrder;
    ControlPanel<GUIMenuController>(canvas, kMenuLook);
    ControlPanel<GUIWinController>(canvas, kWinLook);
    ControlPanel<GUILoseController>(canvas, kLoseLook);
    // Every panel is registered, and the panel manager listening, before the first state change.
    BuildMenuPanels(canvas, events->gameObject(), hudCanvas);
    // Last, so that the development menu lies in front of every panel, the popups included.
    BuildTestMenu(canvas);
    Engine::MakeLive(canvas);
    if (UpgradeManager* upgrades = Engine::FindObjectOfType<UpgradeManager>())
        upgrades->MenuController = Engine::FindObjectOfType<GUIMenuController>();
}

LineRenderer* InputLine(GameObject* parent, std::string name, float width) {
    auto* line = Child(parent, std::move(name))->AddComponent<LineRenderer>();
    line->width = width;
    line->set_sharedMaterial(Materials::Get(GameMaterials::DRAG_LINE));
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
    input->routeLine = BuildRouteLine(root);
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
    services->AddComponent<AudioManager>();
    services->AddComponent<LevelStatsRecorder>();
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
