#include "ui/gui_pulse.h"

#include <cmath>

#include "platform/engine/time.h"

namespace tt {
namespace {

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

void GUIPulse::OnEnable() {
    restScale = transform()->localScale();
    elapsed = 0.0f;
}

void GUIPulse::OnDisable() { transform()->set_localScale(restScale); }

void GUIPulse::Update() {
    if (period <= 0.0f) return;
    // Kept within one period, so a menu left open for hours pulses as smoothly as at first.
    elapsed = std::fmod(elapsed + Time::deltaTime(), period);
    transform()->set_localScale(restScale * FactorAt(elapsed));
}

float GUIPulse::FactorAt(float t) const {
    if (period <= 0.0f) return 1.0f;
    return 1.0f + amount * 0.5f * (1.0f - std::cos(kTwoPi * t / period));
}

}  // namespace tt
