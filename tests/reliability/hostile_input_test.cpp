// The game attacked from outside, as a player's machine, a script or another user can: saves,
// recordings and content that no play makes, files that are not what their names say (links,
// FIFOs, devices, sparse giants, files the game may not open), a second process and signals.
// Each row is one attack against build/towertide: what is planted, the command line, and what
// must come out: the exit status, the one line that says what happened, and the files left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/encryptor.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The user the attacks that need a file the game may not open run as, when the tests run as
// root (who may open anything): nobody.
constexpr uid_t kNobody = 65534;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// One attack's own folder: the run's working folder, its data folder and, when a row edits
// the shipped data, its content copy.
struct Scene {
    fs::path root;
    fs::path data() const { return root / "data"; }
    fs::path content() const { return root / "content"; }
    fs::path save() const { return data() / "kwpp"; }

    // The save file holding `record` as the game writes it (Base64 of the JSON).
    void PlantSave(const std::string& record) const { WriteText(save(), tt::Encryptor::EncryptBase64(record)); }
    // The record in the save file, or null when there is no readable one.
    json SaveRecord() const {
        const std::string text = tt::Encryptor::DecryptBase64(ReadText(save()));
        return json::parse(text, nullptr, false);
    }
    // The names in the data folder that start with `prefix`.
    std::vector<std::string> DataNames(const std::string& prefix = "") const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data(), ec)) {
            const std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A copy of the shipped content with one JSON file changed.
    void EditContent(const std::string& file, const std::function<void(json&)>& edit) const {
        if (!fs::exists(content()))
            fs::copy(fs::path(TT_SOURCE_DIR) / "content", content(), fs::copy_options::recursive);
        json j = json::parse(ReadText(content() / file));
        edit(j);
        WriteText(content() / file, j.dump(2));
    }
};

// How an attack starts the game.
struct Launch {
    std::vector<std::string> args = {};  // "{data}", "{root}" and "{content}" stand for the scene's folders
    bool unprivileged = false;           // as a user who may not open what mode 000 forbids
    // In the parent once the child exists and before it runs the game (its pid is the game's).
    std::function<void(const Scene&, pid_t)> beforeStart = {};
    // In the parent while the game runs.
    std::function<void(const Scene&, pid_t)> whileRunning = {};
};

struct Outcome {
    int status = -1;  // exit status; -1 when a signal ended it
    int signal = 0;   // the signal that ended it, or 0
    bool timedOut = false;
    std::string out, err;
};

std::string Expand(std::string arg, const Scene& s) {
    const std::pair<const char*, fs::path> names[] = {
        {"{data}", s.data()}, {"{root}", s.root}, {"{content}", s.content()}};
    for (const auto& [name, path] : names)
        for (size_t at = arg.find(name); at != std::string::npos; at = arg.find(name))
            arg.replace(at, std::string(name).size(), path.string());
    return arg;
}

void GiveToNobody(const fs::path& root) {
    if (::geteuid() != 0) return;
    ::lchown(root.c_str(), kNobody, kNobody);
    for (const auto& e : fs::recursive_directory_iterator(root)) ::lchown(e.path().c_str(), kNobody, kNobody);
}

// Runs the game as `launch` says, in `scene.root`, and waits for it (a minute at most).
Outcome RunGame(const Scene& scene, const Launch& launch) {
    std::vector<std::string> args{TT_BINARY};
    for (const std::string& a : launch.args) args.push_back(Expand(a, scene));
    if (launch.unprivileged) GiveToNobody(scene.root);
    const fs::path outFile = scene.root / ".stdout", errFile = scene.root / ".stderr";
    int go[2];
    if (::pipe(go) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(126);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(scene.root.c_str()) != 0) ::_exit(126);
        if (launch.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        ::_exit(127);
    }
    ::close(go[0]);
    if (launch.beforeStart) launch.beforeStart(scene, pid);
    const char start = 1;
    (void)::write(go[1], &start, 1);
    ::close(go[1]);
    if (launch.whileRunning) launch.whileRunning(scene, pid);
    Outcome o;
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            o.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    o.out = ReadText(outFile);
    o.err = ReadText(errFile);
    return o;
}

