#include "platform/input/recording.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

using nlohmann::json;

constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kKeyNames{
    "None", "Escape", "Return", "Space", "Backspace", "Tab", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1",
    "F2",   "F3",     "F4",     "F5",    "F6",        "F7",  "F8",      "F9",        "F10",       "F11",        "F12"};

struct TypeName {
    InputEventType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {InputEventType::PointerDown, "down"}, {InputEventType::PointerUp, "up"}, {InputEventType::PointerMove, "move"},
    {InputEventType::KeyDown, "key_down"}, {InputEventType::KeyUp, "key_up"},
};

struct RecorderState {
    bool hookInstalled = false;
    // The last frame whose queued input the Input hook has applied (the recorder's own hook runs
    // right after it). Events injected while it equals the frame count wait for the next frame.
    int64_t lastAppliedFrame = 0;

    bool recording = false;
    std::FILE* out = nullptr;  // the recording being written, one flushed line per event
    std::string outPath;       // for the error message of a failed write
    int64_t recordStart = 0;   // frame count when recording started; frames are written relative to it

    bool replaying = false;
    InputRecording replay;    // the recording being played back
    size_t nextEvent = 0;     // index of the first event not yet injected
    int64_t replayStart = 0;  // frame count when the replay started
    bool quitAsked = false;   // the end frame has been reached and the quit requested
};

RecorderState& R() {
    static RecorderState r;
    return r;
}

bool IsPointer(InputEventType t) {
    return t == InputEventType::PointerDown || t == InputEventType::PointerUp || t == InputEventType::PointerMove;
}

const char* EventTypeName(InputEventType t) {
    for (const TypeName& n : kTypeNames)
        if (n.type == t) return n.name;
    return "move";
}

std::optional<InputEventType> EventTypeFromName(const std::string& name) {
    for (const TypeName& n : kTypeNames)
        if (name == n.name) return n.type;
    return std::nullopt;
}

// The frame whose input step will first see an event injected now.
int64_t LandingFrame() {
    const int64_t now = Time::frameCount();
    return R().lastAppliedFrame >= now ? now + 1 : now;
}

void CloseOut(RecorderState& r) {
    if (r.out) std::fclose(r.out);
    r.out = nullptr;
}

void WriteLine(const std::string& line) {
    RecorderState& r = R();
    const bool written =
        std::fputs(line.c_str(), r.out) >= 0 && std::fputc('\n', r.out) != EOF && std::fflush(r.out) == 0;
    if (!written) {
        Log::Error("Input recording: cannot write " + r.outPath + "; recording stopped");
        r.recording = false;
        CloseOut(r);
    }
}

// Injects every replayed event whose frame (counted from the replay's start) is at most `upTo`.
void Pump(int64_t upTo) {
    RecorderState& r = R();
    const std::vector<RecordedInput>& events = r.replay.events;
    while (r.nextEvent < events.size() && events[r.nextEvent].frame <= upTo) Input::Inject(events[r.nextEvent++].event);
}

void OnInputPhase() {
    RecorderState& r = R();
    const int64_t now = Time::frameCount();
    r.lastAppliedFrame = now;
    if (!r.replaying) return;
    const int64_t frame = now - r.replayStart;
    Pump(frame + 1);
    if (!r.quitAsked && r.replay.endFrame && frame >= *r.replay.endFrame) {
        r.quitAsked = true;
        Application::Quit();
    }
}

void InstallHook() {
    RecorderState& r = R();
    if (r.hookInstalled) return;
    r.hookInstalled = true;
    Input::Install();  // the Input hook first, so that this one runs after the queue is applied
    Engine::AddHook(FramePhase::Input, OnInputPhase);
    // Every recording and replay starts here, so a reset ends whichever one is left open.
    Engine::AddResetHook([] { InputRecorder::ResetForTesting(); });
}

// A whole number in [lo, hi], or nothing: a frame or an id beyond what the recorder writes.
std::optional<int64_t> WholeNumber(const json& v, int64_t lo, int64_t hi) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (!v.is_number_integer()) return std::nullopt;
    const int64_t i = v.get<int64_t>();
    if (i < lo || i > hi) return std::nullopt;
    return i;
}

// A coordinate the recorder can write: the double of a finite float.
std::optional<float> Coordinate(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!(std::fabs(d) <= FLT_MAX)) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<RecordedInput> ParseEventObject(const json& j) {
    if (!j.is_object() || !j.contains("frame") || !j.contains("type") || !j["type"].is_string()) return std::nullopt;
    const std::optional<int64_t> frame = WholeNumber(j["frame"], 0, INT64_MAX - 1);
    const std::optional<InputEventType> type = EventTypeFromName(j["type"].get<std::string>());
    if (!frame || !type) return std::nullopt;
    RecordedInput r;
    r.frame = *frame;
    r.event.type = *type;
    if (IsPointer(*type)) {
        if (!j.contains("x") || !j.contains("y")) return std::nullopt;
        // Written as the double of the float, so the float comes back exactly.
        const std::optional<float> x = Coordinate(j["x"]);
        const std::optional<float> y = Coordinate(j["y"]);
        if (!x || !y) return std::nullopt;
        r.event.position = {*x, *y};
        if (j.contains("id")) {
            const std::optional<int64_t> id = WholeNumber(j["id"], INT_MIN, INT_MAX);
            if (!id) return std::nullopt;
            r.event.pointerId = static_cast<int>(*id);
        }
        return r;
    }
    if (!j.contains("key") || !j["key"].is_string()) return std::nullopt;
    const std::optional<KeyCode> key = KeyCodeFromName(j["key"].get<std::string>());
    if (!key) return std::nullopt;
    r.event.key = *key;
    return r;
}

