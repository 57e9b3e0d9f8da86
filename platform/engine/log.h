#pragma once
// The engine log: information, warning and error lines. Every line goes to standard error
// and, once a file is opened with Log::OpenFile, to that file too. Tests read what was logged
// through Log::Capture.
//
// A line that comes again and again right after itself (a loop logging each pass) is written
// kBurstShown times; the rest of the burst is counted, and one line gives the count when a
// different line comes, or at Flush. Captures still see every line.
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Appends every later line to `path`, which must be (or become) a regular file: never
    // through a symbolic link, never into a FIFO or device. False, with `error` (when given)
    // naming the path and the system's reason, if it cannot be opened.
    static bool OpenFile(const std::string& path, std::string* error = nullptr);
    // Flush, then closes the file.
    static void CloseFile();
    // Writes the count of a burst still being counted.
    static void Flush();
    // Lines at or above this level reach standard error (the file and captures get all lines).
    static void SetStderrLevel(LogLevel level);
    static void SetStderrEnabled(bool enabled);

    // Identical lines in a row written as they are; the rest of a burst is counted.
    static constexpr int kBurstShown = 3;
};

// Collects every line logged while it lives; captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;  // a line whose text is exactly `text`
    bool ContainsSubstring(std::string_view text) const;
    std::vector<std::string> Texts() const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

const char* LogLevelName(LogLevel level);

}  // namespace tt
