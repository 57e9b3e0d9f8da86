/*
 * Paints the UI's sprites from signed distance functions, which are negative inside a shape and
 * positive outside. Each Paint function layers shapes from back to front through a Painter, which
 * turns distance into antialiased coverage and blends it into a pixel buffer. PaintSprite clears
 * one cell, runs the matching Paint function and greys the result for the "not available" looks;
 * PaintSpriteAtlas repeats that for each art and copies the cells into one image. The name lookups
 * map image names to the same arts and to panel styles, and share no state with the painting.
 */
#include "platform/render/sprite_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tt::render {
namespace {

using glm::vec2;
using glm::vec3;

// ---- distance functions, in sprite units: x right, y up, the cell spans -1..1 ---------------

float Circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }

// Measures in a space where the ellipse is a unit circle, then scales back by the smaller radius.
// The result is exact along the short axis and too small along the long one: with radii (0.5,
// 0.2), the point (0.7, 0) gives 0.4 * 0.2 = 0.08 where the true distance is 0.2. It never exceeds
// the true distance, which the block skipping in Fill relies on.
float Ellipse(vec2 p, vec2 c, vec2 r) {  // close enough to a distance for shapes this round
    const vec2 q = (p - c) / r;
    return (glm::length(q) - 1.0f) * std::min(r.x, r.y);
}

// `half` includes the rounded corners, so r must not exceed its smaller side. A half size of
// (0.36, 0.32) with r = 0.16 is a core of (0.20, 0.16) grown by 0.16. The first term measures
// outside the core, the second inside it.
float RoundBox(vec2 p, vec2 c, vec2 half, float r) {
    const vec2 q = glm::abs(p - c) - (half - vec2(r));
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Distance to a line with round ends. h is how far along a-b the nearest point lies, clamped so
// that points past an end measure to that end. The ends must differ, or the division is 0 / 0.
float Segment(vec2 p, vec2 a, vec2 b, float r) {
    const vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// The sign tells the side: positive when b lies counterclockwise from a.
float Cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// The size comes from the nearest edge and the sign from the side tests. A point is inside when it
// is on the same side of all three edges, so the corners may be given in either winding.
float Triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    float d = 1e9f;
    const vec2 v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) d = std::min(d, Segment(p, v[i], v[(i + 1) % 3], 0.0f));
    const bool s0 = Cross2(b - a, p - a) > 0, s1 = Cross2(c - b, p - b) > 0, s2 = Cross2(a - c, p - c) > 0;
    return (s0 == s1 && s1 == s2) ? -d : d;
}

float Star(vec2 p, float outer, float inner) {
    constexpr float kPi = 3.14159265f;
    float d = 1e9f;
    bool inside = false;
    vec2 prev{};
    // Ten corners, 36 degrees apart from the top, alternate between the outer and inner radius.
    // The eleventh step repeats the first corner to close the outline.
    for (int i = 0; i <= 10; ++i) {
        const float a = kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
        const float r = i % 2 ? inner : outer;
        const vec2 q(r * std::cos(a), r * std::sin(a));
        if (i > 0) {
            d = std::min(d, Segment(p, prev, q, 0.0f));
            // Even-odd test: a ray to the right of p flips `inside` at each edge it crosses. The
            // first comparison holds only when the edge's ends lie on different sides of p.y, so
            // the division that follows never meets a level edge.
            if ((prev.y > p.y) != (q.y > p.y) && p.x < prev.x + (p.y - prev.y) * (q.x - prev.x) / (q.y - prev.y))
                inside = !inside;
        }
        prev = q;
    }
    return inside ? -d : d;
}

