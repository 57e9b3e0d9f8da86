#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TT_LEAK_CHECKER 1
#else
#define TT_LEAK_CHECKER 0
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/path/path_component.h"
#include "platform/render/figure_pose.h"
#include "platform/render/font.h"
#include "platform/render/graphics_session.h"
#include "platform/render/meshes.h"
#include "platform/render/offscreen.h"
#include "platform/render/window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/process.h"

namespace tt::render {
namespace {

constexpr int kW = 180;
constexpr int kH = 320;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// ---- poses and layout: plain arithmetic -------------------------------------------------------

TEST(FigurePoseTest, StateNamesChooseTheirMotion) {
    struct Case {
        const char* state;
        FigureMotion motion;
    };
    const Case cases[] = {
        {"Idle", FigureMotion::Idle},     {"Walk", FigureMotion::Walk},
        {"Attack", FigureMotion::Attack}, {"metarig_Punch", FigureMotion::Attack},
        {"Huzzah", FigureMotion::Cheer},  {"Die", FigureMotion::Die},
        {"Bounce", FigureMotion::Idle},   {"", FigureMotion::Idle},
    };
    for (const Case& c : cases) EXPECT_EQ(MotionOf(c.state), c.motion) << c.state;
}

TEST(FigurePoseTest, EachMotionMovesTheFigureAtItsPeakAndRestsAtItsEnds) {
    struct Case {
        FigureMotion motion;
        float peakTime;  // normalized time of the strongest pose
        float FigurePose::*field;
        float atPeakAtLeast;
        float atStart;
    };
    const Case cases[] = {
        {FigureMotion::Walk, 0.25f, &FigurePose::lift, 0.05f, 0.0f},
        {FigureMotion::Cheer, 0.25f, &FigurePose::lift, 0.3f, 0.0f},
        {FigureMotion::Attack, 0.5f, &FigurePose::punch, 0.99f, 0.0f},
        {FigureMotion::Attack, 0.5f, &FigurePose::leanDeg, 10.0f, 0.0f},
        {FigureMotion::Die, 0.5f, &FigurePose::fallDeg, 89.9f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.motion));
        EXPECT_GE(PoseFigure(c.motion, c.peakTime).*c.field, c.atPeakAtLeast);
        EXPECT_NEAR(PoseFigure(c.motion, 0.0f).*c.field, c.atStart, 1e-4f);
    }
    // A dead figure stays down; a cheer lands between hops.
    EXPECT_NEAR(PoseFigure(FigureMotion::Die, 1.0f).fallDeg, 90.0f, 1e-3f);
    EXPECT_NEAR(PoseFigure(FigureMotion::Cheer, 0.5f).lift, 0.0f, 1e-4f);
    EXPECT_NEAR(PoseFigure(FigureMotion::Idle, 0.3f).lift, 0.0f, 1e-6f);
}

TEST(FontTest, Utf8DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    const Case cases[] = {
        {"AB", {'A', 'B'}},         {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}}, {"a\xC3", {'a', '?'}},  // cut short
        {"\x80z", {'?', 'z'}},                              // a stray continuation byte
        {"\xC3(", {'?', '('}},                              // a lead byte without its continuation
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.codepoints) << c.text;
}

TEST(FontTest, RunsSplitIntoLinesAtNewlines) {
    const std::vector<TextRun> runs = Text::ParseRuns("Coins\n<sprite=0> 25\n\nend");
    const auto lines = SplitLines(runs);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::vector<TextRun>{{TextRunKind::Text, "Coins", -1}}));
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_EQ(lines[1][0].kind, TextRunKind::Sprite);
    EXPECT_EQ(lines[1][1].text, " 25");
    EXPECT_TRUE(lines[2].empty());
    EXPECT_EQ(lines[3][0].text, "end");
}

class FontLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!font.Load(TT_FONT_FILE, &error)) GTEST_SKIP() << error;
    }
    Font font;
};

