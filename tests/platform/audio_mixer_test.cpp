// The mixer and its parts: the sum never exceeds full scale, voice limits hold, a switched-off
// bus lets nothing through, pan, pitch, volume, mute, ducking, the music's crossfade and rise,
// the command queue between two threads, and the outputs (memory, WAV file, the sound card).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/command_queue.h"
#include "platform/audio/limiter.h"
#include "platform/audio/mixer.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/support/temp_folder.h"
#if TT_HAVE_AUDIO_DEVICE
#include "platform/audio/device_output.h"
#endif

namespace tt {
namespace {

constexpr int kRate = kAudioSampleRate;

std::vector<float> Sine(double hz, double seconds, float amplitude) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return s;
}

double Energy(const std::vector<float>& interleaved, int channel, size_t fromFrame, size_t toFrame) {
    double e = 0.0;
    for (size_t f = fromFrame; f < toFrame && 2 * f + 1 < interleaved.size(); ++f)
        e += static_cast<double>(interleaved[2 * f + channel]) * interleaved[2 * f + channel];
    return e;
}

float Peak(const std::vector<float>& interleaved) {
    float p = 0.0f;
    for (float s : interleaved) p = std::max(p, std::fabs(s));
    return p;
}

// A small bank whose sounds show what the mixer did: plain sines with no spread.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tone_ = bank_.Add({"tone", Sine(440.0, 0.5, 0.25f), {0.25f, 4, 0.0f, 0.0f}});
        loud_ = bank_.Add({"loud", Sine(220.0, 1.0, 0.9f), {0.9f, 64, 0.0f, 0.0f}});
        spread_ = bank_.Add({"spread", Sine(440.0, 0.5, 0.25f), {0.25f, 8, 2.0f, 3.0f}});
        note_ = bank_.Add({"note", Sine(330.0, 0.3, 0.5f), {}});
        score_.instruments = {{"note", {60}, {note_}}};
        score_.crossfade = 0.1f;
        MusicTrack every;
        every.kind = TrackKind::Hit;
        every.steps = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
        MusicTrack rising = every;
        rising.riseOnly = true;
        rising.steps = {0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0};
        score_.pieces[0] = {120.0f, 60, {{0}}, {every}};
        score_.pieces[1] = {120.0f, 60, {{0}, {0}}, {every, rising}};
    }

    static std::vector<float> Render(Mixer& m, double seconds) {
        std::vector<float> out(2 * static_cast<size_t>(seconds * kRate));
        // Device-sized callbacks, as the sound card asks for them.
        for (size_t done = 0; done < out.size() / 2;) {
            const int n = static_cast<int>(std::min<size_t>(256, out.size() / 2 - done));
            m.Render(out.data() + 2 * done, n);
            done += static_cast<size_t>(n);
        }
        return out;
    }
    static AudioCommand PlayOf(int sound, float pan = 0.0f, float pitch = 1.0f) {
        AudioCommand c;
        c.sound = sound;
        c.pan = pan;
        c.panTo = pan;
        c.pitch = pitch;
        return c;
    }
    static AudioCommand Command(AudioCommand::Kind kind, bool on = false, float gain = 1.0f) {
        AudioCommand c;
        c.kind = kind;
        c.on = on;
        c.gain = gain;
        return c;
    }
    static AudioCommand Bus(AudioBus bus, bool on) {
        AudioCommand c = Command(AudioCommand::Kind::SetBusOn, on);
        c.bus = bus;
        return c;
    }
    static AudioCommand Music(MusicVariant v) {
        AudioCommand c = Command(AudioCommand::Kind::SetMusic);
        c.variant = v;
        return c;
    }

    SoundBank bank_;
    MusicScore score_;
    int tone_ = -1, loud_ = -1, spread_ = -1, note_ = -1;
};

