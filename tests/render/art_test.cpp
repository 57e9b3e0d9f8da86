// The island's geometry, decor placement, the models and the painted UI sprites: all plain
// arithmetic, checked without a graphics context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/render/island.h"
#include "platform/render/meshes.h"
#include "platform/render/sprite_art.h"

namespace tt::render {
namespace {

IslandShape TestIsland() {
    IslandShape s;
    s.centre = {0.0f, 1.0f};
    s.half = {8.0f, 13.0f};
    s.top = 0.0f;
    s.cornerRadius = 3.0f;
    return s;
}

TEST(IslandShapeTest, SignedDistanceIsNegativeInsideAndRoundsTheCorners) {
    const IslandShape s = TestIsland();
    struct Case {
        glm::vec2 at;
        float distance;
    };
    const Case cases[] = {
        {{0.0f, 1.0f}, -8.0f},                           // the middle: nearest edge is a long side
        {{8.0f, 1.0f}, 0.0f},                            // on a long side
        {{0.0f, 14.0f}, 0.0f},                           // on a short side
        {{10.0f, 1.0f}, 2.0f},                           // out at sea
        {{8.0f, 14.0f}, 3.0f * std::sqrt(2.0f) - 3.0f},  // the box corner lies beyond the rounding
    };
    for (const Case& c : cases) EXPECT_NEAR(s.SignedDistance(c.at), c.distance, 1e-4f) << c.at.x << "," << c.at.y;
}

TEST(IslandShapeTest, RingsFollowTheEdgeAtTheirInset) {
    const IslandShape s = TestIsland();
    for (float inset : {0.0f, 1.5f, 5.5f, -0.8f, -3.2f}) {
        SCOPED_TRACE(inset);
        const std::vector<glm::vec2> ring = s.Ring(72, inset);
        ASSERT_EQ(ring.size(), 72u);
        for (glm::vec2 p : ring) EXPECT_NEAR(s.SignedDistance(p), -inset, 0.02f) << p.x << "," << p.y;
        // Neighbours stay close: no point jumps across the island.
        for (size_t i = 0; i < ring.size(); ++i) EXPECT_LT(glm::distance(ring[i], ring[(i + 1) % ring.size()]), 2.5f);
    }
}

DecorObstacles TestObstacles() {
    DecorObstacles o;
    o.towers = {{-3.0f, 0.0f}, {3.0f, 4.0f}};
    o.castles = {{0.0f, -8.0f}};
    o.paths = {{{-3.0f, 0.0f}, {0.0f, 2.0f}, {3.0f, 4.0f}}, {{0.0f, 13.0f}, {0.0f, -6.0f}}};
    o.pathHalfWidths = {0.45f, 0.65f};
    return o;
}

float DistanceToPath(glm::vec2 p, const std::vector<glm::vec2>& path) {
    float best = 1e9f;
    for (size_t i = 1; i < path.size(); ++i) {
        const glm::vec2 a = path[i - 1], ab = path[i] - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::distance(p, a + ab * t));
    }
    return best;
}

TEST(DecorTest, DecorKeepsClearOfTowersCastlesPathsAndTheShore) {
    const IslandShape island = TestIsland();
    const DecorObstacles o = TestObstacles();
    const std::vector<DecorItem> items = PlaceDecor(island, o);
    ASSERT_GT(items.size(), 10u);  // the island still gets its scenery
    for (const DecorItem& d : items) {
        const glm::vec2 p(d.position.x, d.position.z);
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_FLOAT_EQ(d.position.y, island.top);
        EXPECT_TRUE(island.Inside(p, kDecorEdgeClearance));
        for (glm::vec2 t : o.towers) {
            EXPECT_GE(glm::distance(p, t), kDecorTowerClearance);
            // Nothing stands between a tower and the camera, which looks from -z.
            const bool inFront =
                p.y < t.y && p.y > t.y - kDecorTowerFrontClearance && std::abs(p.x - t.x) < kDecorTowerClearance;
            EXPECT_FALSE(inFront);
        }
        for (glm::vec2 c : o.castles) EXPECT_GE(glm::distance(p, c), kDecorCastleClearance);
        for (size_t i = 0; i < o.paths.size(); ++i)
            EXPECT_GE(DistanceToPath(p, o.paths[i]), o.pathHalfWidths[i] + kDecorPathClearance);
    }
}

TEST(DecorTest, TheSameLayoutAlwaysGetsTheSameDecor) {
    const std::vector<DecorItem> a = PlaceDecor(TestIsland(), TestObstacles());
    const std::vector<DecorItem> b = PlaceDecor(TestIsland(), TestObstacles());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].scale, b[i].scale);
    }
    // Both kinds appear, so a level is not all rocks or all trees.
    const auto trees = std::count_if(a.begin(), a.end(), [](const DecorItem& d) { return d.kind == DecorKind::Tree; });
    EXPECT_GT(trees, 0);
    EXPECT_LT(static_cast<size_t>(trees), a.size());
}

