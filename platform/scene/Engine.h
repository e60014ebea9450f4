// The engine: one scene, its services, and the frame loop that calls the components.
//
// A frame: input events are applied and dispatched to the interface (taps, scrolling);
// every active component's OnFrame runs (tree order); trigger contacts are found and
// reported; OnAfterFrame runs; timed sequences are resumed; nodes destroyed during the
// frame are removed. A backend wraps this with its window, drawing and sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Services.h"
#include "platform/base/Task.h"
#include "platform/data/Resources.h"
#include "platform/data/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Node.h"
#include "platform/scene/Overlay.h"
#include "platform/ui/UiInput.h"

namespace mv {

class TriggerVolume;
class TriggerCapsule;
class TriggerBox;

// Everything an engine needs from outside; a null field means "use the default".
struct EngineDesc {
    int width = 1080;
    int height = 1920;
    std::uint64_t seed = 1;
    Store* store = nullptr;          // default: a memory store
    Resources* resources = nullptr;  // default: nothing exists
    AudioDevice* audio = nullptr;    // default: silent, keeps no state
    const TextMetrics* text = nullptr;
};

class Engine {
public:
    explicit Engine(const EngineDesc& desc = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Node& root() { return *root_; }
    // A node by its path from the root, e.g. "Canvas/Menu"; null when there is none.
    Node* Find(std::string_view path) const;

    // Creates and starts every component of the scene built so far.
    void Start();
    bool started() const { return started_; }
    // Runs one frame of `dt` game seconds (and `unscaledDt` real seconds, default the same).
    void Frame(float dt, float unscaledDt = -1.0f);

    // Starts a timed sequence owned by `owner`; its first step has already run. One started
    // during a frame (from a step, a contact or a tap) takes its next step in the next frame:
    // one step per frame, counting the first.
    void StartTask(Component& owner, Task task);
    std::size_t taskCount() const { return tasks_.size(); }

    // Focus and pause changes of the application, passed to every component.
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    // Clears `overlay` and calls OnOverlay of every active component; a backend calls it
    // once per drawn frame, after the frame, and then draws `overlay.commands()`.
    void DrawOverlay();

    Time time;
    Input input;
    Display display;
    Overlay overlay;
    UiInput ui;  // taps and scroll drags of the interface, run after the input of a frame
    Random random;
    System system;
    Store& store() { return *store_; }
    Resources& resources() { return *resources_; }
    AudioDevice& audio() { return *audio_; }
    const TextMetrics& textMetrics() const { return *text_; }

    // Called by components and nodes; not for game code.
    void RegisterTrigger(TriggerVolume* t);
    void UnregisterTrigger(TriggerVolume* t);
    void OnComponentAttached(Component& c);
    void OnComponentDestroyed(Component& c);
    void QueueDestroy(Node* n);

private:
    friend class Component;
    friend class Node;
    struct TaskSlot {
        Component* owner;
        Task::Handle handle;
        // The frame it was started in: its first step was that frame's, so the resumption
        // at the end of the same frame passes it over.
        std::uint64_t startedIn;
    };
    struct Contact {
        TriggerCapsule* capsule;
        TriggerBox* box;
    };
    template <class F>
    void ForEachActive(Node& n, F&& f);
    // ForEachActive from the root, through `visits_` while the scene keeps its shape.
    template <class F>
    void ForEachActiveInScene(F&& f);
    // The same for one of the per-frame steps: components known to keep Component's empty
    // step are passed over.
    template <class F>
    void ForEachActiveInScene(std::uint8_t step, F&& f);
    template <class F>
    void ContinueAfter(Node& n, std::size_t nextComponent, F& f);
    void CollectVisits(Node& n);
    // Makes `visits_` again when the scene's shape changed since.
    void RefreshVisits();
    void CreateAll(Node& n);
    void StartPending(Node& n);
    void RunTriggers();
    void RunTasks();
    void FlushDestroyed();
    static void Prune(Node& n);
    void Arm(TaskSlot& slot);

    std::unique_ptr<Node> root_;
    std::unique_ptr<Store> ownStore_;
    std::unique_ptr<Resources> ownResources_;
    std::unique_ptr<AudioDevice> ownAudio_;
    std::unique_ptr<TextMetrics> ownText_;
    Store* store_;
    Resources* resources_;
    AudioDevice* audio_;
    const TextMetrics* text_;
    bool started_ = false;
    // Non-zero while the engine tests triggers and no game code runs: a node's world
    // transform checked in the same pass is used without checking it again.
    std::uint64_t transformPass_ = 0;
    std::uint64_t lastTransformPass_ = 0;
    // The components a walk from the root reaches, in its order, with their place. Kept
    // while `shape_` stays: it grows with every change a walk could see (a node made,
    // activated, deactivated, destroyed or removed; a component added).
    struct Visit {
        Component* component;
        Node* node;
        std::size_t index;  // in node->components_
    };
    std::vector<Visit> visits_;
    std::uint64_t shape_ = 1;
    std::uint64_t visitsShape_ = 0;
    // `visits_` less the components that keep a step's empty default, for each step. Made
    // again when the shape changes or another empty step is found (`unusedSteps_` grows),
    // but never while a walk of the same step goes through it.
    struct StepVisits {
        std::uint8_t step;
        std::vector<Visit> visits;
        std::uint64_t shape = 0, unused = 0;
        int walking = 0;
    };
    StepVisits stepVisits_[3] = {{1, {}}, {2, {}}, {4, {}}};
    std::uint64_t unusedSteps_ = 0;
    template <class F>
    void WalkVisits(const std::vector<Visit>& visits, F& f);
    bool pendingStarts_ = false;
    std::vector<TaskSlot> tasks_;
    std::vector<TriggerCapsule*> capsules_;
    std::vector<TriggerBox*> boxes_;
    std::vector<Contact> contacts_;
    std::vector<Node*> destroyQueue_;
};

}  // namespace mv
