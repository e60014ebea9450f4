// Checks the shipped language folders under assets/Languages: interface texts, language
// names, written numbers and voice clips. A gap here shows up in the game as a missing
// button text, an unnamed language or a number that is never spoken.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/Resources.h"
#include "screens/Phrases.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSlotCount = 7;
constexpr int kNumbers = 100;  // every learnable language says 0..99
// The highest phrase index the screens address: a text added there needs a line in every file.
constexpr std::size_t kInterfacePhrases = mv::screens::kPhraseLast;
constexpr double kMinClipSeconds = 0.2;
constexpr double kMaxClipSeconds = 2.0;
// How far under its level a clip's first and last millisecond must stay, in dB.
constexpr double kFadedEndDb = 20.0;
// The slow voice's clips: longer than the normal ones, and as loud within this many dB. Both
// are brought to one integrated loudness; this measure leaves out its weighting of the
// frequencies and puts the shipped pairs within 1.4 dB, where a clip left at the
// synthesizer's own level is about 10 dB under.
constexpr double kMaxSlowClipSeconds = 3.0;
constexpr double kSlowLevelDb = 2.0;

struct Slot {
    int id;
    const char* language;
    bool learnable;
    const char* variant = "";  // a folder of words and clips under the slot's ("br")
};

constexpr Slot kSlots[kSlotCount] = {
    {0, "English", true}, {1, "Russian", true},   {2, "Spanish", true},    {3, "French", true},
    {4, "German", true},  {5, "Ukrainian", true}, {6, "Portuguese", true},
};

// Every folder of written numbers and clips: the slots', and the variants' under them.
constexpr Slot kWordFolders[] = {
    kSlots[0], kSlots[1], kSlots[2], kSlots[3],
    kSlots[4], kSlots[5], kSlots[6], {6, "BrazilianPortuguese", true, "br"},
};

void PrintTo(const Slot& slot, std::ostream* os) {
    *os << "slot " << slot.id << (*slot.variant ? "/" : "") << slot.variant << " (" << slot.language
        << ")";
}

fs::path SlotDir(int slot) {
    return fs::path(MIRVANE_SOURCE_DIR) / "assets" / "Languages" / std::to_string(slot);
}

fs::path WordsDir(const Slot& slot) {
    return *slot.variant ? SlotDir(slot.id) / slot.variant : SlotDir(slot.id);
}

// Lines as the game reads them: every '\r' dropped, split at '\n', empty pieces kept.
// The piece after a final '\n' is not a line.
std::optional<std::vector<std::string>> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string text;
    for (char c : buffer.str()) {
        if (c != '\r')
            text += c;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const auto& line : lines) {
        if (!line.empty())
            kept.push_back(line);
    }
    return kept;
}

// A file saved in a legacy code page would show as garbage on screen.
bool IsValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
        } else if (lead >= 0xE0) {
            extra = 2;
        } else if (lead >= 0xC2) {
            extra = 1;
        } else if (lead >= 0x80) {
            return false;  // a stray continuation byte or an overlong lead
        }
        if (lead > 0xF4 || s.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// The written number of a phrase line: the field before the optional "|lead".
std::string WrittenForm(const std::string& line) {
    return line.substr(0, line.find('|'));
}

// A voice lead the game cannot read counts as 0 without a word, so a lead typed with a
// decimal comma would silently shorten the run-up of that number.
bool LeadReads(const std::string& line) {
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos)
        return true;
    std::string field = line.substr(bar + 1);
    field = field.substr(0, field.find('|'));
    if (!field.empty() && field.front() == '+')
        field.erase(0, 1);
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && ec == std::errc() && ptr == field.data() + field.size() &&
           std::isfinite(value);
}