TEST_F(FontLayoutTest, AlignmentPlacesTheTextInsideItsRectangle) {
    const UiRect rect{{100.0f, 100.0f}, {700.0f, 400.0f}};
    const auto runs = Text::ParseRuns("Tower <sprite=0>");
    struct Case {
        TextAlignment alignment;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {
        {TextAlignment::TopLeft, 0, 0}, {TextAlignment::Center, 1, 1}, {TextAlignment::BottomRight, 2, 2},
        {TextAlignment::Top, 1, 0},     {TextAlignment::Left, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const auto quads = font.Layout(runs, 40.0f, c.alignment, rect);
        ASSERT_EQ(quads.size(), 6u);  // five letters (the space has no quad) and the coin
        EXPECT_TRUE(quads.back().sprite);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const GlyphQuad& q : quads) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
        }
        EXPECT_GE(lo.x, rect.min.x - 2.0f);
        EXPECT_LE(hi.x, rect.max.x + 2.0f);
        EXPECT_GE(lo.y, rect.min.y - 2.0f);
        EXPECT_LE(hi.y, rect.max.y + 2.0f);
        const float mid = (lo.x + hi.x) * 0.5f;
        if (c.column == 0) {
            EXPECT_LT(lo.x, rect.min.x + 10.0f);
        }
        if (c.column == 1) {
            EXPECT_NEAR(mid, rect.center().x, 8.0f);
        }
        if (c.column == 2) {
            EXPECT_GT(hi.x, rect.max.x - 10.0f);
        }
        const float midY = (lo.y + hi.y) * 0.5f;
        if (c.row == 0) {
            EXPECT_GT(hi.y, rect.max.y - 20.0f);
        }
        if (c.row == 1) {
            EXPECT_NEAR(midY, rect.center().y, 12.0f);
        }
        if (c.row == 2) {
            EXPECT_LT(lo.y, rect.min.y + 20.0f);
        }
    }
}

// ---- drawn frames -----------------------------------------------------------------------------