TEST_F(MixerTest, OneVoiceComesOutUnchangedButForThePanLawAndTheLimitersDelay) {
    Mixer m(bank_, nullptr, 1);
    m.Send(PlayOf(tone_));
    const std::vector<float> out = Render(m, 0.6);
    const std::vector<float>& in = bank_.at(tone_).samples;
    const float centre = std::cos(std::numbers::pi_v<float> / 4.0f);
    for (size_t f = 0; f + Limiter::kLookahead < in.size(); f += 97) {
        SCOPED_TRACE(f);
        ASSERT_NEAR(out[2 * (f + Limiter::kLookahead)], in[f] * centre, 1e-5f);
        ASSERT_NEAR(out[2 * (f + Limiter::kLookahead) + 1], in[f] * centre, 1e-5f);
    }
    EXPECT_EQ(m.ActiveVoices(AudioBus::Effects), 0) << "the voice ends with its sound";
    EXPECT_EQ(Peak({out.begin() + 2 * static_cast<long>(in.size() + Limiter::kLookahead), out.end()}), 0.0f);
}

TEST_F(MixerTest, SixtyFourLoudVoicesAtOnceStayUnderFullScale) {
    Mixer m(bank_, nullptr, 1);
    for (int i = 0; i < Mixer::kEffectVoices; ++i) m.Send(PlayOf(loud_));
    const std::vector<float> out = Render(m, 1.0);
    EXPECT_EQ(m.ActiveVoices(AudioBus::Effects), Mixer::kEffectVoices) << "all 64 sound together";
    EXPECT_LE(Peak(out), Limiter::kCeiling);
    EXPECT_GT(Peak(out), 0.9f) << "limited, not silenced";
    EXPECT_LT(m.limiterGain(), 0.1f) << "64 voices of 0.9 need the gain far down";
}

TEST_F(MixerTest, AVoiceLimitKeepsTheNewestPlaysOfASound) {
    Mixer m(bank_, nullptr, 1);
    for (int i = 0; i < 20; ++i) m.Send(PlayOf(tone_));
    Render(m, 0.01);
    EXPECT_EQ(m.PlayingVoicesOf(tone_), 4) << "tone's limit is 4";
    Render(m, 0.02);
    EXPECT_EQ(m.ActiveVoices(AudioBus::Effects), 4) << "the ones that gave way have faded out";
    m.Send(PlayOf(loud_));
    Render(m, 0.01);
    EXPECT_EQ(m.PlayingVoicesOf(tone_), 4) << "another sound does not count against it";
    EXPECT_EQ(m.PlayingVoicesOf(loud_), 1);
}

TEST_F(MixerTest, PanPutsTheSoundOnOneSideAndAGlideCarriesItAcross) {
    Mixer hard(bank_, nullptr, 1);
    hard.Send(PlayOf(tone_, -1.0f));
    const std::vector<float> left = Render(hard, 0.6);
    EXPECT_GT(Energy(left, 0, 0, 30000), 1.0);
    EXPECT_LT(Energy(left, 1, 0, 30000), 1e-9) << "full left leaves the right silent";

    Mixer glide(bank_, nullptr, 1);
    AudioCommand across = PlayOf(tone_, -0.8f);
    across.panTo = 0.8f;
    glide.Send(across);
    const std::vector<float> out = Render(glide, 0.6);
    EXPECT_GT(Energy(out, 0, 0, 6000), 4.0 * Energy(out, 1, 0, 6000)) << "starts on the left";
    EXPECT_GT(Energy(out, 1, 18000, 24000), 4.0 * Energy(out, 0, 18000, 24000)) << "ends on the right";
}

