// Which panel each game state opens, the menu's coin counter and upgrade buttons, the result
// screens' level texts and the stars of the castle's remaining hit points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_gui.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "ui/gui_event_system_lock.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_manager.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_stars_panel.h"
#include "ui/gui_system.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"
#include "ui/panels/gui_pause_controller.h"
#include "ui/panels/panel_scene.h"

namespace tt {
namespace {

using P = PanelNameID;

// Base fixture for the tests below. BuildUi makes bare panels, just enough for GUIManager and
// GUISystem to open and close by id, and leaves both in the members manager and system. A test
// then drives them directly or by broadcasting PreGameStateChange, and reads the result from
// currentPanel, panelHistory and each panel's isPanelVisible.
class MenusTest : public ProcessTest {
protected:
    static PlayerProgress& Progress() { return GameManager::instance()->Progress; }

    // The UI root with GUIManager and GUISystem, and one panel per id.
    void BuildUi() {
        GameObject* root = GameObject::Create("UI");
        manager = root->AddComponent<GUIManager>();
        system = root->AddComponent<GUISystem>();
        // Settings and Pause are popups in the sense the tests check: opening one changes
        // currentPanel but leaves panelHistory alone. Gameplay and the two result panels are
        // appended to the history as well.
        for (P id : {P::Menu, P::Settings, P::Gameplay, P::GameoverWin, P::GameoverLose, P::Pause}) {
            GameObject* go = GameObject::Create(PanelNameIDName(id));
            go->transform()->SetParent(root->transform(), false);
            go->AddComponent<CanvasGroup>();
            GUIPanel* p = go->AddComponent<GUIPanel>();
            p->nameID = id;
            // The panels are registered by hand, and before MakeLive, so the system already has
            // its full list when the components start to run.
            system->allGuiPanels.emplace_back(p);
        }
        Engine::MakeLive(root);
    }
    // Finds a panel by its id in the system's own list, skipping references whose panel is gone.
    // It returns null when no panel has the id, so a caller that is not sure of the id must check.
    GUIPanel* PanelOf(P id) {
        for (const Ref<GUIPanel>& p : system->allGuiPanels)
            if (p && p->nameID == id) return p.get();
        return nullptr;
    }

    // Held as Ref and not as raw pointers, because a Ref turns false once its object is destroyed.
    // PopupsTest fills the same two members from its own UI, which is what lets PanelOf work there
    // too.
    Ref<GUIManager> manager;
    Ref<GUISystem> system;
};

// One row of the state table: the state that is broadcast and what the UI must hold afterwards. A
// state that opens nothing must leave both current and history at their starting Menu values.
struct StateCase {
    GameState state;
    const char* openLog;  // nullptr: the state opens nothing
    P current;
    std::vector<P> history;  // starting from [Menu]
};

// Broadcasts the state change as the game would and checks the manager's reaction. For example,
// Gameplay turns the history [Menu] into [Menu, Gameplay], while Pause makes Pause current and the
// history stays [Menu].
TEST_F(MenusTest, EachStateOpensItsPanel) {
    const StateCase cases[] = {
        {GameState::SplashScreen, nullptr, P::Menu, {P::Menu}},
        {GameState::Settings, "Open Settings", P::Settings, {P::Menu}},
        {GameState::PreGameplay, nullptr, P::Menu, {P::Menu}},
        {GameState::Gameplay, "Open Gameplay", P::Gameplay, {P::Menu, P::Gameplay}},
        {GameState::PostGameplay, nullptr, P::Menu, {P::Menu}},
        {GameState::Pause, "Open Pause", P::Pause, {P::Menu}},
        {GameState::Menu, "Open Menu", P::Menu, {P::Menu}},
        {GameState::GameOverWin, "Open GameoverWin", P::GameoverWin, {P::Menu, P::GameoverWin}},
        {GameState::GameOverLose, "Open GameoverLose", P::GameoverLose, {P::Menu, P::GameoverLose}},
    };
    BuildUi();
    for (const StateCase& c : cases) {
        // The cases share one UI, so history and current panel are put back by hand; otherwise the
        // panels opened by one row would show up in the next row's expectations.
        system->panelHistory = {P::Menu};
        system->currentPanel = P::Menu;
        // The capture starts after the reset and right before the broadcast, so it holds only what
        // the state change logs. That matters for the rows without a panel, where the log must be
        // completely empty.
        LogCapture log;
        Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, c.state, GameState::Menu);
        const std::vector<std::string> texts = log.Texts();
        SCOPED_TRACE(GameStateName(c.state));
        if (c.openLog) EXPECT_TRUE(log.Contains(c.openLog));
        else EXPECT_TRUE(texts.empty());
        EXPECT_EQ(system->currentPanel, c.current);
        EXPECT_EQ(system->panelHistory, c.history);
    }
}

TEST_F(MenusTest, DisabledManagerNoLongerListens) {
    BuildUi();
    manager->set_enabled(false);
    Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, GameState::Gameplay, GameState::Menu);
    // Nothing has been opened in this test, so Menu is simply the value currentPanel starts with.
    // A manager that still listened would have changed it to Gameplay.
    EXPECT_EQ(system->currentPanel, P::Menu);
}

