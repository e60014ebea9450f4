#include "menu/Menu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "menu/MenuHost.h"
#include "menu/MenuStyleIds.h"
#include "mesh/MeshBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"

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

// The pen of a list being laid out, y upward from the parent's top edge: rows go toward
// negative y. `y` is the top of the open line and `h` how far its elements reach below it;
// `x` is the right end of the line so far. A centred group is shifted as one once it ends.
class ItemFlow {
public:
    explicit ItemFlow(const UiRect* parent) : parent_(parent) {}

    // The form's rows go on one line each, the labels ending at `column` (pixels from the
    // left) and the values starting `gap` after it.
    void FormOnOneLine(float column, float gap) {
        formOneLine_ = true;
        formColumn_ = column;
        formGap_ = gap;
    }

    // Places `e` by its placement code, `gap` (x before it, y above it) in pixels.
    void Place(UiRect& e, std::int32_t col, Vec2 gap) {
        if (!group_.empty() && col != kPlaceGroupNext && col != kPlaceGroupNewLine)
            EndGroup();
        if (label_ && col == kPlaceFormValue) {
            FormRow(*label_, e);
            label_ = nullptr;
            return;
        }
        EndForm();
        if (col != kPlaceFormLabel)
            inForm_ = false;
        const float pw = ParentWidth();
        switch (col) {
            case kPlaceCentre:
                CloseLine(e, (pw - e.size.x) * 0.5f, gap.y);
                break;
            case kPlaceLeft:
                NewLine(e, gap);
                break;
            case kPlaceRight:
                CloseLine(e, pw - gap.x - e.size.x, gap.y);
                break;
            case kPlaceNext:
                OnLine(e, gap);
                break;
            case kPlaceColumn:
                InColumn(e, gap);
                break;
            case kPlaceCentreOnLine:
                CentreOnLine(e, (pw - e.size.x) * 0.5f, gap.y);
                break;
            case kPlaceGroupStart:
                NewLine(e, gap);
                group_.clear();
                groupW_ = x_;
                group_.push_back(&e);
                break;
            case kPlaceGroupNext:
                OnLine(e, gap);
                JoinGroup(e);
                break;
            case kPlaceGroupNewLine:
                NewLine(e, gap);
                JoinGroup(e);
                break;
            case kPlaceFormLabel:
                if (formOneLine_) {
                    label_ = &e;  // placed with its value
                    labelGap_ = gap.y;
                    break;
                }
                [[fallthrough]];
            case kPlaceFormValue:
                CloseLine(e, (pw - e.size.x) * 0.5f, gap.y);
                break;
            default:
                break;  // left where it was made
        }
    }

    // Centres the open group, if any, in the parent's width.
    void EndGroup() {
        if (group_.empty())
            return;
        const float d = (ParentWidth() - groupW_) * 0.5f;
        for (UiRect* g : group_)
            g->position.x += d;
        group_.clear();
    }

    // A label whose value never came stands centred on a line of its own.
    void EndForm() {
        if (!label_)
            return;
        UiRect& e = *label_;
        label_ = nullptr;
        inForm_ = false;
        CloseLine(e, (ParentWidth() - e.size.x) * 0.5f, labelGap_);
    }

    float Height() const { return h_ - y_; }

private:
    // A label and its value on one line, each centred in the row's height: the form's first
    // row the label's gap below the open line, every later one right under the one before.
    void FormRow(UiRect& label, UiRect& value) {
        const float top = y_ - h_ - (inForm_ ? 0.0f : labelGap_);
        inForm_ = true;
        const float rh = std::max(label.size.y, value.size.y);
        label.position = {formColumn_ - label.size.x, top - 0.5f * (rh - label.size.y)};
        value.position = {formColumn_ + formGap_, top - 0.5f * (rh - value.size.y)};
        y_ = top - rh;
        h_ = 0.0f;
        x_ = 0.0f;
    }

    float ParentWidth() const { return parent_ ? parent_->size.x : 0.0f; }

    // Below the open line at `ex`; nothing more joins this line.
    void CloseLine(UiRect& e, float ex, float py) {
        const float y2 = y_ - h_;
        e.position = {ex, y2 - py};
        y_ = y2 - (py + e.size.y);
        h_ = 0.0f;
        x_ = 0.0f;
    }

