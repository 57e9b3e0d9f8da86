// The panel registry, its history and back key, the fades with their callback lists, and the
// short input lock after a press.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/config_gui.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "ui/gui_canvas_group_animator.h"
#include "ui/gui_event_system_lock.h"
#include "ui/gui_panel.h"
#include "ui/gui_system.h"

namespace tt {
namespace {

using P = PanelNameID;

// Long enough for any fade of the default configuration (0.7 s) to finish.
void Settle() { Frames(60); }

// Shared base for the panel tests: a live GUISystem, a builder for panels and one `events` list
// that the panels' callbacks write to. A panel joins the system at its first frame, so a test adds
// its panels, runs at least one frame, and then calls the system.
class PanelsTest : public ProcessTest {
protected:
    void SetUp() override {
        GameObject* go = GameObject::Create("GUISystem");
        system = go->AddComponent<GUISystem>();
        // The object goes live after its component is attached, the order used for every object
        // built in these tests.
        Engine::MakeLive(go);
    }

    // A panel whose canvas group sits on a child view; every callback list appends to `events`.
    GUIPanel* AddPanel(P id, bool visible = false, GUIPanelAnimType anim = GUIPanelAnimType::Fade,
                       bool disableGO = true) {
        // The root carries the GUIPanel and the child carries the CanvasGroup. Hiding deactivates
        // the child view, which is why the tests check `viewObject()` and not the panel's own
        // object.
        GameObject* root = GameObject::Create(PanelNameIDName(id));
        GameObject* view = GameObject::Create("View");
        view->transform()->SetParent(root->transform(), false);
        view->AddComponent<CanvasGroup>();
        GUIPanel* p = root->AddComponent<GUIPanel>();
        // The fields and callbacks are filled in before MakeLive, so start-up work already sees
        // their final values. Set later, `isPanelVisible` could miss the moment when the initial
        // state is applied.
        p->nameID = id;
        p->isPanelVisible = visible;
        p->guiPanelAnimType = anim;
        p->enabelAndDisableGO = disableGO;
        const std::string name = PanelNameIDName(id);
        // `name` is captured by value because the callback outlives this call, while `this` ties
        // the callback to the fixture. Opening Menu, for example, appends "Menu.PreShow" and later
        // "Menu.PostShow".
        p->PreShowEvent.push_back([this, name] { events.push_back(name + ".PreShow"); });
        p->PostShowEvent.push_back([this, name] { events.push_back(name + ".PostShow"); });
        p->PreHideEvent.push_back([this, name] { events.push_back(name + ".PreHide"); });
        p->PostHideEvent.push_back([this, name] { events.push_back(name + ".PostHide"); });
        Engine::MakeLive(root);
        return p;
    }
    // Menu shown, Gameplay, Pause and GameoverWin hidden; all registered at their first frame.
    void StandardPanels() {
        menu = AddPanel(P::Menu, true);
        gameplay = AddPanel(P::Gameplay);
        pause = AddPanel(P::Pause);
        win = AddPanel(P::GameoverWin);
        // One frame is enough for the four panels to register; without it the system would ignore
        // their ids.
        Frames(1);
        // Start-up may not leave entries behind, so a test can compare `events` with an exact
        // list.
        events.clear();
    }

