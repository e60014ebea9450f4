// The platform layer the game stands on: rotation conventions, node paths, deferred
// destruction, the order of the lifecycle hooks, timed sequences, trigger contacts and the
// random source. A bare engine with small probe components is enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Trigger.h"

namespace mv::test {

namespace {

// Compares component by component with an absolute tolerance, which suits the small coordinates
// used here; callers with longer chains of arithmetic pass a wider eps.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

using Log = std::vector<std::string>;

// Writes every hook it receives into a shared log.
class Probe : public Component {
public:
    Probe(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Probe() override { log_.push_back(name_ + ":gone"); }
    void OnCreate() override { log_.push_back(name_ + ":create"); }
    void OnStart() override { log_.push_back(name_ + ":start"); }
    void OnFrame() override { log_.push_back(name_ + ":frame"); }
    void OnAfterFrame() override { log_.push_back(name_ + ":after"); }
    // Records the name of the other volume's node, so an entry such as "runner:contact Gate" tells
    // both who was called and whom it touched.
    void OnContact(TriggerVolume& other) override {
        log_.push_back(name_ + ":contact " + other.node().name());
    }

private:
    // Held by reference and written to even from the destructor, so the log must outlive the
    // engine that owns the probe. The tests declare the log before the engine for this reason:
    // locals are destroyed in reverse order.
    Log& log_;
    std::string name_;
};

// Sets a flag when the coroutine frame holding it is destroyed.
struct Guard {
    // Points at the test's own flag, which must still exist when the coroutine frame goes.
    bool* gone;
    ~Guard() { *gone = true; }
};

// The name is taken by value because the coroutine frame keeps its own copy across suspensions;
// the log and the flag are only referred to and must outlive the sequence. The guard lives in the
// frame, so its flag is set both when the steps run to the end and when a waiting sequence is
// destroyed.
Task Steps(Log& log, std::string name, float wait, bool* gone) {
    Guard guard{gone};
    log.push_back(name + ":1");
    co_await NextFrame{};
    log.push_back(name + ":2");
    // Even a wait of 0 gives up control here: in HooksComeInTheirOrder the third step comes one
    // frame after the second.
    co_await WaitSeconds{wait};
    log.push_back(name + ":3");
}

// Matches whole entries, so "a:frame" does not count "late:frame".
int Count(const Log& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace

TEST(Rotation, PositiveTurnsTakeYTowardsZAndZTowardsX) {
    struct Case {
        const char* name;
        Quat q;
        Vec3 from, to;
    };
    // The quarter turns can be followed axis by axis. EulerZThenXThenY starts with x: the turn
    // about z takes it to y, the turn about x takes y to z, and the turn about y takes z back to
    // x. EulerDownTilt shows the sign: a positive turn about x lowers the forward axis z to (0,
    // -sin 50°, cos 50°).
    const Case cases[] = {
        {"AboutX", AngleAxis(90, {1, 0, 0}), {0, 1, 0}, {0, 0, 1}},
        {"AboutY", AngleAxis(90, {0, 1, 0}), {0, 0, 1}, {1, 0, 0}},
        {"AboutZ", AngleAxis(90, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}},
        {"AboutTheLeftAxis", AngleAxis(90, {-1, 0, 0}), {0, 0, 1}, {0, 1, 0}},
        {"UnnormalisedAxis", AngleAxis(90, {0, 5, 0}), {0, 0, 1}, {1, 0, 0}},
        {"SmallTurnAboutX", AngleAxis(30, {1, 0, 0}), {0, 1, 0}, {0, 0.8660254f, 0.5f}},
        // Euler angles: z first, then x, then y.
        {"EulerXThenY", Euler(90, 90, 0), {0, 1, 0}, {1, 0, 0}},
        {"EulerZThenX", Euler(90, 0, 90), {1, 0, 0}, {0, 0, 1}},
        {"EulerZThenXThenY", Euler(90, 90, 90), {1, 0, 0}, {1, 0, 0}},
        {"EulerDownTilt", Euler(50, 0, 0), {0, 0, 1}, {0, -0.7660444f, 0.6427876f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Rotate(c.q, c.from), c.to);
    }
}

TEST(Rotation, BlendsAndFromToTurns) {
    const Quat q90 = AngleAxis(90, {0, 1, 0});
    // Halfway through a quarter turn about y is 45 degrees, which takes z to the diagonal between
    // z and x.
    ExpectNear(Nlerp(Identity(), q90, 0.5f) * Vec3(0, 0, 1), glm::normalize(Vec3(1, 0, 1)));
    // Amounts outside 0 to 1 are clamped: 2 gives the full turn and -1 gives none.
    ExpectNear(Nlerp(Identity(), q90, 2.0f) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    ExpectNear(Nlerp(Identity(), q90, -1.0f) * Vec3(0, 0, 1), Vec3(0, 0, 1));
    // The same turn written with the opposite sign blends along the short way.
    ExpectNear(Nlerp(Identity(), -q90, 0.5f) * Vec3(0, 0, 1), glm::normalize(Vec3(1, 0, 1)));

    struct Case {
        Vec3 from, to;
    };
    // The pairs cover a right angle, directions of unequal length, two equal directions, two
    // opposite ones and an arbitrary pair. Opposite directions are the hard case: their cross
    // product is zero and gives no axis, so any perpendicular one has to be chosen.
    for (const Case& c :
         {Case{{1, 0, 0}, {0, 1, 0}}, Case{{0, 2, 0}, {0, 0, -3}}, Case{{1, 1, 0}, {1, 1, 0}},
          Case{{0, 0, 1}, {0, 0, -1}}, Case{{5.1f, 3.82f, 0.7f}, {-0.49f, 3.88f, -3.85f}}}) {
        const Quat r = FromTo(c.from, c.to);
        ExpectNear(r * glm::normalize(c.from), glm::normalize(c.to));
        // The smallest turn: its axis is perpendicular to both directions.
        const float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(r.w)));
        // This is the angle the turn must have. The one before it comes from w, the cosine of half
        // the turn; its absolute value is taken because q and -q are the same rotation, and min
        // keeps rounding from pushing the argument of acos above 1.
        const float between = std::acos(glm::dot(glm::normalize(c.from), glm::normalize(c.to)));
        // The tolerance is wide because acos is steep near 1: a cosine off by 6e-8 already gives
        // an angle of about 3.5e-4.
        EXPECT_NEAR(angle, between, 1e-3f);
    }
    ExpectNear(AngleAxis(90, {1, 0, 0}) * Vec3(0, 0, 1), Vec3(0, -1, 0));

    EXPECT_EQ(Smooth(0.0f), 0.0f);
    EXPECT_EQ(Smooth(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Smooth(0.5f), 0.5f);
    // The curve is 3t² - 2t³: at 0.75 that is 1.6875 - 0.84375 = 0.84375. Inputs below 0 or above
    // 1 are held at the ends, as the next two lines check.
    EXPECT_FLOAT_EQ(Smooth(0.75f), 0.84375f);
    EXPECT_EQ(Smooth(-2.0f), 0.0f);
    EXPECT_EQ(Smooth(3.0f), 1.0f);
    // A vector this short has no dependable direction, so the result is exactly zero instead of a
    // unit vector. The next one has length 5 and is simply divided by it.
    EXPECT_EQ(SafeNormalize(Vec3(0.000005f, 0, 0)), Vec3(0.0f));
    ExpectNear(SafeNormalize(Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f));
}

TEST(SceneGraph, NodesAreFoundByNameAndPath) {
    Engine e;
    Node& canvas = e.root().AddChild("Canvas");
    Node& menu = canvas.AddChild("Menu");
    Node& layers = menu.AddChild("Layers");
    Node& second = canvas.AddChild("Menu");  // a later namesake is not found first
    EXPECT_EQ(e.Find("Canvas"), &canvas);
    EXPECT_EQ(e.Find("Canvas/Menu"), &menu);
    EXPECT_EQ(e.Find("Canvas/Menu/Layers"), &layers);
    EXPECT_EQ(canvas.Find("Menu/Layers"), &layers);
    EXPECT_EQ(canvas.Child("Menu"), &menu);
    // A path has to name each level; Layers is a grandchild of Canvas and is not searched for
    // deeper down.
    EXPECT_EQ(e.Find("Canvas/Layers"), nullptr);
    EXPECT_EQ(e.Find("Canvas/Menu/Layers/Deeper"), nullptr);
    EXPECT_EQ(e.Find("Nothing/Menu"), nullptr);
    // The root's name is left out, so the path can be handed back to the engine's Find.
    EXPECT_EQ(layers.Path(), "Canvas/Menu/Layers");
    EXPECT_EQ(layers.parent(), &menu);
    EXPECT_NE(&second, &menu);

    // World transforms compose down the path.
    canvas.localPosition = Vec3(1, 0, 0);
    menu.localRotation = AngleAxis(90, {0, 1, 0});
    layers.localPosition = Vec3(0, 0, 2);
    // Layers lies 2 along z in Menu; Menu's quarter turn about y makes that 2 along x, and Canvas
    // adds 1, giving 3.
    ExpectNear(layers.WorldPosition(), Vec3(3, 0, 0));
    ExpectNear(layers.Forward(), Vec3(1, 0, 0));
    layers.SetWorldPosition(Vec3(1, 5, 0));
    // The way back: (1, 5, 0) less Canvas's (1, 0, 0) is (0, 5, 0), and undoing a turn about y
    // leaves a vector along y unchanged.
    ExpectNear(layers.localPosition, Vec3(0, 5, 0));

    menu.SetActive(false);
    // A node's own flag is untouched by its parent's; only the question about the whole hierarchy
    // takes the ancestors into account.
    EXPECT_TRUE(layers.activeSelf());
    EXPECT_FALSE(layers.ActiveInHierarchy());
}

// The world transform as it is computed without a cache: the parent's times the local one.
Mat4 Uncached(const Node& n) {
    // Read from the right, a point is scaled, then turned, then moved. Another order would give a
    // different matrix as soon as scale and rotation are both present.
    const Mat4 local = glm::translate(Mat4(1.0f), n.localPosition) *
                       glm::mat4_cast(n.localRotation) * glm::scale(Mat4(1.0f), n.localScale);
    // The recursion ends at the node without a parent and multiplies outwards from there. The
    // grouping matters too: floating-point products are not associative, and the results are
    // compared bit by bit.
    return n.parent() ? Uncached(*n.parent()) * local : local;
}

// Rotations are multiplied on their own, without going through the matrix, because uneven scales
// in the chain would distort a rotation read back from it.
Quat UncachedRotation(const Node& n) {
    return n.parent() ? UncachedRotation(*n.parent()) * n.localRotation : n.localRotation;
}

// Bit for bit: the game's results must not change by a rounding.
template <class T>
void ExpectSameBits(const T& got, const T& want, const char* what) {
    const float* g = glm::value_ptr(got);
    const float* w = glm::value_ptr(want);
    // The element count comes from the type's size: 16 for a 4 by 4 matrix, 4 for a quaternion, 3
    // for a vector. This only works for types made of nothing but floats.
    for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i) {
        // Comparing the bits as integers also tells 0.0 from -0.0, which an ordinary float
        // comparison treats as equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(g[i]), std::bit_cast<std::uint32_t>(w[i]))
            << what << " element " << i << ": " << g[i] << " instead of " << w[i];
    }
}

// Compares the three world values with a calculation from the local fields alone. The calls also
// make the node bring its cached values up to date, so using this before a change sets up the
// stale state that the check after it must catch.
void ExpectFresh(const Node& n) {
    ExpectSameBits(n.WorldMatrix(), Uncached(n), "matrix");
    ExpectSameBits(n.WorldRotation(), UncachedRotation(n), "rotation");
    // The expected position is the parent's matrix applied to the local position, not the last
    // column of the node's own matrix. A root has no parent, and its local position is the answer.
    const Vec3 position =
        n.parent() ? Vec3(Uncached(*n.parent()) * Vec4(n.localPosition, 1.0f)) : n.localPosition;
    ExpectSameBits(n.WorldPosition(), position, "position");
}

TEST(SceneGraph, WorldTransformsFollowEveryChangeUpTheChain) {
    Engine e;
    Node& top = e.root().AddChild("Top");
    Node& mid = top.AddChild("Mid");
    Node& leaf = mid.AddChild("Leaf");
    Node& sibling = mid.AddChild("Sibling");
    // Uneven numbers make the products round, so a calculation done in another order is likely to
    // show up in the bits.
    top.localPosition = Vec3(0.3f, -1.7f, 2.9f);
    top.localRotation = AngleAxis(33.0f, {0.2f, 1.0f, -0.4f});
    mid.localPosition = Vec3(-4.1f, 0.6f, 1.3f);
    mid.localScale = Vec3(1.5f, 0.7f, 2.2f);
    leaf.localPosition = Vec3(0.9f, 2.4f, -0.35f);
    leaf.localRotation = Euler(12.0f, -71.0f, 5.0f);

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; the nodes
        // to change are passed in.
        void (*change)(Node& top, Node& mid, Node& leaf);
    };
    // The cases run in order on the same three nodes, and their changes add up. After "parent
    // moves", Mid's x is -3.975 and stays so until "everything at once" sets it to zero.
    const Case cases[] = {
        {"nothing", [](Node&, Node&, Node&) {}},
        {"parent moves", [](Node&, Node& m, Node&) { m.localPosition.x += 0.125f; }},
        {"parent turns",
         [](Node&, Node& m, Node&) {
             m.localRotation = AngleAxis(17, {1, 0, 0});
         }},
        {"parent scales", [](Node&, Node& m, Node&) { m.localScale.y = 3.0f; }},
        {"grandparent moves", [](Node& t, Node&, Node&) { t.localPosition.z -= 8.5f; }},
        {"grandparent turns",
         [](Node& t, Node&, Node&) { t.localRotation = Euler(0.0f, 190.0f, 3.0f); }},
        {"the node itself moves", [](Node&, Node&, Node& l) { l.localPosition.y = -0.01f; }},
        {"the node turns",
         [](Node&, Node&, Node& l) {
             l.localRotation = AngleAxis(5, {0, 0, 1});
         }},
        {"the node scales", [](Node&, Node&, Node& l) { l.localScale = Vec3(0.5f); }},
        {"a change undone", [](Node& t, Node&, Node&) { t.localPosition.x = 0.3f; }},
        {"everything at once",
         [](Node& t, Node& m, Node& l) {
             t.localScale = Vec3(2.0f);
             m.localPosition = Vec3(0.0f);
             l.localRotation = Identity();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFresh(leaf);  // the cache is filled before the change
        c.change(top, mid, leaf);
        ExpectFresh(leaf);
        ExpectFresh(mid);
        ExpectFresh(sibling);
    }

    // The parent refreshed through one child: the other child must still see the change.
    ExpectFresh(leaf);
    ExpectFresh(sibling);
    // Local fields are assigned directly, with no call that could tell the children. A stale value
    // therefore has to be noticed when it is read, for each child separately.
    mid.localPosition.z = 7.0f;
    ExpectFresh(sibling);
    ExpectFresh(leaf);

    // While inactive the transform still follows; SetWorldPosition uses the fresh parent.
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    top.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    top.localRotation = AngleAxis(-64.0f, {0, 1, 0});
    ExpectFresh(leaf);
    top.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    ExpectFresh(leaf);
    // Setting the position goes back through the turned and scaled parents and reading it goes
    // forward again, so the result is compared with a wider tolerance.
    leaf.SetWorldPosition(Vec3(1.0f, 2.0f, 3.0f));
    ExpectNear(leaf.WorldPosition(), Vec3(1.0f, 2.0f, 3.0f), 1e-4f);
    ExpectFresh(leaf);

    // A node made after another was destroyed (perhaps at its address) starts fresh.
    mid.Destroy();
    // The node is only taken away when this frame ends. From here on mid, leaf and sibling refer
    // to destroyed nodes and must not be used.
    e.Frame(0.1f);
    Node& again = top.AddChild("Mid").AddChild("Leaf");
    again.parent()->localPosition = Vec3(5.0f, 0.0f, 0.0f);
    again.localPosition = Vec3(0.0f, 1.0f, 0.0f);
    ExpectFresh(again);
}

TEST(SceneGraph, DestructionWaitsForTheEndOfTheFrame) {
    Log log;
    Engine e;
    Node& parent = e.root().AddChild("Parent");
    Node& doomed = parent.AddChild("Doomed");
    doomed.Add<Probe>(log, "doomed");
    doomed.AddChild("Below").Add<Probe>(log, "below");
    bool taskGone = false;
    e.Start();
    // A wait of 100 seconds keeps the sequence suspended throughout the test, so the flag can only
    // be set by the destruction of its owner.
    e.StartTask(*doomed.Get<Probe>(), Steps(log, "seq", 100.0f, &taskGone));
    e.Frame(0.1f);
    // The sequence has passed its first suspension and now sits in the long wait. Without this the
    // later check could be met by a sequence that never got going.
    ASSERT_EQ(Count(log, "seq:2"), 1);

    log.clear();
    // Destroy only marks the node, so the references to it and its children remain valid until the
    // next Frame has run.
    doomed.Destroy();
    doomed.Destroy();  // twice is harmless
    EXPECT_TRUE(doomed.destroyed());
    // Still in place until the frame ends.
    EXPECT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(Count(log, "doomed:gone"), 0);
    EXPECT_FALSE(taskGone);
    e.Frame(0.1f);
    EXPECT_EQ(Count(log, "doomed:frame"), 0) << "no hooks once destroyed";
    EXPECT_EQ(Count(log, "doomed:gone"), 1);
    // The child was never destroyed by name; it goes together with its parent.
    EXPECT_EQ(Count(log, "below:gone"), 1);
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(e.Find("Parent/Doomed"), nullptr);
    EXPECT_TRUE(taskGone) << "a sequence dies with its owner";
    EXPECT_EQ(e.taskCount(), 0u);
}

TEST(Lifecycle, HooksComeInTheirOrder) {
    Log log;
    Engine e;
    Node& a = e.root().AddChild("A");
    a.Add<Probe>(log, "a");
    a.AddChild("B").Add<Probe>(log, "b");
    Node& sleeper = e.root().AddChild("Sleeper");
    // Switched off before the engine starts, so its probe is created with the others but gets no
    // start until the node is activated.
    sleeper.SetActive(false);
    sleeper.Add<Probe>(log, "sleeper");
    e.Start();
    // Everything is created before anything starts.
    const std::vector<std::string> started = {"a:create", "b:create", "sleeper:create", "a:start",
                                              "b:start"};
    EXPECT_EQ(log, started);

    log.clear();
    bool gone = false;
    // The first step runs inside StartTask, which is why "seq:1" comes before the hooks of the
    // frame below.
    e.StartTask(*a.Get<Probe>(), Steps(log, "seq", 0.0f, &gone));
    e.Frame(1.0f / 61.0f);
    // The frame hooks run through the whole tree before the first after-hook, and waiting
    // sequences are resumed last. A sequence therefore sees the scene as the components left it.
    EXPECT_EQ(log, (Log{"seq:1", "a:frame", "b:frame", "a:after", "b:after", "seq:2"}));

    // A component added to the running scene is created at once and started before its
    // first frame; an inactive one waits until it is activated.
    log.clear();
    a.Add<Probe>(log, "late");
    EXPECT_EQ(log, Log{"late:create"});
    log.clear();
    e.Frame(1.0f / 61.0f);
    // A node's own components come before its children: "late" was added after "a" on the same
    // node, so it runs between "a" and "b". The sequence's zero-second wait, begun in the last
    // frame, ends here.
    EXPECT_EQ(log, (Log{"late:start", "a:frame", "late:frame", "b:frame", "a:after", "late:after",
                        "b:after", "seq:3"}));
    log.clear();
    sleeper.SetActive(true);
    e.Frame(1.0f / 61.0f);
    EXPECT_EQ(Count(log, "sleeper:start"), 1);
    EXPECT_EQ(Count(log, "sleeper:frame"), 1);
    // The counts above prove that both entries exist; otherwise find would return the end of the
    // log and the comparison would mean little.
    EXPECT_LT(std::find(log.begin(), log.end(), "sleeper:start") - log.begin(),
              std::find(log.begin(), log.end(), "sleeper:frame") - log.begin());
}

// A component that changes the scene from its step, once.
class Reshaper : public Component {
public:
    explicit Reshaper(std::function<void()> change) : change_(std::move(change)) {}
    void OnFrame() override {
        // The member is emptied before the function runs, which limits it to one call. The
        // function itself lives in a temporary until the call returns, so it does not depend on
        // the component's storage while it changes the components around it.
        if (change_)
            std::exchange(change_, nullptr)();
    }

private:
    std::function<void()> change_;
};

TEST(Lifecycle, AStepThatReshapesTheSceneIsFollowedByTheWalkAsTheTreeNowStands) {
    // The engine remembers where a walk goes while nothing changes; a step that activates,
    // deactivates, adds or destroys must still be followed exactly as in a fresh walk.
    Log log;
    Engine e;
    Node& a = e.root().AddChild("A");
    a.Add<Probe>(log, "a");
    Node& b = a.AddChild("B");
    b.Add<Probe>(log, "b");
    Node& c = e.root().AddChild("C");
    c.Add<Probe>(log, "c");
    Node& d = e.root().AddChild("D");
    d.Add<Probe>(log, "d");
    // D is switched off before the start, so it is created but not started; "d:start" must appear
    // in the frame that activates it.
    d.SetActive(false);
    Node& f = e.root().AddChild("F");
    f.Add<Probe>(log, "f");
    e.Start();
    log.clear();
    e.Frame(0.1f);
    EXPECT_EQ(log, (Log{"a:frame", "b:frame", "c:frame", "f:frame", "a:after", "b:after", "c:after",
                        "f:after"}));

    log.clear();
    // The engine is already running, so this joins A behind its first probe and acts in the middle
    // of the walk: after "a" has had its step, but before B, C, D and F are reached.
    a.Add<Reshaper>([&] {
        b.Add<Probe>(log, "b2");
        a.AddChild("E").Add<Probe>(log, "e");
        c.SetActive(false);
        d.SetActive(true);
        f.Destroy();
        a.Add<Probe>(log, "a2");
    });
    e.Frame(0.1f);
    // The three creations are logged during the Reshaper's step. The walk then goes on at A with
    // "a2", visits B with its new component, then the new child E. C is skipped as inactive, D is
    // started and stepped, and F gets no further hook because it is already marked. Its destructor
    // runs after the last after-hook.
    EXPECT_EQ(log, (Log{"a:frame",  "b2:create", "e:create", "a2:create", "a2:start",
                        "a2:frame", "b:frame",   "b2:start", "b2:frame",  "e:start",
                        "e:frame",  "d:start",   "d:frame",  "a:after",   "a2:after",
                        "b:after",  "b2:after",  "e:after",  "d:after",   "f:gone"}));

    // And the next, unchanged frames keep that shape.
    for (int i = 0; i < 2; ++i) {
        log.clear();
        e.Frame(0.1f);
        // No create or start entries may appear again, and the Reshaper has nothing left to do.
        // Two rounds show that a remembered walk gives the same result when it is used once more.
        EXPECT_EQ(log, (Log{"a:frame", "a2:frame", "b:frame", "b2:frame", "e:frame", "d:frame",
                            "a:after", "a2:after", "b:after", "b2:after", "e:after", "d:after"}));
    }
}

TEST(Sequences, FirstStepAtOnceThenFramesThenWaitsOnTheGameClock) {
    struct Case {
        float timeScale;
        int framesToWait;  // frames of 0.25 s after the second step before the third
    };
    // The wait is 0.5 game seconds and a frame is 0.25 real seconds. At scale 1 that takes two
    // frames; at 0.5 a frame counts 0.125, so four; at 2 it counts 0.5, so one. These numbers are
    // exact in binary, so no rounding can add a frame.
    for (const Case& c : {Case{1.0f, 2}, Case{0.5f, 4}, Case{2.0f, 1}}) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale);
        Log log;
        Engine e;
        Node& n = e.root().AddChild("Owner");
        Probe& owner = n.Add<Probe>(log, "owner");
        e.Start();
        e.time.timeScale = c.timeScale;
        bool gone = false;
        log.clear();
        e.StartTask(owner, Steps(log, "seq", 0.5f, &gone));
        EXPECT_EQ(Count(log, "seq:1"), 1) << "the first step runs when started";
        EXPECT_EQ(Count(log, "seq:2"), 0);
        e.Frame(0.25f);
        EXPECT_EQ(Count(log, "seq:2"), 1);
        // Counting from 1 leaves out the last frame of the wait: with 4 to wait, three frames pass
        // here without the third step, and the one after the loop must bring it. At 1 the loop
        // does not run.
        for (int i = 1; i < c.framesToWait; ++i) {
            e.Frame(0.25f);
            EXPECT_EQ(Count(log, "seq:3"), 0) << "frame " << i;
        }
        e.Frame(0.25f);
        EXPECT_EQ(Count(log, "seq:3"), 1);
        // The guard's flag shows that the coroutine frame is freed once the steps have run out,
        // not just left finished.
        EXPECT_TRUE(gone);
        EXPECT_EQ(e.taskCount(), 0u);
    }
}

TEST(Sequences, RunSideBySideAndStopWhileTheClockStands) {
    Log log;
    Engine e;
    Probe& owner = e.root().AddChild("Owner").Add<Probe>(log, "owner");
    e.Start();
    bool goneA = false, goneB = false;
    e.StartTask(owner, Steps(log, "a", 0.25f, &goneA));
    e.StartTask(owner, Steps(log, "b", 1.0f, &goneB));
    EXPECT_EQ(e.taskCount(), 2u);
    e.Frame(0.25f);
    // The first frame brings both sequences to their waits and the second counts 0.25 seconds.
    // That ends a's wait and leaves 0.75 of b's.
    e.Frame(0.25f);
    EXPECT_TRUE(goneA);
    EXPECT_FALSE(goneB);
    e.time.timeScale = 0.0f;
    // Five real seconds pass, far more than b still needs, but at scale 0 they add no game time.
    for (int i = 0; i < 20; ++i)
        e.Frame(0.25f);
    EXPECT_EQ(Count(log, "b:3"), 0) << "a wait counts game time only";
    e.time.timeScale = 1.0f;
    // Three frames would cover the 0.75 seconds b has left; the fourth is spare. The time counted
    // before the clock stopped is not lost.
    for (int i = 0; i < 4; ++i)
        e.Frame(0.25f);
    EXPECT_EQ(Count(log, "b:3"), 1);
    EXPECT_TRUE(goneB);
}

namespace {

struct ContactCase {
    const char* name;
    Vec3 boxPos;
    // The full edge lengths before the node's scale, not half of them: a depth of 0.1 reaches 0.05
    // to either side of boxPos.
    Vec3 boxSize;
    Quat boxRot;
    Vec3 boxScale;
    bool touches;
};

// GoogleTest finds this by its name and argument type and prints the case's name in messages,
// where it would otherwise show the raw bytes of the struct.
void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class CapsuleBox : public ::testing::TestWithParam<ContactCase> {};

}  // namespace

// The runner's capsule: centre 0.6 up, radius 0.35, 1.2 tall, on a node at the origin.
TEST_P(CapsuleBox, TouchesWhenTheShapesOverlap) {
    const ContactCase& c = GetParam();
    Engine e;
    Node& runner = e.root().AddChild("Runner");
    TriggerCapsule& cap = runner.Add<TriggerCapsule>();
    // The height includes both round caps, so the line inside the capsule is 1.2 - 2 * 0.35 = 0.5
    // long. It runs from 0.35 to 0.85 above the ground, and the top of the cap is at 1.2.
    cap.center = Vec3(0, 0.6f, 0);
    cap.radius = 0.35f;
    cap.height = 1.2f;
    Node& gate = e.root().AddChild("Gate");
    gate.localPosition = c.boxPos;
    gate.localRotation = c.boxRot;
    gate.localScale = c.boxScale;
    TriggerBox& box = gate.Add<TriggerBox>();
    box.size = c.boxSize;
    EXPECT_EQ(CapsuleTouchesBox(cap, box), c.touches);
}

// The near misses follow from the sizes. JustInReach has its near face at 0.39 - 0.05 = 0.34,
// within the radius of 0.35; JustOutOfReach has it at 0.36. The box in PastTheCapsCorner has its
// corner 0.3 beside and 0.25 above the capsule's upper end at 0.85, a distance of about 0.39.
// ThinBoxScaledDeep grows to a half depth of 0.4, so its face comes as near as 0.3.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CapsuleBox,
    ::testing::Values(
        ContactCase{"Through", {0, 0.5f, 0}, {1, 1, 0.1f}, Identity(), Vec3(1), true},
        ContactCase{"JustInReach", {0, 0.5f, 0.39f}, {1, 1, 0.1f}, Identity(), Vec3(1), true},
        ContactCase{"JustOutOfReach", {0, 0.5f, 0.41f}, {1, 1, 0.1f}, Identity(), Vec3(1), false},
        ContactCase{"OtherLane", {1.4f, 0.5f, 0}, {1, 1, 0.1f}, Identity(), Vec3(1), false},
        ContactCase{"OnTheCap", {0, 1.69f, 0}, {1, 1, 0.1f}, Identity(), Vec3(1), true},
        ContactCase{"AboveTheCap", {0, 1.75f, 0}, {1, 1, 0.1f}, Identity(), Vec3(1), false},
        // The boxes around the shapes overlap, the rounded cap misses the corner.
        ContactCase{
            "PastTheCapsCorner", {0.5f, 1.3f, 0}, {0.4f, 0.4f, 0.1f}, Identity(), Vec3(1), false},
        ContactCase{"LongBoxAlongX", {0.9f, 0.5f, 0}, {2, 1, 0.1f}, Identity(), Vec3(1), true},
        ContactCase{"LongBoxTurnedAlongZ",
                    {0.9f, 0.5f, 0},
                    {2, 1, 0.1f},
                    AngleAxis(90, {0, 1, 0}),
                    Vec3(1),
                    false},
        ContactCase{
            "ThinBoxScaledDeep", {0, 0.5f, 0.7f}, {1, 1, 0.1f}, Identity(), Vec3(1, 1, 8), true}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The distance from a capsule to a box, found by walking the capsule's segment in fine steps.
float SampledGap(const CapsuleSegment& c, const BoxFrame& f) {
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= 4000; ++i) {
        // Both ends of the segment are included, at i = 0 and i = 4000.
        const Vec3 p = c.a + (c.b - c.a) * (static_cast<float>(i) / 4000.0f);
        const Vec3 d = p - f.origin;
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // How far the point lies beyond the box along one axis; within the half size it adds
            // nothing. The squares add up to a true distance only because the frame's axes are of
            // unit length and at right angles.
            const float excess = std::fabs(glm::dot(d, f.axis[k])) - f.half[k];
            if (excess > 0.0f)
                sum += excess * excess;
        }
        best = std::min(best, std::sqrt(sum));
    }
    // Negative means overlap: a nearest distance of 0.3 with radius 0.35 gives -0.05. If the
    // segment enters the box the distance is 0, so the result never goes below minus the radius.
    return best - c.radius;
}

}  // namespace

// Gates hang under the turning track, whose own transform may turn, stretch and even shear
// them: the contact must follow the box where it really is, near and far.
TEST(Contacts, FollowBoxesUnderMovedStretchedAndShearedParents) {
    Engine e;
    Node& runner = e.root().AddChild("Runner");
    TriggerCapsule& cap = runner.Add<TriggerCapsule>();
    cap.center = Vec3(0, 0.6f, 0);
    cap.radius = 0.35f;
    cap.height = 1.2f;
    Node& stretched = e.root().AddChild("Stretched");
    stretched.localScale = Vec3(2.0f, 1.0f, 0.5f);
    Node& track = stretched.AddChild("Track");
    // Shear appears when an uneven scale sits above a rotation, as in the last entry, where the
    // stretch lies over the track's turn. The gate's own 20 degrees about y make even the
    // "stretched" entry skew it.
    const struct {
        const char* name;
        Quat turn;
        Vec3 scale;
        Vec3 stretch;
    } parents[] = {
        {"plain", Identity(), Vec3(1), Vec3(1)},
        {"turned and scaled", AngleAxis(35, {1, 0, 0}), Vec3(3), Vec3(1)},
        {"stretched", Identity(), Vec3(1), Vec3(2, 1, 0.5f)},
        {"sheared", AngleAxis(40, {0, 0, 1}), Vec3(1), Vec3(2, 1, 0.5f)},
    };
    Node& gate = track.AddChild("Gate");
    gate.localRotation = AngleAxis(20, {0, 1, 0});
    TriggerBox& box = gate.Add<TriggerBox>();
    box.size = Vec3(1, 1, 0.1f);
    int touching = 0, apart = 0;
    for (const auto& p : parents) {
        stretched.localScale = p.stretch;
        track.localRotation = p.turn;
        track.localScale = p.scale;
        for (int step = -60; step <= 60; ++step) {
            // The runner crosses diagonally from (-1.8, 0.1, -1.2) to (1.8, 0.1, 1.2), so one
            // sweep meets the box from both sides and also covers distances well away from it.
            runner.localPosition = Vec3(0.03f * static_cast<float>(step), 0.1f, 0.02f * step);
            const CapsuleSegment c = SegmentOf(cap);
            const float gap = SampledGap(c, box.Frame());
            // Sampling can miss the nearest point by a fraction of a step, which only matters when
            // the gap is almost zero.
            if (std::fabs(gap) < 1e-3f)
                continue;  // on the edge, where sampling is not the finer judge
            EXPECT_EQ(CapsuleTouchesBox(cap, box), gap < 0.0f) << p.name << " step " << step;
            ++(gap < 0.0f ? touching : apart);
        }
    }
    // Without these two counts the test would also pass if the path missed the box, or lay inside
    // it, the whole time.
    EXPECT_GT(touching, 20);
    EXPECT_GT(apart, 20);
}

TEST(Contacts, AreReportedOnceWhenTheShapesBeginToTouch) {
    Log log;
    Engine e;
    Node& runner = e.root().AddChild("Runner");
    TriggerCapsule& cap = runner.Add<TriggerCapsule>();
    cap.center = Vec3(0, 0.6f, 0);
    cap.radius = 0.35f;
    cap.height = 1.2f;
    runner.Add<Probe>(log, "runner");
    Node& gate = e.root().AddChild("Gate");
    TriggerBox& box = gate.Add<TriggerBox>();
    box.size = Vec3(1, 1, 0.1f);
    gate.Add<Probe>(log, "gate");
    gate.localPosition = Vec3(0, 0.5f, 0);
    e.Start();

    // One new contact is reported to both sides, so it raises this sum by 2; the expected values
    // below go up in steps of that size.
    auto contacts = [&] {
        return Count(log, "runner:contact Gate") + Count(log, "gate:contact Runner");
    };
    e.Frame(0.1f);
    EXPECT_EQ(Count(log, "runner:contact Gate"), 1);
    EXPECT_EQ(Count(log, "gate:contact Runner"), 1);
    for (int i = 0; i < 5; ++i)
        e.Frame(0.1f);
    EXPECT_EQ(contacts(), 2) << "staying in touch reports nothing new";

    gate.localPosition = Vec3(0, 0.5f, 3);
    // This frame has to run while the shapes are apart. The position is a plain field, so moving
    // the gate away and back between two frames would leave nothing for the engine to notice.
    e.Frame(0.1f);
    gate.localPosition = Vec3(0, 0.5f, 0);
    e.Frame(0.1f);
    EXPECT_EQ(contacts(), 4) << "parting and touching again is a new contact";

    box.enabled = false;
    e.Frame(0.1f);
    e.Frame(0.1f);
    EXPECT_EQ(contacts(), 4) << "a disabled volume reports nothing";
    // Nothing has moved, yet switching the volume on again counts as a new contact: the time it
    // was off ended the old one.
    box.enabled = true;
    e.Frame(0.1f);
    EXPECT_EQ(contacts(), 6);

    // The same holds for the node's active flag, provided a frame runs while it is off.
    gate.SetActive(false);
    e.Frame(0.1f);
    gate.SetActive(true);
    e.Frame(0.1f);
    EXPECT_EQ(contacts(), 8) << "an inactive volume parts too";
}

TEST(RandomSource, RangesHoldTheirBoundsAndASeedRepeatsTheSequence) {
    Random r(42);
    struct Case {
        int a, b;
    };
    // The upper bound is excluded: Range(3, 7) yields 3 to 6, four values. The set must reach b -
    // a entries, which shows that the lowest and the highest value do occur. The fixed seed makes
    // the outcome the same on each run.
    for (const Case& c : {Case{3, 7}, Case{-3, 3}, Case{0, 2}, Case{0, 1}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.b - c.a)) << c.a << ".." << c.b;
    }
    // An empty range and a reversed one both return the first bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);