// A scene drawn offscreen and read back; skipped where no OpenGL context can be made.
class RenderTest : public ProcessTest {
protected:
    void SetUp() override {
#if TT_LEAK_CHECKER
        // The system OpenGL driver keeps allocations to the end of the process on purpose; the
        // leak checker is told to ignore what is allocated while a frame is set up and drawn.
        __lsan_disable();
#endif
        if (!OffscreenAvailable()) GTEST_SKIP() << "no offscreen OpenGL context here";
        Screen::SetSize(kW, kH);
        GameObject* go = GameObject::CreateLive("Camera");
        go->transform()->SetPositionAndRotation({0.0f, 6.0f, -10.0f},
                                                glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
        cam = go->AddComponent<Camera>();
        cam->backgroundColor = Color{0.2f, 0.4f, 0.6f, 1.0f};
    }
    void TearDown() override {
        // The scene goes while the leak checker still looks away: the driver may allocate as
        // the drawn objects give their resources back.
        Engine::ResetForTesting();
#if TT_LEAK_CHECKER
        __lsan_enable();
#endif
    }

    // Renders the scene; every test checks the draw left no OpenGL error behind.
    void Render() {
        std::string error;
        ASSERT_TRUE(RenderToPixels(kW, kH, pixels, &error)) << error;
        ASSERT_TRUE(CheckGlErrors("the test frame"));
    }
    // The pixel at screen point (x, y), origin bottom left.
    Rgb At(glm::vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, kW - 1);
        const int y = std::clamp(kH - 1 - static_cast<int>(p.y), 0, kH - 1);
        const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb AtWorld(glm::vec3 world) const { return At(glm::vec2(cam->WorldToScreenPoint(world))); }

    static MeshRenderer* Mesh(MeshKind kind, glm::vec3 pos, Color color, glm::vec3 scale = glm::vec3(1.0f)) {
        GameObject* go = GameObject::CreateLive("Mesh");
        go->transform()->set_position(pos);
        go->transform()->set_localScale(scale);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->mesh = kind;
        Material m;
        m.color = color;
        mr->set_sharedMaterial(std::make_shared<Material>(m));
        return mr;
    }
    static bool Near(Rgb a, Rgb b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    // The strongest channel: 0 red, 1 green, 2 blue.
    static int Dominant(Rgb c) { return c.r >= c.g && c.r >= c.b ? 0 : (c.g >= c.b ? 1 : 2); }

    Camera* cam = nullptr;
    std::vector<uint8_t> pixels;
};

const Rgb kBackground{51, 102, 153};

TEST_F(RenderTest, EmptySceneClearsToTheCameraBackground) {
    Render();
    for (glm::vec2 p : {glm::vec2(1, 1), glm::vec2(kW / 2, kH / 2), glm::vec2(kW - 2, kH - 2)})
        EXPECT_TRUE(Near(At(p), kBackground, 2)) << p.x << "," << p.y;
}

TEST_F(RenderTest, EachMeshKindShowsItsMaterialColourWhereItStands) {
    struct Case {
        MeshKind kind;
        glm::vec3 pos;
        Color color;
        int channel;
    };
    const Case cases[] = {
        {MeshKind::Cube, {-2.0f, 0.0f, 0.0f}, {0.9f, 0.1f, 0.1f, 1.0f}, 0},
        {MeshKind::Sphere, {2.0f, 0.0f, 0.0f}, {0.1f, 0.9f, 0.1f, 1.0f}, 1},
        {MeshKind::Capsule, {-2.0f, 0.0f, 4.0f}, {0.1f, 0.1f, 0.9f, 1.0f}, 2},
        {MeshKind::Cylinder, {2.0f, 0.0f, 4.0f}, {0.9f, 0.2f, 0.1f, 1.0f}, 0},
    };
    for (const Case& c : cases) Mesh(c.kind, c.pos, c.color);
    Render();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Rgb px = AtWorld(c.pos);
        EXPECT_FALSE(Near(px, kBackground, 10));
        EXPECT_EQ(Dominant(px), c.channel) << px.r << " " << px.g << " " << px.b;
    }
    EXPECT_TRUE(Near(At({1, 1}), kBackground, 2));  // nothing spills onto the corner
}

// Ground seen from above faces the key light, whichever way the view mirrors the winding.
TEST_F(RenderTest, GroundFacingTheKeyLightIsLitBright) {
    Mesh(MeshKind::Plane, {0, 0, 0}, {1, 1, 1, 1});
    Render();
    const Rgb px = AtWorld({0, 0, 0});
    EXPECT_GT(px.r, 230);
    EXPECT_GT(px.g, 230);
    EXPECT_GT(px.b, 230);
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsDrawNothing) {
    struct Case {
        const char* name;
        bool disableRenderer;
        bool deactivate;
        bool drawn;
    };
    const Case cases[] = {
        {"shown", false, false, true},
        {"renderer off", true, false, false},
        {"object inactive", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        MeshRenderer* mr = Mesh(MeshKind::Cube, {0, 0, 0}, {1, 1, 0, 1});
        if (c.disableRenderer) mr->set_enabled(false);
        if (c.deactivate) mr->gameObject()->SetActive(false);
        Render();
        EXPECT_EQ(!Near(AtWorld({0, 0, 0}), kBackground, 10), c.drawn);
    }
}

TEST_F(RenderTest, ManyAlikeMeshesTakeOneInstancedDraw) {
    for (int i = 0; i < 300; ++i)
        Mesh(MeshKind::Cube, {static_cast<float>(i % 20) - 10.0f, 0.0f, static_cast<float>(i / 20)}, {1, 1, 1, 1},
             glm::vec3(0.3f));
    Render();
    const DrawStats& s = CurrentSession()->renderer.lastStats();
    EXPECT_EQ(s.instances, 300);
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.triangles, 300 * static_cast<int>(BuildCube().size() / 3));  // every instance's, not the shape's once
}

// Batched drawing (the browser's on a software rasteriser) reads each instance from a uniform
// block by the copy of the shape a vertex belongs to, in runs of kInstanceBatch: a run that
// starts at the wrong instance, a wrong stride or a bucket left out shows as pixels that differ
// from the instanced frame. The scene has more cubes than two runs hold, mirrored and see-through
// shapes, an open quad and a painted model.
TEST_F(RenderTest, BatchedInstancesDrawTheSamePixelsAsInstancedDraws) {
    Mesh(MeshKind::Plane, {0.0f, -0.5f, 4.0f}, {0.8f, 0.7f, 0.5f, 1.0f});
    const int cubes = 2 * kInstanceBatch + 45;
    for (int i = 0; i < cubes; ++i) {
        const float shade = static_cast<float>(i) / static_cast<float>(cubes);
        Mesh(MeshKind::Cube, {static_cast<float>(i % 23) * 0.45f - 5.0f, 0.0f, static_cast<float>(i / 23) * 0.6f},
             {shade, 1.0f - shade, 0.5f, 1.0f}, glm::vec3(0.3f));
    }
    for (int i = 0; i < 6; ++i) {
        Mesh(MeshKind::Capsule, {static_cast<float>(i) - 2.5f, 1.2f, 1.0f}, {0.2f, 0.3f, 0.9f, 1.0f},
             {-0.3f, 0.4f, 0.3f});
        Mesh(MeshKind::Sphere, {static_cast<float>(i) - 2.5f, 0.8f, 2.5f}, {0.9f, 0.9f, 0.1f, 0.5f}, glm::vec3(0.8f));
    }
    Mesh(MeshKind::Quad, {0.0f, 2.0f, 0.5f}, {0.1f, 0.8f, 0.8f, 1.0f}, {-1.5f, 1.5f, -1.5f});
    Mesh(MeshKind::Model, {3.0f, 0.0f, 6.0f}, {0.7f, 0.7f, 0.7f, 1.0f})->meshName = "Castle";

    SceneRenderer& renderer = CurrentSession()->renderer;
    Render();
    const std::vector<uint8_t> instanced = pixels;
    const DrawStats instancedStats = renderer.lastStats();
    std::string error;
    ASSERT_TRUE(renderer.SetInstanceDrawing(InstanceDrawing::Batched, &error)) << error;
    Render();
    const DrawStats batchedStats = renderer.lastStats();
    ASSERT_TRUE(renderer.SetInstanceDrawing(InstanceDrawing::Instanced, &error)) << error;

    EXPECT_EQ(batchedStats.instances, instancedStats.instances);
    EXPECT_EQ(batchedStats.triangles, instancedStats.triangles);
    EXPECT_EQ(batchedStats.drawCalls, instancedStats.drawCalls + 2);  // the cubes take three runs
    ASSERT_EQ(pixels.size(), instanced.size());
    int differing = 0, worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int d = std::abs(static_cast<int>(pixels[i]) - static_cast<int>(instanced[i]));
        differing += d > 0;
        worst = std::max(worst, d);
    }
    EXPECT_EQ(differing, 0) << "worst channel difference " << worst;
    // Back to instancing, the frame is the instanced one again.
    Render();
    EXPECT_EQ(pixels, instanced);
}