TEST_F(MenusTest, PauseAndResumeAppendGameplayEachTime) {
    BuildUi();
    manager->OpenMenuPanel();
    manager->OpenGameplayPanel();
    for (int i = 0; i < 2; ++i) {
        manager->OpenPausePanel();
        manager->ClosePausePanel();
    }
    // The history keeps repeats. Opening the menu and gameplay gives [Menu, Gameplay]; each pause
    // adds nothing, and each close opens Gameplay again and appends it, so two rounds end with
    // three Gameplay entries.
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Menu, P::Gameplay, P::Gameplay, P::Gameplay}));
    EXPECT_EQ(system->currentPanel, P::Gameplay);
}

TEST_F(MenusTest, ClosingSettingsReturnsToTheMenu) {
    BuildUi();
    manager->OpenMenuPanel();
    // Showing and hiding take time, so the test runs 60 frames after each step before it reads
    // isPanelVisible.
    Frames(60);
    manager->OpenSettingsPanel();
    Frames(60);
    EXPECT_FALSE(PanelOf(P::Menu)->isPanelVisible);
    manager->CloseSettingsPanel();
    Frames(60);
    EXPECT_TRUE(PanelOf(P::Menu)->isPanelVisible);
    EXPECT_FALSE(PanelOf(P::Settings)->isPanelVisible);
    // The menu has been shown twice by now but stands in the history once, unlike Gameplay, which
    // is appended again on each resume.
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Menu});
}

TEST_F(MenusTest, SecondManagerRemovesItself) {
    BuildUi();
    GameObject* go = GameObject::Create("UI2");
    go->AddComponent<GUIManager>();
    // The Ref is taken before the object goes live, because the second manager destroys its whole
    // object within a frame. After that the raw pointer must not be used, while the Ref can still
    // be tested.
    Ref<GameObject> ref(go);
    Engine::MakeLive(go);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(GUIManager::instance.get(), manager.get());
    Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, GameState::Gameplay, GameState::Menu);
    // The history started empty and keeps repeats, so a second listener would show up here as a
    // second Gameplay entry.
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Gameplay}) << "one open, by the first manager only";
}

TEST_F(MenusTest, GuiVisibleHidesTheWholeUiWhilePanelsStillOpen) {
    // Set before BuildUi, so the manager meets the hidden setting as it starts. BuildUi gives a
    // CanvasGroup to the panels but not to the root, so the group read below was added by the
    // running UI.
    GUIConfiguration::instance()->GuiVisible = false;
    BuildUi();
    Frames(1);
    const CanvasGroup* rootGroup = manager->GetComponent<CanvasGroup>();
    ASSERT_NE(rootGroup, nullptr);
    EXPECT_EQ(rootGroup->alpha, 0.0f);
    manager->OpenGameplayPanel();
    Frames(60);
    // Hiding works through the root group's alpha alone: a panel under it still opens and counts
    // as visible, so the UI is in the right state when it is shown again.
    EXPECT_TRUE(PanelOf(P::Gameplay)->isPanelVisible);
    GUIConfiguration::instance()->GuiVisible = true;
    // The flag is written directly, so its change callback is called by hand. The alpha is checked
    // with no frame in between: it must follow at once.
    GUIConfiguration::instance()->OnGuiVisibleValueChanged();
    EXPECT_EQ(rootGroup->alpha, 1.0f);
}

