// The learned languages whose words and clips came last, played whole on the shipped data
// folder: each number the voice says is the shipped clip of the written number on screen.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/scene/Engine.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

namespace {

// Plays one whole autopiloted level for each newly added learned language, using the shipped words
// and clips. The test fills a save store, lets a Session reach the main menu, compares the hundred
// loaded phrases and clips with the written numbers, then starts a level and samples it inside the
// RunUntil condition until the finish screen. What was said and what was shown gather in two sets,
// which have to match at the end.
class LearnedLanguage : public ::testing::TestWithParam<ShippedLearned> {};

TEST_P(LearnedLanguage, PlaysALevelSayingTheWrittenNumbers) {
    const ShippedLearned c = GetParam();
    const std::vector<std::string> written = ShippedWrittenNumbers(c.folder);
    ASSERT_EQ(written.size(), 100u);

    ShippedWithAddresses resources;
    MemoryStore store;
    // These keys must be in the store before the Session is built, because the language and level
    // under test come from them; the gameLangDest check below shows that the language was picked
    // up.
    store.Set("0_src", 0);
    store.Set("0_dest", c.dest);
    store.Set("0_pt_variant", c.ptVariant);
    store.Set("0_part_" + std::to_string(c.dest), 1);
    store.Set("0_level_" + std::to_string(c.dest), 20);  // a free level: numbers of 10-99
    SessionDesc d;
    d.seed = 11;
    d.store = &store;
    d.resources = &resources;
    d.pilot = PilotOptions{};
    Session session(d);
    Main& m = session.main();
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() == kScreenMain; }, 61 * 10));
    ASSERT_EQ(m.gameLangDest, c.dest);
    ASSERT_EQ(m.phrases.size(), 100u);
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(m.phrases[k], written[k]) << "number " << k;
        ASSERT_TRUE(m.phrasesAudio[k]) << "number " << k << " has no clip";
        EXPECT_GT(m.phrasesAudio[k]->length(), 0.2f) << "number " << k;
    }

    m.GameLoad();
    AudioSource& voice = *m.asVoice;
    int plays = voice.playCount();
    std::set<int> said;
    std::set<std::string> shown;
    ASSERT_TRUE(session.RunUntil(
        [&] {
            // A changed play count marks a new clip even when the same number is said twice
            // running. The clip's pointer is then looked up among the loaded clips to get the
            // number back.
            if (voice.playCount() != plays) {
                plays = voice.playCount();
                for (int k = 0; k < 100; ++k) {
                    if (m.phrasesAudio[k].get() == voice.lastClip())
                        said.insert(k);
                }
            }
            if (!m.tmPhrase->text.empty())
                shown.insert(m.tmPhrase->text);
            return m.state == kStateMenus && m.sMenu->GetLast() == kScreenFinish;
        },
        61 * 300));
    EXPECT_GE(said.size(), 5u) << "a level says numbers";
    // The screen writes the numbers the voice says, and nothing else.
    std::set<std::string> saidWritten;
    for (int k : said)
        saidWritten.insert(written[k]);
    EXPECT_EQ(shown, saidWritten);
    EXPECT_EQ(m.levelData.framesOk, m.levelData.framesComplete) << "the pilot reads them all";
}

INSTANTIATE_TEST_SUITE_P(Shipped, LearnedLanguage, ::testing::ValuesIn(kNewLearned),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace mv::test