// ---- meshes -----------------------------------------------------------------------------------

TEST(IslandMeshTest, GrassTakesTheGroundMaterialAndTheBeachSlopesIntoTheSea) {
    const IslandShape s = TestIsland();
    const MeshData m = BuildIsland(s);
    ASSERT_FALSE(m.empty());
    int grass = 0, beach = 0;
    for (const MeshVertex& v : m) {
        const glm::vec2 xz(v.position.x, v.position.z);
        EXPECT_GT(v.normal.y, 0.0f);  // seen from above, every facet faces up
        if (v.paint.w == 0.0f) {      // the level's ground material
            ++grass;
            EXPECT_FLOAT_EQ(v.position.y, s.top);
            EXPECT_LT(s.SignedDistance(xz), 0.01f);
        } else {
            ++beach;
            EXPECT_LE(v.position.y, s.top);
            EXPECT_GT(s.SignedDistance(xz), -0.01f);
        }
    }
    EXPECT_GT(grass, 0);
    EXPECT_GT(beach, 0);
}

TEST(ModelMeshTest, TowerPiecesFitTheBoxTheyStandInFor) {
    struct Case {
        const char* name;
        ModelMesh model;
        float reach;  // how far from the axis the piece may stick out (the flag flies wide)
    };
    const Case cases[] = {{"TowerBody", ModelMesh::TowerBody, 0.6f},
                          {"ArcherRoof", ModelMesh::ArcherRoof, 0.6f},
                          {"CanonPlatform", ModelMesh::CanonPlatform, 0.5f},
                          {"TowerFloor", ModelMesh::TowerFloor, 0.6f},
                          {"Pennant", ModelMesh::Pennant, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ModelByName(c.name), c.model);
        const MeshData m = BuildModel(c.model);
        ASSERT_FALSE(m.empty());
        // A piece poking out of its unit box would cut into the storey above or below it.
        for (const MeshVertex& v : m) {
            EXPECT_LE(std::abs(v.position.y), 0.5f + 1e-4f);
            EXPECT_LE(std::max(std::abs(v.position.x), std::abs(v.position.z)), c.reach + 1e-4f);
        }
    }
    EXPECT_EQ(ModelByName("Figure"), ModelMesh::Count);
    EXPECT_EQ(ModelByName(""), ModelMesh::Count);
}

TEST(ModelMeshTest, TheCastleStandsOnTheGroundWithItsGateWallUnderTheSoldiers) {
    const MeshData m = BuildModel(ModelByName("Castle"));
    ASSERT_FALSE(m.empty());
    float lowest = 1e9f;
    for (const MeshVertex& v : m) lowest = std::min(lowest, v.position.y);
    EXPECT_NEAR(lowest, 0.0f, 1e-4f);
    // The soldiers stand in a row at z 0.9 from x -2.7 to 2.7: the highest upward face under
    // each of them is the gate wall's top at 2 m, so none floats and none sinks into stone.
    auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    for (float x : {-2.7f, -1.2f, 0.0f, 1.5f, 2.7f}) {
        SCOPED_TRACE(x);
        const glm::vec2 p(x, 0.9f);
        float top = -1.0f;
        for (size_t i = 0; i + 2 < m.size(); i += 3) {
            if (m[i].normal.y < 0.9f) continue;
            const glm::vec2 a(m[i].position.x, m[i].position.z), b(m[i + 1].position.x, m[i + 1].position.z),
                c(m[i + 2].position.x, m[i + 2].position.z);
            const float s0 = side(p, a, b), s1 = side(p, b, c), s2 = side(p, c, a);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                top = std::max(top, m[i].position.y);
        }
        EXPECT_NEAR(top, 2.0f, 1e-4f);
    }
}

