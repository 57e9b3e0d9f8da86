#pragma once
// Registers everything the game brings to the engine: templates, the "Main" scene, the parts
// of the state hash that live in the game.

namespace tt {

void RegisterGame();

}  // namespace tt
