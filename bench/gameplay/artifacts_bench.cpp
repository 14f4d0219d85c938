// The artifacts: the rockets' frame with 10 and with 50 live ball lightnings (ns per rocket per frame; goal: no
// allocation), a spawn from a non-empty pool (goal: no allocation), the manager's frame with five used active
// artifacts (ns per frame; goal: no allocation), the HUD snapshot built once per level (µs) and an offer of 3 among
// 1,000 registered artifacts (µs). The rockets fly on the bullet benchmarks' field, on its manual clock; no sound
// resource is loaded, so a spawn plays none.

#include "bench/gameplay/bulletfield.h"
#include "tests/support/countingallocator.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/artifactrockets.h"
#include "game/artifacts/registry.h"
#include "widgets/hud.h"
#include "widgets/hudartifactwidget.h"

#include "animations/animationstexture.h"

#include <benchmark/benchmark.h>

namespace
{

using bulletbench::Field;
using game::artifacts::AbstractArtifact;
using game::artifacts::ArtifactManager;
using game::artifacts::ArtifactRockets;
using game::artifacts::ArtifactRocketSettings;
using game::artifacts::Registry;
using lyr::Point2D;

const lyr::String Lightning("game::artifacts::BallLightning");

/// The field with the ball lightning's look, body and speed, its pools built and its scene bound to the renderer.
struct RocketField
{
    RocketField()
    {
        field.renderer->add(field.scene.get());
        field.world->addGroup("artifact_rocket");
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/bullets";
        options->TextureRectangle = lyr::Rect2D(0, 0, 48, 48);
        options->Rectangle = lyr::Rect2D(0, 0, 48, 48);
        field.renderer->tree("")->root()->addResource("bench/lightning", options, true);
        auto* frames = new lyr::animations::OptionList();
        frames->setList({"bench/lightning"});
        frames->setTime(240);
        frames->setLooped(true);
        frames->addRef();
        rockets = field.process->artifactRockets();
        rockets->setBallLightningProperties(frames, "bench/lightning", lyr::Rect2D(10, 10, 46, 46), Point2D(0, 5), "",
                                            Point2D(0, 420));
        frames->delRef();
        rockets->init();
        settings.scene = field.scene.get();
        settings.world = field.world;
    }
    ~RocketField() { rockets->reset(); }

    /// Live rockets spread over the lower half of the field, where none leaves it.
    void spawn(int count)
    {
        for (int i = 0; i < count; ++i) {
            settings.point = Point2D(40 + (i % 10) * 72, 60 + (i / 10) * 50);
            rockets->spawn(Lightning, settings);
        }
    }

