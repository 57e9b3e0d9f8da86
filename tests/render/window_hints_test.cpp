// The window's input hints: the click that focuses the window acts as well (three clicks into a
// window behind another one are three clicks), and touches and the mouse never stand in for
// each other (a tap presses once).
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/render/window.h"

namespace tt {
namespace {

TEST(WindowHintsTest, AFocusingClickActsAndTouchesAreNotDoubledAsMouse) {
    SDL_ResetHints();
    render::SetInputHints();
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE)) << "the first click is lost";
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_TOUCH_MOUSE_EVENTS, SDL_TRUE));
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_TRUE));
    SDL_ResetHints();
}

}  // namespace
}  // namespace tt
