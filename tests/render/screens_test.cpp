// The four screens a player sees, played in process the way the game runs headless and drawn
// offscreen: the menu, a level in play, the win screen and the lose screen. Every frame must come
// out of the renderer without OpenGL errors and show a picture, not a flat fill; and the things
// the player reads must be where the game puts them: the HUD texts in their rectangles, the
// soldiers blue and the enemies red where their positions project, the castle's hit-point bar
// over the castle, the result screens' labels, level texts, buttons and stars.
//
// Where a thing is drawn is found by drawing the same frame twice, once with that one thing
// switched off: the pixels that change are its footprint. This holds for any look of the island,
// the sprites and the models; colours are only checked by hue family (bluish, reddish).
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TT_LEAK_CHECKER 1
#else
#define TT_LEAK_CHECKER 0
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/anim/renderers.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/render/offscreen.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "scene/game_setup.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_result_stats.h"
#include "ui/gui_stars_panel.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"

namespace tt {
namespace {

// A phone-shaped frame, small enough to draw quickly on a software renderer.
constexpr int kW = 540;
constexpr int kH = 960;
constexpr double kFrame = 1.0 / 60.0;
constexpr uint64_t kSeed = 1;
// Longest a screen may take to come up: a level that does not end in this long is a failure.
constexpr int kFrameLimit = 60 * 120;
// A channel difference above this counts as a changed pixel (antialiasing stays below it).
constexpr int kChanged = 24;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

int Distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// Hue in degrees 0..360 and saturation 0..1 of the HSV model.
float HueOf(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi == lo) return 0.0f;
    const float d = static_cast<float>(hi - lo);
    float h = 0.0f;
    if (hi == c.r) h = 60.0f * std::fmod(static_cast<float>(c.g - c.b) / d + 6.0f, 6.0f);
    else if (hi == c.g) h = 60.0f * (static_cast<float>(c.b - c.r) / d + 2.0f);
    else h = 60.0f * (static_cast<float>(c.r - c.g) / d + 4.0f);
    return h;
}
float SaturationOf(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi == 0 ? 0.0f : static_cast<float>(hi - lo) / static_cast<float>(hi);
}
// A clear, not washed-out colour of the blue family (the soldiers' team colour in any shade).
bool Bluish(Rgb c) {
    const float h = HueOf(c);
    return h >= 195.0f && h <= 255.0f && SaturationOf(c) >= 0.3f && std::max({c.r, c.g, c.b}) >= 60;
}
// The same for the red family (the enemies).
bool Reddish(Rgb c) {
    const float h = HueOf(c);
    return (h <= 20.0f || h >= 340.0f) && SaturationOf(c) >= 0.35f && c.r >= 60;
}

// A frame read back from the renderer, top row first.
struct Picture {
    std::vector<uint8_t> rgba;

    // The pixel at screen point (x, y), origin bottom left as for UI rectangles.
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

// What one thing adds to a frame: the frame with it against the same frame without it, inside
// the rectangle where it should be and in a margin around that rectangle.
struct Footprint {
    int inside = 0;                                 // changed pixels within the expected rectangle
    int outside = 0;                                // changed pixels in the margin around it
    int colourMatches = 0;                          // changed pixels whose drawn colour passes the colour check
    int colourOpposite = 0;                         // changed pixels whose drawn colour passes the opposite check
    UiRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};  // bounds of every changed pixel seen
};

// Two footprints' bounds share pixels.
bool Overlap(const Footprint& a, const Footprint& b) {
    return a.box.min.x <= b.box.max.x && b.box.min.x <= a.box.max.x && a.box.min.y <= b.box.max.y &&
           b.box.min.y <= a.box.max.y;
}

// The expected rectangle on screen (pixels, origin bottom left), held inside the frame.
UiRect Clamped(UiRect r) {
    r.min = glm::clamp(r.min, glm::vec2(0.0f), glm::vec2(kW - 1, kH - 1));
    r.max = glm::clamp(r.max, glm::vec2(0.0f), glm::vec2(kW - 1, kH - 1));
    return r;
}
// Switches the components off and back to how they were: a footprint must leave the game as
// it found it.
std::function<void(bool)> Hider(std::vector<Component*> parts) {
    std::vector<bool> was;
    for (Component* c : parts) was.push_back(c->enabled());
    return [parts, was](bool show) {
        for (size_t i = 0; i < parts.size(); ++i) parts[i]->set_enabled(show && was[i]);
    };
}
UiRect Around(glm::vec2 centre, glm::vec2 half) { return {centre - half, centre + half}; }
// The screen rectangle a UI object is drawn in: its own, or the nearest one above it.
UiRect ScreenRectOf(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr)
        if (const RectTransform* rt = g->GetComponent<RectTransform>()) return rt->screenRect();
    return {{0.0f, 0.0f}, {static_cast<float>(kW), static_cast<float>(kH)}};
}
float Area(UiRect r) { return std::max(0.0f, r.size().x) * std::max(0.0f, r.size().y); }