TEST_F(MixerTest, PitchChangesHowFastTheSoundPlays) {
    for (const float pitch : {0.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        Mixer m(bank_, nullptr, 1);
        m.Send(PlayOf(tone_, 0.0f, pitch));
        const std::vector<float> out = Render(m, 1.2);
        size_t last = 0;
        for (size_t f = 0; f < out.size() / 2; ++f)
            if (out[2 * f] != 0.0f) last = f;
        EXPECT_NEAR(static_cast<double>(last), 0.5 * kRate / pitch + Limiter::kLookahead, 8.0);
    }
}

TEST_F(MixerTest, SpreadVariesEachPlayAndTheSameSeedRepeatsIt) {
    auto run = [&](int sound, uint64_t seed) {
        Mixer m(bank_, nullptr, seed);
        for (int i = 0; i < 3; ++i) {
            m.Send(PlayOf(sound));
            Render(m, 0.1);
        }
        return Render(m, 0.5);
    };
    EXPECT_EQ(run(spread_, 7), run(spread_, 7)) << "the spread comes from the mixer's seeded generator";
    EXPECT_NE(run(spread_, 7), run(spread_, 8));
    EXPECT_EQ(run(tone_, 7), run(tone_, 8)) << "no spread, nothing random";
}

TEST_F(MixerTest, ASwitchedOffBusLetsNothingThrough) {
    const struct {
        const char* name;
        MixerSettings settings;
        bool playEffect, playMusic;
    } cases[] = {
        {"effects off", {false, true, 1.0f}, true, false},
        {"music off", {true, false, 1.0f}, false, true},
        {"both off", {false, false, 1.0f}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer m(bank_, &score_, 1, c.settings);
        if (c.playEffect) m.Send(PlayOf(loud_));
        if (c.playMusic) m.Send(Music(MusicVariant::Menu));
        EXPECT_EQ(Peak(Render(m, 1.0)), 0.0f);
        EXPECT_EQ(m.ActiveVoices(AudioBus::Effects) + m.ActiveVoices(AudioBus::Music), 0) << "nothing even starts";
    }
}

TEST_F(MixerTest, SwitchingABusOffSilencesWhatPlaysWithinTenMilliseconds) {
    Mixer m(bank_, &score_, 1);
    m.Send(PlayOf(loud_));
    m.Send(Music(MusicVariant::Menu));
    EXPECT_GT(Peak(Render(m, 0.2)), 0.1f);
    m.Send(Bus(AudioBus::Effects, false));
    m.Send(Bus(AudioBus::Music, false));
    Render(m, 0.012);
    EXPECT_EQ(Peak(Render(m, 0.5)), 0.0f);
    EXPECT_FALSE(m.musicRunning(MusicVariant::Menu)) << "music that nobody hears is not played";
    m.Send(Bus(AudioBus::Music, true));
    EXPECT_GT(Peak(Render(m, 0.5)), 0.01f) << "the chosen piece starts again";
    EXPECT_TRUE(m.musicRunning(MusicVariant::Menu));
}

TEST_F(MixerTest, MasterVolumeScalesAndMuteSilencesEverything) {
    auto level = [&](float volume, bool muted) {
        Mixer m(bank_, nullptr, 1, {true, true, volume});
        if (muted) m.Send(Command(AudioCommand::Kind::SetMuted, true));
        m.Send(PlayOf(tone_));
        return Peak(Render(m, 0.4));
    };
    EXPECT_NEAR(level(0.5f, false), 0.5f * level(1.0f, false), 1e-4f);
    EXPECT_EQ(level(1.0f, true), 0.0f);

    Mixer m(bank_, nullptr, 1);
    m.Send(PlayOf(loud_));
    Render(m, 0.1);
    m.Send(Command(AudioCommand::Kind::SetMuted, true));
    Render(m, 0.035);
    EXPECT_EQ(Peak(Render(m, 0.2)), 0.0f) << "silent 30 ms after the mute";
    m.Send(Command(AudioCommand::Kind::SetMuted, false));
    Render(m, 0.035);
    EXPECT_GT(Peak(Render(m, 0.1)), 0.5f) << "and back after it";
}

TEST_F(MixerTest, ADuckHoldsTheMusicDownThenLetsItBack) {
    auto musicEnergy = [&](bool duck, double from, double to) {
        Mixer m(bank_, &score_, 1);
        m.Send(Music(MusicVariant::Menu));
        Render(m, 0.5);
        if (duck) {
            AudioCommand d = Command(AudioCommand::Kind::Duck, false, 0.25f);
            d.seconds = 0.5f;
            m.Send(d);
        }
        const std::vector<float> out = Render(m, to);
        return Energy(out, 0, static_cast<size_t>(from * kRate), static_cast<size_t>(to * kRate));
    };
    EXPECT_NEAR(musicEnergy(true, 0.1, 0.5) / musicEnergy(false, 0.1, 0.5), 0.25 * 0.25, 0.01) << "held at 0.25";
    EXPECT_NEAR(musicEnergy(true, 2.0, 3.0) / musicEnergy(false, 2.0, 3.0), 1.0, 0.01) << "fully back later";
}

TEST_F(MixerTest, TheMusicCrossfadesBetweenItsPiecesAndRisesAtABarLine) {
    Mixer m(bank_, &score_, 1);
    m.Send(Music(MusicVariant::Menu));
    Render(m, 0.5);
    EXPECT_TRUE(m.musicRunning(MusicVariant::Menu));
    EXPECT_FALSE(m.musicRunning(MusicVariant::Play));
    m.Send(Music(MusicVariant::Play));
    Render(m, 0.05);
    EXPECT_TRUE(m.musicRunning(MusicVariant::Menu)) << "still fading out";
    EXPECT_TRUE(m.musicRunning(MusicVariant::Play));
    Render(m, 0.1);
    EXPECT_FALSE(m.musicRunning(MusicVariant::Menu)) << "gone after the 0.1 s crossfade";

    // A bar at 120 beats per minute lasts 2 s; the rise waits for the next one.
    AudioCommand rise = Command(AudioCommand::Kind::SetRise, true);
    m.Send(rise);
    Render(m, 0.5);
    EXPECT_FALSE(m.risen()) << "not in the middle of a bar";
    Render(m, 2.0);
    EXPECT_TRUE(m.risen());
    m.Send(Command(AudioCommand::Kind::SetRise, false));
    Render(m, 2.0);
    EXPECT_FALSE(m.risen()) << "and comes back down at the next one";
}

TEST_F(MixerTest, ARiseAddsItsTracksToThePlayPiece) {
    auto voicesAt = [&](bool rise) {
        Mixer m(bank_, &score_, 1);
        m.Send(Music(MusicVariant::Play));
        if (rise) m.Send(Command(AudioCommand::Kind::SetRise, true));
        // Notes sounding, counted every 0.1 s over most of a bar: the rise's track plays between
        // the beats, where the piece alone is silent.
        int sounding = 0;
        for (int i = 0; i < 16; ++i) {
            Render(m, 0.1);
            sounding += m.ActiveVoices(AudioBus::Music);
        }
        return sounding;
    };
    EXPECT_GT(voicesAt(true), voicesAt(false));
}

TEST_F(MixerTest, AFullQueueDropsCommandsInsteadOfBlocking) {
    Mixer m(bank_, nullptr, 1);
    size_t accepted = 0;
    for (int i = 0; i < 3000; ++i) accepted += m.Send(PlayOf(tone_)) ? 1 : 0;
    EXPECT_EQ(accepted, Mixer::kQueueCapacity);
    Render(m, 0.01);
    EXPECT_TRUE(m.Send(PlayOf(tone_))) << "room again once the audio thread has read them";
}

// The web build runs its suites on one thread: there the queue only ever meets itself.
#ifndef __EMSCRIPTEN__
TEST(SpscQueueTest, EveryItemArrivesOnceAndInOrderAcrossTwoThreads) {
    SpscQueue<uint32_t, 64> q;
    constexpr uint32_t kItems = 200000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kItems;)
            if (q.Push(i)) ++i;
    });
    uint32_t expected = 0;
    while (expected < kItems) {
        uint32_t v = 0;
        if (!q.Pop(v)) continue;
        ASSERT_EQ(v, expected);
        ++expected;
    }
    producer.join();
    uint32_t extra = 0;
    EXPECT_FALSE(q.Pop(extra));
}
#endif

