#pragma once
// GUIStateScreen: what the menu and the two result screens share. Each has a view that is on
// screen while the game is in the screen's own state, and one button whose click the screen
// answers. The view is a child of the screen's object, so that the screen keeps following the
// state while its view is hidden.
//
// A screen that is a panel (a GUIPanel on the screen's object) leaves its view to the panel
// system, which fades it in and out as the state changes. When its state ends and no hide is
// under way (the next state opened no screen, or the panel was still fading in, which opening
// another screen leaves alone), the screen hides its panel itself: it never stays over the next
// state. A screen on its own switches its view on exactly in its state (at creation, and after
// every state change).
//
// A screen derives from GUIStateScreen<> (or GUIStateScreen<its own base>), names its state and
// the warning for a missing button to the constructor, and gives its button and its click.
#include <functional>

#include "core/game_state.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/game_object.h"
#include "services/audio_manager.h"

namespace tt {

class Button;

namespace GUIStateScreenWiring {

// At a screen's creation: `button`, when unset, becomes the first Button below `screen`
// (inactive ones too), and its clicks call `click`; without a button `noButtonWarning` is
// logged. `view`, when unset, becomes the button's object when that is a child of the screen.
void Wire(Component& screen, Ref<Button>& button, Ref<GameObject>& view, std::function<void()> click,
          const char* noButtonWarning);
// The game's state now; SplashScreen before there is a game manager.
GameState CurrentState();
// The panel system shows and hides the view of `screen` (it carries a GUIPanel): true. Then,
// outside the screen's state, a panel that is showing or shown is hidden.
bool FollowStateByPanel(const Component& screen, bool inItsState);

}  // namespace GUIStateScreenWiring

template <class Base = Component>
class GUIStateScreen : public Base {
public:
    // The part of the panel that is on screen, shown exactly while the state is the screen's.
    // A child of this object; unset, the button's object when that is a child.
    Ref<GameObject> PanelViewGO;

    void Awake() override {
        GUIStateScreenWiring::Wire(
            *this, ScreenButton(), PanelViewGO,
            [self = Ref<GUIStateScreen>(this)] {
                AudioManager::Play(GameSound::ButtonTap);
                if (self) self->OnScreenButtonClick();
            },
            noButtonWarning_);
        Show(GUIStateScreenWiring::CurrentState());
    }
    void OnEnable() override {
        Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this,
                                                     &GUIStateScreen::OnGameStatePostChange);
    }
    void OnDisable() override {
        Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this,
                                                        &GUIStateScreen::OnGameStatePostChange);
    }

    // The screen's button field.
    virtual Ref<Button>& ScreenButton() = 0;

protected:
    // `shownIn`: the state in which the view is on screen. `noButtonWarning`: the line logged
    // when the screen has no button (a literal: it is kept).
    GUIStateScreen(GameState shownIn, const char* noButtonWarning)
        : shownIn_(shownIn), noButtonWarning_(noButtonWarning) {}

    // What a click on the button does.
    virtual void OnScreenButtonClick() = 0;

private:
    void OnGameStatePostChange(GameState newState, GameState) { Show(newState); }
    void Show(GameState state) {
        if (GUIStateScreenWiring::FollowStateByPanel(*this, state == shownIn_)) return;
        if (GameObject* view = PanelViewGO.get()) view->SetActive(state == shownIn_);
    }

    const GameState shownIn_;            // the state in which the view is on screen
    const char* const noButtonWarning_;  // logged at creation without a button
};

}  // namespace tt
