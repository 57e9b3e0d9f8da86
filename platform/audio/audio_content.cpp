/*
 * Turns the JSON sound content into checked definitions and then into sample buffers.
 * ReadAudioContent reads the named sounds, then the music, then looks for stray files;
 * RenderAudioAssets synthesizes what it returned. The readers share one pattern: wrap an object in
 * JsonFields, read its known keys, reject the rest, then check the ranges. Instruments are read
 * before the pieces, because a track stores its instrument as an index, and rendering keeps that
 * order so the index still fits. The first mistake throws, so a caller gets complete definitions
 * or none.
 */
#include "platform/audio/audio_content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_format.h"
#include "platform/engine/json_fields.h"

namespace tt {
namespace {

using nlohmann::json;

constexpr std::string_view kWaveforms[] = {"sine", "triangle", "square", "saw", "noise"};
constexpr std::string_view kFilters[] = {"none", "lowpass", "highpass", "bandpass"};
constexpr std::string_view kTrackKinds[] = {"chord", "bass", "arp", "melody", "hit"};
// Every sound ends: no layer may last longer than this.
constexpr float kMaxSoundSeconds = 10.0f;
// These limits hold for pitches given in Hz and for filter cutoffs; a pitch given as a ratio has
// its own range.
constexpr float kMinHz = 20.0f;
constexpr float kMaxHz = 20000.0f;
// The range of instrument notes: by MidiToHz, 24 is about 32.7 Hz and 108 about 4186 Hz.
constexpr int kMinNote = 24;
constexpr int kMaxNote = 108;
// Every instrument note peaks here (-6 dBFS); the tracks' gains set the music's levels.
constexpr float kInstrumentPeak = 0.5f;

// The value as compact JSON for an error message, cut after 40 bytes so that a large list or
// object still fits on the message's one line.
std::string Shown(const json& v) {
    std::string text = v.dump();
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// A list at `key` (known to `fields`), or nullptr when left out; anything else throws.
const json* ListAt(JsonFields& fields, std::string_view key, std::string_view what) {
    const json* v = fields.Value(key);
    if (v && !v->is_array()) fields.Fail(key, "must be a list of " + std::string(what) + ", got " + Shown(*v));
    return v;
}

// An object at `key` (known to `fields`), or nullptr when left out; anything else throws.
const json* ObjectAt(JsonFields& fields, std::string_view key) {
    const json* v = fields.Value(key);
    if (v && !v->is_object()) fields.Fail(key, "must be a JSON object, got " + Shown(*v));
    return v;
}

// Accepts a float without a fraction too: 60 and 60.0 both give 60, while 60.5 is refused. Both
// bounds are included.
int WholeNumber(const json& v, const std::string& file, const std::string& path, int lo, int hi) {
    if (!v.is_number_integer() && !(v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()))
        throw ContentError(file, path, "must be a whole number, got " + Shown(v));
    // The range is tested on the double, before the cast, so a number too large for an int is
    // reported instead of overflowing.
    const double d = v.get<double>();
    if (d < lo || d > hi)
        throw ContentError(file, path,
                           "must be within [" + std::to_string(lo) + ", " + std::to_string(hi) + "], got " + Shown(v));
    return static_cast<int>(d);
}

// Adds the overtones in list order. Without the key the layer's partials stay as they were; an
// entry must have a ratio, but a gain left out keeps Partial's default.
void ReadPartials(JsonFields& fields, SynthLayer& layer) {
    const json* list = ListAt(fields, "partials", "{\"ratio\", \"gain\"} objects");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string path = JsonIndexPath(fields.PathOf("partials"), i);
        JsonFields p((*list)[i], fields.file(), path);
        p.Require("ratio");
        Partial partial;
        p.Read("ratio", partial.ratio);
        p.Read("gain", partial.gain);
        p.RejectUnknownKeys();
        FieldChecks checks(fields.file(), path);
        checks.Within("ratio", partial.ratio, 0.01f, 64.0f);
        checks.NotNegative("gain", partial.gain);
        layer.partials.push_back(partial);
    }
}

// Looks at the layer's waveform, so the caller must have read that first.
void ReadModulator(JsonFields& fields, SynthLayer& layer) {
    const json* fm = ObjectAt(fields, "fm");
    if (!fm) return;
    if (layer.waveform != Waveform::Sine) fields.Fail("fm", "needs the sine waveform");
    JsonFields f(*fm, fields.file(), fields.PathOf("fm"));
    f.Require("ratio");
    f.Read("ratio", layer.fmRatio);
    f.Read("index", layer.fmIndex);
    // The end index starts out equal to the start index, so leaving out "indexTo" keeps the
    // modulation constant: an index of 3 alone runs from 3 to 3.
    layer.fmIndexTo = layer.fmIndex;
    f.Read("indexTo", layer.fmIndexTo);
    f.RejectUnknownKeys();
    FieldChecks checks(fields.file(), fields.PathOf("fm"));
    checks.Within("ratio", layer.fmRatio, 0.01f, 64.0f);
    checks.Within("index", layer.fmIndex, 0.0f, 50.0f);
    checks.Within("indexTo", layer.fmIndexTo, 0.0f, 50.0f);
}

// Without a "filter" object the layer keeps its default filter settings, unchecked. With one, the
// type and the cutoff are required.
void ReadFilter(JsonFields& fields, SynthLayer& layer) {
    const json* filter = ObjectAt(fields, "filter");
    if (!filter) return;
    JsonFields f(*filter, fields.file(), fields.PathOf("filter"));
    f.Require("type");
    f.Require("cutoff");
    f.ReadEnum("type", layer.filter, kFilters);
    f.Read("cutoff", layer.cutoff);
    f.Read("cutoffTo", layer.cutoffTo);
    f.Read("resonance", layer.resonance);
    f.RejectUnknownKeys();
    FieldChecks checks(fields.file(), fields.PathOf("filter"));
    checks.Within("cutoff", layer.cutoff, kMinHz, kMaxHz);
    // 0 is let through although it lies below kMinHz; any other value must be a real frequency.
    if (layer.cutoffTo != 0.0f) checks.Within("cutoffTo", layer.cutoffTo, kMinHz, kMaxHz);
    checks.Within("resonance", layer.resonance, 0.1f, 20.0f);
}

// The glide target comes as a parameter because it may be a frequency or a ratio; only whether it
// is 0 matters here. A ratioTo of 2 with a slideTime of 0 fails, while a slideTime of 0 without a
// glide passes.
void CheckPitch(const FieldChecks& checks, const SynthLayer& l, float frequencyTo) {
    if (frequencyTo != 0.0f && !(l.slideTime > 0.0f))
        checks.Fail("slideTime", "must be greater than 0 when the pitch glides, got " + NumberText(l.slideTime));
    checks.NotNegative("slideTime", l.slideTime);
}

// The separate times are checked before EndTime is used, so a negative time is reported under its
// own key and cannot shorten the end time that is compared with the limit.
void CheckEnvelope(const FieldChecks& checks, const SynthLayer& l) {
    checks.NotNegative("gain", l.gain);
    checks.NotNegative("delay", l.delay);
    checks.NotNegative("attack", l.attack);
    checks.NotNegative("hold", l.hold);
    checks.Positive("decay", l.decay);
    checks.Within("decayShape", l.decayShape, 0.25f, 16.0f);
    if (l.EndTime() > kMaxSoundSeconds)
        checks.Fail("decay", "the layer must end within " + NumberText(kMaxSoundSeconds) + " s, it ends at " +
                                 NumberText(l.EndTime()) + " s");
}

// One layer; in an instrument (`inInstrument`) its pitch may be given as `ratio` instead.
InstrumentLayer ReadLayer(const json& v, const std::string& file, const std::string& path, bool inInstrument) {
    // The waveform has to be read first: it decides whether a frequency is required and whether
    // "fm" is allowed.
    JsonFields f(v, file, path);
    InstrumentLayer out;
    SynthLayer& l = out.layer;
    f.ReadEnum("waveform", l.waveform, kWaveforms);
    const bool pitched = l.waveform != Waveform::Noise;
    // Counts only inside an instrument. In a sound file nothing reads "ratio", so
    // RejectUnknownKeys refuses it there.
    const bool byRatio = inInstrument && v.contains("ratio");
    if (byRatio && v.contains("frequency")) f.Fail("frequency", "give the frequency or the ratio, not both");
    // Noise has no pitch, so it may leave out both the frequency and the ratio.
    if (pitched && !byRatio) f.Require("frequency");
    f.Read("frequency", l.frequency);
    f.Read("frequencyTo", l.frequencyTo);
    if (inInstrument) {
        f.Read("ratio", out.ratio);
        f.Read("ratioTo", out.ratioTo);
    }
    f.Read("slideTime", l.slideTime);
    f.Read("gain", l.gain);
    f.Read("delay", l.delay);
    f.Read("attack", l.attack);
    f.Read("hold", l.hold);
    f.Read("decay", l.decay);
    f.Read("decayShape", l.decayShape);
    ReadPartials(f, l);
    ReadModulator(f, l);
    ReadFilter(f, l);
    // Must follow every read above, since a key becomes known by being asked for; a new key read
    // after this line would be rejected as unknown.
    f.RejectUnknownKeys();

    const FieldChecks checks(file, path);
    if (byRatio) {
        // A ratio that is given must be at least 0.01, so after this check a ratio above 0 means
        // that the layer follows the note. InstrumentPatch relies on that.
        checks.Within("ratio", out.ratio, 0.01f, 64.0f);
        if (out.ratioTo != 0.0f) checks.Within("ratioTo", out.ratioTo, 0.01f, 64.0f);
        CheckPitch(checks, l, out.ratioTo);
    } else {
        // Also runs for a noise layer without a frequency, so SynthLayer's default frequency has
        // to lie within this range.
        checks.Within("frequency", l.frequency, kMinHz, kMaxHz);
        if (l.frequencyTo != 0.0f) checks.Within("frequencyTo", l.frequencyTo, kMinHz, kMaxHz);
        CheckPitch(checks, l, l.frequencyTo);
    }
    CheckEnvelope(checks, l);
    return out;
}

// Used for sound effects and instruments alike. For a sound effect the ratios in the result stay
// at 0 and the caller keeps only the inner layers.
std::vector<InstrumentLayer> ReadLayers(JsonFields& fields, bool inInstrument) {
    fields.Require("layers");
    const json* list = ListAt(fields, "layers", "layers");
    // Require has already refused a missing list, so the pointer can be used without a test.
    if (list->empty()) fields.Fail("layers", "must not be empty");
    std::vector<InstrumentLayer> layers;
    for (size_t i = 0; i < list->size(); ++i)
        layers.push_back(ReadLayer((*list)[i], fields.file(), JsonIndexPath(fields.PathOf("layers"), i), inInstrument));
    // Single layers may have gain 0 as long as one is above it. A wholly silent buffer has no peak
    // that Normalised could scale.
    const bool audible =
        std::any_of(layers.begin(), layers.end(), [](const InstrumentLayer& l) { return l.layer.gain > 0.0f; });
    if (!audible) fields.Fail("layers", "every layer has gain 0: the sound would be silent");
    return layers;
}

// ---- music -----------------------------------------------------------------------------------

InstrumentDefinition ReadInstrument(const json& v, const std::string& file, const std::string& path, std::string name) {
    // The name is the key in the "instruments" object, and tracks find the instrument by it.
    JsonFields f(v, file, path);
    InstrumentDefinition inst;
    inst.name = std::move(name);
    f.Require("notes");
    const json* notes = ListAt(f, "notes", "MIDI notes");
    if (notes->empty()) f.Fail("notes", "must not be empty");
    for (size_t i = 0; i < notes->size(); ++i) {
        const std::string notePath = JsonIndexPath(f.PathOf("notes"), i);
        inst.notes.push_back(WholeNumber((*notes)[i], file, notePath, kMinNote, kMaxNote));
        // Strictly ascending, so duplicates are refused too: 60, 64, 64 fails at the third note.
        // The new note is already stored, so both values can be read from the list.
        if (i > 0 && inst.notes[i] <= inst.notes[i - 1])
            throw ContentError(file, notePath,
                               "must be above the previous note (" + std::to_string(inst.notes[i - 1]) + "), got " +
                                   std::to_string(inst.notes[i]));
    }
    inst.layers = ReadLayers(f, true);
    f.RejectUnknownKeys();
    return inst;
}

// Turns one bar written as text into a number per step: 0 for a rest, 1 for soft, 2 for accented.
// A bar that starts "x.o." gives 2, 0, 1, 0.
std::array<uint8_t, kStepsPerBar> ReadSteps(JsonFields& f) {
    std::string text;
    f.Require("steps");
    f.Read("steps", text);
    // The exact length matters beyond the message: the loop below writes one array element per
    // character and has no bound of its own.
    const bool valid = text.size() == kStepsPerBar &&
                       std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || c == 'o' || c == 'x'; });
    if (!valid)
        f.Fail("steps", "must be " + std::to_string(kStepsPerBar) +
                            " steps, each '.' (rest), 'o' (soft) or 'x' (accented), got \"" + text + "\"");
    std::array<uint8_t, kStepsPerBar> steps{};
    for (size_t i = 0; i < text.size(); ++i) steps[i] = text[i] == 'x' ? 2 : text[i] == 'o' ? 1 : 0;
    return steps;
}

