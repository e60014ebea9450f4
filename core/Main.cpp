// The controller's shell: creation, scene start, the state machine, level start, the play
// loop, pause and finish.
#include "core/Main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "menu/Menu.h"
#include "platform/data/Store.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"
#include "world/Map.h"
#include "world/MyCamera.h"
#include "world/Player.h"

namespace mv {

namespace {

// The scene is ours: a missing node is a programming error, reported as such.
Node& Require(Node* n, const char* path) {
    if (!n) {
        std::fprintf(stderr, "mirvane: scene node \"%s\" is missing\n", path);
        std::abort();
    }
    return *n;
}

template <class T>
T& RequireComponent(Node& n, const char* what) {
    T* c = n.Get<T>();
    if (!c) {
        std::fprintf(stderr, "mirvane: scene node \"%s\" has no %s\n", n.Path().c_str(), what);
        std::abort();
    }
    return *c;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

Main::Main() {
    // Order in which each learned language brings in its numbers, per part.
    const std::vector<int> digits = Range(0, 9);
    const std::vector<int> tens = {30, 40, 50, 60, 70, 80, 90};
    const std::vector<int> english = Concat(Range(10, 20), tens);
    const std::vector<int> spanish = Concat(Range(10, 30), {40, 50, 60, 70, 80, 90});
    const std::vector<int> french =
        Concat(Concat(Range(10, 20), {30, 40, 50, 60, 70}), Concat(Range(71, 79), {80, 90}));
    // Russian and Ukrainian: the tens first, from 10 and the two-and-ten pattern of 20 and 30,
    // with their two exceptions early and apart: 40 (сорок) right after the pattern it
    // breaks, and 90 (девяносто) after 50 begins the five-and-ten one (пятьдесят), with 50
    // between them, so that the two odd words are not learnt side by side; 60 to 80 follow
    // 50's pattern. The teens come last as one block: unit and "on ten" (-надцать,
    // -надцять), heard against the tens they are easily taken for (двенадцать, двадцать).
    const std::vector<int> slavic = Concat({10, 20, 30, 40, 50, 90, 60, 70, 80}, Range(11, 19));
    langIntro = {
        {digits, english},  // 0 English
        {digits, slavic},   // 1 Russian
        {digits, spanish},  // 2 Spanish
        {digits, french},   // 3 French
        {digits, english},  // 4
        {digits, slavic},   // 5 Ukrainian
        {digits, english},  // 6 Portuguese, both variants
    };
    // Gate patterns by digit count: ±1 the next digit, ±2 a decoy; the sign is the lane.
    frameVariants = {
        {},
        {{-1, 2}, {-2, 1}},
        {{-2, 1, -1}, {-1, 2, -1}, {-1, 1, -2}},
        {{-1, 2, -1, 2, -1},
         {-1, 2, -1, 1, -2},
         {-1, 1, -2, 1, -2},
         {-2, 1, -2, 1, -1},
         {-2, 1, -1, 2, -1}},
    };
}

void Main::OnCreate() {
    trMap = &Require(node().Child("Map"), "Main/Map");
    sMap = &RequireComponent<Map>(*trMap, "Map");
    sPlayer = &RequireComponent<Player>(
        Require(node().Find("PlayerBase/Player"), "Main/PlayerBase/Player"), "Player");
    Node& camera = Require(engine().Find("Camera"), "Camera");
    sCamera = &RequireComponent<MyCamera>(camera, "MyCamera");
    asVoice = &RequireComponent<AudioSource>(camera, "AudioSource");
    sMenu = &RequireComponent<Menu>(Require(engine().Find("Canvas/Menu"), "Canvas/Menu"), "Menu");
    tmScore = &RequireComponent<TextLabel>(
        Require(engine().Find("Canvas/Interface/Score"), "Canvas/Interface/Score"), "TextLabel");
    tmPhrase = &RequireComponent<TextLabel>(
        Require(engine().Find("Canvas/Interface/Phrase"), "Canvas/Interface/Phrase"), "TextLabel");
    tmCorrection = &RequireComponent<TextLabel>(
        Require(engine().Find("Canvas/Interface/Correction"), "Canvas/Interface/Correction"),
        "TextLabel");
    tmHint = &RequireComponent<TextLabel>(
        Require(engine().Find("Canvas/Interface/Hint"), "Canvas/Interface/Hint"), "TextLabel");
    bonusId = 0;
    LoadAddresses();
}

void Main::OnStart() {
    langSrcArray.clear();
    langDestArray.clear();
    for (int n = 0; n < static_cast<int>(langIntro.size()); ++n) {
        const std::string dir = "Languages/" + std::to_string(n);
        if (engine().resources().LoadText(dir + "/interface"))
            langSrcArray.push_back(n);
        if (engine().resources().LoadText(dir + "/phrases"))
            langDestArray.push_back(n);
    }
    brazilianOffered_ = engine()
                            .resources()
                            .LoadText("Languages/" + std::to_string(kPortuguese) + "/br/phrases")
                            .has_value();
    gameUser = 0;
    // A new player has not said yet what they learn: no voices are fetched for a guess.
    voicesHeld_ = !engine().store().Get(StoredKey("dest", true)).has_value();
    SavesLoadAll();
    SavesLoadProgress();
    LoadInterface();
    LoadPhrases();
    ScreenInit();
    runPos = sMap->offsetBack;
    TurnTrack();
    state = kStateCreated;
}

void Main::TurnTrack() {
    trMap->localRotation = AngleAxis(runPos * sMap->floorLenghtDegree, Vec3(-1.0f, 0.0f, 0.0f));
}

void Main::OnFrame() {
    // A resize or a turn of the phone: the overlay and the menus follow in this very frame,
    // and whatever runs (a level, a pause, a screen) goes on as it was.
    ScreenFollow();
    VoicesFollow();
    NoteInput();
    if (state == kStatePlaying) {
        // A keyboard player pauses with P, as a touch player taps "II". The back key is not
        // read during play: a phone's back gesture must not stop a run by accident.
        if (engine().input.KeyDown(Key::P)) {
            GamePause(true);
            return;
        }
        if (engine().input.KeyDown(Key::R))
            ReplayPhrase();
        GamePlay();
        return;
    }
    if (state == kStateCreated) {
        state = kStateMenus;
        MenuIntro();
        return;
    }
    // P resumes as it paused: on the pause screen it continues the level.
    if (state == kStatePaused && engine().input.KeyDown(Key::P) &&
        sMenu->GetLast() == kScreenPause) {
        GamePause(false);
        return;
    }
    if (engine().input.KeyDown(Key::Escape))
        Back();
}

bool Main::Back() {
    if (state == kStatePlaying) {
        GamePause(true);
        return true;
    }
    switch (sMenu->GetLast()) {
        case kScreenMain:
            return false;
        case kScreenPlay:
        case kScreenLanguages:
        case kScreenSettings:
        case kScreenAbout:
        case kScreenFinish:
        case kScreenIntro:
            firstLanguages = false;  // the first start's languages screen is left
            voicesHeld_ = false;
            MenuMain();
            break;
        case kScreenProgress:
        case kScreenDrills:
            MenuPlay();
            break;
        case kScreenVoices:  // the level asked for is not started
            afterVoices_ = nullptr;
            sMenu->Close();
            break;
        default:
            break;
    }
    return true;
}

void Main::OnFocus(bool hasFocus) {
    if (!hasFocus)
        GamePause(true);
}

void Main::OnPause(bool pauseStatus) {
    if (pauseStatus)
        GamePause(true);
}

void Main::GameIntroOk() {
    if (gameLangSrc != 0 || gameLangDest != 0) {
        MenuMain();
        return;
    }
    const std::string& lang = engine().system.deviceLanguage;
    int slot = 0;
    if (lang == "ru")
        slot = 1;
    if (lang == "es")
        slot = 2;
    if (lang == "fr")
        slot = 3;
    if (lang == "de")
        slot = 4;
    if (lang == "uk")
        slot = 5;
    if (lang == "pt")
        slot = 6;
    // The languages screen takes a position in the list of interface languages, which is the
    // slot itself only while all seven have interface texts.
    auto it = std::find(langSrcArray.begin(), langSrcArray.end(), slot);
    int position = it == langSrcArray.end() ? 0 : static_cast<int>(it - langSrcArray.begin());
    // The first start: the languages screen offers a way on to the main screen. Both
    // languages still at 0 is what a store without saved languages reads as.
    firstLanguages = true;
    MenuLanguagesSrc(position);
}

// The last input seen names the hint's way of steering: a key of the menus or of steering
// (a keyboard player starts a level with Enter or Space), or a press of the pointer (a finger
// or a mouse, which both drag). A hint on show follows a change.
void Main::NoteInput() {
    const Input& in = engine().input;
    if (in.PointerDown())
        lastInputKeys_ = false;
    for (const Key k :
         {Key::Left, Key::Right, Key::Up, Key::Down, Key::Tab, Key::Enter, Key::Space}) {
        if (in.KeyDown(k))
            lastInputKeys_ = true;
    }
    if (hintShown_ && hintKeys_ != lastInputKeys_)
        SteerHintShow(true);
}

bool Main::FirstLevel() {
    if (practice || gamePart != 0 || gameLevel != 0 || progressAdded != 0)
        return false;
    for (const int d : langDestArray) {
        if (SavesLoad("progress_added_" + std::to_string(d), 0, true) != 0)
            return false;
    }
    return true;
}

void Main::SteerHintShow(bool show) {
    hintShown_ = show;
    hintKeys_ = lastInputKeys_;
    if (!show) {
        tmHint->text.clear();
        return;
    }
    tmHint->text =
        screens::Phrase(*this, hintKeys_ ? screens::kPhraseHintKeys : screens::kPhraseHintDrag);
}

bool Main::PressIsTap() const {
    const Input& in = engine().input;
    // No press under way nor just ended: the tap came some other way.
    if (!in.PointerHeld() && !in.PointerUp())
        return true;
    // The pointer's way from the press in this very frame is not yet known to GamePlay.
    const float moved = glm::length(in.PointerPosition() - in.PointerPressPosition());
    return !pressDragged_ && moved <= playerControlThreshold;
}

void Main::GameLoad() {
    // Before the level adds its first frame to the progress.
    const bool firstLevel = FirstLevel();
    streakAtLevelStart = DaysStreak();
    levelData.framesOk = 0;
    levelData.stepsOk = 0;
    levelData.framesTotal = 0;
    levelData.framesComplete = 0;
    levelData.frameSuccess = true;
    frameRan.clear();

    const int introCount = static_cast<int>(IntroRow().size());
    levelData.master = gameLevel - introCount + (introCount > 0 ? 1 : 0) - 18;
    // A practice round is paced like the free level nearest to the player's own.
    if (practice)
        levelData.master = std::clamp(levelData.master, -18, -1);
    // Every frame of the level may be lost: play never grows the list.
    levelLost.clear();
    levelLost.reserve(static_cast<std::size_t>(LevelSize()));

    asVoice->Stop();
    sMap->Init(std::max(0.0f, (levelData.master + 10) / 9.0f));
    sPlayer->Init();
    playerControl = -1.0f;
    pressDragged_ = false;
    bonusId = 0;
    replayNum = -1;

    // Choose ahead the bonus that falls due in this level, so its look can be prepared.
    const int levelSize = LevelSize();
    const int r = progressAdded % bonusInterval;
    const int toNext = r <= 0 ? r : bonusInterval - r;
    if (toNext < levelSize) {
        bonusId = BonusGenerate();
        if (bonusId >= 1)
            sPlayer->AddMesh(bonusId);
    }

    NewLevel();
    // Add a frame, then look at how far the track reaches: the fixed first frames of an
    // introduction level are always followed by at least one more.
    do {
        if (!AddFrame(-1))
            break;
    } while (frames.back().lpos < sMap->offsetForward);

    playerControlThreshold = SteeringThreshold();

    sMenu->CloseAll();
    InterfaceOpen();
    SteerHintShow(firstLevel);
    if (practice)
        engine().StartTask(*this, PracticeTargetsShow());
    sCamera->Pos(1, false);
    sPlayer->Mode(1, false);
    state = kStatePlaying;
}

float Main::SteeringThreshold() const {
    return static_cast<float>(engine().display.width) * 0.01f *
           std::pow(1.36f, static_cast<float>(11 - gameControlSensitivity));
}

void Main::GamePlay() {
    const Input& in = engine().input;
    const float x = in.PointerPosition().x;
    const int lane = sPlayer->stateMove;
    // A press anywhere steers, on the overlay too: the written number, its speaker and the
    // pause sign act only on a press that stays a tap (PressIsTap), which the UI dispatch
    // hands them on its release, before this step forgets the press.
    if (in.PointerUp()) {
        playerControl = -1.0f;
        pressDragged_ = false;
    } else if (playerControl >= 0.0f) {
        const float d = (x - playerControl) * static_cast<float>(sPlayer->stateMove);
        if (d > 0.0f) {
            playerControl = x;
        } else if (-d > playerControlThreshold) {
            playerControl = x;
            sPlayer->stateMove = -sPlayer->stateMove;
            pressDragged_ = true;
        }
        if (glm::length(in.PointerPosition() - in.PointerPressPosition()) > playerControlThreshold)
            pressDragged_ = true;
    } else if (in.PointerDown()) {
        playerControl = x;
        pressDragged_ = false;
    }
    // On a desktop the arrow keys steer too: each takes its lane.
    if (in.KeyDown(Key::Left)) {
        sPlayer->Move(-1);
    } else if (in.KeyDown(Key::Right)) {
        sPlayer->Move(1);
    }
    // The first lane change has shown how to steer.
    if (hintShown_ && sPlayer->stateMove != lane)
        SteerHintShow(false);

    runPos += playerSpeed * engine().time.deltaTime;
    TurnTrack();

    if (frames.empty()) {
        GameFinish();
        return;
    }

    // The voice of the next frame: the note above Main::AddFrame (core/Frames.cpp).
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].play)
            continue;
        if (runPos >= frames[i].start) {
            frameStruct f = frames[i];
            if (levelData.master <= kLastWrittenStage) {
                engine().StartTask(*this, InterfacePhrase(GetPhrase(f.num), soundDelay));
            }
            PlayPhrase(f.num);
            if (f.num >= 0)
                replayNum = f.num;  // a bonus frame says nothing
            f.play = true;
            if (i + 1 == frames.size())
                f.finish += sMap->floorFinishPad;
            frames[i] = f;
        }
        break;
    }

