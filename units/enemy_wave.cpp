#include "units/enemy_wave.h"

#include <map>

#include <nlohmann/json.hpp>

#include "core/config_assets.h"
#include "core/config_base.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/paths.h"
#include "platform/engine/templates.h"

namespace tt {
namespace {

// Loaded assets by name; an entry exists only for a file that read and checked without fault.
std::map<std::string, std::shared_ptr<EnemyWaveSO>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<EnemyWaveSO>, std::less<>> cache;
    // The first use joins the reset, so a fresh run reads the wave files again.
    [[maybe_unused]] static const bool resetRegistered =
        (Engine::AddResetHook([] { EnemyWaveSO::ResetCacheForTesting(); }), true);
    return cache;
}

bool TemplateExists(std::string_view name) {
    if (Configuration::templateExists) return Configuration::templateExists(name);
    return Templates::Exists(name);
}

}  // namespace

std::string EnemyWaveSO::AssetPath(std::string_view name) {
    return Paths::ContentPath() + "/waves/" + std::string(name) + ".json";
}

std::shared_ptr<EnemyWaveSO> EnemyWaveSO::Load(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    // A name is a file in waves/, never a path that leads out of it.
    if (!Paths::IsPlainName(name))
        throw ContentError(
            Paths::ContentPath() + "/waves", {},
            "the wave name \"" + std::string(name) + "\" is not a plain name (no path separator, no \"..\")");
    std::shared_ptr<EnemyWaveSO> wave = LoadFile(AssetPath(name));
    wave->name = std::string(name);
    cache.emplace(std::string(name), wave);
    return wave;
}

std::shared_ptr<EnemyWaveSO> EnemyWaveSO::LoadFile(const std::string& file) {
    if (!FileIo::PathExists(file)) throw ContentError(file, {}, "the wave file does not exist");
    const nlohmann::json root = ReadJsonFile(file);
    auto wave = std::make_shared<EnemyWaveSO>();
    JsonFields fields(root, file);
    fields.Require("EnemyPrefab");
    wave->ReadFields(fields);
    fields.RejectUnknownKeys();
    wave->CheckValues(FieldChecks(file));
    return wave;
}

void EnemyWaveSO::ReadFields(JsonFields& in) {
    in.Read("WaveDelay", WaveDelay);
    in.Read("EnemyPrefab", EnemyPrefab);
    in.Read("EnemyDelay", EnemyDelay);
    in.Read("EnemyDelayVariation", EnemyDelayVariation);
    in.Read("NumberOfEnemies", NumberOfEnemies);
    in.Read("BossWave", BossWave);
}

void EnemyWaveSO::CheckValues(const FieldChecks& check) const {
    using L = ContentLimits;
    // Bounded waits: a level made of them always ends.
    check.NotNegative("WaveDelay", WaveDelay);
    check.AtMost("WaveDelay", WaveDelay, L::kMaxSeconds);
    check.NotEmpty("EnemyPrefab", EnemyPrefab);
    check.NotNegative("EnemyDelay", EnemyDelay);
    check.AtMost("EnemyDelay", EnemyDelay, L::kMaxSeconds);
    check.NotNegative("EnemyDelayVariation", EnemyDelayVariation);
    check.AtMost("EnemyDelayVariation", EnemyDelayVariation, L::kMaxSeconds);
    // A wave in content that releases nobody is a mistake: it would only delay the next wave.
    check.AtLeast("NumberOfEnemies", NumberOfEnemies, 1);
    check.AtMost("NumberOfEnemies", NumberOfEnemies, L::kMaxCount);
}

void EnemyWaveSO::CheckReferences(const std::string& file) const {
    if (!TemplateExists(EnemyPrefab))
        throw ContentError(file, "EnemyPrefab", "no template named \"" + EnemyPrefab + "\"");
}

void EnemyWaveSO::ValidateAll() {
    const AssetsConfiguration* assets = AssetsConfiguration::instance();
    if (!assets->RunnerWave.empty()) Load(assets->RunnerWave);
    if (!assets->BossWave.empty()) Load(assets->BossWave);
    for (const auto& [name, wave] : Cache()) wave->CheckReferences(AssetPath(name));
}

void EnemyWaveSO::ResetCacheForTesting() { Cache().clear(); }

}  // namespace tt
