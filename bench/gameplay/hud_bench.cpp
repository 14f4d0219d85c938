// The HUD of a running level on the staged content: 5 lives, 3 bombs, 12 enemy icons, the score, the time and
// three artifact slots, with the font and pictures the scripts give it. A frame is one time update whose whole
// seconds do not change, three artifact updates and the HUD's draw; the baseline frame draws the same pictures
// and texts as plain sprites and labels of a scene. Both run in the same iteration, each measured to glFinish.
// Reports per frame, as medians: hud_ms, baseline_ms and ratio (goal at most 1.2), and allocs, the heap
// allocations of the HUD's per-frame calls (goal 0; counted over 600 frames before the timed ones); the lit pixels
// of each frame show that both draw.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "widgets/hud.h"
#include "widgets/hudartifactwidget.h"

#include "game/game.h"
#include "game/gameplaynatives/gameplaynatives.h"
#include "game/natives/treelookup.h"

#include "animations/animationsanimations.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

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

constexpr int Width = 800;
constexpr int Height = 600;

// The four looks as the level scripts configure them.
const char* const LookScript = R"(
redwood_style_set_background_properties("hud/redwood_left", "hud/redwood_right", "hud/redwood_middle");
redwood_style_set_column_properties("hud/redwood_column", {x: 52, y: 48});
redwood_style_set_blinking_properties("hud/redwood_gem_1", {x: 24, y: 22},
    ["hud/redwood_gem_1", "hud/redwood_gem_2", "hud/redwood_gem_3", "hud/redwood_gem_4"], 1200);
eyes_style_set_background_properties(["hud/eyes_left_1", "hud/eyes_left_2", "hud/eyes_left_3"], 1500,
    ["hud/eyes_right_1", "hud/eyes_right_2"], 900, "hud/eyes_middle");
eyes_style_set_column_properties("hud/eyes_column", {x: 52, y: 48});
eyes_style_set_portrait_overlay_properties(["hud/eyes_overlay_1", "hud/eyes_overlay_2", "hud/eyes_overlay_3",
    "hud/eyes_overlay_4"], 1600);
portal_style_set_background_properties("hud/portal_left", "hud/portal_right", "hud/portal_strip_1",
    "hud/portal_strip_low", 4000);
portal_style_set_column_properties("hud/portal_column", {x: 52, y: 48});
portal_style_set_options(["hud/portal_strip_1", "hud/portal_strip_2", "hud/portal_strip_3", "hud/portal_strip_4"],
    2000);
vesk_style_set_background_properties("hud/vesk_left_1", "hud/vesk_right_1", "hud/vesk_inner", "hud/vesk_strip_top",
    "hud/vesk_strip_low");
vesk_style_set_column_properties({x: 4, y: 44}, {x: 100, y: 48});
vesk_style_set_animations(["hud/vesk_left_1", "hud/vesk_left_2", "hud/vesk_left_3"], 1200,
    ["hud/vesk_right_1", "hud/vesk_right_2", "hud/vesk_right_3"], 900);
)";

/// A level's HUD in one scene and its plain twin in another, on a window of 800 x 600.
class Band : public benchsupport::Stage
{
public:
    /// look: a HUD style name set on the HUD after it runs, with the looks the scripts configure; empty keeps the
    /// HUD without a look.
    bool open(benchmark::State& state, const char* look = "")
    {
        if (!benchsupport::Stage::open(state, Setup())) {
            return false;
        }
        hudScene = lyr::makeRef<lyr::Scene>();
        plainScene = lyr::makeRef<lyr::Scene>();
        renderer->add(hudScene.get());
        renderer->add(plainScene.get());
        buildHUD();
        if (*look != '\0') {
            lyr::String error;
            const bool bound = game::gameplaynatives::registerNatives(
                game->gameplayProcess(), game->context(),
                {"redwood_style_set_background_properties", "redwood_style_set_column_properties",
                 "redwood_style_set_blinking_properties", "eyes_style_set_background_properties",
                 "eyes_style_set_column_properties", "eyes_style_set_portrait_overlay_properties",
                 "portal_style_set_background_properties", "portal_style_set_column_properties",
                 "portal_style_set_options", "vesk_style_set_background_properties",
                 "vesk_style_set_column_properties", "vesk_style_set_animations"});
            if (!bound || !game->context()->eval(LookScript, true, &error)) {
                state.SkipWithError(("looks script: " + error).c_str());
                return false;
            }
            hud->setStyle(look);
            if (hud->appearance() == nullptr) {
                state.SkipWithError("the style has no look");
                return false;
            }
        }
        buildPlain();
        // Adding is queued until a frame: one frame of the whole loop takes the scenes and their nodes.
        renderer->runOnce();
        return true;
    }

