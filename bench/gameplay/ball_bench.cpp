// The ball's frame step: process of a bound ball without effects (time per frame, heap allocations per frame after
// the first: the goal is none), settingsForAngle (one hash look-up) and buildCache over 180 frames (once at start-up).

#include "tests/support/countingallocator.h"

#include "game/ball.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

/// A renderer with a game whose default tree holds the 180 frames "ball_frames/frame_<n>".
struct Fixture
{
    Fixture()
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        game = new Game(renderer);
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        for (int n = 0; n < 180; ++n) {
            auto* options = new lyr::Sprite2D::Options();
            options->TextureRectangle = lyr::Rect2D((n % 15) * 24, (n / 15) * 24, (n % 15) * 24 + 24, (n / 15) * 24 + 24);
            tree->root()->addResource("ball_frames/frame_" + std::to_string(n), options, true);
        }
    }
    ~Fixture()
    {
        delete game;
        renderer->reset();
    }
    game::Ball* ball() const { return game->gameplayProcess()->ball(); }

    lyr::Renderer* renderer = nullptr;
    Game* game = nullptr;
};

void BM_BallProcess(benchmark::State& state)
{
    Fixture fixture;
    game::Ball* ball = fixture.ball();
    ball->buildCache("ball_frames", "frame_");
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    lyr::Ref<lyr::Sprite2D> overlay(new lyr::Sprite2D());
    sprite->setArea(lyr::Rect2D(388, 288, 412, 312));
    overlay->setArea(lyr::Rect2D(388, 288, 412, 312));
    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 12));
    body->setCurrentPosition(lyr::Point2D(400, 300));
    ball->set(sprite.get(), overlay.get(), body.get());
    const lyr::Settings settings = *fixture.renderer->settings();
    ball->process(settings);
    double angle = 0.0;
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        angle += 0.05;
        body->setCurrentAngle(angle);
        const long before = lyrtest::allocationCount();
        ball->process(settings);
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
    ball->set(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_BallProcess)->Unit(benchmark::kNanosecond);

void BM_SettingsForAngle(benchmark::State& state)
{
    Fixture fixture;
    game::Ball* ball = fixture.ball();
    ball->buildCache("ball_frames", "frame_");
    double angle = 0.0;
    for (auto _ : state) {
        angle += 0.037;
        benchmark::DoNotOptimize(ball->settingsForAngle(angle));
    }
}
BENCHMARK(BM_SettingsForAngle)->Unit(benchmark::kNanosecond);

void BM_BuildCache(benchmark::State& state)
{
    Fixture fixture;
    game::Ball* ball = fixture.ball();
    for (auto _ : state) {
        ball->buildCache("ball_frames", "frame_");
    }
}
BENCHMARK(BM_BuildCache)->Unit(benchmark::kMicrosecond);

} // namespace