// The granule position of the last Ogg page: for a stream that starts at sample 0, as the
// encoder writes them, the number of samples it holds. 0 when the pages do not follow each
// other to the end of the file.
std::uint64_t LastGranule(const std::string& ogg) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(ogg[at]); };
    std::uint64_t granule = 0;
    std::size_t pos = 0;
    while (pos < ogg.size()) {
        if (ogg.size() - pos < 27 || ogg.compare(pos, 4, "OggS") != 0)
            return 0;
        granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | byte(pos + 6 + static_cast<std::size_t>(i));
        const std::size_t segments = byte(pos + 26);
        std::size_t length = 27 + segments;
        for (std::size_t k = 0; k < segments && pos + 27 + k < ogg.size(); ++k)
            length += byte(pos + 27 + k);
        pos += length;
    }
    return pos == ogg.size() ? granule : 0;
}

// How far under the clip's own level (its RMS over every sample) the first and the last
// millisecond stay, in dB. A clip that starts or stops at full level ticks on headphones.
struct EndLevels {
    double start = 0.0, end = 0.0;
};

EndLevels EndsUnderLevel(const std::vector<std::int16_t>& samples, int sampleRate) {
    auto rms = [&](std::size_t from, std::size_t count) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + count; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(count, 1)));
    };
    const std::size_t ms = static_cast<std::size_t>(sampleRate / 1000);
    if (samples.size() < 2 * ms || ms == 0)
        return {};
    const double level = rms(0, samples.size());
    // A silent end is -infinity dB under: counted as far under as 16 bits reach.
    auto under = [&](double part) { return 20.0 * std::log10(level / std::max(part, 0.5)); };
    return {under(rms(0, ms)), under(rms(samples.size() - ms, ms))};
}

TEST(ClipEnds, MeasureTheFirstAndLastMillisecondAgainstTheLevel) {
    // 10 ms at 1000 Hz a millisecond: a loud middle, and ends at a tenth and at nothing.
    std::vector<std::int16_t> s(10, 10000);
    s[0] = 1000;
    s[9] = 0;
    const EndLevels e = EndsUnderLevel(s, 1000);
    const double level = std::sqrt((8 * 1e8 + 1e6) / 10.0);
    EXPECT_NEAR(e.start, 20.0 * std::log10(level / 1000.0), 1e-9);
    EXPECT_NEAR(e.end, 20.0 * std::log10(level / 0.5), 1e-9);
    EXPECT_DOUBLE_EQ(EndsUnderLevel({7}, 1000).start, 0.0) << "shorter than two ms";
}

class LanguageResources : public testing::TestWithParam<Slot> {};

TEST_P(LanguageResources, NameFileNamesTheLanguageInAllSevenLanguages) {
    const Slot slot = GetParam();
    const auto lines = ReadLines(SlotDir(slot.id) / "name.txt");
    ASSERT_TRUE(lines) << "slot " << slot.id << " (" << slot.language << ") has no name.txt";
    EXPECT_EQ(lines->size(), std::size_t{kSlotCount})
        << "slot " << slot.id << " name.txt line count";
    for (std::size_t j = 0; j < lines->size(); ++j) {
        EXPECT_FALSE((*lines)[j].empty()) << "slot " << slot.id << " name.txt line " << j + 1
                                          << " (name in language " << j << ") is empty";
        EXPECT_TRUE(IsValidUtf8((*lines)[j]))
            << "slot " << slot.id << " name.txt line " << j + 1 << " is not UTF-8";
    }
}

TEST_P(LanguageResources, InterfaceTextHasEveryPhraseTheScreensUse) {
    const Slot slot = GetParam();
    const auto lines = ReadLines(SlotDir(slot.id) / "interface.txt");
    ASSERT_TRUE(lines) << "slot " << slot.id << " (" << slot.language << ") has no interface.txt";
    const auto phrases = NonEmpty(*lines);
    EXPECT_GE(phrases.size(), kInterfacePhrases)
        << "slot " << slot.id << " interface.txt has too few non-empty lines";
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        EXPECT_TRUE(IsValidUtf8(phrases[k]))
            << "slot " << slot.id << " interface phrase " << k + 1 << " is not UTF-8";
    }
}

class LanguageWords : public testing::TestWithParam<Slot> {};

