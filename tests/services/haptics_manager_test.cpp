/*
 * Checks which calls reach the haptics device, using a recording back end in its place. The first
 * group drives HapticsManager directly: the call each trigger makes, and how the static instance
 * field behaves with a duplicate and after a removal. The second group loads the Main scene and
 * drives GameManager, with an analytics recorder beside the haptics one, to check what the start
 * and the end of a level send to each. The recorders belong to Haptics and Analytics, so the
 * tests' pointers to them are valid only until TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/scene_constants.h"
#include "platform/device/analytics.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "scene/game_setup.h"
#include "services/haptics_manager.h"
#include "tests/support/process.h"

namespace tt {

// Lets gtest print a readable call when a comparison fails. It is found through the namespace of
// the entry's type, so it has to stay in tt, outside the unnamed namespace.
void PrintTo(const RecordingHapticsBackend::Entry& e, std::ostream* os) {
    // Indexed by the numeric value of the call, so the order must follow the enum's.
    static const char* const kCalls[] = {"IsSupported", "DeviceVibrate", "Vibrate", "Play"};
    *os << kCalls[static_cast<int>(e.call)];
    if (e.call == RecordingHapticsBackend::Call::Play) *os << "(" << HapticTypeName(e.type) << ")";
}

namespace {

constexpr double kFrame = 1.0 / 60.0;
using Call = RecordingHapticsBackend::Call;
using Entry = RecordingHapticsBackend::Entry;

struct TriggerCase {
    const char* name;
    // A pointer to member, so one loop can run the whole table on whichever manager a test
    // supplies.
    void (HapticsManager::*trigger)();
    // The type is given only for Play; the two plain vibrations leave it at its default.
    Entry expected;
};

// Every trigger with the one back-end call it must make.
const TriggerCase kTriggers[] = {
    {"TriggerDefault", &HapticsManager::TriggerDefault, {Call::DeviceVibrate}},
    {"TriggerVibrate", &HapticsManager::TriggerVibrate, {Call::Vibrate}},
    {"TriggerSelection", &HapticsManager::TriggerSelection, {Call::Play, HapticType::Selection}},
    {"TriggerSuccess", &HapticsManager::TriggerSuccess, {Call::Play, HapticType::Success}},
    {"TriggerWarning", &HapticsManager::TriggerWarning, {Call::Play, HapticType::Warning}},
    {"TriggerFailure", &HapticsManager::TriggerFailure, {Call::Play, HapticType::Failure}},
    {"TriggerLightImpact", &HapticsManager::TriggerLightImpact, {Call::Play, HapticType::LightImpact}},
    {"TriggerMediumImpact", &HapticsManager::TriggerMediumImpact, {Call::Play, HapticType::MediumImpact}},
    {"TriggerHeavyImpact", &HapticsManager::TriggerHeavyImpact, {Call::Play, HapticType::HeavyImpact}},
};

class HapticsManagerTest : public ProcessTest {
protected:
    void SetUp() override { rec_ = &Haptics::Install<RecordingHapticsBackend>(); }
    void TearDown() override { Haptics::SetBackend(nullptr); }
    // Adding the component to a live object is enough to set the instance field; the tests read it
    // before a frame has run.
    static HapticsManager* AddManager(const char* objectName) {
        return GameObject::CreateLive(objectName)->AddComponent<HapticsManager>();
    }
    // Runs every trigger once through the static field, as game code does.
    static void TriggerAllThroughInstance() {
        // The instance is a reference wrapper, and the call through a member pointer needs the
        // plain pointer from get.
        for (const TriggerCase& c : kTriggers) (HapticsManager::instance.get()->*c.trigger)();
    }
    // Keeps the table's order, so comparing it with the recorded calls checks their order and
    // number as well.
    static std::vector<Entry> AllExpected() {
        std::vector<Entry> out;
        for (const TriggerCase& c : kTriggers) out.push_back(c.expected);
        return out;
    }

    RecordingHapticsBackend* rec_ = nullptr;  // owned by Haptics until TearDown
};

TEST_F(HapticsManagerTest, EachTriggerMakesOnlyItsOwnBackendCall) {
    HapticsManager* manager = AddManager("Services");
    for (const TriggerCase& c : kTriggers) {
        SCOPED_TRACE(c.name);
        rec_->Clear();
        (manager->*c.trigger)();
        // Compares the whole list, so an additional call, such as asking for support first, fails
        // too.
        EXPECT_EQ(rec_->Calls(), std::vector<Entry>{c.expected});
    }
}

TEST_F(HapticsManagerTest, CheckHapticSettingsAsksTheDevice) {
    HapticsManager* manager = AddManager("Services");
    for (const bool supported : {true, false}) {
        rec_->supported = supported;
        EXPECT_EQ(manager->CheckHapticSettings(), supported);
    }
    // Reads the played types and not all calls, because asking for support is itself a recorded
    // call.
    EXPECT_TRUE(rec_->PlayedTypes().empty()) << "asking plays nothing";
}

TEST_F(HapticsManagerTest, SecondManagerRemovesItsWholeObjectAndTheFirstKeepsServing) {
    HapticsManager* first = AddManager("Services");
    GameObject* other = GameObject::CreateLive("Duplicate");
    other->AddComponent<HapticsManager>();
    // A Ref turns empty when its object is destroyed, whereas the plain pointer would be left
    // dangling.
    Ref<GameObject> duplicate = other;
    // Checked before the frame too: the second manager must not hold the field even for a moment.
    EXPECT_EQ(HapticsManager::instance.get(), first);
    // The removal takes effect while a frame runs, so the check for the duplicate comes after it.
    Engine::Frame(kFrame);
    EXPECT_FALSE(duplicate) << "the duplicate's scene object is destroyed, not only the component";
    ASSERT_EQ(HapticsManager::instance.get(), first);
    rec_->Clear();
    TriggerAllThroughInstance();
    EXPECT_EQ(rec_->Calls(), AllExpected());
}

TEST_F(HapticsManagerTest, ANewManagerTakesOverOnceTheFirstIsGone) {
    HapticsManager* first = AddManager("Services");
    GameObject::Destroy(first->gameObject());
    Engine::Frame(kFrame);
    EXPECT_FALSE(HapticsManager::instance) << "the field empties with its object";
    HapticsManager* second = AddManager("Services2");
    EXPECT_EQ(HapticsManager::instance.get(), second);
    // One more frame, because a manager that took itself for a duplicate would be gone only after
    // it.
    Engine::Frame(kFrame);
    EXPECT_TRUE(HapticsManager::instance);
}

// The game manager plays one haptic per level end while the player's VIBRATION choice is on and
// none while it is off, and reports the level's start and end to the analytics service either way.
class LevelEndHapticsTest : public HapticsManagerTest {
protected:
    void SetUp() override {
        // The base installs the haptics recorder that these tests also read.
        HapticsManagerTest::SetUp();
        analytics_ = &Analytics::Install<RecordingAnalyticsBackend>();
        RegisterGame();
    }
    void TearDown() override {
        HapticsManagerTest::TearDown();
        Analytics::SetBackend(nullptr);
    }

    RecordingAnalyticsBackend* analytics_ = nullptr;  // owned by Analytics until TearDown
};

TEST_F(LevelEndHapticsTest, OneHapticPerLevelEndWhileVibrationIsOnNoneWhileOffAndOneReportEither) {
    // Each ending is paired with the opposite one, to be tried after it. The record starts at
    // level -1: a win is reported with the level that follows, 0, and a loss with -1 itself.
    const struct {
        const char* name;
        void (GameManager::*end)();
        void (GameManager::*other)();
        HapticType haptic;
        bool completed;
        const char* finishedLevel;
    } cases[] = {
        {"win", &GameManager::OnLevelWin, &GameManager::OnLevelLose, HapticType::Success, true, "0"},
        {"loss", &GameManager::OnLevelLose, &GameManager::OnLevelWin, HapticType::Failure, false, "-1"},
    };
    for (const auto& c : cases)
        for (const bool hapticOn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (hapticOn ? ", vibration on" : ", vibration off"));
            // Makes the four combinations independent of each other. The two recorders have to
            // outlast the reset, since they are read after it.
            Engine::ResetForTesting();
            std::filesystem::remove(DataDir() + "/kwpp");  // a fresh record: the tutorial, level -1
            Engine::LoadSceneNow(Scenes::MAIN);
            Engine::Frame(kFrame);
            GameManager* gm = GameManager::instance();
            // Set before the level starts, directly in the loaded record, so no popup is needed.
            gm->Progress.hapticOn = hapticOn;
            gm->StartLevel();
            Engine::Frame(kFrame);
            ASSERT_EQ(gm->gameState(), GameState::Gameplay);
            // Starting a level sends a report of its own; clearing here leaves the level's end as
            // the only thing counted.
            rec_->Clear();
            analytics_->reports.clear();

            (gm->*c.end)();
            (gm->*c.end)();    // a second trigger in the same level does nothing
            (gm->*c.other)();  // nor does the other ending once the level is over
            // A single entry also shows that neither the repeated ending nor the opposite one was
            // felt.
            EXPECT_EQ(rec_->PlayedTypes(), hapticOn ? std::vector<HapticType>{c.haptic} : std::vector<HapticType>{});
            // Stricter than the line above while vibration is off: not even a support query may
            // reach the device.
            EXPECT_TRUE(hapticOn || rec_->Calls().empty()) << "vibration off asks the device nothing";
            ASSERT_EQ(analytics_->reports.size(), 1u);
            EXPECT_TRUE(analytics_->reports[0].finished);
            EXPECT_EQ(analytics_->reports[0].completed, c.completed);
            EXPECT_EQ(analytics_->reports[0].level, c.finishedLevel);
        }
}

TEST_F(LevelEndHapticsTest, StartingALevelReportsItsLevelOnceGameplayBegins) {
    Engine::LoadSceneNow(Scenes::MAIN);
    Engine::Frame(kFrame);
    GameManager::instance()->StartLevel();
    EXPECT_TRUE(analytics_->reports.empty()) << "not before the state becomes Gameplay";
    // The state changes during this frame and not in StartLevel, so the report can come only now.
    Engine::Frame(kFrame);
    ASSERT_EQ(analytics_->reports.size(), 1u);
    EXPECT_FALSE(analytics_->reports[0].finished);
    EXPECT_EQ(analytics_->reports[0].level, "-1");
    EXPECT_TRUE(rec_->Calls().empty()) << "starting a level is not felt";
}

}  // namespace
}  // namespace tt
