/*
 * Runs the scene frame by frame: Frame advances the clock, dispatches input, starts new
 * components, walks the active tree for OnFrame, reports trigger contacts, walks it again for
 * OnAfterFrame and resumes tasks. Component code may change the scene during these steps, so the
 * tree is walked by index and destroyed nodes stay in it until FlushDestroyed ends the frame. The
 * walks use cached lists that are valid for one value of shape_, and go on in the tree itself when
 * a call changes it. Services missing from EngineDesc are created and owned here.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <array>

#include "platform/scene/Trigger.h"
#include "platform/text/FontMetrics.h"

namespace mv {

namespace {

class NoResources : public Resources {
public:
    std::optional<std::string> LoadText(std::string_view) override { return std::nullopt; }
    std::shared_ptr<Clip> LoadClip(std::string_view) override { return nullptr; }
};

// Inherits the default Prepare, so clips are still decoded in a run without sound.
class SilentAudio : public AudioDevice {
public:
    void Play(AudioSource&, const Clip&, float) override {}
    void Stop(AudioSource&) override {}
    void Pause(AudioSource&) override {}
    void Resume(AudioSource&) override {}
};

}  // namespace

Engine::Engine(const EngineDesc& desc) : root_(std::make_unique<Node>(*this, "")) {
    random.Seed(desc.seed);
    display.width = desc.width;
    display.height = desc.height;
    if (!desc.store)
        ownStore_ = std::make_unique<MemoryStore>();
    if (!desc.resources)
        ownResources_ = std::make_unique<NoResources>();
    if (!desc.audio)
        ownAudio_ = std::make_unique<SilentAudio>();
    // Without a data folder there is no font to look for: measure roughly and say nothing.
    if (!desc.text) {
        ownText_ = desc.resources ? MakeTextMetrics(*desc.resources)
                                  : std::make_unique<RoughTextMetrics>();
    }
    // Services from the caller are borrowed and must outlive the engine.
    store_ = desc.store ? desc.store : ownStore_.get();
    resources_ = desc.resources ? desc.resources : ownResources_.get();
    audio_ = desc.audio ? desc.audio : ownAudio_.get();
    text_ = desc.text ? desc.text : ownText_.get();
    tasks_.reserve(64);
    contacts_.reserve(16);
}

Engine::~Engine() {
    // Tasks go before the components they belong to, and the emptied list leaves
    // OnComponentDestroyed no handle to destroy twice. The tree is reset by hand so that component
    // destructors can still call into an engine whose other members exist.
    for (TaskSlot& t : tasks_)
        t.handle.destroy();
    tasks_.clear();
    root_.reset();
}

Node* Engine::Find(std::string_view path) const {
    return root_->Find(path);
}

template <class F>
void Engine::ForEachActive(Node& n, F&& f) {
    // An inactive or destroyed node hides its whole subtree. CollectVisits must keep the same test
    // and order, or cached walks would differ from this one.
    if (!n.active_ || n.destroyed_)
        return;
    // Indices, not iterators: a step may add components or children.
    for (std::size_t i = 0; i < n.components_.size(); ++i)
        f(*n.components_[i]);
    for (std::size_t i = 0; i < n.children_.size(); ++i)
        ForEachActive(*n.children_[i], f);
}

void Engine::CollectVisits(Node& n) {
    if (!n.active_ || n.destroyed_)
        return;
    for (std::size_t i = 0; i < n.components_.size(); ++i)
        visits_.push_back({n.components_[i].get(), &n, i});
    for (std::size_t i = 0; i < n.children_.size(); ++i)
        CollectVisits(*n.children_[i]);
}

// The rest of a walk from the root that has just called component `nextComponent - 1` of
// `n`: the node's later components and its children, then the later siblings of it and of
// each of its parents. Children are only added during a frame, so places do not move.
template <class F>
void Engine::ContinueAfter(Node& n, std::size_t nextComponent, F& f) {
    // The node itself is not tested again, just as ForEachActive tests it only on entry: one that
    // deactivates itself still has its later components called.
    for (std::size_t i = nextComponent; i < n.components_.size(); ++i)
        f(*n.components_[i]);
    for (std::size_t i = 0; i < n.children_.size(); ++i)
        ForEachActive(*n.children_[i], f);
    // Climbs to the root, which has no parent. If c is the second of four children, the search
    // stops at i = 1 and places 2 and 3 are visited.
    for (Node* c = &n; c->parent_; c = c->parent_) {
        Node& p = *c->parent_;
        std::size_t i = 0;
        while (p.children_[i].get() != c)
            ++i;
        for (++i; i < p.children_.size(); ++i)
            ForEachActive(*p.children_[i], f);
    }
}

// The same calls in the same order as ForEachActive(*root_, f), without walking the tree
// while its shape stays. When a call changes the shape, the walk goes on in the tree from
// there, as ForEachActive would.
void Engine::RefreshVisits() {
    // visitsShape_ starts at 0 and shape_ at 1, so the first walk builds the list.
    if (visitsShape_ != shape_) {
        visits_.clear();
        CollectVisits(*root_);
        visitsShape_ = shape_;
    }
}

template <class F>
void Engine::ForEachActiveInScene(F&& f) {
    RefreshVisits();
    WalkVisits(visits_, f);
}

template <class F>
void Engine::WalkVisits(const std::vector<Visit>& visits, F& f) {
    const std::uint64_t shape = shape_;
    for (std::size_t k = 0; k < visits.size(); ++k) {
        const Visit v = visits[k];  // a nested walk may make the list anew
        f(*v.component);
        // A nested walk remakes visits_ only after a shape change, so this test also leaves the
        // loop before a remade list could be read at an old place.
        if (shape_ != shape) {
            ContinueAfter(*v.node, v.index + 1, f);
            return;
        }
    }
}

// Leaving out a component whose step is Component's own empty one changes nothing but the
// cost: there are hundreds of components, and most only draw or only answer contacts.
template <class F>
void Engine::ForEachActiveInScene(std::uint8_t step, F&& f) {
    RefreshVisits();
    // `step` must be one of the bits listed in stepVisits_ (1, 2 or 4); another value would leave
    // this null.
    StepVisits* sv = nullptr;
    for (StepVisits& candidate : stepVisits_) {
        if (candidate.step == step)
            sv = &candidate;
    }
    if (sv->walking == 0 && (sv->shape != visitsShape_ || sv->unused != unusedSteps_)) {
        sv->visits.clear();
        for (const Visit& v : visits_) {
            // With step 2, a component whose unusedSteps_ is 6 (4 + 2) is left out, and one with 5
            // (4 + 1) is kept.
            if (!(v.component->unusedSteps_ & step))
                sv->visits.push_back(v);
        }
        sv->shape = visitsShape_;
        sv->unused = unusedSteps_;
    }
    ++sv->walking;
    WalkVisits(sv->visits, f);
    --sv->walking;
}

// Inactive nodes are included, unlike in StartPending: their components are created now and
// started once active. The flag is set before the call, so a component that OnComponentAttached
// has already created during this pass is not created twice.
void Engine::CreateAll(Node& n) {
    for (std::size_t i = 0; i < n.components_.size(); ++i) {
        Component& c = *n.components_[i];
        if (!c.created_) {
            c.created_ = true;
            c.OnCreate();
        }
    }
    for (std::size_t i = 0; i < n.children_.size(); ++i)
        CreateAll(*n.children_[i]);
}

void Engine::StartPending(Node& n) {
    ForEachActive(n, [](Component& c) {
        if (c.created_ && !c.started_) {
            c.started_ = true;
            c.OnStart();
        }
    });
}

void Engine::Start() {
    if (started_)
        return;
    started_ = true;
    // Two passes, so that an OnStart can rely on the OnCreate of every component in the scene
    // built so far.
    CreateAll(*root_);
    StartPending(*root_);
    pendingStarts_ = false;
}

void Engine::OnComponentAttached(Component& c) {
    if (auto* t = dynamic_cast<TriggerVolume*>(&c))
        RegisterTrigger(t);
    // Before Start, the component simply waits for CreateAll. Afterwards it is created at once,
    // but its OnStart is left to a later pass, so the code that attached it can finish setting it
    // up.
    if (started_) {
        c.created_ = true;
        c.OnCreate();
        pendingStarts_ = true;
    }
}

void Engine::OnComponentDestroyed(Component& c) {
    ui.Forget(c);
    // RunTasks follows the raw owner pointer, so a component's tasks must go with it. remove_if
    // calls the predicate once per slot, so each handle is destroyed once.
    auto it = std::remove_if(tasks_.begin(), tasks_.end(), [&](TaskSlot& t) {
        if (t.owner != &c)
            return false;
        t.handle.destroy();
        return true;
    });
    tasks_.erase(it, tasks_.end());
}

void Engine::RegisterTrigger(TriggerVolume* t) {
    if (auto* c = dynamic_cast<TriggerCapsule*>(t))
        capsules_.push_back(c);
    if (auto* b = dynamic_cast<TriggerBox*>(t))
        boxes_.push_back(b);
}

void Engine::UnregisterTrigger(TriggerVolume* t) {
    std::erase_if(capsules_, [t](TriggerCapsule* c) { return c == t; });
    std::erase_if(boxes_, [t](TriggerBox* b) { return b == t; });
    // Contacts hold raw pointers that RunTriggers follows in the next frame, so pairs with this
    // volume must go too.
    std::erase_if(contacts_, [t](const Contact& c) {
        return static_cast<TriggerVolume*>(c.capsule) == t ||
               static_cast<TriggerVolume*>(c.box) == t;
    });
}

void Engine::QueueDestroy(Node* n) {
    destroyQueue_.push_back(n);
}

void Engine::StartTask(Component& owner, Task task) {
    if (task.Done())
        return;
    // Release hands the coroutine to the engine, which from here on has to destroy it.
    tasks_.push_back({&owner, task.Release(), time.frameCount});
    Arm(tasks_.back());
}

// Turns a relative wait into a moment of game time; a negative resumeAt marks one not yet
// converted. A wait of 0.5 armed at 2.0 ends in the first frame that reaches 2.5, and never while
// timeScale is 0.
void Engine::Arm(TaskSlot& slot) {
    auto& p = slot.handle.promise();
    if (p.waiting && p.resumeAt < 0.0)
        p.resumeAt = time.gameTime + p.waitSeconds;
}

void Engine::Frame(float dt, float unscaledDt) {
    if (!started_)
        Start();
    // With dt 0.02 and a timeScale of 0.5, deltaTime is 0.01 and the unscaled step stays 0.02.
    time.unscaledDeltaTime = unscaledDt < 0.0f ? dt : unscaledDt;
    time.deltaTime = dt * time.timeScale;
    time.gameTime += time.deltaTime;
    time.realtimeSinceStart += time.unscaledDeltaTime;
    ++time.frameCount;
    input.BeginFrame();
    ui.Dispatch(*this);

    if (pendingStarts_) {
        // Cleared first, so that a component attached by one of these OnStart calls sets it again
        // for the next frame.
        pendingStarts_ = false;
        StartPending(*root_);
    }
    ForEachActiveInScene(Component::kStepFrame, [](Component& c) {
        if (!c.created_)
            return;
        // Catches components the pending pass did not reach, such as those on a node activated
        // since; OnStart still comes before their first OnFrame.
        if (!c.started_) {
            c.started_ = true;
            c.OnStart();
        }
        c.OnFrame();
    });
    RunTriggers();
    ForEachActiveInScene(Component::kStepAfterFrame, [](Component& c) {
        if (c.started_)
            c.OnAfterFrame();
    });
    RunTasks();
    FlushDestroyed();
}

void Engine::RunTriggers() {
    // The counter runs on while transformPass_ falls back to 0, so a pass number is not reused and
    // transforms checked before a handler ran are checked again after it.
    transformPass_ = ++lastTransformPass_;
    // Ended contacts are dropped first: a lasting overlap is reported once, and a pair that parts
    // and meets again in a later frame is reported anew.
    std::erase_if(contacts_, [](const Contact& c) {
        return !c.capsule->Live() || !c.box->Live() || !CapsuleTouchesBox(*c.capsule, *c.box);
    });
    for (std::size_t ci = 0; ci < capsules_.size(); ++ci) {
        TriggerCapsule* cap = capsules_[ci];
        if (!cap->Live())
            continue;
        // The capsule stays as it is until a contact's handlers run.
        CapsuleSegment segment = SegmentOf(*cap);
        ParentSpace space;  // the gates share their parent, the track
        bool capLive = true;
        for (std::size_t bi = 0; bi < boxes_.size(); ++bi) {
            TriggerBox* box = boxes_[bi];
            if (!capLive)
                break;
            if (!box->Live())
                continue;
            bool known = std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
                return c.capsule == cap && c.box == box;
            });
            if (known || !CapsuleTouchesBox(segment, *box, space))
                continue;
            contacts_.push_back({cap, box});
            transformPass_ = 0;  // the handlers may move anything
            Node& capNode = cap->node();
            Node& boxNode = box->node();
            for (std::size_t i = 0; i < capNode.components_.size(); ++i) {
                capNode.components_[i]->OnContact(*box);
            }
            for (std::size_t i = 0; i < boxNode.components_.size(); ++i) {
                boxNode.components_[i]->OnContact(*cap);
            }
            transformPass_ = ++lastTransformPass_;
            // The handlers may have moved or disabled the capsule or the boxes' parent, so
            // everything cached for this capsule is taken afresh.
            capLive = cap->Live();
            segment = SegmentOf(*cap);
            space = {};
        }
    }
    transformPass_ = 0;
}

void Engine::RunTasks() {
    // Fixed before the loop, so tasks started by a resumed step are not visited in this pass.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because a resumed step may start a task and make tasks_ reallocate; Arm below
        // looks the slot up again for the same reason.
        TaskSlot slot = tasks_[i];
        if (!slot.handle || slot.handle.done() || slot.startedIn == time.frameCount)
            continue;
        Node& owner = slot.owner->node();
        // An inactive owner holds its tasks back, but game time runs on: a wait due at 5.0 whose
        // owner returns at 8.0 ends at once.
        if (owner.destroyed_ || !owner.ActiveInHierarchy())
            continue;
        auto& p = slot.handle.promise();
        if (p.waiting && time.gameTime < p.resumeAt)
            continue;
        // Cleared before resuming, so Arm only sets a time if the step just run asks for a new
        // wait.
        p.waiting = false;
        slot.handle.resume();
        if (!slot.handle.done())
            Arm(tasks_[i]);
    }
    // Finished tasks are removed after the loop, which keeps the indices above steady.
    std::erase_if(tasks_, [](TaskSlot& t) {
        if (!t.handle.done())
            return false;
        t.handle.destroy();
        return true;
    });
}

void Engine::Prune(Node& n) {
    // Erasing a child frees its whole subtree, so only surviving children are searched further.
    std::erase_if(n.children_, [](const std::unique_ptr<Node>& c) { return c->destroyed_; });
    for (auto& c : n.children_)
        Prune(*c);
}

void Engine::FlushDestroyed() {
    // The queue only tells that something was destroyed: Prune goes by destroyed_, and the queued
    // pointers are not followed here.
    if (destroyQueue_.empty())
        return;
    destroyQueue_.clear();
    ++shape_;  // before and after: a component's destructor may start a walk
    Prune(*root_);
    ++shape_;
}

// Reaches active components whether or not they have started, unlike DrawOverlay.
void Engine::SendFocus(bool hasFocus) {
    ForEachActiveInScene([&](Component& c) { c.OnFocus(hasFocus); });
}

void Engine::SendPause(bool paused) {
    ForEachActiveInScene([&](Component& c) { c.OnPause(paused); });
}

void Engine::DrawOverlay() {
    overlay.Clear();
    ForEachActiveInScene(Component::kStepOverlay, [](Component& c) {
        if (c.started_)
            c.OnOverlay();
    });
}

}  // namespace mv