TEST_F(MenusTest, ButtonClickLocksInput) {
    BuildUi();
    GameObject* go = GameObject::Create("EventSystem");
    go->AddComponent<EventSystem>();
    GUIEventSystemLock* lock = go->AddComponent<GUIEventSystemLock>();
    Engine::MakeLive(go);
    PanelOf(P::Menu)->ButtonOnClick();
    // Read straight after the click, without running frames, because the lock is short and lifts
    // by itself.
    EXPECT_TRUE(lock->locked);
}

// --- the menu's upgrade buttons ---

class UpgradeButtonsTest : public MenusTest {
protected:
    // Builds one upgrade card with all the parts GUIUpgradeButton writes to. The sprite names are
    // made up; they only have to differ, so that ExpectLook can tell the coloured look from the
    // grey one.
    GUIUpgradeButton* AddButton(UpgradeType type) {
        GameObject* go = GameObject::Create("Upgrade");
        go->AddComponent<Button>();
        GUIUpgradeButton* b = go->AddComponent<GUIUpgradeButton>();
        b->UpgradeType = type;
        GameObject* level = GameObject::Create("Level");
        b->LevelText = level->AddComponent<Text>();
        GameObject* price = GameObject::Create("Price");
        b->PriceText = price->AddComponent<Text>();
        GameObject* popup = GameObject::Create("Popup");
        b->PopupPanelGO = popup;
        b->ButtonBackImage = GameObject::Create("Back")->AddComponent<Image>();
        b->ButtonIconImage = GameObject::Create("Icon")->AddComponent<Image>();
        b->BackColorSprite = "back_colour";
        b->BackGreySprite = "back_grey";
        b->IconColorSprite = "icon_colour";
        b->IconGreySprite = "icon_grey";
        // The parts become children before MakeLive, so they go live together with the card and
        // the engine's reset owns them. Parts left outside would have to be destroyed by the test.
        for (GameObject* o : {level, price, popup, b->ButtonBackImage->gameObject(), b->ButtonIconImage->gameObject()})
            o->transform()->SetParent(go->transform(), false);
        Engine::MakeLive(go);
        return b;
    }
    // Returns a reference into the player's progress, so a test can set the level as well as read
    // it. MoneyEarnings is handled by the default branch; a new upgrade type needs its own case
    // here and in PriceOf, or it would be taken for MoneyEarnings.
    static int& LevelOf(UpgradeType t) {
        PlayerProgress& p = Progress();
        switch (t) {
            case UpgradeType::CastleHP: return p.CastleHpUpgradeLevel;
            case UpgradeType::UnitSpeed: return p.UnitSpeedUpgradeLevel;
            case UpgradeType::ArrowDamage: return p.ArrowDamageUpgradeLevel;
            default: return p.MoneyEarningsUpgradeLevel;
        }
    }
    // Asks UpgradeManager for the price instead of fixing a number, so the tests hold when the
    // configured prices change.
    static int PriceOf(UpgradeType t) {
        const UpgradeManager* um = UpgradeManager::instance();
        switch (t) {
            case UpgradeType::CastleHP: return um->GetCastleUpgradePrice();
            case UpgradeType::UnitSpeed: return um->GetUnitSpeedUpgradePrice();
            case UpgradeType::ArrowDamage: return um->GetArrowDamageUpgradePrice();
            default: return um->GetMoneyEarningsUpgradePrice();
        }
    }
    // The five signs of affordability must switch together: the flag, the popup, whether the
    // button can be pressed, and both sprites. A card that is grey but still pressable fails here.
    static void ExpectLook(const GUIUpgradeButton& b, bool affordable) {
        EXPECT_EQ(b.IsActive, affordable);
        EXPECT_EQ(b.PopupPanelGO->activeSelf(), affordable);
        EXPECT_EQ(b.GetComponent<Button>()->interactable, affordable);
        EXPECT_EQ(b.ButtonBackImage->sprite, affordable ? "back_colour" : "back_grey");
        EXPECT_EQ(b.ButtonIconImage->sprite, affordable ? "icon_colour" : "icon_grey");
    }
};

