// The game's controller: state machine and play loop, levels and numbers, frames and gates,
// judging, language material, saved settings, the play overlay, the mesh builders and the
// screens. One component on the scene node "Main".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DayRecord.h"
#include "core/Drills.h"
#include "core/NumberRecord.h"
#include "core/Practice.h"
#include "core/Records.h"
#include "menu/MenuHost.h"
#include "mesh/MeshBuilder.h"
#include "mesh/MeshStruct.h"
#include "platform/base/Task.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Mesh.h"
#include "platform/scene/Node.h"
#include "platform/ui/Ui.h"

namespace mv {

class Map;
class Player;
class MyCamera;
class Menu;

// State codes.
inline constexpr int kStateCreated = 0;
inline constexpr int kStateMenus = 90;
inline constexpr int kStatePlaying = 100;
inline constexpr int kStatePaused = 110;

// Screen ids: a menu layer is named by its screen.
inline constexpr int kScreenMain = 100;
inline constexpr int kScreenPlay = 110;
inline constexpr int kScreenLanguages = 120;
inline constexpr int kScreenSettings = 130;
inline constexpr int kScreenAbout = 140;
inline constexpr int kScreenFinish = 150;
inline constexpr int kScreenPause = 160;
inline constexpr int kScreenIntro = 170;
inline constexpr int kScreenMessage = 180;
inline constexpr int kScreenProgress = 190;
// Waiting for the learned language's voices before a level (MenuVoices).
inline constexpr int kScreenVoices = 200;
// The drill chooser (MenuDrills).
inline constexpr int kScreenDrills = 210;

// The game's controller; it is also the menu engine's host.
class Main : public Component, public MenuHost {
public:
    Main();

    // Engine hooks.
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnFocus(bool hasFocus) override;
    void OnPause(bool pauseStatus) override;

    // --- Game states and main loop ---
    void GameIntroOk() override;
    void GameLoad();
    void GamePlay();
    void GamePause(bool pause);
    // The back key of the menus (Escape) and the browser's Back: during a level it pauses,
    // on a screen it goes back one. False only on the main screen, where going back leaves
    // the game; the pause screen and a message keep their place and still count as taken.
    bool Back();
    void GameFinish();
    Task StartMenuFinish(float t);

    // --- Levels and number choice ---
    void NewLevel();
    int NewNumber();
    // Frames with a number in the current level: the size setting, or 50 + 10 x master.
    int LevelSize() const;

    // --- Frames and gate layout ---
    bool AddFrame(int num);
    void NewFrame(int num, bool pure);
    void AddFrameBonus();
    int BonusGenerate();

    // --- Check points and scoring ---
    void OnCheckPoint(Node& obj);
    void InterfaceScores(int num);

    // --- Language resources and voice ---
    void LoadInterface();
    void LoadPhrases();
    std::string GetPhrase(int id) const;
    float GetPhraseLength(int id) const;
    float GetPhraseOffset(int id) const;
    void PlayPhrase(int id);
    static std::string GetLanguagePref(int id);

    // --- Saved settings and progress ---
    int SavesLoad(std::string_view key, int def, bool personal);
    // A personal value that must lie in lo..hi; anything else, or nothing, reads as `def`.
    int SavesLoadInRange(std::string_view key, int def, int lo, int hi);
    void SavesSave(std::string_view key, int val, bool personal);
    // Adds `delta` to the personal counter `key`, which this run holds as `known`, and gives
    // the stored sum: another game on the same store may add to it too. A stored value or a
    // sum outside 0..hi (one that read back as the default) is replaced by known + delta, as
    // a plain save would have written.
    int SavesAdd(std::string_view key, int known, int delta, int hi);
    // Keeps the larger of the personal value `key` and `value` (which lies in 0..hi) and gives
    // it: another game on the same store may have gone further. A stored value outside
    // 0..hi is replaced by `value`.
    int SavesRaise(std::string_view key, int value, int hi);
    static constexpr int kSavedCountMax = 1 << 30;  // the top of a count read back
    static constexpr int kSavedMasterMax = 999;     // the most master levels unlocked
    void SavesLoadAll();
    void SavesLoadProgress();

