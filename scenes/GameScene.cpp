#include "scenes/GameScene.h"

#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/Animator.h"
#include "platform/Trigger.h"
#include "platform/Ui.h"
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

void AddBox(Mesh& m, Vec3 lo, Vec3 hi, Vec2 cell, std::uint8_t bone) {
    const Vec3 c[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z},
    };
    // Each face as lower left, lower right, upper left, upper right seen from outside.
    const int faces[6][4] = {{0, 1, 2, 3}, {1, 5, 3, 7}, {4, 0, 6, 2},
                             {5, 4, 7, 6}, {2, 3, 6, 7}, {4, 5, 0, 1}};
    for (const auto& f : faces) {
        const auto s = static_cast<std::int32_t>(m.vertices.size());
        for (int k : f) {
            m.vertices.push_back(c[k]);
            m.uv.push_back(cell);
            m.bones.push_back(bone);
        }
        const Vec3 n = SafeNormalize(glm::cross(c[f[2]] - c[f[0]], c[f[1]] - c[f[0]]));
        for (int k = 0; k < 4; ++k) m.normals.push_back(n);
        for (std::int32_t i : {s, s + 2, s + 3, s, s + 3, s + 1}) m.triangles.push_back(i);
    }
    m.uv2.resize(m.vertices.size(), Vec2(1.0f));
    m.uv3.resize(m.vertices.size(), Vec2(1.0f));
}

Node& AddUi(Node& parent, const char* name) {
    Node& n = parent.AddChild(name);
    n.Add<UiRect>();
    return n;
}

}  // namespace

std::shared_ptr<Mesh> MakeCharacterMesh() {
    auto m = std::make_shared<Mesh>();
    // Cell centres: shoes 0, shorts 2, shirt 3, skin 4.
    const Vec2 shoes(0.125f, 0.125f), shorts(0.875f, 0.125f), shirt(0.125f, 0.5f),
        skin(0.5f, 0.5f);
    AddBox(*m, {-0.25f, 0.0f, -0.15f}, {-0.03f, 0.12f, 0.2f}, shoes, 0);
    AddBox(*m, {0.03f, 0.0f, -0.15f}, {0.25f, 0.12f, 0.2f}, shoes, 0);
    AddBox(*m, {-0.22f, 0.12f, -0.1f}, {0.22f, 0.55f, 0.1f}, shorts, 0);
    AddBox(*m, {-0.26f, 0.55f, -0.13f}, {0.26f, 0.95f, 0.13f}, shirt, 0);
    AddBox(*m, {-0.13f, 0.95f, -0.13f}, {0.13f, 1.2f, 0.13f}, skin, 0);
    return m;
}

Main& BuildGameScene(Engine& engine) {
    Node& root = engine.root();

    Node& mainNode = root.AddChild("Main");
    Main& main = mainNode.Add<Main>();

    Node& mapNode = mainNode.AddChild("Map");
    Map& map = mapNode.Add<Map>();
    map.surfaceTemplate = SurfaceTemplate;
    map.gateTemplate = GateTemplate;

    Node& playerNode = mainNode.AddChild("PlayerBase").AddChild("Player");
    playerNode.Add<Player>();
    playerNode.Add<TriggerCapsule>();
    Node& character = playerNode.AddChild("Character");
    Animator& anim = character.Add<Animator>();
    AnimationState& oneShot = character.Add<AnimationState>();
    anim.states = {
        {"Idle", 0, 2.0f, true, 0, {}},
        {"Run", 1, 0.6f, true, 0, {}},
        {"Cheer", 11, 1.2f, false, 0, {&oneShot}},
        {"Jump", 12, 1.4f, false, 0, {&oneShot}},
        {"Dance", 13, 2.0f, false, 0, {&oneShot}},
    };
    Node& model = character.AddChild("Model");
    SkinnedModel& skinned = model.Add<SkinnedModel>();
    skinned.mesh = MakeCharacterMesh();
    skinned.bones = {&model};

    Node& camera = root.AddChild("Camera");
    camera.Add<MyCamera>();
    camera.Add<AudioSource>();

    Node& canvas = AddUi(root, "Canvas");
    Node& menuNode = AddUi(canvas, "Menu");
    menuNode.Add<Menu>();
    AddUi(menuNode, "Layers");

    Node& overlay = AddUi(canvas, "Interface");
    overlay.SetActive(false);
    Node& score = AddUi(overlay, "Score");
    TextLabel& scoreText = score.Add<TextLabel>();
    scoreText.align = TextAlign::Left;
    Node& phrase = AddUi(overlay, "Phrase");
    phrase.Add<TextLabel>();
    Node& pause = AddUi(overlay, "Menu");
    pause.Add<Button>();
    Node& pauseText = AddUi(pause, "Text");
    pauseText.Add<TextLabel>().text = "II";

    return main;
}

}  // namespace mv
