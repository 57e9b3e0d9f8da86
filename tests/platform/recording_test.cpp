// Recording and replaying injected input: the file format, the frame each event reaches, and a
// replay that ends in the state of its recording.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/input/recording.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// All four fields are compared with plain ==, positions included, so a coordinate that lost even
// its last bit on the way through the text counts as a different event.
bool SameEvent(const InputEvent& a, const InputEvent& b) {
    return a.type == b.type && a.position == b.position && a.pointerId == b.pointerId && a.key == b.key;
}

// What the game sees each frame, written down by a component.
struct Seen {
    // Counted by Time::frameCount(), so the first frame a fresh process runs is frame 1.
    int64_t frame;
    const char* what;
    glm::vec2 where;
    // The labels are wrapped in a std::string so that their text is compared; comparing the two
    // const char* would compare addresses, which need not match for equal literals.
    bool operator==(const Seen& o) const { return frame == o.frame && std::string(what) == o.what && where == o.where; }
};

class Observer : public Component {
public:
    std::vector<Seen> seen;
    void Update() override {
        // The position is read once per Update, so everything noted in one frame carries the same
        // pointer position. A key has none of its own and gets whatever the pointer events up to
        // that frame left behind.
        const glm::vec2 p(Input::mousePosition());
        if (Input::GetMouseButtonDown(0)) seen.push_back({Time::frameCount(), "down", p});
        if (Input::GetMouseButtonUp(0)) seen.push_back({Time::frameCount(), "up", p});
        if (Input::GetKeyDown(KeyCode::Escape)) seen.push_back({Time::frameCount(), "escape", p});
    }
};

// A player that injects from its Update at set frames, as the bot does.
class ScriptedPlayer : public Component {
public:
    struct At {
        int64_t frame;
        InputEvent event;
    };
    // Filled in after AddComponent has returned, so it must be set before the first frame that it
    // names.
    std::vector<At> plan;
    void Update() override {
        // The whole plan is scanned in every frame, so it needs no sorting, and entries that share
        // a frame are injected in the order they stand in.
        for (const At& a : plan)
            if (a.frame == Time::frameCount()) InputRecorder::Inject(a.event);
    }
};

// Moves its object by a step for every press and release, taken from where the pointer is and
// from the random generator, which it also draws from every frame: the state hash follows
// every event, its frame and the seed.
class Mover : public Component {
public:
    void Update() override {
        // Drawn before the button test so that the generator moves on in every frame, not just in
        // those with a click. The jitter of a click therefore depends on how many frames came
        // before it.
        const float jitter = Random::Range(0.0f, 1.0f);
        if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0)) {
            const glm::vec3 p = Input::mousePosition();
            const float frame = static_cast<float>(Time::frameCount());
            // The frame number is added to y so that the same click one frame later gives another
            // position. With the pointer at (100, 200) in frame 11 the step is (1.0, 2.11, jitter
            // / 100).
            transform()->set_position(transform()->position() + glm::vec3(p.x, p.y + frame, jitter) * 0.01f);
        }
    }
};

class RecordingTest : public ProcessTest {
protected:
    // Stops as soon as a quit is requested. A replay can thus be offered more frames than were
    // recorded, and the frame count afterwards tells where it really ended.
    static void Frames(int n) {
        for (int i = 0; i < n && !Application::quitRequested(); ++i) Engine::Frame(kFrame);
    }
    std::string File(const char* name) const { return dir_.path() + "/" + name; }
    // Returns a value, so it can use only EXPECT, as ASSERT needs a void function. On a parse
    // error the test is marked failed and goes on with an empty recording rather than
    // dereferencing an empty optional.
    static InputRecording ReadBack(const std::string& path) {
        std::string text;
        EXPECT_TRUE(FileIo::ReadWholeFile(path, text));
        std::string error;
        std::optional<InputRecording> rec = InputRecorder::Parse(text, &error);
        EXPECT_TRUE(rec.has_value()) << error;
        return rec ? *rec : InputRecording{};
    }
    const TempFolder dir_;  // the recordings
};