TEST_P(LanguageWords, LearnableSlotWritesEveryNumberOnce) {
    const Slot slot = GetParam();
    const auto lines = ReadLines(WordsDir(slot) / "phrases.txt");
    if (!slot.learnable) {
        // Without a phrases file the slot is offered only as an interface language.
        EXPECT_FALSE(lines) << "slot " << slot.id << " (" << slot.language
                            << ") must not have phrases.txt";
        return;
    }
    ASSERT_TRUE(lines) << "slot " << slot.id << " (" << slot.language << ") has no phrases.txt";
    const auto phrases = NonEmpty(*lines);
    EXPECT_EQ(phrases.size(), std::size_t{kNumbers})
        << "slot " << slot.id << " phrases.txt non-empty lines";
    // A doubled or dropped line would shift every later number onto the wrong words.
    std::set<std::string> seen;
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        const std::string written = WrittenForm(phrases[k]);
        EXPECT_FALSE(written.empty()) << "slot " << slot.id << " number " << k << " has no words";
        EXPECT_TRUE(IsValidUtf8(written))
            << "slot " << slot.id << " number " << k << " is not UTF-8";
        EXPECT_TRUE(seen.insert(written).second)
            << "slot " << slot.id << " number " << k << " repeats \"" << written << "\"";
        EXPECT_TRUE(LeadReads(phrases[k]))
            << "slot " << slot.id << " number " << k << " has a voice lead that does not read: \""
            << phrases[k] << "\"";
    }
}

TEST_P(LanguageWords, LearnableSlotHasOneDecodableClipPerNumber) {
    const Slot slot = GetParam();
    const fs::path dir = WordsDir(slot);
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".ogg")
            ++clips;
    }
    if (!slot.learnable) {
        EXPECT_EQ(clips, 0) << "slot " << slot.id << " (" << slot.language
                            << ") is not learnable but ships clips";
        return;
    }
    EXPECT_EQ(clips, kNumbers) << "slot " << slot.id << " clip count";

    for (int k = 0; k < kNumbers; ++k) {
        const fs::path file = dir / (std::to_string(k) + ".ogg");
        std::ifstream in(file, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        const std::string bytes = buffer.str();
        // The stream's own length: the sample position the encoder wrote on its last page.
        const std::uint64_t expected = LastGranule(bytes);

        // Decodes the whole stream as the game does: a broken page after the headers only
        // shows here.
        std::string error;
        const std::shared_ptr<mv::Clip> clip = mv::DecodeClip(bytes, &error);
        if (!clip) {
            ADD_FAILURE() << "slot " << slot.id << " number " << k << ": cannot decode " << file
                          << " (" << error << ")";
            continue;
        }
        const double seconds = clip->length();
        EXPECT_GT(clip->sampleRate(), 0) << "slot " << slot.id << " number " << k;
        EXPECT_EQ(clip->samples().size(), expected)
            << "slot " << slot.id << " number " << k << ": decoded samples vs stream length";
        EXPECT_GE(seconds, kMinClipSeconds)
            << "slot " << slot.id << " number " << k << " clip is too short";
        EXPECT_LE(seconds, kMaxClipSeconds)
            << "slot " << slot.id << " number " << k << " clip is too long";
        // The voice maker fades both ends in and out.
        const EndLevels ends = EndsUnderLevel(clip->samples(), clip->sampleRate());
        EXPECT_GE(ends.start, kFadedEndDb)
            << "slot " << slot.id << " number " << k << " starts without a fade";
        EXPECT_GE(ends.end, kFadedEndDb)
            << "slot " << slot.id << " number " << k << " ends without a fade";
    }
}

// The level of a clip in dB of full scale, gated as integrated loudness is: the mean power of
// its 50 ms blocks that are no more than 10 dB under the mean of all, so that the pauses and
// the fades weigh nothing and a slow clip's longer pauses do not make it read quieter.
double GatedLevelDb(const std::vector<std::int16_t>& samples, int sampleRate) {
    const std::size_t block = static_cast<std::size_t>(sampleRate / 20);
    std::vector<double> powers;
    for (std::size_t at = 0; block > 0 && at + block <= samples.size(); at += block) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + block; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        powers.push_back(sum / static_cast<double>(block) / (32768.0 * 32768.0));
    }
    if (powers.empty())
        return -200.0;
    double all = 0.0;
    for (double p : powers)
        all += p;
    const double gate = all / static_cast<double>(powers.size()) * 0.1;
    double kept = 0.0;
    int count = 0;
    for (double p : powers) {
        if (p >= gate) {
            kept += p;
            ++count;
        }
    }
    return 10.0 * std::log10(std::max(kept / std::max(count, 1), 1e-20));
}

