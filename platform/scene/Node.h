// Scene graph: named nodes with a local transform, children and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"

namespace mv {

class Engine;
class Node;
class TriggerVolume;

// Something attached to a node that the engine calls at fixed points of its life.
// Hooks run on the main thread only; none of them is called for a node that is inactive.
class Component {
public:
    virtual ~Component();

    Node& node() const { return *node_; }
    Engine& engine() const { return *engine_; }

    // Once, when the component's scene is built (or at once when added to a running scene).
    virtual void OnCreate() {}
    // Once, before the first frame the component sees.
    virtual void OnStart() {}
    // Every frame.
    virtual void OnFrame() { Unused(kStepFrame); }
    // Every frame, after all OnFrame steps and trigger contacts (the camera follows here).
    virtual void OnAfterFrame() { Unused(kStepAfterFrame); }
    // This node's trigger volume began to touch `other`.
    virtual void OnContact(TriggerVolume& /*other*/) {}
    // The immediate overlay is being drawn.
    virtual void OnOverlay() { Unused(kStepOverlay); }
    virtual void OnFocus(bool /*hasFocus*/) {}
    virtual void OnPause(bool /*paused*/) {}

private:
    friend class Node;
    friend class Engine;
    // The steps the engine calls on every component each frame. A component that keeps the
    // empty one of Component is left out of that step's walk once it has been seen to.
    enum Step : std::uint8_t { kStepFrame = 1, kStepAfterFrame = 2, kStepOverlay = 4 };
    void Unused(Step step);
    Node* node_ = nullptr;
    Engine* engine_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    std::uint8_t unusedSteps_ = 0;
};

class Node {
public:
    Node(Engine& engine, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Node* parent() const { return parent_; }
    Engine& engine() const { return *engine_; }

    // Children.
    Node& AddChild(std::string name);
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* Child(std::string_view name) const;
    // A descendant by a path of names separated by '/', e.g. "Items/Viewport/Content".
    Node* Find(std::string_view path) const;
    // Full path from the root, for messages and tests.
    std::string Path() const;

    // Activation.
    bool activeSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Local transform.
    Vec3 localPosition{0.0f};
    Quat localRotation = Identity();
    Vec3 localScale{1.0f};

    // World transform, from the parents. Each node keeps its last result and the inputs it
    // came from: the local transform, the parent and the parent's version. A call compares
    // those up the chain (bit for bit) and recomputes only the nodes whose inputs changed,
    // with the same operations as a fresh computation, so results stay exactly the same.
    // While the engine tests triggers no game code runs, and a node checked once in that
    // pass is not checked again.
    Mat4 WorldMatrix() const;
    Vec3 WorldPosition() const;
    Quat WorldRotation() const;
    Vec3 Forward() const { return WorldRotation() * Vec3(0, 0, 1); }
    Vec3 Up() const { return WorldRotation() * Vec3(0, 1, 0); }
    Vec3 Right() const { return WorldRotation() * Vec3(1, 0, 0); }
    void SetWorldPosition(Vec3 p);
    // The world matrix with a number that changes whenever it is recomputed (it may come out
    // the same): what is derived from the matrix can be kept while the number stays.
    const Mat4& WorldMatrix(std::uint64_t& version) const {
        const WorldCache& w = World();
        version = w.version;
        return w.matrix;
    }

    // Components.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* Get() const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Destruction happens at the end of the frame; until then the node stays in place.
    void Destroy();
    bool destroyed() const { return destroyed_; }

private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> c);

    // The cached world transform (see WorldMatrix) and what it was computed from. `version`
    // grows at each recomputation; a child compares it with the one it last saw.
    struct WorldCache {
        Mat4 matrix{1.0f};
        Mat4 local{1.0f};
        Quat rotation = Identity();  // worked out when asked for: valid at `rotationVersion`
        std::uint64_t rotationVersion = 0;
        Vec3 localPosition{0.0f};
        Quat localRotation = Identity();
        Vec3 localScale{1.0f};
        const Node* parent = nullptr;
        std::uint64_t parentVersion = 0;
        std::uint64_t version = 0;        // 0: never computed
        std::uint64_t checkedInPass = 0;  // see Engine::transformPass_
    };
    const WorldCache& World() const;
    // The world rotation of a node whose World() was just brought up to date.
    const Quat& CachedRotation() const;

    Engine* engine_;
    std::string name_;
    Node* parent_ = nullptr;
    bool active_ = true;
    bool destroyed_ = false;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable WorldCache world_;
    mutable bool activeInHierarchy_ = true;
    mutable std::uint64_t activeShape_ = 0;  // the engine's shape when it was found
};

}  // namespace mv
