#include "menu/Menu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "menu/MenuHost.h"
#include "menu/MenuStyleIds.h"
#include "mesh/MeshBuilder.h"
#include "platform/scene/Engine.h"

namespace mv {

namespace {

template <class T>
T& Ensure(Node& n) {
    if (T* c = n.Get<T>())
        return *c;
    return n.Add<T>();
}

// Anchored and pivoted at the top-left corner: how every element and its children are placed.
UiRect& TopLeftRect(Node& n) {
    if (UiRect* r = n.Get<UiRect>())
        return *r;
    UiRect& r = n.Add<UiRect>();
    r.anchor = {0.0f, 1.0f};
    r.pivot = {0.0f, 1.0f};
    r.size = {0.0f, 0.0f};
    return r;
}

// A child that a template should have made; made here (bare) when it did not, so that a
// scene rigged by hand still gets a working menu.
Node& EnsureChild(Node& parent, const char* name, Vec2 anchor, Vec2 pivot) {
    if (Node* c = parent.Child(name))
        return *c;
    Node& c = parent.AddChild(name);
    UiRect& r = c.Add<UiRect>();
    r.anchor = anchor;
    r.pivot = pivot;
    r.size = {0.0f, 0.0f};
    return c;
}

// A node is gone once it or a node above it has been destroyed: it may still hang in the
// tree until the end of the frame, but nothing of it is on screen any more.
bool Gone(const Node& n) {
    for (const Node* p = &n; p; p = p->parent()) {
        if (p->destroyed())
            return true;
    }
    return false;
}

void SetTint(Node* n, Color c) {
    if (!n)
        return;
    if (Image* img = n->Get<Image>())
        img->tint = c;
}

}  // namespace

void Menu::OnCreate() {
    if (Node* m = engine().Find("Main"))
        sMain = m->Get<MenuHost>();
    trLayers = node().Child("Layers");
    if (!trLayers) {
        trLayers = &node().AddChild("Layers");
        trLayers->Add<UiRect>().fill = true;
    }
    styles = DefaultMenuStyles();
}

// --- Lengths ---

float Menu::Unit() const {
    return sMain ? sMain->BaseUnit() : 0.0f;
}

float Menu::ScreenX(float v) const {
    if (v > 100.0f)
        return (v - 100.0f) * static_cast<float>(engine().display.width) / 100.0f;
    return v * Unit();
}

float Menu::ScreenY(float v) const {
    if (v > 100.0f)
        return (v - 100.0f) * static_cast<float>(engine().display.height) / 100.0f;
    return v * Unit();
}

const menuStyle& Menu::Style(int index) const {
    // Callers pass valid indices; an unknown one falls back to the all-zero scratch style
    // rather than reading past the table.
    if (index < 0 || index >= static_cast<int>(styles.size()))
        return styles[kStyleScratch];
    return styles[static_cast<std::size_t>(index)];
}

Node& Menu::Make(const MenuTemplate& tpl, const std::string& name, Node& parent) {
    Node& n = tpl ? tpl(parent) : parent.AddChild(name);
    n.SetName(name);
    return n;
}

// --- Layer stack ---

void Menu::Open(int id) {
    Open(id, kStyleScratch, kStyleScratch, kStyleScratch, {}, nullptr);
}

void Menu::Open(int id, int styleLayer, int styleHead, int styleItems,
                const std::vector<menuItem>& headItems, MenuList menuItems) {
    if (!menuItems)
        menuItems = MakeMenuList();
    if (sMain)
        sMain->ScreenScale();
    const float u = Unit();
    const float sw = static_cast<float>(engine().display.width);
    const float sh = static_cast<float>(engine().display.height);

    Node& layer = Make(layerTemplate, std::to_string(id), *trLayers);
    UiRect& lr = Ensure<UiRect>(layer);
    lr.position = {0.0f, 0.0f};
    // A value chooser finds itself in the top layer while it is being built.
    layers.push_back(&layer);
    items.push_back(menuItems);
    ++layerChanges;

    const menuStyle& ls = Style(styleLayer);
    Ensure<Image>(layer).tint = ls.bgColor;
    const float px = ScreenX(ls.padding.x);
    const float py = ScreenY(ls.padding.y);
    const float lw = sw - px;
    const float lh = sh - py;
    lr.size = {lw, lh};
    lr.position = {-px / 2.0f, -py / 2.0f};

    const menuStyle& hs = Style(styleHead);
    float hh = 0.0f;
    if (!headItems.empty() || hs.size.y > 0.0f || hs.padding.y > 0.0f) {
        Node& head = EnsureChild(layer, "Head", {0.5f, 0.5f}, {0.0f, 1.0f});
        Ensure<Image>(head).tint = hs.bgColor;
        const float hsz = ScreenY(hs.size.y);
        const float hp = ScreenY(hs.padding.y);
        UiRect& hr = Ensure<UiRect>(head);
        hr.position = {-lw / 2.0f, lh / 2.0f};
        hr.size.x = lw;
        const float ih = headItems.empty() ? 0.0f : Items(head, headItems);
        hh = hp + (hs.size.y > 0.0f ? hsz : ih);
        hr.size.y = hh;
    }

    if (menuItems->empty())
        return;
    Node& area = EnsureChild(layer, "Items", {0.5f, 0.5f}, {0.0f, 1.0f});
    Ensure<ScrollView>(area);
    UiRect& ar = Ensure<UiRect>(area);
    ar.position = {-lw / 2.0f, lh / 2.0f - hh};
    ar.size = {lw, lh - hh};
    Node* viewport = area.Child("Viewport");
    if (!viewport) {
        viewport = &EnsureChild(area, "Viewport", {0.5f, 0.5f}, {0.5f, 0.5f});
        viewport->Get<UiRect>()->fill = true;
    }
    Node& content = EnsureChild(*viewport, "Content", {0.5f, 1.0f}, {0.0f, 1.0f});
    const menuStyle& is = Style(styleItems);
    Ensure<Image>(content).tint = is.bgColor;
    UiRect& cr = Ensure<UiRect>(content);
    const float aw = ar.size.x;
    cr.position = {-aw / 2.0f, 0.0f};
    cr.size.x = aw;
    const float h = Items(content, *menuItems);
    cr.size.y = h + is.padding.y * u;
}

void Menu::Close() {
    if (layers.empty())
        return;
    layers.back()->Destroy();
    layers.pop_back();
    items.pop_back();
    ++layerChanges;
}

void Menu::CloseAll() {
    while (!layers.empty())
        Close();
}

int Menu::GetLast() const {
    if (layers.empty())
        return 0;
    const std::string& name = layers.back()->name();
    int id = 0;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (ec != std::errc() || ptr != name.data() + name.size())
        return 0;
    return id;
}

void Menu::AddStyle(const menuStyle& style) {
    styles.push_back(style);
}

// --- Layout ---

float Menu::Items(Node& parent, const std::vector<menuItem>& list) {
    const UiRect* pr = parent.Get<UiRect>();
    float y = 0.0f, h = 0.0f, x = 0.0f, groupW = 0.0f;
    std::vector<UiRect*> group;
    auto shiftGroup = [&] {
        const float pw = pr ? pr->size.x : 0.0f;
        const float d = (pw - groupW) * 0.5f;
        for (UiRect* g : group)
            g->position.x += d;
        group.clear();
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const menuItem& it = list[i];
        const float u = Unit();
        UiRect* e = Item(static_cast<int>(i), parent, it);
        if (!e)
            continue;  // a kind that builds nothing takes no place
        if (it.action >= 1)
            engine().StartTask(*e, Action(*e, it.action));
        if (!group.empty() && it.col != kPlaceGroupNext && it.col != kPlaceGroupNewLine)
            shiftGroup();
        const float pw = pr ? pr->size.x : 0.0f;
        const float py = it.padding.y * u;
        const float px = it.padding.x * u;
        const float ew = e->size.x;
        const float eh = e->size.y;
        switch (it.col) {
            case kPlaceCentre: {
                const float y2 = y - h;
                e->position = {(pw - ew) * 0.5f, y2 - py};
                y = y2 - (py + eh);
                h = 0.0f;
                x = 0.0f;
                break;
            }
            case kPlaceLeft:
                y -= h;
                e->position = {px, y - py};
                x = px + ew;
                h = py + eh;
                break;
            case kPlaceRight: {
                const float y2 = y - h;
                e->position = {pw - px - ew, y2 - py};
                y = y2 - (py + eh);
                h = 0.0f;
                x = 0.0f;
                break;
            }
            case kPlaceNext:
                e->position = {x + px, y - py};
                x += px + ew;
                h = std::max(h, py + eh);
                break;
            case kPlaceColumn: {
                e->position = {x + px, y - py};
                const float b = y - py - eh;
                const float lb = y - h;
                h = b >= lb ? b - lb : 0.0f;
                y = b;
                break;
            }
            case kPlaceCentreOnLine:
                e->position = {(pw - ew) * 0.5f, y - py};
                x = 0.0f;
                y -= std::max(h, py + eh);
                h = 0.0f;
                break;
            case kPlaceGroupStart:
                y -= h;
                e->position = {px, y - py};
                group.clear();
                x = px + ew;
                h = py + eh;
                groupW = x;
                group.push_back(e);
                break;
            case kPlaceGroupNext:
                e->position = {x + px, y - py};
                x += px + ew;
                groupW = std::max(groupW, x);
                h = std::max(h, py + eh);
                group.push_back(e);
                break;
            case kPlaceGroupNewLine:
                y -= h;
                e->position = {px, y - py};
                x = px + ew;
                groupW = std::max(groupW, x);
                h = py + eh;
                group.push_back(e);
                break;
            default:
                break;  // left where it was made
        }
    }
    if (!group.empty())
        shiftGroup();
    return h - y;
}

UiRect* Menu::Item(int index, Node& parent, const menuItem& it) {
    const std::string name = "Item_" + std::to_string(index);
    auto finishButton = [&](UiRect& b, UiRect& c) -> UiRect* {
        const menuStyle& s = Style(it.style);
        const float u = Unit();
        const float bx = s.padding.x * u;
        const float by = s.padding.y * u;
        b.size = {c.size.x + bx, c.size.y + by};
        c.position = {bx * 0.5f, -by * 0.5f};
        return &b;
    };
    switch (it.type) {
        case kItemTextButton: {
            UiRect& b = ItemButton(name, parent, it);
            UiRect& t = ItemText("Text", b.node(), it);
            return finishButton(b, t);
        }
        case kItemText:
            return &ItemText(name, parent, it);
        case kItemChooser:
            break;
        case kItemPictureButton: {
            UiRect& b = ItemButton(name, parent, it);
            UiRect& c = ItemImage("Image", b.node(), it);
            return finishButton(b, c);
        }
        case kItemPicture:
            return &ItemImage(name, parent, it);
        default:
            return nullptr;
    }

    // The value chooser: one row H high, an arrow button at each end and the value between.
    const menuStyle s = Style(it.style);
    const float u = Unit();
    const float safeU = u != 0.0f ? u : 1.0f;  // the scratch style holds lengths in base units
    UiRect& c = ItemImage(name, parent, menuItem{});
    Node& cn = c.node();
    menuItem probe;
    probe.text = "long string for preferred size measurement";
    probe.style = it.style;
    UiRect& t = ItemText("Text", cn, probe);
    TextLabel& label = *t.node().Get<TextLabel>();
    const float sx = s.size.x * u, sy = s.size.y * u;
    const float qx = s.padding.x * u, qy = s.padding.y * u;
    float mw = 0.0f, mh = 0.0f;
    static const std::vector<std::string> kNoPhrases;
    const std::vector<std::string>& phrases = sMain ? sMain->InterfacePhrases() : kNoPhrases;
    for (std::size_t k = 0; k < it.items.size(); ++k) {
        if (!it.names.empty()) {
            label.text = k < it.names.size() ? it.names[k] : std::string();
        } else {
            const std::int32_t p = it.items[k];
            label.text = p >= 0 && p < static_cast<std::int32_t>(phrases.size())
                             ? phrases[static_cast<std::size_t>(p)]
                             : std::string();
        }
        mw = std::max(mw, label.PreferredWidth());
        mh = std::max(mh, label.PreferredHeight());
    }
    const float H = sy > 0.0f ? sy : qy + mh;
    const float Wd = sx > 0.0f ? sx : qx + mw + 2.0f * H;
    c.size = {Wd, H};

    menuStyle& scratch = styles[kStyleScratch];
    scratch = menuStyle{};
    scratch.fontSize = s.fontSize;
    scratch.fontColor = s.fontColor;
    scratch.size = {(Wd - 2.0f * H) / safeU, H / safeU};
    scratch.padding = s.padding;
    UIText(t.node(), {}, kStyleScratch);
    t.position = {qx / 2.0f + H, -qy / 2.0f};

    Node* layer = layers.empty() ? nullptr : layers.back();
    auto arrow = [this, index, layer](int act) {
        return [this, index, layer, act](std::int32_t) {
            // Only the top layer's choosers step; one under a message stays as it is.
            if (layers.empty() || layers.back() != layer)
                return;
            ItemSelectAction(index, act);
        };
    };
    const Vec2 arrowSize{qx / 2.0f + H, H};

    scratch = menuStyle{};
    menuItem left;
    left.fun = arrow(1);
    UiRect& l = ItemButton("Button_left", cn, left);
    l.size = arrowSize;
    l.position = {0.0f, 0.0f};

    scratch = menuStyle{};
    scratch.size = {H / safeU, H / safeU};
    scratch.padding = {qy / safeU, qy / safeU};
    menuItem leftIcon;
    leftIcon.image = iconLeft;
    UiRect& li = ItemImage("Image", l.node(), leftIcon);
    li.position = {qy / 2.0f, -qy / 2.0f};

    scratch = menuStyle{};
    menuItem right;
    right.fun = arrow(2);
    UiRect& r = ItemButton("Button_right", cn, right);
    r.size = arrowSize;
    r.position = {Wd - r.size.x, 0.0f};

    scratch = menuStyle{};
    scratch.size = {H / safeU, H / safeU};
    scratch.padding = {qy / safeU, qy / safeU};
    menuItem rightIcon;
    rightIcon.image = iconRight;
    UiRect& ri = ItemImage("Image", r.node(), rightIcon);
    ri.position = {qy / 2.0f + qx / 2.0f, -qy / 2.0f};

    ShowValue(cn, it, it.id);
    return &c;
}

// --- Widgets ---

UiRect& Menu::ItemButton(const std::string& name, Node& parent, const menuItem& item,
                         Node* existing) {
    Node& n = existing ? *existing : Make(buttonTemplate, name, parent);
    std::function<void()> handler;
    if (item.fun)
        handler = [fun = item.fun] { fun(0); };
    return UIButton(n, item.style, std::move(handler));
}

UiRect& Menu::ItemText(const std::string& name, Node& parent, const menuItem& item,
                       Node* existing) {
    Node& n = existing ? *existing : Make(textTemplate, name, parent);
    return UIText(n, item.text, item.style);
}

UiRect& Menu::ItemImage(const std::string& name, Node& parent, const menuItem& item,
                        Node* existing) {
    Node& n = existing ? *existing : Make(imageTemplate, name, parent);
    return UIImage(n, item.image, item.style);
}

UiRect& Menu::UIButton(Node& element, int style, std::function<void()> handler) {
    Ensure<Image>(element).tint = Style(style).bgColor;
    Button& b = Ensure<Button>(element);
    b.RemoveAllListeners();
    if (handler)
        b.AddListener(std::move(handler));
    return TopLeftRect(element);
}

UiRect& Menu::UIText(Node& element, std::string_view text, int style) {
    const menuStyle& s = Style(style);
    TextLabel& label = Ensure<TextLabel>(element);
    UiRect& rect = TopLeftRect(element);
    label.text = std::string(text);
    // The platform draws no italic face: italic falls back to the normal one.
    label.style = s.fontStyle == 1 ? FontStyle::Bold : FontStyle::Normal;
    if (s.align == 7)
        label.align = TextAlign::Left;
    if (s.align == 3)
        label.align = TextAlign::Right;
    label.fontSize = std::trunc(s.fontSize * Unit());
    label.color = s.fontColor;
    const float fx = ScreenX(s.size.x), fy = ScreenY(s.size.y);
    const float gx = ScreenX(s.padding.x), gy = ScreenY(s.padding.y);
    // A fixed width wraps the text at it, a fixed height keeps the text within it. A text that
    // fits its own width still wraps before it would leave the screen: 90 % of it, less the
    // label's padding and a button's around it (the same again).
    label.fit = fx > 0.0f ? (fy > 0.0f ? TextFit::Box : TextFit::Wrap)
                          : (fy > 0.0f ? TextFit::Height : TextFit::Line);
    label.maxWidth =
        std::max(Unit(), 0.9f * static_cast<float>(engine().display.width) - 2.0f * gx);
    if (fx <= 0.0f && fy <= 0.0f) {
        rect.size = {label.PreferredWidth(), label.PreferredHeight()};
        rect.size = {gx + label.PreferredWidth(), gy + label.PreferredHeight()};
    } else if (fx > 0.0f && fy > 0.0f) {
        rect.size = {fx - gx, fy - gy};
    } else if (fx > 0.0f) {
        rect.size = {fx - gx, label.PreferredHeight()};
        rect.size = {fx - gx, gy + label.PreferredHeight()};
    } else {
        rect.size = {label.PreferredWidth(), fy - gy};
        rect.size = {gx + label.PreferredWidth(), fy - gy};
    }
    return rect;
}

UiRect& Menu::UIImage(Node& element, std::shared_ptr<Picture> picture, int style) {
    const menuStyle& s = Style(style);
    Image& img = Ensure<Image>(element);
    if (picture)
        img.picture = std::move(picture);
    img.tint = s.itemColor;
    UiRect& rect = TopLeftRect(element);
    const float u = Unit();
    rect.size = {(s.size.x - s.padding.x) * u, (s.size.y - s.padding.y) * u};
    return rect;
}

// --- Interaction ---

void Menu::ItemSelectAction(int id, int act) {
    if (items.empty() || !items.back())
        return;
    std::vector<menuItem>& m = *items.back();
    if (id < 0 || id >= static_cast<int>(m.size()))
        return;
    menuItem it = m[static_cast<std::size_t>(id)];
    const int count = static_cast<int>(it.items.size());
    int v = 0;
    if (act == 2) {
        if (it.id >= count - 1)
            return;
        v = it.id + 1;
    } else if (act == 1) {
        v = it.id - 1;
        if (v < 0)
            return;
    } else {
        return;
    }
    it.id = v;
    m[static_cast<std::size_t>(id)] = it;
    ItemSelectValue(id, v);
    if (it.fun)
        it.fun(v);
}

void Menu::ItemSelectValue(int id, int val) {
    if (layers.empty() || items.empty() || !items.back())
        return;
    const std::vector<menuItem>& m = *items.back();
    if (id < 0 || id >= static_cast<int>(m.size()))
        return;
    Node* e = layers.back()->Find("Items/Viewport/Content/Item_" + std::to_string(id));
    if (!e)
        return;
    ShowValue(*e, m[static_cast<std::size_t>(id)], val);
}

void Menu::ShowValue(Node& e, const menuItem& it, int val) {
    const menuStyle& s = Style(it.style);
    const int count = static_cast<int>(it.items.size());
    if (Node* t = e.Child("Text")) {
        if (TextLabel* label = t->Get<TextLabel>()) {
            if (!it.names.empty()) {
                if (val >= 0 && val < static_cast<int>(it.names.size()))
                    label->text = it.names[static_cast<std::size_t>(val)];
            } else if (val >= 0 && val < count && sMain) {
                const std::int32_t p = it.items[static_cast<std::size_t>(val)];
                const auto& phrases = sMain->InterfacePhrases();
                // A language whose interface text is short shows nothing rather than crash.
                label->text = p >= 0 && p < static_cast<std::int32_t>(phrases.size())
                                  ? phrases[static_cast<std::size_t>(p)]
                                  : std::string();
            }
        }
    }
    SetTint(e.Find("Button_left/Image"), val >= 1 ? s.itemColor : s.bgColor);
    SetTint(e.Find("Button_right/Image"), val < count - 1 ? s.itemColor : s.bgColor);
}

Task Menu::Action(UiRect& element, int act) {
    if (act != kActionIntroLogo)
        co_return;
    Node* n = &element.node();
    Image* pic = n->Get<Image>();
    if (!pic)
        co_return;
    const Color c1 = HexToColor("FFFFFF00");
    const Color c2 = HexToColor("FFFFFFFF");
    float speed = 2.0f, v = 0.0f;
    // The sequence is owned by the element, so it dies with a closed layer at the latest at
    // the end of the frame; until then the layer's destroyed mark tells it to stop.
    do {
        v = std::min(v + speed * engine().time.deltaTime, 1.0f);
        if (Gone(*n))
            co_return;
        pic->tint = c1 + (c2 - c1) * std::clamp(v, 0.0f, 1.0f);
        co_await NextFrame{};
    } while (v < 1.0f);
    co_await WaitSeconds{1.0f};
    speed = 1.0f;
    v = 0.0f;
    do {
        v = std::min(v + speed * engine().time.deltaTime, 1.0f);
        if (Gone(*n))
            co_return;
        pic->tint = c1 + (c2 - c1) * (1.0f - v);
        co_await NextFrame{};
    } while (v < 1.0f);
    if (Gone(*n) || !sMain)
        co_return;
    sMain->GameIntroOk();
}

}  // namespace mv