TEST_F(UpgradeButtonsTest, EachTypeShowsLevelPriceAndAffordability) {
    for (UpgradeType t :
         {UpgradeType::CastleHP, UpgradeType::UnitSpeed, UpgradeType::ArrowDamage, UpgradeType::MoneyEarnings}) {
        SCOPED_TRACE(static_cast<int>(t));
        // Set before the card is built and the price is read, so label and price both belong to
        // level 2.
        LevelOf(t) = 2;
        GUIUpgradeButton* b = AddButton(t);
        const int price = PriceOf(t);
        struct Coins {
            int coins;
            bool affordable;
        };
        // The three amounts sit around the limit. With a price of 100, 99 coins are too few, while
        // 100 and 101 are enough: having exactly the price counts as affordable.
        for (const Coins& c : {Coins{price - 1, false}, Coins{price, true}, Coins{price + 1, true}}) {
            Progress().coins = c.coins;
            b->UpdateButton();
            EXPECT_EQ(b->LevelText->text, "LEVEL 2");
            EXPECT_EQ(b->PriceText->text, std::to_string(price) + " <sprite=0>");
            EXPECT_EQ(b->price(), price);
            ExpectLook(*b, c.affordable);
        }
    }
}

TEST_F(UpgradeButtonsTest, GreyButtonTurnsColourWhenTheMenuShowsWithEnoughCoins) {
    GameObject* go = GameObject::Create("Menu");
    GUIMenuController* menu = go->AddComponent<GUIMenuController>();
    GUIUpgradeButton* b = AddButton(UpgradeType::CastleHP);
    menu->UpgradeButtons = {b};
    menu->CoinsText = GameObject::Create("Coins")->AddComponent<Text>();
    menu->CoinsText->transform()->SetParent(go->transform(), false);
    Engine::MakeLive(go);
    const int price = PriceOf(UpgradeType::CastleHP);
    Progress().coins = price - 1;
    // The test never calls UpdateButton itself; the pre-show event has to refresh both the card
    // and the coin counter.
    menu->UI_OnPreShowEvent();
    ExpectLook(*b, false);
    EXPECT_EQ(menu->CoinsText->text, std::to_string(price - 1));
    Progress().coins = price;
    menu->UI_OnPreShowEvent();
    ExpectLook(*b, true);
    EXPECT_EQ(menu->CoinsText->text, std::to_string(price));
}

TEST_F(UpgradeButtonsTest, UpgradesAreHiddenBeforeTheTutorialIsDone) {
    struct Case {
        int level;
        bool shown;
    };
    GameObject* go = GameObject::Create("Menu");
    GUIMenuController* menu = go->AddComponent<GUIMenuController>();
    GameObject* holder = GameObject::Create("Upgrades");
    holder->transform()->SetParent(go->transform(), false);
    menu->UpgradesButtonHolderGO = holder;
    Engine::MakeLive(go);
    // Level -1 is the tutorial and 0 the first level after it, so the upgrades appear from 0 on.
    // CoinsText and UpgradeButtons are left unset here, which the pre-show event has to cope with.
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{3, true}}) {
        Progress().Level = c.level;
        menu->UI_OnPreShowEvent();
        EXPECT_EQ(holder->activeSelf(), c.shown) << c.level;
    }
}

TEST_F(UpgradeButtonsTest, PurchaseSpendsAndTheRefreshGreysTheOtherButton) {
    GameObject* go = GameObject::Create("Menu");
    GUIMenuController* menu = go->AddComponent<GUIMenuController>();
    Engine::MakeLive(go);
    GUIUpgradeButton* castle = AddButton(UpgradeType::CastleHP);
    GUIUpgradeButton* speed = AddButton(UpgradeType::UnitSpeed);
    menu->UpgradeButtons = {castle, speed};
    const int castlePrice = PriceOf(UpgradeType::CastleHP);
    const int speedPrice = PriceOf(UpgradeType::UnitSpeed);
    // Enough for either, not for both.
    Progress().coins = std::max(castlePrice, speedPrice) + std::min(castlePrice, speedPrice) - 1;
    menu->UpdateUpgradeGUI();
    ExpectLook(*castle, true);
    ExpectLook(*speed, true);
    const int before = Progress().coins;
    castle->GetComponent<Button>()->Click();
    EXPECT_EQ(Progress().CastleHpUpgradeLevel, 1);
    EXPECT_EQ(Progress().coins, before - castlePrice);
    menu->UpdateUpgradeGUI();  // what the purchase triggers through UpgradeManager::MenuController
    EXPECT_EQ(castle->LevelText->text, "LEVEL 1");
    ExpectLook(*speed, Progress().coins >= speedPrice);
    // Pins the outcome the amount was chosen for. The line above compares with whatever coins are
    // left, so alone it would also pass if the second card were still affordable.
    EXPECT_FALSE(speed->IsActive);
}

