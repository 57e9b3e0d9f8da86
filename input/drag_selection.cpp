#include "input/drag_selection.h"

#include "input/pointer_rays.h"
#include "services/audio_manager.h"
#include "towers/tower.h"

namespace tt {

using PointerRays::ShowSelected;

Tower* DragSelection::first() const { return firstSelectedTower.get(); }

Tower* DragSelection::target() const { return secoundSelectedTower.get(); }

void DragSelection::SelectFirst(Tower* tower) {
    firstSelectedTower = tower;
    ShowSelected(tower, true);
    if (tower) AudioManager::PlayAt(GameSound::DragStart, tower->transform()->position());
    state_ = State::Dragging;
}

void DragSelection::SelectTarget(Tower* tower) {
    secoundSelectedTower = tower;
    ShowSelected(tower, true);
    state_ = State::OverTarget;
}

void DragSelection::DropTarget() {
    ShowSelected(secoundSelectedTower.get(), false);
    secoundSelectedTower.reset();
    state_ = State::Dragging;
}

void DragSelection::Clear() {
    ShowSelected(firstSelectedTower.get(), false);
    ShowSelected(secoundSelectedTower.get(), false);
    firstSelectedTower.reset();
    secoundSelectedTower.reset();
    state_ = State::Idle;
}

void DragSelection::ForgetDestroyedTowers() {
    if (state_ == State::OverTarget && !secoundSelectedTower) state_ = State::Dragging;
    if (state_ != State::Idle && !firstSelectedTower) Clear();
}

bool DragSelection::CutByEndOfPlay(GameState next, GameState previous) const {
    return state_ != State::Idle && previous == GameState::Gameplay && next != GameState::Gameplay;
}

}  // namespace tt
