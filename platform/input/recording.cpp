#include "platform/input/recording.h"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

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
    std::ofstream out;        // the recording being written, one flushed line per event
    std::string outPath;      // for the error message of a failed write
    int64_t recordStart = 0;  // frame count when recording started; frames are written relative to it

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

void WriteLine(const std::string& line) {
    RecorderState& r = R();
    r.out << line << '\n';
    r.out.flush();
    if (!r.out) {
        Log::Error("Input recording: cannot write " + r.outPath + "; recording stopped");
        r.recording = false;
        r.out.close();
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

std::optional<RecordedInput> ParseEventObject(const json& j) {
    if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_integer() || !j.contains("type") ||
        !j["type"].is_string())
        return std::nullopt;
    const std::optional<InputEventType> type = EventTypeFromName(j["type"].get<std::string>());
    if (!type) return std::nullopt;
    RecordedInput r;
    r.frame = j["frame"].get<int64_t>();
    r.event.type = *type;
    if (IsPointer(*type)) {
        if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number()) return std::nullopt;
        // Written as the double of the float, so the float comes back exactly.
        r.event.position = {static_cast<float>(j["x"].get<double>()), static_cast<float>(j["y"].get<double>())};
        if (j.contains("id")) {
            if (!j["id"].is_number_integer()) return std::nullopt;
            r.event.pointerId = j["id"].get<int>();
        }
        return r;
    }
    if (!j.contains("key") || !j["key"].is_string()) return std::nullopt;
    const std::optional<KeyCode> key = KeyCodeFromName(j["key"].get<std::string>());
    if (!key) return std::nullopt;
    r.event.key = *key;
    return r;
}

bool ParseHeader(const json& j, InputRecording& rec) {
    if (!j.is_object() || !j.contains("seed") || !j["seed"].is_number_unsigned()) return false;
    rec.seed = j["seed"].get<uint64_t>();
    for (const auto& [key, value] : j.items()) {
        if (key == "seed") continue;
        rec.options[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return true;
}

bool Fail(std::string* error, size_t lineNo, const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
}

// One line after the header: an event or the end line.
bool ParseBodyLine(const std::string& line, size_t lineNo, InputRecording& rec, std::string* error) {
    if (rec.endFrame) return Fail(error, lineNo, "text after the end line");
    const json j = json::parse(line, nullptr, false);
    if (j.is_object() && j.size() == 1 && j.contains("end") && j["end"].is_number_integer()) {
        rec.endFrame = j["end"].get<int64_t>();
        return true;
    }
    const std::optional<RecordedInput> ev = ParseEventObject(j);
    if (!ev) return Fail(error, lineNo, "not an input event");
    if (!rec.events.empty() && ev->frame < rec.events.back().frame) return Fail(error, lineNo, "frame goes backwards");
    rec.events.push_back(*ev);
    return true;
}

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

std::optional<InputRecording> InputRecorder::Parse(const std::string& text, std::string* error) {
    InputRecording rec;
    std::istringstream in(text);
    std::string line;
    size_t lineNo = 0;
    bool haveHeader = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!haveHeader) {
            if (!ParseHeader(json::parse(line, nullptr, false), rec)) {
                Fail(error, lineNo, "the first line must be {\"seed\":N}");
                return std::nullopt;
            }
            haveHeader = true;
            continue;
        }
        if (!ParseBodyLine(line, lineNo, rec, error)) return std::nullopt;
    }
    if (!haveHeader) {
        Fail(error, lineNo, "no {\"seed\":N} line");
        return std::nullopt;
    }
    return rec;
}

void InputRecorder::Inject(const InputEvent& e) {
    RecorderState& r = R();
    if (r.replaying) return;  // only the recording drives a replayed run
    if (r.recording) WriteLine(FormatEvent({LandingFrame() - r.recordStart, e}));
    Input::Inject(e);
}

bool InputRecorder::StartRecording(const std::string& path, uint64_t seed,
                                   const std::map<std::string, std::string>& options) {
    StopRecording();
    RecorderState& r = R();
    InstallHook();
    r.out.open(path, std::ios::out | std::ios::trunc);
    if (!r.out) {
        Log::Error("Input recording: cannot open " + path);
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
    header.push_back('}');
    WriteLine(header);
    return r.recording;
}

void InputRecorder::StopRecording() {
    RecorderState& r = R();
    if (!r.recording) return;
    WriteLine("{\"end\":" + std::to_string(Time::frameCount() - r.recordStart) + "}");
    r.recording = false;
    r.out.close();
}

bool InputRecorder::isRecording() { return R().recording; }

std::optional<uint64_t> InputRecorder::StartReplay(const std::string& path) {
    std::string text;
    std::string error;
    if (!FileIo::ReadWholeFile(path, text, &error)) {
        Log::Error("Input replay: cannot read " + path + (error.empty() ? "" : ": " + error));
        return std::nullopt;
    }
    std::optional<InputRecording> rec = Parse(text, &error);
    if (!rec) {
        Log::Error("Input replay: " + path + " " + error);
        return std::nullopt;
    }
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

size_t InputRecorder::pendingReplayEvents() {
    const RecorderState& r = R();
    return r.replaying ? r.replay.events.size() - r.nextEvent : 0;
}

void InputRecorder::ResetForTesting() {
    RecorderState& r = R();
    r.recording = false;
    if (r.out.is_open()) r.out.close();
    StopReplay();
    r.quitAsked = false;
    r.lastAppliedFrame = Time::frameCount();
}

}  // namespace tt
