#pragma once
// GameSpeed: how fast a level plays, x1, x2 or x3: the time scale while the game is in play. The
// physics keeps its fixed step (the engine runs as many steps as the faster time holds), so the
// rules play out as at x1, only in fewer frames. Outside play (the menu, the result screens)
// time runs at x1; the pause still stops it, and resuming comes back to the chosen speed.
//
// The player's choice is remembered in the settings store (settings.json, key "gameSpeed"), not
// the save file. A development run may start at another speed (--speed) and leaves the
// remembered one alone until the player picks one.
//
// The component sits on the display's canvas, which is always active, so it hears every state
// change; the speed button on the display cycles the choice and shows it ("×1").
#include <optional>
#include <string>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class Text;

class GameSpeed : public Component {
public:
    static constexpr int kSlowest = 1;
    static constexpr int kFastest = 3;
    static constexpr const char* kSettingsKey = "gameSpeed";

    static inline Ref<GameSpeed> instance;  // the display's; the latest one created

    Ref<Text> Label;  // the speed button's text

    // The speed a level plays at now: the run's own when one was set, else the remembered one
    // (x1 when none is, or the store holds something else than 1, 2 or 3).
    static int Chosen();
    // The player picks `speed` (held to 1..3): remembered and saved, and in play it applies at
    // once unless the pause holds time still.
    static void Choose(int speed);
    // This run starts at `speed` (held to 1..3); the settings store is left as it is.
    static void SetForRun(int speed);
    // Back to the remembered speed (the engine's reset does this).
    static void ForgetRunSpeed();
    // 1 -> 2 -> 3 -> 1.
    static int Next(int speed);
    // "×1", "×2", "×3".
    static std::string LabelText(int speed);

    // The speed button: the next speed.
    void UI_OnSpeedClick();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Hears "PreGameStateChange" while enabled: entering play sets the chosen time scale before
    // anything of the level starts, leaving it sets x1.
    static const StateListener<GameSpeed> kStateListener;
    void OnGameStatePreChange(GameState newState, GameState previousState);
    void ShowChosen();
    // The game is in play and not paused: the time scale is the speed.
    static bool Running();

    static inline std::optional<int> runSpeed_;  // set by SetForRun or a choice; cleared by the engine's reset
};

}  // namespace tt
