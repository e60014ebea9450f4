// Language texts. One input stands for the interface, phrases and name files of language 1
// at once; language 0 keeps the shipped English texts, as the fallback the game reads when
// a file is short. The game loads them as it does at start, then every query the screens
// and the play loop make, and every text is measured as a label would be.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "app/Runner.h"
#include "core/Main.h"
#include "core/TextLines.h"
#include "fuzz/FuzzTargets.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "tests/support/FakeResources.h"

namespace mv::fuzz {

namespace {

// The highest interface position the screens address.
constexpr std::size_t kInterfaceTexts = screens::kPhraseLast;

// One headless game for the whole run: building the scene for every input would cost far
// more than what is fuzzed.
struct TextGame {
    TextGame() {
        FolderResources shipped(MIRVANE_SOURCE_DIR "/assets");
        for (const char* file : {"interface", "phrases", "name"}) {
            const std::string path = std::string("Languages/0/") + file;
            resources.texts[path] = shipped.LoadText(path).value_or("");
        }
        SessionDesc d;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
    }
    MemoryStore store;
    test::FakeResources resources;
    std::unique_ptr<Session> session;
};

void CheckMeasure(const TextMetrics& metrics, std::string_view text) {
    const Vec2 size = metrics.Measure(text, 40.0f);
    Expect(std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 0.0f && size.y >= 0.0f,
           "a text measures as negative or not finite");
}

}  // namespace

void Text(std::string_view bytes) {
    static TextGame game;
    const std::string text(bytes);
    for (const char* file : {"interface", "phrases", "name"})
        game.resources.texts[std::string("Languages/1/") + file] = text;

    const std::vector<std::string> lines = SplitLines(bytes);
    Expect(!lines.empty(), "no lines, not even an empty one");
    for (const std::string& line : lines) {
        Expect(line.find_first_of("\r\n") == std::string::npos, "a line keeps a line break");
        const PhraseLine phrase = ParsePhraseLine(line);
        Expect(phrase.lead >= kMinPhraseLead && phrase.lead <= kMaxPhraseLead,
               "a voice lead beyond its bounds");
        Expect(line.compare(0, phrase.written.size(), phrase.written) == 0 &&
                   phrase.written.find('|') == std::string::npos,
               "the written form is not the line up to its first '|'");
    }

    // What a font must draw: each character once, in order, none that is never drawn.
    const std::u32string mustDraw = InterfaceCodePoints(game.resources);
    for (std::size_t k = 0; k < mustDraw.size(); ++k) {
        Expect(k == 0 || mustDraw[k - 1] < mustDraw[k], "characters to draw out of order");
        Expect(mustDraw[k] >= 0x20 && mustDraw[k] != 0x7F && mustDraw[k] != 0xFEFF &&
                   mustDraw[k] != 0xFFFD && mustDraw[k] <= 0x10FFFF,
               "a character to draw that is never drawn");
    }

    Main& m = game.session->main();
    m.gameLangSrc = 1;
    m.gameLangDest = 1;
    m.LoadInterface();
    Expect(m.phrasesInterface.size() >= kInterfaceTexts + 1,
           "fewer interface texts than the screens address");
    m.LoadPhrases();
    Expect(m.phrases.size() == m.phrasesOffset.size() && m.phrases.size() == m.phrasesAudio.size(),
           "written numbers, leads and clips out of step");

    const TextMetrics& metrics = game.session->engine().textMetrics();
    for (const std::string& t : m.phrasesInterface)
        CheckMeasure(metrics, t);
    for (int id = -1; id <= 100; ++id) {
        CheckMeasure(metrics, m.GetPhrase(id));
        const float length = m.GetPhraseLength(id);
        Expect(std::isfinite(length) && length > 0.0f, "a phrase lasts no time or forever");
        const float lead = m.GetPhraseOffset(id);
        Expect(lead >= kMinPhraseLead && lead <= kMaxPhraseLead, "a voice lead beyond its bounds");
    }
}

}  // namespace mv::fuzz