class ScreensTest : public ProcessTest {
protected:
    void SetUp() override {
#if TT_LEAK_CHECKER
        // The system OpenGL driver keeps allocations to the end of the process on purpose.
        __lsan_disable();
#endif
        if (!render::OffscreenAvailable()) GTEST_SKIP() << "no offscreen OpenGL context here";
        // The game runs at the size it is drawn at, so UI rectangles and projections are pixels
        // of the drawn frame.
        Screen::SetSize(kW, kH);
        Random::InitState(kSeed);
        RegisterGame();
        BotPlayer::SetReportSink([this](const std::string& line) { reports.push_back(line); });
    }
    void TearDown() override {
        // The scene goes while the leak checker still looks away: the driver may allocate as
        // the drawn objects give their resources back.
        Engine::ResetForTesting();
        BotPlayer::SetReportSink(nullptr);
#if TT_LEAK_CHECKER
        __lsan_enable();
#endif
    }

    // The main scene from a fresh record at `level`, played by a bot that stops after one level
    // and then leaves the result screen up; without a bot the menu stays.
    void StartGame(int level, std::optional<BotStrategy> bot) {
        PlayerProgress fresh;
        fresh.Level = level;
        PlayerProgressHelper::SavePlayerProgress(&fresh);
        if (bot) BotPlayer::Install(*bot, 1);
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
    }
    // Plays frames until `reached` holds; false when it never does within the frame limit.
    static bool PlayUntil(const std::function<bool()>& reached) {
        for (int i = 0; i < kFrameLimit; ++i) {
            if (reached()) return true;
            Engine::Frame(kFrame);
        }
        return reached();
    }
    static GameState State() { return GameManager::instance()->gameState(); }
    // The state is `state` and the panel view is on screen at full opacity.
    static bool ShownFully(GameState state, const GameObject* view) {
        return State() == state && view && view->activeInHierarchy() && CanvasGroup::EffectiveAlpha(view) >= 0.999f;
    }

    // Draws the scene; every frame must come without an OpenGL error.
    ::testing::AssertionResult Draw(Picture& picture) {
        std::string error;
        if (!render::RenderToPixels(kW, kH, picture.rgba, &error)) return ::testing::AssertionFailure() << error;
        if (!render::CheckGlErrors("a screen frame")) return ::testing::AssertionFailure() << "OpenGL errors";
        return ::testing::AssertionSuccess();
    }

