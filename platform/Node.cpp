/*
 * Builds a tree of named nodes: a parent owns its children and components, while parent_ and
 * engine_ are plain back pointers. Transforms are stored relative to the parent, and world values
 * are recomputed up to the root on each call. Attach, Destroy and the component destructor report
 * to the Engine, which must therefore outlive the tree.
 */
#include "platform/Node.h"

#include "platform/Engine.h"

namespace mv {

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
    return ref;
}

Node* Node::Child(std::string_view name) const {
    for (auto& c : children_) {
        // Destroy marks and queues a node, so a destroyed one may still be listed here; among live
        // duplicates the first added wins.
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
        // "a/b" looks up "a", then "b"; an empty path returns this node itself.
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

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->active_)
            return false;
    }
    return true;
}

Mat4 Node::WorldMatrix() const {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                 glm::scale(Mat4(1.0f), localScale);
    return parent_ ? parent_->WorldMatrix() * local : local;
}

Vec3 Node::WorldPosition() const {
    if (!parent_)
        return localPosition;
    return Vec3(parent_->WorldMatrix() * Vec4(localPosition, 1.0f));
}

Quat Node::WorldRotation() const {
    return parent_ ? parent_->WorldRotation() * localRotation : localRotation;
}

void Node::SetWorldPosition(Vec3 p) {
    if (!parent_) {
        localPosition = p;
        return;
    }
    // Needs an invertible parent matrix, so no ancestor may have a zero scale.
    localPosition = Vec3(glm::inverse(parent_->WorldMatrix()) * Vec4(p, 1.0f));
}

void Node::Attach(std::unique_ptr<Component> c) {
    // Both pointers are set before the engine hears of the component.
    c->node_ = this;
    c->engine_ = engine_;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_->OnComponentAttached(ref);
}

void Node::Destroy() {
    if (destroyed_)
        return;
    // Set before queueing, so a repeated call cannot queue the node twice.
    destroyed_ = true;
    engine_->QueueDestroy(this);
}

}  // namespace mv
