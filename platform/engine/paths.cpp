/*
 * Holds the data and content folder paths in function-local statics and checks names before they
 * are joined to a folder. The data path is resolved lazily: an empty string means not chosen yet,
 * so a path set before the first read replaces the default.
 */
#include "platform/engine/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine/log.h"

#ifndef TT_DEFAULT_CONTENT_DIR
#define TT_DEFAULT_CONTENT_DIR "content"
#endif

namespace tt {
namespace {

std::string& DataPath() {
    static std::string path;
    return path;
}

std::string& ContentDir() {
    static std::string path = TT_DEFAULT_CONTENT_DIR;
    return path;
}

// A variable that is set but empty counts as unset; with neither usable, the folder is relative to
// the working directory.
std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/towertide";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/towertide";
    return ".towertide";
}

}  // namespace

const std::string& Paths::PersistentDataPath() {
    std::string& p = DataPath();
    if (p.empty()) {
        p = DefaultDataPath();
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        // The path stays set after a failure, so later calls return it without trying again.
        if (ec) Log::Error("cannot create the data folder " + p + ": " + ec.message());
    }
    return p;
}

void Paths::SetPersistentDataPath(std::string path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Error("cannot create the data folder " + path + ": " + ec.message());
    DataPath() = std::move(path);
}

const std::string& Paths::ContentPath() { return ContentDir(); }

bool Paths::IsPlainName(std::string_view name) {
    // The explicit length 3 keeps the NUL in the search set. Two adjacent dots are refused
    // anywhere, so "a..b" fails too.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}
void Paths::SetContentPath(std::string path) { ContentDir() = std::move(path); }

}  // namespace tt