// --- result screens ---

TEST_F(MenusTest, ResultScreensNameTheLevel) {
    struct Case {
        int level;        // PlayerProgress.Level when the screen shows
        const char* win;  // after a win Level has already moved on
        const char* lose;
    };
    // The win screen prints Level itself, since the win has already raised it, and the lose screen
    // prints Level + 1. After winning level index 11, Level is 12 and the win screen says "Level
    // 12"; losing at 12 says "Level 13". A win that leaves Level at 0 was the tutorial's, hence
    // "Training".
    const Case cases[] = {{0, "Training", "Level 1"},
                          {1, "Level 1", "Level 2"},
                          {-1, "Level -1", "Level 0"},
                          {12, "Level 12", "Level 13"}};
    GameObject* go = GameObject::Create("Results");
    GUIWinController* win = go->AddComponent<GUIWinController>();
    GUILoseController* lose = go->AddComponent<GUILoseController>();
    win->LevelText = GameObject::Create("WinLevel")->AddComponent<Text>();
    lose->LevelText = GameObject::Create("LoseLevel")->AddComponent<Text>();
    for (const Case& c : cases) {
        Progress().Level = c.level;
        win->UI_OnPreShowEvent();
        lose->UI_OnPreShowEvent();
        EXPECT_EQ(win->LevelText->text, c.win) << c.level;
        EXPECT_EQ(lose->LevelText->text, c.lose) << c.level;
    }
    // None of these objects went live, so the engine's reset does not own them.
    GameObject::DestroyImmediate(win->LevelText->gameObject());
    GameObject::DestroyImmediate(lose->LevelText->gameObject());
    GameObject::DestroyImmediate(go);
}

TEST(GUIStarsPanelTest, StarsByRemainingHitPoints) {
    struct Case {
        int hp;
        float maxHp;
        int stars;
    };
    // The limits are 80 and 50 percent, both inclusive: 80 of 100 gives three stars, 79 two, 50
    // two and 49 one. 4 of 5 lands exactly on 0.8 and must still give three, 3 of 7 is about 0.43
    // and gives one, and a castle with no hit points keeps one star.
    const Case cases[] = {{100, 100.0f, 3}, {80, 100.0f, 3}, {79, 100.0f, 2}, {50, 100.0f, 2},
                          {49, 100.0f, 1},  {0, 100.0f, 1},  {4, 5.0f, 3},    {3, 7.0f, 1}};
    for (const Case& c : cases) EXPECT_EQ(GUIStarsPanel::StarsFor(c.hp, c.maxHp), c.stars) << c.hp << "/" << c.maxHp;
}

TEST_F(MenusTest, StarsSwitchImagesWhenThePanelIsEnabled) {
    GameObject* castleGo = GameObject::Create("Castle");
    Castle* castle = castleGo->AddComponent<Castle>();
    GameObject* levelGo = GameObject::Create("Level");
    LevelManager* level = levelGo->AddComponent<LevelManager>();
    level->Castle = castle;
    // The stars panel is given no castle of its own; it reaches this one through the game
    // manager's current level, so the level and its castle must be in place before the panel is
    // enabled.
    GameManager::instance()->currentLevelManager = level;

    GameObject* go = GameObject::Create("Stars");
    GUIStarsPanel* stars = go->AddComponent<GUIStarsPanel>();
    stars->star1 = go->AddComponent<Image>();
    stars->star2 = GameObject::Create("Star2")->AddComponent<Image>();
    stars->star3 = GameObject::Create("Star3")->AddComponent<Image>();
    Engine::MakeLive(go);
    struct Case {
        int hp;
        bool s2, s3;
    };
    for (const Case& c : {Case{80, true, true}, Case{79, true, false}, Case{49, false, false}}) {
        castle->MaxHP = 100.0f;
        castle->HP = c.hp;
        // The stars are worked out when the panel is enabled, so each case sets the hit points
        // first and then switches the object off and on.
        go->SetActive(false);
        go->SetActive(true);
        EXPECT_TRUE(stars->star1->enabled());
        EXPECT_EQ(stars->star2->enabled(), c.s2) << c.hp;
        EXPECT_EQ(stars->star3->enabled(), c.s3) << c.hp;
        // A star that is not earned has only its Image disabled; its object stays active.
        EXPECT_TRUE(stars->star3->gameObject()->activeSelf());
    }
    // The objects that never went live are not the engine's to destroy.
    GameObject::DestroyImmediate(stars->star2->gameObject());
    GameObject::DestroyImmediate(stars->star3->gameObject());
    GameObject::DestroyImmediate(levelGo);
    GameObject::DestroyImmediate(castleGo);
}