    // Starts a line at the left; what follows may join it.
    void NewLine(UiRect& e, Vec2 gap) {
        y_ -= h_;
        e.position = {gap.x, y_ - gap.y};
        x_ = gap.x + e.size.x;
        h_ = gap.y + e.size.y;
    }

    // Right of what the line holds.
    void OnLine(UiRect& e, Vec2 gap) {
        e.position = {x_ + gap.x, y_ - gap.y};
        x_ += gap.x + e.size.x;
        h_ = std::max(h_, gap.y + e.size.y);
    }

    // At the cursor, the line's top moving down below it.
    void InColumn(UiRect& e, Vec2 gap) {
        e.position = {x_ + gap.x, y_ - gap.y};
        const float b = y_ - gap.y - e.size.y;
        const float lb = y_ - h_;
        h_ = b >= lb ? b - lb : 0.0f;
        y_ = b;
    }

    // Centred at the line's top, which it closes.
    void CentreOnLine(UiRect& e, float ex, float py) {
        e.position = {ex, y_ - py};
        x_ = 0.0f;
        y_ -= std::max(h_, py + e.size.y);
        h_ = 0.0f;
    }

    void JoinGroup(UiRect& e) {
        groupW_ = std::max(groupW_, x_);
        group_.push_back(&e);
    }

    const UiRect* parent_;
    float y_ = 0.0f, h_ = 0.0f, x_ = 0.0f, groupW_ = 0.0f;
    std::vector<UiRect*> group_;
    bool formOneLine_ = false;
    float formColumn_ = 0.0f, formGap_ = 0.0f;
    UiRect* label_ = nullptr;  // a form label waiting for its value
    float labelGap_ = 0.0f;
    bool inForm_ = false;  // the last line placed is a form's row
};

// Where a form's rows (label, then value) all fit on one line each, the x at which the labels
// end so that the widest label and the widest value stand centred as one; negative where
// they do not fit, or there is no form. Lengths in pixels; a unit of margin stays at each side.
float FormColumn(const std::vector<menuItem>& list, const std::vector<UiRect*>& built, float width,
                 float gap, float unit) {
    float labels = 0.0f, values = 0.0f;
    bool any = false;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].col != kPlaceFormLabel || list[i + 1].col != kPlaceFormValue || !built[i] ||
            !built[i + 1])
            continue;
        any = true;
        labels = std::max(labels, built[i]->size.x);
        values = std::max(values, built[i + 1]->size.x);
    }
    const float row = labels + gap + values;
    if (!any || row > width - 2.0f * unit)
        return -1.0f;
    return 0.5f * (width - row) + labels;
}

// The widest and the tallest of a chooser's values in `label`, which is left holding the last.
Vec2 WidestValue(TextLabel& label, const menuItem& it, const std::vector<std::string>& phrases) {
    float mw = 0.0f, mh = 0.0f;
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
    return {mw, mh};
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

namespace {
// How deep the rounded edges of a panel and of a button's card are drawn, in base units.
constexpr float kPanelCornerUnits = 1.2f;
constexpr float kButtonCornerUnits = 0.5f;
}  // namespace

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
    if (reuse_) {
        for (const auto& c : parent.children()) {
            if (!c->destroyed() && c->name() == name)
                return *c;
        }
    }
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
    const bool reuse = reuse_;
    reuse_ = false;  // a new layer is new, even when opened while others are laid out again
    Node& layer = Make(layerTemplate, std::to_string(id), *trLayers);
    // A value chooser finds itself in the top layer while it is being built.
    layers.push_back(&layer);
    items.push_back(menuItems);
    plans_.push_back({id, styleLayer, styleHead, styleItems, headItems, {}, {}});
    ++layerChanges;
    Lay(layers.size() - 1);
    reuse_ = reuse;
}

