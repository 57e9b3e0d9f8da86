// Templates of the castle, the plain towers, their floors, the top segments and the send line.
//
// A plain tower grows from the ground: its roof (TowerTop, with the tower's body and cap) starts
// at the tower's foot, which is where every new floor slot comes in, and rises one floor height
// per slot. Floors and top segments have their pivot at their bottom face for that reason.
#include <cmath>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_materials.h"
#include "core/scene_constants.h"
#include "input/tower_input_with_animated_range.h"
#include "platform/anim/animator.h"
#include "platform/anim/particles.h"
#include "platform/anim/renderers.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "scene/game_templates.h"
#include "scene/template_names.h"
#include "scene/template_parts.h"
#include "towers/castle.h"
#include "towers/line_updater.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "towers/tower_badge_touch.h"
#include "towers/tower_highlight.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_top.h"
#include "ui/unit_count_badge.h"

namespace tt::template_parts {
namespace {

constexpr float kPi = 3.14159265f;
// The tower's body below its cap, and the cap the roof figures stand on.
constexpr float kTowerBodyHeight = GameTemplates::kTowerRoofHeight;
constexpr float kCapHeight = 0.15f;
// The roof models put their deck in the bottom 30% of their box and the railing or merlons above
// it, so the box is this tall and the figures stand on the deck at kCapHeight.
constexpr float kCapModelHeight = 0.5f;
// Roof figures stand in a ring on the cap, at half a soldier's size.
constexpr float kRoofFigureScale = 0.5f;
constexpr float kRoofFigureRing = 0.3f;
// Soldier figures on the castle walls.
constexpr int kCastleFigureCount = 10;
constexpr float kCastleWallHeight = 2.0f;

float FloorHeight() { return AssetsConfiguration::instance()->floorHeight; }

// The roof with TowerUnitsPerFloor hidden figures in a ring on its cap. `capModel` tells the
// towers apart: an archers' open wooden deck or a cannon's square platform.
TowerTop* BuildTop(GameObject* towerRoot, std::string_view capMaterial, std::string_view capModel) {
    GameObject* top = Child(towerRoot, "Top");
    auto* towerTop = top->AddComponent<TowerTop>();
    towerTop->towerTopMR = ModelChild(top, "Body", "TowerBody", {0.0f, kTowerBodyHeight * 0.5f, 0.0f},
                                      {1.2f, kTowerBodyHeight, 1.2f}, GameMaterials::STONE);
    ModelChild(top, "Cap", capModel, {0.0f, kTowerBodyHeight + kCapModelHeight * 0.5f, 0.0f},
               {1.5f, kCapModelHeight, 1.5f}, capMaterial);
    const int figures = GameplayConfiguration::instance()->TowerUnitsPerFloor;
    for (int i = 0; i < figures; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(figures);
        GameObject* figure = Figure("RoofFigure" + std::to_string(i), GameMaterials::PLAYER_BLUE);
        figure->transform()->SetParent(top->transform(), false);
        figure->transform()->set_localPosition(
            {kRoofFigureRing * std::sin(angle), kTowerBodyHeight + kCapHeight, kRoofFigureRing * std::cos(angle)});
        figure->transform()->set_localScale(glm::vec3(kRoofFigureScale));
        figure->SetActive(false);
        towerTop->UnitHolder.emplace_back(figure);
    }
    return towerTop;
}

// The touch object the drag inputs ray-cast against.
void BuildTouch(GameObject* towerRoot, glm::vec3 size, bool active) {
    GameObject* touch = Child(towerRoot, "Touch");
    touch->layer = Layers::TOWER_INPUT_INT;
    auto* box = touch->AddComponent<BoxCollider>();
    box->set_size(size);
    box->set_center({0.0f, size.y * 0.5f, 0.0f});
    touch->AddComponent<TowerInputColliderSize>()->towerHeight = size.y;
    AddTowerTapInputs(touch);
    touch->SetActive(active);
}

GameObject* BuildSelection(GameObject* towerRoot, float diameter) {
    GameObject* ring = MeshChild(towerRoot, "Selected", MeshKind::Cylinder, {0.0f, 0.01f, 0.0f},
                                 {diameter, 0.02f, diameter}, GameMaterials::HIGHLIGHT)
                           ->gameObject();
    ring->SetActive(false);
    return ring;
}

// The halo a drag marks the tower with: a ring round the selection disc, its hole just inside the
// disc's edge, lying just above the ground and the sand paths. Unmarked (inactive) at first.
void BuildHighlight(GameObject* towerRoot, Tower* tower, float diameter, float forward = 0.0f) {
    MeshRenderer* disc = ModelChild(towerRoot, "Highlight", "Halo", {0.0f, 0.03f, forward}, {diameter, 1.0f, diameter},
                                    GameMaterials::HIGHLIGHT);
    auto* highlight = disc->gameObject()->AddComponent<TowerHighlight>();
    highlight->halo = disc;
    highlight->diameter = diameter;
    disc->gameObject()->SetActive(false);
    tower->Highlight = highlight;
}

// The soldier count over the roof: a white number on a round badge in the player's blue, ringed
// in white so that it reads over the island, the sea and the sky. It hangs from the roof, so it
// rises with every floor, and shows only in play.
// Above a tower's pennant; over the castle's tower only just above its roof, under the castle's
// hit-point bar.
constexpr float kBadgeAboveRoof = 2.3f;
constexpr float kCastleBadgeAboveRoof = 0.4f;
constexpr float kBadgeSize = 46.0f;
constexpr float kBadgeRingSize = 54.0f;
constexpr float kBadgeFontSize = 30.0f;
// The badge's touch sphere, in world units: a little wider than the drawn ring, so that a finger
// on the number is on it.
constexpr float kBadgeTouchRadius = 0.6f;

GameObject* BadgePart(GameObject* parent, const char* name, float size) {
    GameObject* go = Child(parent, name);
    go->AddComponent<RectTransform>()->sizeDelta = {size, size};
    return go;
}

void BuildCountBadge(TowerTop* top, Tower* tower, float aboveRoof) {
    GameObject* badge = Child(top->gameObject(), "CountBadge", {0.0f, aboveRoof, 0.0f});
    badge->layer = Layers::UI_INT;
    badge->AddComponent<RectTransform>()->sizeDelta = {kBadgeRingSize, kBadgeRingSize};
    auto* group = badge->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
    const struct {
        const char* name;
        float size;
        Color colour;
    } discs[] = {{"Ring", kBadgeRingSize, {1.0f, 1.0f, 1.0f, 0.95f}},
                 {"Disc", kBadgeSize, Materials::Get(GameMaterials::PLAYER_BLUE)->color}};
    for (const auto& d : discs) {
        GameObject* part = BadgePart(badge, d.name, d.size);
        part->look.hud = HudShape::Disc;
        auto* image = part->AddComponent<Image>();
        image->color = d.colour;
        image->raycastTarget = false;
    }
    auto* count = BadgePart(badge, "Count", kBadgeRingSize)->AddComponent<Text>();
    count->fontSize = kBadgeFontSize;
    count->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    count->alignment = TextAlignment::Center;
    auto* counter = badge->AddComponent<UnitCountBadge>();
    counter->tower = tower;
    counter->CountText = count;
    counter->group = group;
    // Beside the badge, not under it: the badge and its parts are drawn on the UI layer, and
    // the touch sphere must lie on the tower-input layer the drags cast their rays against.
    GameObject* touch = Child(top->gameObject(), "CountBadgeTouch", {0.0f, aboveRoof, 0.0f});
    touch->layer = Layers::TOWER_INPUT_INT;
    auto* sphere = touch->AddComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    sphere->set_radius(kBadgeTouchRadius);
    touch->AddComponent<TowerBadgeTouch>();
}

// The tower object itself: its body collider (met by the growing range zone), its animator
// (the send "Bounce"), the Tower component and the look that keeps the decor off its foot.
Tower* BuildTowerRoot(GameObject* root, TowerType type) {
    root->layer = Layers::TOWER_INT;
    auto* body = root->AddComponent<BoxCollider>();
    body->set_size({1.4f, kTowerBodyHeight, 1.4f});
    body->set_center({0.0f, kTowerBodyHeight * 0.5f, 0.0f});
    root->AddComponent<Animator>();
    Tower* tower = root->AddComponent<Tower>();
    tower->TowerType = type;
    tower->line = TemplateNames::SEND_LINE;
    root->look.ground = GroundKind::Building;
    return tower;
}

void BuildRange(GameObject* towerRoot) {
    GameObject* range = Child(towerRoot, "Range");
    range->layer = Layers::TOWER_ATTACK_INT;
    auto* sphere = range->AddComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    sphere->set_radius(GameplayConfiguration::instance()->TowerAttackRange);
    range->AddComponent<TowerAttack>();
}

GameObject* BuildPlainTower(const char* name, TowerType type, std::string_view capModel) {
    GameObject* root = GameObject::Create(name);
    Tower* tower = BuildTowerRoot(root, type);
    tower->TowerVisualsTR = Child(root, "Visuals")->transform();
    tower->TowerTop = BuildTop(root, GameMaterials::STONE, capModel);
    tower->TowerSelectedGO = BuildSelection(root, 2.2f);
    BuildHighlight(root, tower, 3.2f);
    BuildCountBadge(tower->TowerTop.get(), tower, kBadgeAboveRoof);
    BuildTouch(root, {2.0f, FloorHeight(), 2.0f}, true);
    BuildRange(root);
    return root;
}

GameObject* BuildArchers() {
    GameObject* root = BuildPlainTower(TemplateNames::TOWER_ARCHERS, TowerType::TowerArchers, "ArcherRoof");
    Transform* top = root->transform()->Find("Top");
    // Behind the figures, so the flag never hides them from the camera.
    ModelChild(top->gameObject(), "Banner", "Pennant", {0.0f, kTowerBodyHeight + 0.6f, 0.62f}, {0.7f, 0.9f, 0.7f},
               GameMaterials::ROOF);
    return root;
}

GameObject* BuildCanon() {
    GameObject* root = BuildPlainTower(TemplateNames::TOWER_CANON, TowerType::TowerCanon, "CanonPlatform");
    Transform* top = root->transform()->Find("Top");
    MeshChild(top->gameObject(), "Barrel", MeshKind::Cylinder, {0.0f, kTowerBodyHeight + 0.35f, 0.55f},
              {0.25f, 0.6f, 0.25f}, GameMaterials::BLACK)
        ->transform()
        ->set_localRotation(glm::angleAxis(kPi * 0.5f, glm::vec3(1.0f, 0.0f, 0.0f)));
    return root;
}

// ---- the castle ------------------------------------------------------------------------------

// The castle's own tower at its gate. It carries no visuals transform: a castle tower records no
// spawn position, so floors on it would stack from the world origin. Its touch box stays off
// until a drag input switches it on.
void BuildCastleTower(GameObject* castle) {
    GameObject* root = Child(castle, "CastleTower", GameTemplates::kCastleTowerOffset);
    Tower* tower = BuildTowerRoot(root, TowerType::TowerCastle);
    tower->TowerTop = BuildTop(root, GameMaterials::ROOF, "ArcherRoof");
    tower->TowerTop->transform()->set_localPosition({0.0f, kCastleWallHeight, 0.0f});
    tower->TowerSelectedGO = BuildSelection(root, 5.0f);
    // In front of the gate, where the soldiers come out, not over the castle's courtyard.
    BuildHighlight(root, tower, 5.4f, 1.3f);
    BuildCountBadge(tower->TowerTop.get(), tower, kCastleBadgeAboveRoof);
    BuildTouch(root, {4.0f, GameTemplates::kCastleTouchHeight, 2.0f}, false);
}

void BuildHpBar(GameObject* castle, Castle* component) {
    // High enough to float clear of the castle tower and the soldiers on the wall.
    GameObject* bar = Child(castle, "HPBar", {0.0f, kCastleWallHeight + 5.5f, 0.0f});
    bar->layer = Layers::UI_INT;
    bar->AddComponent<RectTransform>()->sizeDelta = {160.0f, 20.0f};
    GameObject* back = Child(bar, "HPBack");
    back->AddComponent<RectTransform>()->sizeDelta = {160.0f, 20.0f};
    Image* backImage = back->AddComponent<Image>();
    backImage->color = {0.17f, 0.17f, 0.17f, 0.8f};
    backImage->raycastTarget = false;
    GameObject* fill = Child(bar, "HPFill");
    fill->AddComponent<RectTransform>()->sizeDelta = {156.0f, 16.0f};
    Image* fillImage = fill->AddComponent<Image>();
    fillImage->color = Materials::Get(GameMaterials::HP_FILL)->color;
    fillImage->type = ImageType::Filled;
    fillImage->fillMethod = FillMethod::Horizontal;
    fillImage->raycastTarget = false;
    component->HPFillImage = fillImage;
}

void BuildCastleFigures(GameObject* castle, Castle* component) {
    GameObject* holder = Child(castle, "UnitFigures", {0.0f, kCastleWallHeight, 0.9f});
    for (int i = 0; i < kCastleFigureCount; ++i) {
        GameObject* figure = Figure("CastleFigure" + std::to_string(i), GameMaterials::PLAYER_BLUE);
        figure->transform()->SetParent(holder->transform(), false);
        const float x = -2.7f + 0.6f * static_cast<float>(i);
        figure->transform()->set_localPosition({x, 0.0f, 0.0f});
        figure->transform()->set_localScale(glm::vec3(0.6f));
        figure->SetActive(false);
        component->PlayerUnitsHolder.emplace_back(figure);
    }
}

GameObject* BuildCastle() {
    GameObject* root = GameObject::Create(TemplateNames::CASTLE);
    auto* castle = root->AddComponent<Castle>();
    castle->castleMeshRenderer =
        ModelChild(root, "CastleMesh", "Castle", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, GameMaterials::STONE);
    GameObject* door =
        MeshChild(root, "Door", MeshKind::Cube, {0.0f, 0.7f, 1.25f}, {1.0f, 1.4f, 0.1f}, GameMaterials::ROOF)
            ->gameObject();
    auto* doorAnimator = door->AddComponent<Animator>();
    doorAnimator->set_enabled(false);
    castle->DoorAnimator = doorAnimator;
    GameObject* circle = Child(root, "CircleParticle", {0.0f, 0.05f, 0.0f});
    auto* ps = circle->AddComponent<ParticleSystem>();
    ps->coneAngle = 180.0f;
    ps->startSpeed = 0.8f;
    ps->startSize = 0.15f;
    ps->emissionRate = 6.0f;
    ps->startColor = Materials::Get(GameMaterials::PLAYER_BLUE)->color;
    circle->SetActive(false);
    castle->CircleParticleGO = circle;
    BuildHpBar(root, castle);
    BuildCastleFigures(root, castle);
    BuildCastleTower(root);
    return root;
}

// ---- floors and top segments -----------------------------------------------------------------

// A floor slot: pivot at its bottom, one floor height tall; the first mesh renderer takes the
// level's tower material.
// Storeys touch, so the stack reads as one tower; the model's ledge marks each storey.
GameObject* BuildSlot(const char* name, float width) {
    GameObject* root = GameObject::Create(name);
    const float h = FloorHeight();
    ModelChild(root, "Mesh", "TowerFloor", {0.0f, h * 0.5f, 0.0f}, {width, h, width}, GameMaterials::STONE);
    return root;
}

GameObject* BuildTopSegment(const char* name, float lowerWidth, float upperWidth) {
    GameObject* root = BuildSlot(name, lowerWidth);
    const float h = FloorHeight();
    MeshChild(root, "Ledge", MeshKind::Cylinder, {0.0f, h * 0.9f, 0.0f}, {upperWidth, h * 0.2f, upperWidth},
              GameMaterials::ROOF);
    return root;
}

// ---- the send line ---------------------------------------------------------------------------

GameObject* BuildSendLine() {
    GameObject* root = GameObject::Create(TemplateNames::SEND_LINE);
    auto* line = root->AddComponent<LineRenderer>();
    // Tower paths lie at the world origin, so their local points are world points.
    line->useWorldSpace = true;
    line->width = 0.35f;
    line->textureMode = LineTextureMode::Tile;
    line->set_sharedMaterial(Materials::Get(GameMaterials::SAND));
    auto* updater = root->AddComponent<LineUpdater>();
    updater->speed = 1.5f;
    updater->forwardMat = "ArrowForward";
    updater->backwardMat = "ArrowBackward";
    updater->line = line;
    return root;
}

}  // namespace

void RegisterTowerTemplates() {
    Templates::Register(TemplateNames::CASTLE, BuildCastle);
    Templates::Register(TemplateNames::TOWER_ARCHERS, BuildArchers);
    Templates::Register(TemplateNames::TOWER_CANON, BuildCanon);
    Templates::Register(TemplateNames::TOWER_FLOOR_0, [] { return BuildSlot(TemplateNames::TOWER_FLOOR_0, 1.25f); });
    Templates::Register(TemplateNames::TOWER_FLOOR_1, [] { return BuildSlot(TemplateNames::TOWER_FLOOR_1, 1.15f); });
    Templates::Register(TemplateNames::TOWER_FLOOR_2, [] { return BuildSlot(TemplateNames::TOWER_FLOOR_2, 1.05f); });
    Templates::Register(TemplateNames::TOP_SEGMENT_TWO,
                        [] { return BuildTopSegment(TemplateNames::TOP_SEGMENT_TWO, 1.3f, 1.45f); });
    Templates::Register(TemplateNames::TOP_SEGMENT_THREE,
                        [] { return BuildTopSegment(TemplateNames::TOP_SEGMENT_THREE, 1.15f, 1.3f); });
    Templates::Register(TemplateNames::SEND_LINE, BuildSendLine);
}

}  // namespace tt::template_parts
