#include "towers/tower_highlight.h"

#include <cmath>

#include "platform/anim/renderers.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

constexpr float kTwoPi = 6.28318530718f;
// A halo is flat: the pulse scales its width only.
constexpr float kHaloHeight = 1.0f;

// The pulse is the player's blue, light enough to read on grass, sand and stone; the reach is
// a fresh green, the target a deeper one; out of reach is the enemies' red.
constexpr Color kCanStart{0.55f, 0.76f, 1.0f, 0.8f};
constexpr Color kReachable{0.49f, 0.88f, 0.54f, 0.75f};
constexpr Color kTarget{0.20f, 0.78f, 0.32f, 1.0f};
constexpr Color kOutOfReach{0.90f, 0.24f, 0.20f, 1.0f};
// The CanStart halo breathes between these shares of its colour's opacity.
constexpr float kPulseLowAlpha = 0.35f;

Color ColourOf(TowerMark mark) {
    switch (mark) {
        case TowerMark::CanStart: return kCanStart;
        case TowerMark::Reachable: return kReachable;
        case TowerMark::Target: return kTarget;
        case TowerMark::OutOfReach: return kOutOfReach;
        case TowerMark::None: break;
    }
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace

void TowerHighlight::SetMark(TowerMark mark) {
    if (mark == mark_) return;
    mark_ = mark;
    gameObject()->SetActive(mark != TowerMark::None);
    if (MeshRenderer* mr = halo.get()) mr->material()->color = ColourOf(mark);
    // The target stands out a little wider than the rest of the reach.
    ApplyPulse(mark == TowerMark::Target ? 1.0f : 0.0f);
}

void TowerHighlight::Update() {
    if (mark_ != TowerMark::CanStart) return;
    const float phase = std::fmod(Time::unscaledTime(), kPulsePeriod) / kPulsePeriod;
    const float share = 0.5f * (1.0f - std::cos(kTwoPi * phase));
    ApplyPulse(share);
    if (MeshRenderer* mr = halo.get())
        mr->material()->color.a = kCanStart.a * (kPulseLowAlpha + (1.0f - kPulseLowAlpha) * share);
}

// `share` 0 is the halo at rest, 1 at the pulse's peak.
void TowerHighlight::ApplyPulse(float share) {
    const float d = diameter * (1.0f + kPulseGrowth * share);
    transform()->set_localScale({d, kHaloHeight, d});
}

}  // namespace tt
