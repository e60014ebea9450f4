// Relative luminance and contrast ratio as the web's accessibility guidelines define them,
// and the backgrounds the menus' texts sit on.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/base/Math.h"

namespace mv::test {

inline float Luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

inline float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// `top` with its alpha laid over an opaque `under`.
inline Color Over(Color top, Color under) {
    return Color(Vec3(top) * top.a + Vec3(under) * (1.0f - top.a), 1.0f);
}

// The share of the floor's own colour that the menus' view shows: the sun lights the flat
// floor at a little under full (FFF1C8 comes out F6E9C3 on the screenshots).
inline constexpr float kMenuFloorLight = 0.96f;

inline Color LitFloor(Color floor) {
    return Color(Vec3(floor) * kMenuFloorLight, 1.0f);
}

}  // namespace mv::test