// Needs the complete instrument list, because the instrument's name is resolved to its position
// here and is not kept.
MusicTrack ReadTrack(const json& v, const std::string& file, const std::string& path,
                     const std::vector<InstrumentDefinition>& instruments) {
    JsonFields f(v, file, path);
    MusicTrack t;
    f.Require("kind");
    f.Require("instrument");
    f.ReadEnum("kind", t.kind, kTrackKinds);
    std::string instrument;
    f.Read("instrument", instrument);
    const auto found = std::find_if(instruments.begin(), instruments.end(),
                                    [&](const InstrumentDefinition& i) { return i.name == instrument; });
    if (found == instruments.end()) f.Fail("instrument", "no instrument named \"" + instrument + "\"");
    // The position is stored rather than a pointer, so it stays right when the definitions are
    // copied and when RenderAudioAssets builds its own instrument list in the same order.
    t.instrument = static_cast<int>(found - instruments.begin());
    // Held in decibels until the range check has passed, so that a message shows the number from
    // the file. The allowed -60 to 0 dB become gains from 0.001 to 1.
    float gainDb = 0.0f;
    f.Read("gainDb", gainDb);
    f.Read("pan", t.pan);
    int32_t transpose = 0;
    f.Read("transpose", transpose);
    t.steps = ReadSteps(f);
    f.Read("density", t.density);
    f.Read("noteSteps", t.noteSteps);
    f.Read("release", t.release);
    f.Read("riseOnly", t.riseOnly);
    f.RejectUnknownKeys();
    const FieldChecks checks(file, path);
    checks.Within("gainDb", gainDb, -60.0f, 0.0f);
    checks.Within("pan", t.pan, -1.0f, 1.0f);
    checks.Within("transpose", static_cast<float>(transpose), -36.0f, 36.0f);
    checks.Within("density", t.density, 0.0f, 1.0f);
    checks.Within("noteSteps", t.noteSteps, 0.0f, 64.0f);
    checks.Within("release", t.release, 0.005f, 4.0f);
    t.gain = DbToGain(gainDb);
    t.transpose = transpose;
    return t;
}