void Menu::Lay(std::size_t index) {
    Node& layer = *layers[index];
    const LayerPlan& plan = plans_[index];
    const std::vector<menuItem>& menuItems = *items[index];
    Node* const outer = laying_;
    laying_ = &layer;
    const float u = Unit();
    const Display& d = engine().display;
    const float sw = static_cast<float>(d.width);
    const float sh = static_cast<float>(d.height);

    UiRect& lr = Ensure<UiRect>(layer);
    const menuStyle& ls = Style(plan.styleLayer);
    Ensure<Image>(layer).tint = ls.bgColor;
    const float px = ScreenX(ls.padding.x);
    const float py = ScreenY(ls.padding.y);
    const float lw = sw - px;
    const float lh = sh - py;
    lr.size = {lw, lh};
    lr.position = {-px / 2.0f, -py / 2.0f};

    // The layer's colour reaches the edges of the screen; its head and list keep to the part
    // of it that is in the safe area. In the layer's frame (from its centre) that part spans
    // x0..x1 and y0..y1: the layer touches the screen's left and bottom edges, and its strips
    // at the right and top take the first of the right and top insets.
    const SafeArea& sa = d.safeArea;
    const float x0 = -lw / 2.0f + static_cast<float>(sa.left);
    const float x1 = lw / 2.0f - std::max(0.0f, static_cast<float>(sa.right) - px);
    const float y0 = -lh / 2.0f + static_cast<float>(sa.bottom);
    const float y1 = lh / 2.0f - std::max(0.0f, static_cast<float>(sa.top) - py);
    const float iw = std::max(0.0f, x1 - x0);
    const float ih = std::max(0.0f, y1 - y0);

    const menuStyle& hs = Style(plan.styleHead);
    float hh = 0.0f;
    if (!plan.head.empty() || hs.size.y > 0.0f || hs.padding.y > 0.0f) {
        Node& head = EnsureChild(layer, "Head", {0.5f, 0.5f}, {0.0f, 1.0f});
        Ensure<Image>(head).tint = hs.bgColor;
        const float hsz = ScreenY(hs.size.y);
        const float hp = ScreenY(hs.padding.y);
        UiRect& hr = Ensure<UiRect>(head);
        hr.position = {x0, y1};
        hr.size.x = iw;
        const float itemsHeight = plan.head.empty() ? 0.0f : Items(head, plan.head);
        hh = hp + (hs.size.y > 0.0f ? hsz : itemsHeight);
        hr.size.y = hh;
    }

    if (!menuItems.empty()) {
        Node& area = EnsureChild(layer, "Items", {0.5f, 0.5f}, {0.0f, 1.0f});
        ScrollView& view = Ensure<ScrollView>(area);
        UiRect& ar = Ensure<UiRect>(area);
        ar.position = {x0, y1 - hh};
        ar.size = {iw, ih - hh};
        Node* viewport = area.Child("Viewport");
        if (!viewport) {
            viewport = &EnsureChild(area, "Viewport", {0.5f, 0.5f}, {0.5f, 0.5f});
            viewport->Get<UiRect>()->fill = true;
        }
        Node& content = EnsureChild(*viewport, "Content", {0.5f, 1.0f}, {0.0f, 1.0f});
        const menuStyle& is = Style(plan.styleItems);
        Image& plate = Ensure<Image>(content);
        plate.tint = is.bgColor;
        plate.slicePx = kPanelCornerUnits * u;
        UiRect& cr = Ensure<UiRect>(content);
        // A panel that shows stands half a unit in from the screen's sides, its corners whole.
        const float margin = is.bgColor.a > 0.0f ? std::min(0.5f * u, 0.05f * ar.size.x) : 0.0f;
        const float aw = ar.size.x - 2.0f * margin;
        cr.position = {-aw / 2.0f, 0.0f};
        cr.size.x = aw;
        const float h = Items(content, menuItems);
        cr.size.y = h + is.padding.y * u;
        // A layer whose style names a least free top (size.y, read as its padding is) gives up
        // as much of the top as its list needs to stand whole, and a little more so that no
        // rounding leaves it a scroll, when that is enough.
        const float shortfall = cr.size.y - ar.size.y;
        const float give = shortfall + 0.1f * u;
        if (ls.size.y > 0.0f && shortfall > 0.0f && py - give >= ScreenY(ls.size.y)) {
            const float top = py - give;
            const float tall = sh - top;
            lr.size.y = tall;
            lr.position.y = -top / 2.0f;
            const float y1t = tall / 2.0f - std::max(0.0f, static_cast<float>(sa.top) - top);
            const float y0t = -tall / 2.0f + static_cast<float>(sa.bottom);
            if (Node* head = layer.Child("Head"))
                head->Get<UiRect>()->position.y = y1t;
            ar.position.y = y1t - hh;
            ar.size.y = std::max(0.0f, y1t - y0t) - hh;
        }
        // A list laid out again may scroll less far than before.
        view.scroll = std::clamp(view.scroll, 0.0f, UiMaxScroll(area));
    }
    // A copy: a dressing that opens a layer would move the plans under its feet.
    if (const std::function<void(Node&)> dress = plan.dress)
        dress(layer);
    laying_ = outer;
}

