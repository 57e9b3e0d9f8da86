// Renders every sound of content/audio, each on its own, and the two music pieces (and the play
// piece as it rises in the last wave) to WAV files, through the same mixer and WAV output as
// `towertide --headless --audio-out`, so that they can be listened to and measured
// (tools/sounds/report.sh). Usage:
//
//   towertide_sounds OUT_DIR [--content DIR] [--music-seconds S] [--seed N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio_content.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/engine/json_fields.h"
#include "services/audio_manager.h"

namespace tt {
namespace {

struct Options {
    std::string out;
    std::string content = TT_DEFAULT_CONTENT_DIR;
    double musicSeconds = 60.0;
    uint64_t seed = 1;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--content" && hasValue) o.content = argv[++i];
        else if (a == "--music-seconds" && hasValue) o.musicSeconds = std::atof(argv[++i]);
        else if (a == "--seed" && hasValue) o.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (o.out.empty() && a.rfind("--", 0) != 0) o.out = a;
        else return false;
    }
    return !o.out.empty() && o.musicSeconds > 0.0;
}

// Renders `seconds` through a fresh mixer into `file`, after `setUp` has sent its commands.
template <class SetUp>
bool Render(const AudioAssets& assets, uint64_t seed, const std::string& file, double seconds, SetUp setUp) {
    Mixer mixer(assets.bank, assets.hasMusic ? &assets.score : nullptr, seed);
    setUp(mixer);
    WavFileOutput out(file);
    std::string error;
    if (!out.Open(mixer, error)) {
        std::fprintf(stderr, "towertide_sounds: %s\n", error.c_str());
        return false;
    }
    out.Advance(seconds);
    out.Close();
    return true;
}

AudioCommand MusicCommand(AudioCommand::Kind kind, MusicVariant variant = MusicVariant::Menu, bool on = false) {
    AudioCommand c;
    c.kind = kind;
    c.variant = variant;
    c.on = on;
    return c;
}

int Run(const Options& o) {
    std::filesystem::create_directories(o.out);
    const auto assets = RenderAudioAssets(ReadAudioContent(o.content + "/audio", GameSoundNames()));
    for (std::string_view name : GameSoundNames()) {
        const int index = assets->bank.Find(name);
        // The sound's own length, and a little more: the limiter delays everything by 1 ms.
        const double seconds = static_cast<double>(assets->bank.at(index).samples.size()) / kAudioSampleRate + 0.01;
        const std::string file = o.out + "/" + std::string(name) + ".wav";
        if (!Render(*assets, o.seed, file, seconds, [&](Mixer& m) {
                AudioCommand play;
                play.sound = index;
                m.Send(play);
            }))
            return 1;
    }
    if (!assets->hasMusic) return 0;
    const struct {
        const char* file;
        MusicVariant variant;
        bool rise;
    } pieces[] = {{"music_menu", MusicVariant::Menu, false},
                  {"music_play", MusicVariant::Play, false},
                  {"music_play_rise", MusicVariant::Play, true}};
    for (const auto& p : pieces) {
        const std::string file = o.out + "/" + p.file + ".wav";
        if (!Render(*assets, o.seed, file, o.musicSeconds, [&](Mixer& m) {
                m.Send(MusicCommand(AudioCommand::Kind::SetMusic, p.variant));
                m.Send(MusicCommand(AudioCommand::Kind::SetRise, MusicVariant::Menu, p.rise));
            }))
            return 1;
    }
    return 0;
}

}  // namespace
}  // namespace tt

int main(int argc, char** argv) {
    tt::Options o;
    if (!tt::Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: towertide_sounds OUT_DIR [--content DIR] [--music-seconds S] [--seed N]\n");
        return 2;
    }
    try {
        return tt::Run(o);
    } catch (const tt::ContentError& e) {
        std::fprintf(stderr, "towertide_sounds: %s\n", e.what());
        return 2;
    }
}
