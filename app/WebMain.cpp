// mirvane in a browser: the same game on the web backend (platform/web/), one frame per call
// from the browser (requestAnimationFrame), never a blocking loop.
//
// The page (web/index.html) starts it with the options of its address:
//   --autoplay N   the pilot plays N levels, on a throwaway store, then the loop stops
//   --store page   the pilot plays on the page's own store instead (the player's, in
//                  IndexedDB), for the tests of several tabs on one store; what the game
//                  asked of it shows in mirvane_test_store_tally
//   --seed S       seed of the game's random numbers (default: from the clock)
//   --miss P       the pilot steers wrong at a digit gate with probability P
//   --drill NUMBERS the pilot plays drills of those numbers (13,30,14,40 or 60-79) instead
//   --json         one JSON line per finished level on the console, as the desktop prints it
//   --realtime     the pilot's levels at one step per frame the browser draws, for measuring;
//                  otherwise they run as fast as the page can step them
//   --today D      the date the game takes for today (YYYY-MM-DD), as on the desktop
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/Autoplay.h"
#include "app/Pilot.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "platform/base/Calendar.h"
#include "platform/base/Math.h"
#include "platform/data/Resources.h"
#include "platform/gl/GlRenderer.h"
#include "platform/openal/AlAudio.h"
#include "platform/scene/Engine.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/text/FontMetrics.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/web/WebOpener.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebResources.h"
#include "platform/web/WebStore.h"
#include "scenes/GameScene.h"
#include "world/Player.h"

namespace {

using namespace mv;

// A long frame (the tab in the background, the phone busy) must not throw the run far ahead.
constexpr float kMaxFrameTime = 0.1f;
// The pilot's levels play on fixed steps, as the headless runner plays them, so that a seed
// gives the same levels everywhere; as many as fit in this much of each frame, so that a
// slow page does not make a test wait.
constexpr float kPilotStep = 1.0f / 61.0f;
constexpr double kPilotBudget = 0.012;

struct Options {
    std::optional<int> autoplay;
    std::optional<std::uint64_t> seed;
    float miss = 0.0f;
    std::optional<Drill> drill;
    bool json = false;
    bool realtime = false;
    bool pageStore = false;
    std::optional<int> today;  // a day number; none: the device's date
};

// Options the page cannot make sense of are said once and left out: the game still starts.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        bool ok = true;
        if (a == "--json" || a == "--realtime") {
            (a == "--json" ? o.json : o.realtime) = true;
            continue;
        } else if (a == "--autoplay") {
            int n = 0;
            ok = ParseNumber(v, n) && n >= 0;
            if (ok)
                o.autoplay = n;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            ok = ParseNumber(v, s);
            if (ok)
                o.seed = s;
        } else if (a == "--store") {
            ok = std::string_view(v) == "page";
            o.pageStore = ok;
        } else if (a == "--drill") {
            Drill d;
            std::string problem;
            if (DrillParse(v, d, problem)) {
                o.drill = d;
            } else {
                std::fprintf(stderr, "mirvane: %s\n", problem.c_str());
            }
            ++i;
            continue;
        } else if (a == "--today") {
            o.today = ParseIsoDay(v);
            ok = o.today.has_value();
        } else if (a == "--miss") {
            float p = 0.0f;
            ok = ParseNumber(v, p) && p >= 0.0f && p <= 1.0f;
            if (ok)
                o.miss = p;
        } else {
            std::fprintf(stderr, "mirvane: unknown option %s\n", argv[i]);
            continue;
        }
        if (!ok)
            std::fprintf(stderr, "mirvane: %s does not take \"%s\"\n", argv[i], v);
        ++i;
    }
    return o;
}