    Field field;
    ArtifactRockets* rockets = nullptr;
    ArtifactRocketSettings settings;
};

void rocketsFrame(benchmark::State& state)
{
    RocketField rf;
    const auto count = static_cast<int>(state.range(0));
    rf.spawn(count);
    if (rf.rockets->liveRockets().size() != static_cast<size_t>(count)) {
        state.SkipWithError("the rockets were not all spawned");
        return;
    }
    for (int i = 0; i < 60; ++i) {
        rf.field.clock.advance(bulletbench::FrameMs);
        rf.rockets->process();
    }
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        rf.field.clock.advance(bulletbench::FrameMs);
        const long before = lyrtest::allocationCount();
        rf.rockets->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    if (rf.rockets->liveRockets().size() != static_cast<size_t>(count)) {
        state.SkipWithError("a rocket left the field");
        return;
    }
    state.counters["rockets"] = count;
    state.counters["ns_per_rocket"] =
        benchmark::Counter(static_cast<double>(frames) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(rocketsFrame)->Arg(10)->Arg(50)->Unit(benchmark::kNanosecond);

/// One spawn from a pool that still holds rockets; the rocket goes back, untimed, the way a flight ends: past the top
/// of the window in the rockets' frame.
void spawnFromPool(benchmark::State& state)
{
    RocketField rf;
    // Warm: every rocket of the pool has flown once.
    rf.spawn(static_cast<int>(ArtifactRockets::PoolSize));
    const auto flyOff = [&rf] {
        for (game::artifacts::ArtifactRocket* rocket : rf.rockets->liveRockets()) {
            rocket->body()->setCurrentPosition(Point2D(400, bulletbench::Height + 100));
        }
        rf.rockets->process();
    };
    flyOff();
    rf.settings.point = Point2D(400, 100);
    long allocations = 0;
    long spawns = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        rf.rockets->spawn(Lightning, rf.settings);
        allocations += lyrtest::allocationCount() - before;
        ++spawns;
        state.PauseTiming();
        if (rf.rockets->liveRockets().size() != 1 || rf.rockets->pool(Lightning).size() + 1 != ArtifactRockets::PoolSize) {
            state.SkipWithError("not spawned from the pool");
            break;
        }
        flyOff();
        state.ResumeTiming();
    }
    state.counters["allocs_per_spawn"] = static_cast<double>(allocations) / static_cast<double>(spawns);
}
BENCHMARK(spawnFromPool)->Unit(benchmark::kMicrosecond);

/// A game whose player owns five active artifacts, all used and recharging, shown in the HUD's slots.
struct ArtifactGame
{
    ArtifactGame()
    {
        Registry* registry = field.game->artifactRegistry();
        registry->setDefaultIcons({"orb"});
        registry->setDefaultIconSize(32, 32);
        for (int i = 0; i < 5; ++i) {
            registry->addArtifact(new AbstractArtifact({}, {"star"}, {"artifact"}, {}, 1e9, false, 1));
        }
        registry->addArtifact(new AbstractArtifact({}, {"flake"}, {"passive"}, {}, 0, true, 1));
        for (unsigned int id = 0; id < 6; ++id) {
            field.process->givePlayerArtifact(id);
        }
        manager = field.process->artifactManager();
        for (unsigned int slot = 0; slot < 5; ++slot) {
            manager->notifyArtifactApplied(slot);
        }
        manager->initHUD();
    }

    Field field;
    ArtifactManager* manager = nullptr;
};

void managerFrame(benchmark::State& state)
{
    ArtifactGame ag;
    widgets::HUDArtifactWidget* slots = ag.field.process->hud()->artifactWidget();
    for (uint32_t slot = 0; slot < 5; ++slot) {
        if (slot >= slots->icons().size() || !slots->icons()[slot]->active()) {
            state.SkipWithError("the HUD does not show the five slots");
            return;
        }
    }
    for (int i = 0; i < 60; ++i) {
        ag.field.clock.advance(bulletbench::FrameMs);
        ag.manager->process();
    }
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        ag.field.clock.advance(bulletbench::FrameMs);
        const long before = lyrtest::allocationCount();
        ag.manager->process();
        allocations += lyrtest::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(managerFrame)->Unit(benchmark::kNanosecond);

void artifactInfo(benchmark::State& state)
{
    ArtifactGame ag;
    size_t statuses = 0;
    for (auto _ : state) {
        widgets::ArtifactInfo info;
        ag.manager->buildArtifactInfo(info);
        statuses = info.statuses.size();
        benchmark::DoNotOptimize(info);
    }
    state.counters["slots"] = static_cast<double>(statuses);
}
BENCHMARK(artifactInfo)->Unit(benchmark::kMicrosecond);

/// Three of 1,000 artifacts of chapters 1 to 4 in chapter 3, ten owned and ten omitted.
void offerOfThree(benchmark::State& state)
{
    Registry registry;
    for (unsigned int i = 0; i < 1000; ++i) {
        registry.addArtifact(new AbstractArtifact({}, {"icon"}, {"artifact"}, {}, 1000, i % 3 == 0, 1 + i % 4));
    }
    registry.setOmittedFromRandomArtifacts({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    registry.reseedGenerator(12345);
    const lyr::Vector<unsigned int> active{1, 2, 4, 5, 7};
    const lyr::Vector<unsigned int> passive{0, 3, 6, 9, 12};
    size_t drawn = 0;
    for (auto _ : state) {
        const lyr::Vector<unsigned int> offer = registry.randomArtifacts(active, passive, 3, 3);
        drawn = offer.size();
        benchmark::DoNotOptimize(offer.data());
    }
    state.counters["offered"] = static_cast<double>(drawn);
}
BENCHMARK(offerOfThree)->Unit(benchmark::kMicrosecond);

} // namespace
