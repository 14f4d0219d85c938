// The drain of a scene's queue after its walk: a drawn node asks for k changes (additions and removals of another
// node, in pairs) while the scene draws, and the scene applies them once the walk ends. Only that application is timed,
// from the end of the node's asking to the end of the scene's render. ns_per_change should stay flat from 2,000 to
// 400,000 changes.

#include "gl/camera.h"
#include "scene/scene.h"
#include "scene/scenenode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace
{

class Node : public lyr::SceneNode
{
public:
    void render() override
    {
        if (onRender) {
            onRender();
        }
    }
    std::function<void()> onRender;
};

// Headless: the scene's camera touches no GL.
class NoCamera : public lyr::Camera
{
public:
    void apply() override {}
    void restore() override {}
};

void BM_SceneQueueDrain(benchmark::State& state)
{
    const auto changes = state.range(0);
    auto scene = lyr::makeRef<lyr::Scene>();
    scene->setCamera(new NoCamera());
    auto walker = lyr::makeRef<Node>();
    auto changed = lyr::makeRef<Node>();
    scene->add(walker.get());
    std::chrono::steady_clock::time_point asked;
    walker->onRender = [&] {
        for (int64_t i = 0; i < changes; i += 2) {
            scene->add(changed.get());
            scene->remove(changed.get());
        }
        asked = std::chrono::steady_clock::now();
    };
    double drained = 0;
    for (auto _ : state) {
        scene->render();
        const auto applied = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(applied - asked).count();
        drained += seconds;
        state.SetIterationTime(seconds);
        if (scene->queuedCount() != 0 || scene->objectCount() != 1) {
            state.SkipWithError("the drain left changes unapplied");
            break;
        }
    }
    if (state.iterations() > 0) {
        state.counters["ns_per_change"] =
            drained * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(changes));
    }
}
BENCHMARK(BM_SceneQueueDrain)->Arg(2000)->Arg(40000)->Arg(400000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
