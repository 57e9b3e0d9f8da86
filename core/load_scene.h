#pragma once
// LoadScene: a button hook that replaces the current scene with the one named SceneName.
#include <string>

#include "platform/engine/game_object.h"

namespace tt {

class LoadScene : public Component {
public:
    // Name of the scene to load; empty loads nothing.
    std::string SceneName;

    // Requests the load; it happens at the end of the frame.
    void LoadScene_UI();
};

}  // namespace tt