// The store the pilot plays on with --store page: the page's own, and a tally of what the
// game asked of it, which the browser tests hold against what storage has at the end.
class TallyStore : public Store {
public:
    explicit TallyStore(Store& store) : store_(store) {}
    bool Has(std::string_view key) const override { return store_.Has(key); }
    std::optional<std::int32_t> Get(std::string_view key) const override { return store_.Get(key); }
    void Set(std::string_view key, std::int32_t value) override {
        set_.emplace(key);
        store_.Set(key, value);
    }
    std::int32_t Add(std::string_view key, std::int32_t delta) override {
        added_[std::string(key)] += delta;
        return store_.Add(key, delta);
    }
    std::int32_t Raise(std::string_view key, std::int32_t value) override {
        auto [it, added] = raised_.emplace(key, value);
        if (!added)
            it->second = std::max(it->second, value);
        return store_.Raise(key, value);
    }
    void BeginGroup() override { store_.BeginGroup(); }
    void EndGroup() override { store_.EndGroup(); }
    bool Saving() const override { return store_.Saving(); }
    void OnFrame() override { store_.OnFrame(); }
    bool Flush() override { return store_.Flush(); }

    // {"added":{key:sum,...},"raised":{key:largest,...},"set":[key,...]}; the keys are the
    // game's own (letters, digits, underscores).
    std::string Json() const {
        std::string out = "{\"added\":{";
        const auto field = [&out](const std::string& key, long long value, bool first) {
            out += (first ? "\"" : ",\"") + key + "\":" + std::to_string(value);
        };
        bool first = true;
        for (const auto& [key, sum] : added_)
            field(key, sum, std::exchange(first, false));
        out += "},\"raised\":{";
        first = true;
        for (const auto& [key, value] : raised_)
            field(key, value, std::exchange(first, false));
        out += "},\"set\":[";
        first = true;
        for (const std::string& key : set_)
            out += (std::exchange(first, false) ? "\"" : ",\"") + key + "\"";
        return out + "]}";
    }

private:
    Store& store_;
    std::map<std::string, long long, std::less<>> added_;
    std::map<std::string, std::int32_t, std::less<>> raised_;
    std::set<std::string, std::less<>> set_;
};

class WebGame {
public:
    bool Start(const Options& o) {
        options_ = o;
        std::string error;
        fonts_ = FontTextMetrics::Load(resources_, &error);
        if (!fonts_) {
            WebPage::Say(PageMessage::FilesFailed, error);
            return false;
        }
        if (!page_.Open(&error)) {
            WebPage::Say(PageMessage::NoWebGl, error);
            return false;
        }
        // The pilot leaves the player's own progress alone, unless told to play on it.
        Store* store = &memoryStore_;
        if (!o.autoplay || o.pageStore) {
            webStore_ = std::make_unique<WebStore>();
            store = webStore_.get();
            if (!webStore_->Saving())
                WebPage::Say(PageMessage::StorageNone);
            if (o.autoplay) {
                tally_ = std::make_unique<TallyStore>(*webStore_);
                store = tally_.get();
            }
        }

        EngineDesc desc;
        desc.width = page_.width();
        desc.height = page_.height();
        desc.seed = o.seed ? *o.seed : static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
        desc.store = store;
        desc.resources = &resources_;
        desc.audio = &audio_;
        desc.text = fonts_.get();
        engine_ = std::make_unique<Engine>(desc);
        UseSystemUrlOpener(engine_->system);
        std::string language = WebPage::Language();
        std::replace(language.begin(), language.end(), '-', '_');
        engine_->system.deviceLanguage = LanguageFromLocale(nullptr, nullptr, language.c_str());
        if (o.today)
            engine_->system.today = [d = *o.today] { return d; };
        engine_->system.deviceRegion = RegionFromLocale(nullptr, nullptr, language.c_str());
        page_.Attach(*engine_);

        renderer_ = std::make_unique<GlRenderer>(*engine_);
        if (!renderer_->Init(true, fonts_.get(), &error)) {
            WebPage::Say(PageMessage::GraphicsFailed, error);
            return false;
        }
        main_ = &BuildGameScene(*engine_);
        if (Node* d = engine_->Find("Diagnostics"))
            d->SetActive(false);
        engine_->Start();
        if (o.autoplay) {
            PilotOptions po;
            po.missProbability = o.miss;
            po.drill = o.drill.value_or(Drill{});
            // The pilot's own dice, apart from the game's, as the desktop throws them.
            po.seed = desc.seed ^ 0x9E3779B97F4A7C15ull;
            pilot_ = std::make_unique<Pilot>(*engine_, *main_, po);
            autoplay_ = std::make_unique<Autoplay>(*main_, *pilot_, *o.autoplay);
            autoplay_->onLevel = [json = o.json](const LevelResult& r) {
                if (json)
                    std::printf("%s\n", r.Json().c_str());
            };
        }
        last_ = WebPage::Now();
        return true;
    }