// ---- the file format ---------------------------------------------------------------------------

TEST_F(RecordingTest, EveryEventKindSurvivesTheFileExactly) {
    // The coordinates are picked to strain the number format: 0.1, 1/3 and 7e-6 have no exact
    // binary form and need enough digits to come back bit for bit, 3.0e9 does not fit a 32-bit
    // int, and one is negative. Pointer ids 1 and 2 show that the id is written too.
    const RecordedInput cases[] = {
        {1, InputEvent::Down({540.0f, 960.0f})},        {2, InputEvent::Move({0.1f, 1919.9999f})},
        {3, InputEvent::Up({1.0f / 3.0f, 7.0e-6f}, 2)}, {4, InputEvent::Move({-12.5f, 3.0e9f}, 1)},
        {7, InputEvent::KeyDown(KeyCode::Escape)},      {7, InputEvent::KeyUp(KeyCode::F12)},
    };
    for (const RecordedInput& c : cases) {
        const std::string line = InputRecorder::FormatEvent(c);
        SCOPED_TRACE(line);
        const std::optional<RecordedInput> back = InputRecorder::ParseEvent(line);
        // Has to be an ASSERT, as the lines below dereference the optional.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->frame, c.frame);
        EXPECT_TRUE(SameEvent(back->event, c.event));
    }
}

