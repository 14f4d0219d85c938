// The background effects drawn by a scene, frame after frame, against scenes of plain sprites that draw the same
// quads with the same texture, areas and coordinates:
// - spanningSprite: one spanning sprite over 800 x 600 with 32 x 32 tiles (475 tiles) against 475 sprites; the goal
//   is a ratio of at most 1.2.
// - panningSprite: one panning sprite over 800 x 600 against its four quadrants as plain sprites; the goal is a
//   ratio of at most 1.5.
// - hieroglyphs: the moving hieroglyphs with 16 symbols and their companions (nine copies: 288 quads) against 288
//   sprites; the goal is a ratio of at most 1.3.
// - actionHint: the waving action hint with 25 strips (12 per wave half, two waves and the extra strip), rebuilt
//   every frame, against 25 plain sprites with its strips' texture coordinates and areas; the goal is a ratio of at
//   most 1.5.
// - relativeTime: the hieroglyphs' clock fraction after a simulated hour at a 1 ms period against after 1 s; the goal
//   is a ratio of at most 1.1 (counter "ratio").
// - effectFrames: heap allocations per frame (counter "allocs", goal 0) of the circulation's step, the smoke
//   fountain's and the cloud generator's frames (with slot changes and arrivals), the hint's frame with 25 strips
//   rebuilt and the white rings' task.
// - backdropFade: heap allocations per frame (counter "allocs", goal 0) of the second boss's backdrop node's frame
//   during a colour fade, with a sky, symbols, a ground and a pyramid set.
// - ballsProcess: the moving balls' step with 6 balls in flight, two wobbles each (one a hexagon): the time of a
//   frame, its heap allocations (counter "allocs", goal 0) and those of a launch (counter "launch_allocs", the most
//   of any launch, goal at most 4: the trajectory's vectors).
// - ballsCaches: building the balls' frame caches from 60 frames: the time and the heap allocations per frame
//   cached (counter "allocs_per_frame", goal at most 4).
// Reports per frame, as medians of the iterations: engine_ms (the effect's scene: render and glFinish),
// baseline_ms (the plain scene), ratio (engine / baseline) and allocs (heap allocations of the effect's frame,
// mean; the goal is none after the first frame).

#include "bench/support/frametiming.h"
#include "game/game.h"
#include "os/clock.h"
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/movinghieroglyphsprocess.h"
#include "sfx/movingtransparentballs.h"
#include "sfx/panningsprite.h"
#include "sfx/smokefountain.h"
#include "sfx/spanningsprite.h"
#include "sfx/wanderingsmokecloudgenerator.h"
#include "sfx/vesk2bossbknode.h"
#include "sfx/wavingactionhint.h"
#include "sfx/whiteringanimation.h"
#include "animations/animationsanimations.h"
#include "pipeline/pipeline.h"

#include "gl/glheaders.h"
#include "imageformats/decoders.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "tests/support/countingallocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using benchsupport::median;

constexpr int kTile = 32;

enum class Effect
{
    Spanning,
    Panning,
    Hieroglyphs,
    Hint,
};

// A 32 x 32 picture loaded from a BMP file as a resource list would, under "bench_tiles", with the options
// "bench_tile" over all of it.
lyr::Texture* addPicture(lyr::Renderer* renderer)
{
    std::vector<unsigned char> pixels(kTile * kTile * 3);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            unsigned char* p = &pixels[(y * kTile + x) * 3];
            p[0] = static_cast<unsigned char>(x * 8);
            p[1] = static_cast<unsigned char>(y * 8);
            p[2] = static_cast<unsigned char>(128);
        }
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zelt_sfx_bench_" + std::to_string(::getpid()) + ".bmp")).string();
    auto* texture = new lyr::Texture();
    if (!lyr::imageformats::dumpToBMP(path, kTile, kTile, 3, pixels.data()) ||
        !texture->load(lyr::String(path), renderer)) {
        std::abort();
    }
    texture->m_build_mipmaps = false;
    std::filesystem::remove(path);
    lyr::resource::Folder* root = renderer->tree("")->root();
    root->addResource("bench_tiles", texture, true);
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "bench_tiles";
    options->TextureRectangle = lyr::Rect2D(0, 0, kTile, kTile);
    root->addResource("bench_tile", options, true);
    return texture;
}

class Stopwatch
{
public:
    Stopwatch() : m_wall(std::chrono::steady_clock::now()) {}
    double wall() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
    }

private:
    std::chrono::steady_clock::time_point m_wall;
};