    // A Ref turns false once its object is destroyed, and it can be pointed at a new system when a
    // test replaces this one.
    Ref<GUISystem> system;
    // These stay empty until StandardPanels runs; tests that only call AddPanel must use the
    // pointer it returns.
    Ref<GUIPanel> menu, gameplay, pause, win;
    std::vector<std::string> events;
};

// Menu is put in the list by hand before its first frame, so registration finds it there and
// neither adds nor logs it. Gameplay is missing from the list, so it is added and logged, which
// makes two entries and not three.
TEST_F(PanelsTest, PanelsRegisterOnceAtTheirFirstFrame) {
    LogCapture log;
    GUIPanel* menuPanel = AddPanel(P::Menu, true);
    system->allGuiPanels.emplace_back(menuPanel);  // already in the list, as if set in the scene
    AddPanel(P::Gameplay);
    Frames(1);
    ASSERT_EQ(system->allGuiPanels.size(), 2u);
    EXPECT_FALSE(log.Contains("NewPanelReported: Menu"));
    EXPECT_TRUE(log.Contains("NewPanelReported: Gameplay"));
}

// A panel that starts hidden has its view inactive, its alpha at 0 and its input off, without any
// HidePanel call.
TEST_F(PanelsTest, InitialStateFollowsIsPanelVisible) {
    StandardPanels();
    EXPECT_TRUE(menu->IsPanelActiveAndVIsible());
    EXPECT_TRUE(menu->view()->interactable);
    EXPECT_FALSE(gameplay->viewObject()->activeSelf());
    EXPECT_EQ(gameplay->view()->alpha, 0.0f);
    EXPECT_FALSE(gameplay->view()->interactable);
}

// The warning is expected right after MakeLive, before any frame has run. Show and hide must then
// return without touching the missing group, and the panel stays not visible.
TEST_F(PanelsTest, PanelWithoutCanvasGroupWarnsAndIgnoresShowAndHide) {
    LogCapture log;
    GameObject* go = GameObject::Create("Bare");
    GUIPanel* p = go->AddComponent<GUIPanel>();
    Engine::MakeLive(go);
    EXPECT_TRUE(log.Contains("GUI_Panel: CanvasGroup not found"));
    p->ShowPanel();
    p->HidePanel();
    Settle();
    EXPECT_FALSE(p->isPanelVisible);
}

// One step on the system and the history and current panel it leaves.
struct HistoryCase {
    const char* name;
    // Assigned straight to the list without opening anything, so `currentPanel` keeps its start
    // value, Menu, until the step changes it.
    std::vector<P> before;  // history set before the step
    std::function<void(GUISystem&)> step;
    std::vector<P> after;
    P current;
};

class PanelsHistoryTest : public PanelsTest, public ::testing::WithParamInterface<HistoryCase> {};

// No frames run after the step: history and current panel must be right as soon as the call
// returns, while the fades are still under way.
TEST_P(PanelsHistoryTest, StepLeavesHistory) {
    const HistoryCase& c = GetParam();
    StandardPanels();
    system->panelHistory = c.before;
    c.step(*system);
    EXPECT_EQ(system->panelHistory, c.after);
    EXPECT_EQ(system->currentPanel, c.current);
}

// Closing and going back choose the new current panel before the top is popped. With Menu,
// Gameplay, GameoverWin the entry below the top is Gameplay; the pop then leaves Menu, Gameplay.
// Looking it up after the pop would give Menu. Closing a panel that is not on top leaves the list
// whole but still moves `currentPanel` to the entry below the top.
INSTANTIATE_TEST_SUITE_P(
    Steps, PanelsHistoryTest,
    ::testing::Values(
        HistoryCase{"open_menu_resets_to_root",
                    {P::Menu, P::Gameplay, P::GameoverWin},
                    [](GUISystem& s) { s.OpenPanel(P::Menu, true, true); },
                    {P::Menu},
                    P::Menu},
        HistoryCase{"open_twice_keeps_duplicates",
                    {P::Menu},
                    [](GUISystem& s) {
                        // The first flag adds the panel to the history, the second closes the
                        // other visible panels.
                        s.OpenPanel(P::Gameplay, true, true);
                        // The repeated open still appends, so one id can fill several places and
                        // going back steps through each of them.
                        s.OpenPanel(P::Gameplay, true, true);
                    },
                    {P::Menu, P::Gameplay, P::Gameplay},
                    P::Gameplay},
        HistoryCase{"int_overload_adds_history",
                    {P::Menu},
                    [](GUISystem& s) { s.OpenPanel(static_cast<int>(P::Gameplay)); },
                    {P::Menu, P::Gameplay},
                    P::Gameplay},
        HistoryCase{"popup_adds_no_history",
                    {P::Menu, P::Gameplay},
                    [](GUISystem& s) { s.OpenPopup(P::Pause); },
                    {P::Menu, P::Gameplay},
                    P::Pause},
        HistoryCase{"unregistered_id_is_ignored",
                    {P::Menu},
                    [](GUISystem& s) {
                        // StandardPanels registers no Settings panel, so neither call finds a
                        // match and both the history and the current panel stay as they were.
                        s.OpenPanel(P::Settings, true, true);
                        s.ClosePanel(P::Settings, true);
                    },
                    {P::Menu},
                    P::Menu},
        HistoryCase{"close_popup_not_in_history_goes_below_top",
                    {P::Menu, P::Gameplay},
                    [](GUISystem& s) { s.ClosePopup(P::Pause); },
                    {P::Menu, P::Gameplay},
                    P::Menu},
        HistoryCase{"close_removes_only_the_top",
                    {P::Menu, P::Gameplay, P::GameoverWin},
                    [](GUISystem& s) { s.ClosePanel(P::Gameplay, true); },
                    {P::Menu, P::Gameplay, P::GameoverWin},
                    P::Gameplay},
        HistoryCase{"close_top_pops_it",
                    {P::Menu, P::Gameplay, P::GameoverWin},
                    [](GUISystem& s) { s.ClosePanel(static_cast<int>(P::GameoverWin)); },
                    {P::Menu, P::Gameplay},
                    P::Gameplay},
        HistoryCase{"back_with_two_entries",
                    {P::Menu, P::Gameplay},
                    [](GUISystem& s) { s.OpenLastPanel(); },
                    {P::Menu},
                    P::Menu},
        HistoryCase{"back_with_three_entries",
                    {P::Menu, P::Gameplay, P::GameoverWin},
                    [](GUISystem& s) { s.OpenLastPanel(); },
                    {P::Menu, P::Gameplay},
                    P::Gameplay},
        HistoryCase{"back_with_one_entry_clears", {P::Menu}, [](GUISystem& s) { s.OpenLastPanel(); }, {}, P::Menu},
        HistoryCase{"back_with_empty_history_shows_menu", {}, [](GUISystem& s) { s.OpenLastPanel(); }, {}, P::Menu}),
    [](const ::testing::TestParamInfo<HistoryCase>& p) { return std::string(p.param.name); });

// With two or more entries the answer is the one below the top, with a single entry it is that
// entry, and an empty history falls back to Menu.
TEST_F(PanelsTest, GetLastFromHistoryTable) {
    struct Case {
        std::vector<P> history;
        P expected;
    };
    const Case cases[] = {{{}, P::Menu},
                          {{P::Gameplay}, P::Gameplay},
                          {{P::Menu, P::Gameplay}, P::Menu},
                          {{P::Menu, P::Gameplay, P::GameoverWin}, P::Gameplay}};
    for (const Case& c : cases) {
        system->panelHistory = c.history;
        EXPECT_EQ(system->GetLastFromHistory(), c.expected) << c.history.size() << " entries";
    }
}

// The capture starts after StandardPanels, so registration messages stay out of it. Pause and
// GameoverWin are already hidden and log no close, which leaves exactly two lines.
TEST_F(PanelsTest, OpenWithCloseOthersLogsOpenThenClose) {
    StandardPanels();
    LogCapture log;
    system->OpenPanel(P::Gameplay, true, true);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Open Gameplay", "Close Menu"}));
    Settle();
    EXPECT_TRUE(gameplay->IsPanelActiveAndVIsible());
    EXPECT_FALSE(menu->viewObject()->activeSelf());
}

// Closing the others goes by `isPanelVisible`, which turns true when the fade in ends. Two frames
// into its fade Gameplay still counts as not visible, so opening Pause passes over it and it
// finishes showing, while Menu is closed.
TEST_F(PanelsTest, CloseOthersLeavesAPanelStillShowing) {
    StandardPanels();
    system->OpenPanel(P::Gameplay, false, false);
    Frames(2);  // Gameplay is fading in, not yet visible
    system->OpenPanel(P::Pause, false, true);
    Settle();
    EXPECT_TRUE(gameplay->IsPanelActiveAndVIsible());
    EXPECT_FALSE(menu->isPanelVisible);
}

// Opening goes through the whole list and does not stop at the first match. Each matching panel
// adds its own history entry, so one call leaves Gameplay twice.
TEST_F(PanelsTest, TwoPanelsWithOneIdAreBothShown) {
    StandardPanels();
    GUIPanel* second = AddPanel(P::Gameplay);
    Frames(1);
    system->OpenPanel(P::Gameplay, true, false);
    Settle();
    EXPECT_TRUE(gameplay->isPanelVisible);
    EXPECT_TRUE(second->isPanelVisible);
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Gameplay, P::Gameplay}));
}

