#pragma once
// EnemyWaveSO: one kind of enemy wave, shipped as content/waves/<Name>.json and shared by every
// level that names it. A file is read once per run and cached; a faulty file throws a
// ContentError naming the file, the JSON path and the reason.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/json_fields.h"

namespace tt {

class EnemyWaveSO {
public:
    // Seconds of warning between the start of the wave and its first enemy; >= 0.
    float WaveDelay = 0.0f;
    // Template of the wave's enemy (a scene object carrying EnemyUnit); must be a registered
    // template name, which ValidateAll checks once the templates exist.
    std::string EnemyPrefab;
    // Seconds waited after each enemy, the last one included; >= 0.
    float EnemyDelay = 0.3f;
    // Half-width of the random change of that gap, in seconds; >= 0.
    float EnemyDelayVariation = 0.2f;
    // Enemies released by the wave; >= 1 in content (code may set 0: the wave then releases none).
    int32_t NumberOfEnemies = 10;
    // The wave bar shows this wave with the boss cell.
    bool BossWave = false;

    // The asset's name: its file name without ".json" (empty for assets made in code).
    std::string name;

    // <content>/waves/<name>.json
    static std::string AssetPath(std::string_view name);

    // The shared asset of that name: read and checked on the first call, the same object after.
    // A missing or faulty file throws ContentError and caches nothing.
    static std::shared_ptr<EnemyWaveSO> Load(std::string_view name);
    // Reads and checks one file, without the cache. Throws ContentError.
    static std::shared_ptr<EnemyWaveSO> LoadFile(const std::string& file);

    // Reads every field the object names; a key it leaves out keeps the current value.
    void ReadFields(JsonFields& in);
    // Values that cannot make a wave (a negative delay, no enemy at all).
    void CheckValues(const FieldChecks& check) const;
    // The enemy template must be registered; throws ContentError at "EnemyPrefab" otherwise.
    void CheckReferences(const std::string& file) const;

    // Loads the runner and boss waves named by AssetsConfiguration and checks the references of
    // every wave loaded so far. Meant for start-up once the templates are registered (and for
    // content checks after a level has been built); throws ContentError at the first fault.
    static void ValidateAll();

    // Forgets every cached asset (tests, and content reloads); Engine::ResetForTesting does this
    // too.
    static void ResetCacheForTesting();
};

}  // namespace tt
