// Sending units from tower to tower: the hold send, the drag-and-drop send, their stop events,
// the send line, the range contact and the choice of tap-and-hold input components.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "tests/support/gameplay_scene.h"
#include "towers/line_updater.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "units/player_unit.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

// Stand-ins for the tap-and-hold inputs: the tower finds them by class name.
namespace input_stub {
class TowerInputWithAnimatedRange : public Component {};
class TowerInputGetFromAll : public Component {
public:
    Ref<Tower> tower;
};
}  // namespace input_stub

constexpr int kFps = 60;
constexpr const char* kLevel = "SendingTest.Level";
constexpr const char* kUnit = "SendingTest.Unit";
constexpr const char* kLine = "SendingTest.Line";
constexpr float kLineSpeed = 2.0f;
// The paths run a metre above the towers' feet, as in the levels.
constexpr glm::vec3 kPathLift{0.0f, 1.0f, 0.0f};

class SendingTest : public GameplayTest {
protected:
    // BuildManagers makes the unit pool from the kUnit template, so the templates have to be
    // registered before it runs.
    void SetUp() override {
        InstallAssets(kLevel);
        RegisterTemplates();
        BuildManagers();
    }
    // A fresh process with the fixture's assets, before its managers: the start of each case
    // of a table.
    void Restart() {
        // After this the fixture's object pointers belong to the previous case, so BuildManagers
        // and BuildLevel must run before they are used. The templates are not registered again;
        // the cases rely on the registrations from SetUp outliving the reset.
        Engine::ResetForTesting();
        frames_ = 0;
        InstallAssets(kLevel);
    }

    static void RegisterTemplates() {
        RegisterSoldierTemplate(kUnit);
        Templates::Register(kLine, [] {
            GameObject* go = GameObject::Create("SendLine");
            auto* lr = go->AddComponent<LineRenderer>();
            auto* lu = go->AddComponent<LineUpdater>();
            lu->line = lr;
            lu->speed = kLineSpeed;
            lu->forwardMat = "ArrowsForward";
            lu->backwardMat = "ArrowsBackward";
            return go;
        });
    }

    void BuildManagers() {
        GameplayTest::BuildManagers();
        unitPool = BuildUnitPool(kUnit);
    }

    // Towers A, B, C in a row; paths A-B (from A) and C-B (from C), `length` apart each.
    void BuildLevel(float length = 100.0f) {
        // The tree goes live last, when the manager's lists are filled. At the base walking speed
        // of 5 the default length takes 20 s, so in the hold-send tests, which end by 3 s, no unit
        // reaches B and the pool's count equals the units that left. No path joins A and C, which
        // the refusal cases use.
        GameObject* root = GameObject::Create("TowerManager");
        manager = root->AddComponent<TowerManager>();
        A = MakeTower(root, "A", {0, 0, 0});
        B = MakeTower(root, "B", {length, 0, 0});
        C = MakeTower(root, "C", {2 * length, 0, 0});
        pathAB = AddTowerPath(root, "PathAB", A, B, kPathLift);
        pathCB = AddTowerPath(root, "PathCB", C, B, kPathLift);
        manager->AllTowers = {A, B, C};
        manager->AllTowerPaths = {pathAB, pathCB};
        Engine::MakeLive(root);
    }
    // A tower that bounces (its animator) and draws the send line.
    static Tower* MakeTower(GameObject* parent, const std::string& name, glm::vec3 pos) {
        Tower* t = AddTower(parent, name, pos);
        t->gameObject()->AddComponent<Animator>();
        t->line = kLine;
        return t;
    }
    static void Fill(Tower* t, int units) {
        for (int i = 0; i < units; ++i) t->AddUnit();
    }

    // Frames of 1/60 s until `seconds` of game time have passed since the test began.
    void RunUntil(double seconds) {
        // The target is absolute: RunUntil(0.45) and then RunUntil(0.55) run 27 frames and 6 more.
        // Rounding keeps a product just under a whole number from losing a frame. A time of zero
        // or one already passed runs nothing.
        const int target = static_cast<int>(std::lround(seconds * kFps));
        while (frames_ < target) {
            Engine::Frame(1.0 / kFps);
            ++frames_;
        }
    }
    static std::vector<PlayerUnit*> WalkingUnits() { return Engine::FindObjectsOfType<PlayerUnit>(); }

