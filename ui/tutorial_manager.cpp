/*
 * Runs the tutorial level's drag demonstration and lets the waves go once the player has copied
 * it. Entering Gameplay starts a coroutine that loops the hand through press, drag and lift, while
 * Update separately watches the first tower. The two meet only in waveReleased, which Update's
 * path sets and the loop reads at its head, and in isHandVisible, which keeps their fades from
 * colliding. Moves, tilts and fades are tweens, and the code kills the old tween on a target
 * before it gives the hand a new one. BuildTutorialOverlay creates the objects and wires the
 * references before anything goes live.
 */
#include "ui/tutorial_manager.h"

#include <glm/gtc/quaternion.hpp>

#include "core/message.h"
#include "core/state_listener.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/audio_manager.h"
#include "towers/tower.h"
#include "units/enemy_spawner.h"

namespace tt {
namespace {

constexpr Color kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kTransparentBlack{0.0f, 0.0f, 0.0f, 0.0f};

glm::quat TurnAboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

}  // namespace

void TutorialManager::Awake() {
    camera = Camera::main();
    halfScreenSize = glm::vec2(static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f);
}

// The tilt and alpha are set directly, without a tween, so the first frame already shows the
// resting pose. isHandVisible must agree with the alpha from here on, because ShowAndHideHand
// trusts the flag and does nothing when it already matches.
void TutorialManager::Start() {
    if (RectTransform* rotation = handRotationHolder.get())
        rotation->transform()->set_localRotation(TurnAboutZ(normalZRotation));
    isHandVisible = startVisible;
    if (CanvasGroup* group = handHolderCanvasGroup.get()) group->alpha = startVisible ? 1.0f : 0.0f;
}

const StateListener<TutorialManager> TutorialManager::kStateListener{Message::PostGameStateChange,
                                                                     &TutorialManager::OnGameStateChanged};

void TutorialManager::OnEnable() { kStateListener.Add(this); }

void TutorialManager::OnDisable() { kStateListener.Remove(this); }

void TutorialManager::OnGameStateChanged(GameState newState, GameState /*oldState*/) {
    if (newState == GameState::Gameplay) StartFirstTutorial();
}

// The id is kept after a demonstration ends by itself, so StopSequence can also be handed the id
// of a finished one; 0 only means that none was ever started.
void TutorialManager::StartFirstTutorial() {
    if (demonstration != 0) StopSequence(demonstration);
    demonstration = StartSequence(Level_000Anim());
}

// Polled each frame instead of being tied to the demonstration, so a soldier that arrives in the
// middle of a cycle releases the wave at once.
void TutorialManager::Update() {
    const Tower* first = FirstTower.get();
    if (first && first->NumberOfUnitsInside >= 1 && !waveReleased) ReleaseWave();
}

void TutorialManager::ReleaseWave() {
    if (tt::EnemySpawner* spawner = EnemySpawner.get()) spawner->StartTutorialWave();
    else Log::Warning("TutorialManager: no EnemySpawner, the tutorial releases no wave");
    // Set even when there is no spawner: the warning is then logged once instead of every frame,
    // and the demonstration still ends.
    waveReleased = true;
    Log::Info("Tutorial releases the wave");
    // The fade-in lasts kTextFadeInTime, so a soldier arriving 0.5 s after the start finds it half
    // done. Unless it is killed, both tweens would write the same colour.
    if (Text* text = TutorialTMP.get()) {
        Tweens::Kill(text);
        Tweens::Colour(text, &text->color, kTransparentBlack, showHideAnimTime);
    }
    // Skipped when a cycle has already hidden the hand, so that cycle's own fade-out runs on
    // undisturbed.
    if (isHandVisible) {
        if (CanvasGroup* group = handHolderCanvasGroup.get()) {
            Tweens::Kill(group);
            Tweens::Alpha(group, &group->alpha, 0.0f, showHideAnimTime);
        }
        isHandVisible = false;
    }
}

// Each wait matches the length of the tween started just before it, so the steps follow one
// another without overlap: 0.2 + 0.4 + 2.0 + 0.4 + 0.2 s by default. A release 1.0 s into a cycle
// hides the hand immediately, but the coroutine runs another 2.2 s before it tests waveReleased
// and ends.
Sequence TutorialManager::Level_000Anim() {
    if (Text* text = TutorialTMP.get()) Tweens::Colour(text, &text->color, kOpaqueWhite, kTextFadeInTime);
    while (!waveReleased) {
        // The tower's position is read anew in each cycle, so a tower or camera that has moved is
        // picked up at the next press. The negative time makes the hand jump here while it is
        // still hidden; the curve is then unused.
        if (Tower* castleTower = CastleTower.get())
            MoveHandToWorldPosition(castleTower->transform()->position(), -1.0f, Ease::InOutCubic);
        ShowAndHideHand(true);
        Log::Info("Tutorial hand shows the drag");
        AudioManager::Play(GameSound::TutorialPrompt);
        co_await Wait::Seconds(showHideAnimTime);

        AnimateDown();
        co_await Wait::Seconds(rotationAnimTime);

        if (Tower* firstTower = FirstTower.get())
            MoveHandToWorldPosition(firstTower->transform()->position(), kDragTime, Ease::InOutCubic);
        co_await Wait::Seconds(kDragTime);

        AnimateUp();
        co_await Wait::Seconds(rotationAnimTime);

        // After a release in this cycle the flag is already false, so this call returns without
        // restarting the fade-out.
        ShowAndHideHand(false);
        co_await Wait::Seconds(showHideAnimTime);
    }
}

// The result can still be null when no main camera exists yet, so callers must check it.
Camera* TutorialManager::ViewCamera() {
    if (!camera) camera = Camera::main();
    return camera.get();
}

// Example with no offset: in a 540 x 960 window the half size is (270, 480), so a tower seen at
// pixel (350, 600) lies (80, 120) from the centre. At a canvas scale of 0.5 that becomes the
// anchored position (160, 240). Without a camera the point counts as pixel (0, 0).
glm::vec2 TutorialManager::HandTargetFor(glm::vec3 worldPos) {
    const Camera* view = ViewCamera();
    glm::vec2 pixels = posOffset - halfScreenSize;
    if (view) {
        const glm::vec3 s = view->WorldToScreenPoint(worldPos);
        pixels = glm::vec2(s.x + posOffset.x - halfScreenSize.x, s.y + posOffset.y - halfScreenSize.y);
    }
    // The target is measured in pixels from the screen centre; the hand's canvas scales with the
    // window, so the same spot is that many pixels over the canvas's pixels per unit.
    const RectTransform* holder = handPositionHolder.get();
    const float scale = holder ? ui_detail::ScaleFactorOf(holder->canvas()) : 1.0f;
    // A scale of zero would turn the position into infinities, so the unscaled pixels are returned
    // instead.
    return scale > 0.0f ? pixels / scale : pixels;
}

void TutorialManager::MoveHandToWorldPosition(glm::vec3 worldPos, float animTime, Ease animCurve) {
    RectTransform* holder = handPositionHolder.get();
    if (!holder) return;
    if (!ViewCamera()) {
        Log::Warning("TutorialManager: no main camera, the hand stays where it is");
        return;
    }
    // Worked out once per call: a tween heads for this fixed point and does not follow a camera
    // that moves during the drag.
    const glm::vec2 target = HandTargetFor(worldPos);
    // A drag still running would pull the hand away from where it is put now.
    Tweens::Kill(holder);
    if (animTime <= 0.0f) {
        holder->anchoredPosition = target;
        return;
    }
    Tweens::AnchoredPosition(holder, &holder->anchoredPosition, target, animTime).SetEase(animCurve);
}

void TutorialManager::AnimateUp() {
    if (RectTransform* rotation = handRotationHolder.get()) {
        Tweens::Kill(rotation->transform());
        Tweens::LocalRotation(rotation->transform(), TurnAboutZ(normalZRotation), rotationAnimTime);
    }
}

// Kills the tilt still running on the same transform, as AnimateUp does, so the latest call
// decides where the hand ends up.
void TutorialManager::AnimateDown() {
    if (RectTransform* rotation = handRotationHolder.get()) {
        Tweens::Kill(rotation->transform());
        Tweens::LocalRotation(rotation->transform(), TurnAboutZ(downZRotation), rotationAnimTime);
    }
}

// The flag changes when the fade starts, not when it ends, so a repeated call during a fade does
// not restart it.
void TutorialManager::ShowAndHideHand(bool visible) {
    if (isHandVisible == visible) return;
    if (CanvasGroup* group = handHolderCanvasGroup.get()) {
        Tweens::Kill(group);
        Tweens::Alpha(group, &group->alpha, visible ? 1.0f : 0.0f, showHideAnimTime);
    }
    isHandVisible = visible;
}

namespace {

constexpr const char* kInstructionText = "Drag from your castle to a tower";
// Canvas units from the canvas centre to the instruction text: near the top of 1080 x 1920, just
// under the display's wave bar (its lowest part, 690 above the centre), so that it runs under
// none of the display's parts. The canvas scales with the window, so this holds at any size.
constexpr glm::vec2 kTextPosition{0.0f, 610.0f};
// Centred at 610, the 120-high box reaches up to 670, which stays below the wave bar's 690. On the
// 1080-wide canvas the 1000 width leaves 40 units on either side.
constexpr glm::vec2 kTextSize{1000.0f, 120.0f};
// The line is about 14 font sizes wide in the game's bold face: at 56 it keeps a margin inside
// its 1000-wide box.
constexpr float kTextFontSize = 56.0f;
constexpr glm::vec2 kHandSize{180.0f, 180.0f};

GameObject* UiChild(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

}  // namespace

GameObject* BuildTutorialOverlay(Transform* levelRoot, Tower* castleTower, Tower* firstTower, EnemySpawner* spawner) {
    GameObject* root = GameObject::Create("TutorialManager");
    auto* manager = root->AddComponent<TutorialManager>();
    manager->CastleTower = castleTower;
    manager->FirstTower = firstTower;
    manager->EnemySpawner = spawner;

    GameObject* canvasGo = UiChild(root, "TutorialCanvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // Above the gameplay display, below the menus and popups (their canvas is in front of it).
    canvas->sortingOrder = 10;

    GameObject* textGo = UiChild(canvasGo, "TutorialText");
    auto* textRect = textGo->AddComponent<RectTransform>();
    textRect->anchoredPosition = kTextPosition;
    textRect->sizeDelta = kTextSize;
    auto* text = textGo->AddComponent<Text>();
    text->text = kInstructionText;
    text->fontSize = kTextFontSize;
    // Same white as the fade-in's target, so only the alpha changes while the text appears.
    text->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
    text->raycastTarget = false;
    manager->TutorialTMP = text;

    GameObject* positionGo = UiChild(canvasGo, "HandPositionHolder");
    auto* positionRect = positionGo->AddComponent<RectTransform>();
    positionRect->sizeDelta = kHandSize;
    // The hand must never take the drag it demonstrates.
    auto* group = positionGo->AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    manager->handPositionHolder = positionRect;
    manager->handHolderCanvasGroup = group;

    // A child of the position holder, so the tilt turns the image without touching the anchored
    // position that the drag tween writes, and the parent's canvas group fades the image with it.
    GameObject* rotationGo = UiChild(positionGo, "HandRotationHolder");
    auto* rotationRect = rotationGo->AddComponent<RectTransform>();
    rotationRect->sizeDelta = kHandSize;
    auto* image = rotationGo->AddComponent<Image>();
    image->sprite = "hand";
    image->raycastTarget = false;
    manager->handRotationHolder = rotationRect;

    // Comes last, so that the manager's callbacks find every reference wired. A level that is not
    // live yet only becomes the parent, and without a level the root is returned unparented and
    // not made live here.
    if (levelRoot && levelRoot->gameObject()->isLive()) Engine::MakeLive(root, levelRoot);
    else if (levelRoot) root->transform()->SetParent(levelRoot, false);
    return root;
}

}  // namespace tt
