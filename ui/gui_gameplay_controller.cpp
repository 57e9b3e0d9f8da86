/*
 * Runs the display seen during play: level and coin texts, the wave bar, alerts at the path starts
 * and coins flying to the counter. The bar and the alerts each pair a list of plain state
 * (waveCells, waveAlerts) with a list of built views (allWPI, allUIPanels), matched by index.
 * CreateWavesProgressBar must run before StartNextWave, and CreateWavePointers before
 * StartWaveAlert. A coin is reported to LevelStatsRecorder when it is earned but reaches the
 * player's progress only in CoinLanded.
 */
#include "ui/gui_gameplay_controller.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/config_assets.h"
#include "core/config_gui.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/audio_manager.h"
#include "services/level_stats_recorder.h"
#include "ui/hud_builder.h"
#include "ui/wave_progress_indicator.h"
#include "ui/world_to_ui_panel.h"
#include "util/transform_extensions.h"

namespace tt {
namespace {

// A 3-vector as log lines show it: "(1.00, 0.00, -2.50)".
std::string Vec3Text(glm::vec3 v) {
    char buf[96];
    // snprintf cuts a text too long for the buffer instead of writing past its end.
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

// Cells are 50 wide and 60 apart, centred on the holder: the bar is 60 n - 10 wide.
float CellCentreX(size_t i, size_t n) {
    // For 3 cells the bar is 170 wide and starts at -85, so the centres fall at -60, 0 and 60.
    return 60.0f * static_cast<float>(i) - (60.0f * static_cast<float>(n) - 10.0f) * 0.5f + 25.0f;
}

// Dereferenced without a check, so the configuration must exist before the first call.
const AssetsConfiguration& Assets() { return *AssetsConfiguration::instance(); }

}  // namespace

void GUIGameplayController::Awake() {
    // Canvas units of the reference canvas, whatever the window: the counter it flies to is laid
    // out on that canvas and keeps its place there when the window changes size.
    CoinEndPos = {Canvas::kReferenceWidth * 0.5f - kCoinEndInset, Canvas::kReferenceHeight * 0.5f - kCoinEndInset};
    camera = Camera::main();
}

void GUIGameplayController::OnEnable() {
    // No state message arrives while the component is disabled, so the counter is brought up to
    // date here.
    UpdateCoinsCounter();
    Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this,
                                                 &GUIGameplayController::OnGameStateChanged);
}

void GUIGameplayController::OnDisable() {
    Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this,
                                                    &GUIGameplayController::OnGameStateChanged);
}

void GUIGameplayController::OnGameStateChanged(GameState newState, GameState) {
    if (newState != GameState::Gameplay) return;
    UpdateLevelText();
    UpdateCoinsCounter();
    if (const GameManager* gm = GameManager::cachedInstance())
        Log::Info("Gameplay shows " + LevelText(gm->PlayedLevel()));
}

std::string GUIGameplayController::LevelText(int level) {
    // Levels count from 0 inside and from 1 on screen: 0 reads "Level 1", while a negative number
    // stands for the training.
    if (level < 0) return "Training";
    return "Level " + std::to_string(level + 1);
}

void GUIGameplayController::UpdateLevelText() {
    const GameManager* gm = GameManager::cachedInstance();
    if (Text* text = LevelNumberText.get(); text && gm) text->text = LevelText(gm->PlayedLevel());
}

void GUIGameplayController::UpdateCoinsCounter() {
    const GameManager* gm = GameManager::cachedInstance();
    if (Text* text = CoinsText.get(); text && gm) text->text = std::to_string(gm->Progress.coins);
}

void GUIGameplayController::CreateWavesProgressBar(const std::vector<WavePathData>& allWaves) {
    const size_t n = allWaves.size();
    waveCells.clear();
    // StartNextWave counts on from here, so a new bar begins again at its first cell.
    currentWave = 0;
    for (size_t i = 0; i < n; ++i) {
        // An entry without a wave gets a plain cell.
        const bool boss = allWaves[i].Wave && allWaves[i].Wave->BossWave;
        waveCells.push_back(WaveCell{boss, false});
    }
    // Called after waveCells is filled, because it reads each cell's boss flag by index to choose
    // the template.
    BuildWaveCells(allWaves);
    waveBarWidth = 60.0f * static_cast<float>(n) - 10.0f;
    waveBarHeight = 50.0f;
    if (RectTransform* scaler = WaveIndicatorsScaler.get()) scaler->sizeDelta = {waveBarWidth, waveBarHeight};
    UpdateCoinsCounter();
}