void effect(benchmark::State& state, Effect what)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings());
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    lyr::Texture* texture = addPicture(renderer);
    const lyr::Rect2D screen(0, 0, 800, 600);

    // The hint's pictures are resolved through the game; it goes after the scenes.
    std::unique_ptr<Game> game;
    lyr::Ref<lyr::Scene> effectScene(new lyr::Scene());
    lyr::Ref<lyr::Scene> plainScene(new lyr::Scene());
    renderer->add(effectScene.get());
    renderer->add(plainScene.get());
    // A first frame through the renderer's pipeline: before one, a scene drawn alone shows nothing and a texture
    // first bound then never shows.
    renderer->runOnce();
    size_t quads = 0;
    if (what == Effect::Spanning) {
        auto* spanning = new sfx::SpanningSprite();
        spanning->init(renderer, "bench_tile", screen);
        spanning->setScene(effectScene.get());
        effectScene->addNode(spanning);
        spanning->forEachTile([&](const lyr::Rect2D& area, const lyr::Rect2D& coordinates) {
            plainScene->addNode(new lyr::Sprite2D(texture, coordinates, area, true));
            ++quads;
        });
    } else if (what == Effect::Hieroglyphs) {
        auto* process = new sfx::MovingHieroglyphsProcess();
        process->setMovePeriod(60000);
        process->setRotationPeriod(20000);
        auto* node = new sfx::MovingHieroglyphs();
        lyr::Vector<double> angles, turns;
        lyr::Vector<lyr::Point2D> positions;
        lyr::Vector<lyr::Sprite2D*> sprites, companions;
        for (int i = 0; i < 16; ++i) {
            angles.push_back(i * 0.4);
            turns.push_back((i % 2 ? -1 : 1) * 0.5);
            positions.push_back(lyr::Point2D(50 + 45.0 * i, 40 + 33.0 * i));
            for (auto* list : {&sprites, &companions}) {
                auto* sprite = new lyr::Sprite2D(texture, lyr::Rect2D(0, 0, kTile, kTile),
                                                 lyr::Rect2D(0, 0, 48, 48), true);
                list->push_back(sprite);
            }
        }
        node->init(process, lyr::Point2D(800, 600), angles, turns, positions, sprites, companions);
        node->setMoveVector(lyr::Point2D(1, 1));
        node->setScene(effectScene.get());
        effectScene->addNode(node);
        for (int a = -1; a <= 1; ++a) {
            for (int b = -1; b <= 1; ++b) {
                for (int i = 0; i < 32; ++i) {
                    const lyr::Point2D& home = positions[i / 2];
                    auto* sprite = new lyr::Sprite2D(texture, lyr::Rect2D(0, 0, kTile, kTile),
                                                     lyr::Rect2D(0, 0, 48, 48), true);
                    sprite->moveTo(lyr::Point2D(home.x() + a * 800, home.y() + b * 600));
                    sprite->setAngle(angles[i / 2]);
                    plainScene->addNode(sprite);
                    ++quads;
                }
            }
        }
    } else if (what == Effect::Hint) {
        game = std::make_unique<Game>(renderer);
        // A picture of the hint's size, cut from the tile.
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "bench_tiles";
        options->TextureRectangle = lyr::Rect2D(0, 0, kTile, kTile);
        options->Rectangle = lyr::Rect2D(0, 0, 320, 64);
        renderer->tree("")->root()->addResource("bench_hint", options, true);
        auto* hint = new sfx::WavingActionHint();
        // 2 x 6 x 2 strips and the extra one; it lives past the run and waves with a 300 ms period.
        hint->init(game.get(), {"bench_hint"}, 6, 2, 100, 100, 300, 1e12, 20, lyr::AColor(255, 255, 255));
        hint->setScene(effectScene.get());
        effectScene->addNode(hint);
        // A frame a little into the wave, so that the extra strip shows.
        ::usleep(20000);
        effectScene->render();
        for (lyr::Sprite2D* strip : hint->strips()) {
            if (strip->visible()) {
                plainScene->addNode(new lyr::Sprite2D(texture, strip->textureCoordinates(), strip->area(), true));
                ++quads;
            }
        }
    } else {
        auto* panning = new sfx::PanningSprite();
        // A period no frame of the run reaches the end of: the quadrants barely move.
        panning->init(renderer, "bench_tile", screen, lyr::Point2D(1, 0.5), 1e9);
        panning->setScene(effectScene.get());
        effectScene->addNode(panning);
        effectScene->render();
        for (lyr::Sprite2D* quadrant : panning->quadrants()) {
            plainScene->addNode(new lyr::Sprite2D(texture, quadrant->textureCoordinates(), quadrant->area(), true));
            ++quads;
        }
    }
    // Warm-up: quads taken and filled, programs compiled, the texture uploaded.
    for (int i = 0; i < 3; ++i) {
        effectScene->render();
        plainScene->render();
    }
    glFinish();
    std::vector<double> engine, plain;
    long allocations = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const long allocated = lyrtest::allocationCount();
        const Stopwatch e;
        effectScene->render();
        glFinish();
        // Counted before the timing lists grow.
        allocations += lyrtest::allocationCount() - allocated;
        engine.push_back(e.wall());
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const Stopwatch b;
        plainScene->render();
        glFinish();
        plain.push_back(b.wall());
        state.SetIterationTime(engine.back() / 1000.0);
    }
    const double engineMs = median(engine), plainMs = median(plain);
    state.counters["engine_ms"] = engineMs;
    state.counters["baseline_ms"] = plainMs;
    state.counters["ratio"] = plainMs > 0 ? engineMs / plainMs : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["effect_lit"] = benchsupport::litPixels(effectScene.get(), 800, 600);
    state.counters["baseline_lit"] = benchsupport::litPixels(plainScene.get(), 800, 600);
    state.SetLabel(renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    effectScene->clear();
    plainScene->clear();
    renderer->clear();
    renderer->runOnce();
    effectScene = nullptr;
    plainScene = nullptr;
    game.reset();
    renderer->tree("")->root()->removeResource("bench_hint", true);
    renderer->tree("")->root()->removeResource("bench_tile", true);
    renderer->tree("")->root()->removeResource("bench_tiles", true);
    renderer->deinitRendererAfterLoop();
}