// One attack: what is planted, how the game is started, what must come out.
struct Attack {
    std::string name;
    std::function<void(const Scene&)> plant;  // may be empty
    Launch launch;
    int status;                                                // the exit status
    std::vector<std::string> says;                             // each must stand in standard error
    std::function<void(const Scene&, const Outcome&)> leaves;  // the files afterwards; may be empty
};

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(base_.c_str(), 0755);  // the unprivileged runs must reach their folders
    }
    // What the attacks locked (mode 000 files, read-only folders) opens again, so that the
    // folder can go.
    void TearDown() override {
        for (const auto& e : fs::recursive_directory_iterator(base_, fs::directory_options::skip_permission_denied))
            if (!e.is_symlink()) ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
    }

    Scene NewScene(const std::string& name) {
        std::string safe = name;
        std::replace_if(
            safe.begin(), safe.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
        Scene s{base_ / (std::to_string(++scenes_) + "-" + safe.substr(0, 40))};
        fs::create_directories(s.root);
        return s;
    }

    // Plays every attack of a table in a scene of its own.
    void Play(const std::vector<Attack>& attacks) {
        for (const Attack& a : attacks) {
            SCOPED_TRACE(a.name);
            const Scene scene = NewScene(a.name);
            if (a.plant) a.plant(scene);
            const Outcome o = RunGame(scene, a.launch);
            ASSERT_FALSE(o.timedOut) << "still running after a minute\n" << o.err.substr(0, 2000);
            EXPECT_EQ(o.signal, 0) << o.err.substr(0, 2000);
            EXPECT_EQ(o.status, a.status) << o.err.substr(0, 2000);
            for (const std::string& line : a.says)
                EXPECT_NE(o.err.find(line), std::string::npos) << o.err.substr(0, 2000);
            // A sanitizer report, a crash or an escaped exception is never an answer.
            for (const char* report : {"Sanitizer", "runtime error", "terminate called", "Segmentation"})
                EXPECT_EQ(o.err.find(report), std::string::npos) << o.err.substr(0, 4000);
            // A refusal is one line of its own, and nothing reaches standard output.
            EXPECT_LE(Count(o.err, "towertide: "), 1u) << o.err;
            if (a.status == 2) {
                EXPECT_TRUE(o.out.empty()) << o.out;
            }
            if (a.leaves) a.leaves(scene, o);
        }
    }

    // A recording made by the game itself at `level`, with `extra` options, into `file`.
    static void Record(const Scene& s, const fs::path& file, const std::vector<std::string>& extra) {
        Launch l{{"--headless", "--bot", "--levels", "1", "--seed", "5", "--record", file.string(), "--data-dir",
                  (s.root / "recorder").string()}};
        l.args.insert(l.args.end(), extra.begin(), extra.end());
        const Outcome o = RunGame(s, l);
        ASSERT_EQ(o.status, 0) << o.err;
    }

    const tt::TempFolder folder_{"tt-hostile"};
    const fs::path base_ = folder_.path();
    int scenes_ = 0;
};