void Menu::Relayout() {
    if (sMain)
        sMain->ScreenScale();
    reuse_ = true;
    const std::size_t n = std::min(layers.size(), plans_.size());
    for (std::size_t i = 0; i < n && i < layers.size(); ++i) {
        if (plans_[i].refit && items[i])
            plans_[i].refit(*items[i]);
        Lay(i);
    }
    reuse_ = false;
}

void Menu::Refit(std::function<void(std::vector<menuItem>& list)> refit) {
    if (!plans_.empty())
        plans_.back().refit = std::move(refit);
}

void Menu::Dress(std::function<void(Node& layer)> dress) {
    if (layers.empty() || plans_.empty() || !dress)
        return;
    plans_.back().dress = dress;
    dress(*layers.back());
}

void Menu::Close() {
    if (layers.empty())
        return;
    layers.back()->Destroy();
    layers.pop_back();
    items.pop_back();
    if (!plans_.empty())
        plans_.pop_back();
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
    const float u = Unit();
    // Every element is built before any is placed: a form's rows take one line each only if
    // all of them fit.
    std::vector<UiRect*> built(list.size(), nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const menuItem& it = list[i];
        UiRect* e = Item(static_cast<int>(i), parent, it);
        built[i] = e;
        // Laid out again, an element's animation goes on where it was.
        if (e && it.action >= 1 && !reuse_)
            engine().StartTask(*e, Action(*e, it.action));
    }
    const UiRect* area = parent.Get<UiRect>();
    ItemFlow flow(area);
    const float gap = kFormGapUnits * u;
    const float column = FormColumn(list, built, area ? area->size.x : 0.0f, gap, u);
    if (column >= 0.0f)
        flow.FormOnOneLine(column, gap);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!built[i])
            continue;  // a kind that builds nothing takes no place
        const menuItem& it = list[i];
        flow.Place(*built[i], it.col, {it.padding.x * u, it.padding.y * u});
    }
    flow.EndForm();
    flow.EndGroup();
    return flow.Height();
}

UiRect* Menu::Item(int index, Node& parent, const menuItem& it) {
    const std::string name = "Item_" + std::to_string(index);
    switch (it.type) {
        case kItemTextButton: {
            UiRect& b = ItemButton(name, parent, it);
            UiRect& t = ItemText("Text", b.node(), it);
            PadButton(b, t, it.style);
            // However small its text, a button takes a fingertip: kMinTapUnits high, the text
            // in its middle.
            const float least = kMinTapUnits * Unit();
            if (b.size.y < least) {
                t.position.y -= 0.5f * (least - b.size.y);
                b.size.y = least;
            }
            return &b;
        }
        case kItemText:
            return &ItemText(name, parent, it);
        case kItemChooser:
            return &ItemChooser(index, name, parent, it);
        case kItemPictureButton: {
            UiRect& b = ItemButton(name, parent, it);
            UiRect& c = ItemImage("Image", b.node(), it);
            return &PadButton(b, c, it.style);
        }
        case kItemPicture:
            return &ItemImage(name, parent, it);
        default:
            return nullptr;
    }
}

UiRect& Menu::PadButton(UiRect& button, UiRect& content, int style) {
    const menuStyle& s = Style(style);
    const float u = Unit();
    const float bx = s.padding.x * u;
    const float by = s.padding.y * u;
    button.size = {content.size.x + bx, content.size.y + by};
    content.position = {bx * 0.5f, -by * 0.5f};
    return button;
}

