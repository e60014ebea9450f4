// Vectors, rotations and colours on glm, in the game's conventions:
// left-handed axes (x right, y up, z forward); a positive turn about +x takes +y towards +z,
// a positive turn about +y takes +z towards +x; Euler angles apply z first, then x, then y.
#pragma once

#include <charconv>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace mv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Four floats r, g, b, a in 0..1.
using Color = glm::vec4;

inline constexpr float kDegToRad = 0.017453292f;

inline Quat Identity() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation by `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, Vec3 axis);

// Euler angles in degrees: the turn about z, then about x, then about y.
Quat Euler(float x, float y, float z);

inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

// Normalised linear interpolation along the shorter arc; t is clamped to 0..1.
Quat Nlerp(Quat a, Quat b, float t);

// Smallest rotation that turns direction `from` into direction `to`.
Quat FromTo(Vec3 from, Vec3 to);

// 3t² − 2t³ of t clamped to 0..1.
float Smooth(float t);

float Clamp(float v, float lo, float hi);

// The whole of `s` as a decimal number ("0.5", "-2", "1e3"), as std::from_chars reads it:
// no spaces, no leading "+", no hexadecimal; "inf" and "nan" parse. False otherwise.
bool ParseFloat(std::string_view s, float& value);

// The whole of `s` as a number of type T: floats as ParseFloat reads them, integers as
// std::from_chars does (decimal, no sign for unsigned types). False otherwise.
template <class T>
bool ParseNumber(std::string_view s, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        return ParseFloat(s, value);
    } else {
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        return ec == std::errc() && ptr == s.data() + s.size();
    }
}

inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// Divides by the length when it is above 0.00001, else gives the zero vector.
Vec3 SafeNormalize(Vec3 v);

}  // namespace mv
