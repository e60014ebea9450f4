// The settings screen and its setters: each choice takes effect and is saved at once, and
// the screen says so when the store cannot save.
#include <string>
#include <vector>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

void Main::MenuSettings() {
    using namespace screens;
    sMenu->Close();
    // The sensitivity runs 0 to 10: words at the two ends, digits between.
    std::vector<std::string> control{Phrase(*this, kPhraseMinimum)};
    for (int n = 1; n <= 9; ++n)
        control.push_back(std::to_string(n));
    control.push_back(Phrase(*this, kPhraseMaximum));

    // A form: each setting's name, then its chooser, on one line where the screen is wide
    // enough for all of them, else one under the other.
    const Vec2 below(0.0f, 0.3f);
    const Vec2 section(0.0f, 1.2f);
    auto row = [](std::string name, Vec2 gap, menuItem chooser) {
        menuItem label = TextItem(kPlaceFormLabel, kStyleText, std::move(name), gap);
        chooser.col = kPlaceFormValue;
        return std::vector<menuItem>{std::move(label), std::move(chooser)};
    };
    MenuList list = MakeMenuList();
    auto add = [&](std::vector<menuItem> items) {
        list->insert(list->end(), items.begin(), items.end());
    };
    add(row(
        Phrase(*this, kPhraseLevelLength), Vec2(0.0f, 0.4f),
        PhraseChooser(kStyleChooser, {kPhraseLengthShort, kPhraseLengthMedium, kPhraseLengthLong},
                      gameLevelSize, below, [this](int v) { MenuSettingsSize(v); })));
    add(row(Phrase(*this, kPhraseVoiceVolume), section,
            PhraseChooser(kStyleChooser,
                          {kPhraseVolumeOff, kPhraseVolumeVeryQuiet, kPhraseVolumeQuiet,
                           kPhraseVolumeMedium, kPhraseVolumeLoud, kPhraseMaximum},
                          gameVoiceVolume, below, [this](int v) { MenuSettingsVoice(v); })));
    add(row(Phrase(*this, kPhraseSteeringSensitivity), section,
            NameChooser(kStyleChooser, std::move(control), gameControlSensitivity, below,
                        [this](int v) { MenuSettingsControl(v); })));
    add(row(Phrase(*this, kPhraseGraphics), section,
            PhraseChooser(kStyleChooser,
                          {kPhraseGraphicsLow, kPhraseGraphicsMedium, kPhraseGraphicsHigh,
                           kPhraseGraphicsVeryHigh},
                          gameGraphics, below, [this](int v) { MenuSettingsGraphics(v); })));
    add(row(Phrase(*this, kPhraseFrameRate), section,
            PhraseChooser(kStyleChooser, {kPhraseFps30, kPhraseFps60}, gameFPS, below,
                          [this](int v) { MenuSettingsFPS(v); })));
    // Last, so that the rows above keep their places.
    add(row(Phrase(*this, kPhraseAnswerSounds), section,
            PhraseChooser(kStyleChooser, {kPhraseVolumeOff, kPhraseOn}, gameCues, below,
                          [this](int v) { MenuSettingsCues(v); })));
    add(row(Phrase(*this, kPhraseVoiceSpeed), section,
            PhraseChooser(kStyleChooser, {kPhraseSpeedNormal, kPhraseSpeedSlow}, gameVoiceSpeed,
                          below, [this](int v) { MenuSettingsSpeed(v); })));
    // Said where the player chooses settings: a choice made now lasts only until the game ends.
    if (!engine().store().Saving()) {
        list->front().padding = Vec2(0.0f, 0.8f);
        list->insert(list->begin(), TextItem(kPlaceCentre, kStyleText,
                                             Phrase(*this, kPhraseNotSaved), Vec2(0.0f, 0.4f)));
    }
    sMenu->Open(kScreenSettings, kStyleFormLayer, kStyleScreenHead, kStyleFormItems,
                BackHead(*this, Phrase(*this, kPhraseSettings)), list);
}

void Main::MenuSettingsSize(int val) {
    gameLevelSize = val;
    SavesSave("size", gameLevelSize, true);
}

void Main::MenuSettingsVoice(int val) {
    gameVoiceVolume = val;
    SavesSave("voice", gameVoiceVolume, true);
}

// The short sounds of a won and a lost frame, at the voice volume.
void Main::MenuSettingsCues(int val) {
    gameCues = val;
    SavesSave("cues", gameCues, true);
}

// The clips of the other speed are loaded now; where they come on demand, a level asked for
// before they are in waits for them.
void Main::MenuSettingsSpeed(int val) {
    gameVoiceSpeed = val;
    SavesSave("voice_speed", gameVoiceSpeed, true);
    LoadPhrases();
}

void Main::MenuSettingsControl(int val) {
    gameControlSensitivity = val;
    SavesSave("control", gameControlSensitivity, true);
}

void Main::MenuSettingsGraphics(int val) {
    gameGraphics = val;
    SavesSave("video", gameGraphics, true);
    ScreenInit();
}

void Main::MenuSettingsFPS(int val) {
    gameFPS = val;
    SavesSave("fps", gameFPS, true);
    ScreenInit();
}

}  // namespace mv