    void close()
    {
        hud = nullptr;
        plain.clear();
        labels.clear();
        benchsupport::Stage::close();
    }

    /// The per-frame calls of a running level: the time within one whole second, the three slots recharging.
    void update(int frame) const
    {
        hud->onRemainingTimeUpdated(149999.0 - (frame % 900), 180000.0);
        for (unsigned int slot = 0; slot < 3; ++slot) {
            hud->notifyArtifactUpdated(slot, false, 1.0 - ((frame + 200 * slot) % 600) / 600.0);
        }
    }

    lyr::Ref<lyr::Scene> hudScene;
    lyr::Ref<lyr::Scene> plainScene;
    lyr::Ref<widgets::HUD> hud;
    std::vector<lyr::Ref<lyr::Sprite2D>> plain;
    std::vector<lyr::Ref<lyr::Label>> labels;

protected:
    void dropScenes() override
    {
        hudScene = nullptr;
        plainScene = nullptr;
    }

private:
    /// The settings the level scripts give the HUD.
    void buildHUD()
    {
        hud = lyr::makeRef<widgets::HUD>();
        hud->setGame(game.get());
        hud->setFontProperties(renderer, "DejaVu Sans", 11, 1, 1);
        hud->setTextColorProperties(lyr::AColor(255, 255, 255, 0), lyr::AColor(255, 96, 64, 0));
        hud->setFirstColumnProperties("x", 3);
        hud->setMetricsProperties(2, {"Lives", "Жизни"}, {"Bombs ", "Бомбы "});
        hud->setPortraitProperties(renderer, lyr::Point2D(4, 48), {2, 4, 1000},
                                   {"hud/portrait_low", "hud/portrait_mid", "hud/portrait_high"});
        hud->setLifeProperties({"Lives"}, "hud/life_small", nullptr);
        hud->setEnemyLifeProperties({"Cards"}, "hud/card_small", nullptr);
        hud->setBombProperties({"Bombs"}, "hud/bomb_small", "hud/bomb_mark", nullptr,
                               {lyr::AColor(255, 120, 96, 0), lyr::AColor(120, 200, 255, 0)});
        hud->setScoreProperties({"Score"});
        hud->setTimeProperties(0.2, {"Time"});
        hud->setArtifactProperties(renderer, "hud/artifact_frame", lyr::Point2D(2, 2), lyr::Point2D(4, 2),
                                   lyr::AColor(0, 0, 0, 128), lyr::AColor(255, 200, 64, 96));
        hudScene->addNode(hud.get());
        hud->run(renderer, widgets::HUD::PlayerInfo{5, 3, 123450, 12, 180000.0});
        widgets::ArtifactInfo info;
        info.default_icons = {"hud/life"};
        info.default_icon_size = lyr::Size2D(24, 24);
        for (const char* icon : {"hud/life", "hud/bomb", "hud/portrait_high"}) {
            widgets::ArtifactIconStatus status;
            status.icons = {icon};
            status.ready = false;
            status.fraction = 0.5;
            info.statuses.push_back(status);
        }
        hud->updateArtifactHUD(renderer, 0, info);
    }

    void sprite(const char* options, double x, double y, const lyr::AColor& color = lyr::AColor(255, 255, 255, 0))
    {
        const auto* found = game::natives::findResource<lyr::Sprite2D::Options>(renderer, options);
        lyr::Ref<lyr::Sprite2D> made = lyr::makeRef<lyr::Sprite2D>();
        plainScene->addNode(made.get());
        if (found != nullptr) {
            made->set(*found);
        }
        made->setMiddle(lyr::Point2D(x, y));
        made->setColor(color);
        plain.push_back(made);
    }

    void label(const char* text, double x, double y)
    {
        lyr::Ref<lyr::Label> made(new lyr::Label("DejaVu Sans", lyr::Point2D(x, y), text, ""));
        made->setSize(11);
        made->setColor(lyr::AColor(255, 255, 255, 0));
        plainScene->addNode(made.get());
        labels.push_back(made);
    }

