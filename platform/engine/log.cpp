/*
 * Writes log lines to standard error and an optional file, folding bursts of identical lines into
 * a count, and gives a copy of each line to the live captures. All calls share one process-wide
 * state. Write feeds the captures first, then compares the line with the last one and either just
 * counts it or passes it to Emit. A pending count comes out when a different line arrives, at
 * Flush, or when the file is closed or replaced.
 */
#include "platform/engine/log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "platform/engine/file_io.h"

namespace tt {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    LogLevel stderrLevel = LogLevel::Info;
    bool stderrEnabled = true;
    std::vector<LogCapture*> captures;
    // The last line written, and how many times in a row it has come.
    LogLevel lastLevel = LogLevel::Info;
    std::string lastText;
    int64_t inARow = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

void WriteLine(std::FILE* out, LogLevel level, std::string_view text) {
    std::fprintf(out, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

namespace {

// To standard error (at or above its level) and to the file.
void Emit(LogState& s, LogLevel level, std::string_view text) {
    if (s.stderrEnabled && level >= s.stderrLevel) WriteLine(stderr, level, text);
    if (s.file) {
        WriteLine(s.file, level, text);
        std::fflush(s.file);
    }
}

// The count of the lines of a burst that were not written.
void EmitBurstCount(LogState& s) {
    // Five identical lines in a row leave 5 - 3 = 2 unwritten; three or fewer leave nothing to
    // report.
    const int64_t unwritten = s.inARow - Log::kBurstShown;
    if (unwritten <= 0) return;
    // Emit rather than Write, so captures do not see this line and it does not become the last
    // line.
    Emit(s, s.lastLevel, "(the line above was repeated " + std::to_string(unwritten) + " more times)");
    // Back to the shown limit, not to 0: a second Flush reports nothing, and further repeats stay
    // unwritten and are counted afresh.
    s.inARow = Log::kBurstShown;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
    if (s.inARow > 0 && level == s.lastLevel && text == s.lastText) {
        if (++s.inARow > kBurstShown) return;
    } else {
        EmitBurstCount(s);
        s.lastLevel = level;
        s.lastText = text;
        s.inARow = 1;
    }
    Emit(s, level, text);
}

void Log::Flush() { EmitBurstCount(State()); }

bool Log::OpenFile(const std::string& path, std::string* error) {
    // The old file closes first and takes any pending count with it; if opening then fails, no
    // file is open.
    CloseFile();
    std::string why;
    const int fd = FileIo::OpenForWriting(path, FileIo::WriteMode::Append, &why);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (!file) {
        // A failed fdopen leaves the descriptor open, so it is closed here.
        if (fd >= 0) ::close(fd);
        if (error) *error = why.empty() ? "cannot open " + path : why;
        return false;
    }
    State().file = file;
    return true;
}

void Log::CloseFile() {
    Flush();
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}

void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }
void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& v = State().captures;
    // Write follows these pointers, so a destroyed capture must not stay in the list.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

}  // namespace tt