void GUIGameplayController::BuildWaveCells(const std::vector<WavePathData>& allWaves) {
    // Cleared before the holder test, so that without a holder no cell of an earlier bar stays in
    // the list.
    allWPI.clear();
    RectTransform* holder = waveIndicatorHolder.get();
    if (!holder) return;
    TransformEx::KW_DestroyAllChildren(holder->transform());
    const std::string plain = HudTemplates::NameOr(Assets().WaveProgressIndicatorUIPrefab, HudTemplates::WAVE_CELL);
    const std::string boss =
        HudTemplates::NameOr(Assets().WaveProgressIndicatorBossUIPrefab, HudTemplates::WAVE_CELL_BOSS);
    for (size_t i = 0; i < allWaves.size(); ++i) {
        GameObject* go = Templates::Instantiate(waveCells[i].boss ? boss : plain, glm::vec3(0.0f),
                                                glm::quat(1.0f, 0.0f, 0.0f, 0.0f), holder->transform());
        WaveProgressIndicator* cell = go ? go->GetComponent<WaveProgressIndicator>() : nullptr;
        // A cell starts unmarked; StartNextWave switches the frame on when its wave comes.
        if (cell && cell->Frame) cell->Frame->SetActive(false);
        if (RectTransform* rect = go ? go->GetComponent<RectTransform>() : nullptr)
            rect->anchoredPosition = {CellCentreX(i, allWaves.size()), 0.0f};
        // A cell that could not be built is kept as null, so index i still means wave i.
        allWPI.push_back(cell);
    }
}

void GUIGameplayController::CreateWavePointers(const std::vector<Ref<BezierPathComponent>>& allEnemyPaths) {
    allCurrentPaths = allEnemyPaths;
    // One fresh alert for each path, all off; the entries share their index with allCurrentPaths
    // and, once built, with allUIPanels.
    waveAlerts.assign(allCurrentPaths.size(), WaveAlert{});
    BuildWaveAlerts();
}

