#pragma once
// Recording and replay of injected input.
//
// Everything that produces input for the game (the window, the bot) goes through
// InputRecorder::Inject, which forwards to Input::Inject and, while recording, writes the event
// with the frame whose input step first sees it. A replay reads such a file back and injects each
// event so that it reaches the same input step again; with the recorded seed and fixed 1/60 s
// frames the run then ends in the same state.
//
// File: JSON lines. The first line is {"seed":N} (plus any options the recorder was given, as
// strings; under "progress" the record the run started from and under "stats" the player's
// stats it started with, each a JSON object, so that a replay starts from the same record and
// shows the same results on any machine and any data folder); then one line per event, in
// injection order:
//   {"frame":F,"type":"down"|"up"|"move","x":X,"y":Y,"id":P}   pointer events
//   {"frame":F,"type":"key_down"|"key_up","key":"Escape"}      key events
// and, when the recording was stopped, a last line {"end":F} with the number of frames run
// (events injected in the last frame are written for frame F+1, which the run never reached).
// A file without its end line was cut short, and is refused. An end more than kMaxTailFrames
// past the last event is capped there (with a warning), so no file can make a replay endless.
// The reader takes at most kMaxRecordingBytes, one line of at most kMaxLineBytes at a time (the
// header, which carries the stats, at most kMaxHeaderBytes).
// Frames count from the start of the recording: frame 1 is the first frame run after
// StartRecording (for the app, the first frame of the run).
//
// Timing: the Input hook applies the queue at the start of each frame. An event injected during
// frame F after that (the bot's Update) or between frames F and F+1 (the window) is first seen by
// frame F+1, and that is the frame written. The replay hook runs right after the Input hook and
// queues the events of frame F+1 during frame F, so they wait in the queue for the same input
// step as when they were recorded, in the same order (the queue defers a second change of one
// pointer in a frame, so order matters as much as the frame).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace tt {

// One line of a recording.
struct RecordedInput {
    int64_t frame = 0;  // the frame whose input step first sees the event, from the start (1 = first)
    InputEvent event;   // the event as it was injected
};

// Everything a recording file holds.
struct InputRecording {
    uint64_t seed = 0;                           // the random seed of the recorded run
    std::map<std::string, std::string> options;  // what the recorder was given besides the seed
    std::string progress;                        // the starting record as JSON text; empty when not kept
    std::string stats;                           // the starting stats as JSON text; empty when not kept
    std::vector<RecordedInput> events;           // in injection order; frames never decrease
    std::optional<int64_t> endFrame;             // frames the recorded run lasted, when it was stopped
    std::string warning;                         // what the reader changed (a capped end), for the log
};

class InputRecorder {
public:
    // The most a recording file may hold: an hour of play with the pointer moving every frame
    // writes about 15 MB.
    static constexpr size_t kMaxRecordingBytes = 64u << 20;
    // The longest line: an event is under 100 bytes, the header a few hundred.
    static constexpr size_t kMaxLineBytes = 16u << 10;
    // The longest header: the options and the starting record, and the stats, which a stats
    // file keeps within 16 MiB.
    static constexpr size_t kMaxHeaderBytes = (16u << 20) + (64u << 10);
    // The longest run a recording's end may ask for after its last event: an hour of frames.
    static constexpr int64_t kMaxTailFrames = 60 * 60 * 60;

    // Forwards to Input::Inject; while recording, writes the event first. During a replay, live
    // events are dropped so that only the recording drives the game.
    static void Inject(const InputEvent& e);

    // Starts writing `path` (replaced if it exists; never through a link, never into a FIFO or
    // device) with the header line. `options` are stored in the header as strings, for whoever
    // replays the file; `progress` and `stats`, when not empty, are JSON objects stored as they
    // are. False when the file cannot be opened, with the reason in `error` (or, without it, a
    // logged error).
    static bool StartRecording(const std::string& path, uint64_t seed,
                               const std::map<std::string, std::string>& options = {}, const std::string& progress = {},
                               const std::string& stats = {}, std::string* error = nullptr);
    // Writes the end line with the frames run so far and closes the file. Nothing when idle.
    static void StopRecording();
    static bool isRecording();

    // Reads `path` and starts injecting its events at their frames, counted from now as the
    // recording counted them from its start. The seed is returned for the caller to pass to
    // Random::InitState before the run begins; nullopt for a file that cannot be read or parsed,
    // with `error` (or, without it, a logged error) naming the line and the reason. Once the
    // recorded end frame is reached the replay asks the application to quit.
    static std::optional<uint64_t> StartReplay(const std::string& path, std::string* error = nullptr);
    // The same with a recording already in memory.
    static void StartReplay(InputRecording recording);
    static void StopReplay();
    static bool isReplaying();
    // The header options of the replay in progress (empty when none).
    static const std::map<std::string, std::string>& replayOptions();
    // The starting record the replay in progress brought, as JSON text (empty when none).
    static const std::string& replayProgress();
    // The starting stats the replay in progress brought, as JSON text (empty when none).
    static const std::string& replayStats();
    // Events of the replay not yet injected.
    static size_t pendingReplayEvents();

    // One line of the file format and its reading; nullopt for a line that is not an event.
    static std::string FormatEvent(const RecordedInput& r);
    static std::optional<RecordedInput> ParseEvent(const std::string& line);
    // A whole file's text; nullopt (with `error` naming the line and the reason) when it is not
    // a whole recording.
    static std::optional<InputRecording> Parse(std::string_view text, std::string* error = nullptr);
    // The same read from a file as a stream, within kMaxRecordingBytes and kMaxLineBytes.
    static std::optional<InputRecording> ReadFile(const std::string& path, std::string* error = nullptr);

    // Stops recording and replay without writing an end line. Engine::ResetForTesting does this
    // too once a recording or replay has been started.
    static void ResetForTesting();
};

// The names of the keys as the file writes them ("Escape", "F1"); "None" for an unknown one.
const char* KeyCodeName(KeyCode key);
std::optional<KeyCode> KeyCodeFromName(const std::string& name);

}  // namespace tt
