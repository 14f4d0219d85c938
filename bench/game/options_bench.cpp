// The options screen the start-up scripts build (the options block of the staged "menus.js" evaluated through
// game.OptionsMenu) on the staged content, a window of 800 x 600 and a manual clock. optionsShow: the time of a
// show of the whole screen (median, show_ms), its hide outside the timing. optionsCycle: one show, a frame, a hide
// and a frame per iteration, 100 cycles; reports the allocations of the second cycle and of the last and the largest
// difference from the second among the cycles after it (goal 0: no growth).

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "game/game.h"
#include "game/optionsmenu.h"

#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using benchsupport::median;

/// The staged "menus.js" from its options comment up to the next top-level comment.
std::string optionsBlock()
{
    std::ifstream in("../scripts/menus.js", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find("// The options screen");
    if (start == std::string::npos) {
        return std::string();
    }
    const size_t end = all.find("\n// ", start + 1);
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class Stage : public benchsupport::Stage
{
public:
    bool open(benchmark::State& state)
    {
        Setup setup;
        setup.manualClock = true;
        setup.defaultResolution = true;
        setup.actualResolution = true;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        options = game->optionsMenu();
        std::string error;
        const std::string block = optionsBlock();
        lyr::String message;
        if (block.empty() || !game->context()->eval("game = {};", true, &message) ||
            !options->tryInitContext(*game->context(), error) || !game->context()->eval(block, true, &message)) {
            state.SkipWithError(("the options block did not run: " + error + std::string(message)).c_str());
            return false;
        }
        if (options->itemCount() != 20) {
            state.SkipWithError("the options screen has not twenty items");
            return false;
        }
        renderer->runOnce();
        return true;
    }

    void close()
    {
        options = nullptr;
        benchsupport::Stage::close();
    }

    void frame()
    {
        clock.advance(20);
        renderer->runOnce();
    }

    lyr::os::ManualClock& clock = benchsupport::programClock();
    game::OptionsMenu* options = nullptr;
};

void optionsShow(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    std::vector<double> showMs;
    for (auto _ : state) {
        const double start = benchsupport::nowMs();
        stage.options->show(stage.renderer);
        showMs.push_back(benchsupport::nowMs() - start);
        stage.frame();
        stage.options->hide(stage.renderer);
        stage.frame();
    }
    state.counters["show_ms"] = median(showMs);
    stage.close();
}
BENCHMARK(optionsShow)->Iterations(100)->Unit(benchmark::kMillisecond);

void optionsCycle(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    std::vector<long> perCycle;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        stage.options->show(stage.renderer);
        stage.frame();
        stage.options->hide(stage.renderer);
        stage.frame();
        perCycle.push_back(lyrtest::allocationCount() - before);
    }
    long spread = 0;
    long differing = 0;
    for (size_t i = 2; i < perCycle.size(); ++i) {
        spread = std::max(spread, std::abs(perCycle[i] - perCycle[1]));
        differing += perCycle[i] != perCycle[1] ? 1 : 0;
    }
    // Which cycles differ, for the closing note (a per-second frame statistic would show every 25th).
    for (size_t i = 2; i < perCycle.size(); ++i) {
        if (perCycle[i] != perCycle[1]) {
            std::fprintf(stderr, "cycle %zu: %ld allocations\n", i + 1, perCycle[i]);
        }
    }
    state.counters["allocs_first"] = perCycle.empty() ? 0.0 : static_cast<double>(perCycle[0]);
    state.counters["allocs_second"] = perCycle.size() > 1 ? static_cast<double>(perCycle[1]) : 0.0;
    state.counters["allocs_last"] = perCycle.empty() ? 0.0 : static_cast<double>(perCycle.back());
    state.counters["largest_difference_from_second"] = static_cast<double>(spread);
    state.counters["cycles_differing"] = static_cast<double>(differing);
    stage.close();
}
BENCHMARK(optionsCycle)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
