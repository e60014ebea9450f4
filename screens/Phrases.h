// The interface texts the screens show, by their index in Main::phrasesInterface. Entry 0 is
// the learned language's name; entry n from 1 on is the n-th non-empty line of the interface
// language's interface.txt. The list follows the file line by line, so a new text goes at the
// end of every language's file and gets the next index here. Where the name alone may not
// say which text it is, the comment gives the English one.
#pragma once

#include <cstdint>

namespace mv::screens {

inline constexpr std::int32_t kPhraseLearnedLanguageName = 0;  // in the interface language
inline constexpr std::int32_t kPhrasePlay = 1;      // main entry, and the play screen's title
inline constexpr std::int32_t kPhraseSettings = 2;  // main entry, and the settings' title
inline constexpr std::int32_t kPhraseAbout = 3;     // main entry, and the about screen's title
inline constexpr std::int32_t kPhraseVoiceVolume = 4;
inline constexpr std::int32_t kPhraseVolumeOff = 5;
inline constexpr std::int32_t kPhraseVolumeVeryQuiet = 6;
inline constexpr std::int32_t kPhraseVolumeQuiet = 7;
inline constexpr std::int32_t kPhraseVolumeMedium = 8;
inline constexpr std::int32_t kPhraseVolumeLoud = 9;
inline constexpr std::int32_t kPhraseMaximum = 10;  // the top voice volume and steering value
inline constexpr std::int32_t kPhraseGraphics = 11;
inline constexpr std::int32_t kPhraseGraphicsLow = 12;
inline constexpr std::int32_t kPhraseGraphicsMedium = 13;
inline constexpr std::int32_t kPhraseGraphicsHigh = 14;
inline constexpr std::int32_t kPhraseGraphicsVeryHigh = 15;
inline constexpr std::int32_t kPhraseFrameRate = 16;
inline constexpr std::int32_t kPhraseFps30 = 17;
inline constexpr std::int32_t kPhraseFps60 = 18;
inline constexpr std::int32_t kPhrasePrivacyPolicy = 19;
inline constexpr std::int32_t kPhraseNumbers = 20;  // before " 0-9" and " 10-99": the parts
// The word before a level's number, by the level's stage; the master stage's is 39.
inline constexpr std::int32_t kPhraseStageIntro = 21;      // "Intro"
inline constexpr std::int32_t kPhraseStageWithText = 22;   // "Practice": the number is written
inline constexpr std::int32_t kPhraseStageVoiceOnly = 23;  // "Listening": the voice alone
inline constexpr std::int32_t kPhraseStart = 24;
inline constexpr std::int32_t kPhraseLanguages = 25;  // main entry, and the languages' title
inline constexpr std::int32_t kPhraseInterfaceLanguage = 26;
inline constexpr std::int32_t kPhraseLanguageToLearn = 27;
inline constexpr std::int32_t kPhraseLevelLength = 28;
inline constexpr std::int32_t kPhraseLengthShort = 29;
inline constexpr std::int32_t kPhraseLengthMedium = 30;
inline constexpr std::int32_t kPhraseLengthLong = 31;
inline constexpr std::int32_t kPhraseSteeringSensitivity = 32;
inline constexpr std::int32_t kPhraseMinimum = 33;  // the lowest steering value
inline constexpr std::int32_t kPhrasePlayAgain = 34;
inline constexpr std::int32_t kPhraseNextLevel = 35;
inline constexpr std::int32_t kPhraseContinue = 36;
inline constexpr std::int32_t kPhraseEndLevel = 37;
inline constexpr std::int32_t kPhraseTembrel = 38;
inline constexpr std::int32_t kPhraseStageMaster = 39;  // "Master"
inline constexpr std::int32_t kPhraseCaspiro = 40;
inline constexpr std::int32_t kPhraseReviewRequest = 41;
inline constexpr std::int32_t kPhraseRateIt = 42;      // opens the game's store page
inline constexpr std::int32_t kPhraseLater = 43;       // closes the review request
inline constexpr std::int32_t kPhraseMoreFromUs = 44;  // above the links to the other apps
inline constexpr std::int32_t kPhraseWebsite = 45;
inline constexpr std::int32_t kPhraseTembrelMulti = 46;
inline constexpr std::int32_t kPhraseNotSaved = 47;       // "Progress is not saved"
inline constexpr std::int32_t kPhraseCredit = 48;         // "Made by the Mirvane team"
inline constexpr std::int32_t kPhraseTrickyNumbers = 49;  // practice, and its rounds' title
inline constexpr std::int32_t kPhraseNewRound = 50;       // the next practice round
inline constexpr std::int32_t kPhraseProgress = 51;  // the way to the progress picture, its title
// The progress picture's legend: a cell always right, never right, not heard yet.
inline constexpr std::int32_t kPhraseRight = 52;
inline constexpr std::int32_t kPhraseWrong = 53;
inline constexpr std::int32_t kPhraseNotHeard = 54;
// A practice round names what it targets as it opens: "This round:" and the numbers.
inline constexpr std::int32_t kPhraseThisRound = 55;
// The finish screen's review of the numbers lost in the level.
inline constexpr std::int32_t kPhraseAllRight = 56;       // nothing lost
inline constexpr std::int32_t kPhraseYouRan = 57;         // before the digits run through instead
inline constexpr std::int32_t kPhraseGateMissed = 58;     // a digit's gate not run through
inline constexpr std::int32_t kPhraseAnswerSounds = 59;   // the setting of the won and lost cues
inline constexpr std::int32_t kPhraseOn = 60;             // its value beside kPhraseVolumeOff
inline constexpr std::int32_t kPhraseBestRound = 61;      // the best practice round's stars
inline constexpr std::int32_t kPhrasePerfectLevels = 62;  // levels finished with three stars
inline constexpr std::int32_t kPhraseToGoOver = 63;       // the review's title

// The first level's steering hint, by the input the player has: a touch or a mouse, keys.
inline constexpr std::int32_t kPhraseHintDrag = 64;
inline constexpr std::int32_t kPhraseHintKeys = 65;

// A level waits for the learned language's voices where they come on demand (the web):
// how far they are, that they did not come, and the ways on.
inline constexpr std::int32_t kPhraseVoicesComing = 66;
inline constexpr std::int32_t kPhraseVoicesFailed = 67;
inline constexpr std::int32_t kPhraseTryAgain = 68;
inline constexpr std::int32_t kPhraseCancel = 69;

// What the screenshot key did, before the file it wrote or the folder it could not write to
// (the desktop's window).
inline constexpr std::int32_t kPhraseScreenshotSaved = 70;
inline constexpr std::int32_t kPhraseScreenshotNotSaved = 71;

// The drills: the play screen's way to them and the chooser's title, the chooser's headings,
// and the words before the two ends of the learner's own range.
inline constexpr std::int32_t kPhraseDrills = 72;
inline constexpr std::int32_t kPhraseDrillBlocks = 73;
inline constexpr std::int32_t kPhraseDrillAlike = 74;
inline constexpr std::int32_t kPhraseDrillMixUps = 75;
inline constexpr std::int32_t kPhraseDrillRange = 76;
inline constexpr std::int32_t kPhraseFrom = 77;
inline constexpr std::int32_t kPhraseTo = 78;

// The setting of the voice's speed, and its two values.
inline constexpr std::int32_t kPhraseVoiceSpeed = 79;
inline constexpr std::int32_t kPhraseSpeedNormal = 80;
inline constexpr std::int32_t kPhraseSpeedSlow = 81;

// The progress screen's chart of the last days played: its title, its legend (the parts of a
// day's bar, and a day without play), and the days played in a row, before their number
// ("Days in a row: 3"; also on the finish screen when a level made it grow).
inline constexpr std::int32_t kPhraseLastDays = 82;      // "Last 14 days"
inline constexpr std::int32_t kPhraseDaysRight = 83;     // "right answers"
inline constexpr std::int32_t kPhraseDaysWrong = 84;     // "wrong answers"
inline constexpr std::int32_t kPhraseDayNotPlayed = 85;  // "not played"
inline constexpr std::int32_t kPhraseDaysInARow = 86;    // "Days in a row:"

// The languages screen while Portuguese is learned: which one, Portugal's or Brazil's, the
// label above the chooser and its two values.
inline constexpr std::int32_t kPhrasePortugueseVariant = 87;
inline constexpr std::int32_t kPhrasePortugal = 88;
inline constexpr std::int32_t kPhraseBrazil = 89;

// Every shipped interface.txt holds at least this many texts; a file with fewer is filled up
// to it from the fallback language. A new text above moves it.
inline constexpr std::int32_t kPhraseLast = kPhraseBrazil;

}  // namespace mv::screens
