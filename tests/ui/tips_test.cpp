// The one-time tips on the real Main scene: each shows when its moment first comes (both tower
// kinds on a level, a tower out of the castle's reach, the first bonus pickup), in turn when two
// come at once, and never again, in the same run or after a restart of the process with the same
// settings file. Nothing of the scene's state depends on the tips a settings file has seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/scene_constants.h"
#include "economy/perfect.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "scene/game_setup.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_tips.h"

namespace tt {
namespace {

// Shipped levels: 0 has archers only; 1 archers and cannons; 2 both kinds and a tower the
// castle's tower has no path to.
constexpr int kArchersOnly = 0;
constexpr int kBothKinds = 1;
constexpr int kChain = 2;
// Four towers, both kinds, two of them out of the castle's reach, and waves long enough for a
// bonus pickup.
constexpr int kFourTowers = 4;
constexpr int kTipFrames = static_cast<int>((GUITips::kShowSeconds + 2.0f * GUITips::kFadeSeconds) * 60.0f) + 2;

class TipsTest : public MainSceneTest {
protected:
    // The level `level` from the menu, in play.
    void Play(int level) {
        GameManager* game = GameManager::instance();
        game->Progress.Level = level;
        if (State() == GameState::Gameplay) game->LeaveLevel(false);
        else game->GoToMenu();
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::Menu);
        Tap(kScreenCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
    }
    // A new process on the same data folder (the same settings file), on the menu.
    void RestartProcess() {
        Engine::ResetForTesting();
        RegisterGame();
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        Frames(1);
    }
    // The levels' tips shown from now until `frames` have passed, in order (a bonus pickup may
    // come at any time and is watched on its own).
    static std::vector<Tip> Shown(int frames) {
        std::vector<Tip> shown;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            const GUITips* tips = GUITips::instance.get();
            for (Tip t : {Tip::TowerKinds, Tip::Chain})
                if (tips->Showing(t) && (shown.empty() || shown.back() != t)) shown.push_back(t);
        }
        return shown;
    }
    static float BannerAlpha() { return GUITips::instance->group->alpha; }
};

TEST_F(TipsTest, EachLevelTipShowsOnceAndNeverAfterARestart) {
    Frames(1);
    const struct {
        const char* name;
        int level;
        std::vector<Tip> shown;
    } rounds[] = {
        {"archers only: nothing to tell", kArchersOnly, {}},
        {"both kinds, first time", kBothKinds, {Tip::TowerKinds}},
        {"both kinds again", kBothKinds, {}},
        {"a chain level: the kinds are known", kChain, {Tip::Chain}},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(Play(r.level));
        EXPECT_EQ(Shown(kTipFrames), r.shown);
    }
    for (Tip t : {Tip::TowerKinds, Tip::Chain}) EXPECT_TRUE(GUITips::Seen(t)) << GUITips::SettingsKey(t);

    ASSERT_NO_FATAL_FAILURE(RestartProcess());
    for (int level : {kBothKinds, kChain}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(Play(level));
        EXPECT_EQ(Shown(kTipFrames), std::vector<Tip>{}) << "the settings file remembers";
    }
}

TEST_F(TipsTest, TwoTipsOfOneMomentShowInTurnAndTheBannerFadesBetween) {
    Frames(1);
    SettingsStore::SetInt(GUITips::SettingsKey(Tip::Bonus), 1);  // no pickup comes between
    ASSERT_NO_FATAL_FAILURE(Play(kChain));
    std::vector<float> alphas;
    const std::vector<Tip> shown = [&] {
        std::vector<Tip> s;
        for (int i = 0; i < 2 * kTipFrames; ++i) {
            Frames(1);
            alphas.push_back(BannerAlpha());
            for (Tip t : {Tip::TowerKinds, Tip::Chain})
                if (GUITips::instance->Showing(t) && (s.empty() || s.back() != t)) s.push_back(t);
        }
        return s;
    }();
    EXPECT_EQ(shown, (std::vector<Tip>{Tip::TowerKinds, Tip::Chain}));
    EXPECT_EQ(alphas[kTipFrames / 2], 1.0f) << "the first tip at full strength";
    EXPECT_EQ(alphas.back(), 0.0f) << "both have gone";
    EXPECT_TRUE(std::find(alphas.begin() + 1, alphas.end() - 1, 0.0f) != alphas.end() - 1)
        << "the banner empties before the second tip";
    EXPECT_FALSE(GUITips::instance->ShowingAny());
}

TEST_F(TipsTest, ATipWaitingWhenPlayEndsIsOfferedAgainNextTime) {
    Frames(1);
    SettingsStore::SetInt(GUITips::SettingsKey(Tip::Bonus), 1);  // no pickup comes between
    ASSERT_NO_FATAL_FAILURE(Play(kChain));
    Frames(30);
    ASSERT_TRUE(GUITips::instance->Showing(Tip::TowerKinds));
    GameManager::instance()->OnLevelLose();
    Frames(1);
    EXPECT_EQ(BannerAlpha(), 0.0f) << "the banner goes with play";
    EXPECT_TRUE(GUITips::Seen(Tip::TowerKinds)) << "it was on screen";
    EXPECT_FALSE(GUITips::Seen(Tip::Chain)) << "it never showed";
    ASSERT_NO_FATAL_FAILURE(Play(kChain));
    EXPECT_EQ(Shown(kTipFrames), std::vector<Tip>{Tip::Chain});
}

// Time holds in the pause; the tip comes back with the play for the rest of its time.
TEST_F(TipsTest, ThePauseHoldsTheTipsTime) {
    Frames(1);
    SettingsStore::SetInt(GUITips::SettingsKey(Tip::Bonus), 1);  // no pickup comes between
    ASSERT_NO_FATAL_FAILURE(Play(kBothKinds));
    Frames(60);
    ASSERT_TRUE(GUITips::instance->Showing(Tip::TowerKinds));
    Time::set_timeScale(0.0f);
    Frames(2 * kTipFrames);
    EXPECT_TRUE(GUITips::instance->Showing(Tip::TowerKinds));
    Time::set_timeScale(1.0f);
    Frames(kTipFrames);
    EXPECT_FALSE(GUITips::instance->ShowingAny());
}

// On a level whose own tips are known, so that the bonus tip waits for no other.
TEST_F(TipsTest, TheFirstBonusPickupBringsItsTipOnce) {
    Frames(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first pickup" : "after a restart");
        if (round == 1) {
            ASSERT_NO_FATAL_FAILURE(RestartProcess());
        }
        for (Tip t : {Tip::TowerKinds, Tip::Chain}) SettingsStore::SetInt(GUITips::SettingsKey(t), 1);
        ASSERT_NO_FATAL_FAILURE(Play(kFourTowers));
        bool appeared = false;
        for (int i = 0; i < 30 * 60 && !appeared && State() == GameState::Gameplay; ++i) {
            Frames(1);
            appeared = Engine::FindObjectOfType<Perfect>() != nullptr;
        }
        ASSERT_TRUE(appeared) << "no bonus pickup while the level was played";
        Frames(1);  // the pickup's first frame
        EXPECT_EQ(GUITips::instance->Showing(Tip::Bonus), round == 0);
    }
    EXPECT_TRUE(GUITips::Seen(Tip::Bonus));
}

// Two runs of one level from one seed, one with every tip unseen and one with every tip seen,
// end in the same state: the tips change no object of the scene, no active flag, no place.
TEST_F(TipsTest, TheStateHashDoesNotDependOnTheTipsSeen) {
    std::vector<uint64_t> hashes;
    for (bool seen : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(RestartProcess());
        for (Tip t : {Tip::TowerKinds, Tip::Bonus, Tip::Chain}) {
            if (seen) SettingsStore::SetInt(GUITips::SettingsKey(t), 1);
            else SettingsStore::DeleteKey(GUITips::SettingsKey(t));
        }
        Random::InitState(7);
        ASSERT_NO_FATAL_FAILURE(Play(kChain));
        Frames(kTipFrames);
        hashes.push_back(Engine::StateHash());
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
}  // namespace tt
