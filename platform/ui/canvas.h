#pragma once
// The UI canvas and its rectangles.
//
// A canvas lays out its UI in canvas units. With the reference scale mode one unit is a pixel of
// a 1080 x 1920 portrait screen: the canvas is scaled by the smaller of the two screen ratios
// so that all of it stays visible, and centred, leaving bars on the other axis (letterboxing).
// With the constant pixel mode one unit is one screen pixel and the canvas covers the screen.
// Canvas points are measured from the canvas centre, x to the right and y up.
//
// A RectTransform places its object's rectangle: its pivot sits `anchoredPosition` units from
// the centre of the parent's rectangle (scaled by the parents' transform scales), and the
// rectangle is `sizeDelta` units large around the pivot. Objects without a RectTransform pass
// their parent's rectangle through. The topmost Canvas above an object defines its space;
// rotations are left to the renderer and do not change hit rectangles.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class Camera;

// An axis-aligned rectangle; `min` is its lower left corner.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
    // Edges count as inside, so neighbouring controls both take a point on their shared edge;
    // the front-most one wins the hit test.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

enum class CanvasScaleMode { ScaleWithScreenSize, ConstantPixelSize };

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;  // how units map to pixels
    glm::vec2 referenceResolution{kReferenceWidth, kReferenceHeight};  // canvas size when scaled; positive
    int sortingOrder = 0;  // canvases with a higher order are drawn and hit in front

    void OnEnable() override;
    void OnDisable() override;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas area in canvas units.
    glm::vec2 size() const;
    // Where the canvas area lies on the screen, in pixels (origin bottom left).
    UiRect pixelRect() const;
    glm::vec2 CanvasToScreenPoint(glm::vec2 canvasPoint) const;
    glm::vec2 ScreenToCanvasPoint(glm::vec2 screenPoint) const;
    // The canvas point over which `camera` shows the world point.
    glm::vec2 WorldToCanvasPoint(const Camera& camera, glm::vec3 world) const;

    // Enabled canvases that have no Canvas above them, back to front: by sorting order, then
    // in the order they were enabled.
    static std::vector<Canvas*> RootCanvases();
    // The topmost Canvas on `go` or above it, or nullptr.
    static Canvas* RootOf(const GameObject* go);
};

class RectTransform : public Component {
public:
    glm::vec2 anchoredPosition{0.0f};     // canvas units from the parent rectangle's centre to the pivot
    glm::vec2 sizeDelta{100.0f, 100.0f};  // width and height in canvas units (before scales)
    glm::vec2 pivot{0.5f, 0.5f};          // the point of the rectangle that sits at anchoredPosition; 0..1 per axis

    // The topmost Canvas above this rectangle, or nullptr (then a default reference canvas is
    // assumed, as if one sat at the root).
    Canvas* canvas() const;
    // The rectangle in canvas units, measured from the canvas centre.
    UiRect canvasRect() const;
    // The rectangle in screen pixels.
    UiRect screenRect() const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const { return screenRect().Contains(screenPoint); }

    // The pivot in canvas units / in screen pixels.
    glm::vec2 pivotCanvasPosition() const;
    glm::vec2 screenPosition() const;
    // Moves the rectangle so that its pivot sits at the canvas point / the screen pixel.
    void SetPivotCanvasPosition(glm::vec2 canvasPoint);
    void SetScreenPosition(glm::vec2 screenPoint);
    // Moves the rectangle so that its pivot sits over the world point as `camera` shows it.
    void SetWorldPosition(const Camera& camera, glm::vec3 world);
};

// Fades and switches off the input of a whole subtree. Effects multiply down the hierarchy:
// a child's alpha is the product of every group above it, and it is interactable (or blocks
// raycasts) only while every group above it is. Disabled groups have no effect.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;          // multiplies the opacity of everything below; 0..1
    bool interactable = true;    // false: no control below takes presses
    bool blocksRaycasts = true;  // false: the pointer passes through everything below

    static float EffectiveAlpha(const GameObject* go);
    static bool EffectiveInteractable(const GameObject* go);
    static bool EffectiveBlocksRaycasts(const GameObject* go);
};

namespace ui_detail {

// Where an object's rectangle lies in canvas units while walking down from a canvas.
struct Placement {
    glm::vec2 centre{0.0f};  // centre of the rectangle
    glm::vec2 scale{1.0f};   // product of the transform scales below the canvas
    glm::vec2 size{0.0f};    // scaled size of the rectangle
};

// The canvas's own rectangle (centre 0, unit scale); a null canvas is a default reference one.
Placement CanvasPlacement(const Canvas* canvas);
// The placement of `go` given its parent's.
Placement ChildPlacement(const Placement& parent, const GameObject* go);
// The placement of `go` below `canvas` (its topmost canvas or nullptr).
Placement PlacementOf(const GameObject* go, const Canvas* canvas);
UiRect RectOf(const Placement& p);
// Screen pixels per canvas unit and the pixel the canvas centre lies on.
float ScaleFactorOf(const Canvas* canvas);
glm::vec2 ScreenCentre();

}  // namespace ui_detail

}  // namespace tt