// The built Pause and Settings popups, driven through their own buttons.
class PopupsTest : public MenusTest {
protected:
    // Uses the game's own builders in place of BuildUi. BuildPanelSystem puts GUISystem and
    // GUIManager on the root, the pause and settings panels come with their real buttons, and Menu
    // and Gameplay are added as plain screens so that closing a popup has something to return to.
    void SetUp() override {
        MenusTest::SetUp();
        GameObject* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        GameObject* root = GameObject::Create("UI");
        root->AddComponent<Canvas>();
        BuildPanelSystem(root, es);
        system = root->GetComponent<GUISystem>();
        manager = root->GetComponent<GUIManager>();
        BuildPauseAndSettingsPanels(system.get(), root);
        for (P id : {P::Menu, P::Gameplay}) {
            GameObject* panel = GameObject::Create(PanelNameIDName(id));
            panel->transform()->SetParent(root->transform(), false);
            AttachPanel(system.get(), panel, nullptr, id, PanelType::Screen);
        }
        Engine::MakeLive(es);
        Engine::MakeLive(root);
        Frames(1);
    }
    // Searches inactive children too, because a hidden popup's view object is inactive. It returns
    // the first match in panel order, or null when no button has the name.
    Button* ButtonNamed(const char* name) {
        for (const Ref<GUIPanel>& p : system->allGuiPanels)
            for (Button* b : p->gameObject()->GetComponentsInChildren<Button>(true))
                if (b->gameObject()->name == name) return b;
        return nullptr;
    }
    // Long enough for a panel to finish showing or hiding and for the input lock to end. It must
    // also work while game time stands still, so neither may depend on scaled time.
    void Settle() { Frames(60); }
};

TEST_F(PopupsTest, PauseFreezesGameTimeUntilResume) {
    ASSERT_EQ(system->allGuiPanels.size(), 4u);
    GUIPanel* pause = PanelOf(P::Pause);
    ASSERT_NE(pause, nullptr);
    // Stands in for a game in play, so the Gameplay that resume appends can be told apart from the
    // one already there.
    system->panelHistory = {P::Menu, P::Gameplay};
    manager->OpenPausePanel();
    Settle();
    EXPECT_TRUE(pause->isPanelVisible);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Settle();  // UI input lock of any earlier press has long ended in real time
    Button* resume = ButtonNamed("ResumeButton");
    ASSERT_NE(resume, nullptr);
    resume->Click();
    // Time runs again at the click itself, before any frame, while the popup is only expected to
    // be gone after Settle.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    ASSERT_TRUE(GUIEventSystemLock::instance);
    EXPECT_TRUE(GUIEventSystemLock::instance->locked) << "the press locks input briefly";
    Settle();
    EXPECT_FALSE(pause->isPanelVisible);
    EXPECT_FALSE(pause->viewObject()->activeSelf());
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Menu, P::Gameplay, P::Gameplay}));
    EXPECT_FALSE(GUIEventSystemLock::instance->locked);
}

TEST_F(PopupsTest, PauseRestoresTheScaleItFound) {
    // A scale other than 1 shows that resume puts back the value pause found, here 0.5, and does
    // not just set 1.
    Time::set_timeScale(0.5f);
    manager->OpenPausePanel();
    Frames(120);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    ButtonNamed("ResumeButton")->Click();
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(PopupsTest, SettingsCloseGoesBackToTheMenu) {
    manager->OpenSettingsPanel();
    Settle();
    GUIPanel* settings = PanelOf(P::Settings);
    ASSERT_TRUE(settings->isPanelVisible);
    ButtonNamed("CloseButton")->Click();
    Settle();
    EXPECT_FALSE(settings->isPanelVisible);
    // SetUp opens no panel and Settings is not recorded in the history, so this single Menu entry
    // comes from the close button.
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Menu});
    EXPECT_EQ(system->currentPanel, P::Menu);
}

}  // namespace
}  // namespace tt