float Heart(vec2 p) {  // a heart about 1.2 across, its tip at y = -0.55
    // Moves the tip to the origin and shrinks the point into the space the distances below are
    // worked out in. Each return multiplies by 1.05 to get back to sprite units.
    p = (p - vec2(0.0f, -0.55f)) / 1.05f;
    p.x = std::abs(p.x);
    auto dot2 = [](vec2 v) { return glm::dot(v, v); };
    // Above the line x + y = 1 the nearest outline is the round lobe, a circle about (0.25, 0.75)
    // with radius sqrt(2) / 4, about 0.354. Mirroring x lets one lobe serve both sides.
    if (p.y + p.x > 1.0f) return (std::sqrt(dot2(p - vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f) * 1.05f;
    // Below the lobe the nearest outline is either the notch at (0, 1) or the straight side along
    // x = y. Points with x less than y are inside.
    const float d = std::sqrt(std::min(dot2(p - vec2(0.0f, 1.0f)), dot2(p - 0.5f * std::max(p.x + p.y, 0.0f))));
    return d * (p.x - p.y > 0 ? 1.0f : -1.0f) * 1.05f;
}

// ---- painting -----------------------------------------------------------------------------

constexpr vec3 kOutline{0.17f, 0.17f, 0.17f};  // #2B2B2B, the UI's dark text colour
// In sprite units: 0.07 * 128 is about 9 pixels of a 256-pixel cell. Shapes need this much room
// before the cell edge, or their outline is cut.
constexpr float kOutlineWidth = 0.07f;
constexpr vec3 kGold{0.98f, 0.79f, 0.27f};
constexpr vec3 kGoldRim{0.82f, 0.56f, 0.10f};
constexpr vec3 kGoldShine{1.0f, 0.93f, 0.62f};

// Holds a reference, so the buffer must outlive the painter and already have four bytes for each
// pixel of a cell.
struct Painter {
    std::vector<uint8_t>& px;
    // Lays `color` over the sprite where `sdf` is negative, with a pixel of smoothing.
    // Blocks whose centre lies further from the shape than their own reach are skipped whole.
    template <class F>
    void Fill(F sdf, vec3 color, float alpha = 1.0f) {
        // Must divide kSpriteCell evenly, since the inner loops run whole blocks with no check
        // against the cell's edge.
        constexpr int kBlock = 16;
        const float pixel = 2.0f / static_cast<float>(kSpriteCell);
        // Three quarters of a block is 12 pixels, just over the 11.3 from a block's centre to its
        // corner.
        const float reach = pixel * kBlock * 0.75f;
        for (int by = 0; by < kSpriteCell; by += kBlock)
            for (int bx = 0; bx < kSpriteCell; bx += kBlock) {
                const vec2 centre((static_cast<float>(bx) + kBlock * 0.5f) * pixel - 1.0f,
                                  1.0f - (static_cast<float>(by) + kBlock * 0.5f) * pixel);
                // The extra pixel keeps blocks that hold only the smoothed edge. The test is sound
                // only while `sdf` doesn't overstate the distance; a function that did would lose
                // whole blocks of its shape.
                if (sdf(centre) > reach + pixel) continue;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) Blend(sdf, color, alpha, x, y, pixel);
            }
    }
    // One pixel of the shape laid "over" what is painted already.
    template <class F>
    void Blend(F sdf, vec3 color, float alpha, int x, int y, float pixel) {
        // Samples at the pixel's centre. y is turned over because row 0 is the top of the image
        // while sprite units grow upwards.
        const vec2 p((static_cast<float>(x) + 0.5f) * pixel - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * pixel);
        // The edge ramp is one pixel wide: coverage is half on the edge itself, full half a pixel
        // inside and zero half a pixel outside.
        const float cover = std::clamp(0.5f - sdf(p) / pixel, 0.0f, 1.0f) * alpha;
        if (cover <= 0.0f) return;
        uint8_t* o = &px[(static_cast<size_t>(y) * kSpriteCell + static_cast<size_t>(x)) * 4];
        const float a0 = o[3] / 255.0f;
        const float a = cover + a0 * (1.0f - cover);
        for (int c = 0; c < 3; ++c) {
            // Dividing by the new alpha keeps the stored colour straight. Half coverage over an
            // empty pixel gives alpha 0.5 and the full colour, not a darkened one; over an opaque
            // pixel it gives an even mix. The floor guards the division when alpha is tiny.
            const float mixed = (color[c] * cover + o[c] / 255.0f * a0 * (1.0f - cover)) / std::max(a, 1e-6f);
            o[c] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255.0f));
        }
        o[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
    // The shape with a dark outline round it.
    template <class F>
    void Outlined(F sdf, vec3 color) {
        // Subtracting from a distance grows the shape outwards. The enlarged dark copy goes down
        // first, and the fill then leaves only its rim showing.
        Fill([&](vec2 p) { return sdf(p) - kOutlineWidth; }, kOutline);
        Fill(sdf, color);
    }
};

void PaintCoin(Painter& c, vec2 at, float r) {
    c.Outlined([&](vec2 p) { return Circle(p, at, r); }, kGoldRim);
    c.Fill([&](vec2 p) { return Circle(p, at, r * 0.78f); }, kGold);
    // The absolute value turns the circle's edge into a ring at 0.58 r, which reaches 0.04 r to
    // each side. All the sizes are shares of r, so the coin looks alike at any scale.
    c.Fill([&](vec2 p) { return std::abs(Circle(p, at, r * 0.58f)) - r * 0.04f; }, kGoldRim, 0.8f);
    c.Fill([&](vec2 p) { return Ellipse(p, at + vec2(-0.3f, 0.32f) * r, vec2(0.22f, 0.14f) * r); }, kGoldShine, 0.9f);
}

void PaintHand(Painter& c) {
    // A white glove pointing up with its index finger, fingertip at the top middle.
    auto glove = [](vec2 p) {
        // Taking the minimum joins the parts into one shape, so the outline runs round the whole
        // glove and not round each finger.
        float d = Segment(p, {0.0f, 0.72f}, {0.0f, 0.0f}, 0.17f);                                   // index finger
        d = std::min(d, RoundBox(p, {0.12f, -0.2f}, {0.36f, 0.32f}, 0.16f));                        // palm
        for (float x : {0.2f, 0.38f}) d = std::min(d, Segment(p, {x, 0.08f}, {x, -0.05f}, 0.14f));  // curled fingers
        d = std::min(d, Segment(p, {-0.2f, -0.1f}, {-0.42f, 0.14f}, 0.12f));                        // thumb
        return d;
    };
    c.Outlined(glove, {1.0f, 1.0f, 1.0f});
    c.Fill([](vec2 p) { return Segment(p, {0.2f, 0.02f}, {0.2f, -0.12f}, 0.012f); }, kOutline, 0.7f);
    c.Outlined([](vec2 p) { return RoundBox(p, {0.12f, -0.66f}, {0.34f, 0.14f}, 0.05f); }, {0.24f, 0.48f, 0.88f});
}

void PaintStar(Painter& c) {
    // The points reach 0.92 and the outline 0.99, so there is no room for a larger star.
    c.Outlined([](vec2 p) { return Star(p, 0.92f, 0.42f); }, kGoldRim);
    c.Fill([](vec2 p) { return Star(p - vec2(0.0f, 0.03f), 0.7f, 0.32f); }, kGold);
}

void PaintCastleHp(Painter& c) {
    c.Outlined(Heart, {0.90f, 0.25f, 0.25f});
    c.Fill([](vec2 p) { return Ellipse(p, {-0.3f, 0.28f}, {0.16f, 0.1f}); }, {1.0f, 0.75f, 0.75f});
    // A small white tower on the heart: what the hit points protect.
    c.Fill([](vec2 p) { return RoundBox(p, {0.0f, -0.08f}, {0.18f, 0.26f}, 0.02f); }, {1.0f, 1.0f, 1.0f});
    // The three battlements start at y = 0.15, below the tower's top at 0.18, so they join it
    // without a gap.
    for (float x : {-0.13f, 0.0f, 0.13f})
        c.Fill([x](vec2 p) { return RoundBox(p, {x, 0.22f}, {0.045f, 0.07f}, 0.01f); }, {1.0f, 1.0f, 1.0f});
    // The door is the heart's own red, which makes it look like an opening. It ends at y = -0.34,
    // level with the tower's foot.
    c.Fill([](vec2 p) { return RoundBox(p, {0.0f, -0.22f}, {0.06f, 0.12f}, 0.05f); }, {0.90f, 0.25f, 0.25f});
}

void PaintUnitSpeed(Painter& c) {
    const vec3 green{0.36f, 0.78f, 0.36f};
    for (float x : {-0.28f, 0.22f})
        c.Outlined(
            [x](vec2 p) {
                // Two strokes meeting at (x + 0.22, 0) make one chevron. The right one is painted
                // second, so its outline lies over the left one's tip.
                return std::min(Segment(p, {x - 0.3f, 0.5f}, {x + 0.22f, 0.0f}, 0.13f),
                                Segment(p, {x - 0.3f, -0.5f}, {x + 0.22f, 0.0f}, 0.13f));
            },
            green);
    for (float y : {0.62f, -0.62f})
        c.Fill([y](vec2 p) { return Segment(p, {-0.85f, y}, {-0.55f, y}, 0.05f); }, kOutline);
}

void PaintArrowDamage(Painter& c) {
    const vec2 tail{-0.62f, -0.62f}, tip{0.72f, 0.72f};
    // The shaft stops short of the tip, at (0.52, 0.52), where the head painted next covers its
    // round end.
    c.Outlined([&](vec2 p) { return Segment(p, tail, tip - vec2(0.2f), 0.07f); }, {0.62f, 0.43f, 0.26f});
    c.Outlined([&](vec2 p) { return Triangle(p, tip, {0.2f, 0.62f}, {0.62f, 0.2f}); }, {0.80f, 0.82f, 0.86f});
    for (float k : {0.0f, 0.2f})
        c.Outlined(
            [&, k](vec2 p) {
                return Triangle(p, tail + vec2(k + 0.1f), tail + vec2(k - 0.18f, k + 0.32f),
                                tail + vec2(k + 0.32f, k - 0.18f));
            },
            {0.90f, 0.30f, 0.30f});
}

void PaintMoneyEarnings(Painter& c) {
    // A stack of coins seen from the side and one coin standing in front.
    for (int i = 0; i < 3; ++i) {
        // Goes from the bottom up, so each coin's face covers part of the outline of the one above
        // it only where that coin has not yet been painted over it.
        const vec2 at(-0.25f, -0.55f + 0.26f * static_cast<float>(i));
        c.Outlined(
            [at](vec2 p) {
                return std::min(Ellipse(p, at, {0.5f, 0.2f}), RoundBox(p, at - vec2(0, 0.08f), {0.5f, 0.09f}, 0.0f));
            },
            kGoldRim);
        c.Fill([at](vec2 p) { return Ellipse(p, at + vec2(0, 0.02f), {0.42f, 0.14f}); }, kGold);
    }
    PaintCoin(c, {0.42f, 0.1f}, 0.48f);
}

// The corner buttons (pause, settings) are round blue badges with a white sign, so that they
// read as buttons over the island and the sky alike.
constexpr vec3 kBadgeBlue{0.27f, 0.62f, 0.95f};
constexpr vec3 kSignWhite{1.0f, 1.0f, 1.0f};

void PaintBadge(Painter& c) {
    c.Outlined([](vec2 p) { return Circle(p, {0.0f, 0.0f}, 0.88f); }, kBadgeBlue);
}

void PaintPause(Painter& c) {
    PaintBadge(c);
    for (float x : {-0.22f, 0.22f})
        c.Fill([x](vec2 p) { return RoundBox(p, {x, 0.0f}, {0.12f, 0.42f}, 0.05f); }, kSignWhite);
}

void PaintSettings(Painter& c) {
    PaintBadge(c);
    // A gear: a wheel with eight teeth round it and a hole in the middle.
    constexpr float kPi = 3.14159265f;
    // kPi is a constant expression, so the lambda can use it without a capture.
    auto gear = [](vec2 p) {
        float d = Circle(p, {0.0f, 0.0f}, 0.4f);
        for (int k = 0; k < 8; ++k) {
            const float a = kPi * static_cast<float>(k) / 4.0f;
            const vec2 dir(std::cos(a), std::sin(a));
            // Teeth start at 0.38, inside the wheel's radius of 0.4, so they join it. With their
            // round ends they reach 0.64, well inside the badge's 0.88.
            d = std::min(d, Segment(p, dir * 0.38f, dir * 0.55f, 0.09f));
        }
        return d;
    };
    c.Fill(gear, kSignWhite);
    // The hole is badge colour laid on top, since Fill can only add paint and never clears alpha.
    c.Fill([](vec2 p) { return Circle(p, {0.0f, 0.0f}, 0.17f); }, kBadgeBlue);
}

void Desaturate(std::vector<uint8_t>& px) {
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const float lum = 0.299f * px[i] + 0.587f * px[i + 1] + 0.114f * px[i + 2];
        // Squeezes brightness into 40 to 244, so black parts turn dark grey and white ones lose
        // their glare. Alpha is untouched, which keeps the smoothed edges.
        const auto grey = static_cast<uint8_t>(std::min(255.0f, 40.0f + lum * 0.8f));
        px[i] = px[i + 1] = px[i + 2] = grey;
    }
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

}  // namespace