    const frameStruct& first = frames.front();
    if (runPos >= first.finish) {
        if (first.num >= 0)
            levelData.framesComplete += 1;
        if (!first.targets.empty() && levelData.master >= 0) {
            GameFinish();
            return;
        }
        NumberRecordJudge(first, first.targets.empty() && levelData.frameSuccess);
        frames.erase(frames.begin());
        levelData.frameSuccess = true;
    }
}

void Main::GamePause(bool pause) {
    if (pause && state == kStatePlaying) {
        asVoice->Pause();
        sPlayer->Pause(true);
        MenuPause();
        state = kStatePaused;
    } else if (!pause && state == kStatePaused) {
        asVoice->UnPause();
        sPlayer->Pause(false);
        sMenu->CloseAll();
        playerControl = -1.0f;
        pressDragged_ = false;
        state = kStatePlaying;
    }
}

void Main::GameFinish() {
    // The frame in front counts when its answer is known: all its digits judged, a wrong
    // gate run through (which ends a master level) or the frame passed with digits left.
    // Frames not reached, or under way without a wrong gate, are not counted.
    if ((state == kStatePlaying || state == kStatePaused) && !frames.empty()) {
        const frameStruct& f = frames.front();
        if (f.targets.empty() || !levelData.frameSuccess || runPos >= f.finish)
            NumberRecordJudge(f, f.targets.empty() && levelData.frameSuccess);
    }
    asVoice->Stop();
    if (state == kStatePaused)
        GamePause(false);
    if (hintShown_)
        SteerHintShow(false);
    sMap->Clear();
    InterfaceClose();
    engine().StartTask(*this, StartMenuFinish(1.0f / sCamera->transitionSpeed));
    sCamera->Pos(0, false);
    sPlayer->Mode(0, false);
    state = kStateMenus;
}

Task Main::StartMenuFinish(float t) {
    co_await WaitSeconds{t};
    MenuFinish();
}

}  // namespace mv
