// The play overlay (score, pause button, written number and its speaker) and the screen
// set-up.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/scene/Engine.h"
#include "world/Map.h"
#include "world/MyCamera.h"

namespace mv {

namespace {

// What the overlay is laid out in: the screen's safe area (all of it where nothing covers
// the screen), its width and height, their halves hw and hh, its centre (cx, cy) from the
// screen's centre, and fs, the font size of the score and the pause sign. The measures below
// speak in them; an element's position adds the centre, its children's do not.
struct OverlayUnits {
    float w, h, hw, hh, fs, cx, cy;
    float tap;  // a fingertip: the smallest a button may be, 48 CSS pixels
};

OverlayUnits UnitsOf(const Display& display) {
    const SafeArea& s = display.safeArea;
    // An inset larger than the screen leaves a sliver, never a negative box.
    const float w = std::max(1.0f, static_cast<float>(display.width - s.left - s.right));
    const float h = std::max(1.0f, static_cast<float>(display.height - s.top - s.bottom));
    const float cx = 0.5f * static_cast<float>(s.left - s.right);
    const float cy = 0.5f * static_cast<float>(s.bottom - s.top);
    return {w, h, w / 2.0f, h / 2.0f, h * 0.045f, cx, cy, 48.0f * display.pixelsPerCss};
}

Vec2 At(const OverlayUnits& u, float x, float y) {
    return {u.cx + x, u.cy + y};
}

// The score, along the top left.
void PlaceScore(TextLabel& score, const OverlayUnits& u) {
    score.fontSize = u.fs;
    if (auto* r = score.node().Get<UiRect>()) {
        r->size = {0.9f * u.hw, 1.2f * u.fs};
        r->position = At(u, -0.9f * u.hw, 0.97f * u.hh);
    }
}

// The pause button in the top right corner, and its label, the pause sign.
void PlacePauseButton(Node& menu, const OverlayUnits& u) {
    // The label hangs from the button's top-right corner, 0.125 fs + 0.1 hw in from its
    // right edge; `reach` is how far its left edge lies from that edge.
    float reach = 0.0f, labelWidth = 0.0f;
    if (Node* textNode = menu.Child("Text")) {
        if (auto* label = textNode->Get<TextLabel>()) {
            label->fontSize = u.fs;
            if (auto* r = textNode->Get<UiRect>()) {
                labelWidth = label->PreferredWidth();
                r->size = {labelWidth, 1.2f * u.fs};
                r->position = {-0.125f * u.fs - 0.1f * u.hw, -0.03f * u.hh};
                reach = 0.125f * u.fs + 0.1f * u.hw + labelWidth;
            }
        }
    }
    if (auto* r = menu.Get<UiRect>()) {
        // On a 9:16 portrait screen (0.1 hw = 0.625 fs) the 2.25 fs button leaves
        // 1.5 fs - the label's width free left of the label. A wider screen pushes the
        // label further in, so the button grows to keep that margin and a tap on the glyph
        // still lands on it; a narrower one keeps the 2.25 fs. A label too wide for that
        // margin still gets 0.125 fs, as on its right.
        const float margin = std::max(1.5f * u.fs - labelWidth, 0.125f * u.fs);
        // On a short landscape phone that is less than a fingertip: never less than one.
        r->size = {std::max({2.25f * u.fs, reach + margin, u.tap}),
                   std::max(0.06f * u.hh + 1.2f * u.fs, u.tap)};
        r->position = At(u, u.hw, u.hh);
    }
}

// The written number, across the top.
void PlaceWrittenNumber(TextLabel& phrase, const OverlayUnits& u) {
    phrase.fontSize = 1.3f * u.fs;
    // The written number keeps to its box in one or two lines, shrinking where it must.
    phrase.fit = TextFit::Box;
    phrase.maxLines = 2;
    if (auto* r = phrase.node().Get<UiRect>()) {
        r->size = {1.8f * u.hw, 0.7f * u.hh};
        r->position = At(u, 0.0f, u.hh);
    }
}

// The correction of a lost number: where the level shows no written number, in its place
// (the same box, a little smaller); where it does, on one line just below it, between the
// written number's two lines and the far track, so that both can be read at once.
void PlaceCorrection(TextLabel& correction, const OverlayUnits& u, bool belowWritten) {
    correction.fit = TextFit::Box;
    if (belowWritten) {
        correction.fontSize = u.fs;
        correction.maxLines = 1;
    } else {
        correction.fontSize = 1.2f * u.fs;
        correction.maxLines = 2;
    }
    if (auto* r = correction.node().Get<UiRect>()) {
        r->size = belowWritten ? Vec2(1.8f * u.hw, 1.6f * u.fs) : Vec2(1.8f * u.hw, 0.7f * u.hh);
        r->position = At(u, 0.0f, belowWritten ? 0.5f * u.hh : u.hh);
    }
}

// The band that says the number again, over the written number, and its speaker.
void PlaceReplayBand(Node& replay, const OverlayUnits& u) {
    // The band is the written number's middle, 3.2 fs tall: two lines of it. Its top stays
    // below the pause button on any screen (fs is 0.09 hh: 0.65 hh + 1.6 fs < 0.94 hh -
    // 1.2 fs).
    if (auto* r = replay.Get<UiRect>()) {
        r->size = {1.8f * u.hw, 3.2f * u.fs};
        r->position = At(u, 0.0f, 0.65f * u.hh);
    }
    // The speaker sits in the score's row, just right of the middle where the score's box
    // ends, 1.2 fs square like the score's line; a tap on it is the band's too.
    if (Node* icon = replay.Child("Icon")) {
        if (auto* r = icon->Get<UiRect>()) {
            r->size = {1.2f * u.fs, 1.2f * u.fs};
            r->position = {0.725f * u.fs, 0.97f * u.hh - 0.6f * u.fs - 0.65f * u.hh};
        }
    }
}

// The first level's steering hint: low in the middle, its bottom edge 0.03 h above the
// screen's, in one or two lines of the score's size (smaller where it must), below the
// runner's feet: clear of the written number and its correction at the top and of the gates,
// which pass the runner higher up.
void PlaceSteerHint(TextLabel& hint, const OverlayUnits& u) {
    hint.fontSize = u.fs;
    hint.fit = TextFit::Box;
    hint.maxLines = 2;
    if (auto* r = hint.node().Get<UiRect>()) {
        r->size = {1.8f * u.hw, 2.4f * u.fs};
        r->position = {0.0f, -u.hh + 0.03f * u.h};
    }
}

// Makes `callback` the one thing a tap on the node's button does.
void OnTap(Node& node, std::function<void()> callback) {
    if (auto* button = node.Get<Button>()) {
        button->RemoveAllListeners();
        button->AddListener(std::move(callback));
    }
}

}  // namespace

void Main::ScreenInit() {
    Display& d = engine().display;
    d.vsync = false;
    const int fpsIndex = std::clamp(gameFPS, 0, static_cast<int>(gameFPSArray.size()) - 1);
    d.targetFrameRate = gameFPSArray[fpsIndex];
    d.qualityPreset = (gameGraphics >= 1 && gameGraphics <= 3) ? gameGraphics + 2 : 2;
    ScreenScale();
}

void Main::ScreenScale() {
    const Display& d = engine().display;
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    // The menus' smallest tap targets are two units, so a unit of kMinUnitCss CSS pixels keeps
    // each at 48 (about 9 mm, a fingertip) on a short landscape screen, which then scrolls
    // more. The width bound stays: every layout counts on 12.5 units across.
    const float fingertip = kMinUnitCss * std::max(d.pixelsPerCss, 0.1f);
    baseUnit = std::min(w * 0.08f, std::max(h * 0.042f, fingertip));
}

void Main::InterfaceLayout() {
    const Display& d = engine().display;
    const OverlayUnits u = UnitsOf(d);
    Node* overlay = engine().Find("Canvas/Interface");
    // The overlay spans the whole screen as it is now (its slide moves it as one); its
    // elements keep to the safe area within.
    if (UiRect* r = overlay ? overlay->Get<UiRect>() : nullptr)
        r->size = {static_cast<float>(d.width), static_cast<float>(d.height)};
    PlaceScore(*tmScore, u);
    if (Node* menu = overlay ? overlay->Child("Menu") : nullptr)
        PlacePauseButton(*menu, u);
    PlaceWrittenNumber(*tmPhrase, u);
    PlaceCorrection(*tmCorrection, u, levelData.master <= kLastWrittenStage);
    if (Node* replay = overlay ? overlay->Child("Replay") : nullptr)
        PlaceReplayBand(*replay, u);
    PlaceSteerHint(*tmHint, u);
}

void Main::ScreenFollow() {
    const Display& d = engine().display;
    if (d.shapeChanges == laidOutShape_)
        return;
    laidOutShape_ = d.shapeChanges;
    ScreenScale();
    InterfaceLayout();
    sMenu->Relayout();
    sMap->FitScreen();
    sCamera->FitScreen();
    // A drag after a turn covers the same share of the new width as before it.
    playerControlThreshold = SteeringThreshold();
}

void Main::InterfaceOpen() {
    InterfaceLayout();
    Node* overlay = engine().Find("Canvas/Interface");
    InterfaceScores(0);
    // A press that became a drag steered (GamePlay): it pauses nothing.
    if (Node* menu = overlay ? overlay->Child("Menu") : nullptr) {
        OnTap(*menu, [this] {
            if (PressIsTap())
                GamePause(true);
        });
    }
    // Only a press that stays put says the number again; one that became a drag steered.
    if (Node* replay = overlay ? overlay->Child("Replay") : nullptr) {
        OnTap(*replay, [this] {
            if (PressIsTap())
                ReplayPhrase();
        });
    }

    // A new level: nothing of the last one is corrected or said any more.
    ++correctionLevel_;
    correctionWaiting_.clear();
    correctionWaiting_.reserve(100);  // each number once at most: play never grows it
    CorrectionEnd();
    InterfacePhrase(std::string());
    engine().StartTask(*this, GoInterfaceMove(true));
}

void Main::InterfaceClose() {
    CorrectionEnd();
    InterfacePhrase(std::string());
    engine().StartTask(*this, GoInterfaceMove(false));
}

void Main::InterfacePhrase(const std::string& txt) {
    tmPhrase->text = txt;
}

// The written number after the voice: the note above Main::AddFrame (core/Frames.cpp).
Task Main::InterfacePhrase(std::string txt, float delay) {
    co_await WaitSeconds{delay};
    InterfacePhrase(txt);
}

// A correction: the lost number on its own line until its time is up; a newer one takes it.
void Main::CorrectionShow(std::string text) {
    correctionShown_ = true;
    tmCorrection->text = std::move(text);
    engine().StartTask(*this, CorrectionTimeout(++correctionSerial_, kCorrectionSeconds));
}

void Main::CorrectionEnd() {
    if (!correctionShown_)
        return;
    correctionShown_ = false;
    ++correctionSerial_;
    tmCorrection->text.clear();
}

Task Main::CorrectionTimeout(int serial, float seconds) {
    co_await WaitSeconds{seconds};
    if (serial == correctionSerial_)
        CorrectionEnd();
}

Task Main::GoInterfaceMove(bool open) {
    Node* overlay = engine().Find("Canvas/Interface");
    if (!overlay)
        co_return;
    UiRect* rect = overlay->Get<UiRect>();
    const float fontSize = tmScore->fontSize;
    float y1 = 0.0f, y2 = 4.0f * fontSize, val = 0.5f;
    const float speed = 0.5f * sCamera->transitionSpeed;
    float start = 0.0f;
    if (open) {
        overlay->SetActive(true);
    } else {
        y1 = 4.0f * fontSize;
        y2 = 0.0f;
        start = 0.5f;
    }
    while (true) {
        if (!(val > 0.0f))
            break;
        val = std::max(0.0f, val - speed * engine().time.deltaTime);
        float a = Clamp01(start + val);
        a = 3.0f * a * a - 2.0f * a * a * a;
        const float y = a * y2 + (1.0f - a) * y1;
        // An interface element's local position is its rectangle's position.
        if (rect) {
            rect->position = Vec2(0.0f, y);
        } else {
            overlay->localPosition = Vec3(0.0f, y, 0.0f);
        }
        co_await NextFrame{};
        // A level started again before the slide out ended: its slide in owns the overlay now,
        // and hiding it at the end would leave the whole level without score or pause button.
        if (!open && state == kStatePlaying)
            co_return;
    }
    if (!open)
        overlay->SetActive(false);
}

}  // namespace mv