    // --- What the menu engine asks of its host ---
    float BaseUnit() const override { return baseUnit; }
    const std::vector<std::string>& InterfacePhrases() const override { return phrasesInterface; }
    bool Playing() const override { return state == kStatePlaying; }

    // --- Play overlay and screen set-up ---
    void ScreenInit();
    void ScreenScale() override;
    void InterfaceOpen();
    // Places the overlay's elements for the screen as it is now, inside its safe area; open
    // or not, mid-level or not, it changes nothing else.
    void InterfaceLayout();
    // Lays out the overlay and the open menu layers again when the screen has changed shape
    // (a resize, a turn of the phone, a new safe area) since they were last laid out.
    void ScreenFollow();
    void InterfaceClose();
    void InterfacePhrase(const std::string& txt);
    Task InterfacePhrase(std::string txt, float delay);
    Task GoInterfaceMove(bool open);

    // --- Mesh builders (mesh/MeshBuilder.h), in this controller's working buffer ---
    std::shared_ptr<Mesh> CreateMeshQuad(Vec3 right, Vec3 up, Color col) {
        return mv::CreateMeshQuad(mesh, right, up, col);
    }
    std::shared_ptr<Mesh> CreateMeshCube(Vec3 right, Vec3 up, float depthHalf, Color col,
                                         int type) {
        return mv::CreateMeshCube(mesh, right, up, depthHalf, col, type);
    }
    std::shared_ptr<Mesh> CreateMeshArc(Vec3 right, float elemHalf, float radius, float lenght,
                                        Color col, int fill) {
        return mv::CreateMeshArc(mesh, right, elemHalf, radius, lenght, col, fill);
    }
    void MeshAddQuad(const Vec3 (&points)[4], Color col) { mv::MeshAddQuad(mesh, points, col); }
    void MeshAddQuadArc(const Vec3 (&points)[4], Color col, int qnum, int qmax) {
        mv::MeshAddQuadArc(mesh, points, col, qnum, qmax);
    }
    void MeshSetColor(Mesh& m, Color col) { mv::MeshSetColor(m, col); }
    void MeshSetColor(Mesh& m, const std::vector<Color>& colors) { mv::MeshSetColor(m, colors); }
    static Color HexToColor(std::string_view hex) { return mv::HexToColor(hex); }

    // --- Screens ---
    void MenuIntro();
    void MenuMain();
    void MenuPlay();
    void MenuPlayPart(int val);
    void MenuPlayLevel(int val);
    // The progress picture: the learned language's numbers 0 to 99 as a grid that shows how
    // often each was answered right; a tap on a number says it.
    void MenuProgress();
    void MenuProgressHear(int num);
    void MenuLanguages();
    void MenuLanguagesSrc(int val);
    void MenuLanguagesDest(int val);
    void MenuLanguagesVariant(int val);
    void MenuSettings();
    void MenuSettingsSize(int val);
    void MenuSettingsVoice(int val);
    void MenuSettingsControl(int val);
    void MenuSettingsGraphics(int val);
    void MenuSettingsFPS(int val);
    void MenuSettingsCues(int val);
    // The voice's speed: the normal clips or the slow ones; loads the clips again.
    void MenuSettingsSpeed(int val);
    void MenuAbout();
    void MenuEmail();
    void MenuHome();
    void MenuPrivacy();
    void MenuApp(int id);
    void MenuAppMarket(int id);
    void MenuReview();
    void MenuPause();
    void MenuFinish();
    void MenuFinishNext();
    // A tap (or Enter) on a row of the finish screen's review says its number.
    void MenuFinishHear(int num);
    Task StartMenuMessage(int n);
    void MenuMessage();
    // The outside addresses from the build's settings (config.ini); empty ones open nothing.
    void LoadAddresses();

