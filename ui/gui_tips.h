#pragma once
// GUITips: the short tips that teach what the first levels bring, each shown once ever. A tip is
// offered when its moment comes; it shows on a banner low on the screen for a few seconds and is
// then remembered as seen in the settings store (settings.json, not the save file), so it never
// shows again, in this run or any later one with the same settings file.
//
//   TowerKinds  play starts on the first level whose towers include archers and cannons
//   Bonus       the first bonus pickup appears
//   Chain       play starts on the first level with a tower the castle's tower has no path to
//
// Tips offered while one shows wait their turn; those still waiting when play ends are dropped
// unseen, to be offered again. The banner takes no touches, and only its fade changes as it
// shows: the scene's objects, their active flags and places stay as they are, so a run's state
// hash does not depend on the tips its settings file has seen. The time a tip shows runs on real
// time while the game runs (it stands still in the pause, and it lasts as long at every speed).
#include <deque>
#include <string>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class CanvasGroup;
class Text;
class TowerManager;

enum class Tip { TowerKinds, Bonus, Chain };

class GUITips : public Component {
public:
    // Real seconds a tip shows at full strength, and of its fades in and out.
    static constexpr float kShowSeconds = 5.0f;
    static constexpr float kFadeSeconds = 0.3f;

    static inline Ref<GUITips> instance;  // the display's tips; the latest ones created

    Ref<CanvasGroup> group;  // the banner's fade
    Ref<Text> TipText;       // the banner's words

    // The tip's words (lines split by '\n') and its settings-store key.
    static const char* TextOf(Tip tip);
    static const char* SettingsKey(Tip tip);
    // The settings store remembers the tip as shown.
    static bool Seen(Tip tip);
    // The levels whose start offers a tip: both tower kinds; a tower out of the castle's reach.
    static bool HasBothTowerKinds(const TowerManager& towers);
    static bool NeedsAChain(const TowerManager& towers);

    // Its moment has come: shows it now or after the tips before it, unless it was seen (or is
    // showing or waiting already).
    void Offer(Tip tip);
    // The same on the display's tips, when there are any.
    static void OfferTip(Tip tip);

    // The tip on the banner now, if any.
    bool Showing(Tip tip) const { return showing_ && current_ == tip; }
    bool ShowingAny() const { return showing_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Hears "PostGameStateChange" while enabled.
    static const StateListener<GUITips> kStateListener;
    void OnGameStatePostChange(GameState newState, GameState previousState);
    void OfferTheLevelsTips();
    void ShowNext();
    void Hide();

    std::deque<Tip> waiting_;  // offered, not seen, in the order offered
    Tip current_ = Tip::TowerKinds;
    bool showing_ = false;   // current_ is on the banner (or fading out)
    float shownFor_ = 0.0f;  // real seconds current_ has shown while the game ran
};

}  // namespace tt
