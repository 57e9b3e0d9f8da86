#pragma once
// The base of the configuration assets: data records shipped as JSON files in the content
// folder's _Configuration/, one per class, named after the class. Each class has one lazily
// loaded instance that stays loaded for the run; the game never writes the files back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/json_fields.h"

namespace tt {

// The largest values content may give, checked at start-up with the other content checks. Each
// lies far above anything the shipped content or a harder level needs, and low enough that
// every sum and product the game makes of them stays within its integers and every loop and
// wait they drive ends.
struct ContentLimits {
    // Seconds of any wait or animation: ten minutes.
    static constexpr float kMaxSeconds = 600.0f;
    // Counts of things made one by one (enemies in a wave, soldiers, coins, units per floor).
    static constexpr int32_t kMaxCount = 10000;
    // Rates per second (soldiers made, shots per soldier).
    static constexpr float kMaxRate = 100.0f;
    // Lengths, heights, ranges and speeds in world units (per second for speeds).
    static constexpr float kMaxDistance = 1000.0f;
    // The castle's hit points before upgrades, and any first price.
    static constexpr int32_t kMaxBaseValue = 1000000;
    // Hit points or price added per upgrade level: with kMaxBaseValue and the save's largest
    // upgrade level (a million) the castle's hit points and every price stay below 2^31.
    static constexpr int32_t kMaxPerLevel = 1000;
};

// A configuration file that cannot start the game: one line naming the file, the JSON path of
// the offending key and the reason.
class ConfigError : public ContentError {
public:
    using ContentError::ContentError;
    explicit ConfigError(const ContentError& e) : ContentError(e.file(), e.path(), e.reason()) {}
};

// Checks of an asset's references to other systems (template names, wave files). They can only
// run once those systems are filled, so they are kept apart from the checks at load.
class ReferenceChecks {
public:
    explicit ReferenceChecks(std::string file) : file_(std::move(file)) {}

    // An empty name means "none" and passes; any other name must be a registered template.
    void Template(std::string_view key, const std::string& name) const;
    void TemplateList(std::string_view key, const std::vector<std::string>& names) const;
    // An empty name passes; any other must have a file waves/<name>.json in the content folder.
    void WaveFile(std::string_view key, const std::string& name) const;

    [[noreturn]] void Fail(const std::string& path, std::string reason) const;

private:
    std::string file_;
};

class Configuration {
public:
    Configuration() = default;
    Configuration(const Configuration&) = default;
    Configuration& operator=(const Configuration&) = default;
    virtual ~Configuration() = default;

    // The class name, which is also the file name without ".json".
    virtual const char* TypeName() const = 0;
    // Reads every field the object names; a key it leaves out keeps the current value.
    virtual void ReadFields(JsonFields& in) = 0;
    // Values that cannot work whatever the rest of the game holds (a zero floor size, min > max).
    virtual void CheckValues(const FieldChecks& check) const { (void)check; }
    // Names that must exist elsewhere: templates, wave files.
    virtual void CheckReferences(const ReferenceChecks& check) const { (void)check; }

    // <content>/_Configuration/<typeName>.json
    static std::string AssetPath(std::string_view typeName);
    std::string AssetPath() const { return AssetPath(TypeName()); }

    // A new asset of class T read from its file and checked, or nullptr when there is no file.
    // Wrong types, unknown keys and impossible values throw ConfigError.
    template <class T>
    static std::unique_ptr<T> Load() {
        auto asset = std::make_unique<T>();
        if (!ReadFile(*asset)) return nullptr;
        return asset;
    }
    // The same with the class named at run time; nullptr also for a name that is no asset class.
    static std::unique_ptr<Configuration> Load(std::string_view typeName);

    // Loads all seven instances and runs every check, references included. Meant to run once at
    // start-up after the templates are registered; throws ConfigError at the first fault.
    static void ValidateAll();

    // Whether a template of that name exists. Empty: ask the Templates table. Tests set it.
    static std::function<bool(std::string_view)> templateExists;

protected:
    // Fills `asset` from its file and checks its values; false when the file does not exist.
    static bool ReadFile(Configuration& asset);
};

// The one shared instance of asset class T (declared as `class T : public ConfigurationAsset<T>`
// with a `static constexpr const char* kTypeName`).
template <class T>
class ConfigurationAsset : public Configuration {
public:
    const char* TypeName() const override { return T::kTypeName; }

    // The loaded asset. The first read loads the file; later reads return the same object. A
    // missing file throws ConfigError: every reader depends on the shipped asset.
    static T* instance() {
        std::unique_ptr<T>& cached = Cache();
        if (!cached) {
            cached = Load<T>();
            if (!cached) throw ConfigError(AssetPath(T::kTypeName), {}, "the asset file does not exist");
        }
        return cached.get();
    }
    // Replaces the cached asset; nullptr empties the cache so that the next read loads again, as
    // Engine::ResetForTesting does for every asset class.
    static void set_instance(std::unique_ptr<T> asset) { Cache() = std::move(asset); }
    static void ResetForTesting() { Cache().reset(); }

private:
    static std::unique_ptr<T>& Cache() {
        static std::unique_ptr<T> cached;
        // The first use joins the reset, so a fresh run loads the file again and no test sees
        // an asset another one set.
        [[maybe_unused]] static const bool resetRegistered = (Engine::AddResetHook([] { Cache().reset(); }), true);
        return cached;
    }
};

}  // namespace tt
