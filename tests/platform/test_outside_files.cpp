// Files under the data folder are outside input: a player's copy may be damaged, cut short or
// swapped for something else entirely. Each case here once crashed the game, hung it or made it
// allocate gigabytes; now each file is refused with one line naming it and the game plays on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "core/TextLines.h"
#include "platform/data/Resources.h"
#include "platform/data/Store.h"
#include "platform/gl/GlImage.h"
#include "tests/support/Files.h"
#include "tests/support/GameFixture.h"
#include "tests/support/OggPages.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

void PutLE(std::string& s, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xff);
}

std::string LE(std::uint64_t v, int bytes) {
    std::string s(static_cast<std::size_t>(bytes), '\0');
    PutLE(s, 0, v, bytes);
    return s;
}

// --- Crafted clips ---

// The identification header of a clip made by the encoder: one packet alone on the first page.
constexpr std::size_t kIdPacket = 28;
constexpr std::size_t kIdChannels = kIdPacket + 11;
constexpr std::size_t kIdRate = kIdPacket + 12;

std::string WithIdHeader(std::string ogg, int channels, std::uint32_t rate) {
    ogg[kIdChannels] = static_cast<char>(channels);
    PutLE(ogg, kIdRate, rate, 4);
    FixOggChecksum(ogg, 0);
    return ogg;
}

std::string WithLastGranule(std::string ogg, std::uint64_t granule) {
    const std::size_t last = OggPages(ogg).back();
    PutLE(ogg, last + 6, granule, 8);
    FixOggChecksum(ogg, last);
    return ogg;
}

// A PCM WAV whose header says what the test asks, however much data follows.
struct WavSpec {
    unsigned format = 1;
    unsigned channels = 1;
    std::uint32_t rate = 22050;
    unsigned bits = 16;
    unsigned blockAlign = 0;      // 0: channels * bits / 8
    std::int64_t dataClaim = -1;  // -1: the data's real size
    std::size_t dataBytes = 0;
};

std::string Wav(const WavSpec& w, const std::string& data = {}, const std::string& between = {}) {
    const unsigned align = w.blockAlign ? w.blockAlign : w.channels * w.bits / 8;
    std::string body = data.empty() ? std::string(w.dataBytes, '\0') : data;
    std::string fmt = "fmt " + LE(16, 4) + LE(w.format, 2) + LE(w.channels, 2) + LE(w.rate, 4) +
                      LE(std::uint64_t{w.rate} * align, 4) + LE(align, 2) + LE(w.bits, 2);
    const std::uint64_t claim = w.dataClaim < 0 ? body.size() : std::uint64_t(w.dataClaim);
    std::string chunks = fmt + between + "data" + LE(claim, 4) + body;
    return "RIFF" + LE(4 + chunks.size(), 4) + "WAVE" + chunks;
}

