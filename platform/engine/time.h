#pragma once
// Game time, real time, time scale and the fixed physics step. The frame loop is the only writer.
#include <cstdint>

namespace tt {

struct EngineInternals;

class Time {
public:
    // Seconds of game time: scaled, and frozen while the time scale is 0.
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    // Game seconds of this frame; inside a physics step, the fixed step.
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeAsDouble() { return unscaledTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
    static float timeScale() { return timeScale_; }
    static void set_timeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    // The longest game time one frame may advance; a stall runs a bounded number of steps.
    static float maximumDeltaTime() { return maximumDeltaTime_; }
    static int64_t frameCount() { return frameCount_; }
    static bool inFixedTimeStep() { return inFixedStep_; }

private:
    friend class Engine;
    friend struct EngineInternals;
    static void Reset();

    static inline double time_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline float timeScale_ = 1.0f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float maximumDeltaTime_ = 1.0f / 3.0f;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

class Application {
public:
    static int targetFrameRate() { return targetFrameRate_; }
    static void set_targetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Asks the runner to end the run after this frame (the quit-time callbacks then run).
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ClearQuitRequest() { quitRequested_ = false; }

private:
    static inline int targetFrameRate_ = -1;
    static inline bool quitRequested_ = false;
};

}  // namespace tt
