#include "scenes/GameScene.h"

#include "core/Main.h"
#include "diagnostics/Screenshot.h"
#include "diagnostics/fps.h"
#include "diagnostics/gfps.h"
#include "menu/Menu.h"
#include "menu/MenuFocus.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Trigger.h"
#include "platform/ui/Ui.h"
#include "scenes/Character.h"
#include "scenes/MenuTemplates.h"
#include "world/Map.h"
#include "world/MyCamera.h"
#include "world/Player.h"

namespace mv {

namespace {

Node& SurfaceTemplate(Node& parent) {
    Node& n = parent.AddChild("Surface");
    n.Add<MeshSlot>();
    return n;
}

Node& GateTemplate(Node& parent) {
    Node& gate = parent.AddChild("Gate");
    gate.Add<MeshSlot>();
    gate.Add<TriggerBox>();
    Node& text = gate.AddChild("Text");
    TextLabel& label = text.Add<TextLabel>();
    label.world = true;
    label.fontSize = 0.8f;  // world units: the digit fills most of the gate
    label.style = FontStyle::Bold;
    return gate;
}

Node& AddUi(Node& parent, const char* name) {
    Node& n = parent.AddChild(name);
    n.Add<UiRect>();
    return n;
}

void AddMap(Node& mainNode) {
    Node& mapNode = mainNode.AddChild("Map");
    Map& map = mapNode.Add<Map>();
    map.surfaceTemplate = SurfaceTemplate;
    map.gateTemplate = GateTemplate;
}

void AddPlayer(Node& mainNode) {
    Node& playerNode = mainNode.AddChild("PlayerBase").AddChild("Player");
    playerNode.Add<Player>();
    playerNode.Add<TriggerCapsule>();
    Node& character = playerNode.AddChild("Character");
    Animator& anim = character.Add<Animator>();
    AnimationState& oneShot = character.Add<AnimationState>();
    anim.states = Character::States(&oneShot);
    Node& model = character.AddChild("Model");
    SkinnedModel& skinned = model.Add<SkinnedModel>();
    model.Add<Character>().Rig(skinned, anim);
}

// The voice's source, and the answer cues' on a node of their own: a cue never stops or
// pauses a number being said, nor the other way round.
void AddCamera(Node& root, Main& main) {
    Node& camera = root.AddChild("Camera");
    camera.Add<MyCamera>();
    camera.Add<AudioSource>();
    main.asCue = &camera.AddChild("Cues").Add<AudioSource>();
}

void AddMenu(Node& canvas) {
    // The menu and its layer stack cover the screen: a layer is placed from its centre.
    Node& menuNode = AddUi(canvas, "Menu");
    menuNode.Get<UiRect>()->fill = true;
    RigMenu(menuNode.Add<Menu>());
    AddUi(menuNode, "Layers").Get<UiRect>()->fill = true;
    // The keyboard focus puts its ring after "Layers", above every layer.
    menuNode.Add<MenuFocus>();
}

// The play overlay's texts are white in a dark ring, legible over the pale sky and the sand
// alike.
TextLabel& AddOverlayText(Node& n) {
    TextLabel& t = n.Add<TextLabel>();
    t.outline = kOverlayOutline;
    t.outlineWidth = 0.07f;
    return t;
}

// The play overlay covers the screen and places its elements from its centre: the score
// by its top-left corner, the pause button by its top-right corner (its label too, from
// the button's top-right corner), the phrase by the middle of its top edge, the replay
// band by its centre and its speaker from the band's centre, the steering hint by the
// middle of its bottom edge.
void AddPlayOverlay(Node& canvas, const Display& display) {
    Node& overlay = AddUi(canvas, "Interface");
    overlay.SetActive(false);
    overlay.Get<UiRect>()->size = {static_cast<float>(display.width),
                                   static_cast<float>(display.height)};
    Node& score = AddUi(overlay, "Score");
    score.Get<UiRect>()->pivot = {0.0f, 1.0f};
    AddOverlayText(score).align = TextAlign::Left;
    Node& phrase = AddUi(overlay, "Phrase");
    phrase.Get<UiRect>()->pivot = {0.5f, 1.0f};
    AddOverlayText(phrase);
    // The correction of a lost number, by the middle of its top edge like the phrase, in a
    // warm amber: it must not pass for the next number, which is white.
    Node& correction = AddUi(overlay, "Correction");
    correction.Get<UiRect>()->pivot = {0.5f, 1.0f};
    AddOverlayText(correction).color = Main::kCorrectionColor;
    // Hear it again: a tap on the written number's band or on the speaker beside it says the
    // number once more. The speaker is a picture: the font has no such sign.
    Node& replay = AddUi(overlay, "Replay");
    replay.Add<Button>();
    Node& speaker = AddUi(replay, "Icon");
    speaker.Add<Image>().picture = std::make_shared<Picture>(Picture{"icon_speaker"});
    // The first level's steering hint, by the middle of its bottom edge, low on the screen
    // below the runner: clear of the written number and of the gates.
    Node& hint = AddUi(overlay, "Hint");
    hint.Get<UiRect>()->pivot = {0.5f, 0.0f};
    AddOverlayText(hint);
    Node& pause = AddUi(overlay, "Menu");
    pause.Get<UiRect>()->pivot = {1.0f, 1.0f};
    pause.Add<Button>();
    Node& pauseText = AddUi(pause, "Text");
    pauseText.Get<UiRect>()->anchor = {1.0f, 1.0f};
    pauseText.Get<UiRect>()->pivot = {1.0f, 1.0f};
    AddOverlayText(pauseText).text = "II";
}

// Developer read-outs: the frame-rate graph and counter (the window shows them only when
// asked to), and F9 for a screenshot, always.
void AddDiagnostics(Node& root) {
    Node& diagnostics = root.AddChild("Diagnostics");
    diagnostics.Add<gfps>();
    diagnostics.Add<fps>();
    root.AddChild("Screenshot").Add<Screenshot>();
}

// Pictures under assets/pictures, painted by tools/make_pictures.
void GivePictures(Main& main) {
    auto picture = [](const char* path) { return std::make_shared<Picture>(Picture{path}); };
    main.iconBack = picture("icon_back");
    main.iconDown = picture("icon_down");
    main.iconStar = picture("icon_star");
    main.iconLogo = picture("logo");
    main.logoTembrel = picture("logo_tembrel");
    main.logoCaspiro = picture("logo_caspiro");
    main.logoTembrelMulti = picture("logo_tembrelmulti");
}

}  // namespace

Main& BuildGameScene(Engine& engine) {
    Node& root = engine.root();
    Node& mainNode = root.AddChild("Main");
    Main& main = mainNode.Add<Main>();
    AddMap(mainNode);
    AddPlayer(mainNode);
    AddCamera(root, main);
    Node& canvas = AddUi(root, "Canvas");
    AddMenu(canvas);
    AddPlayOverlay(canvas, engine.display);
    AddDiagnostics(root);
    GivePictures(main);
    return main;
}

}  // namespace mv
