// The recording reader on arbitrary bytes: the header (seed, the options a replay takes, the
// starting progress record), the events and the end line, read from text and from a file as
// the replay streams it.
//
// What must hold for every input:
// - the reader returns a whole recording or one line naming the line at fault;
// - reading the same bytes from a file, one line at a time, gives the same answer;
// - a recording has its end, its frames never go backwards, no event lies past the end, and
//   the end lies at most kMaxTailFrames after the last event;
// - every event is written and read back as the same event;
// - the header's options go through the command line's own checks and come out as a set
//   option or one error, never an exception; its starting record reads as a record or a typed
//   error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "core/player_progress.h"
#include "platform/input/recording.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

using tt::InputRecorder;
using tt::InputRecording;
using tt::fuzz::Require;

bool SameEvent(const tt::RecordedInput& a, const tt::RecordedInput& b) {
    return a.frame == b.frame && a.event.type == b.event.type && a.event.position == b.event.position &&
           a.event.pointerId == b.event.pointerId && a.event.key == b.event.key;
}

bool SameRecording(const InputRecording& a, const InputRecording& b) {
    if (a.seed != b.seed || a.options != b.options || a.progress != b.progress || a.endFrame != b.endFrame ||
        a.warning != b.warning || a.events.size() != b.events.size())
        return false;
    for (size_t i = 0; i < a.events.size(); ++i)
        if (!SameEvent(a.events[i], b.events[i])) return false;
    return true;
}

void CheckRecording(const InputRecording& rec) {
    Require(rec.endFrame.has_value(), "a recording without its end was read");
    int64_t last = 0;
    for (const tt::RecordedInput& e : rec.events) {
        Require(e.frame >= last, "frames go backwards in a read recording");
        last = e.frame;
        const std::string line = InputRecorder::FormatEvent(e);
        const std::optional<tt::RecordedInput> back = InputRecorder::ParseEvent(line);
        Require(back && SameEvent(*back, e), "an event does not read back as itself", line);
    }
    Require(last <= *rec.endFrame + 1, "an event lies past the end");
    Require(*rec.endFrame - last <= InputRecorder::kMaxTailFrames, "the end lies too far after the last event");

    tt::CommandLine options;
    (void)tt::TakeRecordedOptions(rec.options, options);
    if (options.level)
        Require(*options.level >= -1 && *options.level <= tt::PlayerProgress::kMaxLevel, "a level no record may hold");
    if (options.levels) Require(*options.levels >= 1, "fewer than one level to play");
    if (!rec.progress.empty()) {
        const tt::PlayerProgressReadResult r = tt::PlayerProgressHelper::ReadJson(rec.progress);
        Require(r.ok() || !r.reason.empty(), "a starting record refused without a reason");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tt::fuzz::ScratchFolder scratch;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    const std::optional<InputRecording> parsed = InputRecorder::Parse(text, &error);
    if (parsed) CheckRecording(*parsed);
    else
        Require(!error.empty() && error.find('\n') == std::string::npos && error.rfind("line ", 0) == 0,
                "a refusal that is not one line naming its line", error);

    // The replay reads the file as a stream; within its caps it must agree with the text.
    if (size <= InputRecorder::kMaxLineBytes) {
        const std::string file = scratch.Write("recording.jsonl", text);
        std::string fileError;
        const std::optional<InputRecording> streamed = InputRecorder::ReadFile(file, &fileError);
        Require(parsed.has_value() == streamed.has_value(), "the file and the text read differently",
                error + " | " + fileError);
        if (parsed) Require(SameRecording(*parsed, *streamed), "the file and the text give different recordings");
        else
            Require(error == fileError, "the file and the text are refused for different reasons",
                    error + " | " + fileError);
    }
    return 0;
}
