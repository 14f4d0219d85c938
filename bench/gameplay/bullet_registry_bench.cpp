// The bullet registry under a boss barrage of 2,000 live bullets: 1,500 simple (half of them wobbling), 300
// three-part and 200 with behaviours (a third of each kind), spawned through the registry into a level's world with
// its walls, the ball, the player's two bodies and the bullets' handlers. The ball and the player wait outside the
// field, and a bullet whose centre leaves the field is put back at the opposite side between frames (untimed), so
// every frame has its 2,000 bullets and none is killed or hurts anyone. Goals: process at most 0.8 ms a frame;
// process and one world step at most 2.5 ms (the bare step is measured beside it); 0 allocations in flight; a frame
// that takes 50 bullets and kills 50 allocates nothing in the registry and the bullets; 100 kills by body at most
// 0.3 ms; killing all 2,000 at most 4 ms; a look-up by body at most 50 ns; the whole frame (update and draw) at most
// 1.5x a frame drawing the same sprites with no bullet logic (run under xvfb-run).

#include "bench/support/frametiming.h"
#include "tests/support/countingallocator.h"

#include "bench/gameplay/bulletfield.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{

using bulletbench::Field;
using bulletbench::Live;
using game::bullets::BulletRegistry;
using bulletbench::FrameMs;
using lyr::Point2D;

enum class Timed
{
    Process,
    ProcessAndStep,
    BareStep
};

/// 600 warm-up frames, then the timed frames; the wrap-around and the untimed half of the frame outside the timing.
void flight(benchmark::State& state, Timed timed)
{
    Field field;
    field.spawnBarrage();
    for (int i = 0; i < 600; ++i) {
        field.frame(true, true);
        field.wrap();
    }
    if (!field.intact(state)) {
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        switch (timed) {
        case Timed::Process:
            field.frame(true, false);
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            field.world->step(FrameMs / 1000.0);
            break;
        case Timed::ProcessAndStep:
            field.frame(true, true);
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            break;
        case Timed::BareStep:
            field.frame(false, true);
            state.PauseTiming();
            allocations += lyrtest::allocationCount() - before;
            break;
        }
        field.wrap();
        if (!field.intact(state)) {
            return;
        }
        state.ResumeTiming();
    }
    // Of the timed part only.
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["bullets"] = static_cast<double>(field.registry->activeBullets().size());
}

void registryProcess(benchmark::State& state)
{
    flight(state, Timed::Process);
}
void registryProcessAndWorldStep(benchmark::State& state)
{
    flight(state, Timed::ProcessAndStep);
}
void bareWorldStep(benchmark::State& state)
{
    flight(state, Timed::BareStep);
}
BENCHMARK(registryProcess)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(registryProcessAndWorldStep)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWorldStep)->Iterations(6000)->Unit(benchmark::kMillisecond);

/// A frame that takes 50 bullets and kills the 50 again, after every pool has grown to hold them; beside it the
/// engine's baseline: one body added to a world group and one sprite to a scene, and both taken out again.
void take50Kill50(benchmark::State& state)
{
    Field field;
    field.spawnBarrage();
    std::vector<lyr::p2d::Body*> bodies(50);
    const auto round = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i] = field.registry->spawnBullet(field.star, field.somewhere(), field.velocity())->body();
        }
        for (lyr::p2d::Body* body : bodies) {
            field.registry->killByBody(body);
        }
    };
    round();
    const long before = lyrtest::allocationCount();
    for (auto _ : state) {
        round();
    }
    const double spawns = static_cast<double>(state.iterations()) * 50.0;
    state.counters["allocations_per_spawn_and_kill"] =
        static_cast<double>(lyrtest::allocationCount() - before) / spawns;

    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 4));
    lyr::Ref<lyr::Sprite2D> sprite = lyr::makeRef<lyr::Sprite2D>();
    const long baseline = lyrtest::allocationCount();
    for (int i = 0; i < 1000; ++i) {
        field.world->addBodyToGroup("bullet", body.get());
        field.scene->addNode(sprite.get());
        field.scene->removeNode(sprite.get());
        field.world->removeBody(body.get());
    }
    state.counters["baseline_allocations_per_add"] = static_cast<double>(lyrtest::allocationCount() - baseline) / 1000;
}
BENCHMARK(take50Kill50)->Unit(benchmark::kMicrosecond);

/// 100 kills by body among the 2,000 live bullets; the killed ones are spawned again, untimed.
void killByBody100(benchmark::State& state)
{
    Field field;
    field.spawnBarrage();
    std::vector<lyr::p2d::Body*> victims;
    for (auto _ : state) {
        state.PauseTiming();
        victims.clear();
        const auto& active = field.registry->activeBullets();
        for (size_t i = 0; i < 100; ++i) {
            victims.push_back(active[(i * 379 + 17) % active.size()].second->body());
        }
        state.ResumeTiming();
        for (lyr::p2d::Body* body : victims) {
            field.registry->killByBody(body);
        }
        state.PauseTiming();
        while (field.registry->activeBullets().size() < Live) {
            field.registry->spawnBullet(field.orb, field.somewhere(), field.velocity());
        }
        state.ResumeTiming();
    }
}
BENCHMARK(killByBody100)->Unit(benchmark::kMillisecond);

