// The Main scene's two corner buttons, driven by taps like a player: the display's pause button
// opens the Pause popup and its press never reaches the level; the menu's settings button opens
// Settings without starting the level, and CLOSE or the back key returns to the menu; each of
// the popup's toggles flips its progress field, relabels itself and is saved at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_system.h"
#include "ui/gui_upgrade_button.h"
#include "ui/panels/gui_settings_controller.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;
using P = PanelNameID;

PlayerProgress& Progress() { return GameManager::instance()->Progress; }

UiRect RectOf(const GameObject* go) { return go->GetComponent<RectTransform>()->screenRect(); }

bool Overlapping(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class CornerButtonsTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        Frames(kSettleFrames);
        system = GUISystem::instance.get();
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(State(), GameState::Menu);
    }
    // The first active object of that name under any registered panel.
    GameObject* Named(const char* name) const {
        for (const Ref<GUIPanel>& p : system->allGuiPanels)
            for (Button* b : p->gameObject()->GetComponentsInChildren<Button>(true))
                if (b->gameObject()->name == name) return b->gameObject();
        return nullptr;
    }
    void TapButton(const char* name) {
        GameObject* go = Named(name);
        ASSERT_NE(go, nullptr) << name;
        ASSERT_TRUE(go->activeInHierarchy()) << name << " is not on screen";
        Tap(RectOf(go).center());
    }
    void StartPlay() {
        Tap(kCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
        Frames(kSettleFrames);
    }
    void OpenSettings() {
        TapButton("SettingsButton");
        Frames(kSettleFrames);
        ASSERT_TRUE(Panel(P::Settings)->isPanelVisible);
    }

    GUISystem* system = nullptr;
};

// The pause button is put over the castle's tower, so that a press given to both would show as
// the tower's selection: the button alone takes it and opens Pause, and time stops.
TEST_F(CornerButtonsTest, PauseButtonOpensPauseAndItsPressNeverReachesTheTowerUnderIt) {
    StartPlay();
    Tower* home = GameManager::instance()->currentLevelManager->Castle->CastleTower.get();
    const glm::vec3 w = Camera::main()->WorldToScreenPoint(home->transform()->position());
    const glm::vec2 castle{w.x, w.y};

    // The probe: a bare press on the tower does select it.
    Input::Inject(InputEvent::Down(castle));
    Frames(3);
    ASSERT_TRUE(home->TowerSelectedGO->activeSelf()) << "a press on the tower is seen as its selection";
    Input::Inject(InputEvent::Up(castle));
    Frames(kSettleFrames);
    ASSERT_FALSE(home->TowerSelectedGO->activeSelf());
    ASSERT_EQ(State(), GameState::Gameplay);

    GameObject* pause = Named("PauseButton");
    ASSERT_NE(pause, nullptr);
    auto* rect = pause->GetComponent<RectTransform>();
    const UiRect before = rect->screenRect();
    const glm::vec2 perUnit = before.size() / rect->sizeDelta;
    rect->anchoredPosition += (castle - before.center()) / perUnit;
    ASSERT_NEAR(glm::distance(rect->screenRect().center(), castle), 0.0f, 0.5f);

    Input::Inject(InputEvent::Down(castle));
    Frames(3);
    EXPECT_TRUE(Input::PressTakenByUI());
    EXPECT_FALSE(home->TowerSelectedGO->activeSelf()) << "the pause press reached the tower";
    Input::Inject(InputEvent::Up(castle));
    Frames(kSettleFrames);
    EXPECT_TRUE(Panel(P::Pause)->isPanelVisible);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(State(), GameState::Gameplay) << "pausing is not a state change";
    EXPECT_FALSE(home->TowerSelectedGO->activeSelf());
}

// The settings button sits on the full-screen start control, clear of the coin counter, the
// upgrade buttons and the control's centre (where the start tap lands).
TEST_F(CornerButtonsTest, SettingsButtonSitsClearOfTheMenusOtherControls) {
    GameObject* settings = Named("SettingsButton");
    ASSERT_NE(settings, nullptr);
    const UiRect r = RectOf(settings);
    GUIMenuController* menu = GUIMenuController::instance();
    const GameObject* counter = menu->CoinsText->gameObject();
    const GameObject* coin = counter->transform()->parent()->Find("CoinIcon")->gameObject();
    EXPECT_FALSE(Overlapping(r, RectOf(counter)));
    EXPECT_FALSE(Overlapping(r, RectOf(coin)));
    for (const Ref<GUIUpgradeButton>& b : menu->UpgradeButtons) {
        EXPECT_FALSE(Overlapping(r, RectOf(b->gameObject())));
    }
    EXPECT_FALSE(r.Contains(RectOf(menu->TapToStartButton->gameObject()).center()));
    EXPECT_LT(r.center().x, kCentre.x) << "on the left";
    EXPECT_GT(r.min.y, kCentre.y * 1.6f) << "at the top";
}

