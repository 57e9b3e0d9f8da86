/*
 * Turns the UI's objects into one list of coloured triangles in screen pixels, rebuilt from
 * nothing by each Build. Build walks the world-anchored UI first and the root canvases after it,
 * and both walks emit an object's image, then its text, then its children, so later vertices
 * belong on top. DrawImage picks a look from the image's sprite name, HUD shape, fill and button;
 * DrawText takes glyph rectangles from the font. Both end in the Push methods, whose mode number
 * tells the UI shader how to read each vertex.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "platform/camera/screen.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"

namespace tt::render {
namespace {

constexpr float kWorldUiScale = 1.5f;  // world UI size against the screen canvases, for phone reading
// Multiplied by the image's own colour, so a white image shows exactly this green.
constexpr glm::vec4 kCardColour{0.49f, 0.83f, 0.40f, 1.0f};  // an affordable upgrade: fresh green under dark text

}  // namespace

// `a` is the bottom-left corner on screen, while uvA is the top-left of the texture area. Screen y
// grows upwards and texture rows grow downwards, so the bottom corners take uvB.y.
void UiPass::PushQuad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& c, float mode) {
    auto v = [&](float x, float y, float u, float w) {
        return UiVertex{{x, y}, {u, w}, {c.x, c.y, c.z, c.w}, mode, {0.0f, 0.0f, 0.0f}};
    };
    const UiVertex q[4] = {v(a.x, a.y, uvA.x, uvB.y), v(b.x, a.y, uvB.x, uvB.y), v(b.x, b.y, uvB.x, uvA.y),
                           v(a.x, b.y, uvA.x, uvA.y)};
    // Two triangles sharing the diagonal from corner 0 to corner 2, written out as six vertices
    // because there is no index list.
    for (int k : {0, 1, 2, 0, 2, 3}) verts_.push_back(q[k]);
    quads_++;
}

// Uses mode 0, which reads no texture, so the coordinates can stay zero. Triangles are not added
// to quads_.
void UiPass::PushTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const glm::vec4& col) {
    for (glm::vec2 p : {a, b, c})
        verts_.push_back({{p.x, p.y}, {0, 0}, {col.x, col.y, col.z, col.w}, 0.0f, {0.0f, 0.0f, 0.0f}});
}

// Mode 4 reuses the texture coordinates as the pixel offset from the centre, and the shape
// attribute carries the half size and radius. Empty or invisible rectangles add nothing.
void UiPass::PushRounded(const UiRect& r, float radius, const glm::vec4& c) {
    const glm::vec2 half = r.size() * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f || c.w <= 0.001f) return;
    // The radius can't exceed half the shorter side, where the ends become half circles and a
    // square becomes a disc.
    const float rad = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    auto v = [&](float x, float y, float u, float w) {
        return UiVertex{{x, y}, {u, w}, {c.x, c.y, c.z, c.w}, 4.0f, {half.x, half.y, rad}};
    };
    const UiVertex q[4] = {v(r.min.x, r.min.y, -half.x, -half.y), v(r.max.x, r.min.y, half.x, -half.y),
                           v(r.max.x, r.max.y, half.x, half.y), v(r.min.x, r.max.y, -half.x, half.y)};
    for (int k : {0, 1, 2, 0, 2, 3}) verts_.push_back(q[k]);
    quads_++;
}

namespace {

// A filled image's part: horizontal and vertical fills grow from the left and the bottom.
UiRect FilledRect(UiRect r, FillMethod method, float fill) {
    // A bar from x = 100 to 300 at fill 0.25 ends at 150. Any other fill method returns the
    // rectangle whole.
    if (method == FillMethod::Horizontal) r.max.x = r.min.x + (r.max.x - r.min.x) * fill;
    if (method == FillMethod::Vertical) r.max.y = r.min.y + (r.max.y - r.min.y) * fill;
    return r;
}

// The atlas rectangle of a sprite's cell, half a texel inside so neighbours never bleed in.
void SpriteUv(SpriteArt art, glm::vec2& uvA, glm::vec2& uvB) {
    const int i = static_cast<int>(art);
    const float a = static_cast<float>(kSpriteAtlasSize);
    const glm::vec2 cell(static_cast<float>((i % kSpriteColumns) * kSpriteCell),
                         static_cast<float>((i / kSpriteColumns) * kSpriteCell));
    // Cell 6 is column 2, row 1, so its corner is (512, 256) and the area runs from (512.5, 256.5)
    // to (767.5, 511.5), divided by 1024. uvA is the top-left corner, as PushQuad expects.
    uvA = (cell + glm::vec2(0.5f)) / a;
    uvB = (cell + glm::vec2(static_cast<float>(kSpriteCell) - 0.5f)) / a;
}

// The largest square centred in `r`: sprites keep their shape whatever the rectangle.
UiRect Square(const UiRect& r) {
    const float side = std::min(r.size().x, r.size().y);
    return {r.center() - glm::vec2(side * 0.5f), r.center() + glm::vec2(side * 0.5f)};
}

glm::vec4 Shaded(const glm::vec4& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

glm::vec4 Greyed(const glm::vec4& c) {
    const float lum = 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
    // Keeps the grey between 0.35 and 0.80 for colours within 0 to 1, so a dark or bright card
    // still looks like a disabled one.
    const float g = 0.35f + 0.45f * lum;
    return {g, g, g, c.w};
}

}  // namespace

// A raised card: a darker lip under a face that sinks onto it while pressed.
void UiPass::PushCard(const UiRect& r, const glm::vec4& col, bool pressed, float scale) {
    // The caps keep small cards in proportion. At scale 1 a wide card 80 high gets a lip of 8 and
    // a radius of 20, not 10 and 28.
    const float lip = std::min(10.0f * scale, 0.1f * r.size().y);
    const float radius = std::min(28.0f * scale, 0.25f * std::min(r.size().x, r.size().y));
    const float sink = pressed ? lip * 0.75f : 0.0f;
    PushRounded({r.min, r.max - glm::vec2(0.0f, lip)}, radius, Shaded(col, 0.68f));
    // The face keeps its height and only slides. With a lip of 8, pressing moves it down by 6 and
    // leaves 2 of the lip showing, and both parts stay inside r.
    const UiRect face{r.min + glm::vec2(0.0f, lip - sink), r.max - glm::vec2(0.0f, sink)};
    PushRounded(face, radius, pressed ? Shaded(col, 0.9f) : col);
    // A faint white band over the upper third of the face, placed from `face` so that it sinks
    // along with it.
    const UiRect shine{{face.min.x + radius * 0.5f, face.max.y - face.size().y * 0.32f},
                       {face.max.x - radius * 0.5f, face.max.y - lip * 0.6f}};
    PushRounded(shine, radius * 0.6f, {1.0f, 1.0f, 1.0f, 0.16f * col.w});
}

void UiPass::PushSprite(SpriteArt art, const UiRect& r, const glm::vec4& col) {
    glm::vec2 uvA, uvB;
    SpriteUv(art, uvA, uvB);
    const UiRect sq = Square(r);
    // Mode 3 multiplies the texture by `col`, so white leaves the art's own colours as painted.
    PushQuad(sq.min, sq.max, uvA, uvB, col, 3.0f);
}

// The order of the tests decides the look: HUD shapes, then named art, then panel styles, then
// fills, then buttons, then plain rectangles. parentCentre matters only to the pointer shape.
void UiPass::DrawImage(GameObject* go, const Image& img, const UiRect& r, float scale, glm::vec2 parentCentre) {
    const glm::vec4 col = ToVec(img.drawColor());
    if (col.w <= 0.001f) return;
    const std::string& sprite = img.activeSprite();
    const float fill = img.type == ImageType::Filled ? img.clampedFillAmount() : 1.0f;
    // A HUD shape counts only when the image has no sprite name; a named sprite takes precedence.
    const HudShape hud = sprite.empty() ? go->look.hud : HudShape::None;
    if (hud == HudShape::Coin) {  // the coin art keeps its own gold; the image only fades it
        PushSprite(SpriteArt::Coin, r, {1.0f, 1.0f, 1.0f, col.w});
        return;
    }
    if (hud == HudShape::Disc) {
        PushRounded(Square(r), 0.5f * std::min(r.size().x, r.size().y), col);
        return;
    }
    // A pointer at its parent's centre has no direction and normalize would divide by zero, so it
    // falls through and is drawn like an ordinary image.
    if (hud == HudShape::Pointer && glm::distance(r.center(), parentCentre) > 1e-3f) {
        // An arrowhead pointing away from the centre of the rectangle it hangs from.
        const glm::vec2 dir = glm::normalize(r.center() - parentCentre), side(-dir.y, dir.x);
        const float size = std::min(r.size().x, r.size().y);
        // For a size of 40 the tip is 22 pixels ahead of the centre, the base 18 behind it, and
        // the base 56 wide.
        PushTriangle(r.center() + dir * size * 0.55f, r.center() - dir * size * 0.45f + side * size * 0.7f,
                     r.center() - dir * size * 0.45f - side * size * 0.7f, col);
        return;
    }
    if (const std::optional<SpriteArt> art = SpriteArtByName(sprite)) {
        PushSprite(*art, r, col);
        return;
    }
    const Button* button = go->GetComponent<Button>();
    const bool pressed = button && button->state() == ButtonState::Pressed;
    switch (PanelStyleByName(sprite)) {
        case PanelStyle::Card: PushCard(r, kCardColour * col, pressed, scale); return;
        case PanelStyle::CardGrey: PushCard(r, Greyed(col), pressed, scale); return;
        case PanelStyle::None: break;
    }
    if (img.type == ImageType::Filled && img.fillMethod == FillMethod::Radial360) {
        // A countdown ring: a faint full track under the arc that is left, clockwise from the top.
        constexpr int kSteps = 48;
        const float outer = 0.5f * std::min(r.size().x, r.size().y), inner = outer * 0.62f;
        auto at = [&](float angle, float radius) {
            // Sine for x and cosine for y put angle 0 at the top and make growing angles run
            // clockwise.
            return r.center() + radius * glm::vec2(std::sin(angle), std::cos(angle));
        };
        auto arc = [&](float share, const glm::vec4& c) {
            // The arc takes 48 steps whatever its share, so a quarter arc has steps of under 2
            // degrees. Each step is a four-sided piece of the ring, cut into two triangles.
            const float end = share * 6.2831853f;
            for (int i = 0; i < kSteps; ++i) {
                const float a0 = end * static_cast<float>(i) / kSteps, a1 = end * static_cast<float>(i + 1) / kSteps;
                PushTriangle(at(a0, inner), at(a0, outer), at(a1, outer), c);
                PushTriangle(at(a0, inner), at(a1, outer), at(a1, inner), c);
            }
        };
        arc(1.0f, {0.0f, 0.0f, 0.0f, 0.3f * col.w});
        if (fill > 0.0f) arc(fill, col);
        return;
    }
    const glm::vec2 size = r.size();
    const float radius = std::min(18.0f * scale, 0.3f * std::min(size.x, size.y));
    // Comes before the button test, so a filled image on a button is drawn as a bar and not as a
    // card.
    if (img.type == ImageType::Filled) {
        if (fill > 0.0f) PushRounded(FilledRect(r, img.fillMethod, fill), radius, col);
        return;
    }
    if (button) {
        PushCard(r, col, pressed, scale);
        return;
    }
    // Full-screen backdrops stay square; everything smaller gets rounded corners.
    const bool backdrop =
        size.x >= 0.95f * static_cast<float>(Screen::width) && size.y >= 0.95f * static_cast<float>(Screen::height);
    if (backdrop) PushQuad(r.min, r.max, {0, 0}, {1, 1}, col, 0.0f);
    else PushRounded(r, radius, col);
}

// Works only during Build, while font_ is set.
void UiPass::DrawText(GameObject* go, const UiRect& r, float pixelSize) {
    const Text* text = go->GetComponent<Text>();
    if (!text || !text->enabled() || !font_->loaded()) return;
    const glm::vec4 col = ToVec(text->drawColor());
    if (col.w <= 0.001f) return;
    for (const GlyphQuad& q : font_->Layout(text->runs(), pixelSize, text->alignment, r)) {
        // A sprite within the text is drawn as the coin in its own gold and takes only the text's
        // alpha, so it fades along with the words.
        if (q.sprite) PushSprite(SpriteArt::Coin, {q.min, q.max}, {1.0f, 1.0f, 1.0f, col.w});
        else PushQuad(q.min, q.max, q.uvMin, q.uvMax, col, 1.0f);
    }
}

void UiPass::WalkCanvas(GameObject* go, const Walk& walk) {
    // Placement is recomputed through the parent chain; canvases are small, so this stays cheap.
    if (!go->activeSelf() || go->isDestroyPending()) return;
    const ui_detail::Placement p = ui_detail::PlacementOf(go, walk.canvas);
    const UiRect cr = ui_detail::RectOf(p);
    // Placement is in canvas units about the canvas centre. With a centre of (800, 450) and a
    // scale of 2, a corner at (-100, -20) lands at (600, 410).
    const UiRect r{walk.centre + cr.min * walk.scale, walk.centre + cr.max * walk.scale};
    if (const Image* img = go->GetComponent<Image>(); img && img->enabled()) {
        // Without a parent the object's own centre is used, which makes the pointer's distance
        // zero and so rules out an arrow.
        glm::vec2 parentCentre = r.center();
        if (const Transform* parent = go->transform()->parent())
            parentCentre = walk.centre + ui_detail::PlacementOf(parent->gameObject(), walk.canvas).centre * walk.scale;
        DrawImage(go, *img, r, walk.scale, parentCentre);
    }
    // The absolute value keeps the font size positive when a placement is mirrored vertically.
    if (const Text* text = go->GetComponent<Text>()) DrawText(go, r, text->fontSize * walk.scale * std::abs(p.scale.y));
    for (Transform* child : go->transform()->children()) WalkCanvas(child->gameObject(), walk);
}

// Hands each placement down to the children instead of working it out again through the parent
// chain, as WalkCanvas does. Here the positions are relative to at.screen, not to the centre of
// the screen.
void UiPass::WalkWorldUi(GameObject* go, const ui_detail::Placement& parent, const WorldUi& at, float scale) {
    if (!go->activeSelf() || go->isDestroyPending()) return;
    ui_detail::Placement p = ui_detail::ChildPlacement(parent, go);
    // Must come before RectOf and the recursion, since both the root's rectangle and its
    // children's placements start from this centre.
    if (go == at.root) p.centre = glm::vec2(0.0f);  // the root hangs at its world point
    const UiRect cr = ui_detail::RectOf(p);
    const UiRect r{at.screen + cr.min * scale, at.screen + cr.max * scale};
    if (const Image* img = go->GetComponent<Image>(); img && img->enabled())
        DrawImage(go, *img, r, scale, at.screen + parent.centre * scale);
    if (const Text* text = go->GetComponent<Text>()) DrawText(go, r, text->fontSize * scale * std::abs(p.scale.y));
    for (Transform* child : go->transform()->children()) WalkWorldUi(child->gameObject(), p, at, scale);
}

void UiPass::Build(const std::vector<WorldUi>& worldUi, const Font& font, int width, int height) {
    // Clearing keeps the vector's memory, so later builds of a similar size need no new
    // allocation.
    verts_.clear();
    quads_ = 0;
    font_ = &font;
    // World UI reads at phone size: a canvas unit is a little over a reference pixel.
    const float worldUiScale = kWorldUiScale * std::min(static_cast<float>(width) / Canvas::kReferenceWidth,
                                                        static_cast<float>(height) / Canvas::kReferenceHeight);
    // World UI goes in first so that the screen canvases, added after it, cover it.
    for (const WorldUi& w : worldUi) {
        ui_detail::Placement start;
        WalkWorldUi(w.root, start, w, worldUiScale);
    }
    for (Canvas* canvas : Canvas::RootCanvases()) {
        // Checks the ancestors as well, while the walk itself tests only each object's own active
        // flag.
        if (!canvas->gameObject()->activeInHierarchy()) continue;
        Walk walk{canvas, ui_detail::ScaleFactorOf(canvas), ui_detail::ScreenCentre()};
        WalkCanvas(canvas->gameObject(), walk);
    }
    // The pass doesn't own the font, so the pointer is dropped before the caller's reference can
    // go out of use.
    font_ = nullptr;
}

}  // namespace tt::render
