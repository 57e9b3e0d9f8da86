#pragma once
// Reports to the analytics service. The game makes exactly two kinds of report, "a game started"
// and "a game finished", and makes them through Analytics::Backend(), which is always usable.
// The default back end appends one JSON line per report to <persistent data>/analytics.jsonl:
//   {"event":"game_started","level":"0","time":"2026-12-22T23:59:59Z"}
//   {"event":"game_finished","completed":true,"score":0.85,"level":"1","time":"..."}
// A report never stops play: a file that cannot be written costs one error line in the log.
// The file is opened as every file the game writes (no symbolic link, no FIFO, regular files
// only), and past kRotateAtBytes it becomes analytics.jsonl.1, so at most two files are kept.
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/backend_slot.h"

namespace tt {

class IAnalyticsBackend {
public:
    virtual ~IAnalyticsBackend() = default;
    // `level` is the player's level as decimal text.
    virtual void GameStarted(std::string level) = 0;
    // `score` is the castle's remaining hit-point fraction, 0 to 1.
    virtual void GameFinished(bool completed, float score, std::string level) = 0;
};

// Appends each report to the analytics file, opening and closing it per report (reports come
// once or twice a level, and a closed file survives a crash intact).
class FileAnalyticsBackend final : public IAnalyticsBackend {
public:
    using Clock = std::function<std::time_t()>;
    // `clock` gives the report time (default: the system clock).
    explicit FileAnalyticsBackend(Clock clock = nullptr);

    void GameStarted(std::string level) override;
    void GameFinished(bool completed, float score, std::string level) override;

    // <persistent data>/analytics.jsonl, read at each report so a changed data folder is followed.
    static std::string FilePath();
    // The size past which the file is kept as "<file>.1" and a new one started: about 6,000
    // levels of reports.
    static constexpr size_t kRotateAtBytes = 1u << 20;

private:
    void Append(const std::string& line);
    std::time_t Now() const;

    Clock clock_;  // empty: the system clock
};

// Drops every report: for runs that are not games a player played (a replay).
class NoAnalyticsBackend final : public IAnalyticsBackend {
public:
    void GameStarted(std::string) override {}
    void GameFinished(bool, float, std::string) override {}
};

// Records every report in order, for tests.
class RecordingAnalyticsBackend final : public IAnalyticsBackend {
public:
    struct Report {
        bool finished = false;   // false: game started; true: game finished
        bool completed = false;  // game finished only
        float score = 0.0f;      // game finished only
        std::string level;
    };

    void GameStarted(std::string level) override { reports.push_back({false, false, 0.0f, std::move(level)}); }
    void GameFinished(bool completed, float score, std::string level) override {
        reports.push_back({true, completed, score, std::move(level)});
    }

    // Every report, oldest first.
    std::vector<Report> reports;
};

// Install<T> comes from BackendSlot.
class Analytics : public BackendSlot<Analytics> {
public:
    // Installs `backend` for every later report; nullptr restores a new file back end.
    static void SetBackend(std::unique_ptr<IAnalyticsBackend> backend);
    // The installed back end; never null.
    static IAnalyticsBackend& Backend();
};

// "2026-12-22T23:59:59Z": the UTC time of `t` to the second.
std::string FormatUtcTimestamp(std::time_t t);

// The JSON line (without the newline) that the file back end writes for each report. Invalid
// UTF-8 in `level` is replaced, never thrown; a non-finite score is written as null.
std::string GameStartedJsonLine(const std::string& level, std::time_t t);
std::string GameFinishedJsonLine(bool completed, float score, const std::string& level, std::time_t t);

}  // namespace tt