// The notes are offsets from the piece's root, up to two octaves either way: 0, 4, 7 is a major
// chord on the root. Order and repeated notes are kept as written.
std::vector<int> ReadChord(const json& v, const std::string& file, const std::string& path) {
    if (!v.is_array() || v.empty() || v.size() > 6)
        throw ContentError(file, path, "must be a list of 1 to 6 notes (semitones from the root), got " + Shown(v));
    std::vector<int> chord;
    for (size_t i = 0; i < v.size(); ++i) chord.push_back(WholeNumber(v[i], file, JsonIndexPath(path, i), -24, 24));
    return chord;
}

// Reads one looping piece's tempo, root, chords and tracks against the instruments already read.
MusicPiece ReadPiece(const json& v, const std::string& file, const std::string& path,
                     const std::vector<InstrumentDefinition>& instruments) {
    constexpr int kMaxBars = 8, kMaxTracks = 8;  // what the mixer's sequencer holds
    JsonFields f(v, file, path);
    MusicPiece piece;
    f.Require("tempo");
    f.Require("chords");
    f.Read("tempo", piece.tempo);
    // Starts from the piece's default, which stays when "root" is left out and is then
    // range-checked like a given value.
    int32_t root = piece.root;
    f.Read("root", root);
    const json* chords = ListAt(f, "chords", "chords");
    if (chords->empty() || chords->size() > kMaxBars)
        f.Fail("chords",
               "must hold 1 to " + std::to_string(kMaxBars) + " chords, got " + std::to_string(chords->size()));
    for (size_t i = 0; i < chords->size(); ++i)
        piece.chords.push_back(ReadChord((*chords)[i], file, JsonIndexPath(f.PathOf("chords"), i)));
    // Unlike the chords, the tracks may be missing or empty; the piece then has none.
    if (const json* tracks = ListAt(f, "tracks", "tracks")) {
        if (tracks->size() > kMaxTracks)
            f.Fail("tracks", "must hold at most " + std::to_string(kMaxTracks) + " tracks, got " +
                                 std::to_string(tracks->size()));
        for (size_t i = 0; i < tracks->size(); ++i)
            piece.tracks.push_back(ReadTrack((*tracks)[i], file, JsonIndexPath(f.PathOf("tracks"), i), instruments));
    }
    f.RejectUnknownKeys();
    const FieldChecks checks(file, path);
    checks.Within("tempo", piece.tempo, 40.0f, 200.0f);
    checks.Within("root", static_cast<float>(root), 36.0f, 84.0f);
    piece.root = root;
    return piece;
}

