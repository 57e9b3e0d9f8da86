/*
 * Compile-time constants only, with no state: the test menu puts its objects on a layer by number
 * and loads a scene by name, and the bonus pickup compares a tag by text.
 */
#pragma once
// Names the scene content and the code share: layers, tags, sorting layers and scenes.

namespace tt {

// A layer is a name and an _INT number, and nothing ties the two together: change one without the
// other and the code still compiles. The numbers go from 2 to 4, so a loop from 0 to 11 would meet
// one with no name here.
struct Layers {
    static constexpr const char* DEFAULT = "Default";
    static constexpr int DEFAULT_INT = 0;
    static constexpr const char* TRANSPARENT_FX = "TransparentFX";
    static constexpr int TRANSPARENT_FX_INT = 1;
    static constexpr const char* IGNORE_RAYCAST = "Ignore Raycast";
    static constexpr int IGNORE_RAYCAST_INT = 2;
    // There is no layer 3.
    static constexpr const char* WATER = "Water";
    static constexpr int WATER_INT = 4;
    static constexpr const char* UI = "UI";
    static constexpr int UI_INT = 5;
    static constexpr const char* TOWER_INPUT = "TowerInput";
    static constexpr int TOWER_INPUT_INT = 6;
    static constexpr const char* UNIT = "Unit";
    static constexpr int UNIT_INT = 7;
    static constexpr const char* TOWER = "Tower";
    static constexpr int TOWER_INT = 8;
    static constexpr const char* TOWER_ATTACK = "TowerAttack";
    static constexpr int TOWER_ATTACK_INT = 9;
    static constexpr const char* GROUND = "Ground";
    static constexpr int GROUND_INT = 10;
    static constexpr const char* PERFECT = "Perfect";
    static constexpr int PERFECT_INT = 11;
};

// Tags have no number and are matched as text, so a changed spelling compiles but no longer
// matches objects tagged with the old one.
struct Tags {
    static constexpr const char* UNTAGGED = "Untagged";
    static constexpr const char* RESPAWN = "Respawn";
    static constexpr const char* FINISH = "Finish";
    static constexpr const char* EDITOR_ONLY = "EditorOnly";
    static constexpr const char* MAIN_CAMERA = "MainCamera";
    static constexpr const char* PLAYER = "Player";
    static constexpr const char* GAME_CONTROLLER = "GameController";
    static constexpr const char* STOP = "Stop";
    static constexpr const char* ENEMY = "Enemy";
    static constexpr const char* ATTACK = "Attack";
    static constexpr const char* TOWER_GET_UNITS_TRIGGER = "TowerGetUnitsTrigger";
};

struct SortingLayers {
    static constexpr const char* DEFAULT = "Default";
    static constexpr int DEFAULT_ID = 0;
};

struct Scenes {
    static constexpr const char* MAIN = "Main";
};

}  // namespace tt
