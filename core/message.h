#pragma once
// The names of every event the game passes to the Messenger bus. Broadcasters and listeners
// meet only through these texts, so a text must never change without changing both sides.

namespace tt {

class Message {
public:
    // (GameState newState, GameState previousState), before GameManager stores the new state.
    static constexpr const char* PreGameStateChange = "PreGameStateChange";
    // (GameState newState, GameState previousState), right after the new state is stored.
    static constexpr const char* PostGameStateChange = "PostGameStateChange";
    // No payload: the tap-and-hold gestures released the touch; towers stop sending.
    static constexpr const char* OnStopSendingUnits = "OnStopSendingUnits";
    // No payload: a drag gesture ended; towers stop sending and drop their selection.
    static constexpr const char* OnStopSendingUnitsDragAndDrop = "OnStopSendingUnitsDragAndDrop";
    // No payload: an upgrade has just been paid for.
    static constexpr const char* OnUpdateBought = "OnUpdateBought";
    // No payload: the level's last enemy wave has started.
    static constexpr const char* OnLastWaveStarted = "OnLastWaveStarted";
    // Reserved; nothing broadcasts or listens to it.
    static constexpr const char* GUIPanelChange = "GUIPanelChange";
    // Reserved; nothing broadcasts or listens to it. Its text is deliberately "OnBulletShoot".
    static constexpr const char* OnStopTime = "OnBulletShoot";
};

}  // namespace tt