// Solid closed shapes skip the faces turned from the camera. A mirroring transform turns the
// winding round on the screen, so a mirrored box or ball must still look exactly like the
// plain one (they are symmetric), not show its inside; a flat quad shows its back too.
TEST_F(RenderTest, MirroredShapesLookLikeThePlainOnesAndQuadsShowTheirBacks) {
    struct Case {
        const char* name;
        MeshKind kind;
        glm::vec3 mirror;  // the scale of the mirrored copy; the plain one has its absolute value
    };
    const Case cases[] = {{"box mirrored in x", MeshKind::Cube, {-1.5f, 1.5f, 1.5f}},
                          {"box mirrored in all axes", MeshKind::Cube, glm::vec3(-1.5f)},
                          {"capsule mirrored in z", MeshKind::Capsule, {1.5f, 1.5f, -1.5f}},
                          {"quad turned to show its back", MeshKind::Quad, {-1.5f, 1.5f, -1.5f}}};
    const Color color{0.2f, 0.8f, 0.3f, 1.0f};
    // Pixels across the shape: its faces towards the camera and the top it shows.
    auto shot = [&](MeshKind kind, glm::vec3 scale) {
        Engine::ResetForTesting();
        SetUp();
        Mesh(kind, {0.0f, 0.0f, 2.0f}, color, scale);
        Render();
        std::vector<Rgb> px;
        for (float x : {-0.4f, 0.0f, 0.4f})
            for (float y : {-0.3f, 0.0f, 0.3f, 0.6f}) px.push_back(AtWorld({x, y, 2.0f}));
        return px;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rgb> plain = shot(c.kind, glm::abs(c.mirror));
        const std::vector<Rgb> mirrored = shot(c.kind, c.mirror);
        EXPECT_FALSE(Near(mirrored[4], kBackground, 10));  // the middle is drawn
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE(Near(plain[i], mirrored[i], 6))
                << i << ": " << plain[i].r << " " << plain[i].g << " " << plain[i].b << " against " << mirrored[i].r
                << " " << mirrored[i].g << " " << mirrored[i].b;
    }
}

// Software rasterisers shade every sample on the CPU, so their frames go single-sampled.
TEST(FrameSamplesTest, SoftwareRenderersDrawSingleSampledAndHardwareSmooth) {
    struct Case {
        const char* renderer;
        int samples;
    };
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
                          {"softpipe", 0},
                          {"Mesa DRI swrast", 0},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", kSmoothSamples},
                          {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", kSmoothSamples},
                          {"", kSmoothSamples}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(FrameSamplesFor(c.renderer), c.samples);
        EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.samples == 0);
    }
}