    /// What the HUD draws, as plain nodes: the portrait and its background, the icons, the slots, the texts.
    void buildPlain()
    {
        const double top = Height - 24;
        sprite("white", 26, top, lyr::AColor(80, 60, 40, 0));
        sprite("hud/portrait_high", 26, top);
        for (int i = 0; i < 5; ++i) {
            sprite("hud/life_small", 120 + 13 * i, top);
        }
        for (int i = 0; i < 3; ++i) {
            sprite("hud/bomb_small", 120 + 13 * i, top - 12);
            sprite("hud/bomb_mark", 120 + 13 * i, top - 12, lyr::AColor(255, 120, 96, 0));
        }
        for (int i = 0; i < 12; ++i) {
            sprite("hud/card_small", 120 + 11 * i, top - 36);
        }
        const char* icons[] = {"hud/life", "hud/bomb", "hud/portrait_high"};
        for (int i = 0; i < 3; ++i) {
            sprite(icons[i], 600 + 28 * i, top - 20);
            sprite("white", 600 + 28 * i, top - 20, lyr::AColor(0, 0, 0, 128));
            sprite("white", 600 + 28 * i, top - 26, lyr::AColor(255, 200, 64, 96));
        }
        sprite("hud/artifact_frame", 600, top - 20);
        label("Lives", 60, top + 6);
        label("Bombs", 60, top - 6);
        label("Score", 60, top - 18);
        label("123450", 110, top - 18);
        label("Cards", 60, top - 30);
        label("Time", 600, top + 6);
        label("149", 640, top + 6);
    }
};

void hudFrame(benchmark::State& state)
{
    Band band;
    if (!band.open(state)) {
        band.close();
        return;
    }
    // Warm-up: glyphs cached, quads taken, textures uploaded; then the allocations of 600 frames' calls.
    for (int frame = 0; frame < 10; ++frame) {
        band.update(frame);
        band.hudScene->render();
        band.plainScene->render();
    }
    glFinish();
    const double hudLit = benchsupport::litPixels(band.hudScene.get(), Width, Height);
    const double plainLit =
        benchsupport::litPixels(band.plainScene.get(), Width, Height);
    const long before = lyrtest::allocationCount();
    for (int frame = 0; frame < 600; ++frame) {
        band.update(frame);
    }
    const long allocations = lyrtest::allocationCount() - before;

    std::vector<double> hudMs, plainMs, hudCpu, plainCpu;
    int frame = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        double cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        band.update(frame++);
        band.hudScene->render();
        glFinish();
        hudMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        hudCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        band.plainScene->render();
        glFinish();
        plainMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        plainCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
    const double h = median(hudMs), p = median(plainMs);
    const double hc = median(hudCpu), pc = median(plainCpu);
    state.counters["hud_ms"] = h;
    state.counters["baseline_ms"] = p;
    state.counters["ratio"] = p > 0 ? h / p : 0.0;
    state.counters["hud_cpu_ms"] = hc;
    state.counters["baseline_cpu_ms"] = pc;
    state.counters["cpu_ratio"] = pc > 0 ? hc / pc : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["hud_lit_pixels"] = hudLit;
    state.counters["baseline_lit_pixels"] = plainLit;
    state.SetLabel(band.renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    band.close();
}
BENCHMARK(hudFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

const char* const Looks[] = {"redwood", "portal", "vesk", "eyes"};
double g_redwoodMs = 0.0;

/// The HUD with each look, its look's animations stepped on the renderer's clock: a frame is the per-frame calls, the
/// animations and the draw. Reports hud_ms and allocs (per frame, over 600 frames after warm-up); the portal look also
/// its ratio to the redwood look's frame of the same run (goal at most 1.5). Run in the order of Looks.
void hudLookFrame(benchmark::State& state)
{
    const char* look = Looks[state.range(0)];
    Band band;
    if (!band.open(state, look)) {
        band.close();
        return;
    }
    auto frame = [&band](int n) {
        band.update(n);
        band.renderer->animations()->process();
        band.hudScene->render();
    };
    for (int n = 0; n < 10; ++n) {
        frame(n);
    }
    glFinish();
    const long before = lyrtest::allocationCount();
    for (int n = 0; n < 600; ++n) {
        frame(n);
    }
    const long allocations = lyrtest::allocationCount() - before;
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        frame(n++);
        glFinish();
        ms.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
    }
    const double m = median(ms);
    if (std::string(look) == "redwood") {
        g_redwoodMs = m;
    }
    state.counters["hud_ms"] = m;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / 600.0;
    if (std::string(look) == "portal" && g_redwoodMs > 0) {
        state.counters["ratio_to_redwood"] = m / g_redwoodMs;
    }
    state.SetLabel(look);
    band.close();
}
BENCHMARK(hudLookFrame)->DenseRange(0, 3)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
