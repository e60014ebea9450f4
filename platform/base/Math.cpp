#include "platform/base/Math.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace mv {

Quat AngleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len <= 0.0f)
        return Identity();
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

Quat Euler(float x, float y, float z) {
    return AngleAxis(y, {0, 1, 0}) * AngleAxis(x, {1, 0, 0}) * AngleAxis(z, {0, 0, 1});
}

Quat Nlerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    if (glm::dot(a, b) < 0.0f)
        b = -b;
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t);
    return glm::normalize(q);
}

Quat FromTo(Vec3 from, Vec3 to) {
    from = SafeNormalize(from);
    to = SafeNormalize(to);
    float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f)
        return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: any axis perpendicular to `from` will do.
        Vec3 axis = glm::cross(Vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-6f)
            axis = glm::cross(Vec3(0, 1, 0), from);
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    Vec3 c = glm::cross(from, to);
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

float Smooth(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

Vec3 SafeNormalize(Vec3 v) {
    float len = glm::length(v);
    return len > 0.00001f ? v / len : Vec3(0.0f);
}

bool ParseFloat(std::string_view s, float& value) {
    // strtof instead of std::from_chars, which the web build's library lacks for floats. The
    // game never sets a locale, so the decimal point is ".".
    if (s.empty() || s.size() > 64 || s.front() == '+' || s.front() == ' ' || s.front() == '\t' ||
        s.find_first_of("xX\n\r\f\v") != std::string_view::npos)
        return false;
    char buffer[65];
    s.copy(buffer, s.size());
    buffer[s.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(buffer, &end);
    if (end != buffer + s.size())
        return false;
    // from_chars reports a value out of range as an error too.
    if (errno == ERANGE && std::isfinite(v) == false)
        return false;
    value = v;
    return true;
}

}  // namespace mv
