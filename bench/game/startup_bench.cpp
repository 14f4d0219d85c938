// The game's start-up on a copy of the staged runtime folder, through Game::runWithArguments and the real main loop:
// the wall time from the call to the first frame after the title menu was drawn, with "--skip-loader" (goal: within
// 1 s) and behind the loader screen (the counter first_frame_ms: to the main loop's first frame, before the
// transition into the title); the frame time of the loader screen while its worker loads (goal: 30 frames a
// second or better); and the peak resident memory at the title (goal: at most 150 MB): that of the first start,
// whose title stays up a while, as a player's would (a fresh start when its argument runs alone in the process:
// --benchmark_filter=loader:0 or loader:1). Run under xvfb-run.

#include "game/enginetypes.h"
#include "game/game.h"
#include "game/loaderscreen.h"
#include "game/mainmenu.h"

#include "custom/customclasses.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "hfsm/machine.h"
#include "layouts/grid.h"
#include "os/executablepath.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "resource/factory.h"
#include "scene/scenegraph.h"
#include "sound/sound.h"
#include "sound/updatestep.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"
#include "tests/support/buildpaths.h"
#include "tests/support/stagegame.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// What the program registers once per process, before the renderer is made.
lyr::Renderer* renderer()
{
    static lyr::Renderer* made = [] {
        registerEngineTypes();
        lyr::Renderer* r = lyr::Renderer::ref();
        lyr::irrklang::installUpdateStep(r->pipeline());
        return r;
    }();
    return made;
}

/// A copy of the staged runtime folder without the executable and the files of a run; bin/ is the executable's
/// folder and the working folder.
fs::path stage()
{
    const fs::path root = fs::temp_directory_path() / ("zelt_startup_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    lyrtest::stageGame(root, root / "bin");
    lyr::os::set_executable_folder((root / "bin").string());
    fs::current_path(root / "bin");
    return root;
}

/// Forgets the process's peak resident set, so that the next reading starts from what is resident now; false when
/// the system refused.
bool resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

/// The process's peak resident set, in MB (VmHWM).
double peakResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

struct StartUp
{
    /// From the call to the first frame of the main loop, and to the first frame after the title was drawn.
    double toFirstFrameMs = -1.0;
    double toTitleMs = -1.0;
    /// The frame intervals while the loader screen's worker loads.
    std::vector<double> loaderFramesMs;
    /// With a time to stay at the title: the peak resident set when it was over.
    double titlePeakMB = -1.0;
};

/// How long the first start stays at its title before its memory is read: the title fades in and comes alive.
constexpr double kTitleStayMs = 2500.0;

/// One start-up of the game: from runWithArguments to the first frame after the title menu was drawn, which
/// closes the window, or a while later (stayMs). The log's console output is left out of the benchmark's own.
StartUp startOnce(bool withLoader, double stayMs)
{
    StartUp result;
    lyr::Renderer* r = renderer();
    auto game = std::make_unique<Game>(r);
    Game* g = game.get();
    const Clock::time_point start = Clock::now();
    auto previous = std::make_shared<Clock::time_point>(start);
    r->pipeline()->prepend(new lyr::pipeline::Process(lyr::pipeline::makeFunction([r, g, start, previous, stayMs,
                                                                                  &result] {
        const Clock::time_point now = Clock::now();
        if (result.toFirstFrameMs < 0) {
            result.toFirstFrameMs = std::chrono::duration<double, std::milli>(now - start).count();
        }
        // Loading: the screen is up and the game's states are not installed yet.
        if (g->loaderScreen() != nullptr && g->machine()->currentState().empty()) {
            result.loaderFramesMs.push_back(std::chrono::duration<double, std::milli>(now - *previous).count());
        }
        *previous = now;
        const lyr::Scene* title = g->mainMenu()->menuScene();
        const auto& scenes = r->scenes();
        const double sinceStart = std::chrono::duration<double, std::milli>(now - start).count();
        if (result.toTitleMs < 0 && title && std::find(scenes.begin(), scenes.end(), title) != scenes.end()) {
            result.toTitleMs = sinceStart;
        }
        if (result.toTitleMs >= 0 && sinceStart - result.toTitleMs >= stayMs) {
            if (stayMs > 0) {
                result.titlePeakMB = peakResidentMB();
            }
            r->quit();
        }
    })));

    std::vector<char*> argv{const_cast<char*>("zelt")};
    if (!withLoader) {
        argv.push_back(const_cast<char*>("--skip-loader"));
    }
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    g->runWithArguments(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(null);
    ::close(saved);

    game.reset();
    // As the program does between two games.
    r->reset();
    lyr::irrklang::installUpdateStep(r->pipeline());
    return result;
}

void BM_StartUpToTheFirstTitleFrame(benchmark::State& state)
{
    const bool withLoader = state.range(0) != 0;
    const fs::path previous = fs::current_path();
    const fs::path root = stage();
    std::vector<double> loaderFrames;
    double firstFrames = 0.0;
    double titlePeak = -1.0;
    bool first = true;
    if (!resetPeakResident()) {
        // Then the first start's figure holds the peak of whatever ran before it in this process.
        state.SetLabel("peak not reset");
    }
    for (auto _ : state) {
        // Each start reads and writes the same files: the saves of the one before are removed, untimed.
        state.PauseTiming();
        for (const char* name : {"config.json", "highscores.json", "progressstatus.json", "log.txt"}) {
            fs::remove(root / "bin" / name);
        }
        state.ResumeTiming();
        const StartUp once = startOnce(withLoader, first ? kTitleStayMs : 0.0);
        if (once.toTitleMs < 0) {
            state.SkipWithError("the title was never drawn");
            break;
        }
        state.SetIterationTime(once.toTitleMs / 1000.0);
        if (first) {
            titlePeak = once.titlePeakMB;
            first = false;
        }
        firstFrames += once.toFirstFrameMs;
        loaderFrames.insert(loaderFrames.end(), once.loaderFramesMs.begin(), once.loaderFramesMs.end());
    }
    // At the first start's title; and over all starts, each game made after the one before was destroyed in
    // this process (what the allocator kept of the earlier ones included).
    state.counters["peak_rss_MB"] = titlePeak;
    state.counters["peak_rss_all_starts_MB"] = peakResidentMB();
    if (state.iterations() > 0) {
        state.counters["first_frame_ms"] = firstFrames / static_cast<double>(state.iterations());
    }
    if (!loaderFrames.empty()) {
        double sum = 0.0;
        for (double ms : loaderFrames) {
            sum += ms;
        }
        const double mean = sum / static_cast<double>(loaderFrames.size());
        state.counters["loader_frame_ms"] = mean;
        state.counters["loader_frame_ms_max"] = *std::max_element(loaderFrames.begin(), loaderFrames.end());
        state.counters["loader_fps"] = mean > 0 ? 1000.0 / mean : 0.0;
        state.counters["loader_frames"] = static_cast<double>(loaderFrames.size());
    }
    fs::current_path(previous);
    lyr::os::set_executable_folder("");
    fs::remove_all(root);
}

} // namespace

// Arg 0: "--skip-loader"; 1: behind the loader screen.
BENCHMARK(BM_StartUpToTheFirstTitleFrame)
    ->ArgName("loader")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