// The keys under which the header keeps the starting record and the starting stats.
constexpr const char* kProgressKey = "progress";
constexpr const char* kStatsKey = "stats";

// Fills `rec` from the header line; the reason when it is not one.
std::string ParseHeader(const json& j, InputRecording& rec) {
    if (!j.is_object() || !j.contains("seed") || !j["seed"].is_number_unsigned())
        return "the first line must be {\"seed\":N}";
    rec.seed = j["seed"].get<uint64_t>();
    for (const auto& [key, value] : j.items()) {
        if (key == "seed") continue;
        if (key == kProgressKey || key == kStatsKey) {
            if (!value.is_object()) return "the header's \"" + key + "\" must be a JSON object";
            (key == kProgressKey ? rec.progress : rec.stats) = value.dump();
            continue;
        }
        rec.options[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return {};
}

// Reads a recording one line at a time: the header, the events, the end line. Lines are kept
// only as events, so memory follows the events and never the file's size.
class RecordingReader {
public:
    explicit RecordingReader(std::string* error) : error_(error) {}

    bool Line(std::string_view line) {
        ++lineNo_;
        // Only the header may be longer than an event line: it carries the stats.
        const size_t most = haveHeader_ ? InputRecorder::kMaxLineBytes : InputRecorder::kMaxHeaderBytes;
        if (line.size() > most)
            return Fail(std::string(haveHeader_ ? "the line" : "the header") + " is longer than " +
                        std::to_string(most) + " bytes");
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
        const json j = json::parse(line.begin(), line.end(), nullptr, false);
        if (!haveHeader_) {
            if (const std::string why = ParseHeader(j, rec_); !why.empty()) return Fail(why);
            haveHeader_ = true;
            return true;
        }
        if (rec_.endFrame) return Fail("text after the end line");
        if (j.is_object() && j.size() == 1 && j.contains("end")) {
            const std::optional<int64_t> end = WholeNumber(j["end"], 0, INT64_MAX - 1);
            if (!end) return Fail("the end line needs a frame count of 0 or more");
            rec_.endFrame = *end;
            return true;
        }
        const std::optional<RecordedInput> ev = ParseEventObject(j);
        if (!ev) return Fail("not an input event");
        if (!rec_.events.empty() && ev->frame < rec_.events.back().frame) return Fail("frame goes backwards");
        rec_.events.push_back(*ev);
        return true;
    }

    // The recording, once every line has been read; checks what only the whole can show.
    std::optional<InputRecording> Finish() {
        if (!haveHeader_) return Failed("no {\"seed\":N} line");
        // A file cut short (a crash, a full disk, a copy stopped half-way) replays to another
        // state, or runs for ever: only the recorder's own end line marks a whole recording.
        if (!rec_.endFrame) return Failed("no end line: the recording is incomplete");
        const int64_t lastEvent = rec_.events.empty() ? 0 : rec_.events.back().frame;
        // The recorder writes the last frame's events for the frame after the end.
        if (lastEvent > *rec_.endFrame + 1)
            return Failed("an event at frame " + std::to_string(lastEvent) + " lies beyond the end (frame " +
                          std::to_string(*rec_.endFrame) + ")");
        if (*rec_.endFrame - lastEvent > InputRecorder::kMaxTailFrames) {
            const int64_t capped = lastEvent + InputRecorder::kMaxTailFrames;
            rec_.warning = "the end (frame " + std::to_string(*rec_.endFrame) + ") lies more than " +
                           std::to_string(InputRecorder::kMaxTailFrames) + " frames after the last event (frame " +
                           std::to_string(lastEvent) + "); the replay stops at frame " + std::to_string(capped);
            rec_.endFrame = capped;
        }
        return std::move(rec_);
    }

    size_t lineNo() const { return lineNo_; }

private:
    bool Fail(const std::string& why) {
        if (error_) *error_ = "line " + std::to_string(lineNo_) + ": " + why;
        return false;
    }
    std::nullopt_t Failed(const std::string& why) {
        Fail(why);
        return std::nullopt;
    }

    std::string* error_;
    InputRecording rec_;
    size_t lineNo_ = 0;
    bool haveHeader_ = false;
};

}  // namespace

const char* KeyCodeName(KeyCode key) {
    const auto i = static_cast<size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

std::optional<KeyCode> KeyCodeFromName(const std::string& name) {
    for (size_t i = 0; i < kKeyNames.size(); ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string InputRecorder::FormatEvent(const RecordedInput& r) {
    json j;
    j["frame"] = r.frame;
    j["type"] = EventTypeName(r.event.type);
    if (IsPointer(r.event.type)) {
        j["x"] = static_cast<double>(r.event.position.x);
        j["y"] = static_cast<double>(r.event.position.y);
        j["id"] = r.event.pointerId;
    } else {
        j["key"] = KeyCodeName(r.event.key);
    }
    return j.dump();
}

std::optional<RecordedInput> InputRecorder::ParseEvent(const std::string& line) {
    return ParseEventObject(json::parse(line, nullptr, false));
}

std::optional<InputRecording> InputRecorder::Parse(std::string_view text, std::string* error) {
    RecordingReader reader(error);
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (!reader.Line(text.substr(start, end - start))) return std::nullopt;
        start = end + 1;
    }
    return reader.Finish();
}

std::optional<InputRecording> InputRecorder::ReadFile(const std::string& path, std::string* error) {
    RecordingReader reader(error);
    std::string readError;
    if (!FileIo::ReadLines(
            path, kMaxRecordingBytes, kMaxHeaderBytes, [&](std::string_view line) { return reader.Line(line); },
            &readError)) {
        if (!readError.empty() && error) *error = readError;
        return std::nullopt;
    }
    return reader.Finish();
}

void InputRecorder::Inject(const InputEvent& e) {
    RecorderState& r = R();
    if (r.replaying) return;  // only the recording drives a replayed run
    if (r.recording) WriteLine(FormatEvent({LandingFrame() - r.recordStart, e}));
    Input::Inject(e);
}

bool InputRecorder::StartRecording(const std::string& path, uint64_t seed,
                                   const std::map<std::string, std::string>& options, const std::string& progress,
                                   const std::string& stats, std::string* error) {
    StopRecording();
    RecorderState& r = R();
    InstallHook();
    std::string why;
    const int fd = FileIo::OpenForWriting(path, FileIo::WriteMode::Replace, &why);
    r.out = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!r.out) {
        if (fd >= 0) ::close(fd);
        if (error) *error = why.empty() ? "cannot open " + path : why;
        else Log::Error("Input recording: cannot open " + path);
        return false;
    }
    r.outPath = path;
    r.recording = true;
    r.recordStart = Time::frameCount();
    r.lastAppliedFrame = r.recordStart;
    std::string header = "{\"seed\":" + std::to_string(seed);
    for (const auto& [key, value] : options) {
        header.push_back(',');
        header.append(json(key).dump()).push_back(':');
        header.append(json(value).dump());
    }
    if (!progress.empty()) {
        header.append(",\"").append(kProgressKey).append("\":");
        header.append(progress);
    }
    if (!stats.empty()) {
        header.append(",\"").append(kStatsKey).append("\":");
        header.append(stats);
    }
    header.push_back('}');
    WriteLine(header);
    return r.recording;
}

void InputRecorder::StopRecording() {
    RecorderState& r = R();
    if (!r.recording) return;
    WriteLine("{\"end\":" + std::to_string(Time::frameCount() - r.recordStart) + "}");
    r.recording = false;
    CloseOut(r);
}

bool InputRecorder::isRecording() { return R().recording; }

std::optional<uint64_t> InputRecorder::StartReplay(const std::string& path, std::string* error) {
    std::string why;
    std::optional<InputRecording> rec = ReadFile(path, &why);
    if (!rec) {
        if (error) *error = why;
        else Log::Error("Input replay: " + path + " " + why);
        return std::nullopt;
    }
    if (!rec->warning.empty()) Log::Warning("Input replay: " + path + ": " + rec->warning);
    const uint64_t seed = rec->seed;
    StartReplay(std::move(*rec));
    return seed;
}

void InputRecorder::StartReplay(InputRecording recording) {
    RecorderState& r = R();
    InstallHook();
    r.replay = std::move(recording);
    r.nextEvent = 0;
    r.replayStart = Time::frameCount();
    r.lastAppliedFrame = r.replayStart;
    r.quitAsked = false;
    r.replaying = true;
    Pump(1);  // what the first frame's input step applies
}

void InputRecorder::StopReplay() {
    RecorderState& r = R();
    r.replaying = false;
    r.replay = {};
    r.nextEvent = 0;
}

bool InputRecorder::isReplaying() { return R().replaying; }

const std::map<std::string, std::string>& InputRecorder::replayOptions() { return R().replay.options; }

const std::string& InputRecorder::replayProgress() { return R().replay.progress; }

const std::string& InputRecorder::replayStats() { return R().replay.stats; }

size_t InputRecorder::pendingReplayEvents() {
    const RecorderState& r = R();
    return r.replaying ? r.replay.events.size() - r.nextEvent : 0;
}

void InputRecorder::ResetForTesting() {
    RecorderState& r = R();
    r.recording = false;
    CloseOut(r);
    StopReplay();
    r.quitAsked = false;
    r.lastAppliedFrame = Time::frameCount();
}

}  // namespace tt
