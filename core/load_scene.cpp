/*
 * Loads the scene called SceneName, provided that name is not empty.
 */
#include "core/load_scene.h"

#include "platform/engine/engine.h"

namespace tt {

void LoadScene::LoadScene_UI() {
    if (!SceneName.empty()) Engine::LoadScene(SceneName);
}

}  // namespace tt
