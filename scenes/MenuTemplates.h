// The scene templates of the menu: the node trees that Menu builds its layers and elements
// from, with the reference points the menu's positions assume. How they look is up to the
// renderer; these give the structure, the components and the rigging.
#pragma once

#include "platform/scene/Node.h"

namespace mv {

class Menu;

// A layer, placed by its centre: background picture, "Head" (background picture) and
// "Items", a scrolling view whose "Viewport" clips and holds "Content" (background picture),
// which hangs from the viewport's top centre. Head and Items are placed by their top-left
// corners from the layer's centre; until the menu sizes them they are empty and transparent.
Node& MenuLayerTemplate(Node& parent);
// A rectangle with a background picture and a tap event, placed by its top-left corner.
Node& MenuButtonTemplate(Node& parent);
// A rectangle with a text label, placed by its top-left corner; the text does not wrap.
Node& MenuTextTemplate(Node& parent);
// A rectangle with a picture, placed by its top-left corner.
Node& MenuImageTemplate(Node& parent);

// Gives `menu` the four templates and the arrow pictures of its value choosers.
void RigMenu(Menu& menu);

}  // namespace mv
