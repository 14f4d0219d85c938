// The bomb: the manager's frame with a volley of 12 rockets of 16 parts each in flight (goal: at most 30 µs per frame,
// 0 heap allocations per frame: the trails keep their capacity), and one curve's length (goal: at most 1 µs). A Game
// without a window, on a manual clock; no sound resource is loaded, so the launches play none.

#include "tests/support/countingallocator.h"

#include "game/bombs/bombrocket.h"
#include "game/bombs/bombs.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"

#include "animations/animationsanimations.h"
#include "os/clock.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

/// A level's scene with the player, a world with the group "rocket" and the bomb tuned for rockets of 16 parts (a
/// head, 8 trail and 7 tail parts) that fly slowly enough never to arrive while measured.
struct Level
{
    Level() : renderer(lyr::Renderer::ref())
    {
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        process->createWorld();
        process->world()->addGroup("rocket");
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        tree->root()->addResource("sheet", new lyr::Texture(), true);
        for (int i = 0; i < 4; ++i) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "sheet";
            const double size = 24 - 5 * i;
            options->TextureRectangle = lyr::Rect2D(0, 0, size, size);
            options->Rectangle = lyr::Rect2D(0, 0, size, size);
            tree->root()->addResource(lyr::String("look_") + lyr::String::number(i), options, true);
        }
        scene = new lyr::Scene();
        renderer->addScene(scene);
        player = new lyr::Sprite2D();
        player->addRef();
        player->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(player);
        game->player()->init(player, false);

        bombs = process->bombs();
        bombs->setSpriteParameters({}, 20, 1.5, 1, 1, 1);
        bombs->setRocketEmitProperties(2, 0);
        bombs->setRocketCount(12);
        bombs->setRocketPartOptions({"look_0", "look_1", "look_2", "look_3"});
        bombs->setRocketPartsCount({1, 8, 7});
        bombs->setRocketColors({lyr::AColor(255, 80, 80, 0), lyr::AColor(80, 200, 255, 0)});
        bombs->setRocketHeadRotationPeriod(500);
        bombs->setRocketHitProximity(12);
        bombs->setRocketExplosionProperties(400, 6);
        bombs->setBezierPivotVectors({150, 0}, {-120, 0});
        process->incrementBomb(1);
        bombs->reset();
    }
    ~Level()
    {
        bombs->markAllRocketsAsDead();
        process->freeWorld();
        game.reset();
        player->delRef();
        renderer->reset();
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    /// Uses the bomb and runs frames until all 12 rockets fly and their trails are full.
    bool launchAll()
    {
        bombs->tryInvokeBomb();
        for (int i = 0; i < 200; ++i) {
            clock.advance(1);
            renderer->animations()->process();
            bombs->process();
        }
        return bombs->isPendingBomb() && bombs->launchedCount() == 12 && bombs->rockets()[11]->trail().size() == 16;
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::Sprite2D* player = nullptr;
    game::bombs::Bombs* bombs = nullptr;
};

/// The manager's frame with the whole volley in flight, 0.01 ms apart (at 2 pixels a second none arrives).
void bombsVolleyFrame(benchmark::State& state)
{
    Level level;
    if (!level.launchAll()) {
        state.SkipWithError("the volley did not launch");
        return;
    }
    const long before = lyrtest::allocationCount();
    for (auto _ : state) {
        level.clock.advance(0.01);
        level.bombs->process();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(lyrtest::allocationCount() - before) / static_cast<double>(state.iterations());
    if (!level.bombs->isPendingBomb() || level.bombs->rockets()[0]->isExploding()) {
        state.SkipWithError("a rocket arrived while measured");
    }
}
BENCHMARK(bombsVolleyFrame)->Unit(benchmark::kMicrosecond);

/// One curve's length by Simpson's rule.
void bombsBezierLength(benchmark::State& state)
{
    game::bombs::BombRocket rocket;
    rocket.setCurve(lyr::Point2D(400, 48), lyr::Point2D(250, 48), lyr::Point2D(520, 400), lyr::Point2D(400, 400));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rocket.getBezierLength());
    }
}
BENCHMARK(bombsBezierLength)->Unit(benchmark::kNanosecond);

} // namespace