    // One call per frame the browser draws.
    void Frame() {
        const double now = WebPage::Now();
        const float real = static_cast<float>(now - last_);
        // Frame pacing: at a target below the browser's rate, frames that come too soon are
        // skipped (a 60 Hz screen plays at 30 for a target of 31).
        const int fps = engine_->display.targetFrameRate;
        if (!autoplay_ && fps > 0 && real < 0.9f / static_cast<float>(fps))
            return;
        last_ = now;
        page_.UpdateSize();
        engine_->store().OnFrame();
        if (autoplay_) {
            // Steps of the pilot's levels until the frame's budget is spent, then one picture.
            do {
                if (autoplay_->done()) {
                    emscripten_cancel_main_loop();
                    std::printf("mirvane: the pilot has played its levels\n");
                    return;
                }
                autoplay_->Act();
                pilot_->Act();
                engine_->Frame(kPilotStep, kPilotStep);
                audio_.Update();
            } while (!options_.realtime && WebPage::Now() - now < kPilotBudget);
        } else {
            const float dt = std::clamp(real, 0.0f, kMaxFrameTime);
            engine_->Frame(dt, real);
            audio_.Update();
        }
        renderer_->Draw(page_.width(), page_.height());
        ++frames_;
    }

    const Main* main() const { return main_; }
    Main* main() { return main_; }
    int frames() const { return frames_; }
    const Store& store() const { return engine_->store(); }
    const TallyStore* tally() const { return tally_.get(); }
    Engine& engine() { return *engine_; }
    const WebPage& page() const { return page_; }

private:
    Options options_;
    WebResources resources_;
    std::unique_ptr<FontTextMetrics> fonts_;
    WebPage page_;
    AlAudio audio_;
    MemoryStore memoryStore_;
    std::unique_ptr<WebStore> webStore_;
    std::unique_ptr<TallyStore> tally_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<GlRenderer> renderer_;
    Main* main_ = nullptr;
    std::unique_ptr<Pilot> pilot_;
    std::unique_ptr<Autoplay> autoplay_;
    double last_ = 0.0;
    int frames_ = 0;  // drawn so far
};

WebGame* g_game = nullptr;  // the page's one game, for the browser's callbacks

void FrameCallback(void* game) {
    static_cast<WebGame*>(game)->Frame();
}

}  // namespace