// Opening Menu and then Gameplay gives the history Menu, Gameplay. Escape drops the top and shows
// Menu again, but sends no hide to Gameplay, so both end up visible.
TEST_F(PanelsTest, BackKeyShowsTheEntryBelowWithoutHidingTheTop) {
    StandardPanels();
    system->OpenPanel(P::Menu, true, true);
    system->OpenPanel(P::Gameplay, true, true);
    Settle();
    // Menu has to be hidden at this point, or finding it visible at the end would say nothing
    // about the key.
    ASSERT_FALSE(menu->viewObject()->activeSelf());
    // The press is injected before the frame that is to read it, and the release follows after
    // that one frame.
    Input::Inject(InputEvent::KeyDown(KeyCode::Escape));
    Frames(1);
    Input::Inject(InputEvent::KeyUp(KeyCode::Escape));
    Settle();
    EXPECT_EQ(system->panelHistory, std::vector<P>{P::Menu});
    EXPECT_TRUE(menu->IsPanelActiveAndVIsible());
    EXPECT_TRUE(gameplay->IsPanelActiveAndVIsible());
}

TEST_F(PanelsTest, BackKeyIsIgnoredWhenSwitchedOff) {
    GUIConfiguration::instance()->physicalBackButtonEnable = false;
    // The system from SetUp came up with the back key on. It is removed at once, so the new one
    // starts with the setting off and no second system is left to answer the key.
    GameObject::DestroyImmediate(system->gameObject());
    GameObject* go = GameObject::Create("GUISystem2");
    system = go->AddComponent<GUISystem>();
    Engine::MakeLive(go);
    StandardPanels();
    // Two entries make a reaction visible: a working back key would shorten the list to Menu
    // alone.
    system->panelHistory = {P::Menu, P::Gameplay};
    Input::Inject(InputEvent::KeyDown(KeyCode::Escape));
    Frames(1);
    EXPECT_EQ(system->panelHistory, (std::vector<P>{P::Menu, P::Gameplay}));
}