// Fills the score and the instruments of `out`. Tempo and transpose of the rise, the crossfade and
// the gain are optional and otherwise keep their defaults.
void ReadMusic(const std::string& file, AudioDefinitions& out) {
    const json root = ReadJsonFile(file);
    JsonFields f(root, file);
    f.Require("instruments");
    f.Require("pieces");
    f.Read("crossfade", out.score.crossfade);
    float gainDb = 0.0f;
    f.Read("gainDb", gainDb);
    if (const json* rise = ObjectAt(f, "rise")) {
        JsonFields r(*rise, file, "rise");
        int32_t transpose = out.score.riseTranspose;
        r.Read("transpose", transpose);
        r.Read("tempo", out.score.riseTempo);
        r.RejectUnknownKeys();
        const FieldChecks checks(file, "rise");
        checks.Within("transpose", static_cast<float>(transpose), -12.0f, 12.0f);
        checks.Within("tempo", out.score.riseTempo, 0.5f, 2.0f);
        out.score.riseTranspose = transpose;
    }
    // This loop must finish before a piece is read, since the tracks look their instruments up in
    // out.instruments. nlohmann::json walks an object's keys in sorted order, so the indices
    // follow the names, not their places in the file.
    const json* instruments = ObjectAt(f, "instruments");
    for (auto it = instruments->begin(); it != instruments->end(); ++it)
        out.instruments.push_back(ReadInstrument(it.value(), file, JsonKeyPath("instruments", it.key()), it.key()));
    const json* pieces = ObjectAt(f, "pieces");
    JsonFields p(*pieces, file, "pieces");
    // Both pieces are required, which is why the results of Value can be dereferenced below; a
    // piece under another name is rejected. Each goes into the slot numbered by its MusicVariant.
    p.Require("menu");
    p.Require("play");
    out.score.pieces[static_cast<size_t>(MusicVariant::Menu)] =
        ReadPiece(*p.Value("menu"), file, p.PathOf("menu"), out.instruments);
    out.score.pieces[static_cast<size_t>(MusicVariant::Play)] =
        ReadPiece(*p.Value("play"), file, p.PathOf("play"), out.instruments);
    p.RejectUnknownKeys();
    f.RejectUnknownKeys();
    // Applies to the default as well, when the file gives no crossfade.
    FieldChecks(file).Within("crossfade", out.score.crossfade, 0.05f, 10.0f);
    FieldChecks(file).Within("gainDb", gainDb, -60.0f, 0.0f);
    out.score.gain = DbToGain(gainDb);
    out.hasMusic = true;
}

