// The engine's one reset returns every service that keeps state to a fresh start, so that a run
// (or a test) never inherits what the last one left. A service that forgets to join the reset
// shows here as the one case whose change survives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/configuration.h"
#include "core/player_progress.h"
#include "platform/audio/audio.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/settings_store.h"
#include "platform/input/input.h"
#include "platform/input/recording.h"
#include "platform/physics/collider.h"
#include "platform/tween/tweens.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

// Owner of a tweened value.
class Fader : public Component {
public:
    float alpha = 0.0f;
};

constexpr int kMarker = 12345;  // a value no shipped asset holds

struct ServiceCase {
    const char* name;
    std::function<void(const std::string& dataDir)> change;  // leaves the service changed
    std::function<bool()> fresh;                             // the service as a new process has it
};

const ServiceCase kServices[] = {
    {"screen size", [](const std::string&) { Screen::SetSize(100, 200); },
     [] { return Screen::width == Screen::kDefaultWidth && Screen::height == Screen::kDefaultHeight; }},
    {"configuration asset set in code",
     [](const std::string&) {
         auto asset = std::make_unique<GameplayConfiguration>();
         asset->CastleBaseHP = kMarker;
         GameplayConfiguration::set_instance(std::move(asset));
     },
     [] { return GameplayConfiguration::instance()->CastleBaseHP != kMarker; }},
    {"configuration asset changed after loading",
     [](const std::string&) { LevelsConfiguration::instance()->TutorialLevel = "NoSuchLevel"; },
     [] { return LevelsConfiguration::instance()->TutorialLevel != "NoSuchLevel"; }},
    {"cached wave", [](const std::string&) { EnemyWaveSO::Load("Wave_Fast")->NumberOfEnemies = kMarker; },
     [] { return EnemyWaveSO::Load("Wave_Fast")->NumberOfEnemies != kMarker; }},
    {"template check",
     [](const std::string&) { Configuration::templateExists = [](std::string_view) { return true; }; },
     [] { return !Configuration::templateExists; }},
    {"failing disk", [](const std::string&) { FileIo::SetWriteFaultForTesting([](size_t) { return true; }); },
     [] {
         const TempFolder folder;
         return FileIo::WriteFileAtomic(folder.path() + "/file", "bytes");
     }},
    {"fixed temporary name",
     [](const std::string&) { FileIo::SetTemporarySuffixForTesting([] { return std::string("taken"); }); },
     [] {
         const TempFolder folder;
         std::filesystem::create_directory(folder.path() + "/file.tmp-taken");
         return FileIo::WriteFileAtomic(folder.path() + "/file", "bytes");
     }},
    {"record kept in memory",
     [](const std::string&) {
         PlayerProgress replayed;
         replayed.Level = kMarker;
         PlayerProgressHelper::KeepInMemory(replayed);
     },
     [] { return PlayerProgressHelper::ReadPlayerProgress().Level != kMarker; }},
    {"unsaved setting", [](const std::string&) { SettingsStore::SetInt("ResetTest", 1); },
     [] { return !SettingsStore::HasKey("ResetTest"); }},
    {"held pointer",
     [](const std::string&) {
         Input::Inject(InputEvent::Down({10.0f, 10.0f}));
         Frames(1);
     },
     [] { return !Input::GetMouseButton(0) && Input::pendingEventCount() == 0; }},
    {"queued input",
     [](const std::string&) {
         Input::Inject(InputEvent::Down({10.0f, 10.0f}));
     },
     [] { return Input::pendingEventCount() == 0; }},
    {"recording", [](const std::string& dataDir) { InputRecorder::StartRecording(dataDir + "/run.jsonl", 1); },
     [] { return !InputRecorder::isRecording(); }},
    {"running tween",
     [](const std::string&) {
         Fader* f = GameObject::CreateLive("Fader")->AddComponent<Fader>();
         Tweens::Float(f, &f->alpha, 1.0f, 100.0f);
     },
     [] { return Tweens::ActiveCount() == 0; }},
    {"layer pair", [](const std::string&) { Physics::SetLayerCollision(5, 6, false); },
     [] { return Physics::GetLayerCollision(5, 6); }},
    {"sound",
     [](const std::string&) {
         auto assets = std::make_shared<AudioAssets>();
         assets->bank.Add({"click", {0.5f, 0.0f}, {}});
         Audio::Start(assets, std::make_unique<MemoryAudioOutput>(), 1);
     },
     [] { return !Audio::running(); }},
};

class ProcessResetTest : public ProcessTest {};

TEST_F(ProcessResetTest, EveryServiceIsFreshAfterTheEngineReset) {
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.name);
        c.change(DataDir());
        ASSERT_FALSE(c.fresh()) << "the change did not take";
        Engine::ResetForTesting();
        EXPECT_TRUE(c.fresh()) << "the service kept the last run's state";
    }
}

// Changes of every service at once, a reset, and the same changes again: nothing of the first
// round is left and the second takes as the first did (a service stays joined to the reset).
TEST_F(ProcessResetTest, ResetsAgainAfterEveryRound) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const ServiceCase& c : kServices) c.change(DataDir());
        for (const ServiceCase& c : kServices) EXPECT_FALSE(c.fresh()) << c.name;
        Engine::ResetForTesting();
        for (const ServiceCase& c : kServices) EXPECT_TRUE(c.fresh()) << c.name;
    }
}

}  // namespace
}  // namespace tt
