// The configuration asset loader on arbitrary bytes. The first byte picks one of the seven asset
// classes; the rest is that asset's JSON file. Loading must end in a loaded asset or a
// ConfigError whose text is one line naming the asset's file; any other exception escapes and
// is a finding. A loaded asset then runs its reference checks against a stand-in template table.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/configuration.h"
#include "platform/engine/paths.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

using tt::fuzz::Require;

constexpr const char* kAssetClasses[] = {"GameplayConfiguration", "LevelsConfiguration", "UpgradeConfiguration",
                                         "AssetsConfiguration",   "GUIConfiguration",    "AudioConfiguration",
                                         "EditorConfiguration"};

// The content folder of this process: _Configuration/ holds the one asset under test.
const tt::fuzz::ScratchFolder& Content() {
    static const tt::fuzz::ScratchFolder folder;
    return folder;
}

void CheckOneLine(const tt::ContentError& e, const std::string& file) {
    const std::string what = e.what();
    Require(what.find('\n') == std::string::npos && what.find('\r') == std::string::npos,
            "a configuration error spans more than one line", what);
    Require(e.file() == file, "a configuration error names another file", what);
    Require(!e.reason().empty(), "a configuration error without a reason", what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tt::Paths::SetContentPath(Content().path().string());
    // Every name of even length counts as a template, so both outcomes of a reference are reached.
    tt::Configuration::templateExists = [](std::string_view name) { return name.size() % 2 == 0; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* typeName = kAssetClasses[data[0] % std::size(kAssetClasses)];
    const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string file = Content().Write(std::string("_Configuration/") + typeName + ".json", json);
    Require(file == tt::Configuration::AssetPath(typeName), "the asset is not where the loader looks", file);

    std::unique_ptr<tt::Configuration> asset;
    try {
        asset = tt::Configuration::Load(typeName);
    } catch (const tt::ConfigError& e) {
        CheckOneLine(e, file);
        return 0;
    }
    Require(asset != nullptr, "an existing asset file loaded as nothing", typeName);
    Require(std::string_view(asset->TypeName()) == typeName, "the loader made an asset of another class", typeName);
    try {
        asset->CheckReferences(tt::ReferenceChecks(file));
    } catch (const tt::ConfigError& e) {
        CheckOneLine(e, file);
    }
    return 0;
}