// Solid closed shapes have the faces turned from the camera culled, which is only invisible
// when each really is closed (no edge open onto its inside) and wound outwards.
TEST(ClosedMeshTest, ClosedShapesHaveNoOpenEdgeAndWindOutwards) {
    struct Case {
        std::string name;
        MeshData mesh;
    };
    std::vector<Case> cases;
    for (int k = 0; k <= static_cast<int>(MeshKind::Model); ++k)
        if (IsClosed(static_cast<MeshKind>(k)))
            cases.push_back({"mesh kind " + std::to_string(k), BuildMesh(static_cast<MeshKind>(k))});
    for (int k = 0; k < static_cast<int>(ExtraMesh::Count); ++k)
        if (IsClosed(static_cast<ExtraMesh>(k)))
            cases.push_back({"extra shape " + std::to_string(k), BuildExtraMesh(static_cast<ExtraMesh>(k))});
    for (int k = 0; k < static_cast<int>(ModelMesh::Count); ++k)
        if (IsClosed(static_cast<ModelMesh>(k)))
            cases.push_back({"model " + std::to_string(k), BuildModel(static_cast<ModelMesh>(k))});
    ASSERT_GE(cases.size(), 10u);  // the figures' parts, the towers' pieces, the castle and the decor
    auto same = [](glm::vec3 a, glm::vec3 b) { return glm::distance(a, b) < 1e-4f; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData& m = c.mesh;
        ASSERT_EQ(m.size() % 3, 0u);
        float volume = 0.0f;  // six times the enclosed volume: positive when the faces wind outwards
        int open = 0;
        for (size_t t = 0; t < m.size(); t += 3) {
            volume += glm::dot(m[t].position, glm::cross(m[t + 1].position, m[t + 2].position));
            for (size_t e = 0; e < 3; ++e) {
                // The edge a -> b of this face must be the edge b -> a of another.
                const glm::vec3 a = m[t + e].position, b = m[t + (e + 1) % 3].position;
                bool met = false;
                for (size_t u = 0; u < m.size() && !met; u += 3)
                    for (size_t f = 0; f < 3 && !met; ++f)
                        met = u != t && same(m[u + f].position, b) && same(m[u + (f + 1) % 3].position, a);
                open += !met;
            }
        }
        EXPECT_EQ(open, 0);
        EXPECT_GT(volume, 0.0f);
    }
    // Flat shapes show both sides and must never be culled.
    EXPECT_FALSE(IsClosed(MeshKind::Plane));
    EXPECT_FALSE(IsClosed(MeshKind::Quad));
    EXPECT_FALSE(IsClosed(ExtraMesh::Disc));
    EXPECT_FALSE(IsClosed(ExtraMesh::Water));
    EXPECT_FALSE(IsClosed(ModelMesh::Pennant));
}

// ---- sprites ----------------------------------------------------------------------------------

