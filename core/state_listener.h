#pragma once
// StateListener: a component's listener of one state-change event, named once (the event and
// the operation that hears it). The component adds it when it is enabled and removes it when it
// is disabled; naming it once keeps the two the same listener, since the bus removes only a
// listener equal to one it was given and passes silently over any other.
//
//   const StateListener<Castle> Castle::kStateListener{Message::PostGameStateChange,
//                                                      &Castle::OnGameStatePostChange};
//   void Castle::OnEnable() { kStateListener.Add(this); }
//   void Castle::OnDisable() { kStateListener.Remove(this); }
#include <string_view>

#include "core/game_state.h"
#include "core/messenger.h"

namespace tt {

template <class T>
struct StateListener {
    std::string_view event;                                        // "PreGameStateChange" or "PostGameStateChange"
    void (T::*hear)(GameState newState, GameState previousState);  // called with each broadcast

    void Add(T* self) const { Messenger<GameState, GameState>::AddListener(event, self, hear); }
    void Remove(T* self) const { Messenger<GameState, GameState>::RemoveListener(event, self, hear); }
};

}  // namespace tt
