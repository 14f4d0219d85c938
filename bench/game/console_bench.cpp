// The debug console on a Game over the staged core graphics and fonts, on a window of 800 x 600 and a manual clock.
// consoleFrame: a whole frame (runOnce to glFinish) with the panel fully open and no new message against the same
// frame with the panel closed; reports open_ms, closed_ms and their ratio (medians), and allocs_per_frame, the heap
// allocations of 600 open frames after warm-up (goal 0). consoleMessage: the log target taking a message of 150
// characters (its priority counted) at a line length of 66, three pieces; reports allocs_per_message (goal: no more
// than the pieces plus two, 5) and message_us (median).

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "game/console/consoletarget.h"
#include "game/console/debugconsole.h"
#include "game/game.h"

#include "log/message.h"
#include "os/clock.h"
#include "render/renderer.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using benchsupport::median;

/// A Game on the window with the staged core atlases and fonts in its default tree, its console's step installed.
class Stage : public benchsupport::Stage
{
public:
    bool open(benchmark::State& state)
    {
        Setup setup;
        setup.manualClock = true;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        game::console::DebugConsole::setFont("DejaVu Sans Mono", 16);
        console = game->debugConsole();
        console->init();
        return true;
    }

    /// A frame 16 ms after the last, drawn to the end.
    double frame()
    {
        clock.advance(16);
        glFinish();
        const double start = benchsupport::nowMs();
        renderer->runOnce();
        glFinish();
        return benchsupport::nowMs() - start;
    }

    lyr::os::ManualClock& clock = benchsupport::programClock();
    game::console::DebugConsole* console = nullptr;
};

void consoleFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    for (int i = 0; i < 10; ++i) {
        stage.frame();
    }
    std::vector<double> closedMs;
    for (int i = 0; i < 200; ++i) {
        closedMs.push_back(stage.frame());
    }
    stage.console->toggle();
    for (int i = 0; i < 60; ++i) {
        stage.frame();
    }
    if (!stage.console->isDisplayed() || stage.console->isOpening()) {
        state.SkipWithError("the console did not open");
        stage.close();
        return;
    }
    const long before = lyrtest::allocationCount();
    for (int i = 0; i < 600; ++i) {
        stage.frame();
    }
    const long allocations = lyrtest::allocationCount() - before;
    std::vector<double> openMs;
    for (auto _ : state) {
        openMs.push_back(stage.frame());
    }
    const double open = median(openMs);
    const double closed = median(closedMs);
    state.counters["open_ms"] = open;
    state.counters["closed_ms"] = closed;
    state.counters["ratio"] = closed > 0 ? open / closed : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / 600.0;
    stage.close();
}
BENCHMARK(consoleFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

void consoleMessage(benchmark::State& state)
{
    auto* target = new game::console::ConsoleTarget();
    target->addRef();
    target->update(66);
    // "[DEBUG]" and 143 characters: pieces of 66, 66 and 18.
    const lyr::log::Message message("", lyr::String(std::string(143, 'x')), 0, lyr::log::DEBUG, "", nullptr, 0);
    for (int i = 0; i < 20; ++i) {
        target->receive(message);
    }
    long allocations = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        const double start = benchsupport::nowMs();
        target->receive(message);
        us.push_back((benchsupport::nowMs() - start) * 1000.0);
        allocations += lyrtest::allocationCount() - before;
    }
    state.counters["allocs_per_message"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["message_us"] = median(us);
    target->delRef();
}
BENCHMARK(consoleMessage)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace
