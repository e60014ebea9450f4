// Voice clips decode on first use or on a warm-up worker, never all of them in the frame that
// loads a language. Whichever way a clip is decoded, the game must find the same samples and
// the same length, each clip decoded once, and a damaged one missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "platform/data/Resources.h"
#include "platform/data/Store.h"
#include "platform/openal/ClipWarmer.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "scenes/GameScene.h"
#include "tests/support/Files.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

std::string LE(std::uint64_t v, int bytes) {
    std::string s(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xff);
    return s;
}

// A 16-bit PCM WAV of `frames` frames in `channels` channels, a ramp of values.
std::string RampWav(unsigned channels, std::uint32_t rate, std::size_t frames) {
    std::string data;
    for (std::size_t i = 0; i < frames * channels; ++i)
        data +=
            LE(static_cast<std::uint16_t>(static_cast<std::int16_t>(i * 37 % 20000 - 10000)), 2);
    const std::string fmt = "fmt " + LE(16, 4) + LE(1, 2) + LE(channels, 2) + LE(rate, 4) +
                            LE(std::uint64_t{rate} * channels * 2, 4) + LE(channels * 2, 2) +
                            LE(16, 2);
    const std::string chunks = fmt + "data" + LE(data.size(), 4) + data;
    return "RIFF" + LE(4 + chunks.size(), 4) + "WAVE" + chunks;
}

// The identification header of a clip made by the encoder, flipped: the page framing is
// whole, the damage shows only to the decoder.
std::string WithDamagedHeader(std::string ogg) {
    for (std::size_t at : {39u, 42u})
        ogg[at] = static_cast<char>(~ogg[at]);
    return ogg;
}

// A clip over `bytes` whose decodes are counted in `decodes`; `delay` stretches each one, so
// that a test can catch a warm-up among its clips.
std::shared_ptr<Clip> Counted(std::string bytes, std::atomic<int>& decodes,
                              std::chrono::microseconds delay = {}) {
    return std::make_shared<Clip>(std::move(bytes), [&decodes, delay](std::string_view b) {
        ++decodes;
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        return DecodeClip(b);
    });
}

// A sound device like the window's: it warms the clips it is given on a worker and plays
// nothing.
class WarmingAudio : public AudioDevice {
public:
    void Play(AudioSource&, const Clip&, float) override {}
    void Stop(AudioSource&) override {}
    void Pause(AudioSource&) override {}
    void Resume(AudioSource&) override {}
    bool Prepare(const std::vector<std::shared_ptr<Clip>>& clips) override {
        ++prepared;
        warmer.Warm(clips);
        return false;
    }
    int prepared = 0;
    ClipWarmer warmer;
};

// The shipped texts and fonts, with the clips of another folder.
class ClipsFrom : public Resources {
public:
    explicit ClipsFrom(std::unique_ptr<Resources> clips) : clips_(std::move(clips)) {}
    std::optional<std::string> LoadText(std::string_view path) override {
        return assets_.LoadText(path);
    }
    std::optional<std::string> LoadBytes(std::string_view path) override {
        return assets_.LoadBytes(path);
    }
    std::shared_ptr<Clip> LoadClip(std::string_view path) override {
        return clips_->LoadClip(path);
    }

private:
    FolderResources assets_{kAssets};
    std::unique_ptr<Resources> clips_;
};

// The shipped clips, each decode slowed down by `delay` and counted.
class SlowClips : public Resources {
public:
    explicit SlowClips(std::chrono::microseconds delay) : delay_(delay) {}
    std::optional<std::string> LoadText(std::string_view) override { return std::nullopt; }
    std::shared_ptr<Clip> LoadClip(std::string_view path) override {
        std::optional<std::string> bytes = assets_.LoadBytes(std::string(path) + ".ogg");
        if (!bytes)
            return nullptr;
        return Counted(std::move(*bytes), decodes, delay_);
    }
    std::atomic<int> decodes{0};

private:
    FolderResources assets_{kAssets};
    std::chrono::microseconds delay_;
};

// The whole game on `resources`, with `audio` as its sound device.
struct WindowLikeGame {
    WindowLikeGame(Resources& resources, AudioDevice& audio) {
        EngineDesc d;
        d.store = &store;
        d.resources = &resources;
        d.audio = &audio;
        engine = std::make_unique<Engine>(d);
        main = &BuildGameScene(*engine);
        engine->Start();
    }
    MemoryStore store;
    std::unique_ptr<Engine> engine;
    Main* main = nullptr;
};

}  // namespace

TEST(LazyClip, DecodesOnFirstNeedToWhatADecodeAtOnceGives) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"English 7", AssetClip(0, 7)},
        {"Portuguese 54 (two audio pages)", AssetClip(6, 54)},
        {"Spanish 99", AssetClip(2, 99)},
        {"stereo WAV", RampWav(2, 8000, 1234)},
        {"mono WAV at 44.1 kHz", RampWav(1, 44100, 777)},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<Clip> eager = DecodeClip(c.bytes);
        ASSERT_TRUE(eager) << c.name;
        std::atomic<int> decodes{0};
        const std::shared_ptr<Clip> lazy = Counted(c.bytes, decodes);
        EXPECT_FALSE(lazy->decoded()) << c.name;
        EXPECT_EQ(decodes.load(), 0) << c.name << ": decoded before it was needed";

        // The very same float: a level laid out on either is the same level.
        EXPECT_EQ(lazy->length(), eager->length()) << c.name;
        EXPECT_TRUE(lazy->decoded()) << c.name;
        EXPECT_EQ(lazy->sampleRate(), eager->sampleRate()) << c.name;
        EXPECT_EQ(lazy->samples(), eager->samples()) << c.name;
        EXPECT_TRUE(lazy->usable() && lazy->loaded()) << c.name;
        EXPECT_EQ(decodes.load(), 1) << c.name;

        // Released, it still knows its length, decoded or not.
        lazy->Release();
        EXPECT_FALSE(lazy->loaded()) << c.name;
        EXPECT_TRUE(lazy->samples().empty()) << c.name;
        EXPECT_EQ(lazy->length(), eager->length()) << c.name;
        std::atomic<int> again{0};
        const std::shared_ptr<Clip> released = Counted(c.bytes, again);
        released->Release();
        released->Warm();
        EXPECT_EQ(again.load(), 0) << c.name << ": a warm-up decoded a released clip";
        EXPECT_EQ(released->length(), eager->length()) << c.name;
        EXPECT_TRUE(released->samples().empty()) << c.name;
        EXPECT_FALSE(released->loaded()) << c.name;
    }
}

TEST(LazyClip, EveryShippedClipLoadsToTheLengthItHadWhenDecodedAtOnce) {
    FolderResources folder(kAssets);
    for (int slot : kLearnable) {
        for (int k = 0; k < 100; ++k) {
            const std::shared_ptr<Clip> eager = DecodeClip(AssetClip(slot, k));
            const std::shared_ptr<Clip> loaded =
                folder.LoadClip("Languages/" + std::to_string(slot) + "/" + std::to_string(k));
            ASSERT_TRUE(eager && loaded) << slot << "/" << k;
            EXPECT_FALSE(loaded->decoded()) << slot << "/" << k << " was decoded while loading";
            EXPECT_EQ(loaded->length(), eager->length()) << slot << "/" << k;
            EXPECT_EQ(loaded->samples(), eager->samples()) << slot << "/" << k;
        }
    }
}

TEST(LazyClip, AWarmUpAndThreadsAskingAtOnceDecodeEachClipOnce) {
    std::vector<std::shared_ptr<Clip>> clips;
    std::vector<float> lengths;
    std::atomic<int> decodes{0};
    for (int k = 0; k < 100; ++k) {
        const std::string bytes = AssetClip(3, k);
        lengths.push_back(DecodeClip(bytes)->length());
        clips.push_back(Counted(bytes, decodes));
    }
    clips.push_back(nullptr);  // a missing clip is passed along as it is

    ClipWarmer warmer;
    warmer.Warm(clips);
    // The frame asks from the other end, as a level laid out during the warm-up would; two
    // more threads ask from the middle.
    std::vector<float> seen(100);
    std::vector<std::jthread> askers;
    for (int t = 0; t < 2; ++t) {
        askers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const auto& clip = clips[static_cast<std::size_t>((50 + (t ? i : -i) + 100) % 100)];
                clip->usable();
            }
        });
    }
    for (int k = 99; k >= 0; --k)
        seen[static_cast<std::size_t>(k)] = clips[static_cast<std::size_t>(k)]->length();
    askers.clear();
    warmer.Stop();

    EXPECT_EQ(seen, lengths);
    EXPECT_EQ(decodes.load(), 100) << "each clip decoded exactly once";
}