struct ClipCase {
    const char* name;
    std::string bytes;
    const char* reason;  // a piece of the message that says why
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ClipCase> DamagedClips() {
    const std::string real = AssetClip(0, 7);
    std::string audioPage = real;
    {
        // Framing intact, the checksum of an audio page no longer matching its bytes.
        const std::size_t page = OggPages(real).at(2);
        for (std::size_t i = page + 40; i < page + 80; ++i)
            audioPage[i] = static_cast<char>(0x55);
    }
    return {
        {"OggCutInHalf", real.substr(0, real.size() / 2), "cut short"},
        {"OggCutAt274Bytes", real.substr(0, 274), "cut short"},
        {"OggHeaderOnly", real.substr(0, OggPages(real).at(1)), "cut short"},
        {"OggGarbageAfterSignature", "OggS" + std::string(293, '\x7f'), "damaged at byte 0"},
        {"OggWithBytesAfterItsEnd", real + "trailing", "damaged at byte"},
        {"OggTwoHundredChannels", WithIdHeader(real, 200, 22050), "200 channels"},
        {"OggRateOfOneHertz", WithIdHeader(real, 1, 1), "rate of 1 Hz"},
        {"OggRateOfFourGigahertz", WithIdHeader(real, 1, 0xfffffff0u), "Hz"},
        {"OggRateOfZero", WithIdHeader(real, 1, 0), "header is damaged"},
        {"OggHeaderBytesFlipped",
         [&] {
             std::string s = real;
             s[kIdChannels] = static_cast<char>(~s[kIdChannels]);
             s[kIdRate + 2] = static_cast<char>(~s[kIdRate + 2]);
             return s;
         }(),
         "no Vorbis audio"},
        // Lengths are told by the last page against the first audio page; this clip has two.
        {"OggClaimingHoursOfSound", WithLastGranule(AssetClip(6, 54), std::uint64_t{1} << 40),
         "longer than"},
        {"OggWithADamagedAudioPage", audioPage, "damaged"},
        {"WavClaiming4GB", Wav({.dataClaim = 0xfffffff0, .dataBytes = 100}), "longer than"},
        {"WavDataCutShort", Wav({.dataClaim = 20000, .dataBytes = 100}), "the file holds 100"},
        {"WavOfOneHertzFor1000s", Wav({.rate = 1, .dataBytes = 2000}), "rate of 1 Hz"},
        {"WavOf11s", Wav({.rate = 8000, .dataBytes = 8000 * 2 * 11}), "longer than the 10 s"},
        {"Wav8Bit", Wav({.bits = 8, .dataBytes = 100}), "8-bit"},
        {"WavCompressed", Wav({.format = 2, .dataBytes = 100}), "not plain PCM"},
        {"WavSixChannels", Wav({.channels = 6, .dataBytes = 120}), "6 channels"},
        {"WavBlockAlignNotFittingItsChannels", Wav({.blockAlign = 0xffff, .dataBytes = 100}),
         "block alignment"},
        {"WavWithoutSamples", Wav({.dataBytes = 0}), "no samples"},
        {"WavWithoutData", "RIFF" + LE(4, 4) + "WAVE", "no format chunk"},
        {"WavFormatChunkClaiming4GB", "RIFF" + LE(12, 4) + "WAVEfmt " + LE(0xffffffff, 4),
         "cut short"},
        {"OneByte", "O", "neither"},
        {"Empty", "", "neither"},
        {"TextNamedOgg", "not a clip\n", "neither"},
    };
}

class DamagedClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(DamagedClip, IsRefusedWithItsReason) {
    const ClipCase& c = GetParam();
    std::string error;
    const std::shared_ptr<Clip> clip = DecodeClip(c.bytes, &error);
    EXPECT_EQ(clip, nullptr) << "decoded to " << (clip ? clip->samples().size() : 0) << " samples";
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(OutsideFiles, DamagedClip, ::testing::ValuesIn(DamagedClips()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutsideClips, AWavWithinTheLimitsDecodesToMono) {
    // Stereo: left and right averaged. A chunk of an odd length before the samples is
    // followed by a padding byte.
    std::string samples = LE(1000, 2) + LE(3000, 2) + LE(static_cast<std::uint16_t>(-200), 2) +
                          LE(static_cast<std::uint16_t>(-400), 2);
    std::string stereo = Wav({.channels = 2, .rate = 8000}, samples,
                             "LIST" + LE(3, 4) + "abc" + std::string(1, '\0'));
    std::shared_ptr<Clip> clip = DecodeClip(stereo);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate(), 8000);
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{2000, -300}));

    // The longest clip allowed, at the lowest rate allowed.
    clip = DecodeClip(Wav({.rate = 8000, .dataBytes = 8000 * 2 * 10}));
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 10.0f);
}

// --- The folder: file types and sizes ---

