// The game's sound as a player meets it, in the real Main scene with the shipped content and
// the sound rendered into memory in game time: the choices in the progress record and in the
// Settings popup switch the effects, the music and the haptics at once; the master volume is
// kept in the settings store; the music follows the game; a paused application is silent; the
// board's sounds are panned and belong to play only; and none of it changes the game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game_run.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/player_progress.h"
#include "platform/audio/audio.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/audio_manager.h"
#include "services/haptics_manager.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "tests/support/process.h"
#include "ui/gui_system.h"

namespace tt {
namespace {

// Rendered at the first call and then shared by the tests of this process, so the cost is paid
// once. The assets are const, so no run can change what the next one hears.
std::shared_ptr<const AudioAssets> ShippedAssets() {
    static const std::shared_ptr<const AudioAssets> assets =
        RenderAudioAssets(ReadAudioContent(ShippedContent() + "/audio", GameSoundNames()));
    return assets;
}

// Largest absolute sample from index from up to but not including to. An end past the data is cut
// to its size, and an empty span gives 0. For 0.1, -0.4, 0.2 and the span 0 to 2 the result is
// 0.4.
float PeakOf(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0.0f;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// Counts lines that begin with the prefix: rfind from position 0 can match only there. Callers end
// a sound's name with " frame " so that a longer name starting the same way is not counted.
int CountLines(const LogCapture& log, const std::string& prefix) {
    int n = 0;
    for (const LogLine& l : log.Lines()) n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Both are on by default, so an empty pair of braces passed to StartRun means sound and music on.
struct Choices {
    bool sfx = true;
    bool music = true;
};

class AudioManagerTest : public ProcessTest {
protected:
    // Some tests have already stopped the audio and ended their run, so both calls have to bear
    // being repeated. The output dies with the audio, and out_ must not be read after Stop.
    void TearDown() override {
        Audio::Stop();
        gamerun::EndRun();
        Haptics::SetBackend(nullptr);
    }

    // A run as the program starts one: a fresh record at `level` holding the player's choices,
    // the sound into memory, the greedy bot when asked, the scene loaded (no frame yet).
    void StartRun(int level, Choices choices, bool bot) {
        // Comes first: everything set below would be lost if the process were reset later.
        gamerun::ResetProcess();
        Paths::SetPersistentDataPath(DataDir());
        Paths::SetContentPath(ShippedContent());
        // A fixed seed makes two runs of the same level comparable, which the state hash test at
        // the end relies on.
        Random::InitState(1);
        RegisterGame();
        Configuration::ValidateAll();
        EnemyWaveSO::ValidateAll();
        PlayerProgress fresh;
        fresh.Level = level;
        fresh.sfxOn = choices.sfx;
        fresh.musicOn = choices.music;
        // Written before the scene loads, so the game finds these choices in its record from the
        // start instead of having them switched later.
        PlayerProgressHelper::SavePlayerProgress(&fresh);
        auto memory = std::make_unique<MemoryAudioOutput>();
        // The plain pointer is taken before the move, since memory is empty once Audio owns the
        // output.
        out_ = memory.get();
        ASSERT_TRUE(Audio::Start(ShippedAssets(), std::move(memory), 7));
        if (bot) BotPlayer::Install(BotStrategy::Greedy, 1);
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
    }

    // Dereferenced without a check, so it may be called only between Audio::Start and Audio::Stop.
    static Mixer& M() { return *Audio::mixerForTesting(); }
    static GameState State() { return GameManager::instance()->gameState(); }
    // The peak of what the last `frames` frames put out.
    float RecentPeak(int frames) const {
        const size_t n = out_->samples().size();
        // Counts 800 samples per game frame for each of two interleaved channels: 30 frames are
        // the last 48000 values.
        const size_t span = static_cast<size_t>(frames) * 800 * 2;
        // Early in a run there may be fewer samples than asked for; the start is then 0, as the
        // unsigned subtraction would wrap around.
        return PeakOf(out_->samples(), n > span ? n - span : 0, n);
    }

    MemoryAudioOutput* out_ = nullptr;  // owned by Audio until TearDown
};

// ---- the player's choices --------------------------------------------------------------------

TEST_F(AudioManagerTest, TheRecordsChoicesHoldThroughALevelFromItsFirstSample) {
    const struct {
        const char* name;
        Choices choices;
    } cases[] = {{"both on", {true, true}},
                 {"sound off", {false, true}},
                 {"music off", {true, false}},
                 {"both off", {false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        StartRun(0, c.choices, true);
        int effects = 0, music = 0;
        // 1200 frames, which is 20 seconds of game time.
        for (int f = 0; f < 60 * 20; ++f) {
            Frames(1);
            // Voices come and go, so the highest count over the run is kept; a single look at the
            // end could miss effects that had already finished.
            effects = std::max(effects, M().ActiveVoices(AudioBus::Effects));
            music = std::max(music, M().ActiveVoices(AudioBus::Music));
        }
        ASSERT_EQ(State(), GameState::Gameplay);
        // The log records the shots even when the effects are off, which shows that a silent run
        // is silent by choice and not because nothing happened.
        EXPECT_GT(CountLines(log, "Sound arrow_shot frame "), 10) << "the towers shot all the same";
        EXPECT_EQ(effects > 0, c.choices.sfx);
        EXPECT_EQ(music > 0, c.choices.music);
        const float peak = PeakOf(out_->samples(), 0, out_->samples().size());
        // With both choices off the comparison is exact: a click or a fade at the start of the run
        // would fail it. With either on, a peak above 0.01 is enough.
        if (!c.choices.sfx && !c.choices.music) EXPECT_EQ(peak, 0.0f) << "not one sample of sound";
        else EXPECT_GT(peak, 0.01f);
        // Ended inside the loop, after the last read of out_, so that the next case starts from a
        // clean process.
        Audio::Stop();
        gamerun::EndRun();
    }
}

class SettingsSoundTest : public AudioManagerTest {
protected:
    void SetUp() override {
        AudioManagerTest::SetUp();
        // No bot here: the taps in these tests are the test's own.
        StartRun(-1, {}, false);
        Frames(kSettleFrames);
        TapButton("SettingsButton");
        Frames(kSettleFrames);
    }
    // Searches the panels' buttons, hidden ones included, and returns the first with this name, or
    // null. An object without a Button is not found.
    static GameObject* Named(const char* name) {
        for (const Ref<GUIPanel>& p : GUISystem::instance->allGuiPanels)
            for (Button* b : p->gameObject()->GetComponentsInChildren<Button>(true))
                if (b->gameObject()->name == name) return b->gameObject();
        return nullptr;
    }
    static void TapButton(const char* name) {
        GameObject* go = Named(name);
        ASSERT_NE(go, nullptr) << name;
        // Named also returns hidden buttons, and a tap at the place of one would hit whatever is
        // shown there instead.
        ASSERT_TRUE(go->activeInHierarchy()) << name;
        // Goes through the screen position and not the button's handler, so the layout and the
        // input path are tested along with the choice.
        Tap(go->GetComponent<RectTransform>()->screenRect().center());
        // One second for the tap to act and for its own sound to end. The voice counts and peaks
        // read afterwards rely on that.
        Frames(kSettleFrames);
    }
    static constexpr int kSettleFrames = 60;
};

TEST_F(SettingsSoundTest, SoundSwitchesTheEffectsAtOnce) {
    TapButton("SoundToggle");
    ASSERT_FALSE(GameManager::instance()->Progress.sfxOn);
    AudioManager::Play(GameSound::UpgradeBought);
    Frames(1);
    EXPECT_EQ(M().ActiveVoices(AudioBus::Effects), 0) << "an effect plays after SOUND was turned off";
    TapButton("SoundToggle");
    AudioManager::Play(GameSound::UpgradeBought);
    Frames(1);
    // Exactly one voice: the effect just asked for. The tap that turned the sound back on has
    // already gone quiet.
    EXPECT_EQ(M().ActiveVoices(AudioBus::Effects), 1);
}

TEST_F(SettingsSoundTest, MusicSwitchesTheMusicAtOnce) {
    EXPECT_GT(RecentPeak(30), 0.0f) << "the menu's music plays";
    TapButton("MusicToggle");
    ASSERT_FALSE(GameManager::instance()->Progress.musicOn);
    // The window is the last 30 of the 60 frames TapButton ran, so the tap's sound falls before it
    // and only lasting music could break the silence.
    EXPECT_EQ(RecentPeak(30), 0.0f) << "silence once the tap's own sound has ended";
    EXPECT_FALSE(M().musicRunning(MusicVariant::Menu));
    TapButton("MusicToggle");
    EXPECT_TRUE(M().musicRunning(MusicVariant::Menu));
}

TEST_F(SettingsSoundTest, VibrationSwitchesTheHaptics) {
    RecordingHapticsBackend& rec = Haptics::Install<RecordingHapticsBackend>();
    TapButton("VibrationToggle");
    ASSERT_FALSE(GameManager::instance()->Progress.hapticOn);
    // Drops whatever the tap on the toggle itself caused, so the list below holds the two
    // triggers' calls alone.
    rec.Clear();
    HapticsManager::instance->TriggerSuccess();
    HapticsManager::instance->TriggerMediumImpact();
    EXPECT_TRUE(rec.Calls().empty()) << "felt with VIBRATION off";
    TapButton("VibrationToggle");
    HapticsManager::instance->TriggerSuccess();
    // There was no second Clear, so the list also shows that the tap which turned the choice back
    // on played no haptic.
    EXPECT_EQ(rec.PlayedTypes(), std::vector<HapticType>{HapticType::Success});
}

TEST_F(SettingsSoundTest, TheVolumeButtonsStepTheMasterVolumeKeptInTheSettingsStore) {
    // The label is no button, so Named cannot find it; it is reached as a sibling of the volume
    // button.
    const Text* label =
        Named("VolumeDown")->transform()->parent()->Find("VolumeLabel")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->text, "VOLUME: 100%");
    std::string saveBefore;
    ASSERT_TRUE(FileIo::ReadWholeFile(PlayerProgressHelper::SaveFilePath(), saveBefore));
    // Each tap is a step of 10 points: 100 goes to 70 in three, and one step up gives 80.
    for (int i = 0; i < 3; ++i) TapButton("VolumeDown");
    EXPECT_EQ(label->text, "VOLUME: 70%");
    TapButton("VolumeUp");
    EXPECT_EQ(label->text, "VOLUME: 80%");
    SettingsStore::Unload();  // what a new start would read
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(std::string(AudioManager::kMasterVolumeKey)), 0.8f);
    std::string saveAfter;
    ASSERT_TRUE(FileIo::ReadWholeFile(PlayerProgressHelper::SaveFilePath(), saveAfter));
    EXPECT_EQ(saveAfter, saveBefore) << "the volume is no part of the save file";
    // From 80 % eight taps reach zero; the other four must leave it there.
    for (int i = 0; i < 12; ++i) TapButton("VolumeDown");
    EXPECT_EQ(label->text, "VOLUME: 0%") << "and stops at the ends";
    EXPECT_EQ(RecentPeak(30), 0.0f) << "nothing is heard at 0%";
}

// ---- the music, the pause, the board -----------------------------------------------------------

TEST_F(AudioManagerTest, TheMusicFollowsTheGameAndRisesInTheLastWave) {
    StartRun(0, {}, true);
    Frames(2);
    EXPECT_TRUE(M().musicRunning(MusicVariant::Menu));
    bool playedAlone = false, rose = false;
    // At most 5400 frames, or 90 seconds; a win ends the loop sooner. The assertion after it tells
    // a win from a run that used up its time.
    for (int f = 0; f < 60 * 90 && State() != GameState::GameOverWin; ++f) {
        Frames(1);
        if (State() == GameState::Gameplay)
            playedAlone =
                playedAlone || (M().musicRunning(MusicVariant::Play) && !M().musicRunning(MusicVariant::Menu));
        // Kept once seen, because the music falls back after the win and a later look would miss
        // it.
        rose = rose || M().risen();
    }
    ASSERT_EQ(State(), GameState::GameOverWin);
    EXPECT_TRUE(playedAlone) << "the play piece takes over in play";
    EXPECT_TRUE(rose) << "it rises in the last wave";
    // Two seconds for the music to change over before it is checked.
    Frames(120);
    EXPECT_TRUE(M().musicRunning(MusicVariant::Menu)) << "the calm piece under the result";
    EXPECT_FALSE(M().risen());
}

TEST_F(AudioManagerTest, APausedApplicationIsSilentUntilItResumes) {
    StartRun(-1, {}, false);
    Frames(30);
    EXPECT_GT(RecentPeak(10), 0.0f);
    Engine::SendApplicationPause(true);
    Frames(3);
    // Looks at the last of the three frames only, which leaves the first two for the sound to die
    // away.
    EXPECT_EQ(RecentPeak(1), 0.0f);
    Engine::SendApplicationPause(false);
    Frames(10);
    EXPECT_GT(RecentPeak(5), 0.0f);
}

TEST_F(AudioManagerTest, ABoardSoundIsPannedToWhereItHappensOnScreen) {
    // The music is off, so that the channels hold the effect alone.
    StartRun(0, {true, false}, false);
    Frames(kSettleFrames);  // the menu takes taps once its show time has passed
    Tap(kScreenCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    // Lets the sounds of the starting tap end before anything is measured.
    Frames(60);
    // Plays one board sound at x and adds up the squared samples of each channel over the next 20
    // frames. Samples lie as left, right, left, right, so 0.4 followed by 0.1 adds 0.16 to the
    // left and 0.01 to the right.
    auto channels = [&](float x) {
        const size_t from = out_->samples().size();
        AudioManager::PlayAt(GameSound::EnemyKilled, {x, 0.0f, 2.0f});
        Frames(20);
        double l = 0.0, r = 0.0;
        for (size_t i = from; i + 1 < out_->samples().size(); i += 2) {
            l += out_->samples()[i] * out_->samples()[i];
            r += out_->samples()[i + 1] * out_->samples()[i + 1];
        }
        return std::pair{l, r};
    };
    const auto [leftL, leftR] = channels(-5.0f);
    const auto [rightL, rightR] = channels(5.0f);
    // Sums of squares are compared, so the near side needs more than twice the far side's energy,
    // not twice its amplitude.
    EXPECT_GT(leftL, 2.0 * leftR);
    EXPECT_GT(rightR, 2.0 * rightL);
}

TEST_F(AudioManagerTest, TheBoardIsSilentOutsidePlay) {
    LogCapture log;
    StartRun(3, {}, false);  // the castle's starting soldiers grow floors as the level appears
    Frames(60);
    ASSERT_EQ(State(), GameState::Menu);
    AudioManager::PlayAt(GameSound::CannonShot, {0.0f, 0.0f, 0.0f});
    Frames(1);
    // Outside play a board sound leaves no log line at all, unlike an effect muted by the player's
    // choice, which is still logged.
    EXPECT_EQ(CountLines(log, "Sound "), 0) << log.Texts().front();
    EXPECT_EQ(M().ActiveVoices(AudioBus::Effects), 0);
    AudioManager::Play(GameSound::ButtonTap);
    EXPECT_EQ(CountLines(log, "Sound button_tap frame "), 1) << "the menu's own sounds play";
}

TEST_F(AudioManagerTest, TheBonusPickupSoundsAsItAppearsAndTicksAwayItsLastSeconds) {
    StartRun(0, {}, false);
    Frames(kSettleFrames);  // the menu takes taps once its show time has passed
    Tap(kScreenCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    // Capturing starts after the tap into play, just before the pickup is made.
    LogCapture log;
    Templates::Instantiate(AssetsConfiguration::instance()->PerfectPrefab, {0.0f, 0.0f, 30.0f});
    const float lifetime = GameplayConfiguration::instance()->PerfectVisibilityTime;
    // The whole lifetime at 60 frames a second, plus half a second so that a tick too many would
    // be caught.
    Frames(static_cast<int>(lifetime * 60.0f) + 30);
    EXPECT_EQ(CountLines(log, "Sound bonus_appear frame "), 1);
    // A tick each time the time left crosses a quarter second, while less than 40 % is left.
    const int ticks = static_cast<int>(std::floor(lifetime * 0.4f / AudioManager::kTickSeconds - 1e-4f));
    EXPECT_EQ(CountLines(log, "Sound bonus_tick frame "), ticks);
}

// The pitch of each coin of a run: climbing while the coins come quickly, from the bottom after a
// pause.
TEST(CoinRunTest, AQuickRunClimbsAndAPauseStartsAgain) {
    // A gap of 0.25 seconds still climbs (0.2 to 0.45), while one of 0.55 (0.45 to 1.0) starts
    // again from the bottom.
    const struct {
        double at;
        int semitones;
    } coins[] = {{0.0, 0}, {0.1, 2}, {0.2, 4}, {0.45, 5}, {1.0, 0}, {1.05, 2}, {2.0, 0}};
    CoinRun run;
    for (const auto& c : coins) {
        SCOPED_TRACE(c.at);
        // Twelve semitones double the pitch, so 5 semitones are a factor of about 1.335.
        EXPECT_NEAR(run.Next(c.at), std::exp2(c.semitones / 12.0), 1e-5);
    }
    CoinRun longRun;
    float last = 0.0f;
    // Thirty coins 0.05 seconds apart never pause long enough to start again, so the last one
    // shows the upper limit: 16 semitones, a factor of about 2.52.
    for (int i = 0; i < 30; ++i) last = longRun.Next(i * 0.05);
    EXPECT_NEAR(last, std::exp2(16.0f / 12.0f), 1e-4f) << "the run tops out a major tenth up";
}

// ---- the game stays the game ----------------------------------------------------------------------

TEST_F(AudioManagerTest, SoundNeverChangesTheGame) {
    // Plays the same level for the same time with or without audio and returns the hash of the
    // engine's state. Each call cleans up after itself, so it does not matter which of the two is
    // evaluated first.
    auto hashAfter = [&](bool withSound) {
        if (withSound) {
            StartRun(4, {}, true);
        } else {
            // What these options leave at their defaults, such as the bot and the seed, has to
            // agree with the fixture's StartRun, or the hashes would differ for reasons other than
            // sound.
            gamerun::RunOptions o;
            o.contentDir = ShippedContent();
            o.dataDir = DataDir();
            o.level = 4;
            o.levelsToPlay = 1;
            gamerun::StartRun(o);
        }
        Frames(60 * 25);
        // Taken while the run is still alive, before EndRun.
        const uint64_t h = Engine::StateHash();
        Audio::Stop();
        gamerun::EndRun();
        // Removes the saved progress, so the next call cannot pick up what this run earned.
        std::filesystem::remove(DataDir() + "/kwpp");
        return h;
    };
    EXPECT_EQ(hashAfter(true), hashAfter(false));
}

}  // namespace
}  // namespace tt