    // Fields, in the order the controller declares them.
    Map* sMap = nullptr;
    Player* sPlayer = nullptr;
    MyCamera* sCamera = nullptr;
    AudioSource* asVoice = nullptr;
    Node* trMap = nullptr;
    Menu* sMenu = nullptr;
    TextLabel* tmScore = nullptr;
    TextLabel* tmPhrase = nullptr;
    TextLabel* tmCorrection = nullptr;  // the correction of a lost number (core/Correction.cpp)
    std::shared_ptr<Picture> iconDown, iconBack, iconStar, iconLogo;
    std::shared_ptr<Picture> logoTembrel, logoCaspiro, logoTembrelMulti;
    std::string siteUrl, privacyUrl, contactEmail;
    // The web site's root (no trailing '/') and the store identifiers by app id 1 to 4.
    std::string siteRoot;
    std::array<std::string, 5> appStoreIds;
    std::vector<std::vector<std::vector<int>>> langIntro;
    std::vector<std::vector<std::vector<int>>> frameVariants;
    std::vector<int> gameLevelSizeArray{10, 20, 50};
    std::vector<int> gameFPSArray{31, 61};
    float playerSpeedBase = 3.0f;
    float decalThreshold = 0.01f;
    float gateGap = 3.0f;
    int bonusInterval = 100;
    float soundDelay = 0.1f;  // voice timing: the note above Main::AddFrame (core/Frames.cpp)
    int state = kStateCreated;
    meshStruct mesh;
    std::vector<std::string> phrases;
    std::vector<std::string> phrasesInterface;
    std::vector<std::shared_ptr<Clip>> phrasesAudio;
    std::vector<float> phrasesOffset;
    std::vector<frameStruct> frames;
    int gameUser = 0;
    int gamePart = 0;
    int gameLevel = 0;
    int gameLangSrc = 0;
    int gameLangDest = 0;
    // Portuguese, slot 6, as Portugal (0) or Brazil (1) writes and says it: the words' folder
    // "Languages/6" or "Languages/6/br". Its record, levels and every other key stay slot 6's.
    // Saved as "pt_variant"; a store without it reads as the device's (Brazil's on a pt-BR
    // device, Portugal's elsewhere).
    static constexpr int kPortuguese = 6;
    int gamePtVariant = 0;
    int gameLevelSize = 1;
    int gameControlSensitivity = 5;
    int gameVoiceVolume = 5;
    int gameGraphics = 1;
    int gameFPS = 1;
    float playerControl = 0.0f;
    float baseUnit = 0.0f;
    // The least base unit in CSS pixels (Display::pixelsPerCss): ScreenScale in Interface.cpp.
    static constexpr float kMinUnitCss = 24.0f;
    float runPos = 0.0f;
    int progressAdded = 0;
    int progressMaster = 0;
    int bonusId = 0;
    float playerControlThreshold = 0.0f;
    // How far a drag goes before it changes lane: a share of the screen's width, by the
    // sensitivity setting. Set at each level start and after a resize or a turn.
    float SteeringThreshold() const;
    std::vector<int> langSrcArray;
    std::vector<int> langDestArray;
    float playerSpeed = 0.0f;
    levelStruct levelData;
    int finishStars = 0;  // stars of the level the finish screen shows last

    // --- The record of every number of the learned language (core/NumberRecord.h) ---
    // Read with the language's progress; each number frame counts in and is written to the
    // store when it is judged; the finish writes whatever is left.
    NumberRecords numberRecords;
    NumberRecordWriter numberRecordWriter;
    // The digits the runner ran through in the frame in front, in order.
    DigitList frameRan;
    void NumberRecordLoad();
    void NumberRecordSave();
    // Writes what the record holds of `number` that the store does not have yet.
    void NumberRecordSaveNumber(int number);
    // Counts the frame `f` into the record, answered right or not, and writes it; a lost one
    // goes to levelLost. Starts the next frame's digits afresh. Bonus frames and frames whose
    // voice never started do not count.
    void NumberRecordJudge(const frameStruct& f, bool right);
    // --- The days played and the streak (core/DayRecord.h) ---
    // Each judged number frame counts into its day, in the writes of NumberRecordJudge.
    DayRecordWriter dayRecordWriter;
    // Today on the device's clock (System::today), as a day number.
    int Today();
    // Counts a judged number frame into today, in the record's language.
    void DaysCount(bool right);
    // Days played in a row up to today (PlayStreak).
    int DaysStreak();
    // The learned language's last kChartDays days, today last (LastDays).
    std::array<DayCounts, kChartDays> DaysLast();
    // The streak as the level being played started, so that its finish can tell when it
    // grew; -1 before any level.
    int streakAtLevelStart = -1;
    // The number frames lost in the level being played, in the order they were judged;
    // emptied at each level start, with room for the whole level so that play never grows it.
    std::vector<LostFrame> levelLost;

