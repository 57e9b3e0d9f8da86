/*
 * Checks UI layout, canvas groups, text parsing and pointer handling by building small live scenes
 * and comparing the results with hand-computed numbers. Layout tests create a canvas and
 * rectangles through the UiTest helpers and read positions back in canvas units or screen pixels.
 * Pointer tests inject input events, run engine frames to process them, then look at recorded
 * button clicks and at a world object that counts the presses reaching it. Screen, input and
 * engine state is shared by the process, so table-driven tests that build scenes reset the engine
 * before each case and recreate their objects afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "tests/support/process.h"

namespace tt {
namespace {

// Time step in seconds handed to each Engine::Frame call, so simulated time does not depend on how
// fast the test runs.
constexpr double kFrame = 1.0 / 60.0;

// Compares each component separately with an absolute tolerance, because scaling and projection
// leave small float errors. EXPECT rather than ASSERT lets a failure in x still report y.
void ExpectVec(glm::vec2 actual, glm::vec2 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

class UiTest : public ProcessTest {
protected:
    static Canvas* NewCanvas(const char* name = "Canvas") {
        return GameObject::CreateLive(name)->AddComponent<Canvas>();
    }
    // The position runs from the parent's centre to the new rectangle's pivot, in canvas units.
    // With the pivot left at its centred default, {490, 910} with size {100, 100} spans 440..540
    // by 860..960 around the parent's centre.
    static RectTransform* NewRect(Transform* parent, const char* name, glm::vec2 anchored, glm::vec2 size) {
        GameObject* go = GameObject::CreateLive(name);
        go->transform()->SetParent(parent, false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = anchored;
        rt->sizeDelta = size;
        return rt;
    }
};

// ---- canvas scaling ----------------------------------------------------------------------------

TEST_F(UiTest, CanvasKeepsTheReferenceVisibleAndCentredOnAnyScreen) {
    // The scale is the smaller of width / 1080 and height / 1920, and the spare space is split
    // evenly on both sides. At 1920 x 1080 that is min(1.778, 0.5625) = 0.5625, so the canvas is
    // 607.5 pixels wide and starts at (1920 - 607.5) / 2 = 656.25. At 1080 x 2400 the scale stays
    // 1 and 480 spare pixels leave 240 below and above.
    struct Case {
        const char* name;
        int w, h;
        float scale;
        glm::vec2 min, max;  // the canvas area on screen
    };
    const Case cases[] = {
        {"reference screen", 1080, 1920, 1.0f, {0, 0}, {1080, 1920}},
        {"half size phone", 540, 960, 0.5f, {0, 0}, {540, 960}},
        {"wide desktop window", 1920, 1080, 0.5625f, {656.25f, 0}, {1263.75f, 1080}},
        {"tall phone", 1080, 2400, 1.0f, {0, 240}, {1080, 2160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh scene, and the screen size is set after the reset so that it is
        // the size the new canvas sees.
        Engine::ResetForTesting();
        Screen::SetSize(c.w, c.h);
        Canvas* canvas = NewCanvas();
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
        const UiRect area = canvas->pixelRect();
        ExpectVec(area.min, c.min);
        ExpectVec(area.max, c.max);
        // A corner badge of the reference layout stays in the corner of the visible canvas.
        RectTransform* badge = NewRect(canvas->transform(), "badge", {490, 910}, {100, 100});
        // The badge's far corner is 490 + 50 = 540 and 910 + 50 = 960 from the centre, exactly
        // half the reference size, so it must meet the canvas corner at every scale. In the wide
        // window its 100 units shrink to 56.25 pixels.
        ExpectVec(badge->screenRect().max, c.max);
        ExpectVec(badge->screenRect().min, c.max - glm::vec2(100 * c.scale));
        // Converting to the screen and back must return the same point, which catches an offset or
        // scale applied in only one direction.
        ExpectVec(canvas->ScreenToCanvasPoint(canvas->CanvasToScreenPoint({-300, 700})), {-300, 700});
    }
}

TEST_F(UiTest, ConstantPixelCanvasWorksInScreenPixels) {
    Screen::SetSize(720, 1280);
    Canvas* canvas = NewCanvas();
    // The mode is changed after creation, so the scale factor and size read below must reflect the
    // current mode.
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    ExpectVec(canvas->size(), {720, 1280});
    RectTransform* coin = NewRect(canvas->transform(), "coin", {0, 0}, {40, 40});
    coin->SetScreenPosition({600, 1100});
    // Screen positions count from the corner and anchored ones from the centre, here (360, 640):
    // 600 - 360 = 240 and 1100 - 640 = 460.
    ExpectVec(coin->anchoredPosition, {240, 460});
}

TEST_F(UiTest, ChildRectSitsFromTheParentCentreWithScalesAndPivot) {
    struct Case {
        glm::vec2 pivot;
        glm::vec2 min;  // of the child, canvas units
    };
    // The parent's centre is at (100, 50) and it is scaled by 2; the child's pivot sits 2 x
    // (10, 20) from there, and its 20 x 10 rectangle becomes 40 x 20.
    const Case cases[] = {
        {{0.5f, 0.5f}, {100 + 20 - 20, 50 + 40 - 10}},
        {{0.0f, 0.0f}, {120, 90}},
        {{1.0f, 1.0f}, {120 - 40, 90 - 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y);
        Engine::ResetForTesting();
        Canvas* canvas = NewCanvas();
        RectTransform* parent = NewRect(canvas->transform(), "parent", {100, 50}, {300, 300});
        parent->transform()->set_localScale({2, 2, 1});
        // This object has no RectTransform of its own, so the child's layout has to look past it
        // to the nearest rectangle above.
        GameObject* plain = GameObject::CreateLive("plain holder");  // passes the parent's rect on
        plain->transform()->SetParent(parent->transform(), false);
        RectTransform* child = NewRect(plain->transform(), "child", {10, 20}, {20, 10});
        // Changing the pivot moves the rectangle around a fixed pivot point: the pivot stays at
        // (120, 90) in every case while the minimum corner shifts by pivot x (40, 20).
        child->pivot = c.pivot;
        const UiRect r = child->canvasRect();
        ExpectVec(r.min, c.min);
        ExpectVec(r.size(), {40, 20});
        ExpectVec(child->pivotCanvasPosition(), {120, 90});

        // The setter has to undo both the parent's offset and its scale: (-200 - 100) / 2 = -150
        // and (0 - 50) / 2 = -25.
        child->SetPivotCanvasPosition({-200, 0});
        ExpectVec(child->anchoredPosition, {-150, -25});
        ExpectVec(child->pivotCanvasPosition(), {-200, 0});
    }
}

TEST_F(UiTest, WorldPointMapsOntoTheCanvasWhereTheCameraShowsIt) {
    Screen::SetSize(540, 960);
    Camera* cam = GameObject::CreateLive("cam")->AddComponent<Camera>();
    cam->transform()->set_position({0, 0, -10});
    Canvas* canvas = NewCanvas();
    // The camera sits on the z axis looking at the origin, so the origin projects to the screen
    // centre, which is the canvas centre.
    ExpectVec(canvas->WorldToCanvasPoint(*cam, {0, 0, 0}), {0, 0});
    RectTransform* alert = NewRect(canvas->transform(), "alert", {0, 0}, {50, 50});
    const glm::vec3 world{2, 3, 5};
    alert->SetWorldPosition(*cam, world);
    // The expected pixel comes from the camera itself, so the check is that the canvas conversion
    // at scale 0.5 agrees with the projection. The looser tolerance allows for rounding through
    // projection, canvas units and back.
    ExpectVec(alert->screenPosition(), glm::vec2(cam->WorldToScreenPoint(world)), 1e-2f);
}

// ---- canvas groups -----------------------------------------------------------------------------

TEST_F(UiTest, CanvasGroupsCascadeAlphaAndInteractability) {
    struct Case {
        const char* name;
        float rootAlpha;
        bool rootInteractable;
        float midAlpha;
        bool midInteractable;
        bool midEnabled;
        float alpha;
        bool interactable;
    };
    // Alpha is a product down the hierarchy, 0.5 x 0.4 = 0.2, while one enabled group that is not
    // interactable is enough to switch off everything below it. The last case gives the disabled
    // group alpha 0 and no interaction, so either value leaking through would show.
    const Case cases[] = {
        {"all on", 1.0f, true, 1.0f, true, true, 1.0f, true},
        {"alphas multiply", 0.5f, true, 0.4f, true, true, 0.2f, true},
        {"root off switches the subtree", 1.0f, false, 1.0f, true, true, 1.0f, false},
        {"middle off", 0.8f, true, 1.0f, false, true, 0.8f, false},
        {"disabled group has no effect", 0.5f, true, 0.0f, false, false, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTesting();
        Canvas* canvas = NewCanvas();
        auto* root = canvas->gameObject()->AddComponent<CanvasGroup>();
        root->alpha = c.rootAlpha;
        root->interactable = c.rootInteractable;
        RectTransform* mid = NewRect(canvas->transform(), "mid", {}, {10, 10});
        auto* midGroup = mid->gameObject()->AddComponent<CanvasGroup>();
        midGroup->alpha = c.midAlpha;
        midGroup->interactable = c.midInteractable;
        midGroup->set_enabled(c.midEnabled);
        RectTransform* leaf = NewRect(mid->transform(), "leaf", {}, {10, 10});
        auto* image = leaf->gameObject()->AddComponent<Image>();
        // A half-transparent image shows that the group alpha multiplies the image's own: with
        // groups at 0.2 the drawn alpha is 0.1.
        image->color.a = 0.5f;
        auto* button = leaf->gameObject()->AddComponent<Button>();

        EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), c.alpha);
        EXPECT_FLOAT_EQ(image->drawColor().a, 0.5f * c.alpha);
        EXPECT_EQ(CanvasGroup::EffectiveInteractable(leaf->gameObject()), c.interactable);
        EXPECT_EQ(button->IsInteractable(), c.interactable);
    }
}

// ---- text --------------------------------------------------------------------------------------

TextRun T(const char* s) { return {TextRunKind::Text, s, -1}; }
// Builds an expected sprite run with empty text and its index; text runs carry -1 in the index
// instead.
TextRun S(int i) { return {TextRunKind::Sprite, {}, i}; }

TEST(TextRunsTest, InlineSpriteMarkupBecomesSpriteRuns) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Tags match in any letter case, and adjacent tags produce no empty text run between them.
    // Markup with a missing, non-numeric or unclosed index, or one too large for a 32-bit int,
    // stays as literal text, and neighbouring literal pieces form a single run. Empty input gives
    // no runs at all.
    const Case cases[] = {
        {"120 <sprite=0>", {T("120 "), S(0)}},
        {"<sprite=3>x<sprite=12>", {S(3), T("x"), S(12)}},
        {"<sprite=1><sprite=2>", {S(1), S(2)}},
        {"<SPRITE=4> up", {S(4), T(" up")}},
        {"a<<sprite=2>", {T("a<"), S(2)}},
        {"<sprite=> <sprite=x> <sprite=1", {T("<sprite=> <sprite=x> <sprite=1")}},
        {"<b>bold</b>", {T("<b>bold</b>")}},
        {"<sprite=99999999999>", {T("<sprite=99999999999>")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::ParseRuns(c.text), c.runs);
    }
}

TEST_F(UiTest, TextRunsFollowTheTextField) {
    auto* text = GameObject::CreateLive("price")->AddComponent<Text>();
    text->text = "100 <sprite=0>";
    EXPECT_EQ(text->runs(), (std::vector<TextRun>{T("100 "), S(0)}));
    // The runs were already read once, so this second assignment shows that they are not left over
    // from the earlier text.
    text->text = "250";
    EXPECT_EQ(text->runs(), (std::vector<TextRun>{T("250")}));
}

// ---- buttons and the event system --------------------------------------------------------------

// Counts collider presses that reach the world.
class WorldTarget : public Component {
public:
    int downs = 0;
    void OnMouseDown() override { ++downs; }
};

// Builds a scene with one button in the middle of the canvas and a world target behind the whole
// screen, so a press either is taken by the UI or raises the target's count.
class UiPointerTest : public UiTest {
protected:
    void SetUp() override {
        clicked_.clear();
        // Must be read before the replacement below is installed, or TearDown would put the test's
        // own ray caster back.
        savedRaycaster_ = Input::worldRaycaster();
        GameObject::CreateLive("Main Camera")->AddComponent<Camera>()->gameObject()->tag = Camera::kMainCameraTag;
        world_ = GameObject::CreateLive("tower")->AddComponent<WorldTarget>();
        Ref<GameObject> target = world_->gameObject();
        // Ignores the ray and always returns the tower, so a press that reaches the world is
        // counted wherever it lands.
        Input::SetWorldRaycaster([target](glm::vec3, glm::vec3, uint32_t) { return target.get(); });
        eventSystem_ = GameObject::CreateLive("EventSystem")->AddComponent<EventSystem>();
        canvas_ = NewCanvas();
        group_ = canvas_->gameObject()->AddComponent<CanvasGroup>();
        button_ = NewButton("start", {0, 0}, {200, 100});
    }
    // The process reset keeps the world ray caster, so the test puts back the one it found.
    void TearDown() override { Input::SetWorldRaycaster(savedRaycaster_); }
    // Places the button on the main canvas unless a parent is given. Its listener appends the
    // object's name to clicked_, which therefore records both which buttons were clicked and in
    // what order.
    Button* NewButton(const char* name, glm::vec2 at, glm::vec2 size, Transform* parent = nullptr) {
        RectTransform* rt = NewRect(parent ? parent : canvas_->transform(), name, at, size);
        rt->gameObject()->AddComponent<Image>();
        Button* b = rt->gameObject()->AddComponent<Button>();
        b->AddListener([this, b] { clicked_.push_back(b->gameObject()->name); });
        return b;
    }
    // Press and release get a frame each, so the press is fully processed before the release
    // arrives.
    static void Tap(glm::vec2 down, glm::vec2 up) {
        Input::Inject(InputEvent::Down(down));
        Engine::Frame(kFrame);
        Input::Inject(InputEvent::Up(up));
        Engine::Frame(kFrame);
    }

    Input::WorldRaycaster savedRaycaster_;
    WorldTarget* world_ = nullptr;
    EventSystem* eventSystem_ = nullptr;
    Canvas* canvas_ = nullptr;
    CanvasGroup* group_ = nullptr;
    Button* button_ = nullptr;
    std::vector<std::string> clicked_;
};

// The reference screen: the button covers pixels 440..640 by 910..1010.
const glm::vec2 kOnButton{540, 960};
const glm::vec2 kOffButton{540, 300};

// Covers who receives a press and whether it becomes a click. A disabled button still takes the
// press without clicking, whereas a group that is not interactable or does not block ray casts
// passes it to the world. With the event system off, the control still keeps the press from the
// world although no click follows.
TEST_F(UiPointerTest, PressesOnControlsStayOutOfTheWorld) {
    struct Case {
        const char* name;
        glm::vec2 down, up;
        bool eventSystemOn, buttonInteractable, groupInteractable, groupBlocks;
        int clicks;
        bool takenByUI;
    };
    const Case cases[] = {
        {"tap on the button clicks on release", kOnButton, kOnButton, true, true, true, true, 1, true},
        {"release off the button does not click", kOnButton, kOffButton, true, true, true, true, 0, true},
        {"press off, release on: a world press", kOffButton, kOnButton, true, true, true, true, 0, false},
        {"event system off: nothing receives it", kOnButton, kOnButton, false, true, true, true, 0, true},
        {"disabled button still covers the world", kOnButton, kOnButton, true, false, true, true, 0, true},
        {"group not interactable lets it through", kOnButton, kOnButton, true, true, false, true, 0, false},
        {"group not blocking lets it through", kOnButton, kOnButton, true, true, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown runs first because the reset keeps the ray caster: without it, SetUp would save
        // the previous round's lambda as the one to restore. SetUp then replaces the pointers to
        // objects from before the reset.
        TearDown();
        Engine::ResetForTesting();
        SetUp();
        eventSystem_->set_enabled(c.eventSystemOn);
        button_->interactable = c.buttonInteractable;
        group_->interactable = c.groupInteractable;
        group_->blocksRaycasts = c.groupBlocks;

        Input::Inject(InputEvent::Down(c.down));
        Engine::Frame(kFrame);
        EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the raw press is still reported";
        EXPECT_EQ(Input::PressTakenByUI(), c.takenByUI);
        // The target counts exactly the presses the UI did not take, so a press is never lost to
        // both or delivered to both.
        EXPECT_EQ(world_->downs, c.takenByUI ? 0 : 1);
        EXPECT_TRUE(clicked_.empty()) << "a click waits for the release";
        Input::Inject(InputEvent::Up(c.up));
        Engine::Frame(kFrame);
        EXPECT_EQ(static_cast<int>(clicked_.size()), c.clicks);
    }
}

TEST_F(UiPointerTest, FrontMostControlTakesThePress) {
    Button* behind = button_;
    // Centred at x = 540 + 50, it covers 490..690 and overlaps the first button's 440..640 between
    // 490 and 640.
    Button* front = NewButton("front", {50, 0}, {200, 100});  // later sibling: drawn over
    // A canvas enabled later but sorted behind loses where it overlaps.
    Canvas* backCanvas = NewCanvas("back canvas");
    backCanvas->sortingOrder = -1;
    NewButton("on back canvas", {-300, 0}, {200, 100}, backCanvas->transform());
    // Has the same rectangle as the button on the back canvas, x 140..340, so only the canvases'
    // sorting order can decide which one is hit.
    Button* sortedFront = NewButton("sorted front", {-300, 0}, {200, 100});

    Tap({600, 960}, {600, 960});  // both behind and front cover x = 600
    Tap({460, 960}, {460, 960});  // only behind covers x = 460
    Tap({240, 960}, {240, 960});
    EXPECT_EQ(clicked_, (std::vector<std::string>{"front", "start", "sorted front"}));
    // The direct lookup must name the same buttons that the taps clicked.
    EXPECT_EQ(EventSystem::ButtonAt({600, 960}), front);
    EXPECT_EQ(EventSystem::ButtonAt({460, 960}), behind);
    EXPECT_EQ(EventSystem::ButtonAt({240, 960}), sortedFront);
}

TEST_F(UiPointerTest, PressOnAChildImageGoesToTheButtonAbove) {
    // The icon covers the tapped point and is drawn over its parent but has no Button, so the hit
    // has to be passed up the hierarchy.
    RectTransform* icon = NewRect(button_->transform(), "icon", {0, 0}, {40, 40});
    icon->gameObject()->AddComponent<Image>();
    Tap(kOnButton, kOnButton);
    EXPECT_EQ(clicked_, (std::vector<std::string>{"start"}));
}

TEST_F(UiPointerTest, ButtonShowsPressedWhileThePointerIsDownOnIt) {
    auto* image = button_->GetComponent<Image>();
    struct Step {
        InputEvent event;
        bool pressed;
        ButtonState state;
    };
    // The steps form one continuous gesture and depend on their order. Sliding off the button
    // drops the pressed look without ending the press, so sliding back to x = 560, still within
    // 440..640, shows it again.
    const Step steps[] = {
        {InputEvent::Down(kOnButton), true, ButtonState::Pressed},
        {InputEvent::Move(kOffButton), false, ButtonState::Normal},
        {InputEvent::Move(kOnButton + glm::vec2(20, 0)), true, ButtonState::Pressed},
        {InputEvent::Up(kOnButton), false, ButtonState::Normal},
    };
    for (const Step& s : steps) {
        Input::Inject(s.event);
        Engine::Frame(kFrame);
        EXPECT_EQ(button_->IsPressed(), s.pressed);
        EXPECT_EQ(button_->state(), s.state);
        EXPECT_EQ(image->tint, s.pressed ? button_->pressedColor : button_->normalColor);
    }
    button_->interactable = false;
    // The tint is brought up to date during a frame, so one has to run after the flag changes.
    Engine::Frame(kFrame);
    EXPECT_EQ(image->tint, button_->disabledColor);
    EXPECT_EQ(image->color, (Color{1, 1, 1, 1})) << "the transition leaves the image's own colour alone";
}

TEST_F(UiPointerTest, SpriteSwapKeepsTheImageSprite) {
    auto* image = button_->GetComponent<Image>();
    image->sprite = "btn_green";
    button_->transition = ButtonTransition::SpriteSwap;
    button_->pressedSprite = "btn_green_down";
    Input::Inject(InputEvent::Down(kOnButton));
    Engine::Frame(kFrame);
    // The swap shows through activeSprite() while the button is held, and the image's own sprite
    // must be showing again after the release.
    EXPECT_EQ(image->activeSprite(), "btn_green_down");
    Input::Inject(InputEvent::Up(kOnButton));
    Engine::Frame(kFrame);
    EXPECT_EQ(image->activeSprite(), "btn_green");
}

TEST_F(UiPointerTest, DisablingTheEventSystemMidPressCancelsTheClick) {
    Input::Inject(InputEvent::Down(kOnButton));
    Engine::Frame(kFrame);
    EXPECT_EQ(EventSystem::pressedButton(), button_);
    // The release arrives while the system is off, so the press it had recorded must be dropped
    // rather than completed.
    eventSystem_->set_enabled(false);
    Input::Inject(InputEvent::Up(kOnButton));
    Engine::Frame(kFrame);
    EXPECT_TRUE(clicked_.empty());
    eventSystem_->set_enabled(true);
    Tap(kOnButton, kOnButton);
    // Exactly one click means that the new tap works and the cancelled press did not fire late.
    EXPECT_EQ(clicked_.size(), 1u);
}

TEST_F(UiPointerTest, PointerOverUiFollowsThePointer) {
    Input::Inject(InputEvent::Move(kOnButton));
    Engine::Frame(kFrame);
    EXPECT_TRUE(Input::IsPointerOverUI());
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    Input::Inject(InputEvent::Move(kOffButton));
    Engine::Frame(kFrame);
    EXPECT_FALSE(Input::IsPointerOverUI());
    // The pointer returns to the spot that counted as over the UI earlier, so only the deactivated
    // button can explain the different answer.
    button_->gameObject()->SetActive(false);
    Input::Inject(InputEvent::Move(kOnButton));
    Engine::Frame(kFrame);
    EXPECT_FALSE(Input::IsPointerOverUI()) << "inactive controls take no hits";
}

}  // namespace
}  // namespace tt