// PreShow and the activation of the view happen inside ShowPanel itself. PostShow,
// `isPanelVisible` and `interactable` come later, so code that needs the panel ready must wait for
// them.
TEST_F(PanelsTest, ShowRunsPreThenPostAndTurnsInteractableLater) {
    StandardPanels();
    gameplay->ShowPanel();
    EXPECT_EQ(events, std::vector<std::string>{"Gameplay.PreShow"});
    EXPECT_TRUE(gameplay->viewObject()->activeSelf());
    EXPECT_FALSE(gameplay->isPanelVisible);
    EXPECT_FALSE(gameplay->view()->interactable);
    Settle();
    EXPECT_EQ(events, (std::vector<std::string>{"Gameplay.PreShow", "Gameplay.PostShow"}));
    EXPECT_TRUE(gameplay->isPanelVisible);
    EXPECT_TRUE(gameplay->view()->interactable);
}

// Frames still advance real time at scale 0. A panel opened while the game is paused therefore
// takes input although its fade has not moved and `isPanelVisible` is still false.
TEST_F(PanelsTest, InteractableStepRunsOnRealTimeWhileFadeWaitsForGameTime) {
    StandardPanels();
    Time::set_timeScale(0.0f);
    gameplay->ShowPanel();
    Settle();
    EXPECT_TRUE(gameplay->view()->interactable);
    EXPECT_FALSE(gameplay->isPanelVisible) << "the fade runs on game time, frozen at scale 0";
}

TEST_F(PanelsTest, ShowOnAShownPanelDoesNothing) {
    StandardPanels();
    // Taken before the call, so an equal count afterwards shows that no new fade was started.
    const size_t tweens = Tweens::ActiveCount();
    menu->ShowPanel();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Tweens::ActiveCount(), tweens);
}

TEST_F(PanelsTest, HideOnAHiddenPanelDoesNothing) {
    StandardPanels();
    gameplay->HidePanel();
    Settle();
    EXPECT_TRUE(events.empty());
}

