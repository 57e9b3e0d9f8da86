#pragma once
// Folders of a test's own. Each is created empty under a name no other test (nor another run of
// the same test, in this or a parallel process) can hold, and removed with everything in it
// when the helper goes, so no test reads what another one wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/engine/paths.h"

namespace tt {

class TempFolder {
public:
    // `tag` only makes the folder easy to tell apart when a test leaves it open in a debugger.
    explicit TempFolder(std::string_view tag = "tt-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
        if (const char* made = mkdtemp(pattern.data())) path_ = made;
        else ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder.
    std::filesystem::path operator/(std::string_view name) const { return std::filesystem::path(path_) / name; }

private:
    std::string path_;  // empty when the folder could not be made (the test has failed then)
};

// A folder that is the game's persistent data folder (save file, settings, analytics) from its
// creation on.
class TempDataFolder : public TempFolder {
public:
    explicit TempDataFolder(std::string_view tag = "tt-data") : TempFolder(tag) {
        Paths::SetPersistentDataPath(path());
    }
};

}  // namespace tt