void spanningSprite(benchmark::State& state)
{
    effect(state, Effect::Spanning);
}

void panningSprite(benchmark::State& state)
{
    effect(state, Effect::Panning);
}

void hieroglyphs(benchmark::State& state)
{
    effect(state, Effect::Hieroglyphs);
}

void actionHint(benchmark::State& state)
{
    effect(state, Effect::Hint);
}

void relativeTime(benchmark::State& state)
{
    auto measure = [](double elapsed) {
        std::vector<double> times;
        double sink = 0;
        for (int round = 0; round < 21; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 100000; ++i) {
                sink += sfx::MovingHieroglyphsProcess::relativeTime(elapsed + i * 1e-3, 1.0);
            }
            times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        }
        benchmark::DoNotOptimize(sink);
        return median(times) / 100000;
    };
    double hour = 0, second = 0;
    for (auto _ : state) {
        hour = measure(3600000.0);
        second = measure(1000.0);
    }
    state.counters["hour_ns"] = hour;
    state.counters["second_ns"] = second;
    state.counters["ratio"] = second > 0 ? hour / second : 0.0;
}

/// Frames of every effect without a window, on a manual clock: the heap allocations per frame after the first.
void effectFrames(benchmark::State& state)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    lyr::Renderer renderer;
    renderer.settings()->setScreenWidth(800);
    renderer.settings()->setScreenHeight(600);
    Game game(&renderer);
    lyr::resource::Folder* root = renderer.tree("")->root();
    root->addResource("bench_tiles", new lyr::Texture(), true);
    for (const char* name : {"bench_tile", "white"}) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "bench_tiles";
        options->TextureRectangle = lyr::Rect2D(0, 0, kTile, kTile);
        options->Rectangle = lyr::Rect2D(0, 0, 160, 40);
        root->addResource(name, options, true);
    }
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer.addScene(scene.get());

    lyr::Ref<sfx::SpanningSprite> sky(new sfx::SpanningSprite());
    sky->init(&renderer, "bench_tile", lyr::Rect2D(0, 0, 800, 600));
    lyr::Ref<sfx::CirculateSpanningSprite> circulation(new sfx::CirculateSpanningSprite());
    circulation->setRenderer(&renderer);
    circulation->setSprite(sky.get());
    circulation->setMaxTime(100);
    circulation->setMoveVector(lyr::Point2D(-1, 1));
    renderer.animations()->addNow(circulation.get());
    lyr::Ref<sfx::SmokeFountain> fountain(new sfx::SmokeFountain(scene.get(), &renderer, 8, "bench_tile",
                                                                 lyr::AColor(), nullptr, lyr::Point2D(400, 100), 200,
                                                                 50, 0.25));
    lyr::Ref<sfx::WanderingSmokeCloudGenerator> clouds(new sfx::WanderingSmokeCloudGenerator(
        scene.get(), &renderer, 4, {renderer.tree("")->get<lyr::Sprite2D::Options>("bench_tile"), nullptr}, lyr::AColor(), nullptr,
        {100, 500}, {40, 80}, {10, 20}));
    lyr::Ref<sfx::WavingActionHint> hint(new sfx::WavingActionHint());
    hint->init(&game, {"bench_tile"}, 6, 2, 100, 100, 300, 1e9, 20, lyr::AColor());
    hint->setScene(scene.get());
    // The hint's strips: 2 x 6 x 2 + 1 = 25.
    auto* rings = new sfx::WhiteRingAnimation(&renderer);
    rings->set(1e9, 0.2, 0.35, 0.5, 0.02, 0.015, 0.01);
    rings->start();

    auto frame = [&] {
        clock.advance(16);
        circulation->process(renderer.animations());
        fountain->render();
        clouds->render();
        hint->render();
        rings->_process();
    };
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = lyrtest::allocationCount();
        frame();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(frames);
    renderer.animations()->clearNow();
    renderer.removeScene(scene.get());
}

