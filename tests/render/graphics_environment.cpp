// The offscreen context the render tests share lives until every test has run; this closes it
// (and the software renderer's threads with it) before the process exits, so the leak check at
// exit walks a process with one thread, as it does for every other test.
#include <gtest/gtest.h>

#include "platform/render/graphics_session.h"

namespace {

class GraphicsEnvironment : public ::testing::Environment {
public:
    void TearDown() override { tt::render::ShutdownGraphics(); }
};

const ::testing::Environment* const kGraphics = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

}  // namespace
