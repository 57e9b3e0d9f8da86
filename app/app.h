#pragma once

namespace tt {

// The whole program: parses the command line, sets up the engine and the game, runs frames.
int RunApp(int argc, char** argv);

}  // namespace tt