/// A bomb: every one of the 2,000 killed at once; the barrage is spawned again, untimed.
void killAll2000(benchmark::State& state)
{
    Field field;
    for (auto _ : state) {
        state.PauseTiming();
        field.spawnBarrage();
        state.ResumeTiming();
        field.registry->killAllBullets();
    }
}
BENCHMARK(killAll2000)->Iterations(50)->Unit(benchmark::kMillisecond);

void bulletByBody(benchmark::State& state)
{
    Field field;
    field.spawnBarrage();
    std::vector<lyr::p2d::Body*> bodies;
    for (const BulletRegistry::ActiveBullet& active : field.registry->activeBullets()) {
        bodies.push_back(active.second->body());
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.registry->bulletByBody(bodies[next]));
        next = next + 1 == bodies.size() ? 0 : next + 1;
    }
}
BENCHMARK(bulletByBody)->Unit(benchmark::kNanosecond);

/// The whole frame of 2,000 live bullets of the four types, interleaved in spawn order (the registry's frame, one
/// world step and the scene's draw to glFinish), against a frame that draws the same sprites as plain sprites of a
/// scene with no bullet logic, in one run under a window. Goal: at most 1.5x.
void wholeFrameAgainstBareSprites(benchmark::State& state)
{
    Field field(true);
    if (!field.windowOpen) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    field.renderer->add(field.scene.get());
    const int types[] = {field.star, field.orb, field.flake, field.beam};
    for (size_t i = 0; i < Live; ++i) {
        field.registry->spawnBullet(types[i % 4], field.somewhere(), field.velocity());
    }
    // Adding is queued until a frame.
    field.renderer->runOnce();
    for (int i = 0; i < 600; ++i) {
        field.frame(true, true);
        field.wrap();
    }
    lyr::Ref<lyr::Scene> bare = lyr::makeRef<lyr::Scene>();
    field.renderer->add(bare.get());
    std::vector<lyr::Ref<lyr::Sprite2D>> copies;
    for (const BulletRegistry::ActiveBullet& active : field.registry->activeBullets()) {
        for (lyr::Sprite2D* sprite : {active.second->topSprite(), active.second->mainSprite(),
                                      active.second->bottomSprite()}) {
            if (sprite == nullptr || sprite->scene() == nullptr) {
                continue;
            }
            lyr::Ref<lyr::Sprite2D> copy(
                new lyr::Sprite2D(sprite->texture(), sprite->textureCoordinates(), sprite->area(), true));
            // Named as the bullet's sprite is: joining a scene lets go of a texture held by the object alone, and
            // an unnamed copy would then draw untextured, which is cheaper than the bullets' textured quads.
            copy->setTexureName(sprite->textureName());
            copy->setColor(sprite->color());
            copy->setAngle(sprite->angle());
            bare->addNode(copy.get());
            copies.push_back(copy);
        }
    }
    // Both draw once before the timing.
    field.renderer->runOnce();
    field.scene->render();
    bare->render();
    glFinish();
    std::vector<double> bullets, plain, bulletsCpu, plainCpu, logic, bulletsDraw;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        double cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        field.frame(true, true);
        const double drawn = benchsupport::nowMs(CLOCK_MONOTONIC);
        logic.push_back(drawn - wall);
        field.scene->render();
        glFinish();
        bulletsDraw.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - drawn);
        bullets.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        bulletsCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        field.wrap();
        if (!field.intact(state)) {
            return;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        bare->render();
        glFinish();
        plain.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        plainCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
    const double b = benchsupport::median(bullets), p = benchsupport::median(plain), bc = benchsupport::median(bulletsCpu), pc = benchsupport::median(plainCpu);
    state.counters["bullets_ms"] = b;
    state.counters["bare_sprites_ms"] = p;
    // The bullets' frame in its two parts: the registry's frame and the world step, then the scene's draw.
    state.counters["bullets_logic_ms"] = benchsupport::median(logic);
    state.counters["bullets_draw_ms"] = benchsupport::median(bulletsDraw);
    state.counters["ratio"] = p > 0 ? b / p : 0.0;
    state.counters["bullets_cpu_ms"] = bc;
    state.counters["bare_sprites_cpu_ms"] = pc;
    state.counters["cpu_ratio"] = pc > 0 ? bc / pc : 0.0;
    state.counters["sprites"] = static_cast<double>(copies.size());
    state.SetLabel(field.renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    bare->clear();
    copies.clear();
}
BENCHMARK(wholeFrameAgainstBareSprites)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace
