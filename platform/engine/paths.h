#pragma once
// Where the game keeps what it writes (the save file, settings, analytics) and where it reads
// its shipped data from. Both are set once at start-up by the application.
#include <string>
#include <string_view>

namespace tt {

class Paths {
public:
    // The persistent data folder. Default: $XDG_DATA_HOME/towertide, else
    // ~/.local/share/towertide. Created on first use.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // The folder holding _Configuration/, levels/ and waves/. Default: the shipped content/.
    static const std::string& ContentPath();
    static void SetContentPath(std::string path);

    // True for a name that stays inside the folder it is joined to: not empty, no '/' or '\\',
    // no "..", no NUL. Names read from content (waves, levels) must be plain.
    static bool IsPlainName(std::string_view name);
};

}  // namespace tt
