// The ball's frame step: process of a bound ball without effects (time per frame, heap allocations per frame after
// the first: the goal is none), settingsForAngle (one hash look-up) and buildCache over 180 frames (once at start-up).
// The homing effect: its sparks' draw with 200 and with 1,000 live sparks (µs per frame to glFinish, linear in the
// count, no allocation in a steady frame; run under xvfb-run) and its frame with an emission; the repel field's push
// (ns per call). These three run on the bullet benchmarks' field and its manual clock.

#include "tests/support/countingallocator.h"

#include "bench/gameplay/bulletfield.h"
#include "game/artifacts/repelballforce.h"
#include "game/balleffects/homingballeffect.h"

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

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <picojson.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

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

using game::balleffects::HomingBallEffect;
using lyr::Point2D;

double nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

/// The field's homing effect in its scene, drawing four frames of the bullets' texture; no impulses, and sparks that
/// live as long as the benchmark.
HomingBallEffect* homingOn(bulletbench::Field& field)
{
    lyr::resource::Folder* root = field.renderer->tree("")->root();
    lyr::Vector<lyr::String> frames;
    for (int i = 0; i < 4; ++i) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/bullets";
        options->TextureRectangle = lyr::Rect2D(16 * i, 0, 16 * i + 12, 12);
        options->Rectangle = lyr::Rect2D(0, 0, 12, 12);
        frames.push_back("bench/spark_" + lyr::String::number(i));
        root->addResource(frames.back(), options, true);
    }
    HomingBallEffect* homing = field.process->ball()->homingEffect();
    homing->initAnimationProperties(frames, 400);
    homing->initImpulseProperties(1e12, 0, 0, "");
    homing->initParticleProperties(1e12, 1e12, 30, 4, -0.3, 0.3);
    homing->resetEffect();
    return homing;
}

/// The draw of count live sparks spread over the field, each frame one step of the manual clock; the scene's draw
/// holds the sparks and the player's sprite waiting outside the field. Time per frame to glFinish (manual time);
/// allocations counted over the timed frames.
void BM_HomingRender(benchmark::State& state)
{
    bulletbench::Field field(true);
    if (!field.windowOpen) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    field.renderer->add(field.scene.get());
    HomingBallEffect* homing = homingOn(field);
    field.scene->addNode(homing);
    picojson::array states;
    for (size_t i = 0; i < count; ++i) {
        picojson::object point, velocity, spark;
        point["x"] = picojson::value(20.0 + static_cast<double>((i * 37) % 760));
        point["y"] = picojson::value(20.0 + static_cast<double>((i * 53) % 560));
        velocity["x"] = picojson::value(static_cast<double>(i % 7) - 3.0);
        velocity["y"] = picojson::value(static_cast<double>(i % 5) - 2.0);
        spark["point"] = picojson::value(point);
        spark["velocity"] = picojson::value(velocity);
        spark["time"] = picojson::value(static_cast<double>((i * 29) % 400));
        states.push_back(picojson::value(spark));
    }
    picojson::object saved;
    saved["states"] = picojson::value(states);
    homing->deserialize(picojson::value(saved), field.process, lyr::Size2D(bulletbench::Width, bulletbench::Height));
    homing->start();
    // Adding is queued until a frame.
    field.renderer->runOnce();
    for (int i = 0; i < 60; ++i) {
        field.clock.advance(bulletbench::FrameMs);
        field.scene->render();
        glFinish();
    }
    long allocations = 0;
    long frames = 0;
    std::vector<double> cpu;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        field.clock.advance(bulletbench::FrameMs);
        const double start = nowUs();
        const long before = lyrtest::allocationCount();
        field.scene->render();
        allocations += lyrtest::allocationCount() - before;
        const double submitted = nowUs();
        glFinish();
        const double finished = nowUs();
        cpu.push_back(submitted - start);
        state.SetIterationTime((finished - start) / 1e6);
        ++frames;
    }
    if (homing->particles().size() != count) {
        state.SkipWithError("a spark went");
        return;
    }
    std::sort(cpu.begin(), cpu.end());
    state.counters["sparks"] = static_cast<double>(count);
    state.counters["submit_us_median"] = cpu.empty() ? 0.0 : cpu[cpu.size() / 2];
    state.counters["ns_per_spark"] = benchmark::Counter(static_cast<double>(frames) * static_cast<double>(count),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.SetLabel(field.renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    homing->clear();
}
BENCHMARK(BM_HomingRender)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The effect's frame when an emission is due (every frame: an interval of 0), 1 to 4 sparks behind a rising ball;
/// every 64 frames the sparks, by then past their 1 ms lifetime, are dropped by an untimed draw.
void BM_HomingProcessWithEmission(benchmark::State& state)
{
    bulletbench::Field field;
    HomingBallEffect* homing = homingOn(field);
    homing->initParticleProperties(1, 0, 30, 4, -0.3, 0.3);
    homing->reseedGenerator(7);
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    sprite->setArea(lyr::Rect2D(388, 288, 412, 312));
    field.ball->setCurrentPosition(Point2D(400, 300));
    field.ball->setCurrentTangentialVelocity(Point2D(40, 250));
    field.process->ball()->set(sprite.get(), nullptr, field.ball.get());
    field.process->forceStartLevelBattle();
    homing->start();
    for (int i = 0; i < 64; ++i) {
        field.clock.advance(bulletbench::FrameMs);
        homing->process(field.process, field.process->ball());
    }
    homing->render();
    long allocations = 0;
    long frames = 0;
    size_t emitted = 0;
    for (auto _ : state) {
        field.clock.advance(bulletbench::FrameMs);
        const long before = lyrtest::allocationCount();
        homing->process(field.process, field.process->ball());
        allocations += lyrtest::allocationCount() - before;
        if (++frames % 64 == 0) {
            state.PauseTiming();
            emitted += homing->particles().size();
            homing->render();
            state.ResumeTiming();
        }
    }
    state.counters["sparks_per_emission"] = frames >= 64 ? static_cast<double>(emitted) / static_cast<double>(frames - frames % 64) : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    homing->clear();
    field.process->ball()->set(nullptr, nullptr, field.ball.get());
}
BENCHMARK(BM_HomingProcessWithEmission)->Unit(benchmark::kNanosecond);

/// The repel field's push on a moving ball within its band, below the player and to the side.
void BM_RepelBallForceValue(benchmark::State& state)
{
    bulletbench::Field field;
    field.process->getPlayerStatus()->has_repel_field = true;
    *field.process->repelBallForceParameters() = RepelBallForceParameters{60, 180, 1.5};
    const Point2D player = field.playerSprite->middle();
    field.ball->setCurrentPosition(player + Point2D(-80, 90));
    field.ball->setCurrentTangentialVelocity(Point2D(120, -200));
    game::artifacts::RepelBallForce force(field.process);
    if (force.value(nullptr) == Point2D(0, 0)) {
        state.SkipWithError("the ball is outside the band");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(force.value(field.ball.get()));
    }
    *field.process->repelBallForceParameters() = RepelBallForceParameters();
}
BENCHMARK(BM_RepelBallForceValue)->Unit(benchmark::kNanosecond);

} // namespace
