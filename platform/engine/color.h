#pragma once
// An RGBA colour of four floats, as content and materials carry it. Components are in 0..1;
// content that says otherwise is rejected where it is read, not clamped here.

namespace tt {

struct Color {
    float r = 0.0f;  // red share
    float g = 0.0f;  // green share
    float b = 0.0f;  // blue share
    float a = 0.0f;  // opacity: 0 invisible, 1 opaque

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace tt