// Joins the names as "a, b, c" for a message; an empty list gives an empty text.
std::string NameList(std::span<const std::string_view> names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Any .json file in the folder that is neither a sound the game plays nor the music.
void RejectStrayFiles(const std::string& folder, std::span<const std::string_view> soundNames) {
    std::error_code ec;
    // A sorted set, because directory order is not fixed: with several stray files, the same one
    // is reported on every run.
    std::set<std::string> stray;
    // Looks at this folder only, not at its subfolders. If it cannot be opened, the error code
    // keeps the constructor from throwing and the loop has no entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        if (stem == kMusicFileName) continue;
        if (std::find(soundNames.begin(), soundNames.end(), stem) == soundNames.end())
            stray.insert(entry.path().string());
    }
    if (!stray.empty())
        throw ContentError(*stray.begin(), {},
                           "no game moment plays a sound of this name; the sounds are " + NameList(soundNames));
}

std::vector<float> Normalised(std::vector<float> samples, float peakTo) {
    const float peak = PeakOf(samples);
    if (peak > 0.0f)
        for (float& s : samples) s *= peakTo / peak;
    return samples;
}

// Equal temperament around note 69 at 440 Hz: twelve notes down, 57 gives 220 Hz, and twelve up,
// 81 gives 880 Hz.
float MidiToHz(int note) { return 440.0f * SemitonesToRatio(static_cast<float>(note - 69)); }

