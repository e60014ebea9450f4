// A voice clip file (Ogg Vorbis or WAV): decoded within the limits Resources.h promises, or
// refused with a reason.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/data/Resources.h"

namespace mv::fuzz {

void Clip(std::string_view bytes) {
    std::string error;
    const std::shared_ptr<mv::Clip> clip = DecodeClip(bytes, &error);
    if (!clip) {
        Expect(!error.empty(), "a clip refused without a reason");
        return;
    }
    Expect(clip->sampleRate() >= kMinClipRate && clip->sampleRate() <= kMaxClipRate,
           "a clip's rate outside the limits");
    Expect(clip->samples().size() <= static_cast<std::size_t>(clip->sampleRate()) * kMaxClipSeconds,
           "a clip longer than the limit");
    Expect(std::isfinite(clip->length()) && clip->length() >= 0.0f &&
               clip->length() <= static_cast<float>(kMaxClipSeconds),
           "a clip's length outside the limits");
}

}  // namespace mv::fuzz
