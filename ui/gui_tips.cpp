/*
 * Queues tips, shows them one at a time on a banner and marks each as seen. A change to Gameplay
 * checks the level's towers and calls Offer, which drops tips already seen, showing or waiting and
 * queues the rest. ShowNext takes the front of the queue; Update fades it in, holds it, fades it
 * out and calls ShowNext again. Leaving Gameplay empties the queue and hides the banner.
 */
#include "ui/gui_tips.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"

namespace tt {

const char* GUITips::TextOf(Tip tip) {
    switch (tip) {
        case Tip::TowerKinds: return "Archers and cannons both shoot nearby\nenemies: more soldiers, more shots";
        case Tip::Bonus: return "A bonus! Send soldiers along its path\nto take it before its ring runs out";
        case Tip::Chain: return "No path to a tower? Send soldiers\nto its neighbour, then on from there";
    }
    return "";
}

const char* GUITips::SettingsKey(Tip tip) {
    switch (tip) {
        // These strings are the stored record: a changed key would make its tip count as unseen
        // again.
        case Tip::TowerKinds: return "tipSeenTowerKinds";
        case Tip::Bonus: return "tipSeenBonus";
        case Tip::Chain: return "tipSeenChain";
    }
    return "";
}

bool GUITips::Seen(Tip tip) { return SettingsStore::GetInt(SettingsKey(tip), 0) != 0; }

bool GUITips::HasBothTowerKinds(const TowerManager& towers) {
    bool archers = false, cannons = false;
    for (const Ref<Tower>& t : towers.AllTowers) {
        if (!t) continue;
        archers = archers || t->TowerType == TowerType::TowerArchers;
        cannons = cannons || t->TowerType == TowerType::TowerCanon;
    }
    return archers && cannons;
}

// Soldiers reach such a tower only by a send on from another tower.
bool GUITips::NeedsAChain(const TowerManager& towers) {
    const Tower* castle = nullptr;
    for (const Ref<Tower>& t : towers.AllTowers)
        if (t && t->TowerType == TowerType::TowerCastle) castle = t.get();
    if (!castle) return false;
    return std::any_of(towers.AllTowers.begin(), towers.AllTowers.end(),
                       [&](const Ref<Tower>& t) { return t && t.get() != castle && !towers.GetPath(castle, t.get()); });
}

void GUITips::Awake() {
    instance = this;
    if (CanvasGroup* g = group.get()) g->alpha = 0.0f;
}

void GUITips::OnDestroy() {
    // A newer instance may have taken over in Awake, so only the current one clears the reference.
    if (instance.get() == this) instance = Ref<GUITips>();
}

const StateListener<GUITips> GUITips::kStateListener{Message::PostGameStateChange, &GUITips::OnGameStatePostChange};

void GUITips::OnEnable() { kStateListener.Add(this); }

void GUITips::OnDisable() { kStateListener.Remove(this); }

void GUITips::OnGameStatePostChange(GameState newState, GameState previousState) {
    if (newState == GameState::Gameplay) OfferTheLevelsTips();
    if (previousState == GameState::Gameplay && newState != GameState::Gameplay) {
        // The tip on the banner was marked seen by ShowNext, so cutting it short does not bring it
        // back.
        waiting_.clear();
        Hide();
    }
}

void GUITips::OfferTheLevelsTips() {
    const GameManager* game = GameManager::cachedInstance();
    const LevelManager* level = game ? game->currentLevelManager.get() : nullptr;
    const TowerManager* towers = level ? level->GetComponent<TowerManager>() : nullptr;
    if (!towers) return;
    // Offered first, so on a level that calls for both tips this one shows before Chain.
    if (HasBothTowerKinds(*towers)) Offer(Tip::TowerKinds);
    if (NeedsAChain(*towers)) Offer(Tip::Chain);
}

void GUITips::Offer(Tip tip) {
    if (Seen(tip) || Showing(tip) || std::find(waiting_.begin(), waiting_.end(), tip) != waiting_.end()) return;
    waiting_.push_back(tip);
    if (!showing_) ShowNext();
}

void GUITips::OfferTip(Tip tip) {
    if (GUITips* tips = instance.get()) tips->Offer(tip);
}

// Seen as soon as it shows: a player who quits while it shows has read it.
void GUITips::ShowNext() {
    if (waiting_.empty()) return;
    current_ = waiting_.front();
    waiting_.pop_front();
    showing_ = true;
    shownFor_ = 0.0f;
    // Alpha is left alone here: Awake, Hide or the last fade-out has brought it to 0, and Update
    // raises it.
    if (Text* text = TipText.get()) text->text = TextOf(current_);
    SettingsStore::SetInt(SettingsKey(current_), 1);
    SettingsStore::Save();
    Log::Info(std::string("Tip shown: ") + SettingsKey(current_));
}

void GUITips::Hide() {
    showing_ = false;
    if (CanvasGroup* g = group.get()) g->alpha = 0.0f;
}

void GUITips::Update() {
    if (!showing_ || Time::timeScale() <= 0.0f) return;
    const float dt = Time::unscaledDeltaTime();
    shownFor_ += dt;
    CanvasGroup* g = group.get();
    // The fade-out starts once the shown time passes 5.3 seconds (0.3 of fade-in and 5 at full
    // strength), so a tip lasts about 5.6 seconds in all. A dt of 0.03 moves alpha by 0.1.
    const bool fadingOut = shownFor_ > kFadeSeconds + kShowSeconds;
    if (g) g->alpha = std::clamp(g->alpha + (fadingOut ? -dt : dt) / kFadeSeconds, 0.0f, 1.0f);
    if (fadingOut && (!g || g->alpha <= 0.0f)) {
        // Cleared first, because ShowNext returns early on an empty queue and would leave the old
        // tip marked as showing. Without a CanvasGroup the tip ends as soon as its fade-out would
        // begin.
        showing_ = false;
        ShowNext();
    }
}

}  // namespace tt