    ObjectPool* unitPool = nullptr;
    TowerManager* manager = nullptr;
    Tower* A = nullptr;
    Tower* B = nullptr;
    Tower* C = nullptr;
    TowerPath* pathAB = nullptr;
    TowerPath* pathCB = nullptr;
    // Frames since the start or the last Restart. A test that calls Engine::Frame itself must
    // raise this before it uses RunUntil, which would otherwise run too many frames.
    int frames_ = 0;
};

// ---- hold send -------------------------------------------------------------------------------

TEST_F(SendingTest, HoldSendLeavesAtOnceThenEveryDelay) {
    BuildLevel();
    Fill(A, 3);
    LogCapture log;
    A->StartSendingUnits(B);
    EXPECT_TRUE(log.Contains("SendUnitsToTower FROM: A TO: B"));
    struct Check {
        double at;
        int left;  // units that have left A by then
    };
    // Units leave at 0, 0.5 and 1.0 s, and the later two times are checked 3 frames before and
    // after. The row at 0.0 runs no frame: the first unit leaves inside StartSendingUnits. The row
    // at 3.0 shows that the emptied tower sends nothing more.
    const Check checks[] = {{0.0, 1}, {0.45, 1}, {0.55, 2}, {0.95, 2}, {1.05, 3}, {3.0, 3}};
    for (const Check& c : checks) {
        RunUntil(c.at);
        EXPECT_EQ(3 - A->NumberOfUnitsInside, c.left) << "at " << c.at << " s";
        EXPECT_EQ(unitPool->CountSpawned(), c.left) << "each unit that left walks";
    }
    EXPECT_TRUE(A->sendingUnitsEnabled) << "the hold send waits on an empty tower";
    for (PlayerUnit* u : WalkingUnits()) EXPECT_EQ(u->DestinationTower(), B);
}

TEST_F(SendingTest, HoldSendOnAnEmptyTowerSendsUnitsThatArrive) {
    BuildLevel();
    Fill(A, 1);
    A->StartSendingUnits(B);
    EXPECT_EQ(A->NumberOfUnitsInside, 0);
    RunUntil(0.2);
    // The send looks at the tower every 0.5 s rather than on arrival, so this unit waits from 0.2
    // s to the 0.5 s step. That works because the send kept running after the tower ran empty.
    A->AddUnit();
    RunUntil(0.45);
    EXPECT_EQ(A->NumberOfUnitsInside, 1) << "waits for the next step";
    RunUntil(0.55);
    EXPECT_EQ(A->NumberOfUnitsInside, 0);
    EXPECT_EQ(unitPool->CountSpawned(), 2);
}

// One broadcast stops the hold sends of every tower at their next step.
TEST_F(SendingTest, StopEventEndsEveryHoldSend) {
    BuildLevel();
    Fill(A, 10);
    Fill(C, 10);
    A->StartSendingUnits(B);
    C->StartSendingUnits(B);
    RunUntil(0.6);
    // The broadcast clears both flags at once, but each sequence notices when it next wakes, at
    // 1.0 s. Units left at 0 and 0.5 s, so 8 of 10 stay.
    Messenger<>::Broadcast(Message::OnStopSendingUnits);
    EXPECT_FALSE(A->sendingUnitsEnabled);
    EXPECT_FALSE(C->sendingUnitsEnabled);
    RunUntil(1.15);
    EXPECT_EQ(SequenceScheduler::Count(A), 0u) << "ended at its next step";
    EXPECT_EQ(SequenceScheduler::Count(C), 0u);
    RunUntil(3.0);
    EXPECT_EQ(A->NumberOfUnitsInside, 8);
    EXPECT_EQ(C->NumberOfUnitsInside, 8);
}

// A hold send started again before the previous one noticed the stop runs beside it.
TEST_F(SendingTest, RestartedHoldSendRunsInParallel) {
    BuildLevel();
    Fill(A, 20);
    A->StartSendingUnits(B);
    RunUntil(0.1);
    // Stop and start both fall inside the first sequence's wait, so when it wakes at 0.5 s it
    // finds the flag on again and keeps sending in its own rhythm.
    A->StopSendingUnits();
    A->StartSendingUnits(B);
    // Sends at 0, 0.1, 0.5, 0.6, 1.0, 1.1.
    RunUntil(1.2);
    EXPECT_EQ(20 - A->NumberOfUnitsInside, 6);
    EXPECT_EQ(SequenceScheduler::Count(A), 2u);
}