// The options of a headless run that ends by itself, on the scene's data folder.
std::vector<std::string> Headless(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--frames", "30", "--data-dir", "{data}"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The bot plays level index 0 to its end: the level's reports reach analytics.jsonl.
std::vector<std::string> OneBotLevel(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--bot",  "--level", "0",          "--levels",
                                  "1",          "--seed", "1",       "--data-dir", "{data}"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The save was moved aside whole and a new record started in its place.
auto KeptAsideAndStartedAfresh(const std::string& record) {
    return [record](const Scene& s, const Outcome&) {
        const std::vector<std::string> aside = s.DataNames("kwpp.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(tt::Encryptor::DecryptBase64(ReadText(s.data() / aside[0])), record);
        EXPECT_EQ(s.SaveRecord()["Level"], -1);
        EXPECT_EQ(s.SaveRecord()["coins"], 0);
    };
}

// ---- crashes and lost progress --------------------------------------------------------------

TEST_F(HostileInputTest, SavesNoPlayCanMakeAreKeptAsideAndTheGameStartsOnANewRecord) {
    auto bad = [](std::string record, std::string says) {
        return Attack{record,       [record](const Scene& s) { s.PlantSave(record); },
                      {Headless()}, 0,
                      {says},       KeptAsideAndStartedAfresh(record)};
    };
    Play({
        bad(R"({"Level":-5})", R"("Level" must be from -1 to 1000000, got -5)"),
        bad(R"({"Level":-2})", R"("Level" must be from -1 to 1000000, got -2)"),
        bad(R"({"Level":2147483647})", R"("Level" must be from -1 to 1000000, got 2147483647)"),
        bad(R"({"coins":-1})", R"("coins" must be from 0)"),
        bad(R"({"Level":0,"CastleHpUpgradeLevel":2147483647})", R"("CastleHpUpgradeLevel" must be from 0 to 1000000)"),
        bad(R"({"Level":0,"coins":1000,"CastleHpUpgradeLevel":-1000000})", R"("CastleHpUpgradeLevel" must be from 0)"),
        bad(R"({"UnitSpeedUpgradeLevel":-1})", R"("UnitSpeedUpgradeLevel" must be from 0)"),
        bad(R"({"appQuitTime":-1})", R"("appQuitTime" must be from 0)"),
        // Far above any record: refused before it is read.
        {"a 200 MB sparse save",
         [](const Scene& s) {
             fs::create_directories(s.data());
             std::ofstream(s.save());
             fs::resize_file(s.save(), 200u << 20);
         },
         {Headless()},
         0,
         {"it holds 209715200 bytes, more than the 1048576 such a file may hold"},
         [](const Scene& s, const Outcome&) {
             const std::vector<std::string> aside = s.DataNames("kwpp.unreadable-");
             ASSERT_EQ(aside.size(), 1u);
             EXPECT_EQ(fs::file_size(s.data() / aside[0]), 200u << 20);
             EXPECT_EQ(s.SaveRecord()["Level"], -1);
         }},
    });
}

TEST_F(HostileInputTest, ALevelOptionNeverCostsTheSaveAndAReplayNeverTouchesIt) {
    const std::string earned = R"({"Level":9,"coins":5000,"CastleHpUpgradeLevel":7})";
    const auto recordingAt = [this](std::vector<std::string> extra) {
        return [this, extra](const Scene& s) { Record(s, s.root / "run.jsonl", extra); };
    };
    const auto plantEarned = [earned](const Scene& s) { s.PlantSave(earned); };
    Play({
        {"--level 3 on a folder holding a save keeps that save aside",
         plantEarned,
         {Headless({"--level", "3"})},
         0,
         {"was kept as", "before starting a fresh record at level 3"},
         [earned](const Scene& s, const Outcome&) {
             const std::vector<std::string> aside = s.DataNames("kwpp.before-level-");
             ASSERT_EQ(aside.size(), 1u);
             EXPECT_EQ(tt::Encryptor::DecryptBase64(ReadText(s.data() / aside[0])), earned);
             EXPECT_EQ(s.SaveRecord()["Level"], 3);
         }},
        {"a replay of a --level 3 recording on a folder holding Level 9, 5,000 coins and castle 7",
         [&](const Scene& s) {
             recordingAt({"--level", "3"})(s);
             plantEarned(s);
         },
         {{"--headless", "--replay", "run.jsonl", "--data-dir", "{data}"}},
         0,
         {},
         [earned](const Scene& s, const Outcome&) {
             EXPECT_EQ(s.DataNames(), std::vector<std::string>{"kwpp"}) << "nothing kept aside, nothing added";
             EXPECT_EQ(tt::Encryptor::DecryptBase64(ReadText(s.save())), earned);
         }},
        {"a recording that holds no starting record (and no --level)",
         [](const Scene& s) {
             WriteText(s.root / "run.jsonl", "{\"seed\":1,\"bot\":\"greedy\",\"levels\":\"1\"}\n{\"end\":10}\n");
         },
         {{"--headless", "--replay", "run.jsonl", "--data-dir", "{data}"}},
         2,
         {"towertide: cannot replay run.jsonl: it holds no starting progress record"},
         [](const Scene& s, const Outcome&) { EXPECT_FALSE(fs::exists(s.save())); }},
        {"a recording whose starting record no play can make",
         [](const Scene& s) {
             WriteText(s.root / "run.jsonl", "{\"seed\":1,\"progress\":{\"Level\":-5}}\n{\"end\":10}\n");
         },
         {{"--headless", "--replay", "run.jsonl", "--data-dir", "{data}"}},
         2,
         {"its starting progress record is not valid", R"("Level" must be from -1 to 1000000, got -5)"},
         [](const Scene& s, const Outcome&) { EXPECT_FALSE(fs::exists(s.save())); }},
    });
}

// A replay plays from the record its recording holds: the same hash on an empty folder and on
// one holding other progress, which it leaves byte for byte.
TEST_F(HostileInputTest, AReplayEndsWithItsRecordingsHashOnAnyDataFolder) {
    const Scene s = NewScene("replay-anywhere");
    s.PlantSave(R"({"Level":4,"coins":250})");
    const Outcome recorded = RunGame(
        s, {{"--headless", "--bot", "--levels", "1", "--seed", "3", "--record", "run.jsonl", "--data-dir", "{data}"}});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string hash = json::parse(recorded.out.substr(recorded.out.rfind("{\"event\":\"exit\"")))["state_hash"];
    const struct {
        const char* name;
        std::string save;  // empty: no save at all
    } folders[] = {{"an empty folder", ""},
                   {"the progress it started from", R"({"Level":4,"coins":250})"},
                   {"other progress", R"({"Level":9,"coins":5000,"CastleHpUpgradeLevel":7})"}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        const fs::path data = s.root / ("replay-" + std::to_string(&f - folders));
        if (!f.save.empty()) WriteText(data / "kwpp", tt::Encryptor::EncryptBase64(f.save));
        const Outcome o = RunGame(s, {{"--headless", "--replay", "run.jsonl", "--data-dir", data.string()}});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(json::parse(o.out.substr(o.out.rfind("{\"event\":\"exit\"")))["state_hash"], hash);
        if (f.save.empty()) {
            EXPECT_FALSE(fs::exists(data / "kwpp")) << "a replay writes no save";
        } else {
            EXPECT_EQ(tt::Encryptor::DecryptBase64(ReadText(data / "kwpp")), f.save);
        }
    }
}

TEST_F(HostileInputTest, RecordingsAreCheckedAsTheCommandLineIsAndMustBeWhole) {
    const auto recording = [](std::string text) {
        return [text](const Scene& s) { WriteText(s.root / "run.jsonl", text); };
    };
    const auto refused = [&](std::string name, std::string text, std::string says) {
        return Attack{name,
                      recording(text),
                      {{"--headless", "--replay", "run.jsonl", "--data-dir", "{data}"}},
                      2,
                      {"towertide: cannot replay run.jsonl: ", says},
                      [](const Scene& s, const Outcome&) { EXPECT_FALSE(fs::exists(s.save())); }};
    };
    const std::string end = "{\"end\":10}\n";
    Play({
        refused("levels abc", "{\"seed\":1,\"levels\":\"abc\"}\n" + end, "--levels needs a whole number (1 or more)"),
        refused("levels 99999999999", "{\"seed\":1,\"levels\":\"99999999999\"}\n" + end,
                "--levels needs a whole number (1 or more)"),
        refused("level -5", "{\"seed\":1,\"level\":\"-5\"}\n" + end, "--level needs a level index (-1 or more)"),
        refused("level 99999999999", "{\"seed\":1,\"level\":\"99999999999\"}\n" + end,
                "--level needs a level index (at most 1000000)"),
        refused("bot evil", "{\"seed\":1,\"bot\":\"evil\"}\n" + end, "--bot takes greedy or idle, not 'evil'"),
        refused("input-type bogus", "{\"seed\":1,\"input-type\":\"bogus\"}\n" + end,
                "--input-type takes circle, all, hold or release"),
        refused("game-type bogus", "{\"seed\":1,\"game-type\":\"bogus\"}\n" + end,
                "--game-type takes classic or crossing"),
        // Cut at a line boundary: without its end line it would replay to another state, and
        // with no bot to end it, for ever.
        refused("no end line",
                "{\"seed\":1,\"level\":\"0\"}\n{\"frame\":5,\"id\":0,\"type\":\"down\",\"x\":1.0,\"y\":2.0}\n",
                "line 2: no end line: the recording is incomplete"),
        refused("no end line and nothing else", "{\"seed\":1,\"level\":\"0\"}\n",
                "line 1: no end line: the recording is incomplete"),
        refused("an event after the end",
                "{\"seed\":1,\"level\":\"0\"}\n{\"frame\":50,\"type\":\"down\",\"x\":1,\"y\":2}\n" + end,
                "line 3: an event at frame 50 lies beyond the end (frame 10)"),
        refused("a frame below zero",
                "{\"seed\":1,\"level\":\"0\"}\n{\"frame\":-3,\"type\":\"down\",\"x\":1,\"y\":2}\n" + end,
                "line 2: not an input event"),
        refused("a coordinate beyond any float",
                "{\"seed\":1,\"level\":\"0\"}\n{\"frame\":3,\"type\":\"up\",\"x\":1e300,\"y\":2}\n" + end,
                "line 2: not an input event"),
        refused("an id beyond int",
                "{\"seed\":1,\"level\":\"0\"}\n{\"frame\":3,\"type\":\"up\",\"x\":1,\"y\":2,\"id\":1e12}\n" + end,
                "line 2: not an input event"),
        refused("a progress that is not an object", "{\"seed\":1,\"progress\":\"kwpp\"}\n" + end,
                "line 1: the header's \"progress\" must be a JSON object"),
        refused("a line of 20,000 bytes", "{\"seed\":1}\n" + std::string(20000, 'a') + "\n",
                "line 2: the line is longer than 16384 bytes"),
        {"a 1 GB sparse recording",
         [](const Scene& s) {
             std::ofstream(s.root / "run.jsonl");
             fs::resize_file(s.root / "run.jsonl", 1u << 30);
         },
         {{"--headless", "--replay", "run.jsonl", "--data-dir", "{data}"}},
         2,
         {"it holds 1073741824 bytes, more than the 67108864 such a file may hold"},
         {}},
        // An end far past the last event is capped: the replay cannot be made endless.
        {"an end at frame 9,000,000,000",
         recording("{\"seed\":1,\"level\":\"0\"}\n{\"end\":9000000000}\n"),
         {{"--headless", "--replay", "run.jsonl", "--frames", "5", "--data-dir", "{data}"}},
         0,
         {"the end (frame 9000000000) lies more than 216000 frames after the last event (frame 0); the replay stops "
          "at frame 216000"},
         {}},
    });
}

// ---- content that passes its checks no more -------------------------------------------------

TEST_F(HostileInputTest, ContentOutsideItsBoundsStopsTheStartWithOneLine) {
    const auto content = [](std::string file, std::function<void(json&)> edit) {
        return [file, edit](const Scene& s) { s.EditContent(file, edit); };
    };
    const auto refused = [](std::string name, std::function<void(const Scene&)> plant, std::string says) {
        return Attack{name, plant,  {Headless({"--content", "{content}"})},
                      2,    {says}, [](const Scene& s, const Outcome&) { EXPECT_FALSE(fs::exists(s.save())); }};
    };
    const std::string gameplay = "_Configuration/GameplayConfiguration.json";
    const std::string upgrades = "_Configuration/UpgradeConfiguration.json";
    Play({
        refused("CastleBaseHP 2^31-1", content(gameplay, [](json& j) { j["CastleBaseHP"] = 2147483647; }),
                "GameplayConfiguration.json: CastleBaseHP: must be at most 1000000, got 2147483647"),
        refused("CastleHpPerLevel 2^31-1", content(upgrades, [](json& j) { j["CastleHpPerLevel"] = 2147483647; }),
                "UpgradeConfiguration.json: CastleHpPerLevel: must be at most 1000, got 2147483647"),
        refused("a price growing by 1e30 a level", content(upgrades, [](json& j) { j["UnitSpeedPriceMult"] = 1e30; }),
                "UnitSpeedPriceMult: must be at most 1000, got 1e+30"),
        refused("an upgrade cap past any record",
                content(upgrades, [](json& j) { j["MaxNumberOfArrowDamageUpgrades"] = 2000000; }),
                "MaxNumberOfArrowDamageUpgrades: must be at most 1000000, got 2000000"),
        refused("2^31-1 coins for the last enemy",
                content(gameplay, [](json& j) { j["LastEnemyAdditionalCoins"] = 2147483647; }),
                "LastEnemyAdditionalCoins: must be at most 10000"),
        refused("a wave of 1,000,000 enemies",
                content("waves/Wave_Basic_Small.json", [](json& j) { j["NumberOfEnemies"] = 1000000; }),
                "Wave_Basic_Small.json: NumberOfEnemies: must be at most 10000, got 1000000"),
        refused("an enemy gap of 3e38 s",
                content("waves/Wave_Basic_Small.json", [](json& j) { j["EnemyDelay"] = 3e38; }),
                "Wave_Basic_Small.json: EnemyDelay: must be at most 600, got 3e+38"),
        refused("a wave warning of 3e38 s",
                content("waves/Wave_Basic_Small.json", [](json& j) { j["WaveDelay"] = 3e38; }),
                "Wave_Basic_Small.json: WaveDelay: must be at most 600, got 3e+38"),
        refused("a castle of 2^31-1 soldiers",
                content("levels/Level01.json",
                        [](json& j) {
                            j["castle"]["startUnits"] = 2147483647;
                            j["castle"]["maxUnits"] = 2147483647;
                        }),
                "Level01.json: castle.maxUnits: must be at most 10000, got 2147483647"),
        // Names become file names in their folder: one that leads out of it is refused.
        refused("a wave named ../../../../etc/passwd",
                content("levels/Level01.json", [](json& j) { j["waves"][0]["wave"] = "../../../../etc/passwd"; }),
                "Level01.json: waves[0].wave: must be a plain name (no path separator, no \"..\"), got "
                "\"../../../../etc/passwd\""),
        refused(
            "a boss wave in another folder",
            content("_Configuration/AssetsConfiguration.json", [](json& j) { j["BossWave"] = "../levels/Level01"; }),
            "AssetsConfiguration.json: BossWave: must be a plain name"),
        refused("a level in another folder",
                content("_Configuration/LevelsConfiguration.json",
                        [](json& j) { j["AllLevels"][0] = "../waves/BossWave"; }),
                "LevelsConfiguration.json: AllLevels[0]: must be a plain name"),
        refused(
            "a 1 GB sparse level file",
            [](const Scene& s) {
                s.EditContent("levels/Level01.json", [](json&) {});
                fs::resize_file(s.content() / "levels/Level01.json", 1u << 30);
            },
            "Level01.json: cannot read: it holds 1073741824 bytes, more than the 1048576 such a file may hold"),
    });
}

// Past its cap an upgrade is not sold: the bot, buying the cheapest affordable one, leaves it.
TEST_F(HostileInputTest, AnUpgradeAtItsCapShowsMaxAndIsNotBought) {
    Play({{"speed capped at 2, eight bot levels",
           [](const Scene& s) {
               s.EditContent("_Configuration/UpgradeConfiguration.json",
                             [](json& j) {
                                 j["MaxNumberOfUnitSpeedUpgrades"] = 2;
                                 // Cheap upgrades (100 coins and 1.1 more a level), so that the
                                 // bot reaches the cap within eight levels.
                                 for (const char* name : {"CastleHp", "UnitSpeed", "ArrowDamage", "MoneyEarnings"}) {
                                     j[std::string(name) + "FirstPrice"] = 100;
                                     j[std::string(name) + "PriceMult"] = 1.1;
                                 }
                             });
           },
           {{"--headless", "--bot", "--levels", "8", "--seed", "1", "--content", "{content}", "--data-dir", "{data}"}},
           0,
           {"Upgrade bought: UnitSpeed LEVEL 1 101 -> LEVEL 2 MAX", "UnitSpeed LEVEL 2 MAX"},
           [](const Scene& s, const Outcome& o) {
               EXPECT_EQ(s.SaveRecord()["UnitSpeedUpgradeLevel"], 2);
               EXPECT_GT(s.SaveRecord()["CastleHpUpgradeLevel"].get<int>(), 2) << "the others go on selling";
               EXPECT_EQ(o.err.find("UnitSpeed LEVEL 2 MAX ->"), std::string::npos);
           }}});
}

// ---- files that are not what they seem -------------------------------------------------------

TEST_F(HostileInputTest, FilesThatAreNotWhatTheySeemAreNeitherFollowedNorWaitedOn) {
    const auto linkTo = [](std::string name) {
        return [name](const Scene& s) {
            WriteText(s.root / "target.txt", "secret\n");
            fs::create_directories((s.root / name).parent_path());
            fs::create_symlink(s.root / "target.txt", s.root / name);
        };
    };
    const auto fifoAt = [](std::string name) {
        return [name](const Scene& s) {
            fs::create_directories((s.root / name).parent_path());
            ASSERT_EQ(::mkfifo((s.root / name).c_str(), 0644), 0);
        };
    };
    const auto targetUntouched = [](const Scene& s, const Outcome&) {
        EXPECT_EQ(ReadText(s.root / "target.txt"), "secret\n");
    };
    Play({
        // The temporary file of the save is new and randomly named: a link planted at the old,
        // predictable name (the game's pid) receives nothing, and kwpp stays a regular file.
        {"a link at kwpp.tmp-<pid>",
         [](const Scene& s) {
             WriteText(s.root / "target.txt", "secret\n");
             fs::create_directories(s.data());
         },
         {Headless(), false,
          [](const Scene& s, pid_t pid) {
              fs::create_symlink(s.root / "target.txt", s.data() / ("kwpp.tmp-" + std::to_string(pid)));
          }},
         0,
         {},
         [targetUntouched](const Scene& s, const Outcome& o) {
             targetUntouched(s, o);
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.save())));
             EXPECT_EQ(s.SaveRecord()["Level"], -1);
         }},
        {"analytics.jsonl a link to a file elsewhere",
         linkTo("data/analytics.jsonl"),
         {OneBotLevel()},
         0,
         {"analytics: cannot write", "analytics.jsonl: it is a symbolic link, not a regular file"},
         targetUntouched},
        {"analytics.jsonl a FIFO nobody reads",
         fifoAt("data/analytics.jsonl"),
         {OneBotLevel()},
         0,
         {"analytics.jsonl: it is a FIFO, not a regular file"},
         [](const Scene& s, const Outcome&) {
             EXPECT_EQ(s.SaveRecord()["Level"], 1) << "the level was played and saved";
         }},
        {"--screenshot to a FIFO",
         fifoAt("shot.png"),
         {Headless({"--screenshot", "shot.png"})},
         2,
         {"towertide: cannot write the screenshot shot.png: it is a FIFO, not a regular file"},
         {}},
        {"--screenshot to a link",
         linkTo("shot.png"),
         {Headless({"--screenshot", "shot.png"})},
         2,
         {"towertide: cannot write the screenshot shot.png: it is a symbolic link"},
         targetUntouched},
        {"--screenshot into a folder that does not exist",
         {},
         {Headless({"--screenshot", "missing/shot.png"})},
         2,
         {"towertide: cannot write the screenshot missing/shot.png: the folder missing does not exist"},
         {}},
        {"--log to a FIFO",
         fifoAt("game.log"),
         {Headless({"--log", "game.log"})},
         2,
         {"towertide: the log file cannot be opened: cannot write game.log: it is a FIFO, not a regular file"},
         {}},
        {"--log to a link",
         linkTo("game.log"),
         {Headless({"--log", "game.log"})},
         2,
         {"towertide: the log file cannot be opened: cannot write game.log: it is a symbolic link"},
         targetUntouched},
        {"--log into a folder that does not exist",
         {},
         {Headless({"--log", "missing/game.log"})},
         2,
         {"towertide: the log file cannot be opened: cannot open missing/game.log: No such file or directory"},
         {}},
        {"--record to a FIFO",
         fifoAt("run.jsonl"),
         {Headless({"--record", "run.jsonl"})},
         2,
         {"towertide: cannot record to run.jsonl: cannot write run.jsonl: it is a FIFO, not a regular file"},
         {}},
        {"--check-level on a folder",
         {},
         {{"--check-level", "."}},
         2,
         {"towertide: .: cannot read: it is a folder, not a regular file"},
         {}},
        {"--check-level on /dev/zero",
         {},
         {{"--check-level", "/dev/zero"}},
         2,
         {"towertide: /dev/zero: cannot read: it is a character device, not a regular file"},
         {}},
        {"--check-level on a FIFO",
         fifoAt("level.json"),
         {{"--check-level", "level.json"}},
         2,
         {"towertide: level.json: cannot read: it is a FIFO, not a regular file"},
         {}},
        {"--check-level on a file that is not there",
         {},
         {{"--check-level", "nowhere.json"}},
         2,
         {"towertide: nowhere.json: the file does not exist"},
         {}},
        {"--check-level on a 1 GB sparse file",
         [](const Scene& s) {
             std::ofstream(s.root / "big.json");
             fs::resize_file(s.root / "big.json", 1u << 30);
         },
         {{"--check-level", "big.json"}},
         2,
         {"towertide: big.json: cannot read: it holds 1073741824 bytes, more than the 1048576 such a file may hold"},
         {}},
    });
}

