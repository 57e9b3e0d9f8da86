/*
 * Finds, reads and validates the configuration assets. ReadFile fills one asset from its JSON file
 * and checks its values, while ValidateAll checks the values of the live instances again and then
 * the templates and files they refer to. Content errors caught on either path leave as
 * ConfigError, and the first one ends the run.
 */
#include "core/configuration.h"

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/paths.h"
#include "platform/engine/templates.h"

namespace tt {
namespace {

// A function set in templateExists replaces the Templates table entirely; the two are not
// combined.
bool TemplateExists(std::string_view name) {
    if (Configuration::templateExists) return Configuration::templateExists(name);
    return Templates::Exists(name);
}

// The instance may have been set in code rather than loaded, so its values are checked again.
template <class T>
void ValidateInstance() {
    const T* asset = T::instance();
    try {
        asset->CheckValues(FieldChecks(asset->AssetPath()));
    } catch (const ContentError& e) {
        throw ConfigError(e);
    }
    // Runs after the value checks, so a bad range is reported before a missing template. It needs
    // no translation, since ReferenceChecks::Fail throws ConfigError itself.
    asset->CheckReferences(ReferenceChecks(asset->AssetPath()));
}

}  // namespace

std::function<bool(std::string_view)> Configuration::templateExists;

namespace {
// A reset goes back to asking the Templates table, whatever a test put in its place.
[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetHook([] { Configuration::templateExists = nullptr; }), true);
}  // namespace

// An empty name passes here, so a required field needs its own NotEmpty check, as TutorialLevel
// has. TemplateList makes no such exception for its entries.
void ReferenceChecks::Template(std::string_view key, const std::string& name) const {
    if (!name.empty() && !TemplateExists(name)) Fail(std::string(key), "no template named \"" + name + "\"");
}

void ReferenceChecks::TemplateList(std::string_view key, const std::vector<std::string>& names) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!TemplateExists(names[i])) Fail(JsonIndexPath(key, i), "no template named \"" + names[i] + "\"");
    }
}

void ReferenceChecks::WaveFile(std::string_view key, const std::string& name) const {
    if (name.empty()) return;
    const std::string wave = Paths::ContentPath() + "/waves/" + name + ".json";
    if (!FileIo::PathExists(wave)) Fail(std::string(key), "the wave file " + wave + " does not exist");
}

void ReferenceChecks::Fail(const std::string& path, std::string reason) const {
    throw ConfigError(file_, path, std::move(reason));
}

// The type name is also the file name: "GUIConfiguration" gives
// _Configuration/GUIConfiguration.json under the content path, so changing kTypeName changes which
// file is read.
std::string Configuration::AssetPath(std::string_view typeName) {
    return Paths::ContentPath() + "/_Configuration/" + std::string(typeName) + ".json";
}

// Returns false only when nothing exists at the path; a faulty file throws instead, so callers can
// tell the two apart.
bool Configuration::ReadFile(Configuration& asset) {
    const std::string path = asset.AssetPath();
    // Anything at the path is read: a folder or a FIFO there is reported as what it is.
    if (!FileIo::PathExists(path)) return false;
    try {
        const nlohmann::json root = ReadJsonFile(path);
        JsonFields fields(root, path);
        asset.ReadFields(fields);
        // Has to follow ReadFields: the keys an asset knows are named only by its Read calls.
        fields.RejectUnknownKeys();
        // The members are already overwritten at this point, so an asset whose check throws still
        // holds the rejected values.
        asset.CheckValues(FieldChecks(path));
    } catch (const ContentError& e) {
        throw ConfigError(e);
    }
    return true;
}

// The match is exact and an unknown name gives nullptr. A new configuration type needs a line here
// and another in ValidateAll.
std::unique_ptr<Configuration> Configuration::Load(std::string_view typeName) {
    if (typeName == GameplayConfiguration::kTypeName) return Load<GameplayConfiguration>();
    if (typeName == LevelsConfiguration::kTypeName) return Load<LevelsConfiguration>();
    if (typeName == UpgradeConfiguration::kTypeName) return Load<UpgradeConfiguration>();
    if (typeName == AssetsConfiguration::kTypeName) return Load<AssetsConfiguration>();
    if (typeName == GUIConfiguration::kTypeName) return Load<GUIConfiguration>();
    if (typeName == AudioConfiguration::kTypeName) return Load<AudioConfiguration>();
    if (typeName == EditorConfiguration::kTypeName) return Load<EditorConfiguration>();
    return nullptr;
}

void Configuration::ValidateAll() {
    ValidateInstance<GameplayConfiguration>();
    ValidateInstance<LevelsConfiguration>();
    ValidateInstance<UpgradeConfiguration>();
    ValidateInstance<AssetsConfiguration>();
    ValidateInstance<GUIConfiguration>();
    ValidateInstance<AudioConfiguration>();
    ValidateInstance<EditorConfiguration>();
}

}  // namespace tt
