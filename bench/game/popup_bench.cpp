// The pause popup on the staged content, in each of the four looks the start-up scripts configure (redwood, eyes,
// vesk, portal), on a window of 800 x 600 and a manual clock. popupFrame: a frame of the open popup (its animations
// stepped, its scene drawn) against its sprites and texts copied as plain nodes of one scene, both measured to
// glFinish; reports popup_ms, baseline_ms and their ratio (medians), and allocs_per_frame, the heap allocations of
// 600 frames of the open popup after warm-up (goal 0). popupCycle: one open-and-close cycle per iteration;
// reports the allocations of the second cycle and of the last, and the largest difference from the second among the
// cycles after it (goal 0), and the same from the third.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/menu/buttonmenucolumn.h"
#include "game/menu/buttonmenunode.h"
#include "game/menu/buttonmenuunderlay.h"
#include "game/menu/columnbpmenuappearance.h"
#include "game/menu/pausemenu.h"
#include "game/menu/portalbpmenuappearance.h"
#include "game/menu/veskbpmenuappearance.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <ctime>

namespace
{

using benchsupport::median;

// Drives one pause popup frame by frame under a clock the program moves by hand, and measures time
// and heap allocations. Both benchmarks take an index into this array, open a Stage for that look
// and must close it again even when opening failed. The Stage holds two scenes: the popup lives in
// one, and copyToPlain fills the other with still copies of what the popup shows at that moment,
// so the popup has to be fully open first. Time passes only through Stage::frame, so animations
// advance by the same steps on a fast and a slow machine.
const char* const Looks[] = {"redwood", "eyes", "vesk", "portal"};

/// A level's scene with the process's pause popup in one look, and a scene for the plain copies.
class Stage : public benchsupport::Stage
{
public:
    // On false the stage may be half built: the base part can be open while the popup has no look.
    // The caller therefore calls close on this path too. The error is already set on the state
    // when the look is missing.
    bool open(benchmark::State& state, const char* look)
    {
        Setup setup;
        setup.manualClock = true;
        setup.defaultResolution = true;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        // The registry is filled before setStyle below, which picks the look by name; the null
        // check on the appearance catches a name that yields none.
        configureStyles();
        scene = lyr::makeRef<lyr::Scene>();
        plainScene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        renderer->add(plainScene.get());
        popup = game->gameplayProcess()->pauseMenu();
        popup->setTextProperties({{"Resume"}, {"Options"}, {"Save and return to title"}}, "DejaVu Sans", 26, 10,
                                 lyr::AColor(255, 255, 255, 0));
        popup->setPadding(40, 40, 24, 24);
        popup->setMenuItemsAnimationTime(180);
        popup->setStyle(look);
        if (popup->appearance() == nullptr) {
            state.SkipWithError("the style has no look");
            return false;
        }
        popup->setScene(scene.get());
        popup->updateLayout();
        // Adding is queued until a frame.
        renderer->runOnce();
        return true;
    }

    void close()
    {
        // Without a renderer there are no animations to clear, so a close after an early failure
        // ends here.
        if (renderer == nullptr) {
            return;
        }
        // Running animations go first, then the copies held by this class, and the base part last,
        // while the renderer is still there for the earlier steps.
        renderer->animations()->clear();
        plain.clear();
        spans.clear();
        labels.clear();
        benchsupport::Stage::close();
    }

    /// A frame 20 ms after the last: the animations stepped and the popup's scene drawn.
    void frame()
    {
        // The clock moves before the animations are stepped, so this frame already sees the new
        // time. The scene is rendered directly instead of through runOnce, which keeps the plain
        // scene out of the popup's cost.
        clock.advance(20);
        renderer->animations()->process();
        scene->render();
    }
    bool openFully()
    {
        popup->tryStartOpening(scene.get());
        // The limit stops a popup that never settles from hanging the run: 200 frames of 20 ms are
        // 4000 ms of manual time, more than ten times the longest style time of 350 ms.
        for (int i = 0; i < 200 && popup->isOpening(); ++i) {
            frame();
        }
        return !popup->isOpening();
    }
    bool closeFully()
    {
        // Mirrors openFully with the same limit; false means the popup was still closing after 200
        // frames.
        popup->tryStartClosing(scene.get());
        for (int i = 0; i < 200 && popup->isClosing(); ++i) {
            frame();
        }
        return !popup->isClosing();
    }

