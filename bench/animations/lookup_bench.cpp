// Look-up and control over 1,000 processes (query, stop, remove), and loading and reloading an
// animation file of 1,000 entries.

#include "animations/animationsanimations.h"
#include "animations/animationsfile.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "os/clock.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr int processCount = 1000;

lyr::String objectName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "p%d", i);
    return lyr::String(name);
}

// Everything one benchmark works on. The member order matters: scoped takes the address of clock,
// so clock must be built before it and destroyed after it. animations comes last and is therefore
// destroyed first, while the sprites given to its instances are still held here.
struct World
{
    World()
    {
        move->setTime(1000);
        move->setLooped(true);
        move->setEndingPoint(lyr::Point2D(10, 0));
        for (int i = 0; i < 10; ++i) {
            sprites.push_back(lyr::makeRef<lyr::Sprite2D>());
            sprites.back()->setObjectName("sprite" + std::to_string(i));
        }
    }
    /// Fills the process with instances on the ten sprites (names "p0".."p999").
    void fill()
    {
        for (int i = 0; i < processCount; ++i) {
            auto instance = lyr::makeRef<lyr::animations::Instance>();
            instance->setAnimation(move.get());
            // Sprites are dealt out in turn: p3, p13 and so on up to p993 all get sprite3, so each
            // of the ten sprites carries 100 of the 1,000 instances.
            instance->setObject(sprites[static_cast<size_t>(i % 10)].get());
            instance->setObjectName(objectName(i));
            animations.add(instance.get());
        }
        animations.process();
    }
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Ref<lyr::animations::SimpleMovement> move = lyr::makeRef<lyr::animations::SimpleMovement>();
    lyr::Vector<lyr::Ref<lyr::Sprite2D>> sprites;
    lyr::animations::Animations animations;
};

void BM_QueryByObjectName(benchmark::State& state)
{
    World world;
    world.fill();
    for (auto _ : state) {
        // The name belongs to one sprite of the ten, so 100 instances relate to it and the other
        // 900 do not.
        benchmark::DoNotOptimize(world.animations.queryProcessesRelatedToObjectByName("sprite3"));
    }
}
BENCHMARK(BM_QueryByObjectName)->Unit(benchmark::kMicrosecond);

void BM_StopByObject(benchmark::State& state)
{
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        world.fill();
        state.ResumeTiming();
        // One iteration is ten calls that between them cover all 1,000 instances, so the reported
        // time is for the whole sweep and not for a single stop.
        for (auto& sprite : world.sprites) {
            world.animations.stopProcessesRelatedToObject(sprite.get());
        }
        state.PauseTiming();
        // fill() adds to whatever the list already holds, so the list is emptied here, off the
        // clock, to give the next iteration the same start.
        world.animations.clearNow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StopByObject)->Unit(benchmark::kMillisecond);

void BM_RemoveByName(benchmark::State& state)
{
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        world.fill();
        state.ResumeTiming();
        // Steps of ten make 100 removals, p0, p10 and so on up to p990. Building each name is
        // timed along with them.
        for (int i = 0; i < processCount; i += 10) {
            world.animations.removeByName(objectName(i));
        }
        state.PauseTiming();
        world.animations.clearNow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveByName)->Unit(benchmark::kMillisecond);

std::string animationFile(double time)
{
    std::string text = "{";
    for (int i = 0; i < processCount; ++i) {
        // Entry 0 starts with a bare newline and later ones with a comma first, so no comma trails
        // the last. std::to_string writes six decimals: with time 100, entry a5 gets 100.000000
        // and an end point of x 5, y 1.
        text += (i ? ",\n" : "\n") + std::string("\"a") + std::to_string(i) +
                "\": {\"type\": \"lyr::animations::SimpleMovement\", \"looped\": false, \"time\": " +
                std::to_string(time) + ", \"start_point\": {\"x\": 0, \"y\": 0}, \"end_point\": {\"x\": " +
                std::to_string(i) + ", \"y\": 1}}";
    }
    return text + "\n}";
}

void BM_LoadAndReloadAThousandEntryFile(benchmark::State& state)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lyr_anim_bench_" + std::to_string(::getpid()) + ".json")).string();
    for (auto _ : state) {
        state.PauseTiming();
        // The temporary stream closes at the end of this statement, so the text is written out
        // before load() reads the path.
        std::ofstream(path) << animationFile(100);
        lyr::resource::Tree tree(nullptr);
        auto* file = new lyr::animations::File(lyr::String(path));
        file->setTree(&tree);
        state.ResumeTiming();
        lyr::resource::ErrorList errors = file->load(tree.root());
        state.PauseTiming();
        // The names a0 to a999 stay and only the time differs, so the reload meets a changed value
        // in every entry.
        std::ofstream(path) << animationFile(200);
        state.ResumeTiming();
        lyr::resource::ErrorList again = file->reload();
        state.PauseTiming();
        if (!errors.empty() || !again.empty()) {
            state.SkipWithError("the file did not load");
        }
        delete file;
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadAndReloadAThousandEntryFile)->Unit(benchmark::kMillisecond);

} // namespace