    // The current frame must look like a picture: several colours that each cover a visible
    // part of the frame, none of them covering nearly all of it.
    void ExpectAPicture(const char* screen) {
        Picture p;
        ASSERT_TRUE(Draw(p)) << screen;
        std::map<int, int> bins;  // colours in steps of 16 per channel
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Rgb c = p.At(x, y);
                ++bins[(c.r / 16) * 256 + (c.g / 16) * 16 + c.b / 16];
            }
        const int total = kW * kH;
        int visible = 0, largest = 0;
        for (const auto& [bin, count] : bins) {
            visible += count * 1000 >= total;  // at least 0.1% of the frame
            largest = std::max(largest, count);
        }
        EXPECT_GE(visible, 4) << screen << ": the frame is nearly one flat colour";
        EXPECT_LT(largest, total * 95 / 100) << screen << ": one colour fills the frame";
    }

    // The footprint of what `show(false)` takes out of the frame, looked for in `where` and in a
    // margin of `margin` pixels around it. `colour` / `opposite` check the drawn colour.
    Footprint FootprintOf(const std::function<void(bool)>& show, UiRect where, float margin,
                          const std::function<bool(Rgb)>& colour = nullptr,
                          const std::function<bool(Rgb)>& opposite = nullptr) {
        Footprint f;
        Picture with, without;
        if (!Draw(with)) return f;
        show(false);
        const bool drawn = Draw(without);
        show(true);
        if (!drawn) return f;
        const UiRect inner = Clamped(where);
        const UiRect outer = Clamped({where.min - glm::vec2(margin), where.max + glm::vec2(margin)});
        for (int y = static_cast<int>(outer.min.y); y <= static_cast<int>(outer.max.y); ++y)
            for (int x = static_cast<int>(outer.min.x); x <= static_cast<int>(outer.max.x); ++x) {
                const Rgb a = with.At(x, y);
                if (Distance(a, without.At(x, y)) <= kChanged) continue;
                const glm::vec2 px(static_cast<float>(x), static_cast<float>(y));
                f.box = {glm::min(f.box.min, px), glm::max(f.box.max, px)};
                const bool in = inner.Contains(px);
                (in ? f.inside : f.outside) += 1;
                if (in && colour && colour(a)) ++f.colourMatches;
                if (in && opposite && opposite(a)) ++f.colourOpposite;
            }
        return f;
    }
    // A UI graphic's footprint in its own rectangle, with a margin of 12 pixels.
    Footprint UiFootprint(Component* g) { return FootprintOf(Hider({g}), ScreenRectOf(g->gameObject()), 12.0f); }
    // Drawn in the expected place: enough changed pixels there, and nearly none around it.
    static void ExpectDrawnThere(const Footprint& f, int atLeast, const std::string& what) {
        EXPECT_GE(f.inside, atLeast) << what << " is not drawn where it belongs";
        EXPECT_LE(f.outside, 4 + f.inside / 10) << what << " spills out of its place";
    }

    // The label of a full-screen control panel: its glyphs in a band across the middle of the
    // screen.
    // The label is drawn in a band across the screen at `centreY` (pixels from the bottom).
    void ExpectLabelInBand(GameObject* view, const std::string& caption, float centreY) {
        const std::string what = "the label \"" + caption + "\"";
        Text* label = nullptr;
        for (Text* t : view->GetComponentsInChildren<Text>())
            if (t->text == caption) label = t;
        ASSERT_NE(label, nullptr) << what;
        const UiRect band{{0.0f, centreY - 60.0f}, {static_cast<float>(kW), centreY + 60.0f}};
        ExpectDrawnThere(FootprintOf(Hider({label}), band, 40.0f), 150, what);
    }

    // The image a button shows: its target graphic, or the Image on its object or below it.
    static Image* ButtonImage(Button* b) {
        if (Image* target = b->targetGraphic.get()) return target;
        if (Image* own = b->GetComponent<Image>()) return own;
        return b->GetComponentInChildren<Image>();
    }

    std::vector<std::string> reports;
};

// The soldiers of the castle and the enemies in view: a figure of each team, with the screen
// point over its hips, away from the HUD at the top of the screen.
struct SeenFigure {
    GameObject* go = nullptr;
    glm::vec2 screen{0.0f};
};
std::optional<glm::vec2> Projected(const GameObject* figure) {
    const Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const float height = 0.5f * figure->transform()->lossyScale().y;
    const glm::vec3 p = cam->WorldToScreenPoint(figure->transform()->position() + glm::vec3(0.0f, height, 0.0f));
    if (p.z <= 0.0f || p.x < 20.0f || p.x > kW - 20.0f || p.y < 20.0f || p.y > kH * 0.7f) return std::nullopt;
    return glm::vec2(p);
}
std::vector<SeenFigure> WalkingSoldiers() {
    std::vector<SeenFigure> out;
    for (PlayerUnit* u : Engine::FindObjectsOfType<PlayerUnit>())
        if (u->DestinationTower())
            if (auto p = Projected(u->gameObject())) out.push_back({u->gameObject(), *p});
    return out;
}
std::vector<SeenFigure> LivingEnemies() {
    std::vector<SeenFigure> out;
    for (EnemyUnit* e : Engine::FindObjectsOfType<EnemyUnit>())
        if (!e->IsDead)
            if (auto p = Projected(e->gameObject())) out.push_back({e->gameObject(), *p});
    return out;
}
TEST_F(ScreensTest, MenuShowsTheStartLabelTheCoinsAndTheFourUpgradeButtons) {
    StartGame(0, std::nullopt);  // past the tutorial, so the upgrades are on offer
    GUIMenuController* menu = GUIMenuController::instance();
    ASSERT_NE(menu, nullptr);
    GameObject* view = menu->PanelViewGO.get();
    ASSERT_TRUE(PlayUntil([view] { return ShownFully(GameState::Menu, view); })) << "the menu never came up";
    ExpectAPicture("menu");
    // The start prompt sits 440 canvas units below the centre, between the castle and the upgrades.
    ExpectLabelInBand(view, "TAP TO START", kH * 0.5f - 440.0f * kW / Canvas::kReferenceWidth);

    ASSERT_TRUE(menu->CoinsText);
    ExpectDrawnThere(UiFootprint(menu->CoinsText.get()), 20, "the menu's coin counter");

    ASSERT_EQ(menu->UpgradeButtons.size(), 4u);
    for (const Ref<GUIUpgradeButton>& button : menu->UpgradeButtons) {
        ASSERT_TRUE(button);
        const std::string name = button->gameObject()->name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(button->ButtonBackImage);
        const UiRect rect = ScreenRectOf(button->gameObject());
        const Footprint back = UiFootprint(button->ButtonBackImage.get());
        ExpectDrawnThere(back, static_cast<int>(Area(rect) * 0.5f), name + "'s back");
        // The level and price texts sit on the button and are drawn over its back.
        for (Text* text : {button->LevelText.get(), button->PriceText.get()}) {
            ASSERT_NE(text, nullptr);
            const Footprint f = UiFootprint(text);
            ExpectDrawnThere(f, 20, name + "'s " + text->gameObject()->name + " text");
            EXPECT_TRUE(rect.Contains(ScreenRectOf(text->gameObject()).center())) << name;
        }
    }
}

