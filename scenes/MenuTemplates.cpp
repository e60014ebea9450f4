/*
 * Builds the bare nodes a menu is assembled from: a layer with a head and a scrolling item area,
 * and the buttons, texts and images. RigMenu hands these builders to a Menu, with two arrow
 * pictures. Most rects start at zero size, to be sized and placed after creation.
 */
#include "scenes/MenuTemplates.h"

#include <memory>

#include "menu/Menu.h"
#include "platform/ui/Ui.h"

namespace mv {

namespace {

// Positions of menu elements count from their parent's top-left corner to their own.
UiRect& TopLeft(Node& n) {
    UiRect& r = n.Add<UiRect>();
    r.anchor = {0.0f, 1.0f};
    r.pivot = {0.0f, 1.0f};
    r.size = {0.0f, 0.0f};
    return r;
}

// Nothing shows until the menu gives it a colour; then a rounded plate when `plate` names one.
Image& Clear(Node& n, const char* plate = nullptr) {
    Image& img = n.Add<Image>();
    img.tint = Color(0.0f);
    if (plate)
        img.picture = std::make_shared<Picture>(Picture{plate});
    return img;
}

}  // namespace

Node& MenuLayerTemplate(Node& parent) {
    Node& layer = parent.AddChild("Layer");
    UiRect& lr = layer.Add<UiRect>();
    lr.anchor = {0.5f, 0.5f};
    lr.pivot = {0.5f, 0.5f};
    Clear(layer);

    Node& head = layer.AddChild("Head");
    UiRect& hr = head.Add<UiRect>();
    hr.anchor = {0.5f, 0.5f};
    // Placed from the layer's centre to the head's own top-left corner, unlike the elements made
    // with TopLeft.
    hr.pivot = {0.0f, 1.0f};
    hr.size = {0.0f, 0.0f};
    Clear(head);

    Node& area = layer.AddChild("Items");
    UiRect& ar = area.Add<UiRect>();
    ar.anchor = {0.5f, 0.5f};
    ar.pivot = {0.0f, 1.0f};
    ar.size = {0.0f, 0.0f};
    area.Add<ScrollView>();

    Node& viewport = area.AddChild("Viewport");
    // Follows the size of "Items", so resizing that node is enough.
    viewport.Add<UiRect>().fill = true;

    Node& content = viewport.AddChild("Content");
    UiRect& cr = content.Add<UiRect>();
    // Hangs from the middle of the viewport's top edge by its own left corner: content 600 wide is
    // centred at x = -300, and extra height grows downwards.
    cr.anchor = {0.5f, 1.0f};
    cr.pivot = {0.0f, 1.0f};
    cr.size = {0.0f, 0.0f};
    // The plates' corners (radius 28 of 256, 40 of 256 x 128) keep their shape at any size.
    Clear(content, "bg_panel").sliceUv = {32.0f / 256.0f, 32.0f / 256.0f};
    return layer;
}

Node& MenuButtonTemplate(Node& parent) {
    Node& n = parent.AddChild("Button");
    TopLeft(n);
    // 48 pixels on both axes, 0.1875 of the width and 0.375 of the height, so the slice takes in
    // the whole 40-pixel corner.
    Clear(n, "bg_button").sliceUv = {48.0f / 256.0f, 48.0f / 128.0f};
    n.Add<Button>();
    return n;
}

Node& MenuTextTemplate(Node& parent) {
    Node& n = parent.AddChild("Text");
    TopLeft(n);
    TextLabel& label = n.Add<TextLabel>();
    label.align = TextAlign::Center;
    return n;
}

Node& MenuImageTemplate(Node& parent) {
    Node& n = parent.AddChild("Image");
    TopLeft(n);
    Clear(n);
    return n;
}

// BuildGameScene calls this before the engine starts, so the templates are set by the first frame.
void RigMenu(Menu& menu) {
    menu.layerTemplate = MenuLayerTemplate;
    menu.buttonTemplate = MenuButtonTemplate;
    menu.textTemplate = MenuTextTemplate;
    menu.imageTemplate = MenuImageTemplate;
    menu.iconLeft = std::make_shared<Picture>(Picture{"arrow_left"});
    menu.iconRight = std::make_shared<Picture>(Picture{"arrow_right"});
}

}  // namespace mv
