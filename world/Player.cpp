/*
 * Moves the runner between two lanes, leans the body on the way, switches between menu and running
 * poses, and colours the clothes. moveValue runs from -1 (left) to 1 (right); OnFrame drives it by
 * stateMove and Set turns it into a position and a lean. Mode changes pose at once or through the
 * steps of transitionState. For clothes, AddMesh may prepare a look that Repaint later puts on and
 * saves.
 */
#include "world/Player.h"

#include <sstream>

#include "core/Main.h"
#include "platform/scene/Engine.h"
#include "world/Map.h"

namespace mv {

namespace {

// An empty string gives an empty list, and a comma at the very end adds no empty item.
std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(item);
    return out;
}

constexpr const char* kPieceKeys[3] = {"player_shirt", "player_shorts", "player_shoes"};
// Grid cell of each piece: shirt, shorts, shoes.
constexpr int kPieceCells[3] = {3, 2, 0};

}  // namespace

void Player::OnCreate() {
    sMain = engine().Find("Main")->Get<Main>();
    if (Node* c = node().Child("Character"))
        anim = c->Get<Animator>();
    // A missing child leaves its pointer null, so every use of anim and render has to check first.
    if (Node* m = node().Find("Character/Model"))
        render = m->Get<SkinnedModel>();

    skinColor = Main::HexToColor("777777");
    const std::string bottoms =
        "111111,0A8316,00948F,0C1EBE,9F1026,E21414,0772EA,2E0CB7,B32910,821682,6B311D,E26A00,"
        "FFFFFF,FFFF00";
    colorSet = {
        SplitCommas("0A8316,00948F,0C1EBE,2E0CB7,9F1026,E21414,0772EA,B32910,653626,821682,"
                    "E26A00,FFFFFF,111111,FFFF00"),
        SplitCommas(bottoms),
        SplitCommas(bottoms),
    };
    bgColors = {{"B2B2B2"}, {"474747", "E26A00", "FFFFFF", "FFFF00"}};
    meshId = 0;
}

void Player::OnStart() {
    if (auto* capsule = node().Get<TriggerCapsule>()) {
        // The node's origin is at the feet, so the capsule's centre sits half the height up, at
        // 0.6.
        capsule->center = Vec3(0.0f, modelSize.y * 0.5f, 0.0f);
        capsule->radius = modelSize.x * 0.5f;
        capsule->height = modelSize.y;
    }
    // Only Repaint writes these, but a damaged store can hold anything: an index outside its
    // list would be worn as the first colour yet kept out of the bonus choice as if it were
    // some other one, so it reads as the first colour outright.
    for (int i = 0; i < 3; ++i) {
        const int saved = sMain->SavesLoad(kPieceKeys[i], 0, true);
        colors[i] = saved >= 0 && saved < static_cast<int>(colorSet[i].size()) ? saved : 0;
    }
    if (render && render->mesh)
        sMain->MeshSetColor(*render->mesh, ModelColors());

    if (Node* base = node().parent())
        base->localPosition = Vec3(0.0f, sMain->sMap->floorRadius, 0.0f);
    stateMove = -1;
    moveValue = -1.0f;
    // Set must come before Mode: with no sideways movement it resets the node's rotation, which
    // would wipe out the menu pose.
    Set();
    Mode(0, true);
}

void Player::Init() {
    stateMove = -1;
    moveValue = -1.0f;
    Set();
}

// mid indexes rot, so it must be 0 or 1. Without instant, the pose and its animation wait until
// OnFrame has brought the runner back to the left lane; the animation speed changes right away.
void Player::Mode(int mid, bool instant) {
    if (instant) {
        node().localRotation = rot[mid];
        transitionState = 0;
        if (anim)
            anim->SetInteger("mode", mid);
    } else {
        transitionRot[0] = node().localRotation;
        transitionRot[1] = rot[mid];
        transitionAnim = mid;
        transitionState = 10;
    }
    if (anim)
        anim->speed = mid == 1 ? sMain->playerSpeed / sMain->playerSpeedBase : 1.0f;
}

void Player::StartAnimation(int mid) {
    if (anim)
        anim->SetInteger("mode", mid);
}

void Player::Move(int val) {
    stateMove = val;
}

void Player::Pause(bool pause) {
    if (anim)
        anim->speed = pause ? 0.0f : sMain->playerSpeed / sMain->playerSpeedBase;
}