// The browser names its WebGL renderer; the CPU rasterisers among them get batched drawing,
// graphics hardware (and a name the browser hides) keeps instancing.
TEST(InstanceDrawingTest, SoftwareRasterisersDrawInBatchesAndGraphicsHardwareInstanced) {
    struct Case {
        const char* renderer;
        InstanceDrawing drawing;
    };
    const Case cases[] = {
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
         InstanceDrawing::Batched},
        {"Google SwiftShader", InstanceDrawing::Batched},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", InstanceDrawing::Batched},
        {"ANGLE (Mesa, llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5)", InstanceDrawing::Batched},
        {"softpipe", InstanceDrawing::Batched},
        {"ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)", InstanceDrawing::Batched},
        {"ANGLE (Qualcomm, Adreno (TM) 650, OpenGL ES 3.2)", InstanceDrawing::Instanced},
        {"Mali-G78", InstanceDrawing::Instanced},
        {"Apple GPU", InstanceDrawing::Instanced},
        {"ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)", InstanceDrawing::Instanced},
        {"WebKit WebGL", InstanceDrawing::Instanced},
        {"", InstanceDrawing::Instanced},
    };
    for (const Case& c : cases) EXPECT_EQ(InstanceDrawingFor(c.renderer), c.drawing) << c.renderer;
}