TEST_F(RecordingTest, FilesThatAreNotRecordingsNameTheirLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "line 0: no {\"seed\":N} line"},
        {"no seed", "{\"frame\":1,\"type\":\"down\",\"x\":1,\"y\":2}\n", "line 1: the first line must be {\"seed\":N}"},
        {"negative seed", "{\"seed\":-3}\n", "line 1: the first line must be {\"seed\":N}"},
        {"unknown type", "{\"seed\":1}\n{\"frame\":1,\"type\":\"wiggle\",\"x\":1,\"y\":2}\n",
         "line 2: not an input event"},
        {"pointer without y", "{\"seed\":1}\n\n{\"frame\":1,\"type\":\"up\",\"x\":1}\n", "line 3: not an input event"},
        {"unknown key", "{\"seed\":1}\n{\"frame\":1,\"type\":\"key_down\",\"key\":\"Pause\"}\n",
         "line 2: not an input event"},
        {"not json", "{\"seed\":1}\nframe 1 down\n", "line 2: not an input event"},
        {"frame goes back",
         "{\"seed\":1}\n{\"frame\":5,\"type\":\"down\",\"x\":1,\"y\":2}\n{\"frame\":4,\"type\":\"up\",\"x\":1,\"y\":2}"
         "\n",
         "line 3: frame goes backwards"},
        {"after the end", "{\"seed\":1}\n{\"end\":3}\n{\"frame\":5,\"type\":\"down\",\"x\":1,\"y\":2}\n",
         "line 3: text after the end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(InputRecorder::Parse(c.text, &error).has_value());
        // The whole message is compared, so a change to its wording in the parser has to be made
        // here as well.
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(RecordingTest, HeaderKeepsTheSeedFirstAndTheOptions) {
    const std::string path = File("header.jsonl");
    // The seed is the largest 64-bit value, 2^64 - 1. A double would round it to 2^64, so this
    // passes only if the number is written and read as an integer all the way.
    ASSERT_TRUE(InputRecorder::StartRecording(path, 18446744073709551615ull, {{"bot", "greedy"}, {"level", "3"}}));
    InputRecorder::StopRecording();
    std::string text;
    ASSERT_TRUE(FileIo::ReadWholeFile(path, text));
    // No frame ran between start and stop, so the end line holds frame 0. The exact bytes pin the
    // seed as the first key, which the parser demands of the first line.
    EXPECT_EQ(text, "{\"seed\":18446744073709551615,\"bot\":\"greedy\",\"level\":\"3\"}\n{\"end\":0}\n");
    const InputRecording rec = ReadBack(path);
    EXPECT_EQ(rec.seed, 18446744073709551615ull);
    EXPECT_EQ(rec.options.at("bot"), "greedy");
    EXPECT_EQ(rec.endFrame, 0);
}

// The starting record and stats ride in the header as JSON objects; the stats may make it far
// longer than an event line may be, and the streamed reader takes it.
TEST_F(RecordingTest, HeaderCarriesTheStartingRecordAndStatsOfAnySize) {
    const std::string path = File("records.jsonl");
    const std::string progress = R"({"Level":4})";
    // Two raw literals around the padding give one object, {"levels":[],"pad":"xxx..."}, a little
    // over 100000 bytes long.
    const std::string stats = R"({"levels":[],"pad":")" + std::string(100000, 'x') + R"("})";
    // Keeps the test meaningful: if the limit for a line were raised above this size, the header
    // would no longer prove that it is exempt.
    ASSERT_GT(stats.size(), InputRecorder::kMaxLineBytes);
    ASSERT_TRUE(InputRecorder::StartRecording(path, 5, {}, progress, stats));
    InputRecorder::StopRecording();
    const InputRecording rec = ReadBack(path);
    // Both objects are compared as text, so their bytes, not just their meaning, have to survive
    // the file.
    EXPECT_EQ(rec.progress, progress);
    EXPECT_EQ(rec.stats, stats);

    std::string error;
    EXPECT_FALSE(InputRecorder::Parse("{\"seed\":1,\"stats\":[]}\n{\"end\":0}\n", &error));
    EXPECT_EQ(error, "line 1: the header's \"stats\" must be a JSON object");
    // One byte over the limit, and nothing but spaces. A short blank line is skipped, as "pointer
    // without y" shows, so only the length can be what refuses this one.
    EXPECT_FALSE(
        InputRecorder::Parse("{\"seed\":1}\n" + std::string(InputRecorder::kMaxLineBytes + 1, ' ') + "\n", &error));
    EXPECT_EQ(error, "line 2: the line is longer than 16384 bytes");
}

TEST_F(RecordingTest, UnwritableFileIsRefusedWithALogLine) {
    LogCapture log;
    EXPECT_FALSE(InputRecorder::StartRecording(dir_.path() + "/missing/dir/rec.jsonl", 1));
    EXPECT_FALSE(InputRecorder::isRecording());
    EXPECT_TRUE(log.Contains("Input recording: cannot open " + dir_.path() + "/missing/dir/rec.jsonl"));
    // Replaying from a path gives an optional, which is empty when the file cannot be read; the
    // overload that takes a parsed recording is used further down.
    EXPECT_FALSE(InputRecorder::StartReplay(dir_.path() + "/nothing.jsonl").has_value());
}

// ---- frames --------------------------------------------------------------------------------

// Injected between frames or from a component's Update, an event is first seen by the next
// frame; the file says so, and the replay makes the game see it in that frame again.
TEST_F(RecordingTest, ReplayedEventsReachTheSameFramesAsRecorded) {
    const std::string path = File("frames.jsonl");
    ASSERT_TRUE(InputRecorder::StartRecording(path, 7));
    Observer* seen = GameObject::CreateLive("Observer")->AddComponent<Observer>();
    auto* player = GameObject::CreateLive("Player")->AddComponent<ScriptedPlayer>();
    // Each frame here is the one whose Update injects the event; the game sees it in the next
    // frame at the earliest.
    player->plan = {
        {3, InputEvent::Down({10, 10})},
        {5, InputEvent::Up({20, 20})},
        // A tap in one go: the queue holds the release back by one frame.
        {8, InputEvent::Down({30, 30})},
        {8, InputEvent::Up({40, 40})},
        {9, InputEvent::KeyDown(KeyCode::Escape)},
        // In the last frame: written for a frame the run never reaches.
        {12, InputEvent::Down({50, 50})},
    };
    InputRecorder::Inject(InputEvent::Down({1, 1}));  // before the first frame
    Frames(1);
    InputRecorder::Inject(InputEvent::Up({2, 2}));  // between frames 1 and 2
    Frames(11);
    InputRecorder::StopRecording();
    const std::vector<Seen> recorded = seen->seen;
    // The press injected in frame 3 is seen in 4, and the release from frame 5 in 6. Of the tap
    // injected in frame 8 the press is seen in 9 and the held-back release in 10, together with
    // the escape from frame 9, which therefore carries the release's position.
    const std::vector<Seen> expected = {{1, "down", {1, 1}},     {2, "up", {2, 2}},     {4, "down", {10, 10}},
                                        {6, "up", {20, 20}},     {9, "down", {30, 30}}, {10, "up", {40, 40}},
                                        {10, "escape", {40, 40}}};
    EXPECT_EQ(recorded, expected);

    const InputRecording rec = ReadBack(path);
    std::vector<int64_t> frames;
    for (const RecordedInput& r : rec.events) frames.push_back(r.frame);
    // The file names the first frame after the injection, not the frame of delivery: both halves
    // of the tap say 9 though the release was seen in 10. The replay feeds both for frame 9 and
    // lets the queue hold the release back again. The last press says 13, beyond the end frame of
    // 12.
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 4, 6, 9, 9, 10, 13}));
    EXPECT_EQ(rec.endFrame, 12);

    const auto plan = player->plan;  // the player goes with the reset
    // Destroys the objects, so `seen` and `player` dangle until they are set anew, and takes the
    // frame count back to 0, which lets the same expected frames serve again.
    Engine::ResetForTesting();
    InputRecorder::StartReplay(rec);
    seen = GameObject::CreateLive("Observer")->AddComponent<Observer>();
    // The player returns with its full plan on purpose. If its injections got through, every event
    // would arrive twice and the list of seen events would differ.
    GameObject::CreateLive("Player")->AddComponent<ScriptedPlayer>()->plan = plan;
    Frames(20);
    EXPECT_EQ(seen->seen, expected) << "the player's own events were dropped; the recording drove it";
    EXPECT_EQ(Time::frameCount(), 12) << "the replay asked to stop at the recorded end";
    EXPECT_EQ(InputRecorder::pendingReplayEvents(), 0u);
    EXPECT_EQ(Input::pendingEventCount(), 1u) << "the last press waits in the queue, as it did when recorded";
}