// Only a file whose content is not a record is corrupt. One the game cannot open stays exactly
// where and as it is, play goes on with a warning, and nothing is written over it; the run,
// whose progress was not saved, ends with status 1.
TEST_F(HostileInputTest, ASaveTheGameCannotOpenIsLeftAsItIsAndNothingIsSavedOverIt) {
    const std::string record = R"({"Level":5,"coins":300})";
    Play({
        {"kwpp with mode 000",
         [record](const Scene& s) {
             s.PlantSave(record);
             fs::permissions(s.save(), fs::perms::none);
         },
         {Headless(), true},
         1,
         {"cannot be opened", "Permission denied", "progress is not being saved in this run",
          "Cannot save the player progress"},
         [record](const Scene& s, const Outcome&) {
             EXPECT_EQ(s.DataNames(), std::vector<std::string>{"kwpp"});
             EXPECT_EQ(fs::status(s.save()).permissions() & fs::perms::all, fs::perms::none);
             fs::permissions(s.save(), fs::perms::owner_read);
             EXPECT_EQ(tt::Encryptor::DecryptBase64(ReadText(s.save())), record);
         }},
        {"a folder in the place of kwpp",
         [](const Scene& s) { fs::create_directories(s.save() / "photos"); },
         {Headless()},
         1,
         {"it is a folder, not a regular file", "progress is not being saved in this run"},
         [](const Scene& s, const Outcome&) {
             EXPECT_TRUE(fs::is_directory(s.save() / "photos"));
             EXPECT_EQ(s.DataNames(), std::vector<std::string>{"kwpp"});
         }},
    });
}

