// The indices of the fixed style table (MenuStyles.cpp), named by what the screens use each
// style for. The three styles of a layer come as layer, head and item list.
#pragma once

#include <cstdint>

namespace mv {

// All zero, and the slot the menu engine overwrites while it builds a value chooser: not for
// a screen's own elements.
inline constexpr std::int32_t kStyleScratch = 0;
// The screens under the top third of the screen: main, play, languages, settings, about,
// finish, progress. The main screen has a head of its own, without a title.
inline constexpr std::int32_t kStyleScreenLayer = 1;
inline constexpr std::int32_t kStyleMainHead = 2;
inline constexpr std::int32_t kStyleScreenHead = 3;
inline constexpr std::int32_t kStyleScreenItems = 4;
// A screen's head: the back arrow and the title.
inline constexpr std::int32_t kStyleBackArrow = 5;
inline constexpr std::int32_t kStyleTitle = 6;
inline constexpr std::int32_t kStyleButton = 7;  // the main entries, start, play again, next
inline constexpr std::int32_t kStyleText = 8;    // captions and plain lines; the progress button
inline constexpr std::int32_t kStyleChooser = 9;
inline constexpr std::int32_t kStyleDownArrow = 10;  // between the two language choosers
inline constexpr std::int32_t kStyleLargeText = 11;  // the name and version; the finish count
inline constexpr std::int32_t kStyleLink = 12;       // the about screen's addresses
inline constexpr std::int32_t kStyleHugeText = 13;   // in the table, used by no screen
// The finish screen's stars.
inline constexpr std::int32_t kStyleStarMissing = 14;
inline constexpr std::int32_t kStyleStarEarned = 15;
// A box over the dimmed screen: pause and the review request.
inline constexpr std::int32_t kStyleDialogLayer = 16;
inline constexpr std::int32_t kStyleDialogHead = 17;
inline constexpr std::int32_t kStyleDialogItems = 18;
inline constexpr std::int32_t kStyleDialogButton = 19;  // the values of kStyleButton
// The intro: black, the logo at the middle.
inline constexpr std::int32_t kStyleIntroLayer = 20;
inline constexpr std::int32_t kStyleIntroHead = 21;
inline constexpr std::int32_t kStyleIntroItems = 22;
inline constexpr std::int32_t kStyleLogo = 23;
// The main screen's links to the maker's other apps: a logo and its name.
inline constexpr std::int32_t kStyleAppLogo = 24;
inline constexpr std::int32_t kStyleAppLink = 25;
inline constexpr std::int32_t kStyleMessage = 26;  // the review request's text, 90 % wide
// The progress picture: a number's cell, the number over it, a legend's sample cell and its
// words.
inline constexpr std::int32_t kStyleCell = 27;
inline constexpr std::int32_t kStyleCellNumber = 28;
inline constexpr std::int32_t kStyleLegendSample = 29;
inline constexpr std::int32_t kStyleLegend = 30;

// The finish screen's review of the numbers lost: its title and a row per number, a card
// of a fixed width that a tap on says the number.
inline constexpr std::int32_t kStyleReviewTitle = 31;
inline constexpr std::int32_t kStyleReviewRow = 32;
// What the play screen shows of the saved results: the words and a small star.
inline constexpr std::int32_t kStyleSavedText = 33;
inline constexpr std::int32_t kStyleSmallStarMissing = 34;
inline constexpr std::int32_t kStyleSmallStarEarned = 35;

// The list of a long form (the settings): it ends closer to the screen's bottom than other
// lists, so that the whole form stands on a landscape screen.
inline constexpr std::int32_t kStyleFormItems = 36;
// A short card of the drill chooser, four to a review row's width (kStyleReviewRow is its
// long card).
inline constexpr std::int32_t kStyleDrillChip = 37;
// The layer of the settings form: where its rows, a tap target high each, would not all stand on
// the screen, it leaves less of the top free than other screens do, as far as that makes them.
inline constexpr std::int32_t kStyleFormLayer = 38;

// The progress screen's chart of the last days: its box, a day's column (the track behind
// its bar; the guide line at the top of the scale in bgColor), the bar's right and wrong parts
// (the wrong part framed in itemColor around a pale bgColor), the day numbers and the scale,
// and today's number with the mark under it (itemColor).
inline constexpr std::int32_t kStyleDayChart = 39;
inline constexpr std::int32_t kStyleDayTrack = 40;
inline constexpr std::int32_t kStyleDayRight = 41;
inline constexpr std::int32_t kStyleDayWrong = 42;
inline constexpr std::int32_t kStyleDayNumber = 43;
inline constexpr std::int32_t kStyleDayToday = 44;

inline constexpr std::int32_t kStyleCount = 45;

}  // namespace mv
