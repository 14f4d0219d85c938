// The bonuses' frame with 50 falling bonuses (goal: at most 10 us, 0 heap allocations per frame), and what one catch
// allocates for its floating score label (the label, its two animations, the instance), reported.

#include "tests/support/buildpaths.h"
#include "tests/support/countingallocator.h"

#include "game/bonus/bonus.h"
#include "game/bonus/bonuses.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "font/ftfont.h"
#include "jsglue/compiledfunction.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

/// A Game without a window whose bonus options know the kind "coin" (20 x 20), with the score font of the staged
/// content when it loads.
struct Level
{
    Level() : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // Without a window the steps that draw stay off; the animations run as in a frame.
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            renderer->pipeline()->disableByMark(mark);
        }
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        tree->root()->addResource("textures/bonuses", new lyr::Texture(), true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/bonuses";
        options->Rectangle = lyr::Rect2D(0, 0, 20, 20);
        tree->root()->addResource("bonus/coin", options, true);
        auto* font = new lyr::freetype::Font();
        lyr::resource::ResourceFile file{
            lyr::String(std::string(lyrtest::paths::zeltRuntimeFolder) + "/bin/resources/fonts/DejaVuSans.ttf")};
        if (font->load(file, nullptr, picojson::value())) {
            tree->root()->addResource("Score Font", font, true);
        } else {
            delete font;
        }
        game::bonus::BonusGlobalOptions* bonusOptions = process->bonusGlobalOptions();
        bonusOptions->addDefinition("coin", 100, true, "bonus/coin", nullptr, jsglue::CompiledFunction());
        bonusOptions->setScoreFontLabelProperties(900, lyr::Point2D(0, 8), "Score Font", 25, lyr::Point2D(0, 56),
                                                  lyr::AColor(255, 220, 60, 0));
        bonusOptions->setLifeComboCount(5);
        bonusOptions->setBonusComboMultiplier(2);
        scene = new lyr::Scene();
        renderer->addScene(scene);
    }
    ~Level()
    {
        game.reset();
        renderer->reset();
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Scene* scene = nullptr;
};

void process50FallingBonuses(benchmark::State& state)
{
    Level level;
    game::bonus::Bonuses* bonuses = level.process->bonuses();
    for (int i = 0; i < 50; ++i) {
        bonuses->spawnBonus("coin", lyr::Point2D(20.0 + 15 * i, 300));
    }
    if (bonuses->activeBonuses().size() != 50) {
        state.SkipWithError("50 bonuses were not spawned");
        return;
    }
    const long before = lyrtest::allocationCount();
    for (auto _ : state) {
        level.clock.advance(16);
        bonuses->process();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lyrtest::allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(process50FallingBonuses)->Unit(benchmark::kMicrosecond);

/// One catch with its score label; the bonus is spawned again between catches, untimed.
void catchWithScoreLabel(benchmark::State& state)
{
    Level level;
    game::bonus::Bonuses* bonuses = level.process->bonuses();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bonuses->spawnBonus("coin", lyr::Point2D(400, 300));
        lyr::p2d::Body* body = bonuses->activeBonuses().back()->body();
        const long before = lyrtest::allocationCount();
        state.ResumeTiming();
        bonuses->onPlayerHit(body);
        state.PauseTiming();
        allocations += lyrtest::allocationCount() - before;
        if (bonuses->scoreLabels().empty()) {
            state.SkipWithError("no score label (the staged font did not load)");
            return;
        }
        // The burst (none set) and the label end.
        level.clock.advance(1000);
        level.renderer->pipeline()->run();
        state.ResumeTiming();
    }
    state.counters["allocations_per_catch"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(catchWithScoreLabel)->Unit(benchmark::kMicrosecond);

} // namespace
