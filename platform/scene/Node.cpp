#include "platform/scene/Node.h"

#include <cstring>

#include "platform/scene/Engine.h"

namespace mv {

void Component::Unused(Step step) {
    if (unusedSteps_ & step)
        return;
    unusedSteps_ = static_cast<std::uint8_t>(unusedSteps_ | step);
    if (engine_)
        ++engine_->unusedSteps_;
}

Component::~Component() {
    if (engine_)
        engine_->OnComponentDestroyed(*this);
}

Node::Node(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Node::~Node() {
    // Components first: they may still look at their children while going.
    components_.clear();
    children_.clear();
}

Node& Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(*engine_, std::move(name));
    child->parent_ = this;
    Node& ref = *child;
    children_.push_back(std::move(child));
    ++engine_->shape_;
    return ref;
}

Node* Node::Child(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name && !c->destroyed_)
            return c.get();
    }
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        std::size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        n = n->Child(head);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

std::string Node::Path() const {
    if (!parent_)
        return name_;
    std::string p = parent_->Path();
    return p.empty() ? name_ : p + "/" + name_;
}

void Node::SetActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    ++engine_->shape_;
}

bool Node::ActiveInHierarchy() const {
    // Activation changes only through SetActive, which changes the scene's shape.
    if (activeShape_ == engine_->shape_)
        return activeInHierarchy_;
    bool active = true;
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->active_) {
            active = false;
            break;
        }
    }
    activeInHierarchy_ = active;
    activeShape_ = engine_->shape_;
    return active;
}

namespace {

// Bits, not values: -0 and +0 compare equal but may give different results, and a NaN
// never equals itself.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

const Node::WorldCache& Node::World() const {
    WorldCache& w = world_;
    const std::uint64_t pass = engine_->transformPass_;
    if (pass != 0 && w.checkedInPass == pass)
        return w;
    w.checkedInPass = pass;
    const WorldCache* up = parent_ ? &parent_->World() : nullptr;
    const std::uint64_t upVersion = up ? up->version : 0;
    const bool sameLocal = w.version != 0 && SameBits(w.localPosition, localPosition) &&
                           SameBits(w.localRotation, localRotation) &&
                           SameBits(w.localScale, localScale);
    if (sameLocal && w.parent == parent_ && w.parentVersion == upVersion)
        return w;
    // Often only a parent moved (the track turns under its gates): the local matrix stays.
    if (!sameLocal) {
        w.local = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(Mat4(1.0f), localScale);
        w.localPosition = localPosition;
        w.localRotation = localRotation;
        w.localScale = localScale;
    }
    w.matrix = up ? up->matrix * w.local : w.local;
    w.parent = parent_;
    w.parentVersion = upVersion;
    // A node only ever has the parent it was made under (AddChild), and a child dies with its
    // parent, so a version is never mistaken for one of another node at the same address.
    ++w.version;
    return w;
}

Mat4 Node::WorldMatrix() const {
    return World().matrix;
}

Vec3 Node::WorldPosition() const {
    if (!parent_)
        return localPosition;
    return Vec3(parent_->World().matrix * Vec4(localPosition, 1.0f));
}

const Quat& Node::CachedRotation() const {
    WorldCache& w = world_;
    if (w.rotationVersion != w.version) {
        w.rotation = parent_ ? parent_->CachedRotation() * localRotation : localRotation;
        w.rotationVersion = w.version;
    }
    return w.rotation;
}

Quat Node::WorldRotation() const {
    World();
    return CachedRotation();
}

void Node::SetWorldPosition(Vec3 p) {
    if (!parent_) {
        localPosition = p;
        return;
    }
    localPosition = Vec3(glm::inverse(parent_->World().matrix) * Vec4(p, 1.0f));
}

void Node::Attach(std::unique_ptr<Component> c) {
    c->node_ = this;
    c->engine_ = engine_;
    Component& ref = *c;
    components_.push_back(std::move(c));
    ++engine_->shape_;
    engine_->OnComponentAttached(ref);
}

void Node::Destroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    ++engine_->shape_;
    engine_->QueueDestroy(this);
}

}  // namespace mv
