/*
 * Checks that projection, picking and the choice of the main camera agree with one another, and
 * that a brain component steers the real camera from prioritised virtual ones. The first tests
 * compare screen points, rays and matrices with values derived from a known pose and screen size.
 * The later ones step the engine by fixed frames and read the camera's pose back. Table cases that
 * build a new scene reset the engine first, so cameras of an earlier case cannot take part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/camera/virtual_camera.h"
#include "platform/engine/curve.h"
#include "platform/engine/engine.h"
#include "tests/support/process.h"

namespace tt {
namespace {

// Seconds passed to the engine per step, so frame counts read as time: 15 frames are 0.25 s.
constexpr double kFrame = 1.0 / 60.0;

// A rotation whose +z is `forward` and whose +y leans towards world up.
glm::quat Facing(glm::vec3 forward) { return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0, 1, 0)); }

// The gameplay view: behind the castle, looking down at 55 degrees.
glm::quat LookingDown(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

class CameraTest : public ProcessTest {
protected:
    // The camera belongs to the scene: tests hold the pointer without deleting it, and a reset of
    // the engine ends its life.
    static Camera* NewCamera(glm::vec3 position, glm::quat rotation, const char* name = "Camera") {
        GameObject* go = GameObject::CreateLive(name);
        go->transform()->SetPositionAndRotation(position, rotation);
        return go->AddComponent<Camera>();
    }
};

// Projects a point 10 units straight ahead, then the same point moved one unit along the camera's
// own up and right. The moved points may shift along one screen axis alone, which catches a
// flipped or swapped axis in tilted views too.
TEST_F(CameraTest, ScreenAxesFollowTheCameraUpAndRight) {
    struct Case {
        const char* name;
        glm::quat rotation;
        int screenW, screenH;
    };
    const Case cases[] = {
        {"looking along +z", glm::quat(1, 0, 0, 0), 1080, 1920},
        {"looking down 55 degrees", LookingDown(55.0f), 1080, 1920},
        {"turned and tilted", Facing({1.0f, -0.7f, 0.4f}), 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Screen::SetSize(c.screenW, c.screenH);
        Camera* cam = NewCamera({1.0f, 8.0f, -12.0f}, c.rotation);
        const glm::vec3 centre = cam->transform()->position() + cam->transform()->forward() * 10.0f;
        const glm::vec3 c0 = cam->WorldToScreenPoint(centre);
        EXPECT_NEAR(c0.x, c.screenW * 0.5f, 1e-2f);
        EXPECT_NEAR(c0.y, c.screenH * 0.5f, 1e-2f);
        EXPECT_NEAR(c0.z, 10.0f, 1e-4f) << "z is the distance in front of the camera";
        const glm::vec3 above = cam->WorldToScreenPoint(centre + cam->transform()->up());
        const glm::vec3 right = cam->WorldToScreenPoint(centre + cam->transform()->right());
        EXPECT_GT(above.y, c0.y + 1.0f) << "a point above the view centre must have a larger screen y";
        EXPECT_NEAR(above.x, c0.x, 1e-2f);
        EXPECT_GT(right.x, c0.x + 1.0f);
        EXPECT_NEAR(right.y, c0.y, 1e-2f);
    }
}

// The renderer draws with ProjectionMatrix * ViewMatrix while picking uses WorldToScreenPoint
// and ScreenPointToRay; if they disagree, taps land beside what is drawn.
TEST_F(CameraTest, MatricesProjectLikeWorldToScreenPoint) {
    Screen::SetSize(720, 1280);
    Camera* cam = NewCamera({0.0f, 14.0f, -20.0f}, LookingDown(55.0f));
    cam->fieldOfView = 40.0f;
    const glm::mat4 clipFromWorld = cam->ProjectionMatrix() * cam->ViewMatrix();
    // These points lie in front of the camera, which the division by clip.w needs: the origin is
    // at depth 14 sin 55 + 20 cos 55, about 22.9.
    const glm::vec3 points[] = {{0, 0, 0}, {-7, 0, -11}, {7, 0, 13}, {3, 2, -4}};
    for (const glm::vec3& p : points) {
        const glm::vec4 clip = clipFromWorld * glm::vec4(p, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Maps -1..1 to pixels with y growing upwards: an ndc of 0 gives (360, 640), the middle of
        // the screen set above.
        const glm::vec2 px = (ndc + 1.0f) * 0.5f * glm::vec2(720.0f, 1280.0f);
        const glm::vec3 screen = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(px.x, screen.x, 0.05f);
        EXPECT_NEAR(px.y, screen.y, 0.05f);
        EXPECT_NEAR(clip.w, screen.z, 1e-3f) << "eye depth and screen z are the same distance";
    }
}

TEST_F(CameraTest, ScreenPointRayPassesThroughTheWorldPoint) {
    struct Case {
        glm::vec3 point;
        int screenW, screenH;
    };
    const Case cases[] = {
        {{0, 0, 0}, 1080, 1920}, {{-6, 0, -10}, 1080, 1920}, {{6, 1, 12}, 1080, 1920},
        {{2, 0, 4}, 1920, 1080}, {{-3, 2, -8}, 540, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        Engine::ResetForTesting();
        Screen::SetSize(c.screenW, c.screenH);
        Camera* cam = NewCamera({0.0f, 16.0f, -22.0f}, LookingDown(50.0f));
        const glm::vec3 screen = cam->WorldToScreenPoint(c.point);
        const Ray ray = cam->ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const glm::vec3 toPoint = c.point - ray.origin;
        // Distance along the unit ray to the spot nearest the point; what remains of toPoint
        // without it is the sideways miss.
        const float along = glm::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0.0f) << "the point lies ahead of the ray";
        EXPECT_LT(glm::length(toPoint - ray.direction * along), 1e-3f) << "the ray misses the point";
        // Measured along the view direction, not as plain distance: a ray near a screen corner
        // starts farther from the camera than nearClipPlane, yet still on the plane.
        const float originDepth = glm::dot(ray.origin - cam->transform()->position(), cam->transform()->forward());
        EXPECT_NEAR(originDepth, cam->nearClipPlane, 1e-4f) << "rays start on the near plane";
        EXPECT_LT(glm::length(cam->ScreenToWorldPoint(screen) - c.point), 1e-3f);
    }
}

// The tag beats creation order, and a disabled camera does not count even when tagged. In "tagged
// one disabled" the first two are off, so the untagged third, index 2, is chosen.
TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    struct Cam {
        bool tagged;
        bool enabled;
    };
    struct Case {
        const char* name;
        std::vector<Cam> cams;
        int expected;  // index, or -1 for none
    };
    const Case cases[] = {
        {"no tag", {{false, true}, {false, true}}, 0},
        {"second tagged", {{false, true}, {true, true}}, 1},
        {"two tagged", {{false, true}, {true, true}, {true, true}}, 1},
        {"tagged one disabled", {{false, false}, {true, false}, {false, true}}, 2},
        {"none enabled", {{true, false}}, -1},
        {"no cameras", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        std::vector<Camera*> made;
        for (const Cam& want : c.cams) {
            Camera* cam = NewCamera({}, glm::quat(1, 0, 0, 0));
            if (want.tagged) cam->gameObject()->tag = Camera::kMainCameraTag;
            cam->set_enabled(want.enabled);
            made.push_back(cam);
        }
        Camera* expected = c.expected < 0 ? nullptr : made[static_cast<size_t>(c.expected)];
        EXPECT_EQ(Camera::main(), expected);
    }
}

// ---- virtual cameras ---------------------------------------------------------------------------

float SmoothStep(float t) { return t * t * (3.0f - 2.0f * t); }

class CameraBrainTest : public CameraTest {
protected:
    // Also called by hand in the blend table after Engine::ResetForTesting(), because the reset
    // takes the camera and its brain with the rest of the scene.
    void SetUp() override {
        cam_ = NewCamera({}, glm::quat(1, 0, 0, 0), "Main Camera");
        brain_ = cam_->gameObject()->AddComponent<CameraBrain>();
    }
    static VirtualCamera* NewVirtual(const char* name, int priority, glm::vec3 pos, glm::quat rot, float fov) {
        GameObject* go = GameObject::CreateLive(name);
        go->transform()->SetPositionAndRotation(pos, rot);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->fieldOfView = fov;
        return v;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product. The bound of 1 - 1e-5 lets the rotations differ by about half a degree.
    void ExpectPose(glm::vec3 pos, glm::quat rot, float fov) const {
        EXPECT_LT(glm::length(cam_->transform()->position() - pos), 1e-3f);
        EXPECT_GT(std::fabs(glm::dot(cam_->transform()->rotation(), rot)), 1.0f - 1e-5f);
        EXPECT_NEAR(cam_->fieldOfView, fov, 1e-3f);
    }

    // Both pointers belong to the scene and dangle after a reset until SetUp() fills them again.
    Camera* cam_ = nullptr;
    CameraBrain* brain_ = nullptr;
};

const glm::vec3 kMenuPos{0.0f, 6.0f, -20.0f};
const glm::vec3 kPlayPos{0.0f, 16.0f, -12.0f};

// There is no earlier live camera to blend from, so the first frame must already show the full
// menu pose.
TEST_F(CameraBrainTest, HighestPriorityDrivesTheCameraAndTheFirstLiveOneIsCut) {
    NewVirtual("menu", 20, kMenuPos, LookingDown(20.0f), 50.0f);
    NewVirtual("play", 10, kPlayPos, LookingDown(55.0f), 40.0f);
    Frames(1);
    EXPECT_FALSE(brain_->IsBlending());
    ASSERT_NE(brain_->LiveCamera(), nullptr);
    EXPECT_EQ(brain_->LiveCamera()->gameObject()->name, "menu");
    ExpectPose(kMenuPos, LookingDown(20.0f), 50.0f);
}

// Lowers the menu's priority so that play takes over, then compares the view with the two poses
// mixed by the expected weight. The weight is elapsed time over blendTime, eased by default: 15
// frames of a 1 s blend give t = 0.25 and 0.0625 * 2.5 = 0.15625.
TEST_F(CameraBrainTest, ChangeOfLiveCameraBlendsOverBlendTime) {
    struct Case {
        const char* name;
        float blendTime;
        bool linearCurve;
        int framesAfterChange;
        float expectedWeight;
    };
    const Case cases[] = {
        {"start of blend", 1.0f, false, 0, 0.0f},           {"quarter time, eased", 1.0f, false, 15, SmoothStep(0.25f)},
        {"half time is half way", 1.0f, false, 30, 0.5f},   {"half of a short blend", 0.5f, false, 15, 0.5f},
        {"curve replaces the ease", 1.0f, true, 15, 0.25f}, {"end of blend", 1.0f, false, 60, 1.0f},
        {"no blend time cuts", 0.0f, false, 0, 1.0f},
    };
    const glm::quat menuRot = LookingDown(20.0f);
    const glm::quat playRot = LookingDown(60.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        SetUp();
        brain_->blendTime = c.blendTime;
        if (c.linearCurve) brain_->blendCurve = AnimationCurve::Linear(0, 0, 1, 1);
        VirtualCamera* menu = NewVirtual("menu", 100, kMenuPos, menuRot, 50.0f);
        NewVirtual("play", 50, kPlayPos, playRot, 40.0f);
        // The first live camera is cut to, so the blend that follows starts from a settled menu
        // pose.
        Frames(2);
        ExpectPose(kMenuPos, menuRot, 50.0f);

        menu->priority = 0;
        // The extra frame is the one that notices the change and starts the blend at weight 0; the
        // frames after it add time. With blendTime 0 that same frame already shows the new pose.
        Frames(1 + c.framesAfterChange);
        const float w = c.expectedWeight;
        EXPECT_EQ(brain_->LiveCamera()->gameObject()->name, "play");
        EXPECT_EQ(brain_->IsBlending(), w < 1.0f);
        // Both rotations turn about the x axis, so blending them mixes the angles: w = 0.5 looks
        // down 40 degrees with a field of view of 45.
        ExpectPose(glm::mix(kMenuPos, kPlayPos, w), LookingDown(20.0f + 40.0f * w), 50.0f - 10.0f * w);
    }
}

// b wins at first because it was enabled later. Switching a off and on makes it the latest, and
// the change is blended like one caused by priority.
TEST_F(CameraBrainTest, TiesGoToTheMostRecentlyEnabled) {
    VirtualCamera* a = NewVirtual("a", 10, kMenuPos, LookingDown(20.0f), 50.0f);
    VirtualCamera* b = NewVirtual("b", 10, kPlayPos, LookingDown(55.0f), 40.0f);
    Frames(1);
    EXPECT_EQ(brain_->LiveCamera(), b);
    a->set_enabled(false);
    a->set_enabled(true);
    Frames(1);
    EXPECT_EQ(brain_->LiveCamera(), a);
    EXPECT_TRUE(brain_->IsBlending());
}

// Both virtual cameras share rotation and field of view, so position alone shows the progress. The
// default blend is half done 30 frames after it starts, at (0, 11, -16).
TEST_F(CameraBrainTest, DisablingTheLiveCameraBlendsToTheNextAndAChangeMidBlendStartsFromTheView) {
    VirtualCamera* menu = NewVirtual("menu", 30, kMenuPos, LookingDown(20.0f), 50.0f);
    NewVirtual("play", 20, kPlayPos, LookingDown(20.0f), 50.0f);
    Frames(1);
    menu->set_enabled(false);
    Frames(1 + 30);
    const glm::vec3 halfWay = glm::mix(kMenuPos, kPlayPos, 0.5f);
    EXPECT_LT(glm::length(cam_->transform()->position() - halfWay), 1e-3f);

    menu->set_enabled(true);  // back to the menu from the middle of the road
    Frames(1);
    EXPECT_LT(glm::length(cam_->transform()->position() - halfWay), 1e-3f) << "a new blend must not jump";
    // Halfway from that starting point to the menu is (0, 8.5, -18); a blend restarted from the
    // play pose would be at (0, 11, -16) instead.
    Frames(30);
    EXPECT_LT(glm::length(cam_->transform()->position() - glm::mix(halfWay, kMenuPos, 0.5f)), 1e-3f);
}

// A brain with nothing to follow must leave the transform alone instead of writing a default pose.
TEST_F(CameraBrainTest, WithoutAnyVirtualCameraTheCameraKeepsItsPose) {
    cam_->transform()->set_position({1, 2, 3});
    Frames(3);
    EXPECT_EQ(brain_->LiveCamera(), nullptr);
    EXPECT_LT(glm::length(cam_->transform()->position() - glm::vec3(1, 2, 3)), 1e-6f);
}

}  // namespace
}  // namespace tt