std::string Captured(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// Runs `read` on another thread; a read that blocks fails the test instead of hanging it:
// `unblock` is then called until the stuck thread comes back.
template <class T>
T WithinSeconds(int seconds, const std::function<T()>& read, const std::function<void()>& unblock) {
    std::future<T> result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not return within " << seconds << " s";
        do {
            unblock();
        } while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    }
    return result.get();
}

// Opening the writing end releases a reader stuck on a pipe; closing it gives that reader
// an end of file.
void ReleasePipe(const fs::path& fifo) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

TEST(OutsideFolder, APipeAsATextIsMissingAtOnce) {
    TempDir dir;
    fs::create_directories(dir / "Languages/0");
    const fs::path fifo = dir / "Languages/0/phrases.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FolderResources r(dir.path());
    std::optional<std::string> text;
    const std::string printed = Captured([&] {
        text = WithinSeconds<std::optional<std::string>>(
            10, [&] { return r.LoadText("Languages/0/phrases"); }, [&] { ReleasePipe(fifo); });
    });
    EXPECT_FALSE(text);
    EXPECT_NE(printed.find("phrases.txt: not a regular file (a pipe)"), std::string::npos)
        << printed;

    // The same for a clip and a picture.
    ASSERT_EQ(::mkfifo((dir / "Languages/0/3.ogg").c_str(), 0600), 0);
    std::shared_ptr<Clip> clip = WithinSeconds<std::shared_ptr<Clip>>(
        10, [&] { return r.LoadClip("Languages/0/3"); },
        [&] { ReleasePipe(dir / "Languages/0/3.ogg"); });
    EXPECT_FALSE(clip);
    fs::create_directories(dir / "pictures");
    const fs::path picture = dir / "pictures/logo.png";
    ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    std::string error;
    const RgbaImage img = WithinSeconds<RgbaImage>(
        10, [&] { return ReadImageFile(picture.string(), &error); }, [&] { ReleasePipe(picture); });
    EXPECT_TRUE(img.empty());
    EXPECT_NE(error.find("a pipe"), std::string::npos) << error;
}

