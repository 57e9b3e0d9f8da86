// The synthesizer and the sound content: every shipped sound renders to something audible that
// ends and never clips, a patch renders the same samples every time, and a bad content file
// stops with one line naming the file, the key and the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_content.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/synth.h"
#include "platform/engine/json_fields.h"
#include "services/audio_manager.h"
#include "tests/support/temp_folder.h"

namespace tt {
namespace {

const std::string kAudioFolder = std::string(TT_SOURCE_DIR) + "/content/audio";

double RmsDb(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    const double rms = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
    return rms > 0.0 ? 20.0 * std::log10(rms) : -999.0;
}

// Frequency from the number of upward zero crossings in [from, to).
double ZeroCrossingHz(const std::vector<float>& s, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0.0f && s[i] >= 0.0f ? 1 : 0;
    return crossings * static_cast<double>(kAudioSampleRate) / static_cast<double>(to - from);
}

// Audible, ended and under full scale: the rules every rendered sound keeps.
void ExpectWellFormed(const std::string& what, const std::vector<float>& samples, float peakTo) {
    SCOPED_TRACE(what);
    ASSERT_GT(samples.size(), 10u);
    EXPECT_LE(samples.size(), static_cast<size_t>(10.1 * kAudioSampleRate)) << "longer than any sound may be";
    EXPECT_NEAR(PeakOf(samples), peakTo, 1e-4f) << "normalised to its gain";
    EXPECT_LT(PeakOf(samples), 1.0f) << "clips";
    EXPECT_GT(RmsDb(samples, 0, samples.size()), 20.0 * std::log10(peakTo) - 40.0) << "all but silent";
    EXPECT_EQ(samples.back(), 0.0f) << "the buffer must end in silence";
    const size_t tail = static_cast<size_t>(0.002 * kAudioSampleRate);
    EXPECT_LT(RmsDb(samples, samples.size() - tail, samples.size()), 20.0 * std::log10(peakTo) - 40.0)
        << "the last 2 ms still sound: the sound is cut off, not ended";
}

TEST(ShippedSoundsTest, EverySoundAndEveryMusicNoteIsAudibleEndsAndDoesNotClip) {
    const AudioDefinitions defs = ReadAudioContent(kAudioFolder, GameSoundNames());
    ASSERT_EQ(defs.sounds.size(), GameSoundNames().size());
    ASSERT_TRUE(defs.hasMusic);
    const auto assets = RenderAudioAssets(defs);
    for (const SoundDefinition& d : defs.sounds) {
        const int index = assets->bank.Find(d.name);
        ASSERT_GE(index, 0) << d.name;
        ExpectWellFormed(d.name, assets->bank.at(index).samples, d.settings.gain);
    }
    for (const MusicInstrument& inst : assets->score.instruments)
        for (size_t i = 0; i < inst.notes.size(); ++i)
            ExpectWellFormed(inst.name + " at note " + std::to_string(inst.notes[i]),
                             assets->bank.at(inst.sounds[i]).samples, 0.5f);
}

TEST(SynthTest, APatchRendersTheSameSamplesEveryTime) {
    const SoundDefinition d = ReadSoundFile(kAudioFolder + "/cannon_shot.json", "cannon_shot");  // noise and glides
    EXPECT_EQ(RenderPatch(d.patch), RenderPatch(d.patch));
}

TEST(SynthTest, LengthIsTheLongestLayerAndALateLayerStartsLate) {
    SynthPatch patch;
    SynthLayer early;
    early.attack = 0.0f;
    early.decay = 0.1f;
    SynthLayer late;
    late.delay = 0.2f;
    late.attack = 0.0f;
    late.decay = 0.1f;
    patch.layers = {early, late};
    const std::vector<float> s = RenderPatch(patch);
    EXPECT_FLOAT_EQ(patch.Length(), 0.3f);
    EXPECT_EQ(s.size(), static_cast<size_t>(std::ceil(0.3 * kAudioSampleRate)) + 1);
    const size_t gapFrom = static_cast<size_t>(0.1 * kAudioSampleRate) + 2;
    const size_t gapTo = static_cast<size_t>(0.2 * kAudioSampleRate) - 2;
    EXPECT_LT(RmsDb(s, gapFrom, gapTo), -120.0) << "nothing sounds between the layers";
    EXPECT_GT(RmsDb(s, gapTo + 4, gapTo + 480), -20.0) << "the late layer starts at its delay";
}

TEST(SynthTest, APitchGlideStartsAtItsFrequencyAndEndsAtItsTarget) {
    SynthPatch patch;
    SynthLayer l;
    l.frequency = 200.0f;
    l.frequencyTo = 800.0f;
    l.slideTime = 0.5f;
    l.attack = 0.0f;
    l.hold = 1.0f;
    l.decay = 0.1f;
    patch.layers = {l};
    const std::vector<float> s = RenderPatch(patch);
    const size_t tenth = kAudioSampleRate / 10;
    EXPECT_NEAR(ZeroCrossingHz(s, 0, tenth / 2), 200.0 * std::pow(4.0, 0.025), 25.0);
    EXPECT_NEAR(ZeroCrossingHz(s, 6 * tenth, 10 * tenth), 800.0, 15.0) << "holds the target after the glide";
}

TEST(SynthTest, ALowPassTakesTheHighsOutOfNoise) {
    SynthLayer noise;
    noise.waveform = Waveform::Noise;
    noise.attack = 0.0f;
    noise.hold = 0.5f;
    noise.decay = 0.01f;
    SynthLayer filtered = noise;
    filtered.filter = FilterKind::LowPass;
    filtered.cutoff = 500.0f;
    // The energy of the sample-to-sample differences measures the highs.
    auto highs = [](const std::vector<float>& s) {
        double sum = 0.0;
        for (size_t i = 1; i < s.size(); ++i) sum += static_cast<double>(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
        return sum;
    };
    SynthPatch a{{noise}}, b{{filtered}};
    EXPECT_LT(highs(RenderPatch(b)), highs(RenderPatch(a)) * 0.01) << "at least 20 dB less above the cutoff";
}

// ---- bad content -----------------------------------------------------------------------------

class AudioContentErrorTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // The message of the ContentError that reading the file throws, or "" when it reads.
    std::string SoundFault(const std::string& text) {
        const std::string file = Write("tap.json", text);
        try {
            ReadSoundFile(file, "tap");
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
    std::string FolderFault(std::span<const std::string_view> names) {
        try {
            ReadAudioContent(dir_, names);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }

    const TempFolder folder_{"tt-audio-content"};
    const std::string& dir_ = folder_.path();
};

constexpr const char* kLayer = R"({"waveform": "sine", "frequency": 440, "decay": 0.1})";

std::string WithLayer(const std::string& layer, const std::string& extra = "") {
    return "{" + extra + R"("layers": [)" + layer + "]}";
}

TEST_F(AudioContentErrorTest, EachFaultOfASoundFileNamesItsKeyAndReason) {
    const struct {
        const char* name;
        std::string text;
        const char* message;  // after "<file>: "
    } cases[] = {
        {"no layers", "{}", "layers: must be given"},
        {"empty layers", R"({"layers": []})", "layers: must not be empty"},
        {"layers not a list", R"({"layers": 3})", "layers: must be a list of layers, got 3"},
        {"too loud", WithLayer(kLayer, R"("gainDb": 3, )"), "gainDb: must be within [-60, 0], got 3"},
        {"no voice", WithLayer(kLayer, R"("voiceLimit": 0, )"), "voiceLimit: must be within [1, 64], got 0"},
        {"voices not whole", WithLayer(kLayer, R"("voiceLimit": 2.5, )"),
         "voiceLimit: must be a whole number, got 2.5"},
        {"spread", WithLayer(kLayer, R"("pitchSpread": -1, )"), "pitchSpread: must be within [0, 12], got -1"},
        {"unknown key", WithLayer(kLayer, R"("gian": 1, )"), "gian: unknown key"},
        {"key twice", R"({"gainDb": -6, "gainDb": -3, "layers": [{"frequency": 440}]})",
         "the key \"gainDb\" appears twice"},
        {"no frequency", WithLayer(R"({"waveform": "saw"})"), "layers[0].frequency: must be given"},
        {"unknown waveform", WithLayer(R"({"waveform": "pulse", "frequency": 440})"),
         "layers[0].waveform: unknown value \"pulse\", expected one of sine, triangle, square, saw, noise"},
        {"inaudible pitch", WithLayer(R"({"frequency": 30000})"),
         "layers[0].frequency: must be within [20, 20000], got 30000"},
        {"glide without time", WithLayer(R"({"frequency": 440, "frequencyTo": 220})"),
         "layers[0].slideTime: must be greater than 0 when the pitch glides, got 0"},
        {"no decay", WithLayer(R"({"frequency": 440, "decay": 0})"), "layers[0].decay: must be greater than 0, got 0"},
        {"endless", WithLayer(R"({"frequency": 440, "hold": 9, "decay": 2})"),
         "layers[0].decay: the layer must end within 10 s, it ends at 11.002 s"},
        {"negative delay", WithLayer(R"({"frequency": 440, "delay": -0.1})"),
         "layers[0].delay: must not be negative, got -0.1"},
        {"modulated saw", WithLayer(R"({"waveform": "saw", "frequency": 440, "fm": {"ratio": 2}})"),
         "layers[0].fm: needs the sine waveform"},
        {"bad filter", WithLayer(R"({"frequency": 440, "filter": {"type": "comb", "cutoff": 100}})"),
         "layers[0].filter.type: unknown value \"comb\", expected one of none, lowpass, highpass, bandpass"},
        {"filter resonance",
         WithLayer(R"({"frequency": 440, "filter": {"type": "lowpass", "cutoff": 100, "resonance": 0}})"),
         "layers[0].filter.resonance: must be within [0.1, 20], got 0"},
        {"partial", WithLayer(R"({"frequency": 440, "partials": [{"ratio": 2}, {"gain": 1}]})"),
         "layers[0].partials[1].ratio: must be given"},
        {"silent", WithLayer(R"({"frequency": 440, "gain": 0})"),
         "layers: every layer has gain 0: the sound would be silent"},
        {"ratio outside music", WithLayer(R"({"ratio": 1})"), "layers[0].frequency: must be given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoundFault(c.text), dir_ + "/tap.json: " + c.message);
    }
    EXPECT_EQ(SoundFault(WithLayer(kLayer)), "") << "the sound file of the table reads when it has no fault";
}

TEST_F(AudioContentErrorTest, EachFaultOfTheMusicFileNamesItsKeyAndReason) {
    const std::string instrument =
        R"("instruments": {"keys": {"notes": [60, 67], "layers": [{"ratio": 1, "decay": 0.2}]}})";
    auto music = [&](const std::string& pieces, const std::string& instruments = "") {
        return "{" + (instruments.empty() ? instrument : instruments) + R"(, "pieces": {)" + pieces + "}}";
    };
    const std::string menu = R"("menu": {"tempo": 80, "chords": [[0, 4, 7]]})";
    auto play = [](const std::string& track) {
        return R"("play": {"tempo": 110, "chords": [[0, 4, 7]], "tracks": [)" + track + "]}";
    };
    const std::string track = R"({"kind": "melody", "instrument": "keys", "steps": "x.x.x.x.x.x.x.x."})";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no play piece", music(menu), "pieces.play: must be given"},
        {"steps too short", music(menu + ", " + play(R"({"kind": "hit", "instrument": "keys", "steps": "x..."})")),
         "pieces.play.tracks[0].steps: must be 16 steps, each '.' (rest), 'o' (soft) or 'x' (accented), got \"x...\""},
        {"no such instrument",
         music(menu + ", " + play(R"({"kind": "bass", "instrument": "tuba", "steps": "x..............."})")),
         "pieces.play.tracks[0].instrument: no instrument named \"tuba\""},
        {"unknown kind",
         music(menu + ", " + play(R"({"kind": "solo", "instrument": "keys", "steps": "x..............."})")),
         "pieces.play.tracks[0].kind: unknown value \"solo\", expected one of chord, bass, arp, melody, hit"},
        {"no chords", music(R"("menu": {"tempo": 80, "chords": []}, )" + play(track)),
         "pieces.menu.chords: must hold 1 to 8 chords, got 0"},
        {"too slow", music(R"("menu": {"tempo": 10, "chords": [[0]]}, )" + play(track)),
         "pieces.menu.tempo: must be within [40, 200], got 10"},
        {"chord note", music(R"("menu": {"tempo": 80, "chords": [[0, 40]]}, )" + play(track)),
         "pieces.menu.chords[0][1]: must be within [-24, 24], got 40"},
        {"notes downwards",
         music(menu + ", " + play(track), R"("instruments": {"keys": {"notes": [67, 60], "layers": [{"ratio": 1}]}})"),
         "instruments.keys.notes[1]: must be above the previous note (67), got 60"},
        {"both pitches",
         music(menu + ", " + play(track),
               R"("instruments": {"keys": {"notes": [60], "layers": [{"ratio": 1, "frequency": 440}]}})"),
         "instruments.keys.layers[0].frequency: give the frequency or the ratio, not both"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("music.json", c.text);
        EXPECT_EQ(FolderFault({}), dir_ + "/music.json: " + c.message);
    }
    Write("music.json", music(menu + ", " + play(track)));
    EXPECT_EQ(FolderFault({}), "") << "the music of the table reads when it has no fault";
}

TEST_F(AudioContentErrorTest, AMissingSoundFileAndAFileNoMomentPlaysStopTheStart) {
    constexpr std::string_view names[] = {"tap", "boom"};
    Write("tap.json", WithLayer(kLayer));
    EXPECT_EQ(FolderFault(names), dir_ + "/boom.json: the file does not exist");
    Write("boom.json", WithLayer(kLayer));
    EXPECT_EQ(FolderFault(names), "");
    Write("bom.json", WithLayer(kLayer));
    EXPECT_EQ(FolderFault(names),
              dir_ + "/bom.json: no game moment plays a sound of this name; the sounds are tap, boom");
}

}  // namespace
}  // namespace tt
