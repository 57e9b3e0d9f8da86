#pragma once
// TutorialManager: the demonstration of the tutorial level. A hand drawn over the screen presses
// on the castle's tower, drags to the first tower and lifts, again and again, under a line of
// instruction text. The first frame the first tower holds a soldier, the level's waves are
// released, the text and the hand fade out and the demonstration stops at its next loop head.
//
// What must stay true:
//   - the wave is released at most once per level, whatever the game state;
//   - the demonstration looks at the release only at its loop head, so a cycle in progress
//     plays to its end (unseen, since the release has already hidden the hand);
//   - one demonstration runs at a time.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/sequence.h"
#include "platform/engine/singleton.h"
#include "platform/tween/ease.h"

namespace tt {

class Camera;
class CanvasGroup;
class EnemySpawner;
class RectTransform;
class Text;
class Tower;

class TutorialManager : public SingletonBehaviour<TutorialManager> {
public:
    // Seconds of the instruction text's fade-in at the start of the demonstration.
    static constexpr float kTextFadeInTime = 1.0f;
    // Seconds the hand takes (and the demonstration waits) to drag from tower to tower.
    static constexpr float kDragTime = 2.0f;

    // Where each demonstration starts (the castle's own tower).
    Ref<Tower> CastleTower;
    // Where it ends; its first soldier releases the wave.
    Ref<Tower> FirstTower;
    // The level's spawner; started once by the release. Absent: nothing is started.
    Ref<tt::EnemySpawner> EnemySpawner;
    // The instruction text; its colour as built is where its fade-in starts.
    Ref<Text> TutorialTMP;
    // Moved (anchored position, relative to the screen centre) to place the hand.
    Ref<RectTransform> handPositionHolder;
    // Pixels added to every hand position.
    glm::vec2 posOffset{0.0f};
    // Turned about z to tilt the hand.
    Ref<RectTransform> handRotationHolder;
    // Degrees of the resting tilt.
    float normalZRotation = -5.0f;
    // Degrees of the pressing tilt.
    float downZRotation = 15.0f;
    // Seconds of one tilt.
    float rotationAnimTime = 0.4f;
    // Its alpha shows (1) or hides (0) the hand.
    Ref<CanvasGroup> handHolderCanvasGroup;
    // Whether the hand is visible from the first frame.
    bool startVisible = false;
    // Seconds of the hand's and the text's fades.
    float showHideAnimTime = 0.2f;
    // Half the screen's width and height in pixels, taken at creation.
    glm::vec2 halfScreenSize{0.0f};

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // Entering Gameplay starts the demonstration; other states are ignored.
    void OnGameStateChanged(GameState newState, GameState oldState);
    // Starts the demonstration (ending one already running), for a control bound in the scene.
    void StartFirstTutorial();
    // The demonstration loop: 3.2 s per cycle with the default times, until the release.
    Sequence Level_000Anim();
    // Places the hand over `worldPos` as the camera shows it (plus posOffset): at once when
    // `animTime` <= 0, else by a tween of `animTime` seconds with `animCurve`.
    void MoveHandToWorldPosition(glm::vec3 worldPos, float animTime, Ease animCurve);
    // Tilts the hand back to normalZRotation over rotationAnimTime.
    void AnimateUp();
    // Tilts the hand to downZRotation over rotationAnimTime.
    void AnimateDown();
    // Fades the hand in or out over showHideAnimTime; nothing when it is already so.
    void ShowAndHideHand(bool visible);

    // Read-only views for the level and tests.
    bool IsHandVisible() const { return isHandVisible; }
    bool WaveReleased() const { return waveReleased; }
    // The anchored position that places the hand over `worldPos`.
    glm::vec2 HandTargetFor(glm::vec3 worldPos);

private:
    // Hears "PostGameStateChange" while enabled.
    static const StateListener<TutorialManager> kStateListener;
    // Fires the release once the first tower holds a soldier.
    void ReleaseWave();
    // The main camera, taken at creation (taken again at use if there was none).
    Camera* ViewCamera();

    // The main camera, taken at creation.
    Ref<Camera> camera;
    // Whether the hand is shown or fading in.
    bool isHandVisible = false;
    // Set once the wave has been released; it ends the demonstration.
    bool waveReleased = false;
    // The running demonstration, 0 when none has been started.
    SequenceId demonstration = 0;
};

// Builds the tutorial overlay under `levelRoot`: the "TutorialManager" object wired to the three
// given, with a screen-space canvas holding the instruction text (white, transparent at start)
// near the top and the hand (position holder > rotation holder with the "hand" image, faded by a
// canvas group that lets the pointer through). Live at once when `levelRoot` is live, else with
// it. Returns the TutorialManager's object.
GameObject* BuildTutorialOverlay(Transform* levelRoot, Tower* castleTower, Tower* firstTower, EnemySpawner* spawner);

}  // namespace tt
