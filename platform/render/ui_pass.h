#pragma once
// The UI of a frame as vertices: first the UI hung below world objects (the castle's hit-point
// bar) over the points they hang from, then every active root canvas in order. Images become
// rounded rectangles, raised cards, sprites from the atlas, countdown rings or the shapes their
// object's look asks for; texts become glyph quads from the font atlas. No graphics context is
// needed; the renderer sends the vertices in one draw.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/sprite_art.h"
#include "platform/ui/canvas.h"

namespace tt {
class GameObject;
class Image;
}  // namespace tt

namespace tt::render {

struct UiVertex {
    float pos[2];  // screen pixels, origin bottom left
    float uv[2];   // atlas coordinates; rounded rectangles: the pixel offset from their centre
    float color[4];
    float mode;      // 0 plain, 1 font coverage, 2 coin, 3 sprite art, 4 rounded rectangle
    float shape[3];  // rounded rectangles: half width, half height and corner radius, pixels
    bool operator==(const UiVertex&) const = default;
};

class UiPass {
public:
    // Lays out `worldUi` and the root canvases for a frame of `width` x `height` pixels, with
    // the glyphs of `font` (none are drawn while it is not loaded).
    void Build(const std::vector<WorldUi>& worldUi, const Font& font, int width, int height);
    const std::vector<UiVertex>& vertices() const { return verts_; }
    int quads() const { return quads_; }  // rectangles and glyphs in the vertices

private:
    struct Walk {
        const Canvas* canvas = nullptr;  // the root canvas being drawn
        float scale = 1.0f;              // screen pixels per canvas unit
        glm::vec2 centre{0.0f};          // the screen pixel of the canvas centre
    };

    void WalkCanvas(GameObject* go, const Walk& walk);
    void WalkWorldUi(GameObject* go, const ui_detail::Placement& parent, const WorldUi& at, float scale);
    void DrawImage(GameObject* go, const Image& img, const UiRect& r, float scale, glm::vec2 parentCentre);
    void DrawText(GameObject* go, const UiRect& r, float pixelSize);
    void PushQuad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& color, float mode);
    void PushTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& color);
    void PushRounded(const UiRect& r, float radius, const glm::vec4& color);
    void PushCard(const UiRect& r, const glm::vec4& color, bool pressed, float scale);
    void PushSprite(SpriteArt art, const UiRect& r, const glm::vec4& color);

    const Font* font_ = nullptr;   // valid during Build only
    std::vector<UiVertex> verts_;  // reused every frame, so steady drawing allocates nothing
    int quads_ = 0;
};

}  // namespace tt::render
