// Where the screens' buttons stand in the scene, for a pilot or a test that taps them as a
// finger would. A layer is named by its screen id under "Canvas/Menu/Layers"; the menu engine
// names each element "Item_" + its index in its list, head items under "Head" and list items
// under "Items/Viewport/Content". The indices follow the screens' item lists, so these stay
// valid as long as the rows keep their order.
//
//   main (100)      play         Layers/100/Items/Viewport/Content/Item_0
//                   languages    Layers/100/Items/Viewport/Content/Item_1
//                   settings     Layers/100/Items/Viewport/Content/Item_2
//                   about        Layers/100/Items/Viewport/Content/Item_3
//   play (110)      part         Layers/110/Items/Viewport/Content/Item_0 (a value chooser:
//                                its arrows are "Button_left" and "Button_right" below it)
//                   level        Layers/110/Items/Viewport/Content/Item_1 (likewise)
//                   start        Layers/110/Items/Viewport/Content/Item_2
//                   practice     Layers/110/Items/Viewport/Content/Item_3 (only when offered)
//                   progress     Layers/110/Items/Viewport/Content/Item_3, or Item_4 after practice
//                   drills       Layers/110/Items/Viewport/Content/Item_4, or Item_5 after practice
//   110 to 150, 190, 210 back    Layers/<id>/Head/Item_0
//   languages (120) continue     Layers/120/Items/Viewport/Content/Item_5 (the first start only)
//   finish (150)    repeat       Layers/150/Items/Viewport/Content/Item_4
//                   next         Layers/150/Items/Viewport/Content/Item_5 (only when offered;
//                                a practice round's new round stands there too, and a drill's
//                                way back to the drills)
//                   review row k Layers/150/Items/Viewport/Content/Item_<6 + k>, or <7 + k>
//                                after next (the review's title comes first)
//   pause (160)     finish       Layers/160/Items/Viewport/Content/Item_0
//                   continue     Layers/160/Items/Viewport/Content/Item_1
//   message (180)   review       Layers/180/Items/Viewport/Content/Item_1
//                   close        Layers/180/Items/Viewport/Content/Item_2
//   progress (190)  number n     Layers/190/Items/Viewport/Content/Item_<n> (n 0 to 99; the
//                                legend and the saved results follow)
//   voices (200)    cancel       Layers/200/Items/Viewport/Content/Item_1
//                   try again    Layers/200/Items/Viewport/Content/Item_2 (after a failure)
#pragma once

#include <string>

namespace mv::screens {

inline constexpr const char* kLayersPath = "Canvas/Menu/Layers/";

// The button at `index` of the item list of screen `screen`.
inline std::string ItemPath(int screen, int index) {
    return kLayersPath + std::to_string(screen) + "/Items/Viewport/Content/Item_" +
           std::to_string(index);
}

// The back arrow in the head of screens 110 to 150, 190 and 210.
inline std::string BackPath(int screen) {
    return kLayersPath + std::to_string(screen) + "/Head/Item_0";
}

inline const std::string kPathPlay = ItemPath(100, 0);
inline const std::string kPathLanguages = ItemPath(100, 1);
inline const std::string kPathSettings = ItemPath(100, 2);
inline const std::string kPathAbout = ItemPath(100, 3);
inline const std::string kPathStart = ItemPath(110, 2);
inline const std::string kPathLanguagesContinue = ItemPath(120, 5);
inline const std::string kPathPractice = ItemPath(110, 3);
inline const std::string kPathProgress = ItemPath(110, 3);
inline const std::string kPathProgressAfterPractice = ItemPath(110, 4);
inline const std::string kPathDrills = ItemPath(110, 4);
inline const std::string kPathDrillsAfterPractice = ItemPath(110, 5);
inline const std::string kPathRepeat = ItemPath(150, 4);
inline const std::string kPathNext = ItemPath(150, 5);
inline const std::string kPathPauseFinish = ItemPath(160, 0);
inline const std::string kPathPauseContinue = ItemPath(160, 1);
inline const std::string kPathReview = ItemPath(180, 1);
inline const std::string kPathMessageClose = ItemPath(180, 2);
inline const std::string kPathVoicesCancel = ItemPath(200, 1);
inline const std::string kPathVoicesTryAgain = ItemPath(200, 2);

// Row `k` (from 0) of the finish screen's review of the numbers lost, which follows the
// title after the way on.
inline std::string FinishReviewRowPath(bool nextShown, int k) {
    return ItemPath(150, (nextShown ? 7 : 6) + k);
}

// The cell of number `n` (0 to 99) on the progress screen.
inline std::string ProgressCellPath(int n) {
    return ItemPath(190, n);
}

}  // namespace mv::screens
