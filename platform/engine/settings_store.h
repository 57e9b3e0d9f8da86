#pragma once
// SettingsStore: the platform's small key-value store for player settings. Each key holds one
// int, float or string. Entries live in memory and reach "settings.json" in the persistent data
// folder on Save (DeleteAll also clears the file at once). The file is loaded on first use and
// written atomically through FileIo; a file that cannot be read is moved aside, not destroyed.
#include <string>

namespace tt {

class SettingsStore {
public:
    // The stored value, or `defaultValue` if the key is absent or holds another type.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    // Stores the value under `key`, replacing a value of any type. A key or string that is not
    // UTF-8, or a float that is not finite, cannot be kept in the file: it is refused with a
    // warning and the store is unchanged.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Removes every entry and the settings file itself.
    static void DeleteAll();
    // Writes every entry to the file; false (and an error logged) if the write failed, in which
    // case the previous file is kept.
    static bool Save();

    // The persistent data folder followed by "/settings.json". When the folder changes, the
    // store loads afresh from the new one.
    static std::string FilePath();
    // Forgets the entries in memory (unsaved changes are lost); the next use loads the file.
    // Engine::ResetForTesting does this too, and turns KeepInMemory off.
    static void Unload();

    // A run that must leave the data folder as it found it (a replay) still reads the player's
    // settings, but from now on Save and DeleteAll change only the entries in memory.
    static void KeepInMemory();
};

}  // namespace tt
