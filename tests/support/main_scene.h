#pragma once
// A fixture for tests that play the real scene "Main" with the shipped content: every
// process-wide piece is reset before and after, and the save goes to a fresh folder of its own,
// so no test sees another's progress, panels, tweens or time scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <glm/vec2.hpp>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/scene_constants.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/paths.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "scene/game_setup.h"
#include "ui/gui_panel.h"
#include "ui/gui_system.h"

namespace tt {

// The centre of the default 1080 x 1920 screen, where a tap starts play from the menu.
inline constexpr glm::vec2 kScreenCentre{540.0f, 960.0f};
// Longer than any panel fade and any input lock.
inline constexpr int kSettleFrames = 60;

class MainSceneTest : public ::testing::Test {
protected:
    // Loads "Main"; no frame has run yet when it returns.
    void SetUp() override {
        ResetProcess();
        char tmpl[] = "/tmp/tt-main-scene-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        dir_ = dir;
        Paths::SetPersistentDataPath(dir_);
        Paths::SetContentPath(std::string(TT_SOURCE_DIR) + "/content");
        RegisterGame();
        ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
    }
    void TearDown() override {
        ResetProcess();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    static void ResetProcess() {
        Engine::ResetForTesting();
        Tweens::ResetForTesting();
        Input::ResetForTesting();
        Screen::ResetForTesting();
        Time::set_timeScale(1.0f);
        GameplayConfiguration::ResetForTesting();
        LevelsConfiguration::ResetForTesting();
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

    std::string dir_;  // the save folder of this test
};

}  // namespace tt