    /// The popup's panel, bars, labels and frame pieces as plain nodes of the plain scene, where they are now.
    void copyToPlain()
    {
        copySprite(popup->underlay()->sprite());
        for (game::menu::ButtonMenuNode* item : popup->items()) {
            copySprite(item->underlay());
            lyr::Label* label = item->label();
            // The copy takes font, place, text, size and colour from the live label, so both sides
            // draw the same glyphs.
            lyr::Ref<lyr::Label> made(new lyr::Label(label->fontName(), label->point(), label->string(), ""));
            made->setSize(label->size());
            made->setColor(label->color());
            plainScene->addNode(made.get());
            labels.push_back(made);
        }
        // Stays null for a look that is neither of the two types below, and then no bars are
        // copied.
        const game::menu::FourBarFrame* frame = nullptr;
        if (const auto* column = dynamic_cast<game::menu::ColumnBPMenuAppearance*>(popup->appearance())) {
            frame = &column->frame();
        } else if (const auto* vesk = dynamic_cast<game::menu::VeskBPMenuAppearance*>(popup->appearance())) {
            frame = &vesk->frame();
        }
        if (frame != nullptr) {
            // Four bars of three pieces give up to 12 sprites; copySprite skips a piece that is
            // null.
            for (game::menu::ButtonMenuColumn* bar :
                 {frame->topBar(), frame->bottomBar(), frame->leftColumn(), frame->rightColumn()}) {
                copySprite(bar->topLeft());
                copySprite(bar->middle());
                copySprite(bar->bottomRight());
            }
        }
        if (const auto* portal = dynamic_cast<game::menu::PortalBPMenuAppearance*>(popup->appearance())) {
            // The strips' options as configureStyles names them.
            const std::pair<sfx::SpanningSprite*, const char*> strips[] = {
                {portal->topStrip(), "menu/portal_strip_horizontal"},
                {portal->bottomStrip(), "menu/portal_strip_horizontal"},
                {portal->leftStrip(), "menu/portal_strip_vertical"},
                {portal->rightStrip(), "menu/portal_strip_vertical"}};
            for (const auto& [strip, options] : strips) {
                // A strip is copied as another spanning sprite with the same options and area, not
                // as one stretched sprite, so the baseline carries the same tiling.
                lyr::Ref<sfx::SpanningSprite> made = lyr::makeRef<sfx::SpanningSprite>();
                plainScene->addNode(made.get());
                made->init(renderer, options, strip->area());
                spans.push_back(made);
            }
            for (int i = 0; i < 4; ++i) {
                copySprite(portal->corner(i));
            }
        }
        // The new nodes are queued like those in open, so one renderer frame puts them into the
        // scene. The manual clock stands still here, and the popup stays at the moment that was
        // copied.
        renderer->runOnce();
    }

    lyr::os::ManualClock& clock = benchsupport::programClock();
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Scene> plainScene;
    game::menu::PauseMenu* popup = nullptr;
    // These three lists keep references to the copies and also supply the plain_nodes counter.
    std::vector<lyr::Ref<lyr::Sprite2D>> plain;
    std::vector<lyr::Ref<sfx::SpanningSprite>> spans;
    std::vector<lyr::Ref<lyr::Label>> labels;

protected:
    void dropScenes() override
    {
        // The popup is a plain pointer obtained from the game, so it is only forgotten here; the
        // two scenes are counted references and are released.
        popup = nullptr;
        scene = nullptr;
        plainScene = nullptr;
    }

private:
    /// The values the start-up scripts give the registry.
    void configureStyles() const
    {
        game::menu::BPMenuStyleRegistry* registry = game->bpMenuStyleRegistry();
        registry->initDefaultAppearance(renderer);
        // Redwood passes six pieces, with one set of bar pieces, while eyes below passes nine,
        // with separate sets for the top and the bottom bar.
        registry->setColumnStyleColumnOptions("redwood", "menu/redwood_bar_left", "menu/redwood_bar_middle",
                                              "menu/redwood_bar_right", "menu/redwood_column_top",
                                              "menu/redwood_column_middle", "menu/redwood_column_bottom");
        registry->setColumnStyleHorizontalOffsets("redwood", 4, 0);
        registry->setColumnStyleColumnOptions("eyes", "menu/eyes_top_left", "menu/eyes_top_middle",
                                              "menu/eyes_top_right", "menu/eyes_bottom_left",
                                              "menu/eyes_bottom_middle", "menu/eyes_bottom_right",
                                              "menu/eyes_column_top", "menu/eyes_column_middle",
                                              "menu/eyes_column_bottom");
        registry->setVeskColumnOptions("menu/vesk_bar_left", "menu/vesk_bar_middle", "menu/vesk_bar_right",
                                       "menu/vesk_column_top", "menu/vesk_column_middle", "menu/vesk_column_bottom");
        registry->setPortalOptions("menu/portal_strip_horizontal", "menu/portal_strip_vertical",
                                   "menu/portal_corner_tl", "menu/portal_corner_tr", "menu/portal_corner_bl",
                                   "menu/portal_corner_br");
        // Each look has its own duration, but all share the same colours, so the looks differ in
        // their pieces and timing.
        const std::pair<const char*, double> times[] = {
            {"redwood", 250}, {"eyes", 300}, {"vesk", 250}, {"portal", 350}};
        for (const auto& [name, time] : times) {
            registry->setStyleAnimationTime(name, time);
            registry->setStyleUnderlayColor(name, lyr::AColor(60, 32, 20, 48));
            registry->setStyleLabelUnderlayColor(name, lyr::AColor(210, 130, 50, 0));
        }
    }