TEST(OutsideFolder, OnlyRegularFilesWithinTheirLimitAreRead) {
    TempDir dir;
    const fs::path lang = dir / "Languages/0";
    fs::create_directories(lang);
    WriteAll(lang / "name.txt", "English\n");
    fs::create_symlink("/dev/zero", lang / "interface.txt");
    fs::create_directory(lang / "phrases.txt");
    WriteAll(lang / "big.txt", std::string(kMaxTextBytes + 1, 'a'));
    WriteAll(lang / "full.txt", std::string(kMaxTextBytes, 'a'));
    fs::create_symlink(lang / "name.txt", lang / "linked.txt");
    WriteAll(dir / "config.ini", std::string(kMaxTextBytes + 10, '#'));
    WriteAll(dir / "fonts/Big.ttf", std::string(kMaxTextBytes + 10, '\0'));
    FolderResources r(dir.path());

    const struct {
        const char* path;
        bool read;
        const char* message;  // "" when nothing is to be said
    } cases[] = {
        {"Languages/0/name", true, ""},
        {"Languages/0/linked", true, ""},  // a link to a regular file is fine
        {"Languages/0/full", true, ""},
        {"Languages/0/missing", false, ""},  // a missing file is normal: nothing said
        {"Languages/0/interface", false, "interface.txt: not a regular file (a device)"},
        {"Languages/0/phrases", false, "phrases.txt: not a regular file (a folder)"},
        {"Languages/0/big", false, "big.txt: 1048577 bytes, more than the 1048576"},
        {"../outside", false, ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string> text;
        const std::string printed = Captured([&] { text = r.LoadText(c.path); });
        EXPECT_EQ(text.has_value(), c.read) << c.path;
        if (*c.message) {
            EXPECT_NE(printed.find(c.message), std::string::npos) << c.path << ": " << printed;
            EXPECT_NE(printed.find("treated as missing"), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed, "") << c.path;
        }
        // Said once: the game asks for some files again and again.
        EXPECT_EQ(Captured([&] { r.LoadText(c.path); }), "") << c.path;
    }
    EXPECT_EQ(r.LoadText("Languages/0/full")->size(), kMaxTextBytes);

    // Named with their extension, each kind has its own limit.
    EXPECT_FALSE(r.LoadBytes("config.ini")) << "a settings text has the text limit";
    EXPECT_TRUE(r.LoadBytes("fonts/Big.ttf")) << "a font may be larger";
}

TEST(OutsideFolder, ADamagedClipIsMissingAndNamed) {
    TempDir dir;
    WriteAll(dir / "Languages/0/7.ogg", AssetClip(0, 7).substr(0, 274));
    WriteAll(dir / "Languages/0/8.wav", Wav({.rate = 1, .dataBytes = 2000}));
    WriteAll(dir / "Languages/0/9.ogg", AssetClip(0, 9));
    FolderResources r(dir.path());
    std::shared_ptr<Clip> seven, eight, nine;
    const std::string printed = Captured([&] {
        seven = r.LoadClip("Languages/0/7");
        eight = r.LoadClip("Languages/0/8");
        nine = r.LoadClip("Languages/0/9");
    });
    EXPECT_FALSE(seven);
    EXPECT_FALSE(eight);
    EXPECT_TRUE(nine);
    EXPECT_NE(printed.find("Languages/0/7.ogg: Ogg stream is cut short; treated as missing"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Languages/0/8.wav: WAV has a rate of 1 Hz"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("9.ogg"), std::string::npos) << printed;
}

// --- Pictures ---

std::string BigEndian(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i) & 0xff);
    return s;
}

// One chunk with its length and a correct checksum.
std::string PngChunk(const char* type, const std::string& body) {
    const std::string typed = std::string(type, 4) + body;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()),
                            static_cast<uInt>(typed.size()));
    return BigEndian(static_cast<std::uint32_t>(body.size())) + typed +
           BigEndian(static_cast<std::uint32_t>(crc));
}

// The signature and the header chunk of an 8-bit RGBA picture, nothing after.
std::string PngHeader(std::uint32_t w, std::uint32_t h, char colourType = 6) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR", BigEndian(w) + BigEndian(h) + std::string(1, '\x08') +
                                std::string(1, colourType) + std::string(3, '\0'));
}

// A real 2 x 2 picture, as our own writer makes it.
std::string SmallPng() {
    TempDir dir;
    RgbaImage img;
    img.width = 2;
    img.height = 2;
    img.pixels.assign(16, 0x80);
    const fs::path file = dir / "small.png";
    EXPECT_TRUE(WritePng(file.string(), img));
    return ReadAll(file);
}

// A 45-byte uncompressed true-colour picture header claiming 12000 x 12000 pixels.
std::string Tga12000() {
    std::string t(18, '\0');
    t[2] = 2;
    PutLE(t, 12, 12000, 2);
    PutLE(t, 14, 12000, 2);
    t[16] = 32;
    return t + std::string(27, '\xff');
}