extern "C" {

// The browser's Back (web/index.html): the game goes back as from its back key, a level
// pauses. 0 where it has nothing to go back from (its main screen, or no game): the page
// then leaves the site.
EMSCRIPTEN_KEEPALIVE int mirvane_back() {
    return g_game && g_game->main() && g_game->main()->Back() ? 1 : 0;
}

// Hooks for the browser tests: what the game shows, without reading pixels.

EMSCRIPTEN_KEEPALIVE int mirvane_test_state() {
    return g_game && g_game->main() ? g_game->main()->state : -1;
}

// The lane (-1 left, 1 right) the runner must be in for the gate it approaches; 0 when no
// gate is ahead.
EMSCRIPTEN_KEEPALIVE int mirvane_test_next_lane() {
    if (!g_game || !g_game->main())
        return 0;
    const std::optional<GateAhead> g = NextGate(*g_game->main());
    if (!g)
        return 0;
    return g->take ? g->lane : -g->lane;
}

// The lane the runner is in or moving to.
EMSCRIPTEN_KEEPALIVE int mirvane_test_lane() {
    return g_game && g_game->main() ? g_game->main()->sPlayer->stateMove : 0;
}

// Frames drawn since the game started: the first one tells when the page first showed it.
EMSCRIPTEN_KEEPALIVE int mirvane_test_frames() {
    return g_game ? g_game->frames() : 0;
}

// The value the game's store gives for `key`; NaN when it has none.
EMSCRIPTEN_KEEPALIVE double mirvane_test_store_get(const char* key) {
    if (!g_game || !key)
        return std::nan("");
    const std::optional<std::int32_t> v = g_game->store().Get(key);
    return v ? *v : std::nan("");
}

// With --store page, what the game asked of the store so far (TallyStore::Json); "" without.
EMSCRIPTEN_KEEPALIVE const char* mirvane_test_store_tally() {
    static std::string json;
    json = g_game && g_game->tally() ? g_game->tally()->Json() : "";
    return json.c_str();
}

// The written number the play overlay shows ("" for none).
EMSCRIPTEN_KEEPALIVE const char* mirvane_test_written_number() {
    return g_game && g_game->main() ? g_game->main()->tmPhrase->text.c_str() : "";
}

EMSCRIPTEN_KEEPALIVE int mirvane_test_interface_language() {
    return g_game && g_game->main() ? g_game->main()->gameLangSrc : -1;
}

// The screen on top (kScreenMain...), 0 for none, -1 before the game runs.
EMSCRIPTEN_KEEPALIVE int mirvane_test_screen() {
    return g_game && g_game->main() ? g_game->main()->sMenu->GetLast() : -1;
}

// Where an element of the play overlay shows, in CSS pixels from the page's top left:
// `element` 0 the pause sign, 1 the score, 2 the speaker, 3 the written number; `field` 0 to 3
// its left, top, width and height, 4 whether a press at its middle lands on its button (1)
// or not (0). Element -1 is the screen: fields 0 to 3 its safe area's top, right, bottom and
// left insets in CSS pixels, field 4 the drawing buffer's pixels per CSS pixel. -1 for what
// is not there or hidden.
EMSCRIPTEN_KEEPALIVE double mirvane_test_overlay(int element, int field) {
    static const char* const kPaths[] = {"Canvas/Interface/Menu/Text", "Canvas/Interface/Score",
                                         "Canvas/Interface/Replay/Icon", "Canvas/Interface/Phrase"};
    if (!g_game || !g_game->main())
        return -1.0;
    Engine& e = g_game->engine();
    const WebPage& page = g_game->page();
    const double sx = page.cssWidth() / std::max(1, e.display.width);
    const double sy = page.cssHeight() / std::max(1, e.display.height);
    if (element == -1) {
        if (field == 4)
            return e.display.pixelsPerCss;
        const SafeArea& s = e.display.safeArea;
        const int sides[4] = {s.top, s.right, s.bottom, s.left};
        return field >= 0 && field < 4 ? sides[field] * (field % 2 ? sx : sy) : -1.0;
    }
    if (element < 0 || element >= 4)
        return -1.0;
    const Node* n = e.Find(kPaths[element]);
    if (!n || !n->ActiveInHierarchy())
        return -1.0;
    const ScreenRect r = UiScreenRect(*n);
    switch (field) {
        case 0:
            return r.min.x * sx;
        case 1:
            return (e.display.height - r.max.y) * sy;
        case 2:
            return r.Size().x * sx;
        case 3:
            return r.Size().y * sy;
        case 4: {
            const Button* wanted = nullptr;
            for (const Node* p = n; p && !wanted; p = p->parent())
                wanted = p->Get<Button>();
            return wanted && UiInput::HitTest(e, r.Center()).button == wanted ? 1.0 : 0.0;
        }
        default:
            return -1.0;
    }
}

}  // extern "C"

int main(int argc, char** argv) {
    auto* game = new WebGame();  // lives as long as the page
    if (!game->Start(Parse(argc, argv)))
        return 1;
    g_game = game;
    emscripten_set_main_loop_arg(FrameCallback, game, 0, 0);
    return 0;
}