/// The backdrop node's frames during a colour fade without a window, on a manual clock: the heap allocations per
/// frame. The fade is restarted towards the other colour whenever it settles.
void backdropFade(benchmark::State& state)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    lyr::Renderer renderer;
    renderer.settings()->setScreenWidth(800);
    renderer.settings()->setScreenHeight(600);
    lyr::resource::Folder* root = renderer.tree("")->root();
    root->addResource("bench_tiles", new lyr::Texture(), true);
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = "bench_tiles";
    options->TextureRectangle = lyr::Rect2D(0, 0, kTile, kTile);
    root->addResource("bench_tile", options, true);
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer.addScene(scene.get());

    lyr::Ref<sfx::Vesk2BossBKNode> node(new sfx::Vesk2BossBKNode());
    scene->addNode(node.get());
    lyr::Ref<sfx::SpanningSprite> sky(new sfx::SpanningSprite());
    sky->init(&renderer, "bench_tile", lyr::Rect2D(0, 120, 800, 600));
    lyr::Ref<sfx::MovingHieroglyphsProcess> process(new sfx::MovingHieroglyphsProcess());
    lyr::Ref<sfx::MovingHieroglyphs> symbols(new sfx::MovingHieroglyphs());
    lyr::Vector<double> angles, turns;
    lyr::Vector<lyr::Point2D> positions;
    lyr::Vector<lyr::Sprite2D*> sprites, companions;
    std::vector<lyr::Ref<lyr::Sprite2D>> held;
    for (int i = 0; i < 12; ++i) {
        angles.push_back(i * 0.5);
        turns.push_back(0.5);
        positions.push_back(lyr::Point2D(60.0 * i, 40.0 * i));
        held.emplace_back(new lyr::Sprite2D());
        sprites.push_back(held.back().get());
        held.emplace_back(new lyr::Sprite2D());
        companions.push_back(held.back().get());
    }
    symbols->init(process.get(), lyr::Point2D(800, 600), angles, turns, positions, sprites, companions);
    node->setSkyNode(sky.get());
    node->setMovingHieroglyphs(symbols.get());
    node->setTransitionTime(600);
    const lyr::AColor colours[2] = {lyr::AColor(255, 214, 110, 0), lyr::AColor(110, 214, 140, 0)};
    int next = 0;
    node->setColorImmediately(lyr::AColor(255, 255, 255, 0));

    auto frame = [&] {
        clock.advance(16);
        if (node->ground()->color() == node->color()) {
            node->transitionToColor(colours[next]);
            next = 1 - next;
        }
        node->render();
    };
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = lyrtest::allocationCount();
        frame();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(frames);
    scene->clear();
    renderer.removeScene(scene.get());
}

/// The level's values at 800 x 600.
void configureBalls(sfx::MovingTransparentBalls& balls, lyr::Renderer* renderer, unsigned int count)
{
    balls.setPivotPoints({60, 140}, {400, 140}, {560, 300}, 440);
    balls.setCenterMaxValues(400, 300, 300);
    balls.setGateLimit(80, 0, 40);
    balls.initMovementProperties(renderer, 6, 12, 1.5, 4, 2, count, 6);
    balls.setSpawnLimits(count, 2);
}