TEST_F(RecordingTest, ReplayStartedLaterCountsFramesFromItsOwnStart) {
    InputRecording rec;
    // The first recorded frame is the first one after StartReplay. With 10 frames already run,
    // events for frames 1 and 3 are seen in 11 and 13.
    rec.events = {{1, InputEvent::Down({5, 5})}, {3, InputEvent::Up({5, 5})}};
    Observer* seen = GameObject::CreateLive("Observer")->AddComponent<Observer>();
    Frames(10);
    InputRecorder::StartReplay(rec);
    Frames(5);
    const std::vector<Seen> expected = {{11, "down", {5, 5}}, {13, "up", {5, 5}}};
    EXPECT_EQ(seen->seen, expected);
    EXPECT_FALSE(Application::quitRequested()) << "a recording without an end line does not stop the run";
}

// ---- whole runs ------------------------------------------------------------------------------

class RecordingRunTest : public RecordingTest {
protected:
    static constexpr uint64_t kSeed = 99;
    static constexpr int kRunFrames = 240;

    // The scene must be built in the same order for a recording and its replay: the three movers
    // share one random generator, so the order in which they draw decides which number each of
    // them gets.
    static void BuildScene(const std::vector<ScriptedPlayer::At>& plan) {
        for (int i = 0; i < 3; ++i) GameObject::CreateLive("Mover" + std::to_string(i))->AddComponent<Mover>();
        GameObject::CreateLive("Player")->AddComponent<ScriptedPlayer>()->plan = plan;
    }
    // Ten taps, one every 20 frames, three events each. The first presses at (100, 200) and moves
    // to (101, 100) in frame 10, then releases at (103, 33.3) in frame 13. The last release falls
    // in frame 193, well inside the 240 frames of the run.
    static std::vector<ScriptedPlayer::At> Plan() {
        std::vector<ScriptedPlayer::At> plan;
        for (int i = 0; i < 10; ++i) {
            const float x = 100.0f + 37.5f * static_cast<float>(i);
            plan.push_back({10 + 20 * i, InputEvent::Down({x, 2.0f * x})});
            plan.push_back({10 + 20 * i, InputEvent::Move({x + 1.0f, x})});
            plan.push_back({13 + 20 * i, InputEvent::Up({x + 3.0f, x / 3.0f})});
        }
        return plan;
    }
    // The seed goes both into the generator and into the file, and has to be set before the first
    // frame, in which the movers draw. The hash is taken after exactly kRunFrames frames.
    uint64_t Record(const std::string& path) {
        Random::InitState(kSeed);
        EXPECT_TRUE(InputRecorder::StartRecording(path, kSeed));
        BuildScene(Plan());
        Frames(kRunFrames);
        InputRecorder::StopRecording();
        return Engine::StateHash();
    }
    // Repeats the steps of Record from a clean engine, but takes the seed from the recording, so
    // that an edited seed has its effect.
    uint64_t Replay(const InputRecording& rec) {
        Engine::ResetForTesting();
        Random::InitState(rec.seed);
        InputRecorder::StartReplay(rec);
        BuildScene(Plan());
        // Ten frames more than were recorded: a replay that failed to stop at its end frame would
        // finish at frame 250 and be caught by the frame count.
        Frames(kRunFrames + 10);
        return Engine::StateHash();
    }
};

