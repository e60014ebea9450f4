#include "menu/MenuFocus.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "menu/Menu.h"
#include "menu/MenuHost.h"
#include "mesh/MeshBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

namespace mv {

namespace {

constexpr std::string_view kItemPrefix = "Item_";

bool Live(const Node& n) {
    for (const Node* p = &n; p; p = p->parent()) {
        if (p->destroyed() || !p->activeSelf())
            return false;
    }
    return true;
}

bool Pressable(const Node& n) {
    const Button* b = n.Get<Button>();
    return b && b->interactable && b->HasListeners();
}

// The list index in an element's name "Item_<i>"; -1 for any other name.
int ItemIndex(const Node& n) {
    const std::string& name = n.name();
    if (name.compare(0, kItemPrefix.size(), kItemPrefix) != 0)
        return -1;
    const char* first = name.data() + kItemPrefix.size();
    const char* last = name.data() + name.size();
    int index = -1;
    auto [ptr, ec] = std::from_chars(first, last, index);
    if (ec != std::errc() || ptr != last || first == last)
        return -1;
    return index;
}

}  // namespace

void MenuFocus::OnCreate() {
    menu_ = node().Get<Menu>();
    ring_ = &node().AddChild("Focus");
    ring_->Add<UiRect>().fill = true;
    ring_->SetActive(false);
    const char* names[4] = {"Top", "Bottom", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        Node& bar = ring_->AddChild(names[i]);
        UiRect& r = bar.Add<UiRect>();
        r.anchor = {0.0f, 0.0f};
        r.pivot = {0.0f, 0.0f};
        r.size = {0.0f, 0.0f};
        bar.Add<Image>().catchesPointer = false;
        bars_[i] = &bar;
    }
    if (menu_)
        seenChanges_ = menu_->layerChanges;
    stops_.reserve(32);
}

float MenuFocus::Unit() const {
    if (menu_ && menu_->sMain && menu_->sMain->BaseUnit() > 0.0f)
        return menu_->sMain->BaseUnit();
    const Display& d = engine().display;
    return std::min(0.08f * static_cast<float>(d.width), 0.042f * static_cast<float>(d.height));
}

void MenuFocus::OnFrame() {
    if (!menu_)
        return;
    if (menu_->layerChanges != seenChanges_) {
        seenChanges_ = menu_->layerChanges;
        Clear();
    }
    const MenuHost* host = menu_->sMain;
    if (menu_->layers.empty() || (host && host->Playing())) {
        Clear();
        return;
    }
    const Input& in = engine().input;
    if (in.PointerDown())
        Clear();

    const bool tab = in.KeyDown(Key::Tab);
    const bool shift = in.KeyHeld(Key::Shift);
    const int forward = (in.KeyDown(Key::Down) || (tab && !shift)) ? 1 : 0;
    const int back = (in.KeyDown(Key::Up) || (tab && shift)) ? 1 : 0;
    if (forward != 0 || back != 0)
        Move(forward - back);
    if (focused_ && chooser_ < 0 && (in.KeyDown(Key::Enter) || in.KeyDown(Key::Space))) {
        Press();
    } else if (focused_ && chooser_ >= 0) {
        if (in.KeyDown(Key::Left)) {
            Step(1);
        } else if (in.KeyDown(Key::Right)) {
            Step(2);
        }
    }
    if (focused_)
        PlaceRing();
}

void MenuFocus::CollectStops() {
    stops_.clear();
    if (!menu_ || menu_->layers.empty())
        return;
    Node& layer = *menu_->layers.back();
    if (const Node* head = layer.Child("Head")) {
        for (const auto& c : head->children()) {
            if (ItemIndex(*c) >= 0 && Live(*c) && Pressable(*c))
                stops_.push_back({c.get(), -1});
        }
    }
    if (const Node* content = layer.Find("Items/Viewport/Content")) {
        for (const auto& c : content->children()) {
            const int index = ItemIndex(*c);
            if (index < 0 || !Live(*c))
                continue;
            if (c->Child("Button_left") && c->Child("Button_right")) {
                stops_.push_back({c.get(), index});
            } else if (Pressable(*c)) {
                stops_.push_back({c.get(), -1});
            }
        }
    }
}

int MenuFocus::IndexOf(const Node* element) const {
    for (std::size_t i = 0; i < stops_.size(); ++i) {
        if (stops_[i].element == element)
            return static_cast<int>(i);
    }
    return -1;
}

void MenuFocus::Move(int delta) {
    CollectStops();
    if (stops_.empty()) {
        Clear();
        return;
    }
    const int n = static_cast<int>(stops_.size());
    const int at = focused_ ? IndexOf(focused_) : -1;
    // The first key only shows where the focus starts; so does a focus whose element stopped
    // being a stop meanwhile.
    Focus(at < 0 ? 0 : ((at + delta) % n + n) % n);
}

void MenuFocus::Focus(int index) {
    const Stop& s = stops_[static_cast<std::size_t>(index)];
    focused_ = s.element;
    chooser_ = s.chooser;
    ScrollIntoView(*focused_, index + 1 == static_cast<int>(stops_.size()));
    PlaceRing();
}

void MenuFocus::Clear() {
    focused_ = nullptr;
    chooser_ = -1;
    if (ring_)
        ring_->SetActive(false);
}

void MenuFocus::Press() {
    Button* b = focused_->Get<Button>();
    if (!b || !Live(*focused_))
        return;
    CollectStops();
    const int index = IndexOf(focused_);
    const int screen = menu_->GetLast();
    const std::size_t depth = menu_->layers.size();
    const std::uint64_t before = menu_->layerChanges;
    b->Tap();
    if (menu_->layerChanges != before)
        AfterAction(index, screen, depth);
}

void MenuFocus::Step(int act) {
    CollectStops();
    const int index = IndexOf(focused_);
    const int screen = menu_->GetLast();
    const std::size_t depth = menu_->layers.size();
    const std::uint64_t before = menu_->layerChanges;
    menu_->ItemSelectAction(chooser_, act);
    if (menu_->layerChanges != before)
        AfterAction(index, screen, depth);
}

void MenuFocus::AfterAction(int index, int screen, std::size_t depth) {
    // The old elements are not to be touched: the layer they were in is closed.
    seenChanges_ = menu_->layerChanges;
    focused_ = nullptr;
    chooser_ = -1;
    const MenuHost* host = menu_->sMain;
    const bool same = index >= 0 && menu_->GetLast() == screen && menu_->layers.size() == depth &&
                      !(host && host->Playing());
    if (same)
        CollectStops();
    if (!same || stops_.empty()) {
        Clear();
        return;
    }
    Focus(std::min(index, static_cast<int>(stops_.size()) - 1));
}

void MenuFocus::ScrollIntoView(const Node& element, bool last) {
    Node* viewNode = nullptr;
    for (Node* p = element.parent(); p; p = p->parent()) {
        if (p->Get<ScrollView>()) {
            viewNode = p;
            break;
        }
    }
    if (!viewNode)
        return;
    ScrollView& view = *viewNode->Get<ScrollView>();
    const UiFrame vf = UiNodeFrame(UiViewport(*viewNode));
    const float unit = vf.scale.y;
    if (unit <= 0.0f)
        return;
    // The ring around the element should show too, where the list lets it.
    const float margin = (gap + lineWidth) * Unit();
    const ScreenRect r = UiScreenRect(element);
    const float bottom = r.min.y - margin;
    float scroll = view.scroll;
    if (bottom < vf.rect.min.y)
        scroll += (vf.rect.min.y - bottom) / unit;
    // A content moved up by d view units moves the element up by d x unit pixels. An element
    // taller than the view shows its top.
    const float top = r.max.y + margin + (scroll - view.scroll) * unit;
    if (top > vf.rect.max.y)
        scroll -= (top - vf.rect.max.y) / unit;
    // Nothing after the last stop can take the focus, so it is shown now or never by keys.
    if (last && top <= vf.rect.max.y)
        scroll += (vf.rect.max.y - top) / unit;
    view.scroll = std::clamp(scroll, 0.0f, UiMaxScroll(*viewNode));
}

void MenuFocus::PlaceRing() {
    if (!focused_ || !Live(*focused_)) {
        Clear();
        return;
    }
    const float u = Unit();
    const float w = std::max(1.0f, lineWidth * u);
    const float g = gap * u;
    const ScreenRect r = UiScreenRect(*focused_);
    // Inside the screen, a gap clear of its edges (which a rounded corner, a bezel or a
    // scaled canvas can cut), even where the element touches one (the back arrow does):
    // there the ring closes in over the element rather than leave a side out.
    const ScreenRect screen = UiDisplayFrame(engine()).rect;
    const Vec2 out0 = glm::max(r.min - Vec2(g + w), screen.min + Vec2(g));
    const Vec2 out1 = glm::min(r.max + Vec2(g + w), screen.max - Vec2(g));
    const Vec2 in0 = out0 + Vec2(w), in1 = out1 - Vec2(w);
    const ScreenRect bars[4] = {
        {{out0.x, in1.y}, {out1.x, out1.y}},  // top, across the corners
        {{out0.x, out0.y}, {out1.x, in0.y}},  // bottom
        {{out0.x, in0.y}, {in0.x, in1.y}},    // left
        {{in1.x, in0.y}, {out1.x, in1.y}},    // right
    };
    // Cut to the list's viewport, widened by the ring itself: an element that shows whole
    // keeps its whole ring (a first row sits right at the top of the view), and one taller
    // than the view loses its ring where it leaves the view.
    std::optional<ScreenRect> clip = UiClipRect(*focused_);
    if (clip) {
        clip->min -= Vec2(g + w);
        clip->max += Vec2(g + w);
    }
    const bool styled = ringStyle >= 0 && ringStyle < static_cast<int>(menu_->styles.size());
    const Color tint = styled ? menu_->styles[static_cast<std::size_t>(ringStyle)].fontColor
                              : HexToColor("9C4200");
    ring_->SetActive(true);
    const UiFrame rf = UiNodeFrame(*ring_);
    const Vec2 scale = glm::max(rf.scale, Vec2(1e-6f));
    for (int i = 0; i < 4; ++i) {
        const ScreenRect b = clip ? Intersect(bars[i], *clip) : bars[i];
        Node& bar = *bars_[i];
        bar.SetActive(!b.Empty());
        UiRect& br = *bar.Get<UiRect>();
        br.position = (b.min - rf.rect.min) / scale;
        br.size = b.Size() / scale;
        bar.Get<Image>()->tint = tint;
    }
}

}  // namespace mv