TEST_F(RenderTest, FiguresStandUpAndLieDownWithTheirAnimatorState) {
    struct Case {
        const char* state;
        float time;
        bool headUp;
    };
    const Case cases[] = {{"Idle", 0.0f, true}, {"Walk", 0.5f, true}, {"Die", 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Engine::ResetForTesting();
        SetUp();
        GameObject* root = GameObject::Create("Figure");
        auto* anim = root->AddComponent<Animator>();
        GameObject* body = GameObject::Create("Body");
        body->transform()->SetParent(root->transform(), false);
        body->look.figure = FigureBuild::Stocky;
        auto* skin = body->AddComponent<SkinnedMeshRenderer>();
        skin->mesh = MeshKind::Model;
        skin->meshName = "Figure";
        Material m;
        m.color = {0.1f, 0.2f, 0.9f, 1.0f};
        skin->set_sharedMaterial(std::make_shared<Material>(m));
        root->transform()->set_localScale(glm::vec3(2.0f));
        Engine::MakeLive(root);
        anim->Play(c.state, 0, c.time);
        Render();
        // The head of a standing figure two times life size is about 2.1 m up.
        EXPECT_EQ(!Near(AtWorld({0.0f, 2.1f, 0.0f}), kBackground, 12), c.headUp);
        EXPECT_FALSE(Near(AtWorld({0.0f, 0.3f, 0.0f}), kBackground, 12));  // the body or the blob is always there
    }
}

TEST_F(RenderTest, LinesDrawTheirColourAlongTheirPoints) {
    GameObject* go = GameObject::CreateLive("Line");
    auto* line = go->AddComponent<LineRenderer>();
    line->width = 0.6f;
    const std::vector<glm::vec3> pts{{-4.0f, 0.0f, 2.0f}, {4.0f, 0.0f, 2.0f}};
    line->SetPositions(pts);
    Material m;
    m.color = {1.0f, 0.9f, 0.2f, 1.0f};
    line->set_sharedMaterial(std::make_shared<Material>(m));
    Render();
    for (float x : {-2.0f, 0.0f, 2.0f}) {
        const Rgb px = AtWorld({x, 0.0f, 2.0f});
        EXPECT_GT(px.r, 230) << x;
        EXPECT_LT(px.b, 80) << x;
    }
    EXPECT_TRUE(Near(AtWorld({0.0f, 0.0f, 6.0f}), kBackground, 2));
}

// UI on a 1080 x 1920 reference canvas: the frame is the same shape, so nothing is letterboxed.
TEST_F(RenderTest, UiImagesHonourColourGroupsAndFill) {
    struct Case {
        const char* name;
        float groupAlpha;
        float fill;
        bool leftDrawn;
        bool rightDrawn;
    };
    const Case cases[] = {
        {"opaque", 1.0f, 1.0f, true, true},
        {"faded out", 0.0f, 1.0f, false, false},
        {"half filled", 1.0f, 0.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<CanvasGroup>()->alpha = c.groupAlpha;
        GameObject* bar = GameObject::Create("Bar");
        bar->transform()->SetParent(canvasGo->transform(), false);
        auto* rt = bar->AddComponent<RectTransform>();
        rt->anchoredPosition = {0.0f, 600.0f};
        rt->sizeDelta = {800.0f, 200.0f};
        auto* img = bar->AddComponent<Image>();
        img->color = {1.0f, 0.0f, 1.0f, 1.0f};
        img->type = ImageType::Filled;
        img->fillAmount = c.fill;
        Engine::MakeLive(canvasGo);
        Render();
        const float s = static_cast<float>(kW) / 1080.0f;
        const glm::vec2 centre(kW * 0.5f, kH * 0.5f + 600.0f * s);
        const glm::vec2 left = centre - glm::vec2(300.0f * s, 0.0f);
        const glm::vec2 right = centre + glm::vec2(300.0f * s, 0.0f);
        const Rgb magenta{255, 0, 255};
        EXPECT_EQ(Near(At(left), magenta, 3), c.leftDrawn);
        EXPECT_EQ(Near(At(right), magenta, 3), c.rightDrawn);
    }
}

TEST_F(RenderTest, TextDrawsGlyphsAndTheCoinSprite) {
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetParent(canvasGo->transform(), false);
    label->AddComponent<RectTransform>()->sizeDelta = {1000.0f, 400.0f};
    auto* text = label->AddComponent<Text>();
    text->text = "<sprite=0>";
    text->fontSize = 300.0f;
    text->color = {0.0f, 0.0f, 0.0f, 1.0f};
    Engine::MakeLive(canvasGo);
    Render();
    int gold = 0;
    for (int y = kH / 2 - 30; y < kH / 2 + 30; ++y)
        for (int x = kW / 2 - 30; x < kW / 2 + 30; ++x) {
            const Rgb p = At({x, y});
            if (p.r > 200 && p.g > 150 && p.b < 110) ++gold;
        }
    EXPECT_GT(gold, 100);

    text->text = "WWW";
    text->fontSize = 200.0f;
    Render();
    int dark = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) dark += Near(At({x, y}), {0, 0, 0}, 30) ? 1 : 0;
    EXPECT_GT(dark, 200);
}

// The ground box with the island look draws as a rounded island: its material as grass inside the box,
// a sand beach just outside it, and nothing beyond the beach's foot. Paths stay plain to see on
// every level ground, the sandy one included.
TEST_F(RenderTest, TheIslandShowsItsGroundMaterialABeachAndPathsThatStandOut) {
    struct Ground {
        const char* name;
        Color color;
    };
    const Ground grounds[] = {{"meadow", {0.55f, 0.80f, 0.37f, 1.0f}}, {"dunes", {0.886f, 0.788f, 0.557f, 1.0f}}};
    const Rgb sand{232, 211, 162};
    for (const Ground& g : grounds) {
        SCOPED_TRACE(g.name);
        Engine::ResetForTesting();
        SetUp();
        MeshRenderer* island = Mesh(MeshKind::Cube, {0.0f, -0.25f, 4.0f}, g.color, {8.0f, 0.5f, 10.0f});
        island->gameObject()->look.ground = GroundKind::Island;
        GameObject* road = GameObject::CreateLive("Road");
        road->AddComponent<BezierPathComponent>()->SetAnchors({{-1.5f, 0.0f, -4.0f}, {-1.5f, 0.0f, 12.0f}});
        Render();
        const Rgb grass = AtWorld({1.5f, 0.0f, 3.0f});
        const Rgb path = AtWorld({-1.5f, 0.02f, 3.0f});
        const Rgb lit{static_cast<int>(g.color.r * 255), static_cast<int>(g.color.g * 255),
                      static_cast<int>(g.color.b * 255)};
        EXPECT_TRUE(Near(grass, lit, 45)) << grass.r << " " << grass.g << " " << grass.b;
        EXPECT_TRUE(Near(AtWorld({4.4f, -0.2f, 3.0f}), sand, 40));         // the beach
        EXPECT_TRUE(Near(AtWorld({0.0f, -0.6f, 16.0f}), kBackground, 2));  // open sea
        const int contrast = std::abs(grass.r - path.r) + std::abs(grass.g - path.g) + std::abs(grass.b - path.b);
        EXPECT_GT(contrast, 60) << path.r << " " << path.g << " " << path.b;
    }
}

// Named models draw their material where they stand; painted details keep their own colour,
// and names the renderer does not know still draw a box rather than nothing.
TEST_F(RenderTest, NamedModelsDrawTheirMaterialAndUnknownNamesFallBackToABox) {
    const char* names[] = {"TowerBody", "TowerFloor", "CanonPlatform", "Castle", "NoSuchModel"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Engine::ResetForTesting();
        SetUp();
        MeshRenderer* mr = Mesh(MeshKind::Model, {0.0f, 0.0f, 2.0f}, {0.95f, 0.2f, 0.2f, 1.0f}, glm::vec3(1.5f));
        mr->meshName = name;
        Render();
        // Seen from behind (the camera's side is -z): the middle of the piece shows its material.
        const Rgb px = AtWorld({0.0f, std::string(name) == "Castle" ? 1.0f : 0.3f, 2.0f});
        EXPECT_EQ(Dominant(px), 0) << px.r << " " << px.g << " " << px.b;
        EXPECT_FALSE(Near(px, kBackground, 10));
    }
}

// UI hung below a world object (the castle's hit-point bar) is drawn over that object.
TEST_F(RenderTest, WorldUiIsDrawnOverTheObjectItHangsFrom) {
    GameObject* holder = GameObject::Create("Castle");
    holder->transform()->set_position({1.0f, 2.0f, 3.0f});
    GameObject* bar = GameObject::Create("HPBar");
    bar->transform()->SetParent(holder->transform(), false);
    bar->AddComponent<RectTransform>()->sizeDelta = {160.0f, 40.0f};
    GameObject* fill = GameObject::Create("HPFill");
    fill->transform()->SetParent(bar->transform(), false);
    fill->AddComponent<RectTransform>()->sizeDelta = {160.0f, 40.0f};
    auto* img = fill->AddComponent<Image>();
    img->color = {1.0f, 0.0f, 1.0f, 1.0f};
    img->type = ImageType::Filled;
    img->fillAmount = 1.0f;
    Engine::MakeLive(holder);
    Render();
    EXPECT_TRUE(Near(AtWorld({1.0f, 2.0f, 3.0f}), {255, 0, 255}, 3));
    EXPECT_TRUE(Near(At({2, 2}), kBackground, 2));
}

// A frame with no camera draws no UI of world objects from an earlier frame: those objects may
// be gone by then.
TEST_F(RenderTest, WorldUiOfAnEarlierFrameIsNotDrawnWhenNoCameraIsLeft) {
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->set_position({0.0f, 2.0f, 3.0f});
    GameObject* bar = GameObject::Create("Bar");
    bar->transform()->SetParent(holder->transform(), false);
    bar->AddComponent<RectTransform>()->sizeDelta = {400.0f, 400.0f};
    bar->AddComponent<Image>()->color = {1.0f, 0.0f, 1.0f, 1.0f};
    Engine::MakeLive(holder);
    Render();
    const glm::vec2 at(cam->WorldToScreenPoint({0.0f, 2.0f, 3.0f}));
    ASSERT_TRUE(Near(At(at), {255, 0, 255}, 3));
    GameObject::DestroyImmediate(holder);
    GameObject::DestroyImmediate(cam->gameObject());
    Render();
    EXPECT_FALSE(Near(At(at), {255, 0, 255}, 60));
}

// Sprite images draw their painted art in the largest square of their rectangle: the coin is
// round (its rectangle's corners stay clear), the tutorial hand is a white glove.
TEST_F(RenderTest, SpriteImagesDrawTheirArtNotAFlatRectangle) {
    struct Case {
        const char* sprite;
        const char* objectName;
        HudShape hud;  // drawn only for images without a sprite
        bool goldCentre;
    };
    const Case cases[] = {{"coin", "Icon", HudShape::None, true},
                          {"", "CoinIcon", HudShape::Coin, true},
                          {"hand", "Hand", HudShape::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        Engine::ResetForTesting();
        SetUp();
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        GameObject* go = GameObject::Create(c.objectName);
        go->look.hud = c.hud;
        go->transform()->SetParent(canvasGo->transform(), false);
        go->AddComponent<RectTransform>()->sizeDelta = {600.0f, 600.0f};
        auto* img = go->AddComponent<Image>();
        img->sprite = c.sprite;
        img->color = {1.0f, 0.8f, 0.1f, 1.0f};
        Engine::MakeLive(canvasGo);
        Render();
        const glm::vec2 mid(kW * 0.5f, kH * 0.5f);
        const float half = 300.0f * static_cast<float>(kW) / 1080.0f;
        EXPECT_TRUE(Near(At(mid + glm::vec2(half - 2.0f)), kBackground, 2));  // a corner of the rectangle
        const Rgb centre = At(mid + glm::vec2(4.0f, 4.0f));
        if (c.goldCentre) {
            EXPECT_GT(centre.r, 200);
            EXPECT_GT(centre.g, 150);
            EXPECT_LT(centre.b, 110);
        } else {
            EXPECT_FALSE(Near(centre, kBackground, 10));
        }
    }
}

// The wave alert's badge is round and its tip is an arrowhead pointing away from the alert's
// centre, whichever side the alert sits on.
TEST_F(RenderTest, WaveAlertBadgeIsRoundAndItsTipPointsOutwards) {
    struct Case {
        glm::vec2 tipOffset;  // canvas units from the alert's centre
    };
    const Case cases[] = {{{0.0f, -300.0f}}, {{300.0f, 0.0f}}};
    const float s = static_cast<float>(kW) / 1080.0f;
    const glm::vec2 mid(kW * 0.5f, kH * 0.5f);
    const Rgb red{230, 38, 26};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipOffset.x);
        Engine::ResetForTesting();
        SetUp();
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        GameObject* arrow = GameObject::Create("Arrow");
        arrow->transform()->SetParent(canvasGo->transform(), false);
        arrow->AddComponent<RectTransform>()->sizeDelta = {100.0f, 100.0f};
        GameObject* tip = GameObject::Create("Tip");
        tip->look.hud = HudShape::Pointer;
        tip->transform()->SetParent(arrow->transform(), false);
        auto* tipRect = tip->AddComponent<RectTransform>();
        tipRect->sizeDelta = {200.0f, 200.0f};
        tipRect->anchoredPosition = c.tipOffset;
        tip->AddComponent<Image>()->color = {0.9f, 0.15f, 0.1f, 1.0f};
        GameObject* badge = GameObject::Create("Badge");
        badge->look.hud = HudShape::Disc;
        badge->transform()->SetParent(canvasGo->transform(), false);
        badge->AddComponent<RectTransform>()->sizeDelta = {300.0f, 300.0f};
        badge->AddComponent<Image>()->color = {0.9f, 0.15f, 0.1f, 1.0f};
        Engine::MakeLive(canvasGo);
        Render();
        EXPECT_TRUE(Near(At(mid), red, 8));                                          // the badge's middle
        EXPECT_TRUE(Near(At(mid + glm::vec2(140.0f, 140.0f) * s), kBackground, 2));  // its square's corner
        const glm::vec2 dir = glm::normalize(c.tipOffset), side(-dir.y, dir.x);
        const glm::vec2 centre = mid + c.tipOffset * s;
        EXPECT_TRUE(Near(At(centre + dir * 80.0f * s), red, 8));                   // near the point
        EXPECT_TRUE(Near(At(centre + (dir + side) * 90.0f * s), kBackground, 2));  // beside the point
    }
}