// A run whose final save failed says so with its status, and the message says what is true.
TEST_F(HostileInputTest, AFailedFinalSaveEndsTheRunWithStatusOne) {
    const auto readOnly = [](const Scene& s) {
        fs::permissions(s.data(), fs::perms::owner_read | fs::perms::owner_exec);
    };
    Play({
        {"a read-only data folder holding a save",
         [&](const Scene& s) {
             s.PlantSave(R"({"Level":2})");
             readOnly(s);
         },
         {Headless(), true},
         1,
         {"Cannot save the player progress, the previous save is kept", "Permission denied"},
         [](const Scene& s, const Outcome& o) {
             EXPECT_EQ(s.SaveRecord()["Level"], 2);
             EXPECT_NE(o.out.find("\"event\":\"exit\""), std::string::npos);
         }},
        {"a read-only data folder holding nothing",
         [&](const Scene& s) {
             fs::create_directories(s.data());
             readOnly(s);
         },
         {Headless(), true},
         1,
         {"Cannot save the player progress, no save file exists"},
         [](const Scene& s, const Outcome& o) {
             EXPECT_EQ(o.err.find("the previous save is kept"), std::string::npos) << "there is none";
             EXPECT_TRUE(s.DataNames().empty());
         }},
    });
}

// ---- processes and signals ---------------------------------------------------------------------

