#pragma once
// A fixture for tests that play the real scene "Main" with the shipped content. It stands on the
// process fixture, so no test sees another's progress, panels, tweens or time scale.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "core/game_manager.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "scene/game_setup.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "ui/gui_panel.h"
#include "ui/gui_system.h"

namespace tt {

// The centre of the default 1080 x 1920 screen, where a tap starts play from the menu.
inline constexpr glm::vec2 kScreenCentre{540.0f, 960.0f};
// Longer than any panel fade and any input lock.
inline constexpr int kSettleFrames = 60;

class MainSceneTest : public ProcessTest {
protected:
    // Loads "Main"; no frame has run yet when it returns.
    void SetUp() override {
        RegisterGame();
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
    }

    static GameState State() { return GameManager::instance()->gameState(); }
    // The registered panel of that name, or nullptr.
    static GUIPanel* Panel(PanelNameID id) {
        GUISystem* system = GUISystem::instance.get();
        if (!system) return nullptr;
        for (const Ref<GUIPanel>& p : system->allGuiPanels)
            if (p && p->nameID == id) return p.get();
        return nullptr;
    }
    // The first button of that name under a registered panel, shown or not, or nullptr.
    static Button* PanelButton(const char* name) {
        GUISystem* system = GUISystem::instance.get();
        if (!system) return nullptr;
        for (const Ref<GUIPanel>& p : system->allGuiPanels)
            if (p)
                for (Button* b : p->gameObject()->GetComponentsInChildren<Button>(true))
                    if (b->gameObject()->name == name) return b;
        return nullptr;
    }
    // A tap on the centre of that button (see PanelButton); no frame runs after it.
    static void TapButton(const char* name) {
        Button* b = PanelButton(name);
        ASSERT_NE(b, nullptr) << name;
        Tap(b->GetComponent<RectTransform>()->screenRect().center());
    }
    // From the menu into play of level `level` (index; -1 the tutorial) as a player gets there:
    // the menu settles with that level built, a tap starts it, and play settles.
    static void StartPlayAt(int level) {
        GameManager::instance()->Progress.Level = level;
        Frames(kSettleFrames);
        Tap(kScreenCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
        Frames(kSettleFrames);
    }
    // The back key goes down and up; the frame after the release has run.
    static void PressBack() {
        Input::Inject(InputEvent::KeyDown(KeyCode::Escape));
        Frames(1);
        Input::Inject(InputEvent::KeyUp(KeyCode::Escape));
        Frames(1);
    }
};

}  // namespace tt