// Makes the patch for one note from copies of the layers, so the same definition serves for the
// next note. A layer without a ratio keeps its pitch in Hz and sounds the same at every note.
SynthPatch InstrumentPatch(const InstrumentDefinition& inst, int note) {
    SynthPatch patch;
    for (const InstrumentLayer& il : inst.layers) {
        SynthLayer l = il.layer;
        if (il.ratio > 0.0f) {
            l.frequency = MidiToHz(note) * il.ratio;
            // The glide end follows the note as well: at note 69, a ratio of 2 with a ratioTo of 1
            // glides from 880 to 440 Hz. Without a ratioTo the 0 means no glide.
            l.frequencyTo = il.ratioTo > 0.0f ? MidiToHz(note) * il.ratioTo : 0.0f;
        }
        patch.layers.push_back(std::move(l));
    }
    return patch;
}

}  // namespace

// Reads one effect. The settings start from SoundSettings' defaults, and those are range-checked
// too when the file leaves them out.
SoundDefinition ReadSoundFile(const std::string& file, std::string name) {
    const json root = ReadJsonFile(file);
    JsonFields f(root, file);
    SoundDefinition sound;
    sound.name = std::move(name);
    sound.file = file;
    float gainDb = 0.0f;
    f.Read("gainDb", gainDb);
    int32_t voiceLimit = sound.settings.voiceLimit;
    f.Read("voiceLimit", voiceLimit);
    f.Read("pitchSpread", sound.settings.pitchSpread);
    f.Read("gainSpreadDb", sound.settings.gainSpread);
    // The wrapper with the ratios is dropped here, since a sound effect's layers have their pitch
    // in Hz.
    for (InstrumentLayer& l : ReadLayers(f, false)) sound.patch.layers.push_back(std::move(l.layer));
    f.RejectUnknownKeys();
    const FieldChecks checks(file);
    checks.Within("gainDb", gainDb, -60.0f, 0.0f);
    checks.Within("voiceLimit", static_cast<float>(voiceLimit), 1.0f, 64.0f);
    checks.Within("pitchSpread", sound.settings.pitchSpread, 0.0f, 12.0f);
    checks.Within("gainSpreadDb", sound.settings.gainSpread, 0.0f, 12.0f);
    // Only the gain becomes a linear factor; gainSpread stays in decibels as read.
    sound.settings.gain = DbToGain(gainDb);
    sound.settings.voiceLimit = voiceLimit;
    return sound;
}

// The sounds keep the order of `soundNames`, which is also the order in which they later enter the
// bank.
AudioDefinitions ReadAudioContent(const std::string& folder, std::span<const std::string_view> soundNames) {
    AudioDefinitions out;
    for (std::string_view name : soundNames)
        out.sounds.push_back(ReadSoundFile(folder + "/" + std::string(name) + ".json", std::string(name)));
    const std::string music = folder + "/" + std::string(kMusicFileName) + ".json";
    if (std::filesystem::exists(music)) ReadMusic(music, out);
    // Comes last, so a mistake in a file that is wanted is reported before a file that is not.
    RejectStrayFiles(folder, soundNames);
    return out;
}

// Effects enter the bank first and instrument notes after them, so adding music does not move an
// effect's place in that order.
std::shared_ptr<AudioAssets> RenderAudioAssets(const AudioDefinitions& definitions) {
    auto assets = std::make_shared<AudioAssets>();
    for (const SoundDefinition& d : definitions.sounds)
        assets->bank.Add({d.name, Normalised(RenderPatch(d.patch), d.settings.gain), d.settings});
    assets->score = definitions.score;
    assets->hasMusic = definitions.hasMusic;
    // The score is copied whole for its pieces and settings; its instrument list is then rebuilt
    // with the rendered notes, in the order the tracks' indices count on.
    assets->score.instruments.clear();
    for (const InstrumentDefinition& inst : definitions.instruments) {
        MusicInstrument rendered{inst.name, inst.notes, {}};
        for (int note : inst.notes) {
            // The prefix sets notes apart from effects: an instrument "bass" at note 48 enters the
            // bank as "music/bass/48".
            const std::string name = "music/" + inst.name + "/" + std::to_string(note);
            SoundSettings settings;
            // One entry per note in the same order, so sounds[i] belongs to notes[i]. Each note is
            // scaled to the same peak, so notes do not differ in level because of how their layers
            // add up.
            rendered.sounds.push_back(assets->bank.Add(
                {name, Normalised(RenderPatch(InstrumentPatch(inst, note)), kInstrumentPeak), settings}));
        }
        assets->score.instruments.push_back(std::move(rendered));
    }
    return assets;
}

}  // namespace tt
