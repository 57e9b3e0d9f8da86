/*
 * Builds the game's palette from hex constants and publishes it by name. The scene set-up reads
 * materials back through Materials::Get, so RegisterAll has to run before it. The two name arrays
 * feed both the registration and the checks on level files, which keeps accepted names and
 * registered materials in step.
 */
#include "core/game_materials.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/anim/renderers.h"

namespace tt {
namespace {

// RegisterAll indexes this array by position, so a fifth name needs a larger array size and its
// own Add line; without that line the check would accept an unregistered material.
constexpr std::array<std::string_view, 4> kGroundMaterials = {"Ground_Meadow", "Ground_Spring", "Ground_Autumn",
                                                              "Ground_Dunes"};
constexpr std::array<std::string_view, 4> kTowerMaterials = {"Tower_Stone", "Tower_Sandstone", "Tower_Slate",
                                                             "Tower_Brick"};

// 0xRRGGBB as an opaque colour.
Color Hex(uint32_t rgb, float alpha = 1.0f) {
    // Each byte is scaled to 0..1: for 0xF5C542 red is 0xF5 = 245, and 245 / 255 is about 0.96.
    return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

void Add(std::string_view name, Color color, std::string texture = {}) {
    Material m;
    m.name = std::string(name);
    m.color = color;
    m.mainTexture = std::move(texture);
    Materials::Register(std::move(m));
}

// The match is exact and case-sensitive, so "ground_dunes" and an empty name are both refused.
bool Listed(std::span<const std::string_view> list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

void GameMaterials::RegisterAll() {
    Add(STONE, Hex(0xD8D2C4));
    Add(ROOF, Hex(0x7A5A43));
    Add(PLAYER_BLUE, Hex(0x3D7BE0));
    Add(ENEMY_RED, Hex(0xD9463B));
    Add(BLACK, Hex(0x1E1E1E));
    Add(SAND, Hex(0xE8D3A2));
    // Same colour as Ground_Meadow below, so a level choosing that ground leaves the island's
    // colour unchanged.
    Add(GRASS, Hex(0x8CCB5E));
    Add(WATER, Hex(0x4FB3D9));
    Add(COIN, Hex(0xF5C542));
    Add(HIGHLIGHT, Hex(0xFFFFFF, 0.6f));
    Add(HP_FILL, Hex(0x5BD16A));
    Add(EFFECT_WHITE, Hex(0xFFF6E0));
    Add(DRAG_LINE, Hex(0xFFFFFF, 0.9f));
    Add(DRAG_LINE_OUT_OF_REACH, Hex(0xE53935, 0.9f));
    Add(ROUTE_LINE, Hex(0xFFFFFF));
    Add(ROUTE_ARROWS, Hex(0x3D7BE0), "ArrowForward");
    // Level grounds: the island's grass in four moods.
    Add(kGroundMaterials[0], Hex(0x8CCB5E));
    Add(kGroundMaterials[1], Hex(0xA3D86B));
    Add(kGroundMaterials[2], Hex(0xC7B45A));
    Add(kGroundMaterials[3], Hex(0xE2C98E));
    // Level towers: stone in four kinds.
    Add(kTowerMaterials[0], Hex(0xD8D2C4));
    Add(kTowerMaterials[1], Hex(0xE3C79A));
    Add(kTowerMaterials[2], Hex(0x9AA3AD));
    Add(kTowerMaterials[3], Hex(0xC47A5A));
}

std::span<const std::string_view> GameMaterials::LevelGroundMaterials() { return kGroundMaterials; }
std::span<const std::string_view> GameMaterials::LevelTowerMaterials() { return kTowerMaterials; }
bool GameMaterials::IsLevelGroundMaterial(std::string_view name) { return Listed(kGroundMaterials, name); }
bool GameMaterials::IsLevelTowerMaterial(std::string_view name) { return Listed(kTowerMaterials, name); }

}  // namespace tt