TEST(OutsidePictures, OnlyPngsOfASaneSizeAreDecoded) {
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a TGA named .png", Tga12000(), "not a PNG file"},
        {"12000 x 12000", PngHeader(12000, 12000), "12000 x 12000 pixels"},
        {"0 x 0", PngHeader(0, 0), "0 x 0 pixels"},
        {"4097 x 1", PngHeader(4097, 1), "4097 x 1 pixels"},
        {"1 x 5000", PngHeader(1, 5000), "1 x 5000 pixels"},
        {"the signature alone", std::string("\x89PNG\r\n\x1a\n", 8), "header is damaged"},
        {"a header without pixels", PngHeader(16, 16), "PNG is cut short"},
        {"one byte", "x", "not a PNG file"},
        {"a picture cut short", SmallPng().substr(0, SmallPng().size() - 20), "cut short"},
        {"a chunk with a wrong checksum",
         [] {
             std::string png = SmallPng();
             png[29] ^= 1;  // the header's checksum
             return png;
         }(),
         "checksum"},
        {"the end without image data", PngHeader(2, 2) + PngChunk("IEND", ""), "no image data"},
        // Sound checksums around a deflate block of the reserved type 3: the decoder fails
        // without giving a reason.
        {"a compressed block of a reserved type",
         PngHeader(1, 1) + PngChunk("IDAT", std::string("\x78\x9c\x07\0\0\0\0", 7)) +
             PngChunk("IEND", ""),
         "its compressed data cannot be read"},
    };
    for (const auto& c : cases) {
        std::string error;
        const RgbaImage img = DecodeImage(c.bytes, &error);
        EXPECT_TRUE(img.empty()) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// A PNG of 4096 x 4096 grey pixels, a size it may have, whose 600 KB of compressed data
// inflate to 100 MB: six times what its rows take. Decoded regardless, a 16 MB file of this
// kind would take gigabytes.
std::string InflatingPng() {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](std::uint32_t value, int n) {  // deflate's order: lowest bit first
        for (int i = 0; i < n; ++i) {
            bits |= (value >> i & 1u) << count;
            if (++count == 8) {
                out.push_back(static_cast<char>(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    auto code = [&](std::uint32_t value, int n) {  // Huffman codes: highest bit first
        for (int i = n - 1; i >= 0; --i)
            put(value >> i & 1u, 1);
    };
    put(1, 1);      // the last block
    put(1, 2);      // fixed codes
    code(0x30, 8);  // a literal zero
    const std::uint64_t repeats = 100'000'000 / 258;
    for (std::uint64_t i = 0; i < repeats; ++i) {
        code(0xc5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    code(0, 7);  // end of block
    if (count)
        out.push_back(static_cast<char>(bits));
    const std::uint64_t inflated = 1 + repeats * 258;
    const std::uint32_t adler = static_cast<std::uint32_t>(inflated % 65521) << 16 | 1u;
    const std::string idat = std::string("\x78\x01", 2) + out + BigEndian(adler);
    return PngHeader(4096, 4096, 0 /* 8-bit grey */) + PngChunk("IDAT", idat) +
           PngChunk("IEND", "");
}

TEST(OutsidePictures, CompressedDataThatInflatesBeyondThePictureIsRefused) {
    std::string error;
    const RgbaImage img = DecodeImage(InflatingPng(), &error);
    EXPECT_TRUE(img.empty()) << img.width << " x " << img.height;
    EXPECT_NE(error.find("PNG is damaged"), std::string::npos) << error;
}

// Empty image data chunks are legal; the decoder must not trip over one.
TEST(OutsidePictures, AnEmptyImageDataChunkIsPassedOver) {
    const std::string png = SmallPng();
    const std::size_t afterHeader = 8 + 25;
    const std::string withEmpty =
        png.substr(0, afterHeader) + PngChunk("IDAT", "") + png.substr(afterHeader);
    std::string error;
    const RgbaImage img = DecodeImage(withEmpty, &error);
    EXPECT_EQ(img.width, 2) << error;
    EXPECT_EQ(img.height, 2);
}

TEST(OutsidePictures, AWrittenPictureReadsBack) {
    TempDir dir;
    RgbaImage img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < img.width * img.height * 4; ++i)
        img.pixels.push_back(static_cast<std::uint8_t>(i * 10));
    ASSERT_TRUE(WritePng((dir / "p.png").string(), img));
    std::string error;
    const RgbaImage back = ReadImageFile((dir / "p.png").string(), &error);
    EXPECT_EQ(back.width, 3) << error;
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, img.pixels);
    // Every shipped picture passes the checks.
    for (const auto& entry : fs::directory_iterator(kAssets / "pictures")) {
        const RgbaImage shipped = ReadImageFile(entry.path().string(), &error);
        EXPECT_FALSE(shipped.empty()) << entry.path() << ": " << error;
    }
}

// --- Voice leads and clip lengths ---

TEST(OutsidePhrases, LeadsAreBoundedSoTheGatesStayWithinReach) {
    const struct {
        const char* line;
        const char* written;
        float lead;
    } cases[] = {
        {"n|50", "n", kMaxPhraseLead},
        {"n|5", "n", 5.0f},
        {"n|-2", "n", -2.0f},
        {"n|-3.5", "n", kMinPhraseLead},
        {"n|1e30", "n", kMaxPhraseLead},
        {"n|-1e30", "n", kMinPhraseLead},
        {"n|nan", "n", 0.0f},
        {"n|-inf", "n", 0.0f},
        {"n|1e40", "n", 0.0f},
        {"n|0.75", "n", 0.75f},
        {"seventy-one", "seventy-one", 0.0f},
    };
    for (const auto& c : cases) {
        const PhraseLine p = ParsePhraseLine(c.line);
        EXPECT_EQ(p.written, c.written) << c.line;
        EXPECT_FLOAT_EQ(p.lead, c.lead) << c.line;
    }
}

TEST(OutsidePhrases, LinesAfterTheHundredNumbersAreIgnoredAndSaidOnce) {
    Game g;
    Main& m = g.main();
    std::string text;
    for (int k = 0; k < 100; ++k)
        text += "n" + std::to_string(k) + "\n";
    // A file within the text limit, but with half a million lines.
    for (int k = 0; k < 500000; ++k)
        text += "x\n";
    g.resources.texts["Languages/0/phrases"] = text;
    const int loadedBefore = g.resources.clipsLoaded;
    const std::string printed = Captured([&] { m.LoadPhrases(); });
    EXPECT_EQ(m.phrases.size(), 100u);
    EXPECT_EQ(m.GetPhrase(99), "n99");
    EXPECT_EQ(g.resources.clipsLoaded - loadedBefore, 100) << "a clip is looked for per number";
    EXPECT_NE(printed.find("writes 500000 lines after the 100 numbers; they are ignored"),
              std::string::npos)
        << printed;
}

// --- The whole game on a damaged data folder ---

// A copy of the shipped data folder in a temporary folder, damaged as the test likes.
class DamagedData {
public:
    DamagedData() { fs::copy(kAssets, dir_ / "data", fs::copy_options::recursive); }
    fs::path root() const { return dir_ / "data"; }
    fs::path Lang(int slot) const { return root() / "Languages" / std::to_string(slot); }

private:
    TempDir dir_;
};

// Gives every number of the language in `lang` the voice lead `lead`.
void SetEveryLead(const fs::path& lang, const std::string& lead) {
    std::string phrases;
    for (const std::string& line : SplitLines(ReadAll(lang / "phrases.txt"))) {
        if (!line.empty())
            phrases += line + "|" + lead + "\n";
    }
    WriteAll(lang / "phrases.txt", phrases);
}

TEST(OutsideGame, PlaysALevelOnADamagedDataFolder) {
    DamagedData data;
    for (int slot : kLearnable) {
        const fs::path lang = data.Lang(slot);
        // Every lead far beyond the bounds: unbounded, the level would never end.
        SetEveryLead(lang, "50");
        WriteAll(lang / "1.ogg", ReadAll(lang / "1.ogg").substr(0, 274));
        WriteAll(lang / "2.ogg", WithIdHeader(ReadAll(lang / "2.ogg"), 200, 22050));
        fs::remove(lang / "3.ogg");
        ASSERT_EQ(::mkfifo((lang / "3.ogg").c_str(), 0600), 0);
        fs::remove(lang / "4.ogg");
        fs::create_symlink("/dev/zero", lang / "4.ogg");
        // Allowed, but longer than any voice: the layout takes at most 5 s of it.
        fs::remove(lang / "5.ogg");
        WriteAll(lang / "5.wav", Wav({.rate = 8000, .dataBytes = 8000 * 2 * 9}));
    }
    WriteAll(data.root() / "pictures/logo.png", Tga12000());

    FolderResources resources(data.root());
    MemoryStore store;
    SessionDesc d;
    d.store = &store;
    d.resources = &resources;
    d.pilot = PilotOptions{};
    std::unique_ptr<Session> session;
    std::optional<LevelResult> result;
    const std::string printed = Captured([&] {
        session = WithinSeconds<std::unique_ptr<Session>>(
            60,
            [&] {
                auto s = std::make_unique<Session>(d);
                result = s->PlayLevel();
                return s;
            },
            [&] {
                for (int slot : kLearnable)
                    ReleasePipe(data.Lang(slot) / "3.ogg");
            });
    });
    ASSERT_TRUE(result.has_value()) << "the level never reached the finish screen\n" << printed;
    EXPECT_EQ(result->framesOk, result->size);

    const Main& m = session->main();
    const std::string dest = "Languages/" + std::to_string(m.gameLangDest);
    for (const char* file :
         {"/1.ogg: Ogg stream is cut short", "/2.ogg: Vorbis stream has 200",
          "/3.ogg: not a regular file (a pipe)", "/4.ogg: not a regular file (a device)"}) {
        EXPECT_NE(printed.find(dest + file), std::string::npos) << file << "\n" << printed;
    }
    EXPECT_FLOAT_EQ(m.GetPhraseOffset(0), kMaxPhraseLead);
    for (int k : {1, 2, 3, 4})
        EXPECT_FLOAT_EQ(m.GetPhraseLength(k), 1.0f) << "a missing clip is given a typical length";
    EXPECT_FLOAT_EQ(m.GetPhraseLength(5), 5.0f);
    EXPECT_GT(m.GetPhraseLength(6), 0.2f);
}

// The program as a player starts it, on a copy of the data folder with a damaged clip, leads
// far out of bounds and two files that once hung it at start-up.
TEST(OutsideGame, TheProgramPlaysOnADamagedDataFolder) {
    DamagedData data;
    for (int slot : kLearnable) {
        const fs::path lang = data.Lang(slot);
        SetEveryLead(lang, "50");
        WriteAll(lang / "7.ogg", ReadAll(lang / "7.ogg").substr(0, 274));
    }
    // Every slot's files are looked at when the game starts, the learned language's or not.
    fs::remove(data.Lang(5) / "phrases.txt");
    ASSERT_EQ(::mkfifo((data.Lang(5) / "phrases.txt").c_str(), 0600), 0);
    fs::remove(data.Lang(1) / "interface.txt");
    fs::create_symlink("/dev/zero", data.Lang(1) / "interface.txt");

    const fs::path err = data.root().parent_path() / "stderr.txt";
    const fs::path out = data.root().parent_path() / "stdout.txt";
    // `timeout`, so that a hang fails the test instead of holding it.
    const std::string cmd = "timeout 120 " + std::string(MIRVANE_BINARY) +
                            " --headless --autoplay 1 --seed 3 --json --data " +
                            data.root().string() + " --store " +
                            (data.root().parent_path() / "store.sqlite3").string() + " >" +
                            out.string() + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    const std::string printed = ReadAll(err);
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    ASSERT_EQ(WEXITSTATUS(status), 0) << printed;
    const std::string json = ReadAll(out);
    EXPECT_NE(json.find("\"frames_ok\":20"), std::string::npos) << json;
    for (const char* file : {"Languages/5/phrases.txt: not a regular file (a pipe)",
                             "Languages/1/interface.txt: not a regular file (a device)",
                             "/7.ogg: Ogg stream is cut short"}) {
        EXPECT_NE(printed.find(file), std::string::npos) << file << "\n" << printed;
    }
}

}  // namespace

}  // namespace mv::test
