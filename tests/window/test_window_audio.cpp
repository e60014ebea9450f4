// Sound through OpenAL Soft's loopback device: the mixed samples show what a player hears.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/openal/AlAudio.h"
#include "platform/scene/Engine.h"

namespace mv::test {

namespace {

// Clips of constant level are started on two audio sources, the mix is rendered by hand, and its
// mean level is compared with a reference, so loudness tells how many clips sound. The mixer
// advances only as Level renders, so a clip runs out only once enough frames have been drawn. The
// fixture gives each test its own device and engine.
constexpr int kRate = 22050;

// A flat level instead of a wave: clips add up without cancelling by phase, whatever their start.
// The sample count is truncated, so 0.05 s gives 1102 samples.
std::shared_ptr<Clip> Tone(float seconds, std::int16_t level) {
    return std::make_shared<Clip>(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * kRate), level), kRate);
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        audio = std::make_unique<AlAudio>(true);
        if (!audio->open())
            GTEST_SKIP() << "OpenAL has no loopback device here";
        EngineDesc d;
        d.audio = audio.get();
        engine = std::make_unique<Engine>(d);
        source = &engine->root().AddChild("Voice").Add<AudioSource>();
        other = &engine->root().AddChild("Other").Add<AudioSource>();
    }
    // The engine holds a plain pointer to the audio, so it goes first. After a skipped SetUp it is
    // still null and the reset does nothing.
    void TearDown() override {
        engine.reset();
        audio.reset();
    }
    // Mean level of the next `frames` samples, after the mixer's gain ramp has settled.
    float Level(int frames = 2048) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
        audio->Render(out.data(), frames);
        double sum = 0.0;
        // Of 2048 samples only 1024 to 2047 count.
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            sum += std::abs(out[i]);
        return static_cast<float>(sum / static_cast<double>(out.size() - out.size() / 2));
    }

    std::unique_ptr<AlAudio> audio;
    std::unique_ptr<Engine> engine;
    AudioSource* source = nullptr;
    AudioSource* other = nullptr;
};

}  // namespace

TEST_F(Loopback, ClipsSoundOnTopOfEachOtherAtTheirVolume) {
    auto clip = Tone(2.0f, 3000);
    source->PlayOneShot(clip, 1.0f);
    const float single = Level();
    ASSERT_GT(single, 500.0f);
    source->Stop();
    // Rendered and dropped, so that the stopped clip's tail stays out of the first case.
    Level();

    struct Case {
        const char* name;
        std::vector<float> volumes;
        float expected;  // in units of one clip at full volume
    };
    const Case cases[] = {
        {"two at once add up", {1.0f, 1.0f}, 2.0f},
        {"half volume", {0.5f}, 0.5f},
        {"three quiet ones", {0.25f, 0.25f, 0.5f}, 1.0f},
        {"silent", {0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        for (float v : c.volumes)
            source->PlayOneShot(clip, v);
        EXPECT_NEAR(Level() / single, c.expected, 0.05f) << c.name;
        // A clip at volume 0 still holds a voice, so the silent case expects one.
        EXPECT_EQ(audio->Playing(*source), static_cast<int>(c.volumes.size())) << c.name;
        source->Stop();
        EXPECT_EQ(audio->Playing(*source), 0) << c.name;
        EXPECT_NEAR(Level(), 0.0f, 1.0f) << c.name << ": sound after Stop";
    }
}

TEST_F(Loopback, PauseResumeAndStopActOnOneSourceOnly) {
    auto clip = Tone(2.0f, 3000);
    source->PlayOneShot(clip, 1.0f);
    source->PlayOneShot(clip, 1.0f);
    other->PlayOneShot(clip, 1.0f);
    // Three equal clips sound here, so each is worth a third in the ratios below.
    const float all = Level();
    ASSERT_GT(all, 500.0f);

    source->Pause();
    EXPECT_NEAR(Level() / all, 1.0f / 3.0f, 0.05f) << "the paused source still sounds";
    // A clip started while its source is paused waits for it.
    source->PlayOneShot(clip, 1.0f);
    EXPECT_NEAR(Level() / all, 1.0f / 3.0f, 0.05f);
    source->UnPause();
    // Three clips on the resumed source and one on the other make 4/3.
    EXPECT_NEAR(Level() / all, 4.0f / 3.0f, 0.05f) << "not all clips resumed";

    source->Stop();
    EXPECT_EQ(audio->Playing(*source), 0);
    EXPECT_EQ(audio->Playing(*other), 1);
    EXPECT_NEAR(Level() / all, 1.0f / 3.0f, 0.05f);
}

TEST_F(Loopback, FinishedAndReleasedClipsLeaveNoVoice) {
    source->PlayOneShot(Tone(0.05f, 3000), 1.0f);
    EXPECT_EQ(audio->Playing(*source), 1);
    // 4410 frames against the clip's 1102.
    Level(kRate / 5);  // well past the clip's end
    EXPECT_EQ(audio->Playing(*source), 0);

    auto released = Tone(1.0f, 3000);
    released->Release();
    source->PlayOneShot(released, 1.0f);
    // Playing a released clip must start no voice.
    EXPECT_EQ(audio->Playing(*source), 0);
    EXPECT_NEAR(Level(), 0.0f, 1.0f);
}

}  // namespace mv::test