// Exact names are tried first, and the search for "coin" is only the fallback: "Gold_Coin_2"
// matches no entry and still gets the coin.
std::optional<SpriteArt> SpriteArtByName(std::string_view name) {
    const std::string n = Lower(name);
    struct Entry {
        const char* name;
        SpriteArt art;
    };
    static constexpr Entry kNames[] = {
        {"hand", SpriteArt::Hand},
        {"star", SpriteArt::Star},
        {"star_grey", SpriteArt::StarGrey},
        {"icon_castle_hp", SpriteArt::IconCastleHp},
        {"icon_castle_hp_grey", SpriteArt::IconCastleHpGrey},
        {"icon_unit_speed", SpriteArt::IconUnitSpeed},
        {"icon_unit_speed_grey", SpriteArt::IconUnitSpeedGrey},
        {"icon_arrow_damage", SpriteArt::IconArrowDamage},
        {"icon_arrow_damage_grey", SpriteArt::IconArrowDamageGrey},
        {"icon_money_earnings", SpriteArt::IconMoneyEarnings},
        {"icon_money_earnings_grey", SpriteArt::IconMoneyEarningsGrey},
        {"icon_pause", SpriteArt::IconPause},
        {"icon_settings", SpriteArt::IconSettings},
        {"icon_badge", SpriteArt::IconBadge},
    };
    for (const Entry& e : kNames)
        if (n == e.name) return e.art;
    if (n.find("coin") != std::string::npos) return SpriteArt::Coin;
    return std::nullopt;
}

