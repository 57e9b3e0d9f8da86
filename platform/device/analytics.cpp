/*
 * Turns game start and finish reports into single JSON lines and appends them to a file, and holds
 * the one back end that reports go through. A report to the file back end takes the time from Now,
 * is formatted by one of the JSON line functions and is written by Append. The formatters take the
 * time as an argument, so equal input gives equal text.
 */
#include "platform/device/analytics.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/number_text.h"
#include "platform/engine/paths.h"

namespace tt {
namespace {

std::unique_ptr<IAnalyticsBackend>& Installed() {
    // Built on first use, so the slot is filled before anyone can read it.
    static std::unique_ptr<IAnalyticsBackend> backend = std::make_unique<FileAnalyticsBackend>();
    return backend;
}

// The float as the double that its shortest decimal text names, so 0.85f is written as 0.85
// rather than as the nearest double of the float (0.8500000238418579).
double ShortestDouble(float value) {
    double out = value;
    ParseDouble(ShortestText(value), out);
    return out;
}

std::string Dump(const nlohmann::ordered_json& j) {
    // Indent -1 keeps the object on one line, which a file of one record per line needs. The
    // library's default error handler would throw on invalid UTF-8.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string FormatUtcTimestamp(std::time_t t) {
    std::tm tm{};
    // gmtime_r returns null when the year does not fit in an int; the epoch then stands in, so the
    // field still holds a well-formed time.
    if (!gmtime_r(&t, &tm)) return "1970-01-01T00:00:00Z";
    char buf[80];  // room for any int fields, so the compiler can prove no truncation
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string GameStartedJsonLine(const std::string& level, std::time_t t) {
    // The ordered variant writes keys in insertion order; the plain json type would sort them.
    nlohmann::ordered_json j;
    j["event"] = "game_started";
    j["level"] = level;
    j["time"] = FormatUtcTimestamp(t);
    return Dump(j);
}

std::string GameFinishedJsonLine(bool completed, float score, const std::string& level, std::time_t t) {
    nlohmann::ordered_json j;
    j["event"] = "game_finished";
    j["completed"] = completed;
    // JSON has no NaN or infinity, so only finite scores go through the text conversion.
    if (std::isfinite(score)) j["score"] = ShortestDouble(score);
    else j["score"] = nullptr;
    j["level"] = level;
    j["time"] = FormatUtcTimestamp(t);
    return Dump(j);
}

FileAnalyticsBackend::FileAnalyticsBackend(Clock clock) : clock_(std::move(clock)) {}

std::string FileAnalyticsBackend::FilePath() { return Paths::PersistentDataPath() + "/analytics.jsonl"; }

std::time_t FileAnalyticsBackend::Now() const {
    // Calling an empty std::function throws, hence the test first.
    return clock_ ? clock_() : std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

void FileAnalyticsBackend::GameStarted(std::string level) { Append(GameStartedJsonLine(level, Now())); }

void FileAnalyticsBackend::GameFinished(bool completed, float score, std::string level) {
    Append(GameFinishedJsonLine(completed, score, level, Now()));
}

void FileAnalyticsBackend::Append(const std::string& line) {
    std::string error;
    if (!FileIo::AppendToFile(FilePath(), line + '\n', &error, kRotateAtBytes)) Log::Error("analytics: " + error);
}

void Analytics::SetBackend(std::unique_ptr<IAnalyticsBackend> backend) {
    // Replacing the back end destroys the old one, so references obtained earlier from Backend or
    // Install no longer hold. Null is swapped for a file back end, which keeps the dereference in
    // Backend valid.
    Installed() = backend ? std::move(backend) : std::make_unique<FileAnalyticsBackend>();
}

IAnalyticsBackend& Analytics::Backend() { return *Installed(); }

}  // namespace tt