std::shared_ptr<mv::Clip> DecodeFile(const fs::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return mv::DecodeClip(buffer.str(), error);
}

// Every folder of clips that has a slow voice beside it (Languages/<slot>/slow, and a
// variant's below its own folder): each slow clip says its number for longer than the normal
// one, so that the level gives the learner more time, and is made as the normal clips are.
TEST(SlowVoice, EachClipIsLongerThanTheNormalOneAndAsLoudWithItsFades) {
    int folders = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(MIRVANE_SOURCE_DIR) / "assets" / "Languages")) {
        if (!entry.is_directory() || entry.path().filename() != "slow")
            continue;
        ++folders;
        const fs::path slow = entry.path();
        const fs::path normal = slow.parent_path();
        const std::string where = fs::relative(slow, SlotDir(0).parent_path()).string();
        int clips = 0;
        for (const auto& file : fs::directory_iterator(slow))
            clips += file.path().extension() == ".ogg" ? 1 : 0;
        EXPECT_EQ(clips, kNumbers) << where;
        for (int k = 0; k < kNumbers; ++k) {
            const std::string name = std::to_string(k) + ".ogg";
            std::string error;
            const std::shared_ptr<mv::Clip> a = DecodeFile(normal / name, &error);
            const std::shared_ptr<mv::Clip> b = DecodeFile(slow / name, &error);
            if (!a || !b) {
                ADD_FAILURE() << where << " number " << k << ": " << error;
                continue;
            }
            EXPECT_GT(b->length(), a->length())
                << where << " number " << k << " is not slower than the normal clip";
            EXPECT_LE(b->length(), kMaxSlowClipSeconds) << where << " number " << k;
            EXPECT_NEAR(GatedLevelDb(b->samples(), b->sampleRate()),
                        GatedLevelDb(a->samples(), a->sampleRate()), kSlowLevelDb)
                << where << " number " << k << ": not as loud as the normal clip";
            const EndLevels ends = EndsUnderLevel(b->samples(), b->sampleRate());
            EXPECT_GE(ends.start, kFadedEndDb) << where << " number " << k << " starts unfaded";
            EXPECT_GE(ends.end, kFadedEndDb) << where << " number " << k << " ends unfaded";
        }
    }
    // The five learnable languages ship a slow voice at least; none found means the folders
    // moved and this test would pass over nothing.
    EXPECT_GE(folders, 5);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageResources, testing::ValuesIn(kSlots),
                         [](const testing::TestParamInfo<Slot>& info) {
                             return std::to_string(info.param.id) + "_" + info.param.language;
                         });

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWords, testing::ValuesIn(kWordFolders),
                         [](const testing::TestParamInfo<Slot>& info) {
                             return std::to_string(info.param.id) + "_" + info.param.language;
                         });

// Each language names the seven languages differently; a name pasted into the wrong
// file or line would give two entries of one chooser the same text.
TEST(LanguageResourceNames, AreDistinctWithinEachLanguage) {
    std::vector<std::vector<std::string>> files;
    for (const Slot& slot : kSlots) {
        const auto lines = ReadLines(SlotDir(slot.id) / "name.txt");
        ASSERT_TRUE(lines && lines->size() == std::size_t{kSlotCount})
            << "slot " << slot.id << " name.txt is missing or not seven lines";
        files.push_back(*lines);
    }
    for (int j = 0; j < kSlotCount; ++j) {
        std::set<std::string> seen;
        for (int n = 0; n < kSlotCount; ++n) {
            EXPECT_TRUE(seen.insert(files[n][j]).second)
                << "name of slot " << n << " in language " << j << " (line " << j + 1
                << ") repeats \"" << files[n][j] << "\"";
        }
    }
}

}  // namespace