PanelStyle PanelStyleByName(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "upgrade_back") return PanelStyle::Card;
    if (n == "upgrade_back_grey") return PanelStyle::CardGrey;
    return PanelStyle::None;
}

void PaintSprite(SpriteArt art, std::vector<uint8_t>& rgba) {
    // Resets the buffer to transparent whatever it held, so one vector can be reused from sprite
    // to sprite.
    rgba.assign(static_cast<size_t>(kSpriteCell) * kSpriteCell * 4, 0);
    Painter c{rgba};
    switch (art) {
        case SpriteArt::Coin: PaintCoin(c, {0.0f, 0.0f}, 0.9f); break;
        case SpriteArt::Hand: PaintHand(c); break;
        case SpriteArt::Star:
        case SpriteArt::StarGrey: PaintStar(c); break;
        case SpriteArt::IconCastleHp:
        case SpriteArt::IconCastleHpGrey: PaintCastleHp(c); break;
        case SpriteArt::IconUnitSpeed:
        case SpriteArt::IconUnitSpeedGrey: PaintUnitSpeed(c); break;
        case SpriteArt::IconArrowDamage:
        case SpriteArt::IconArrowDamageGrey: PaintArrowDamage(c); break;
        case SpriteArt::IconMoneyEarnings:
        case SpriteArt::IconMoneyEarningsGrey: PaintMoneyEarnings(c); break;
        case SpriteArt::IconPause: PaintPause(c); break;
        case SpriteArt::IconSettings: PaintSettings(c); break;
        case SpriteArt::IconBadge: PaintBadge(c); break;
        case SpriteArt::Count: break;
    }
    // Every grey variant follows its coloured one in the list.
    const bool grey = art == SpriteArt::StarGrey || art == SpriteArt::IconCastleHpGrey ||
                      art == SpriteArt::IconUnitSpeedGrey || art == SpriteArt::IconArrowDamageGrey ||
                      art == SpriteArt::IconMoneyEarningsGrey;
    if (grey) Desaturate(rgba);
}

std::vector<uint8_t> PaintSpriteAtlas() {
    std::vector<uint8_t> atlas(static_cast<size_t>(kSpriteAtlasSize) * kSpriteAtlasSize * 4, 0);
    std::vector<uint8_t> cell;
    for (int i = 0; i < static_cast<int>(SpriteArt::Count); ++i) {
        PaintSprite(static_cast<SpriteArt>(i), cell);
        // Index 14, the badge, lands in column 2, row 3, at pixel (512, 768). The square atlas has
        // 4 * 4 = 16 cells for the 15 arts; beyond 16 it must grow, or the copy below would run
        // past its end.
        const int cx = (i % kSpriteColumns) * kSpriteCell, cy = (i / kSpriteColumns) * kSpriteCell;
        // Copies row by row because a row of the atlas is four cells long while a row of `cell` is
        // one.
        for (int y = 0; y < kSpriteCell; ++y)
            std::copy_n(&cell[static_cast<size_t>(y) * kSpriteCell * 4], kSpriteCell * 4,
                        &atlas[(static_cast<size_t>(cy + y) * kSpriteAtlasSize + static_cast<size_t>(cx)) * 4]);
    }
    return atlas;
}

}  // namespace tt::render