struct Menu::ChooserRow {
    float width = 0.0f, height = 0.0f;  // the whole row; the arrows are as high
    float qx = 0.0f, qy = 0.0f;         // the chooser style's padding
    float safeU = 1.0f;                 // the base unit, 1 where there is none yet
};

// The value chooser: one row H high, an arrow button at each end and the value between.
UiRect& Menu::ItemChooser(int index, const std::string& name, Node& parent, const menuItem& it) {
    // A copy: kStyleScratch is the style of the row's parts below, and may be `it.style`.
    const menuStyle s = Style(it.style);
    const float u = Unit();
    UiRect& c = ItemImage(name, parent, menuItem{});
    Node& cn = c.node();
    menuItem probe;
    probe.text = "long string for preferred size measurement";
    probe.style = it.style;
    UiRect& t = ItemText("Text", cn, probe);
    static const std::vector<std::string> kNoPhrases;
    const std::vector<std::string>& phrases = sMain ? sMain->InterfacePhrases() : kNoPhrases;
    const Vec2 widest = WidestValue(*t.node().Get<TextLabel>(), it, phrases);

    ChooserRow row;
    row.safeU = u != 0.0f ? u : 1.0f;  // the scratch style holds lengths in base units
    const float sx = s.size.x * u, sy = s.size.y * u;
    row.qx = s.padding.x * u;
    row.qy = s.padding.y * u;
    // The arrows are as high as the row: never less than a fingertip.
    row.height = std::max(sy > 0.0f ? sy : row.qy + widest.y, kMinTapUnits * u);
    row.width = sx > 0.0f ? sx : row.qx + widest.x + 2.0f * row.height;
    c.size = {row.width, row.height};

    ChooserValue(t, s, row);
    ChooserArrow(cn, row, false, ChooserStep(index, 1));
    ChooserArrow(cn, row, true, ChooserStep(index, 2));
    ShowValue(cn, it, it.id);
    return c;
}

void Menu::ChooserValue(UiRect& text, const menuStyle& s, const ChooserRow& row) {
    const float H = row.height;
    menuStyle& scratch = styles[kStyleScratch];
    scratch = menuStyle{};
    scratch.fontSize = s.fontSize;
    scratch.fontColor = s.fontColor;
    scratch.size = {(row.width - 2.0f * H) / row.safeU, H / row.safeU};
    scratch.padding = s.padding;
    UIText(text.node(), {}, kStyleScratch);
    text.position = {row.qx / 2.0f + H, -row.qy / 2.0f};
}

ActionFun Menu::ChooserStep(int index, int act) {
    Node* layer = laying_ ? laying_ : (layers.empty() ? nullptr : layers.back());
    return [this, index, layer, act](std::int32_t) {
        // Only the top layer's choosers step; one under a message stays as it is.
        if (layers.empty() || layers.back() != layer)
            return;
        ItemSelectAction(index, act);
    };
}

void Menu::ChooserArrow(Node& rowNode, const ChooserRow& row, bool right, ActionFun step) {
    const float H = row.height, qx = row.qx, qy = row.qy, safeU = row.safeU;
    menuStyle& scratch = styles[kStyleScratch];

    scratch = menuStyle{};
    menuItem arrow;
    arrow.fun = std::move(step);
    UiRect& b = ItemButton(right ? "Button_right" : "Button_left", rowNode, arrow);
    b.size = {qx / 2.0f + H, H};
    b.position = {right ? row.width - b.size.x : 0.0f, 0.0f};

    scratch = menuStyle{};
    scratch.size = {H / safeU, H / safeU};
    scratch.padding = {qy / safeU, qy / safeU};
    menuItem icon;
    icon.image = right ? iconRight : iconLeft;
    UiRect& image = ItemImage("Image", b.node(), icon);
    image.position = {right ? qy / 2.0f + qx / 2.0f : qy / 2.0f, -qy / 2.0f};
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
    Image& plate = Ensure<Image>(element);
    plate.tint = Style(style).bgColor;
    plate.slicePx = kButtonCornerUnits * Unit();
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
