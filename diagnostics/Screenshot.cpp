#include "diagnostics/Screenshot.h"

#include <cmath>
#include <cstdint>

#include "platform/scene/Engine.h"

namespace mv {

std::string Screenshot::FileName(double secondsSinceStart) {
    const double x = secondsSinceStart * 100.0;
    // Half to even by hand, so the name does not hang on the floating-point rounding mode.
    double r = std::floor(x);
    const double rest = x - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    // The clock starts at 0 and a day has 8.64e6 hundredths: the range only guards nonsense.
    if (!(r >= -9.0e18 && r <= 9.0e18))
        r = 0.0;
    return std::to_string(static_cast<std::int64_t>(r)) + ".png";
}

void Screenshot::OnFrame() {
    if (!engine().input.KeyDown(Key::F9))
        return;
    // The display's own size: the capture is taken at a resolution factor of 1.
    engine().display.Capture(FileName(engine().time.realtimeSinceStart));
}

}  // namespace mv