// How a shown panel hides, by its hide kind and whether it deactivates its view.
struct HideCase {
    const char* name;
    GUIPanelAnimType anim;
    bool disableGO;
    bool doneAtOnce;     // alpha 0 and PostHide before HidePanel returns
    bool activeAfter;    // the view after the hide completed
    bool hideAgainRuns;  // a second HidePanel repeats the callbacks
};

class PanelsHideTest : public PanelsTest, public ::testing::WithParamInterface<HideCase> {};

// Pop finishes inside HidePanel, so both callbacks are there on return; a fade has run just
// PreHide by then. The second hide is told apart by the view and not by `isPanelVisible`, which is
// false in each row: where the view stayed active the pair of callbacks runs again, giving 2 + 2 =
// 4 events.
TEST_P(PanelsHideTest, HideFinishes) {
    const HideCase& c = GetParam();
    GUIPanel* p = AddPanel(P::Pause, true, c.anim, c.disableGO);
    Frames(1);
    p->HidePanel();
    EXPECT_FALSE(p->view()->interactable);
    EXPECT_EQ(events.front(), "Pause.PreHide");
    EXPECT_EQ(p->view()->alpha == 0.0f, c.doneAtOnce);
    EXPECT_EQ(events.size() == 2, c.doneAtOnce);
    Settle();
    EXPECT_EQ(events, (std::vector<std::string>{"Pause.PreHide", "Pause.PostHide"}));
    EXPECT_FALSE(p->isPanelVisible);
    EXPECT_EQ(p->viewObject()->activeSelf(), c.activeAfter);
    p->HidePanel();
    Settle();
    EXPECT_EQ(events.size() == 4, c.hideAgainRuns);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PanelsHideTest,
                         ::testing::Values(HideCase{"fade", GUIPanelAnimType::Fade, true, false, false, false},
                                           HideCase{"pop", GUIPanelAnimType::Pop, true, true, false, false},
                                           HideCase{"fade_keeps_object", GUIPanelAnimType::Fade, false, false, true,
                                                    true}),
                         [](const ::testing::TestParamInfo<HideCase>& p) { return std::string(p.param.name); });

// Hiding does not cancel the show in progress. The show began five frames earlier, so its PostShow
// comes first, after PreHide has already run; callbacks must not assume that a show completes
// before a hide begins.
TEST_F(PanelsTest, HideDuringShowLetsBothFadesComplete) {
    StandardPanels();
    gameplay->ShowPanel();
    Frames(5);
    gameplay->HidePanel();
    Settle();
    EXPECT_EQ(events, (std::vector<std::string>{"Gameplay.PreShow", "Gameplay.PreHide", "Gameplay.PostShow",
                                                "Gameplay.PostHide"}));
}

// Only the alpha changes: the view stays active, `isPanelVisible` and `interactable` stay true and
// no callback runs. The panel is invisible but still counts as shown.
TEST_F(PanelsTest, ChangeVisibiltyFadesAlphaOnly) {
    StandardPanels();
    menu->ChangeVisibilty(false);
    Settle();
    EXPECT_EQ(menu->view()->alpha, 0.0f);
    EXPECT_TRUE(menu->viewObject()->activeSelf());
    EXPECT_TRUE(menu->isPanelVisible);
    EXPECT_TRUE(menu->view()->interactable);
    EXPECT_TRUE(events.empty());
    gameplay->ChangeVisibilty(false);  // inactive: nothing
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// At 60 frames a second, 170 frames are 2.83 s and 185 are 3.08 s, so the two checks lie on either
// side of the three seconds.
TEST_F(PanelsTest, InteractableOffForThreeSecondsOfGameTime) {
    StandardPanels();
    menu->ChangeInteractableOffForTime();
    Frames(170);
    EXPECT_FALSE(menu->view()->interactable);
    Frames(15);
    EXPECT_TRUE(menu->view()->interactable);
}

// Adds an event system with the lock on the same object. While locked, `EventSystem::current()` is
// null, and unlocking brings the same event system back.
class InputLockTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        GameObject* go = GameObject::Create("EventSystem");
        es = go->AddComponent<EventSystem>();
        lock = go->AddComponent<GUIEventSystemLock>();
        Engine::MakeLive(go);
    }
    Ref<EventSystem> es;
    Ref<GUIEventSystemLock> lock;
};

