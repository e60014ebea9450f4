// Language material as the controller reads it: the three text formats, the voice clips of
// the learned language, the phrase queries, and the choice of languages at a first start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "core/TextLines.h"
#include "menu/Menu.h"
#include "platform/base/Utf8.h"
#include "platform/scene/Audio.h"
#include "screens/Phrases.h"
#include "tests/support/FakeResources.h"

namespace mv::test {

namespace {

// The lines of a full interface file.
constexpr int kTexts = screens::kPhraseLast;

// Puts a '\r' before each '\n', so "a\nb" becomes "a\r\nb". Input should hold bare line feeds: an
// existing "\r\n" would come out as "\r\r\n".
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Counts from 1 because position 0 of the loaded interface list is taken by a language name. With
// one file of these lines, text k then lands at position k: Lines("x", 2) gives "x1\nx2\n", found
// at positions 1 and 2.
std::string Lines(const std::string& prefix, int count) {
    std::string out;
    for (int k = 1; k <= count; ++k)
        out += prefix + std::to_string(k) + "\n";
    return out;
}

// Slots with interface texts but no phrases, as Russian and Ukrainian ship.
void AddInterfaceOnly(FakeResources& r, int slot) {
    // Keys are paths without the ".txt" of the shipped files. No "phrases" key is written here,
    // and that is what keeps the slot from being learnable.
    const std::string dir = "Languages/" + std::to_string(slot);
    r.texts[dir + "/interface"] = Lines("ui" + std::to_string(slot) + " ", kTexts);
    r.texts[dir + "/name"] = "L0\nL1\nL2\nL3\nL4\nL5\nL6\n";
}

// A headless game whose resources are set up before the scene starts.
class LanguageGame {
public:
    explicit LanguageGame(const std::function<void(FakeResources&)>& setup = {}) {
        // Slot 0 goes in before the setup runs, so a setup can take parts of it away again, such
        // as one clip, or clear everything. The session is built last, when the resources are
        // final.
        resources.AddLanguage(0);
        // The default argument is an empty std::function, and calling one throws.
        if (setup)
            setup(resources);
        SessionDesc d;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
    }
    Main& main() { return session->main(); }
    AudioSource& voice() { return *main().asVoice; }
    // Runs the intro to its end, when a first start picks the languages.
    bool PastIntro() {
        Main& m = main();
        // The condition wants the menus state together with a last screen that is neither the
        // intro nor 0, so the state change alone does not end the run. Callers assert the result,
        // because their checks on the languages screen mean nothing if the limit was reached
        // first.
        return session->RunUntil(
            [&] {
                const int top = m.sMenu->GetLast();
                return m.state == kStateMenus && top != kScreenIntro && top != 0;
            },
            61 * 10);
    }