// The lean grows while x is changing and is dropped as soon as it stops, so this relies on being
// called each frame of a move.
void Player::Set() {
    const float trackOffset = sMain->sMap->trackOffset;
    const float x = trackOffset * (2.0f * Smooth((moveValue + 1.0f) / 2.0f) - 1.0f);
    const float old = node().localPosition.x;
    node().localPosition = Vec3(x, 0.0f, 0.0f);
    const float d = x - old;
    const float dt = engine().time.deltaTime;
    if (d > rotationThreshold) {
        const float r = Clamp(rotation + rotationSpeed * dt, -1.0f, 1.0f);
        // Straightens the body over the last quarter of the move: the cap is 1 up to moveValue
        // 0.5, 0.5 at 0.75 and 0 on arrival. The leftward branch mirrors this with negative
        // values.
        const float cap = 1.0f - Clamp(2.0f * moveValue - 1.0f, 0.0f, 1.0f);
        rotation = std::min(r, cap);
    } else if (d < -rotationThreshold) {
        const float r = Clamp(rotation - rotationSpeed * dt, -1.0f, 1.0f);
        const float cap = Clamp(-1.0f - 2.0f * moveValue, 0.0f, 1.0f) - 1.0f;
        rotation = std::max(r, cap);
    } else {
        rotation = 0.0f;
        node().localRotation = Identity();
        return;
    }
    node().localRotation = AngleAxis(rotation * rotationAngle, Vec3(0.0f, 1.0f, 0.0f));
}

void Player::OnFrame() {
    const float dt = engine().time.deltaTime;
    // Lane moves happen only in play, while a pose transition below runs in any state. A full
    // change of lane covers 2 at 9 per second, about 0.22 seconds.
    if (transitionState < 1) {
        if (sMain->state != kStatePlaying)
            return;
        moveValue = Clamp(moveValue + speedMove * dt * static_cast<float>(stateMove), -1.0f, 1.0f);
        Set();
        return;
    }
    // The steps count down: 10 sends the runner left, 9 waits for the left lane, 8 turns the body,
    // 0 is done.
    if (transitionState == 10) {
        stateMove = -1;
        transitionState = 9;
    }
    if (transitionState == 9) {
        moveValue = Clamp(moveValue + speedMove * dt * static_cast<float>(stateMove), -1.0f, 1.0f);
        Set();
        // The exact comparison works because Clamp returns the bound itself.
        if (moveValue == -1.0f) {
            transitionValue = 0.0f;
            transitionState = 8;
            if (anim)
                anim->SetInteger("mode", transitionAnim);
        }
        return;
    }
    transitionValue += sMain->playerSpeed * transitionRatio * dt;
    node().localRotation = Nlerp(transitionRot[0], transitionRot[1], Smooth(transitionValue));
    if (transitionValue >= 1.0f)
        transitionState = 0;
}

void Player::OnContact(TriggerVolume& other) {
    // Disabled first, so that the gate reports only once.
    other.enabled = false;
    sMain->OnCheckPoint(other.node());
}

// Cells without a piece of clothing keep skinColor. An index outside its list falls back to the
// first colour, so each list needs at least one entry.
std::vector<Color> Player::ModelColors() const {
    std::vector<Color> list(8, skinColor);
    for (int piece = 0; piece < 3; ++piece) {
        const auto& set = colorSet[piece];
        const int index = colors[piece];
        list[kPieceCells[piece]] = index >= 0 && index < static_cast<int>(set.size())
                                       ? Main::HexToColor(set[index])
                                       : Main::HexToColor(set[0]);
    }
    return list;
}

// Colours a mesh as if id were worn over the present clothes, without changing them. An id is the
// piece number times 100 plus a colour index: 203 is the shorts in their fourth colour. Other ids
// paint the clothes as they are.
void Player::MeshColor(Mesh& m, int id) {
    std::vector<Color> list = ModelColors();
    const int piece = id / 100;
    if (piece >= 1 && piece <= 3) {
        const auto& set = colorSet[piece - 1];
        const int index = id % 100;
        if (index >= 0 && index < static_cast<int>(set.size())) {
            list[kPieceCells[piece - 1]] = Main::HexToColor(set[index]);
        }
    }
    sMain->MeshSetColor(m, list);
}

// Does the colouring ahead of time on a separate mesh, so that Repaint with the same id only has
// to copy uv2 and uv3 across. A second call replaces the first look.
void Player::AddMesh(int id) {
    if (!render || !render->mesh)
        return;
    meshId = id;
    meshObj = std::make_shared<Mesh>();
    meshObj->vertices = render->mesh->vertices;
    meshObj->uv = render->mesh->uv;
    MeshColor(*meshObj, id);
}

void Player::Repaint(int id) {
    if (render && render->mesh) {
        if (id == meshId && meshObj) {
            render->mesh->uv2 = meshObj->uv2;
            render->mesh->uv3 = meshObj->uv3;
            render->mesh->Changed();
            meshId = 0;
        } else {
            MeshColor(*render->mesh, id);
            // The prepared look was worked out from the clothes worn before this bonus; the
            // piece changed here would come back with it.
            meshId = 0;
        }
    }
    // 203 gives piece 1 and index 3. An id outside the three pieces stops here, so nothing is
    // recorded or saved for it.
    const int piece = id / 100 - 1;
    if (piece < 0 || piece > 2)
        return;
    colors[piece] = id % 100;
    sMain->SavesSave(kPieceKeys[piece], id % 100, true);
}

// Modes up to 10 are left alone, so going from one lasting pose to another keeps the mode just
// set.
void AnimationState::OnStateExit(Animator& animator) {
    if (animator.GetInteger("mode") > 10)
        animator.SetInteger("mode", 0);
}

}  // namespace mv