TEST_F(ScreensTest, PlayShowsTheHudTheTeamsInTheirColoursAndTheCastleBar) {
    StartGame(0, BotStrategy::Greedy);
    ASSERT_TRUE(PlayUntil([] {
        return State() == GameState::Gameplay && WalkingSoldiers().size() >= 3 && !LivingEnemies().empty();
    })) << "no frame of play with soldiers on their way and enemies in view";
    ExpectAPicture("play");

    // The level text and the coin counter are drawn in their places and apart, so both read.
    GUIGameplayController* hud = GUIGameplayController::instance();
    ASSERT_NE(hud, nullptr);
    std::vector<Footprint> hudTexts;
    for (Text* text : {hud->LevelNumberText.get(), hud->CoinsText.get()}) {
        ASSERT_NE(text, nullptr);
        hudTexts.push_back(UiFootprint(text));
        ExpectDrawnThere(hudTexts.back(), 20, "the HUD's " + text->gameObject()->name);
    }
    EXPECT_FALSE(Overlap(hudTexts[0], hudTexts[1])) << "the level text runs into the coin counter";

    // A figure is found at its projected point by hiding it; its pixels carry its team's hue.
    struct Team {
        const char* name;
        std::vector<SeenFigure> figures;
        std::function<bool(Rgb)> colour;
        std::function<bool(Rgb)> other;
    };
    const Team teams[] = {{"a soldier", WalkingSoldiers(), Bluish, Reddish},
                          {"an enemy", LivingEnemies(), Reddish, Bluish}};
    for (const Team& team : teams) {
        SCOPED_TRACE(team.name);
        ASSERT_FALSE(team.figures.empty());
        // Figures may stand behind one another; the best seen one of the team is checked.
        Footprint best;
        for (const SeenFigure& fig : team.figures) {
            GameObject* go = fig.go;
            std::vector<Component*> parts;
            for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>()) parts.push_back(r);
            const Footprint f =
                FootprintOf(Hider(parts), Around(fig.screen, {14.0f, 16.0f}), 14.0f, team.colour, team.other);
            if (f.colourMatches > best.colourMatches ||
                (f.colourMatches == best.colourMatches && f.inside > best.inside))
                best = f;
        }
        ExpectDrawnThere(best, 20, team.name);
        EXPECT_GE(best.colourMatches, 10) << team.name << " is not drawn in its team's colour";
        EXPECT_LE(best.colourOpposite * 4, best.colourMatches) << team.name << " shows the other team's colour";
    }

    // The castle's hit-point bar shows over the castle while the level is played.
    LevelManager* level = GameManager::instance()->currentLevelManager.get();
    ASSERT_NE(level, nullptr);
    Castle* castle = level->Castle.get();
    ASSERT_NE(castle, nullptr);
    Image* fill = castle->HPFillImage.get();
    ASSERT_NE(fill, nullptr);
    // Its fill lies in a short wide strip centred over the bar's point, a fifth of the screen
    // to either side at most.
    const glm::vec3 barPoint = Camera::main()->WorldToScreenPoint(fill->transform()->position());
    ExpectDrawnThere(FootprintOf(Hider({fill}), Around(glm::vec2(barPoint), {kW * 0.2f, 20.0f}), 20.0f), 30,
                     "the castle's hit-point bar");
}