TEST(LimiterTest, QuietSoundPassesUnchangedAndLoudSoundStaysUnderTheCeiling) {
    const struct {
        const char* name;
        float amplitude;
    } cases[] = {{"quiet", 0.5f}, {"at the ceiling", Limiter::kCeiling}, {"four times full scale", 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Limiter limiter;
        std::vector<float> io(2 * 4800);
        for (size_t f = 0; f < 4800; ++f) io[2 * f] = io[2 * f + 1] = c.amplitude * (f % 100 < 50 ? 1.0f : -1.0f);
        const std::vector<float> in = io;
        limiter.Process(io.data(), 4800);
        EXPECT_LE(Peak(io), Limiter::kCeiling);
        if (c.amplitude > Limiter::kCeiling) continue;
        for (size_t f = Limiter::kLookahead; f < 4800; f += 37) ASSERT_EQ(io[2 * f], in[2 * (f - Limiter::kLookahead)]);
    }
}

// ---- outputs ---------------------------------------------------------------------------------

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

TEST_F(MixerTest, AnOfflineOutputRendersExactlyTheFramesOfTheTimeGiven) {
    Mixer m(bank_, nullptr, 1);
    MemoryAudioOutput out;
    std::string error;
    ASSERT_TRUE(out.Open(m, error));
    for (int frame = 1; frame <= 100; ++frame) out.Advance(frame / 60.0);
    EXPECT_EQ(out.frames(), 80000) << "800 frames per 1/60 s, no drift";
    out.Advance(1.0);
    EXPECT_EQ(out.frames(), 80000) << "time never runs back";
    EXPECT_EQ(out.samples().size(), 160000u);
}

TEST_F(MixerTest, TheWavFileHoldsTheSamplesWithAHeaderThatDescribesThem) {
    const TempFolder folder("tt-wav");
    const std::string path = (folder / "out.wav").string();
    std::vector<float> expected;
    {
        Mixer a(bank_, nullptr, 1);
        a.Send(PlayOf(tone_, -0.5f));
        MemoryAudioOutput memory;
        std::string error;
        ASSERT_TRUE(memory.Open(a, error));
        memory.Advance(0.25);
        expected = memory.samples();
    }
    Mixer b(bank_, nullptr, 1);
    b.Send(PlayOf(tone_, -0.5f));
    WavFileOutput wav(path);
    std::string error;
    ASSERT_TRUE(wav.Open(b, error)) << error;
    wav.Advance(0.25);
    wav.Close();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t dataBytes = 12000 * 8;
    ASSERT_EQ(bytes.size(), 58u + dataBytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(bytes, 20) & 0xFFFF, 3u) << "IEEE float";
    EXPECT_EQ(Le32(bytes, 20) >> 16, 2u) << "stereo";
    EXPECT_EQ(Le32(bytes, 24), 48000u);
    EXPECT_EQ(Le32(bytes, 28), 48000u * 8);
    EXPECT_EQ(Le32(bytes, 32), 8u | (32u << 16)) << "8 bytes a frame, 32 bits a sample";
    EXPECT_EQ(bytes.substr(38, 4), "fact");
    EXPECT_EQ(Le32(bytes, 46), 12000u);
    EXPECT_EQ(bytes.substr(50, 4), "data");
    EXPECT_EQ(Le32(bytes, 54), dataBytes);
    std::vector<float> samples(expected.size());
    std::memcpy(samples.data(), bytes.data() + 58, dataBytes);
    EXPECT_EQ(samples, expected);
}

TEST_F(MixerTest, AWavFileThatCannotBeWrittenFailsTheOpenWithItsReason) {
    Mixer m(bank_, nullptr, 1);
    WavFileOutput wav("/nonexistent-folder/out.wav");
    std::string error;
    EXPECT_FALSE(wav.Open(m, error));
    EXPECT_EQ(error, "cannot write /nonexistent-folder/out.wav: No such file or directory");
}

#if TT_HAVE_AUDIO_DEVICE
// SDL reads the driver's name when the audio starts; each case sets it for its own start.
class DeviceOutputTest : public MixerTest {
protected:
    void TearDown() override {
        Audio::Stop();
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(DeviceOutputTest, WithoutASoundCardTheGamePlaysOnSilentlyAfterOneWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto assets = std::make_shared<AudioAssets>();
    assets->bank.Add({"tone", Sine(440.0, 0.1, 0.25f), {}});
    LogCapture log;
    EXPECT_FALSE(Audio::Start(assets, MakeDeviceAudioOutput(), 1));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text.rfind("No sound: no audio device (", 0), 0u) << log.Lines()[0].text;
    EXPECT_FALSE(Audio::running());
    Audio::Play(0);  // every call is harmless now
    Audio::SetMusic(MusicVariant::Play);
    EXPECT_EQ(Audio::FindSound("tone"), -1);
}

TEST_F(DeviceOutputTest, TheDummyDriverPullsSoundThroughTheCallback) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer m(bank_, nullptr, 1);
    auto device = MakeDeviceAudioOutput();
    std::string error;
    ASSERT_TRUE(device->Open(m, error)) << error;
    for (int i = 0; i < 500 && m.framesRendered() < 4 * kDeviceBufferFrames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->Close();
    EXPECT_GE(m.framesRendered(), 4u * kDeviceBufferFrames) << "the device thread renders in callbacks";
    EXPECT_EQ(m.framesRendered() % kDeviceBufferFrames, 0u) << "one device buffer per callback";
}
#endif

}  // namespace
}  // namespace tt