    // --- Teaching from each answer (core/Correction.cpp) ---
    // Called once a number frame is judged, after it is behind the runner: a lost one shows
    // its number and written form in the written number's place and is said again when that
    // fits before the next voice; either plays its cue. Changes nothing of the judging.
    void CorrectionOnFrame(int number, bool right);
    // At the finish: says the lost numbers that could not be said during play.
    void CorrectionAtFinish();
    // The cues of a won and a lost frame, at the voice volume; off when gameCues is 0.
    AudioSource* asCue = nullptr;
    std::shared_ptr<Clip> cueWon, cueLost;
    int gameCues = 1;
    // The learned language said at its normal speed (0) or slowly (1, the clips of the slow
    // voice, which lay the gates out further apart as they last longer).
    static constexpr int kVoiceNormal = 0;
    static constexpr int kVoiceSlow = 1;
    int gameVoiceSpeed = kVoiceNormal;
    // Off: no correction, no say-again, no cue (the judging is the same either way).
    bool teachOnFrame = true;
    // Up to this stage the written number shows with the voice (GamePlay).
    static constexpr int kLastWrittenStage = -10;
    // A warm amber in the overlay's dark ring: it reads as a correction, not as the next
    // number, which is white.
    static inline const Color kCorrectionColor{1.0f, 0.77f, 0.42f, 1.0f};
    // How long a correction stays when no written number comes to take its place: long
    // enough to read "97 · quatre-vingt-dix-sept" once at a run.
    static constexpr float kCorrectionSeconds = 2.0f;
    // Whether the written number's place shows a correction now.
    bool CorrectionShown() const { return correctionShown_; }
    // The lost numbers waiting to be said at the finish, in the order they were lost.
    const std::vector<int>& CorrectionWaiting() const { return correctionWaiting_; }

    // --- Hear it again ---
    // The number whose voice was started last in this level (-1: none yet). ReplayPhrase says
    // it once more at the voice volume, during play only (the R key and a tap on the written
    // number's band or its speaker), and changes nothing else of the level.
    int replayNum = -1;
    void ReplayPhrase();

    // --- Steering from anywhere (GamePlay) ---
    // A press anywhere on the screen steers, on the overlay too. Whether the press under way
    // (or the one released in this frame) is still a tap: it has not moved past the steering
    // threshold from where it went down, in any direction, nor changed lanes. The overlay's
    // buttons act only on a tap; a tap by other means than the pointer is one.
    bool PressIsTap() const;

    // --- The first start ---
    // The first languages screen: the one GameIntroOk opens on a first start (no languages
    // saved yet), and the same screen rebuilt while the player chooses there. It offers a
    // "continue" on to the main screen; leaving it for the main screen ends it.
    bool firstLanguages = false;
    // The steering hint of the first level ("Canvas/Interface/Hint"): shown by GameLoad on
    // the first level a player starts (FirstLevel), gone at the first lane change or the
    // level's end. It names the way of steering of the last input seen: keys after a key of
    // the menus or of steering, a drag after a press of the pointer. Nothing else of the
    // level depends on it.
    TextLabel* tmHint = nullptr;
    bool SteerHintShown() const { return hintShown_; }
    // Part 0, level 0, no practice round, and nothing of any learned language played yet (no
    // frame ever added to a level: every "progress_added_<d>" is still 0 or missing).
    bool FirstLevel();

    // --- Practice rounds (core/Practice.h) ---
    // While `practice` is set, GameLoad plays a free level of the player's level length whose
    // numbers the round's draw gives frame by frame, keeping the free levels' rules; the play
    // screen's start button clears it. The round opens by naming its targets in the written
    // number's place. The finish screen's repeat button plays a round with the same targets
    // again, its next button a new round.
    bool practice = false;
    PracticeRound practiceRound;
    // Whether the record holds enough of the current part to practise it.
    bool PracticeReady() const;
    // Chooses the targets of a new round from the record of the current part and starts it.
    void PracticeStart();
    // The next frame's number in a round (NewNumber).
    int PracticeNumber();
    // "This round: 17, 97, 13" in the interface language; empty for a round without targets.
    std::string PracticeTargetsText() const;
    // Shows the targets from the round's start until its first voice, at most a few seconds.
    Task PracticeTargetsShow();
    int practiceLoads = 0;  // rounds started, so that a round's show leaves the next one alone

