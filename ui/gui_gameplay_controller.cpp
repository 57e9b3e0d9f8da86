#include "ui/gui_gameplay_controller.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/tween/tweens.h"

namespace tt {
namespace {

// A 3-vector as log lines show it: "(1.00, 0.00, -2.50)".
std::string Vec3Text(glm::vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

}  // namespace

void GUIGameplayController::CreateWavesProgressBar(const std::vector<WavePathData>& allWaves) {
    const size_t n = allWaves.size();
    waveCells.clear();
    currentWave = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool boss = allWaves[i].Wave && allWaves[i].Wave->BossWave;
        waveCells.push_back(WaveCell{boss, false});
    }
    waveBarWidth = 60.0f * static_cast<float>(n) - 10.0f;
    waveBarHeight = 50.0f;
}

void GUIGameplayController::CreateWavePointers(const std::vector<Ref<BezierPathComponent>>& allEnemyPaths) {
    allCurrentPaths = allEnemyPaths;
    waveAlerts.assign(allCurrentPaths.size(), WaveAlert{});
}

void GUIGameplayController::StartWaveAlert(const Ref<BezierPathComponent>& path, float visibleTime) {
    const float offTime = Time::time() + std::max(visibleTime, kMinAlertTime);
    for (size_t i = 0; i < allCurrentPaths.size() && i < waveAlerts.size(); ++i) {
        if (allCurrentPaths[i] != path) continue;
        waveAlerts[i].on = true;
        waveAlerts[i].offTime = offTime;
    }
}

bool GUIGameplayController::IsAlertVisible(int i) const {
    const WaveAlert& alert = waveAlerts.at(static_cast<size_t>(i));
    return alert.on && Time::time() < alert.offTime;
}

void GUIGameplayController::StartNextWave() {
    for (size_t i = 0; i < waveCells.size(); ++i) waveCells[i].frameActive = static_cast<int>(i) == currentWave;
    currentWave += 1;
}

void GUIGameplayController::AddCoinOnPosition(glm::vec3 pos) {
    (void)pos;  // the world point the coin starts from; it does not change the value
    GameManager::instance()->Progress.AddCoins(kCoinValue);
}

void GUIGameplayController::AddCoinOnPositionWithDelay(glm::vec3 pos, float delay) {
    Log::Info("AddCoinOnPositionWithDelay  " + Vec3Text(pos));
    Tweens::DelayedCall(delay, [this, pos] { AddCoinOnPosition(pos); }, /*unscaled=*/true, this);
}

}  // namespace tt