    MemoryStore store;
    FakeResources resources;
    // Declared last so that it is destroyed first: the session was given pointers to the store and
    // the resources above, which must outlive it.
    std::unique_ptr<Session> session;
};

}  // namespace

// --- The characters a font must draw ---

TEST(InterfaceCharacters, EveryCharacterOfEveryShippedTextFileAndPrintableAscii) {
    FolderResources shipped(MIRVANE_SOURCE_DIR "/assets");
    const std::u32string all = InterfaceCodePoints(shipped);
    // Sorted order is what the binary search in has() relies on. It also makes equal characters
    // neighbours, so the adjacent_find check below rules out every duplicate.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    const auto has = [&](char32_t c) { return std::binary_search(all.begin(), all.end(), c); };
    // Runs from the space to '~' (0x7E) and stops short of the control character 0x7F.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        EXPECT_TRUE(has(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(has(U'★'));
    EXPECT_TRUE(has(U'·')) << "the dot of a correction";
    // Whatever folder ships, not only the slots the gatherer was written for: a variant's
    // folder under its slot's too (Languages/6/br).
    int files = 0;
    for (const auto& dir :
         std::filesystem::recursive_directory_iterator(MIRVANE_SOURCE_DIR "/assets/Languages")) {
        if (!dir.is_directory())
            continue;
        for (const char* name : {"interface.txt", "phrases.txt", "name.txt"}) {
            const std::filesystem::path file = dir.path() / name;
            if (!std::filesystem::exists(file))
                continue;
            ++files;
            // Binary mode keeps the bytes as they are on disk. Carriage returns therefore reach
            // the loop on every platform and are skipped there by hand.
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            // The loop has no step of its own: NextCodePoint takes i by reference and moves it
            // past the character it read, which may be several bytes long.
            for (std::size_t i = 0; i < text.size();) {
                const char32_t c = NextCodePoint(text, i);
                // A soft hyphen is drawn as the "-" of printable ASCII, where a line breaks.
                if (c != '\n' && c != '\r' && c != 0xAD) {
                    EXPECT_TRUE(has(c)) << file << ": U+" << std::hex << static_cast<unsigned>(c);
                }
            }
        }
    }
    // At least 22 files: three for each of seven slots and one from a variant's folder. Without
    // this floor, a moved or empty folder would let the loops pass with nothing checked.
    EXPECT_GE(files, 7 * 3 + 1);
}

TEST(InterfaceCharacters, LeaveOutWhatIsNeverDrawn) {
    FakeResources r;
    // Controls, a byte-order mark, a soft hyphen, a zero-width space, a direction mark, a
    // damaged byte and a character the slots beyond the game's never bring.
    r.texts["Languages/0/interface"] = "\xEF\xBB\xBFPlay\r\n\tЖ\x01\x7F\xC2\x85\n";
    r.texts["Languages/0/phrases"] = "f\xC3\xBCnfund\xC2\xADneunzig\n";
    // The literal is split before the 'b' because a \x escape takes in every hex digit that
    // follows: "\x8Bb" would be read as one oversized escape. Of these bytes only a, b and the
    // final ç should survive.
    r.texts["Languages/6/name"] =
        "a\xE2\x80\x8B"
        "b\xE2\x80\x8F\xFF\xC3\xA7";
    r.texts["Languages/7/phrases"] = "\xE4\xB8\x80";
    std::u32string want;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        want.push_back(c);
    // The comparison is exact, so the characters stand in code point order: · U+00B7, ç U+00E7, ü
    // U+00FC, Ж U+0416, ★ U+2605. The dot and the star occur in none of the texts above, so the
    // gatherer has to add them by itself.
    want += U"·çüЖ★";
    EXPECT_EQ(InterfaceCodePoints(r), want);
}

// --- The text formats ---

TEST(LanguageText, WindowsLineEndsReadLikeLineFeeds) {
    const std::string phrases = "zero|0.5\none\n\ntwo|1e-1\n";
    // 20 texts, an empty line, then kTexts - 18 more make kTexts + 2 texts. With the name at
    // position 0 the loaded list has kTexts + 3 entries, and "u1" follows "t20" directly.
    const std::string interface = Lines("t", 20) + "\n" + Lines("u", kTexts - 18);
    const std::string names = "English\nAnglais\nInglés\nE3\nE4\nE5\nE6\n";

    LanguageGame g;
    Main& m = g.main();
    m.gameLangSrc = 2;
    // Writes all three files in the given form before loading, so that both loaders see the same
    // line ends.
    auto load = [&](const std::function<std::string(const std::string&)>& form) {
        g.resources.texts["Languages/0/phrases"] = form(phrases);
        g.resources.texts["Languages/2/interface"] = form(interface);
        g.resources.texts["Languages/0/name"] = form(names);
        m.LoadInterface();
        m.LoadPhrases();
    };
    load([](const std::string& s) { return s; });
    // These are copies, not references: the second load overwrites the members, and a reference
    // would compare the new lists with themselves.
    const auto plainInterface = m.phrasesInterface;
    const auto plainPhrases = m.phrases;
    const auto plainOffsets = m.phrasesOffset;
    load(Crlf);

    EXPECT_EQ(m.phrasesInterface, plainInterface);
    EXPECT_EQ(m.phrases, plainPhrases);
    EXPECT_EQ(m.phrasesOffset, plainOffsets);
    // And what both read is right, with no carriage return left at a line's end.
    EXPECT_EQ(m.phrases, (std::vector<std::string>{"zero", "one", "two"}));
    ASSERT_EQ(m.phrasesOffset.size(), 3u);
    EXPECT_FLOAT_EQ(m.phrasesOffset[0], 0.5f);
    EXPECT_FLOAT_EQ(m.phrasesOffset[1], 0.0f);
    EXPECT_FLOAT_EQ(m.phrasesOffset[2], 0.1f);
    ASSERT_EQ(m.phrasesInterface.size(), static_cast<std::size_t>(kTexts + 3));
    EXPECT_EQ(m.phrasesInterface[0], "Inglés");
    EXPECT_EQ(m.phrasesInterface[20], "t20");
    EXPECT_EQ(m.phrasesInterface[21], "u1") << "the empty line does not count";
    EXPECT_EQ(m.phrasesInterface[kTexts + 2], "u" + std::to_string(kTexts - 18));
}

TEST(LanguageText, EmptyLinesSkipInPhrasesButCountInNames) {
    LanguageGame g;
    Main& m = g.main();
    // Seven lines, three of them with text. Numbers are counted over the non-empty ones, so "null"
    // is number 0 although it stands on the second line, and "eins" is 1.
    g.resources.texts["Languages/0/phrases"] = "\nnull\n\n\neins\nzwei\n\n";
    m.LoadPhrases();
    EXPECT_EQ(m.phrases, (std::vector<std::string>{"null", "eins", "zwei"}));
    EXPECT_EQ(m.phrasesOffset.size(), 3u);
    ASSERT_EQ(m.phrasesAudio.size(), 3u) << "one clip per number, not per line";
    EXPECT_EQ(m.GetPhrase(1), "eins");

    // Line j of a name file is the name in language j, empty lines included.
    g.resources.texts["Languages/0/name"] = "English\n\nInglés\n";
    AddInterfaceOnly(g.resources, 1);
    AddInterfaceOnly(g.resources, 2);
    const struct {
        int src;
        const char* name;
    } cases[] = {{0, "English"}, {1, ""}, {2, "Inglés"}, {5, ""}};
    for (const auto& c : cases) {
        m.gameLangSrc = c.src;
        ::testing::internal::CaptureStderr();  // slot 5 has no interface texts
        m.LoadInterface();
        ::testing::internal::GetCapturedStderr();
        // Stops the test before the list is indexed, since reading position 0 of an empty vector
        // is undefined.
        ASSERT_FALSE(m.phrasesInterface.empty());
        EXPECT_EQ(m.phrasesInterface[0], c.name) << "interface language " << c.src;
    }
}

TEST(LanguageText, PhraseLineGivesWrittenFormAndVoiceLead) {
    // A lead counts when the whole field between the first bar and the next one, or the line's
    // end, is a finite number. That is why "0.5|spare" reads as 0.5 but "0.5abc" gives 0 and not
    // its readable start. The written form is kept in either case.
    const struct {
        const char* line;
        const char* written;
        float lead;
    } cases[] = {
        {"7|0.5", "7", 0.5f},
        {"7", "7", 0.0f},
        {"7|abc", "7", 0.0f},
        {"7|0,5", "7", 0.0f},  // a decimal comma is not read, whatever the device's locale
        {"7|", "7", 0.0f},
        {"7|-0.25", "7", -0.25f},
        {"7|+1.5", "7", 1.5f},
        {"7|2e-1", "7", 0.2f},
        {"7|.5", "7", 0.5f},
        {"7|0.5|spare", "7", 0.5f},
        {"7|0.5abc", "7", 0.0f},
        {"7| 0.5 ", "7", 0.5f},
        {"7|inf", "7", 0.0f},  // would put the gates out of reach
        {"7|nan", "7", 0.0f},
        {"7|1e40", "7", 0.0f},  // beyond a float
        {"siete y medio|1.25", "siete y medio", 1.25f},
        {"|0.5", "", 0.5f},
    };
    LanguageGame g;
    Main& m = g.main();
    for (const auto& c : cases) {
        g.resources.texts["Languages/0/phrases"] = std::string(c.line) + "\n";
        m.LoadPhrases();
        // The line "|0.5" counts as a phrase as well: the line is not empty, only its written form
        // is. A loader that dropped it would shift the later numbers.
        ASSERT_EQ(m.phrases.size(), 1u) << c.line;
        EXPECT_EQ(m.GetPhrase(0), c.written) << c.line;
        EXPECT_FLOAT_EQ(m.GetPhraseOffset(0), c.lead) << c.line;
    }
}

// --- Queries and the voice ---

TEST(LanguageQueries, CodesOfTheSlots) {
    // Slot 4 has no code here, yet the DevicePreset case for "de" still opens with slot 4, so the
    // choice at a first start cannot rest on this query alone. Ids outside the slots, negative
    // ones included, give an empty string.
    const struct {
        int id;
        const char* code;
    } cases[] = {{0, "en"}, {1, "ru"}, {2, "es"}, {3, "fr"}, {4, ""},
                 {5, "uk"}, {6, "pt"}, {7, ""},   {9, ""},   {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Main::GetLanguagePref(c.id), c.code) << c.id;
}

TEST(LanguageQueries, NumbersWithoutAPhraseGetFixedAnswers) {
    LanguageGame g;
    Main& m = g.main();
    ASSERT_EQ(m.phrases.size(), 100u);
    // 100 and up have no phrase; bonus frames carry minus the bonus id.
    for (int id : {100, 101, 999, -1, -205, -312}) {
        // Taken anew for each id and compared after PlayPhrase, so a clip started by mistake is
        // pinned to the id that caused it.
        const int played = g.voice().playCount();
        EXPECT_EQ(m.GetPhrase(id), "") << id;
        EXPECT_FLOAT_EQ(m.GetPhraseLength(id), 1.0f) << id;
        EXPECT_FLOAT_EQ(m.GetPhraseOffset(id), 0.0f) << id;
        m.PlayPhrase(id);
        EXPECT_EQ(g.voice().playCount(), played) << id;
    }
    // The last number that has a phrase, next to 100 in the list above: the limit is tested from
    // both sides.
    EXPECT_EQ(m.GetPhrase(99), "n99");
}

TEST(LanguageQueries, VoiceVolumeScalesTheClip) {
    LanguageGame g;
    Main& m = g.main();
    // The scale is the setting divided by 5, so 3 gives 0.6. Setting 0 still starts the clip, at
    // volume 0, and the play count rises for it as for the others.
    const struct {
        int setting;
        float scale;
    } cases[] = {{0, 0.0f}, {1, 0.2f}, {3, 0.6f}, {5, 1.0f}};
    for (const auto& c : cases) {
        m.gameVoiceVolume = c.setting;
        const int played = g.voice().playCount();
        m.PlayPhrase(42);
        EXPECT_EQ(g.voice().playCount(), played + 1) << "setting " << c.setting;
        EXPECT_NEAR(g.voice().lastVolume(), c.scale, 1e-6f) << "setting " << c.setting;
        EXPECT_EQ(g.voice().lastClip(), m.phrasesAudio[42].get());
    }
}

TEST(LanguageClips, ChangingTheLearnedLanguageReleasesTheOldClips) {
    // Half-second clips in slot 2 against one-second clips in slot 0 let the lengths below tell
    // which language a clip belongs to.
    LanguageGame g([](FakeResources& r) { r.AddLanguage(2, 0.5f); });
    Main& m = g.main();
    ASSERT_EQ(m.gameLangDest, 0);
    // Copying the shared pointers keeps the old Clip objects alive after the switch, so they can
    // still be asked whether they are loaded. It also means that dropping the list is not enough
    // to pass: the sample data must be released while others still hold the clip.
    const std::vector<std::shared_ptr<Clip>> english = m.phrasesAudio;
    ASSERT_EQ(english.size(), 100u);
    // If the clips were not loaded at this point, finding none loaded after the switch would prove
    // nothing.
    for (const auto& clip : english)
        ASSERT_TRUE(clip && clip->loaded());
    const int loadedBefore = g.resources.clipsLoaded;

    // LoadPhrases reads the learned language from this field, so it has to be set before the call.
    m.gameLangDest = 2;
    m.LoadPhrases();

    int stillLoaded = 0;
    for (const auto& clip : english)
        stillLoaded += clip->loaded() ? 1 : 0;
    EXPECT_EQ(stillLoaded, 0) << "the previous language's sample data stays in memory";
    EXPECT_FLOAT_EQ(english[3]->length(), 1.0f) << "a released clip still knows its length";
    EXPECT_EQ(g.resources.clipsLoaded - loadedBefore, 100) << "only the new language is loaded";
    ASSERT_EQ(m.phrasesAudio.size(), 100u);
    for (const auto& clip : m.phrasesAudio) {
        ASSERT_TRUE(clip && clip->loaded());
        EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    }
    EXPECT_FLOAT_EQ(m.GetPhraseLength(7), 0.5f);
}

TEST(LanguageClips, MissingClipIsSilentWithATypicalLengthAndReported) {
    LanguageGame g([](FakeResources& r) { r.clips.erase("Languages/0/7"); });
    Main& m = g.main();
    ::testing::internal::CaptureStderr();
    // Loads once more inside the capture, so that the message about the missing clip ends up in
    // the string checked below.
    m.LoadPhrases();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Languages/0"), std::string::npos) << printed;
    EXPECT_NE(printed.find("7"), std::string::npos) << printed;

    ASSERT_EQ(m.phrases.size(), 100u) << "the number is still shown";
    EXPECT_EQ(m.GetPhrase(7), "n7");
    EXPECT_FLOAT_EQ(m.GetPhraseLength(7), 1.0f);
    const int played = g.voice().playCount();
    m.PlayPhrase(7);
    EXPECT_EQ(g.voice().playCount(), played);
    // The neighbour still plays, so the gap at 7 neither stops the loading nor silences the
    // numbers after it.
    m.PlayPhrase(8);
    EXPECT_EQ(g.voice().playCount(), played + 1);
}

TEST(LanguageClips, LanguageWithoutPhrasesLeavesEmptyLists) {
    LanguageGame g;
    Main& m = g.main();
    // Slot 5 has no files in this game. The session started with the 100 phrases of slot 0, so
    // empty lists show that the old entries are cleared and not left in place.
    m.gameLangDest = 5;
    m.LoadPhrases();
    EXPECT_TRUE(m.phrases.empty());
    EXPECT_TRUE(m.phrasesOffset.empty());
    EXPECT_TRUE(m.phrasesAudio.empty());
    EXPECT_EQ(m.GetPhrase(3), "");
    EXPECT_FLOAT_EQ(m.GetPhraseLength(3), 1.0f);
    EXPECT_FLOAT_EQ(m.GetPhraseOffset(3), 0.0f);
    m.PlayPhrase(3);
    // An absolute count: nothing has played since the session started, the call above included.
    EXPECT_EQ(g.voice().playCount(), 0);
}

// --- Interface texts ---

TEST(LanguageInterface, ShortOrMissingFileStillGivesEveryText) {
    const struct {
        const char* name;
        int src;
        const char* file;  // nullptr: no interface file at all
        const char* at11;  // what position 11 shows
        const char* at48;  // the about screen's credit line
    } cases[] = {
        {"ShortFileTakesTheRestFromTheFallback", 2,
         "es 1\nes 2\nes 3\nes 4\nes 5\nes 6\nes 7\n"
         "es 8\nes 9\nes 10\n",
         "text 11", "text 48"},
        {"MissingFileShowsTheFallback", 3, nullptr, "text 11", "text 48"},
        {"ShortFallbackItselfLeavesBlanks", 0, "only one\n", "", ""},
    };
    // Each case gets a new game, because a file replaced in one case would otherwise still be
    // there in the next.
    for (const auto& c : cases) {
        LanguageGame g;
        Main& m = g.main();
        if (c.file) {
            g.resources.texts["Languages/" + std::to_string(c.src) + "/interface"] = c.file;
        }
        m.gameLangSrc = c.src;
        ::testing::internal::CaptureStderr();
        m.LoadInterface();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // The name and kTexts texts, however short the file was. A caller can thus index any text
        // up to kTexts without a check, and the reads at 11 and 48 below stay in range.
        ASSERT_EQ(m.phrasesInterface.size(), static_cast<std::size_t>(kTexts + 1)) << c.name;
        // Slot 0 is the fallback. A file of ten lines leaves 11 to be filled from it, giving "text
        // 11"; when slot 0 itself has one line, there is nothing to borrow and the position holds
        // an empty string.
        EXPECT_EQ(m.phrasesInterface[11], c.at11) << c.name;
        EXPECT_EQ(m.phrasesInterface[48], c.at48) << c.name;
        EXPECT_NE(printed.find("Languages/" + std::to_string(c.src) + "/interface"),
                  std::string::npos)
            << c.name << ": " << printed;
    }
}

TEST(LanguageInterface, FullFileIsTakenAsItStands) {
    LanguageGame g;
    Main& m = g.main();
    // Two texts more than the screens use. They are kept, not cut off, and a file that is long
    // enough prints nothing.
    g.resources.texts["Languages/0/interface"] = Lines("x", kTexts + 2);
    ::testing::internal::CaptureStderr();
    m.LoadInterface();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(m.phrasesInterface.size(), static_cast<std::size_t>(kTexts + 3));
    EXPECT_EQ(m.phrasesInterface[0], "L0");
    EXPECT_EQ(m.phrasesInterface[1], "x1");
    EXPECT_EQ(m.phrasesInterface[kTexts + 2], "x" + std::to_string(kTexts + 2));
}

// --- Languages at a first start ---

namespace {

struct FirstStartCase {
    const char* name;
    std::vector<int> interfaces;  // slots with interface texts; 0, 2, 3, 4, 6 are learnable
    const char* device;
    int src;  // the interface language the languages screen opens with
};

// GoogleTest finds this function by argument-dependent lookup and uses it to name the case in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const FirstStartCase& c, std::ostream* os) {
    *os << c.name;
}

class DevicePreset : public ::testing::TestWithParam<FirstStartCase> {};

}  // namespace

// The device language names a slot; the languages screen takes a position in the list of
// interface languages, and the two differ as soon as a slot lacks interface texts.
TEST_P(DevicePreset, DeviceLanguagePresetsTheInterfaceLanguage) {
    const FirstStartCase& c = GetParam();
    LanguageGame g([&](FakeResources& r) {
        // Removes the slot 0 that the constructor added, so that the case's own list alone decides
        // which languages exist.
        r.texts.clear();
        r.clips.clear();
        for (int slot : c.interfaces) {
            if (slot == 1 || slot == 5) {
                AddInterfaceOnly(r, slot);
            } else {
                r.AddLanguage(slot);
            }
        }
    });
    // Set after the session is built but before it runs: the device language is needed when the
    // intro ends, so this must come before PastIntro.
    g.session->engine().system.deviceLanguage = c.device;
    ASSERT_TRUE(g.PastIntro());
    Main& m = g.main();
    EXPECT_EQ(m.sMenu->GetLast(), kScreenLanguages);
    EXPECT_EQ(m.gameLangSrc, c.src);
    // The choice has to be in the store as well as in memory. A key that was never written makes
    // the comparison false.
    EXPECT_EQ(g.store.Get("0_src"), c.src);
}

// In {0, 2, 3, 6} Spanish is slot 2 at position 1; using the slot as a position would give slot 3,
// French. For Portuguese, slot 6 would lie beyond the four entries. The Russian case has no slot 1
// to offer and falls to slot 0.
INSTANTIATE_TEST_SUITE_P(
    Language, DevicePreset,
    ::testing::Values(FirstStartCase{"UkrainianAllSeven", {0, 1, 2, 3, 4, 5, 6}, "uk", 5},
                      FirstStartCase{"SpanishWithoutRussian", {0, 2, 3, 6}, "es", 2},
                      FirstStartCase{"PortugueseOfFour", {0, 2, 3, 6}, "pt", 6},
                      FirstStartCase{"FrenchOfTwo", {0, 3}, "fr", 3},
                      FirstStartCase{"GermanInItsOwnSlot", {0, 2, 3, 4, 6}, "de", 4},
                      FirstStartCase{"RussianWithoutRussianTexts", {0, 2, 3}, "ru", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With a single learnable language there is no other one to move the learned language to
// when the interface language is set to it.
TEST(DevicePresetSingleLanguage, KeepsTheOnlyLearnedLanguage) {
    // Slot 0 from the constructor and an interface-only slot 1: two interface languages to choose
    // from, but one to learn.
    LanguageGame g([](FakeResources& r) { AddInterfaceOnly(r, 1); });
    Main& m = g.main();
    g.session->engine().system.deviceLanguage = "en";
    ASSERT_TRUE(g.PastIntro());
    EXPECT_EQ(m.sMenu->GetLast(), kScreenLanguages);
    EXPECT_EQ(m.gameLangSrc, 0);
    EXPECT_EQ(m.gameLangDest, 0);

    // The game starts on position 0, so going to 1 first makes both steps real changes. The step
    // back to 0 is the critical one, as the interface language then equals the learned one.
    for (int position : {1, 0}) {
        m.MenuLanguagesSrc(position);
        EXPECT_EQ(m.gameLangSrc, m.langSrcArray[position]);
        EXPECT_EQ(m.gameLangDest, 0) << "interface position " << position;
        // A key that was never written passes as 0, since an unchanged learned language need not
        // be saved.
        EXPECT_EQ(g.store.Get("0_dest").value_or(0), 0);
        EXPECT_EQ(m.phrases.size(), 100u) << "the learned language still speaks";
    }
}

}  // namespace mv::test
