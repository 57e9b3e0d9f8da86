#pragma once
// The engine log: information, warning and error lines. Every line goes to standard error
// and, once a file is opened with Log::OpenFile, to that file too. Tests read what was logged
// through Log::Capture.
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

    // Appends every later line to `path`; false (and an error on stderr) if it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Lines at or above this level reach standard error (the file and captures get all lines).
    static void SetStderrLevel(LogLevel level);
    static void SetStderrEnabled(bool enabled);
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