TEST(ClipWarmerTest, StoppingOrReplacingMidWayIsSafeAndLeavesTheRestForLater) {
    SlowClips resources(std::chrono::microseconds(2000));
    std::vector<std::shared_ptr<Clip>> first, second;
    for (int k = 0; k < 100; ++k) {
        first.push_back(resources.LoadClip("Languages/0/" + std::to_string(k)));
        second.push_back(resources.LoadClip("Languages/2/" + std::to_string(k)));
    }
    auto warmer = std::make_unique<ClipWarmer>();
    warmer->Warm(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    warmer->Warm(second);
    const auto decodedOf = [](const std::vector<std::shared_ptr<Clip>>& clips) {
        return std::count_if(clips.begin(), clips.end(),
                             [](const auto& c) { return c->decoded(); });
    };
    EXPECT_LT(decodedOf(first), 100) << "the first warm-up went on after it was replaced";
    // The game drops its references; nothing else holds the clips once their warm-up is gone.
    const std::weak_ptr<Clip> last = first.back();
    first.clear();
    EXPECT_TRUE(last.expired()) << "the first warm-up kept its clips after it was replaced";
    warmer.reset();  // stops mid-way through the second
    const int before = resources.decodes;

    // What the worker did not reach decodes on first use, once.
    int undecoded = 0;
    for (const auto& clip : second)
        undecoded += clip->decoded() ? 0 : 1;
    EXPECT_GT(undecoded, 0);
    for (const auto& clip : second)
        EXPECT_TRUE(clip->usable());
    EXPECT_EQ(resources.decodes.load(), before + undecoded);
}

TEST(ClipWarmerTest, ChangingTheLearnedLanguageDuringItsWarmUpIsSafe) {
    ClipsFrom resources(std::make_unique<FolderResources>(kAssets));
    {
        // The shipped folder itself, as the window plays it.
        WarmingAudio audio;
        WindowLikeGame g(resources, audio);
        Main& m = *g.main;
        ASSERT_EQ(audio.prepared, 1) << "the language loaded at start is warmed";
        const std::vector<std::shared_ptr<Clip>> english = m.phrasesAudio;
        for (int dest : {2, 3, 6, 0, 4}) {
            m.gameLangDest = dest;
            m.LoadPhrases();
            ASSERT_EQ(m.phrasesAudio.size(), 100u);
            // Asked right away, before the worker can have reached it.
            EXPECT_EQ(m.GetPhraseLength(99),
                      std::min(DecodeClip(AssetClip(dest, 99))->length(), 5.0f))
                << dest;
        }
        for (const auto& clip : english)
            EXPECT_FALSE(clip->loaded()) << "the first language's samples stay in memory";
        for (int k = 0; k < 100; k += 9) {
            EXPECT_EQ(m.GetPhraseLength(k), DecodeClip(AssetClip(4, k))->length()) << k;
        }
        // The engine goes while the last warm-up may still run; the device stops it after.
        g.engine.reset();
    }
    {
        // Slowed clips: the worker is certainly in the middle of a language when it changes.
        ClipsFrom slowed(std::make_unique<SlowClips>(std::chrono::microseconds(300)));
        WarmingAudio audio;
        WindowLikeGame g(slowed, audio);
        Main& m = *g.main;
        for (int dest : {2, 0, 2}) {
            m.gameLangDest = dest;
            m.LoadPhrases();
        }
        EXPECT_EQ(m.GetPhraseLength(50), DecodeClip(AssetClip(2, 50))->length());
        m.PlayPhrase(50);
        EXPECT_EQ(m.asVoice->playCount(), 1);
    }
}

TEST(FolderClips, DamageInsideTheFramingShowsWhenTheClipIsDecoded) {
    TempDir dir;
    WriteAll(dir / "Languages/0/7.ogg", WithDamagedHeader(AssetClip(0, 7)));
    FolderResources r(dir.path());
    ::testing::internal::CaptureStderr();
    std::shared_ptr<Clip> clip = r.LoadClip("Languages/0/7");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "named before it was decoded";
    ASSERT_TRUE(clip) << "the framing is whole: the clip is only decoded on first use";

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(clip->usable());
    EXPECT_FALSE(clip->loaded());
    EXPECT_EQ(clip->length(), 0.0f);
    EXPECT_TRUE(clip->samples().empty());
    // Loaded and decoded again (the language chosen again): not named twice.
    r.LoadClip("Languages/0/7")->Warm();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string line =
        "Languages/0/7.ogg: Ogg stream holds no Vorbis audio; treated as missing";
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(printed.find(line), printed.rfind(line)) << "named twice:\n" << printed;
}

// The game on a data folder with a clip damaged within its pages (1) and one cut short (2):
// both are missing to the game, with or without a warm-up; only the count of the language's
// missing clips knows about 1 when the clips were decoded as the language loaded.
TEST(FolderClips, ADamagedClipIsMissingToTheGameHoweverItIsDecoded) {
    TempDir dir;
    fs::create_directories(dir / "Languages/0");
    for (int k = 0; k < 100; ++k)
        fs::copy_file(AssetClipFile(0, k), dir / "Languages/0" / (std::to_string(k) + ".ogg"));
    WriteAll(dir / "Languages/0/1.ogg", WithDamagedHeader(AssetClip(0, 1)));
    WriteAll(dir / "Languages/0/2.ogg", AssetClip(0, 2).substr(0, 274));

    const struct {
        const char* device;
        bool warmed;
        const char* count;
    } cases[] = {
        {"no sound card (decoded at once)", false,
         "no voice clip for 2 of its 100 numbers (first: 1)"},
        {"a warm-up", true, "no voice clip for 1 of its 100 numbers (first: 2)"},
    };
    for (const auto& c : cases) {
        ClipsFrom resources(std::make_unique<FolderResources>(dir.path()));
        std::unique_ptr<Session> session;
        std::unique_ptr<WarmingAudio> audio;
        std::unique_ptr<WindowLikeGame> window;
        ::testing::internal::CaptureStderr();
        if (c.warmed) {
            audio = std::make_unique<WarmingAudio>();
            window = std::make_unique<WindowLikeGame>(resources, *audio);
        } else {
            SessionDesc d;
            d.resources = &resources;
            session = std::make_unique<Session>(d);
        }
        Main& m = c.warmed ? *window->main : session->main();
        // Every length asked: every clip decoded, wherever, and every line said.
        for (int k = 0; k < 100; ++k)
            m.GetPhraseLength(k);
        const std::string printed = ::testing::internal::GetCapturedStderr();

        EXPECT_NE(printed.find(c.count), std::string::npos) << c.device << "\n" << printed;
        for (const char* file : {"/1.ogg: Ogg stream holds no Vorbis audio; treated as missing",
                                 "/2.ogg: Ogg stream is cut short; treated as missing"}) {
            const std::size_t at = printed.find(file);
            EXPECT_NE(at, std::string::npos) << c.device << ": " << file << "\n" << printed;
            EXPECT_EQ(at, printed.rfind(file)) << c.device << ": said twice\n" << printed;
        }
        for (int k : {1, 2}) {
            EXPECT_FLOAT_EQ(m.GetPhraseLength(k), 1.0f) << c.device << ": a typical length";
            const int played = m.asVoice->playCount();
            m.PlayPhrase(k);
            EXPECT_EQ(m.asVoice->playCount(), played) << c.device << ": " << k << " spoken";
        }
        EXPECT_EQ(m.GetPhraseLength(3), DecodeClip(AssetClip(0, 3))->length()) << c.device;
        m.PlayPhrase(3);
        EXPECT_EQ(m.asVoice->playCount(), 1) << c.device;
    }
}

}  // namespace mv::test
