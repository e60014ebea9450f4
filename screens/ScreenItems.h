// Small builders for the rows of the screens' item lists, so that each screen reads like its
// table: kind, placement, style, content, gap, callback.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Main.h"
#include "menu/MenuStyleIds.h"
#include "menu/MenuTypes.h"

namespace mv::screens {

// Interface text n of the current interface language; an index the list does not hold shows
// nothing instead of reading past its end.
inline std::string Phrase(const Main& m, int n) {
    if (n < 0 || n >= static_cast<int>(m.phrasesInterface.size()))
        return std::string();
    return m.phrasesInterface[static_cast<std::size_t>(n)];
}

inline menuItem TextItem(int col, int style, std::string text, Vec2 gap = Vec2(0.0f)) {
    menuItem it;
    it.type = kItemText;
    it.col = col;
    it.style = style;
    it.padding = gap;
    it.text = std::move(text);
    return it;
}

inline menuItem TextButton(int col, int style, std::string text, Vec2 gap, ActionFun fun) {
    menuItem it = TextItem(col, style, std::move(text), gap);
    it.type = kItemTextButton;
    it.fun = std::move(fun);
    return it;
}

inline menuItem PictureItem(int col, int style, std::shared_ptr<Picture> image,
                            Vec2 gap = Vec2(0.0f)) {
    menuItem it;
    it.type = kItemPicture;
    it.col = col;
    it.style = style;
    it.padding = gap;
    it.image = std::move(image);
    return it;
}

inline menuItem PictureButton(int col, int style, std::shared_ptr<Picture> image, Vec2 gap,
                              ActionFun fun) {
    menuItem it = PictureItem(col, style, std::move(image), gap);
    it.type = kItemPictureButton;
    it.fun = std::move(fun);
    return it;
}

// The value a chooser shows is kept inside its list: a stored value out of range (a damaged
// store, a list that shrank) must not leave the chooser on no value at all.
inline int ShownValue(int shown, std::size_t count) {
    const int last = static_cast<int>(count) - 1;
    if (shown < 0 || last < 0)
        return 0;
    return shown > last ? last : shown;
}

// A value chooser whose values are interface texts, given by their indices.
inline menuItem PhraseChooser(int style, std::vector<std::int32_t> phrases, int shown, Vec2 gap,
                              ActionFun fun) {
    menuItem it;
    it.type = kItemChooser;
    it.col = kPlaceCentre;
    it.style = style;
    it.padding = gap;
    it.items = std::move(phrases);
    it.id = ShownValue(shown, it.items.size());
    it.fun = std::move(fun);
    return it;
}

// A value chooser whose values are the given texts. The engine counts values by `items`, so
// it gets one entry per text.
inline menuItem NameChooser(int style, std::vector<std::string> names, int shown, Vec2 gap,
                            ActionFun fun) {
    menuItem it;
    it.type = kItemChooser;
    it.col = kPlaceCentre;
    it.style = style;
    it.padding = gap;
    it.items.assign(names.size(), 0);
    it.names = std::move(names);
    it.id = ShownValue(shown, it.names.size());
    it.fun = std::move(fun);
    return it;
}

// The head of the screens that lead back to the main screen: the back arrow and the title.
inline std::vector<menuItem> BackHead(Main& m, std::string title) {
    return {
        PictureButton(kPlaceLeft, kStyleBackArrow, m.iconBack, Vec2(0.0f),
                      [&m](int) { m.MenuMain(); }),
        TextItem(kPlaceCentreOnLine, kStyleTitle, std::move(title)),
    };
}

}  // namespace mv::screens