/// Sixty 48 x 48 frames named by their 3D points in the default tree's folder "bench_balls".
void addBallFrames(lyr::Renderer& renderer)
{
    int i = 0;
    for (int x : {0, 100, 200, 300, 400})
        for (int y : {0, 200, 400})
            for (int z : {0, 100, 200, 300}) {
                auto* options = new lyr::Sprite2D::Options();
                options->Texture = "bench_tiles";
                options->TextureRectangle = lyr::Rect2D(i % 10 * 52, i / 10 * 52, i % 10 * 52 + 48, i / 10 * 52 + 48);
                options->Rectangle = lyr::Rect2D(0, 0, 48, 48);
                renderer.tree("")->root()->addResource("bench_balls/x" + std::to_string(x) + "y" + std::to_string(y) +
                                                           "z" + std::to_string(z),
                                                       options, true);
                ++i;
            }
}

void ballsProcess(benchmark::State& state)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    lyr::Renderer renderer;
    renderer.settings()->setScreenWidth(800);
    renderer.settings()->setScreenHeight(600);
    renderer.tree("")->root()->addResource("bench_tiles", new lyr::Texture(), true);
    addBallFrames(renderer);
    lyr::Ref<sfx::MovingTransparentBalls> balls(new sfx::MovingTransparentBalls());
    balls->buildCoordinateCaches(&renderer, "bench_balls");
    configureBalls(*balls, &renderer, 6);
    // Six long flights, each with a circle and a hexagon.
    for (std::size_t i = 0; i < 6; ++i) {
        sfx::MovingTransparentBalls::BallState& ball = balls->ballStates()[i];
        ball.trajectory = balls->getRandomTrajectory();
        ball.trajectory.duration = 1e9;
        ball.trajectory.polarPeriods = {1.5 + i * 0.1, 2.5};
        ball.trajectory.azimuthPeriods = {2.0, 3.0 + i * 0.1};
        ball.trajectory.sideCounts = {0, 6};
        ball.trajectory.radii = {10, 20};
        ball.flightFinished = false;
        ball.timer.start();
        balls->sprites()[i]->setVisible(true);
    }
    for (int i = 0; i < 10; ++i) {
        clock.advance(16);
        balls->process();
    }
    long long allocations = 0;
    long long frames = 0;
    std::vector<double> times;
    for (auto _ : state) {
        clock.advance(16);
        const long long before = lyrtest::allocationCount();
        const Stopwatch watch;
        balls->process();
        const double wall = watch.wall();
        // Counted before the timing list grows.
        allocations += lyrtest::allocationCount() - before;
        times.push_back(wall);
        ++frames;
    }

    // Launches: one ball of one-frame flights and a 1 ms rest launches every other frame.
    lyr::Ref<sfx::MovingTransparentBalls> launcher(new sfx::MovingTransparentBalls());
    launcher->buildCoordinateCaches(&renderer, "bench_balls");
    configureBalls(*launcher, &renderer, 1);
    launcher->initMovementProperties(&renderer, 0.016, 0.016, 1.5, 4, 2, 1, 6);
    launcher->setSpawnLimits(1, 0.001);
    long long mostPerLaunch = 0;
    int launches = 0;
    for (int i = 0; i < 2000; ++i) {
        clock.advance(16);
        const bool resting = launcher->ballStates()[0].flightFinished;
        const long long before = lyrtest::allocationCount();
        launcher->process();
        const long long made = lyrtest::allocationCount() - before;
        if (resting && !launcher->ballStates()[0].flightFinished) {
            ++launches;
            mostPerLaunch = std::max(mostPerLaunch, made);
        }
    }
    state.counters["frame_us"] = median(times) * 1000.0;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["launch_allocs"] = static_cast<double>(mostPerLaunch);
    state.counters["launches"] = launches;
}

void ballsCaches(benchmark::State& state)
{
    lyr::Renderer renderer;
    renderer.tree("")->root()->addResource("bench_tiles", new lyr::Texture(), true);
    addBallFrames(renderer);
    long long allocations = 0;
    long long builds = 0;
    std::vector<double> times;
    for (auto _ : state) {
        lyr::Ref<sfx::MovingTransparentBalls> balls(new sfx::MovingTransparentBalls());
        const long long before = lyrtest::allocationCount();
        const Stopwatch watch;
        balls->buildCoordinateCaches(&renderer, "bench_balls");
        const double wall = watch.wall();
        allocations += lyrtest::allocationCount() - before;
        times.push_back(wall);
        ++builds;
        benchmark::DoNotOptimize(balls->frameCache().size());
    }
    state.counters["build_us"] = median(times) * 1000.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(builds) / 60.0;
}

BENCHMARK(spanningSprite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(hieroglyphs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(relativeTime)->Iterations(1);
BENCHMARK(effectFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(panningSprite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(actionHint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(backdropFade)->Unit(benchmark::kMicrosecond);
BENCHMARK(ballsProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(ballsCaches)->Unit(benchmark::kMicrosecond);

} // namespace