    void copySprite(lyr::Sprite2D* from)
    {
        if (from == nullptr) {
            return;
        }
        lyr::Ref<lyr::Sprite2D> made = lyr::makeRef<lyr::Sprite2D>();
        plainScene->addNode(made.get());
        // A sprite without an options name gets none, but its area, colour and visibility are
        // still copied.
        if (!from->optionsName().empty()) {
            made->set(from->optionsName());
        }
        // Set after the options, so the live sprite's current area is what remains.
        made->setArea(from->area());
        made->setColor(from->color());
        // A hidden sprite stays hidden in the copy; otherwise the baseline would draw more than
        // the popup does.
        made->setVisible(from->visible());
        plain.push_back(made);
    }
};

void popupFrame(benchmark::State& state)
{
    const char* look = Looks[state.range(0)];
    state.SetLabel(look);
    Stage stage;
    if (!stage.open(state, look) || !stage.openFully()) {
        // A failed open has already reported its reason; only a popup that did not finish opening
        // needs this message.
        if (!state.error_occurred()) {
            state.SkipWithError("the popup never opened");
        }
        stage.close();
        return;
    }
    stage.copyToPlain();
    // Both scenes are drawn before measuring, so work done only on first use falls outside the
    // counts and times.
    for (int i = 0; i < 10; ++i) {
        stage.frame();
        stage.plainScene->render();
    }
    glFinish();
    const long before = lyrtest::allocationCount();
    // Allocations are counted in a loop of their own, since the timing lists below allocate as
    // they grow. The 600 frames cover 12 seconds of manual time.
    for (int i = 0; i < 600; ++i) {
        stage.frame();
    }
    const long allocations = lyrtest::allocationCount() - before;
    std::vector<double> popupMs, plainMs;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Waits for the clear to finish, so its cost is not charged to the popup; the same is done
        // before the plain scene.
        glFinish();
        double start = benchsupport::nowMs();
        stage.frame();
        // GL calls may return before the drawing is done, so the wait belongs inside the timed
        // span.
        glFinish();
        popupMs.push_back(benchsupport::nowMs() - start);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        start = benchsupport::nowMs();
        // Only drawing is timed here, so the ratio also contains the popup's animation step.
        stage.plainScene->render();
        glFinish();
        plainMs.push_back(benchsupport::nowMs() - start);
    }
    const double p = median(popupMs);
    const double b = median(plainMs);
    state.counters["popup_ms"] = p;
    state.counters["baseline_ms"] = b;
    state.counters["ratio"] = b > 0 ? p / b : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / 600.0;
    // With three items, a look with four bars gives at most 1 panel, 3 item sprites, 12 bar pieces
    // and 3 labels, 19 nodes; portal gives 1 + 3 + 4 corners, 4 strips and 3 labels, 15.
    state.counters["plain_nodes"] = static_cast<double>(stage.plain.size() + stage.spans.size() + stage.labels.size());
    stage.close();
}
// DenseRange includes both ends, so 0 to 3 runs all four looks.
BENCHMARK(popupFrame)->DenseRange(0, 3)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void popupCycle(benchmark::State& state)
{
    const char* look = Looks[state.range(0)];
    state.SetLabel(look);
    Stage stage;
    if (!stage.open(state, look)) {
        stage.close();
        return;
    }
    std::vector<long> perCycle;
    bool settled = true;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        // The old value stands last, so later cycles still run after a failure while the result
        // stays false. If opening fails, closing is skipped for that cycle.
        settled = stage.openFully() && stage.closeFully() && settled;
        // The difference is computed before the list grows, and the next count starts after that,
        // so the list's own allocations are never included.
        perCycle.push_back(lyrtest::allocationCount() - before);
    }
    if (!settled) {
        state.SkipWithError("a cycle did not settle");
    }
    long spread = 0;
    long laterSpread = 0;
    // For counts of 900, 40, 42 and 42 the difference from the second is 2 and from the third 0: a
    // late one-time allocation shows only in the first figure, steady growth in both.
    for (size_t i = 2; i < perCycle.size(); ++i) {
        spread = std::max(spread, std::abs(perCycle[i] - perCycle[1]));
        laterSpread = std::max(laterSpread, std::abs(perCycle[i] - perCycle[2]));
    }
    state.counters["allocs_first"] = perCycle.empty() ? 0.0 : static_cast<double>(perCycle[0]);
    state.counters["allocs_second"] = perCycle.size() > 1 ? static_cast<double>(perCycle[1]) : 0.0;
    state.counters["allocs_last"] = perCycle.empty() ? 0.0 : static_cast<double>(perCycle.back());
    state.counters["largest_difference_from_second"] = static_cast<double>(spread);
    state.counters["largest_difference_from_third"] = static_cast<double>(laterSpread);
    stage.close();
}
BENCHMARK(popupCycle)->DenseRange(0, 3)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
