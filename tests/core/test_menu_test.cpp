// The development menu: F1 opens and closes it, each of its five choices picks a game type and
// an input scheme and reloads the scene "Main", and CLOSE closes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/configuration.h"
#include "core/scene_constants.h"
#include "core/test_menu.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "tests/support/process.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TestMenuTest : public ProcessTest {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        auto asset = std::make_unique<GameplayConfiguration>();
        config = asset.get();
        GameplayConfiguration::set_instance(std::move(asset));
        // A stand-in "Main" that counts its loads and carries the menu again.
        loads = 0;
        Engine::RegisterScene(Scenes::MAIN, [this] {
            ++loads;
            seenGameType = GameplayConfiguration::instance()->GameType;
            seenInputType = GameplayConfiguration::instance()->InputType;
            Build();
        });
        Build();
    }
    void Build() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        menu = BuildTestMenu(canvas);
        Engine::MakeLive(canvas);
    }
    // The button whose object has this label.
    Button* ButtonNamed(const std::string& label) const {
        for (Button* b : menu->GetComponentsInChildren<Button>(true))
            if (b->gameObject()->name == label) return b;
        return nullptr;
    }
    static void Click(Button* b) {
        for (auto& fn : b->onClick) fn();
    }

    GameplayConfiguration* config = nullptr;
    Ref<TestMenu> menu;
    int loads = 0;
    GameType seenGameType = GameType::Classic;
    InputType seenInputType = InputType::DragAndRelease;
};

TEST_F(TestMenuTest, F1OpensTheHiddenPanel) {
    ASSERT_TRUE(menu->canvasPanel);
    Engine::Frame(kFrame);
    EXPECT_FALSE(menu->canvasPanel->activeSelf());
    Input::Inject(InputEvent::KeyDown(KeyCode::F2));
    Engine::Frame(kFrame);
    EXPECT_FALSE(menu->canvasPanel->activeSelf());
    Input::Inject(InputEvent::KeyDown(KeyCode::F1));
    Engine::Frame(kFrame);
    EXPECT_TRUE(menu->canvasPanel->activeSelf());
}

// Every button writes its pair, hides the panel and reloads "Main" at the end of the frame,
// which then runs with the chosen values. The fifth picks the scheme the game ships with.
TEST_F(TestMenuTest, EachButtonPicksItsVariantAndReloads) {
    struct Case {
        const char* label;
        void (TestMenu::*operation)();
        GameType gameType;
        InputType inputType;
    };
    const Case cases[] = {
        {"CLASSIC", &TestMenu::UI_Classic, GameType::Classic, InputType::TapAndHold_CircleRange},
        {"UNIT CROSSING", &TestMenu::UI_UnitCrossing, GameType::WithUnitCrossing,
         InputType::TapAndHold_GetFromAllTowers},
        {"DRAG AND DROP", &TestMenu::UI_DragAndDrop, GameType::Classic, InputType::DragAndHold_State},
        {"CROSSING DRAG AND DROP", &TestMenu::UI_UnitCrossingDragAndDrop, GameType::WithUnitCrossing,
         InputType::DragAndHold_State},
        {"DRAG AND RELEASE", &TestMenu::UI_DragAndRelease, GameType::Classic, InputType::DragAndRelease},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool viaButton : {true, false}) {
            config->GameType = c.gameType == GameType::Classic ? GameType::WithUnitCrossing : GameType::Classic;
            config->InputType = c.inputType == InputType::DragAndRelease ? InputType::TapAndHold_CircleRange
                                                                         : InputType::DragAndRelease;
            menu->canvasPanel->SetActive(true);
            const int before = loads;
            if (viaButton) {
                Button* b = ButtonNamed(c.label);
                ASSERT_NE(b, nullptr);
                Click(b);
            } else {
                (menu.get()->*c.operation)();
            }
            EXPECT_EQ(config->GameType, c.gameType);
            EXPECT_EQ(config->InputType, c.inputType);
            EXPECT_FALSE(menu->canvasPanel->activeSelf());
            EXPECT_EQ(loads, before);  // the load waits for the end of the frame
            Engine::Frame(kFrame);
            EXPECT_EQ(loads, before + 1);
            EXPECT_EQ(seenGameType, c.gameType);
            EXPECT_EQ(seenInputType, c.inputType);
            ASSERT_TRUE(menu);  // the reloaded scene carries a new menu
        }
    }
}

// F1 closes the open panel again, and CLOSE closes it without choosing or reloading.
TEST_F(TestMenuTest, F1AndCloseCloseThePanel) {
    const InputType configured = config->InputType;
    Engine::Frame(kFrame);
    for (bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose ? "CLOSE" : "F1");
        Input::Inject(InputEvent::KeyDown(KeyCode::F1));
        Engine::Frame(kFrame);
        Input::Inject(InputEvent::KeyUp(KeyCode::F1));
        Engine::Frame(kFrame);
        ASSERT_TRUE(menu->IsOpen());
        EXPECT_EQ(TestMenu::FindOpen(), menu.get());
        if (viaClose) {
            Button* close = ButtonNamed("CLOSE");
            ASSERT_NE(close, nullptr);
            Click(close);
        } else {
            Input::Inject(InputEvent::KeyDown(KeyCode::F1));
        }
        Engine::Frame(kFrame);
        Input::Inject(InputEvent::KeyUp(KeyCode::F1));
        Engine::Frame(kFrame);
        EXPECT_FALSE(menu->canvasPanel->activeSelf());
        EXPECT_EQ(TestMenu::FindOpen(), nullptr);
        EXPECT_EQ(loads, 0) << "closing reloads nothing";
        EXPECT_EQ(config->InputType, configured) << "closing chooses nothing";
    }
}

TEST_F(TestMenuTest, SecondPressBeforeTheLoadWins) {
    menu->UI_UnitCrossingDragAndDrop();
    menu->UI_Classic();
    Engine::Frame(kFrame);
    EXPECT_EQ(seenGameType, GameType::Classic);
    EXPECT_EQ(seenInputType, InputType::TapAndHold_CircleRange);
    EXPECT_EQ(config->GameType, GameType::Classic);
}

}  // namespace
}  // namespace tt
