#pragma once
// Folders of a test's own. Each is created empty under a name no other test (nor another run of
// the same test, in this or a parallel process) can hold, and removed with everything in it
// when the helper goes, so no test reads what another one wrote.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/engine/paths.h"

namespace tt {

class TempFolder {
public:
    // The folder's name starts with `prefix`. Throws when the folder cannot be made: the test
    // then fails before it runs, rather than writing into the working folder.
    explicit TempFolder(std::string_view prefix = "tt-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        const char* made = mkdtemp(pattern.data());
        if (!made) throw std::runtime_error("cannot create a temporary folder from " + pattern);
        path_ = made;
    }
    ~TempFolder() {
        std::error_code ec;  // a folder a test made unremovable stays; the test has said why
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder.
    std::filesystem::path operator/(std::string_view name) const { return std::filesystem::path(path_) / name; }

private:
    std::string path_;  // the folder, made by the constructor
};

// A folder that is the game's persistent data folder (save file, settings, analytics) from its
// creation on.
class TempDataFolder : public TempFolder {
public:
    TempDataFolder() : TempFolder("tt-data") { Paths::SetPersistentDataPath(path()); }
};

}  // namespace tt