void GUIGameplayController::BuildWaveAlerts() {
    // Old alerts are destroyed one by one and not by emptying the parent, so other children of
    // WorldUIPanel stay.
    for (const Ref<WorldToUIPanel>& old : allUIPanels)
        if (old) GameObject::Destroy(old->gameObject());
    allUIPanels.clear();
    Transform* parent = WorldUIPanel.get();
    if (!parent) return;
    const std::string name = HudTemplates::NameOr(Assets().WaveAlertUIPreafab, HudTemplates::WAVE_ALERT);
    for (const Ref<BezierPathComponent>& path : allCurrentPaths) {
        GameObject* go = Templates::Instantiate(name, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
        WorldToUIPanel* alert = go ? go->GetComponent<WorldToUIPanel>() : nullptr;
        if (alert) {
            // The alert points at the path's start. Without a path it keeps the target it was
            // created with.
            if (path) alert->TargetPos = path->path().GetPointAtTime(0.0f);
            alert->TurnOnOff(false);
        }
        // Pushed even when null, to keep the panels in line with the paths.
        allUIPanels.push_back(alert);
    }
}

void GUIGameplayController::StartWaveAlert(const Ref<BezierPathComponent>& path, float visibleTime) {
    // An end time on the game clock, so it moves no closer while game time is stopped. A very
    // short visibleTime is raised to kMinAlertTime.
    const float offTime = Time::time() + std::max(visibleTime, kMinAlertTime);
    // Played once, outside the loop, however many entries match; without a path it sounds at the
    // world origin.
    AudioManager::PlayAt(GameSound::WaveAlert, path ? path->path().GetPointAtTime(0.0f) : glm::vec3(0.0f));
    for (size_t i = 0; i < allCurrentPaths.size() && i < waveAlerts.size(); ++i) {
        // The loop goes on after a match, so a path listed twice lights both of its alerts.
        if (allCurrentPaths[i] != path) continue;
        waveAlerts[i].on = true;
        waveAlerts[i].offTime = offTime;
        if (i < allUIPanels.size() && allUIPanels[i]) allUIPanels[i]->TurnOnOffWithTime(true, visibleTime);
    }
}

bool GUIGameplayController::IsAlertVisible(int i) const {
    const size_t k = static_cast<size_t>(i);
    // A built panel answers for itself; the recorded times serve only where there is none. An
    // index out of range, a negative one included, ends in at(), which throws.
    if (k < allUIPanels.size() && allUIPanels[k]) return allUIPanels[k]->IsVisible();
    const WaveAlert& alert = waveAlerts.at(k);
    return alert.on && Time::time() < alert.offTime;
}

void GUIGameplayController::StartNextWave() {
    // currentWave is still the index of the wave now starting. With 3 waves the first call marks
    // cell 0, logs "1 of 3" and leaves 1; a fourth call matches no cell, so it clears the last
    // frame and logs nothing.
    for (size_t i = 0; i < waveCells.size(); ++i) waveCells[i].frameActive = static_cast<int>(i) == currentWave;
    for (size_t i = 0; i < allWPI.size(); ++i)
        if (WaveProgressIndicator* cell = allWPI[i].get(); cell && cell->Frame)
            cell->Frame->SetActive(static_cast<int>(i) == currentWave);
    if (static_cast<size_t>(currentWave) < waveCells.size())
        Log::Info("Wave bar marks wave " + std::to_string(currentWave + 1) + " of " + std::to_string(waveCells.size()));
    currentWave += 1;
}

Camera* GUIGameplayController::MainCamera() {
    // Looked up again when the reference is empty, as when no camera existed at Awake or the old
    // one is gone.
    if (!camera) camera = Camera::main();
    return camera.get();
}

void GUIGameplayController::AddCoinOnPosition(glm::vec3 pos) {
    // Reported here and not in FlyCoin, because the delayed variant reports its coin before the
    // wait and then calls FlyCoin too.
    LevelStatsRecorder::CoinOnItsWay(kCoinValue);
    FlyCoin(pos);
}

void GUIGameplayController::FlyCoin(glm::vec3 pos) {
    RectTransform* holder = CoinsHolderPanel.get();
    const std::string name = HudTemplates::NameOr(Assets().UICoinPrefab, HudTemplates::COIN);
    // A missing holder, an unknown template and a coin without a RectTransform all leave rect null
    // and share the fallback below.
    GameObject* coin =
        holder && Templates::Exists(name)
            ? Templates::Instantiate(name, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), holder->transform())
            : nullptr;
    RectTransform* rect = coin ? coin->GetComponent<RectTransform>() : nullptr;
    if (!rect) {  // nowhere to fly: the coins count at once
        CoinLanded();
        return;
    }
    // The world point's pixel, taken into the coin's canvas by the canvas itself (its scale and
    // letterbox), so the coin starts over the point at any window size.
    const Camera* cam = MainCamera();
    // Without a camera the coin starts from the middle of the screen.
    const glm::vec2 pixel =
        cam ? glm::vec2(cam->WorldToScreenPoint(pos))
            : glm::vec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height)) * 0.5f;
    rect->SetScreenPosition(pixel);
    // Read only after SetScreenPosition has placed the coin, so the hop rises from its starting
    // point.
    const glm::vec2 hop = rect->anchoredPosition + glm::vec2(0.0f, kCoinHopHeight);
    // The callbacks hold references they can test, since the coin or the display may be destroyed
    // during the flight.
    const Ref<RectTransform> coinRef(rect);
    const Ref<GUIGameplayController> self(this);
    Tweens::AnchoredPosition(rect, &rect->anchoredPosition, hop, kCoinHopTime).OnComplete([coinRef, self] {
        RectTransform* r = coinRef.get();
        if (!r || !self) return;
        // The second leg is created only when the hop completes, so the two tweens do not pull at
        // the same position together. InQuart starts slowly and speeds up toward the counter.
        Tweens::AnchoredPosition(r, &r->anchoredPosition, self->CoinEndPos, GUIConfiguration::instance()->CoinAnimTime)
            .SetEase(Ease::InQuart)
            .OnComplete([self] {
                if (self) self->CoinLanded();
            });
    });
}

void GUIGameplayController::CoinLanded() {
    // Added before the counter is refreshed, because UpdateCoinsCounter reads the total from
    // Progress.
    GameManager::instance()->Progress.AddCoins(kCoinValue);
    AudioManager::CoinLanded();
    UpdateCoinsCounter();
}

void GUIGameplayController::AddCoinOnPositionWithDelay(glm::vec3 pos, float delay) {
    Log::Info("AddCoinOnPositionWithDelay  " + Vec3Text(pos));
    // Earned now, though it lands later: a play that ends meanwhile still counts it.
    LevelStatsRecorder::CoinOnItsWay(kCoinValue);
    // The wait runs on real time, so the game speed does not change it. It calls FlyCoin, not
    // AddCoinOnPosition, which would report the same coin a second time.
    Tweens::DelayedCall(
        delay, [this, pos] { FlyCoin(pos); }, /*unscaled=*/true, this);
}

}  // namespace tt
