// The debug console on a Game over the staged core graphics and fonts, on a window of 800 x 600 and a manual clock.
// consoleFrame: a whole frame (runOnce to glFinish) with the panel fully open and no new message against the same
// frame with the panel closed; reports open_ms, closed_ms and their ratio (medians), and allocs_per_frame, the heap
// allocations of 600 open frames after warm-up (goal 0). consoleMessage: the log target taking a message of 150
// characters (its priority counted) at a line length of 66, three pieces; reports allocs_per_message (goal: no more
// than the pieces plus two, 5) and message_us (median).

#include "bench/support/frametiming.h"
#include "custom/customclasses.h"
#include "tests/support/buildpaths.h"
#include "tests/support/countingallocator.h"

#include "game/console/consoletarget.h"
#include "game/console/debugconsole.h"
#include "game/game.h"

#include "font/ftfont.h"
#include "imageformats/decoders.h"
#include "log/message.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int Width = 800;
constexpr int Height = 600;
using benchsupport::median;

/// A Game on the window with the staged core atlases and fonts in its default tree, its console's step installed.
class Stage
{
public:
    bool open(benchmark::State& state)
    {
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        lyr::db::custom::registerCustomClasses();
        std::filesystem::current_path(std::filesystem::path(lyrtest::paths::zeltRuntimeFolder) / "bin");
        // Installed for the rest of the program: the renderer, which outlives a run, keeps timers on it.
        lyr::os::Clock::setCurrent(&clock);
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(Width, Height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        if (!renderer->initRendererBeforeLoop()) {
            state.SkipWithError("no window or context (is a display running?)");
            return false;
        }
        game = std::make_unique<Game>(renderer);
        lyr::resource::Tree* tree = renderer->tree("");
        tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                             new lyr::resource::CreatorFor<lyr::freetype::Font>());
        for (const char* list : {"resources_core.json", "fonts.json"}) {
            const lyr::Maybe<lyr::String> errors = tree->tryLoadFromFile(list);
            if (errors.exists()) {
                state.SkipWithError((std::string(list) + ": " + errors.value()).c_str());
                return false;
            }
        }
        game::console::DebugConsole::setFont("DejaVu Sans Mono", 16);
        console = game->debugConsole();
        console->init();
        return true;
    }

    void close()
    {
        if (renderer == nullptr) {
            return;
        }
        game.reset();
        renderer->clear();
        renderer->runOnce();
        renderer->removeTree("");
        renderer->deinitRendererAfterLoop();
        renderer->reset();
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

    static inline lyr::os::ManualClock clock;
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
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