struct LeaveSettingsCase {
    const char* name;
    bool backKey;  // else the CLOSE button
};

class LeaveSettingsTest : public CornerButtonsTest, public ::testing::WithParamInterface<LeaveSettingsCase> {};

TEST_P(LeaveSettingsTest, SettingsOpensOverTheMenuWithoutStartingAndLeavesBackToIt) {
    OpenSettings();
    Frames(kSettleFrames);
    EXPECT_EQ(State(), GameState::Menu) << "the tap on the settings button started the level";
    EXPECT_FALSE(Panel(P::Menu)->isPanelVisible);

    if (GetParam().backKey) {
        Input::Inject(InputEvent::KeyDown(KeyCode::Escape));
        Frames(1);
        Input::Inject(InputEvent::KeyUp(KeyCode::Escape));
    } else {
        TapButton("CloseButton");
    }
    Frames(kSettleFrames);
    EXPECT_FALSE(Panel(P::Settings)->isPanelVisible);
    EXPECT_FALSE(Panel(P::Settings)->viewObject()->activeSelf());
    EXPECT_TRUE(Panel(P::Menu)->isPanelVisible);
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Menu});
    EXPECT_EQ(State(), GameState::Menu);

    // The menu works as before: a tap starts the level.
    Tap(kCentre);
    EXPECT_EQ(State(), GameState::Gameplay);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveSettingsTest,
                         ::testing::Values(LeaveSettingsCase{"close_button", false},
                                           LeaveSettingsCase{"back_key", true}),
                         [](const ::testing::TestParamInfo<LeaveSettingsCase>& p) {
                             return std::string(p.param.name);
                         });

struct ToggleCase {
    const char* button;
    bool PlayerProgress::*field;
    const char* onLabel;
    const char* offLabel;
};

// Each toggle changes its own field only, in memory and in the save file, and its label shows
// the new value; a second tap brings it back.
TEST_F(CornerButtonsTest, EachToggleFlipsItsFieldShowsItAndSavesIt) {
    const ToggleCase cases[] = {
        {"SoundToggle", &PlayerProgress::sfxOn, "SOUND: ON", "SOUND: OFF"},
        {"MusicToggle", &PlayerProgress::musicOn, "MUSIC: ON", "MUSIC: OFF"},
        {"VibrationToggle", &PlayerProgress::hapticOn, "VIBRATION: ON", "VIBRATION: OFF"},
    };
    OpenSettings();
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.button);
        GameObject* button = Named(c.button);
        ASSERT_NE(button, nullptr);
        const Text* label = button->GetComponentInChildren<Text>(true);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.onLabel) << "a fresh record has every choice on";

        for (bool expected : {false, true}) {
            TapButton(c.button);
            Frames(kSettleFrames);
            EXPECT_EQ(Progress().*c.field, expected);
            EXPECT_EQ(label->text, expected ? c.onLabel : c.offLabel);
            const PlayerProgress saved = PlayerProgressHelper::ReadPlayerProgress();
            EXPECT_EQ(saved.*c.field, expected) << "not in the save file";
            for (const ToggleCase& other : cases)
                if (other.field != c.field) {
                    EXPECT_TRUE(saved.*other.field) << other.button << " changed too";
                }
        }
    }
    EXPECT_EQ(State(), GameState::Menu);
}

// A record saved with a choice off shows it off when the popup opens.
TEST_F(CornerButtonsTest, LabelsFollowTheRecordWhenThePopupOpens) {
    Progress().musicOn = false;
    OpenSettings();
    EXPECT_EQ(Named("MusicToggle")->GetComponentInChildren<Text>(true)->text, "MUSIC: OFF");
    EXPECT_EQ(Named("SoundToggle")->GetComponentInChildren<Text>(true)->text, "SOUND: ON");
}

}  // namespace
}  // namespace tt