// ---- refusals, for both kinds of send ---------------------------------------------------------

TEST_F(SendingTest, RefusedAndPathlessSends) {
    enum class Kind { Hold, DragAndDrop };
    struct Case {
        const char* name;
        Kind kind;
        int units;
        char receiver;   // 'A' (itself), 'B' (joined by a path) or 'C' (no path)
        bool expectLog;  // "SendUnitsToTower FROM: A TO: ..." and the "Bounce" trigger
        // Expected sendingUnitsEnabled. A hold send turns it on even where no path joins the
        // towers; a drag keeps its state in a request of its own instead.
        bool expectFlag;
    };
    // An empty sender or a send to itself is refused before the log and the bounce. A missing path
    // stops the send after both, so those rows expect the message although no unit moves.
    const Case cases[] = {
        {"hold from an empty tower", Kind::Hold, 0, 'B', false, false},
        {"hold to itself", Kind::Hold, 5, 'A', false, false},
        {"hold where no path joins", Kind::Hold, 5, 'C', true, true},
        {"drag from an empty tower", Kind::DragAndDrop, 0, 'B', false, false},
        {"drag to itself", Kind::DragAndDrop, 5, 'A', false, false},
        {"drag where no path joins", Kind::DragAndDrop, 5, 'C', true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Lines are allowed, so a send that went ahead would hang one under A and fail the
        // childCount check.
        gameplay->enablePaths = true;
        BuildManagers();
        BuildLevel();
        Fill(A, c.units);
        Tower* receiver = c.receiver == 'A' ? A : c.receiver == 'B' ? B : C;
        LogCapture log;
        if (c.kind == Kind::Hold) A->StartSendingUnits(receiver);
        else A->StartSendingUnitsDragAndDrop(receiver);
        EXPECT_EQ(log.Contains("SendUnitsToTower FROM: A TO: " + receiver->gameObject()->name), c.expectLog);
        EXPECT_EQ(A->GetComponent<Animator>()->GetTrigger(Tower::t_Bounce), c.expectLog);
        EXPECT_EQ(A->sendingUnitsEnabled, c.expectFlag);
        // The checks above show what the call itself did. This frame gives a wrongly started
        // sequence the chance to act before the counts are compared.
        Engine::Frame(1.0 / kFps);
        EXPECT_EQ(A->NumberOfUnitsInside, c.units) << "nothing is sent";
        EXPECT_EQ(unitPool->CountSpawned(), 0);
        EXPECT_EQ(A->transform()->childCount(), 0) << "no send line";
        EXPECT_EQ(SequenceScheduler::Count(A), 0u);
    }
}

// ---- drag-and-drop send ----------------------------------------------------------------------

TEST_F(SendingTest, DragAndDropSendsItsMinimumAndMoreWhileOn) {
    struct Case {
        const char* name;
        int units;
        double requestOnFor;  // seconds before "OnStopSendingUnitsDragAndDrop"; 0: at once
        int expectedSent;
    };
    // A drag sends at least 10 units, 0.5 s apart, unless the tower runs out first, and more while
    // its request is on. Held for 7.2 s, units leave at 0, 0.5 and so on to 7.0 s, which makes 15.
    // Released at 2.2 s, 5 have left and the send still completes its 10.
    const Case cases[] = {
        {"released at once", 25, 0.0, 10},
        {"released at once, tower empties", 4, 0.0, 4},
        {"held past the minimum", 30, 7.2, 15},
        {"released before the minimum", 30, 2.2, 10},
        {"held until the tower empties", 12, 20.0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        BuildManagers();
        BuildLevel();
        Fill(A, c.units);
        A->StartSendingUnitsDragAndDrop(B);
        ASSERT_EQ(A->allSendingRequests.size(), 1u);
        EXPECT_EQ(A->allSendingRequests[0]->SendToTower, B);
        // Game time of every departure, the first one at once.
        std::vector<double> departures(static_cast<size_t>(c.units - A->NumberOfUnitsInside), 0.0);
        bool stopped = false;
        int inside = A->NumberOfUnitsInside;
        while (frames_ < 25 * kFps) {
            if (!stopped && Time::timeAsDouble() >= c.requestOnFor) {
                Messenger<>::Broadcast(Message::OnStopSendingUnitsDragAndDrop);
                stopped = true;
            }
            Engine::Frame(1.0 / kFps);
            ++frames_;
            for (; inside > A->NumberOfUnitsInside; --inside) departures.push_back(Time::timeAsDouble());
        }
        ASSERT_EQ(static_cast<int>(departures.size()), c.expectedSent);
        // The tenth unit, i = 9, is due at 4.5 s. A departure is seen after a whole frame, so it
        // may be noticed up to one frame late; the other half frame is for rounding.
        for (size_t i = 0; i < departures.size(); ++i)
            EXPECT_NEAR(departures[i], 0.5 * static_cast<double>(i), 1.5 / kFps) << "unit " << i;
        EXPECT_TRUE(A->allSendingRequests.empty()) << "a finished send leaves the list";
        EXPECT_EQ(SequenceScheduler::Count(A), 0u) << "without a line it ends after its loop";
    }
}

// A second drag from the same tower switches the first one's request off; both then run.
TEST_F(SendingTest, SecondDragAndDropSwitchesOffTheFirst) {
    BuildLevel();
    Fill(A, 40);
    A->StartSendingUnitsDragAndDrop(B);
    RunUntil(1.2);
    // The first drag has sent at 0, 0.5 and 1.0 s. It loses continueSending but still completes
    // its minimum of 10; the new request goes to the back of the list.
    A->StartSendingUnitsDragAndDrop(B);
    ASSERT_EQ(A->allSendingRequests.size(), 2u);
    EXPECT_FALSE(A->allSendingRequests[0]->continueSending);
    EXPECT_TRUE(A->allSendingRequests[1]->continueSending);
    RunUntil(3.0);
    Messenger<>::Broadcast(Message::OnStopSendingUnitsDragAndDrop);
    // First: 0 .. 4.5 s (10 units); second: 1.2 .. 5.7 s (10 units).
    RunUntil(5.1);
    // The first drag sent its tenth unit at 4.5 s. The second has sent from 1.2 to 4.7 s, which is
    // 8 units, and its next is due at 5.2 s.
    EXPECT_EQ(40 - A->NumberOfUnitsInside, 10 + 8);
    EXPECT_EQ(A->allSendingRequests.size(), 1u) << "the first has finished";
    RunUntil(8.0);
    EXPECT_EQ(40 - A->NumberOfUnitsInside, 20);
    EXPECT_TRUE(A->allSendingRequests.empty());
}

// The delay between units shrinks with the raw speed level; the walking speed uses the capped
// bonus on top of the base speed.
TEST_F(SendingTest, DragAndDropDelayAndUnitSpeedFollowTheSpeedLevel) {
    struct Case {
        int level;
        float delay;
        float unitSpeed;
    };
    // In these rows a level takes 0.0025 s off the delay, 0.5 - 50 * 0.0025 = 0.375, and adds 1 to
    // the base speed, 5 + 50 = 55. Both stop at level 100, so 150 gives the same as 100.
    const Case cases[] = {{0, 0.5f, 5.0f}, {50, 0.375f, 55.0f}, {100, 0.25f, 105.0f}, {150, 0.25f, 105.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(Tower::DragAndDropUnitDelay(c.level), c.delay);
        Restart();
        BuildManagers();
        GameManager::instance()->Progress.UnitSpeedUpgradeLevel = c.level;
        BuildLevel(1000.0f);
        Fill(A, 5);
        A->StartSendingUnitsDragAndDrop(B);
        ASSERT_EQ(WalkingUnits().size(), 1u);
        EXPECT_FLOAT_EQ(WalkingUnits()[0]->GetComponent<UnitMovement>()->speed, c.unitSpeed);
        // Two units have left, at 0 and after one delay. The 0.05 s margin also absorbs delays
        // that do not fit whole frames, as 0.375 s is 22.5 frames.
        RunUntil(2 * c.delay - 0.05);
        EXPECT_EQ(A->NumberOfUnitsInside, 3);
        RunUntil(2 * c.delay + 0.05);
        EXPECT_EQ(A->NumberOfUnitsInside, 2) << "the third unit leaves after two delays";
    }
}

// ---- the send line ---------------------------------------------------------------------------

TEST_F(SendingTest, SendLineFollowsThePathAndOutlastsTheWalk) {
    struct Case {
        const char* name;
        bool fromA;  // A walks path A-B forward; B walks it in reverse
        bool expectForward;
        const char* texture;
        float speedSign;
    };
    // The names cross over: a walk in path order shows ArrowsBackward at -2, a walk against it
    // ArrowsForward at +2.
    const Case cases[] = {
        {"normal direction", true, true, "ArrowsBackward", -1.0f},
        {"reverse direction", false, false, "ArrowsForward", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        gameplay->enablePaths = true;
        BuildManagers();
        BuildLevel(10.0f);
        Tower* sender = c.fromA ? A : B;
        Tower* receiver = c.fromA ? B : A;
        Fill(sender, 2);
        sender->StartSendingUnitsDragAndDrop(receiver);
        ASSERT_EQ(sender->transform()->childCount(), 1);
        // A Ref turns false once its object is destroyed, which the last check uses. The raw
        // updater and renderer pointers below are good only while the line exists.
        Ref<GameObject> lineObject = sender->transform()->GetChild(0)->gameObject();
        auto* updater = lineObject->GetComponent<LineUpdater>();
        EXPECT_EQ(updater->isForward, c.expectForward);
        const LineRenderer* lr = lineObject->GetComponent<LineRenderer>();
        // Both directions get the points of path A-B in the same order; the direction is kept in
        // the updater. Sending moves the path's own points from the 1 m of kPathLift down to
        // 0.035.
        const std::vector<glm::vec3>& points = pathAB->Path->path().LocalPoints();
        ASSERT_EQ(lr->positionCount(), static_cast<int>(points.size()));
        for (int i = 0; i < lr->positionCount(); ++i) {
            EXPECT_EQ(lr->GetPosition(i), points[i]) << "point " << i << ", in path order";
            EXPECT_FLOAT_EQ(points[i].y, 0.035f) << "the path itself is lowered";
        }
        // The updater's texture and signed speed are compared after it has had a frame. Counting
        // the frame keeps RunUntil on time.
        Engine::Frame(1.0 / kFps);
        ++frames_;
        EXPECT_EQ(updater->lineMat->mainTexture, c.texture);
        EXPECT_FLOAT_EQ(updater->speed, c.speedSign * kLineSpeed);

        // Units leave at 0 and 0.5 s; the loop ends at 1.0 s on the empty tower, and the line
        // stays a walk of 10 / 5 s plus one base delay longer.
        RunUntil(3.45);
        // The line is due to go at 1.0 + 2.0 + 0.5 = 3.5 s. The request left the list when the
        // loop ended, so an empty list does not mean that the line is gone.
        EXPECT_TRUE(lineObject);
        EXPECT_TRUE(sender->allSendingRequests.empty());
        RunUntil(3.55);
        EXPECT_FALSE(lineObject);
    }
}

TEST_F(SendingTest, NoLineWithoutPaths) {
    gameplay->enablePaths = false;
    BuildLevel(10.0f);
    Fill(A, 2);
    A->StartSendingUnitsDragAndDrop(B);
    EXPECT_EQ(A->transform()->childCount(), 0);
    RunUntil(1.05);
    EXPECT_EQ(SequenceScheduler::Count(A), 0u) << "ends right after its loop";
}

// ---- range contact and input components ------------------------------------------------------

// A pressed tower's growing range pulls units from every tower it touches, in the classic game.
TEST_F(SendingTest, RangeContactStartsAHoldSendTowardThePressedTower) {
    struct Case {
        const char* name;
        GameType gameType;
        const char* tag;
        bool rangeUnderB;  // false: the range belongs to A itself
        bool expectSend;
    };
    // Each row after the first changes one thing about it: the game type, the tag or the tower
    // that owns the range. In the last row A touches its own range, and a tower does not send to
    // itself.
    const Case cases[] = {
        {"classic, range of B", GameType::Classic, Tags::TOWER_GET_UNITS_TRIGGER, true, true},
        {"unit crossing", GameType::WithUnitCrossing, Tags::TOWER_GET_UNITS_TRIGGER, true, false},
        {"untagged collider", GameType::Classic, Tags::UNTAGGED, true, false},
        {"own range", GameType::Classic, Tags::TOWER_GET_UNITS_TRIGGER, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        gameplay->GameType = c.gameType;
        BuildManagers();
        BuildLevel(3.0f);
        A->gameObject()->AddComponent<SphereCollider>()->set_radius(0.5f);
        Fill(A, 5);
        GameObject* range = GameObject::Create("Range");
        range->tag = c.tag;
        auto* sphere = range->AddComponent<SphereCollider>();
        sphere->set_isTrigger(true);
        sphere->set_radius(4.0f);
        Engine::MakeLive(range, (c.rangeUnderB ? B : A)->transform());
        // Centres the range on its tower. From B its radius of 4 covers the 3 m to A, whose own
        // collider makes the contact.
        range->transform()->set_localPosition(glm::vec3(0.0f));
        // Six frames let the contact be reported but end before the 0.5 s step, so a started send
        // has let out one unit.
        RunUntil(0.1);
        EXPECT_EQ(A->sendingUnitsEnabled, c.expectSend);
        EXPECT_EQ(A->NumberOfUnitsInside, c.expectSend ? 4 : 5);
    }
}

TEST_F(SendingTest, TowerKeepsTheTapAndHoldInputOfItsInputType) {
    struct Case {
        InputType input;
        bool keepRange;
        bool keepGetFromAll;
    };
    const Case cases[] = {
        {InputType::TapAndHold_CircleRange, true, false},
        {InputType::TapAndHold_GetFromAllTowers, false, true},
        {InputType::DragAndHold_State, false, false},
        {InputType::DragAndRelease, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.input));
        gameplay->InputType = c.input;
        GameObject* root = GameObject::Create("T");
        auto* t = root->AddComponent<Tower>();
        GameObject* input = GameObject::Create("Input");
        input->transform()->SetParent(root->transform(), false);
        input->AddComponent<input_stub::TowerInputWithAnimatedRange>();
        input->AddComponent<input_stub::TowerInputGetFromAll>();
        // The inputs must hang under the tower before it goes live, since it looks for them then.
        // Both are found whatever the type is; the unwanted ones are gone a frame later.
        Engine::MakeLive(root);
        EXPECT_TRUE(t->towerInputWithAnimatedRange) << "found at creation";
        EXPECT_TRUE(t->towerInputGetFromAll);
        Engine::Frame(1.0 / kFps);
        EXPECT_EQ(input->GetComponent<input_stub::TowerInputWithAnimatedRange>() != nullptr, c.keepRange);
        EXPECT_EQ(input->GetComponent<input_stub::TowerInputGetFromAll>() != nullptr, c.keepGetFromAll);
        GameObject::DestroyImmediate(root);
    }
}

// Every tower of the level starts sending to the get-from-all input's tower; that tower and
// empty towers refuse.
TEST_F(SendingTest, StartSendingFromTowersAsksEveryOtherTower) {
    BuildLevel();
    Fill(A, 5);
    Fill(C, 3);
    GameObject* inputObject = GameObject::Create("Input");
    auto* input = inputObject->AddComponent<input_stub::TowerInputGetFromAll>();
    input->tower = B;
    Engine::MakeLive(inputObject, B->transform());
    // B holds units, so its refusal comes from being the receiver and not from being empty.
    Fill(B, 2);
    manager->StartSendingFromTowers(input);
    EXPECT_TRUE(A->sendingUnitsEnabled);
    EXPECT_TRUE(C->sendingUnitsEnabled);
    EXPECT_FALSE(B->sendingUnitsEnabled) << "the pressed tower does not send to itself";
    EXPECT_EQ(A->NumberOfUnitsInside, 4);
    EXPECT_EQ(C->NumberOfUnitsInside, 2);
    EXPECT_EQ(B->NumberOfUnitsInside, 2);
}

}  // namespace
}  // namespace tt