// What a result screen must show, the same for a win and a loss.
struct ResultCase {
    const char* name;
    const char* label;  // the screen's title
    int level;
    BotStrategy bot;
    GameState state;
    bool stars;  // the star rating is part of this screen
};

class ResultScreenTest : public ScreensTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultScreenTest, ShowsItsLabelButtonLevelTextAndStars) {
    const ResultCase& c = GetParam();
    StartGame(c.level, c.bot);
    GameObject* panel = nullptr;
    GameObject* view = nullptr;
    Button* button = nullptr;
    Text* levelText = nullptr;
    if (c.state == GameState::GameOverWin) {
        GUIWinController* win = Engine::FindObjectOfType<GUIWinController>();
        ASSERT_NE(win, nullptr);
        panel = win->gameObject();
        view = win->PanelViewGO.get();
        button = win->GreatButton.get();
        levelText = win->LevelText.get();
    } else {
        GUILoseController* lose = Engine::FindObjectOfType<GUILoseController>();
        ASSERT_NE(lose, nullptr);
        panel = lose->gameObject();
        view = lose->PanelViewGO.get();
        button = lose->RestartButton.get();
        levelText = lose->LevelText.get();
    }
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PlayUntil([&] { return ShownFully(c.state, view); })) << "the screen never came up";
    ASSERT_EQ(reports.size(), 1u);
    ExpectAPicture(c.name);
    // The title heads the card, over the middle of the screen, where the figures of the play
    // below it leave room.
    for (Text* t : view->GetComponentsInChildren<Text>())
        if (t->text == c.label) {
            const float titleY = ScreenRectOf(t->gameObject()).center().y;
            EXPECT_GT(titleY, kH * 0.5f) << "the title is not over the middle";
            ExpectLabelInBand(view, c.label, titleY);
        }

    ASSERT_NE(button, nullptr) << "the screen has no button";
    Image* buttonImage = ButtonImage(button);
    ASSERT_NE(buttonImage, nullptr) << "the button shows nothing";
    const UiRect buttonRect = ScreenRectOf(buttonImage->gameObject());
    ExpectDrawnThere(UiFootprint(buttonImage), static_cast<int>(Area(Clamped(buttonRect)) * 0.3f), "the button");

    if (levelText) ExpectDrawnThere(UiFootprint(levelText), 20, "the level text");
    else ADD_FAILURE() << "the screen does not name the level";

    // What happened in the play: every figure is drawn on the card.
    GUIResultStats* figures = panel->GetComponentInChildren<GUIResultStats>(true);
    ASSERT_NE(figures, nullptr) << "the screen shows nothing of the play";
    for (const GUIResultStats::Row& row : figures->rows) {
        ASSERT_NE(row.value.get(), nullptr);
        SCOPED_TRACE(row.value->text);
        ExpectDrawnThere(UiFootprint(row.value.get()), 20, "a figure of the play");
    }

    if (!c.stars) return;
    GUIStarsPanel* stars = panel->GetComponentInChildren<GUIStarsPanel>(true);
    ASSERT_NE(stars, nullptr) << "the screen has no star rating";
    const Castle* castle = GameManager::instance()->currentLevelManager->Castle.get();
    ASSERT_NE(castle, nullptr);
    const int earned = GUIStarsPanel::StarsFor(castle->HP, castle->MaxHP);
    Image* const all[] = {stars->star1.get(), stars->star2.get(), stars->star3.get()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        Image* star = all[i];
        ASSERT_NE(star, nullptr);
        const bool shown = i < earned;
        EXPECT_EQ(star->enabled(), shown);
        if (!shown) continue;
        ExpectDrawnThere(UiFootprint(star), 20, "an earned star");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ResultScreenTest,
    ::testing::Values(ResultCase{"win", "VICTORY", 0, BotStrategy::Greedy, GameState::GameOverWin, true},
                      ResultCase{"lose", "DEFEAT", 2, BotStrategy::Idle, GameState::GameOverLose, false}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
