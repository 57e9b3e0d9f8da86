#pragma once
// Where the game keeps what it writes (the save file, settings, analytics) and where it reads
// its shipped data from. Both are set once at start-up by the application.
#include <string>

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
};

}  // namespace tt