// A radial fill is the pickup's countdown ring: an arc clockwise from the top over a faint
// track, with a hole in the middle.
TEST_F(RenderTest, RadialFillsDrawARingThatEmptiesClockwise) {
    struct Case {
        float fill;
        bool rightDrawn;  // the arc at three o'clock
        bool leftDrawn;   // the arc at nine o'clock
    };
    const Case cases[] = {{1.0f, true, true}, {0.5f, true, false}, {0.0f, false, false}};
    const float s = static_cast<float>(kW) / 1080.0f;
    const glm::vec2 mid(kW * 0.5f, kH * 0.5f);
    const Rgb yellow{255, 204, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        Engine::ResetForTesting();
        SetUp();
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("Progress");
        go->transform()->SetParent(canvasGo->transform(), false);
        go->AddComponent<RectTransform>()->sizeDelta = {600.0f, 600.0f};
        auto* img = go->AddComponent<Image>();
        img->color = {1.0f, 0.8f, 0.0f, 1.0f};
        img->type = ImageType::Filled;
        img->fillMethod = FillMethod::Radial360;
        img->fillAmount = c.fill;
        Engine::MakeLive(canvasGo);
        Render();
        const float ring = 0.81f * 300.0f * s;       // the middle of the band
        EXPECT_TRUE(Near(At(mid), kBackground, 2));  // the hole
        EXPECT_EQ(Near(At(mid + glm::vec2(ring, 0.0f)), yellow, 12), c.rightDrawn);
        EXPECT_EQ(Near(At(mid - glm::vec2(ring, 0.0f)), yellow, 12), c.leftDrawn);
        EXPECT_FALSE(Near(At(mid - glm::vec2(ring, 0.0f)), kBackground, 2));  // the track is always there
    }
}

TEST_F(RenderTest, ScreenshotWritesAPngAndRestoresTheScreenSize) {
    Mesh(MeshKind::Cube, {0, 0, 0}, {1, 0, 0, 1});
    Screen::SetSize(300, 500);
    const TempFolder folder;
    const std::string path = folder.path() + "/shot.png";
    ASSERT_TRUE(SaveScreenshot(path, 108, 192));
    EXPECT_EQ(Screen::width, 300);
    EXPECT_EQ(Screen::height, 500);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
    EXPECT_FALSE(SaveScreenshot("/nonexistent-dir/x.png", 16, 16));
}

}  // namespace
}  // namespace tt::render
