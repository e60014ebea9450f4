// Interface texts, written numbers and voice clips of the chosen languages.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "core/Main.h"
#include "core/TextLines.h"
#include "platform/base/Utf8.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"

namespace mv {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (char ch : text) {
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            lines.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(ch);
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

namespace {

// 0 for anything that does not read as a finite number.
float ParseLead(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return 0.0f;
    float value = 0.0f;
    if (!ParseFloat(s, value))
        return 0.0f;
    // "inf" and "nan" parse too, but would push the frame's gates out of reach.
    if (!std::isfinite(value))
        return 0.0f;
    return value;
}

}  // namespace

PhraseLine ParsePhraseLine(std::string_view line) {
    PhraseLine out;
    const std::size_t bar = line.find('|');
    out.written = std::string(line.substr(0, bar));
    if (bar != std::string_view::npos) {
        std::string_view field = line.substr(bar + 1);
        field = field.substr(0, field.find('|'));
        out.lead = std::clamp(ParseLead(field), kMinPhraseLead, kMaxPhraseLead);
    }
    return out;
}

namespace {

std::string LanguageDir(int n) {
    return "Languages/" + std::to_string(n);
}

// The highest phrase position the screens address; a shorter list would make them read
// past its end.
constexpr std::size_t kInterfaceTexts = screens::kPhraseLast;
constexpr int kFallbackLanguage = 0;
// The numbers a language writes and speaks.
constexpr std::size_t kNumbers = 100;
// Shipped clips last 0.2 to 1.6 s, the slow voice's up to 2.3 s.
constexpr float kTypicalPhraseSeconds = 1.0f;
constexpr float kMaxPhraseSeconds = 5.0f;

// Characters that are drawn, as opposed to controls and the marks that only steer text. A
// soft hyphen is drawn as "-", and only where a line breaks at it.
bool Drawn(char32_t c) {
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xAD && !(c >= 0x200B && c <= 0x200F) &&
           !(c >= 0x2028 && c <= 0x202E) && !(c >= 0x2060 && c <= 0x206F) && c != 0xFEFF &&
           c != kReplacementCharacter;
}

void AppendInterfaceTexts(std::vector<std::string>& out, std::string_view text) {
    for (std::string& line : SplitLines(text)) {
        if (!line.empty())
            out.push_back(std::move(line));
    }
}

}  // namespace

std::u32string InterfaceCodePoints(Resources& resources) {
    std::u32string all;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        all.push_back(c);
    all.push_back(kScoreStar);
    all.push_back(kCorrectionDot);
    // The slots' folders, and the variants' words under them.
    std::vector<std::string> files;
    for (int n = 0; n < kLanguageSlots; ++n) {
        for (const char* file : {"/interface", "/phrases", "/name"})
            files.push_back(LanguageDir(n) + file);
    }
    files.push_back(LanguageDir(Main::kPortuguese) + "/br/phrases");
    for (const std::string& path : files) {
        const std::optional<std::string> text = resources.LoadText(path);
        if (!text)
            continue;
        for (std::size_t i = 0; i < text->size();) {
            const char32_t c = NextCodePoint(*text, i);
            if (Drawn(c))
                all.push_back(c);
        }
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void Main::LoadInterface() {
    phrasesInterface.clear();
    std::vector<std::string> names;
    if (auto text = engine().resources().LoadText(LanguageDir(gameLangDest) + "/name")) {
        names = SplitLines(*text);
    }
    phrasesInterface.push_back(gameLangSrc >= 0 && gameLangSrc < static_cast<int>(names.size())
                                   ? names[gameLangSrc]
                                   : std::string());
    const std::string path = LanguageDir(gameLangSrc) + "/interface";
    if (auto text = engine().resources().LoadText(path)) {
        AppendInterfaceTexts(phrasesInterface, *text);
    }
    const std::size_t own = phrasesInterface.size() - 1;
    if (own >= kInterfaceTexts)
        return;

    // A damaged or missing file must not leave buttons without a text: the missing
    // positions are filled from the fallback language, or left blank when even that lacks.
    std::vector<std::string> fallback{std::string()};
    if (gameLangSrc != kFallbackLanguage) {
        if (auto text =
                engine().resources().LoadText(LanguageDir(kFallbackLanguage) + "/interface")) {
            AppendInterfaceTexts(fallback, *text);
        }
    }
    for (std::size_t k = phrasesInterface.size(); k <= kInterfaceTexts; ++k) {
        phrasesInterface.push_back(k < fallback.size() ? fallback[k] : std::string());
    }
    std::fprintf(stderr, "mirvane: %s has %zu of the %zu interface texts; the rest are %s\n",
                 path.c_str(), own, kInterfaceTexts,
                 fallback.size() > own + 1 ? "shown in the fallback language" : "left blank");
}

// The answer cues, once: they belong to no language. Decoded now, as they are tiny, so that
// the first one played costs the frame nothing. A missing or damaged file leaves its cue
// silent (a clip that is not usable is not played).
void Main::LoadCues() {
    if (cuesLoaded_)
        return;
    cuesLoaded_ = true;
    for (auto [clip, path] :
         {std::pair{&cueWon, "Sounds/won"}, std::pair{&cueLost, "Sounds/lost"}}) {
        *clip = engine().resources().LoadClip(path);
        if (*clip)
            (*clip)->Warm();
        if (!*clip || !(*clip)->usable())
            std::fprintf(stderr, "mirvane: the answer cue %s cannot be played; it is silent\n",
                         path);
    }
}

int Main::PtVariantDefault() const {
    const System& system = engine().system;
    return system.deviceLanguage == "pt" && system.deviceRegion == "BR" ? 1 : 0;
}

bool Main::BrazilianPortuguese() const {
    return gameLangDest == kPortuguese && gamePtVariant == 1 && brazilianOffered_;
}

std::string Main::WordsFolder() const {
    if (BrazilianPortuguese())
        return LanguageDir(kPortuguese) + "/br";
    return LanguageDir(gameLangDest);
}

std::string Main::VoiceFolder() const {
    std::string words = WordsFolder();
    if (gameVoiceSpeed == kVoiceSlow && words != noSlowVoice_)
        return words + "/slow";
    return words;
}

void Main::LoadPhrases() {
    phrases.clear();
    phrasesOffset.clear();
    std::size_t extra = 0;
    if (auto text = engine().resources().LoadText(WordsFolder() + "/phrases")) {
        for (const std::string& line : SplitLines(*text)) {
            if (line.empty())
                continue;
            // Only 0..99 are ever shown or spoken; a clip looked for per extra line would
            // hold the start for seconds on a long file.
            if (phrases.size() == kNumbers) {
                ++extra;
                continue;
            }
            PhraseLine parsed = ParsePhraseLine(line);
            phrases.push_back(std::move(parsed.written));
            phrasesOffset.push_back(parsed.lead);
        }
    }
    if (extra > 0) {
        std::fprintf(stderr,
                     "mirvane: %s/phrases writes %zu lines after the 100 numbers; they are "
                     "ignored\n",
                     WordsFolder().c_str(), extra);
    }
    if (phrases.size() < kNumbers) {
        std::fprintf(stderr,
                     "mirvane: %s/phrases writes %zu of the 100 numbers; the others are "
                     "neither shown nor spoken\n",
                     WordsFolder().c_str(), phrases.size());
    }
    // Only the learned language's clips stay in memory.
    for (auto& clip : phrasesAudio) {
        if (clip)
            clip->Release();
    }
    phrasesAudio.clear();
    LoadCues();
    // Clips that come on demand and are not in yet: none is looked for now, VoicesFollow
    // loads them all again once they are.
    voicesPending_ = !VoicesAskable() || !engine().resources().Fetch(VoiceFolder()).ready;
    if (voicesPending_)
        return;
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        phrasesAudio.push_back(
            engine().resources().LoadClip(VoiceFolder() + "/" + std::to_string(k)));
    }
    // A language without a slow voice is heard at its normal speed: loaded again, from the
    // normal voice's folder.
    if (VoiceFolder() != WordsFolder() && !phrases.empty() &&
        std::none_of(phrasesAudio.begin(), phrasesAudio.end(), [](const auto& c) { return !!c; })) {
        noSlowVoice_ = WordsFolder();
        std::fprintf(stderr, "mirvane: %s has no slow voice; the normal one is heard\n",
                     WordsFolder().c_str());
        LoadPhrases();
        return;
    }
    // Clips may come undecoded; the sound device decodes them now or away from the frame. A
    // clip whose bytes turn out damaged is counted here only when it was decoded now; later,
    // it is named on a line of its own when it is decoded.
    const bool decoded = engine().audio().Prepare(phrasesAudio);
    int missing = 0;
    int firstMissing = -1;
    for (std::size_t k = 0; k < phrasesAudio.size(); ++k) {
        const std::shared_ptr<Clip>& clip = phrasesAudio[k];
        if (!clip || (decoded && !clip->usable())) {
            if (missing++ == 0)
                firstMissing = static_cast<int>(k);
        }
    }
    if (missing > 0) {
        std::fprintf(stderr,
                     "mirvane: %s has no voice clip for %d of its %zu numbers (first: %d); "
                     "they are shown but not spoken\n",
                     VoiceFolder().c_str(), missing, phrases.size(), firstMissing);
    }
}

std::string Main::GetPhrase(int id) const {
    if (id >= 100 || id < 0 || id >= static_cast<int>(phrases.size()))
        return std::string();
    return phrases[id];
}

// Voice timing as a whole: the note above Main::AddFrame (core/Frames.cpp).
float Main::GetPhraseLength(int id) const {
    // A number without a clip is given the length of a typical one.
    if (id >= 100 || id < 0 || id >= static_cast<int>(phrasesAudio.size()) || !phrasesAudio[id]) {
        return kTypicalPhraseSeconds;
    }
    // The run-up of the first gate grows with the clip: a clip of minutes, or one whose length
    // is not a number, would put the gate out of reach. A clip that did not decode has none.
    // Asked before its warm-up reached it, the clip decodes here: this one clip, not the rest.
    const float length = phrasesAudio[id]->length();
    if (!(length > 0.0f))
        return kTypicalPhraseSeconds;
    return std::min(length, kMaxPhraseSeconds);
}

float Main::GetPhraseOffset(int id) const {
    if (id >= 100 || id < 0 || id >= static_cast<int>(phrasesOffset.size()))
        return 0.0f;
    return phrasesOffset[id];
}

void Main::PlayPhrase(int id) {
    if (id >= 100 || id < 0 || id >= static_cast<int>(phrasesAudio.size()))
        return;
    asVoice->PlayOneShot(phrasesAudio[id], static_cast<float>(gameVoiceVolume) * 0.2f);
}

void Main::ReplayPhrase() {
    if (state != kStatePlaying || replayNum < 0)
        return;
    // Said again from its start, not on top of itself.
    asVoice->Stop();
    PlayPhrase(replayNum);
}

std::string Main::GetLanguagePref(int id) {
    switch (id) {
        case 0:
            return "en";
        case 1:
            return "ru";
        case 2:
            return "es";
        case 3:
            return "fr";
        case 5:
            return "uk";
        case 6:
            return "pt";
        default:
            return std::string();
    }
}

}  // namespace mv