// The last check comes 13 frames after the first call but just 7 frames, 0.117 s, after the
// second. A second call that restarted a longer wait would still hold the lock here.
TEST_F(InputLockTest, SecondLockDoesNotExtendTheFirst) {
    ASSERT_EQ(GUIEventSystemLock::instance.get(), lock.get());
    lock->LockForTime();
    EXPECT_TRUE(lock->locked);
    EXPECT_EQ(EventSystem::current(), nullptr);
    Frames(6);  // 0.1 s
    lock->LockForTime();
    Frames(7);  // 0.217 s after the first call
    EXPECT_FALSE(lock->locked);
    EXPECT_EQ(EventSystem::current(), es.get());
}

TEST_F(InputLockTest, PanelButtonClickGoesThroughTheManagerOnlyWhenPresent) {
    StandardPanels();
    menu->ButtonOnClick();  // no GUIManager in this scene: nothing
    EXPECT_FALSE(lock->locked);
}

// Sixty frames are a full second, far beyond the point where LockForTime has let go, so a lock
// taken this way needs a matching Unlock.
TEST_F(InputLockTest, LockWithoutTimerStays) {
    lock->Lock();
    Frames(60);
    EXPECT_TRUE(lock->locked);
    lock->Unlock();
    EXPECT_EQ(EventSystem::current(), es.get());
}

TEST_F(InputLockTest, SecondLockRemovesItsObject) {
    GameObject* go = GameObject::Create("EventSystem2");
    go->AddComponent<GUIEventSystemLock>();
    // Taken while the object still exists; it turns false when the object is destroyed, where a
    // raw pointer could not tell. The first lock must stay the shared instance.
    Ref<GameObject> ref(go);
    Engine::MakeLive(go);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(GUIEventSystemLock::instance.get(), lock.get());
}

// The stand-alone fader, opened on either clock while game time stands still.
TEST_F(PanelsTest, CanvasGroupAnimatorOpensOnTheChosenClock) {
    struct Case {
        bool independentTimer;
        bool visibleWhilePaused;
    };
    // With the independent timer the fade completes while game time is frozen; without it the
    // fader stays not visible until the scale goes back to 1.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        GameObject* go = GameObject::Create("Fader");
        GameObject* view = GameObject::Create("View");
        view->transform()->SetParent(go->transform(), false);
        CanvasGroup* cg = view->AddComponent<CanvasGroup>();
        GUICanvasGroupAnimator* fader = go->AddComponent<GUICanvasGroupAnimator>();
        Engine::MakeLive(go);
        // The test never sets `viewCG`; the fader has found the group on its child by the time
        // MakeLive returns.
        ASSERT_EQ(fader->viewCG.get(), cg);
        fader->OpenPanel(false);  // already active at alpha 1: nothing
        EXPECT_EQ(Tweens::ActiveCount(), 0u);
        // The hidden state is set by hand, both alpha and activity, because the fader ignores an
        // open while its view is active at alpha 1.
        cg->alpha = 0.0f;  // hidden
        view->SetActive(false);
        Time::set_timeScale(0.0f);
        fader->OpenPanel(c.independentTimer);
        EXPECT_TRUE(view->activeSelf());
        Settle();
        EXPECT_EQ(fader->isPanelVisible, c.visibleWhilePaused) << c.independentTimer;
        // Lets a fade on game time finish, and gives the next row a running clock to start from.
        Time::set_timeScale(1.0f);
        Settle();
        EXPECT_TRUE(fader->isPanelVisible);
        EXPECT_EQ(cg->alpha, 1.0f);
        fader->ClosePanel();
        // Waiting here also leaves no fade running, which the next row relies on when it expects
        // an active count of 0.
        Settle();
        EXPECT_FALSE(fader->isPanelVisible);
        EXPECT_FALSE(view->activeSelf());
        const size_t before = Tweens::ActiveCount();
        fader->ClosePanel();  // already hidden: nothing
        EXPECT_EQ(Tweens::ActiveCount(), before);
    }
}

}  // namespace
}  // namespace tt