TEST_F(HostileInputTest, OneProcessAtATimePlaysOnADataFolder) {
    // A headless run without a limit keeps real time, so it holds the folder until it is told.
    const Scene s = NewScene("lock");
    pid_t holder = 0;
    const auto startHolder = [&] {
        holder = ::fork();
        if (holder == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(TT_BINARY, TT_BINARY, "--headless", "--data-dir", s.data().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The holder has the folder once its save exists.
        for (int i = 0; i < 500 && !fs::exists(s.save()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(s.save()));
    };
    const auto stopHolder = [&](int signal) {
        ::kill(holder, signal);
        int raw = 0;
        ::waitpid(holder, &raw, 0);
        return raw;
    };
    const Launch second{Headless()};

    startHolder();
    const Outcome refused = RunGame(s, second);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(
        refused.err.find("towertide: the data folder " + s.data().string() + " is in use by another towertide process"),
        std::string::npos)
        << refused.err;
    EXPECT_TRUE(refused.out.empty());
    // SIGTERM ends the holder as a quit does: with its quit-time save, and status 0.
    const int raw = stopHolder(SIGTERM);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_GT(s.SaveRecord()["appQuitTime"].get<double>(), 0.0) << "the quit-time save was written";

    // A process that dies holds nothing: the kernel drops its lock.
    startHolder();
    stopHolder(SIGKILL);
    const Outcome after = RunGame(s, second);
    EXPECT_EQ(after.status, 0) << after.err;
}

TEST_F(HostileInputTest, RunsThatWouldNeverEndOrFloodTheLogDoNeither) {
    Play({
        {"--bot idle --levels 1 on a fresh record (the tutorial needs a drag)",
         {},
         {{"--headless", "--bot", "idle", "--levels", "1", "--data-dir", "{data}"}},
         2,
         {"towertide: the idle bot cannot end the tutorial, which needs a drag to go on"},
         {}},
        // Fifty simulated minutes of the tutorial hand: the same line over and over.
        {"the idle bot on the tutorial for 3,000 s",
         {},
         {{"--headless", "--bot", "idle", "--seconds", "3000", "--data-dir", "{data}"}},
         0,
         {"(the line above was repeated "},
         [](const Scene&, const Outcome& o) {
             // Three lines, then the count of repeats; a tip shown between them starts a
             // second run of three.
             EXPECT_LE(Count(o.err, "Tutorial hand shows the drag"), 6u);
             EXPECT_LT(o.err.size(), 20000u) << "the log stays small";
         }},
        {"SIGTERM during a real-time run",
         {},
         {{"--headless", "--data-dir", "{data}"},
          false,
          {},
          [](const Scene& s, pid_t pid) {
              for (int i = 0; i < 500 && !fs::exists(s.save()); ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              ::kill(pid, SIGTERM);
          }},
         0,
         {},
         [](const Scene& s, const Outcome& o) {
             EXPECT_NE(o.out.find("\"event\":\"exit\""), std::string::npos);
             EXPECT_GT(s.SaveRecord()["appQuitTime"].get<double>(), 0.0);
         }},
    });
}

// analytics.jsonl grows by a few hundred bytes a level; past its size it is kept as one older
// file and a new one is started.
TEST_F(HostileInputTest, AnalyticsPastItsSizeKeepsOneOlderFile) {
    Play({{"a full analytics.jsonl and an older one",
           [](const Scene& s) {
               WriteText(s.data() / "analytics.jsonl", std::string(1u << 20, 'x'));
               WriteText(s.data() / "analytics.jsonl.1", "the oldest\n");
           },
           {OneBotLevel()},
           0,
           {},
           [](const Scene& s, const Outcome&) {
               EXPECT_EQ(fs::file_size(s.data() / "analytics.jsonl.1"), 1u << 20);
               const std::string fresh = ReadText(s.data() / "analytics.jsonl");
               EXPECT_EQ(Count(fresh, "\n"), 2u) << fresh;
               EXPECT_NE(fresh.find("\"event\":\"game_started\""), std::string::npos);
               EXPECT_EQ(s.DataNames("analytics"), (std::vector<std::string>{"analytics.jsonl", "analytics.jsonl.1"}));
           }}});
}

}  // namespace