    std::map<int, int> halves;
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // The comparison becomes the key 0 or 1, so halves[1] counts the values above one half.
        ++halves[v > 0.5f];
    }
    // For 20000 even draws the mean scatters by about 0.002 and the share above one half by about
    // 0.0035, so both limits leave roughly five times that.
    EXPECT_NEAR(sum / 20000.0, 0.5, 0.01);
    EXPECT_NEAR(halves[1] / 20000.0, 0.5, 0.02);

    // The generator is taken by reference, so the draws advance the caller's object and a second
    // call continues where the first one stopped.
    auto sequence = [](Random& g) {
        std::vector<int> s;
        for (int i = 0; i < 50; ++i)
            s.push_back(g.Range(0, 1000));
        return s;
    };
    Random a(7), b(7), c(8);
    const std::vector<int> first = sequence(a);
    EXPECT_EQ(first, sequence(b));
    EXPECT_NE(first, sequence(c));
    // The generator is 50 draws along by now; seeding it again must take it back to the beginning.
    a.Seed(7);
    EXPECT_EQ(sequence(a), first);

    // The engine's generator takes its seed from the description.
    Engine e1({.seed = 99}), e2({.seed = 99});
    // Equal sequences also require that setting up the two engines leaves both generators at the
    // same point.
    EXPECT_EQ(sequence(e1.random), sequence(e2.random));
}

}  // namespace mv::test