TEST(SpriteArtTest, NamesChooseTheirArt) {
    struct Case {
        const char* name;
        std::optional<SpriteArt> art;
    };
    const Case cases[] = {
        {"coin", SpriteArt::Coin},
        {"UI_Coin_Icon", SpriteArt::Coin},
        {"hand", SpriteArt::Hand},
        {"Hand", SpriteArt::Hand},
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
        {"Icon_Settings", SpriteArt::IconSettings},
        {"icon_pause_grey", std::nullopt},
        {"upgrade_back", std::nullopt},
        {"", std::nullopt},
        {"handle", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SpriteArtByName(c.name), c.art) << c.name;
    EXPECT_EQ(PanelStyleByName("upgrade_back"), PanelStyle::Card);
    EXPECT_EQ(PanelStyleByName("upgrade_back_grey"), PanelStyle::CardGrey);
    EXPECT_EQ(PanelStyleByName("icon_castle_hp"), PanelStyle::None);
}

struct Px {
    int r, g, b, a;
};

Px PixelAt(const std::vector<uint8_t>& rgba, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kSpriteCell + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST(SpriteArtTest, EverySpriteIsAShapeNotASquareAndGreyOnesHaveNoColour) {
    std::vector<uint8_t> px;
    for (int i = 0; i < static_cast<int>(SpriteArt::Count); ++i) {
        const auto art = static_cast<SpriteArt>(i);
        SCOPED_TRACE(i);
        PaintSprite(art, px);
        ASSERT_EQ(px.size(), static_cast<size_t>(kSpriteCell) * kSpriteCell * 4);
        const int last = kSpriteCell - 1;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
            EXPECT_EQ(PixelAt(px, x, y).a, 0) << "corner " << x << "," << y;
        int opaque = 0, saturated = 0;
        for (int y = 0; y < kSpriteCell; y += 4)
            for (int x = 0; x < kSpriteCell; x += 4) {
                const Px p = PixelAt(px, x, y);
                if (p.a < 250) continue;
                ++opaque;
                saturated += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40 ? 1 : 0;
            }
        EXPECT_GT(opaque, 400);  // a sizeable shape, not a speck
        const bool grey = art == SpriteArt::StarGrey || art == SpriteArt::IconCastleHpGrey ||
                          art == SpriteArt::IconUnitSpeedGrey || art == SpriteArt::IconArrowDamageGrey ||
                          art == SpriteArt::IconMoneyEarningsGrey;
        if (grey) {
            EXPECT_EQ(saturated, 0);
        } else if (art != SpriteArt::Hand) {  // the white glove is the one uncoloured art
            EXPECT_GT(saturated, 50);
        }
    }
}

TEST(SpriteArtTest, TheCoinIsRoundGoldWithADarkerRim) {
    std::vector<uint8_t> px;
    PaintSprite(SpriteArt::Coin, px);
    const int mid = kSpriteCell / 2;
    const Px centre = PixelAt(px, mid + 10, mid + 10);
    const Px rim = PixelAt(px, mid + static_cast<int>(0.86f * mid), mid);
    const Px outside = PixelAt(px, mid + static_cast<int>(0.7f * mid), mid + static_cast<int>(0.7f * mid));
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(centre.g, 150);
    EXPECT_LT(centre.b, 110);
    EXPECT_EQ(centre.a, 255);
    EXPECT_LT(rim.r + rim.g, centre.r + centre.g);  // the rim reads as an edge
    EXPECT_EQ(outside.a, 0);                        // round: the square's diagonal is empty
}

// The corner buttons are told apart by their sign: white where the sign is, the badge's blue
// elsewhere inside the badge. Points in sprite units, x right, y up, the cell spans -1..1.
TEST(SpriteArtTest, PauseShowsTwoBarsAndSettingsAGear) {
    struct Probe {
        SpriteArt art;
        const char* where;
        float x, y;
        bool white;
    };
    const Probe probes[] = {
        {SpriteArt::IconPause, "left bar", -0.22f, 0.2f, true},
        {SpriteArt::IconPause, "right bar", 0.22f, -0.2f, true},
        {SpriteArt::IconPause, "gap between the bars", 0.0f, 0.0f, false},
        {SpriteArt::IconPause, "above the bars", 0.0f, 0.6f, false},
        {SpriteArt::IconSettings, "wheel", 0.28f, 0.0f, true},
        {SpriteArt::IconSettings, "tooth", 0.0f, 0.5f, true},
        {SpriteArt::IconSettings, "between two teeth", 0.46f * 0.924f, 0.46f * 0.383f, false},
        {SpriteArt::IconSettings, "hole", 0.0f, 0.0f, false},
    };
    std::vector<uint8_t> px;
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        PaintSprite(p.art, px);
        const float half = kSpriteCell * 0.5f;
        const Px at = PixelAt(px, static_cast<int>(half + p.x * half), static_cast<int>(half - p.y * half));
        EXPECT_EQ(at.a, 255) << "inside the badge";
        const bool white = at.r > 240 && at.g > 240 && at.b > 240;
        EXPECT_EQ(white, p.white) << at.r << "," << at.g << "," << at.b;
        if (!p.white) {
            EXPECT_GT(at.b, at.r + 80) << "the badge's blue";
        }
    }
}

TEST(SpriteArtTest, TheAtlasHoldsEachSpriteInItsCell) {
    const std::vector<uint8_t> atlas = PaintSpriteAtlas();
    ASSERT_EQ(atlas.size(), static_cast<size_t>(kSpriteAtlasSize) * kSpriteAtlasSize * 4);
    std::vector<uint8_t> cell;
    for (int i = 0; i < static_cast<int>(SpriteArt::Count); ++i) {
        PaintSprite(static_cast<SpriteArt>(i), cell);
        const int cx = (i % kSpriteColumns) * kSpriteCell + kSpriteCell / 2;
        const int cy = (i / kSpriteColumns) * kSpriteCell + kSpriteCell / 2 + 7;
        const size_t a = (static_cast<size_t>(cy) * kSpriteAtlasSize + static_cast<size_t>(cx)) * 4;
        const size_t c = (static_cast<size_t>(kSpriteCell / 2 + 7) * kSpriteCell + kSpriteCell / 2) * 4;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(atlas[a + static_cast<size_t>(k)], cell[c + static_cast<size_t>(k)]) << i;
    }
}

}  // namespace
}  // namespace tt::render
