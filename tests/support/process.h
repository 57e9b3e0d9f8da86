#pragma once
// A test runs in a fresh process and leaves one behind. Engine::ResetForTesting empties the scene
// and every service that keeps state (configuration caches, screen, input, tweens, layer
// pairs...); the scope adds what the application sets once at start-up: the content folder goes
// back to the shipped content and the save goes to a data folder of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/paths.h"
#include "tests/support/temp_folder.h"

namespace tt {

// The content tree shipped with the game.
inline std::string ShippedContent() { return std::string(TT_SOURCE_DIR) + "/content"; }

// Resets the process when it begins and when it ends: a plain TEST starts with one, a fixture
// derives from ProcessTest. The data folder is made before the opening reset and removed after
// the closing one, so whatever the closing reset's callbacks save still lands in it.
class ProcessScope {
public:
    ProcessScope() { Reset(); }
    ~ProcessScope() { Reset(); }
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;

    // The persistent data folder of this scope.
    const std::string& dataDir() const { return data_.path(); }

private:
    static void Reset() {
        Engine::ResetForTesting();
        Paths::SetContentPath(ShippedContent());
    }

    TempDataFolder data_;
};

// The base of every test fixture that touches the engine or a service.
class ProcessTest : public ::testing::Test {
protected:
    // The persistent data folder of this test (empty at its start).
    const std::string& DataDir() const { return process_.dataDir(); }

private:
    ProcessScope process_;
};

}  // namespace tt