    // --- Drills (core/Drills.h, screens/MenuDrills.cpp) ---
    // A drill is a practice round whose draw keeps to the drill's numbers: `practice` and
    // `drilling` both set. It opens by naming the drill, and its finish plays it again or
    // goes back to the chooser; a tricky round or a level clears `drilling`.
    bool drilling = false;
    Drill drill;
    bool Drilling() const { return practice && drilling; }
    // Plays the numbers of `d` that the learned language writes; false, and nothing started,
    // when fewer than kDrillMinNumbers are left.
    bool DrillStart(const Drill& d);
    // The numbers of `d` that the learned language writes.
    Drill DrillWritten(const Drill& d) const;
    // The drill chooser: blocks, sets alike, the learner's mix-ups, a range of its own.
    void MenuDrills();
    int drillFrom = 20, drillTo = 29;  // the chooser's range, kept while the game runs

    // --- Voices that come on demand (Resources::Fetch; screens/MenuVoices.cpp) ---
    // Where the learned language's clips come later than the rest (the web fetches them once
    // the language is chosen), LoadPhrases asks for them and loads none until they are in;
    // VoicesFollow, every frame, loads them the frame they are. A level must not start
    // without them: its gates are laid out by the clips' lengths.
    bool VoicesReady() const { return !voicesPending_; }
    // Runs `start` now when the voices are in; otherwise opens the waiting screen, which runs
    // it once they are (its cancel, or the back key, drops it).
    void WhenVoiced(std::function<void()> start);
    void VoicesFollow();
    void MenuVoices();

private:
    // Stored key for a setting: the user slot and "_" before it when personal.
    // The key is built in a buffer kept between calls: saving the progress at every frame of
    // play must not allocate.
    const std::string& StoredKey(std::string_view key, bool personal) const;
    mutable std::string storedKey_;

    // The correction in the written number's place (core/Interface.cpp, core/Correction.cpp).
    // Each correction shown or ended takes a new correctionSerial_, each level start a new
    // correctionLevel_, so that a timeout or a say-again left over from before finds its
    // serial changed and does nothing.
    void CorrectionShow(std::string text);
    void CorrectionEnd();
    Task CorrectionTimeout(int serial, float seconds);
    Task CorrectionSayAgain(int level, int number, float delay);
    Task CorrectionSayWaiting(int level, std::vector<int> numbers);
    void CorrectionWait(int number);
    // Steering: the press under way has become a drag (PressIsTap); the hint's state.
    bool pressDragged_ = false;
    bool hintShown_ = false;
    bool hintKeys_ = false;       // the hint shown names the keys
    bool lastInputKeys_ = false;  // the last input seen was a key (NoteInput)
    void NoteInput();
    void SteerHintShow(bool show);
    bool cuesLoaded_ = false;
    bool correctionShown_ = false;
    int correctionSerial_ = 0;
    int correctionLevel_ = 0;
    std::vector<int> correctionWaiting_;
    void LoadCues();
    // Where the learned language's written numbers are ("Languages/<gameLangDest>", or a
    // variant's folder under it), and where the clips the learner hears are: the words'
    // folder, or the slow voice's folder under it.
    std::string WordsFolder() const;
    std::string VoiceFolder() const;
    // The words' folder last found without slow clips: its normal ones stand in.
    std::string noSlowVoice_;
    // Brazil's Portuguese (gamePtVariant 1) is offered only where its folder has words.
    bool brazilianOffered_ = false;
    int PtVariantDefault() const;
    bool BrazilianPortuguese() const;
    bool voicesPending_ = false;
    // The voices are not asked for while the learner is choosing what to learn: on a first
    // start until the first languages screen is left (voicesHeld_), and whenever the
    // languages screen is open, so that a pack is fetched only for the language taken.
    bool voicesHeld_ = false;
    bool VoicesAskable() const;
    std::function<void()> afterVoices_;
    int voicesShown_ = -1;  // what the waiting screen shows: a percentage, or -2 for a failure

    const std::vector<int>& IntroRow() const;
    void TurnTrack();
    // Display::shapeChanges when the screen was last laid out for.
    std::uint64_t laidOutShape_ = 0;
};

}  // namespace mv