TEST_F(RecordingRunTest, ReplayEndsWithTheRecordedStateHash) {
    const std::string path = File("run.jsonl");
    const uint64_t recorded = Record(path);
    InputRecording rec = ReadBack(path);
    EXPECT_EQ(rec.events.size(), 30u);

    struct Case {
        const char* name;
        bool same;
        void (*edit)(InputRecording&);
    };
    // Each edit is the smallest of its kind. Events come in threes, so index 10 is the move of the
    // fourth tap, which goes from frame 71 to 72 and stays ahead of its release in 74, and index
    // 14 is the release of the fifth tap, whose shift of 0.5 moves each object by only 0.005.
    const Case cases[] = {
        {"as recorded", true, [](InputRecording&) {}},
        {"other seed", false, [](InputRecording& r) { r.seed += 1; }},
        {"one event a frame late", false, [](InputRecording& r) { r.events[10].frame += 1; }},
        {"one release elsewhere", false, [](InputRecording& r) { r.events[14].event.position.x += 0.5f; }},
        {"last release missing", false, [](InputRecording& r) { r.events.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the edits do not add up.
        InputRecording edited = rec;
        c.edit(edited);
        const uint64_t replayed = Replay(edited);
        EXPECT_EQ(replayed == recorded, c.same);
        // Holds for the edited recordings too, as no edit touches endFrame.
        EXPECT_EQ(Time::frameCount(), kRunFrames);
    }
}

TEST_F(RecordingRunTest, LiveInputIsIgnoredDuringAReplay) {
    const std::string path = File("run.jsonl");
    const uint64_t recorded = Record(path);
    const InputRecording rec = ReadBack(path);
    Engine::ResetForTesting();
    Random::InitState(rec.seed);
    InputRecorder::StartReplay(rec);
    BuildScene(Plan());
    Frames(50);
    // Comes between frames 50 and 51. If it got through, the movers would step from (3, 3) and the
    // hash would differ.
    InputRecorder::Inject(InputEvent::Down({3, 3}));  // a window click in the middle of it
    Frames(kRunFrames);
    EXPECT_EQ(Engine::StateHash(), recorded);
}

}  // namespace
}  // namespace tt
