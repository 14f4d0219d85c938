#pragma once

// The set-up the window benchmarks share: an 800 x 600 window on the process renderer in the staged runtime folder,
// the staged lists in a default tree that also makes fonts, and a Game on it (Stage); or the whole game started as
// the program starts it and run frame by frame on a manual clock (GameStage). The program names the runtime folder
// with lyr_test_paths(<program> zeltRuntimeFolder ...).

#include "os/clock.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Game;

namespace lyr
{
class Renderer;
namespace resource
{
class Tree;
}
} // namespace lyr

namespace benchsupport
{

/// A clock for the rest of the program: the renderer, which outlives a run, keeps timers on the clock current when
/// it makes them.
lyr::os::ManualClock& programClock();

class Stage
{
public:
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    struct Setup
    {
        /// programClock() made current before the window opens.
        bool manualClock = false;
        /// ScreenResolution's default and actual resolution set to the window's size.
        bool defaultResolution = false;
        bool actualResolution = false;
        /// Loaded in this order into a new default tree; none: no tree of the stage's own.
        std::vector<std::string> lists{"resources_core.json", "fonts.json"};
        /// A Game on the renderer, made after the lists.
        bool game = true;
    };

    Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    virtual ~Stage();

    /// Registers the content types, moves into the staged runtime's bin folder, opens the window, loads the lists
    /// and makes the game; false, with the reason in error(), at the first step that fails.
    bool open(const Setup& setup);
    /// open, the benchmark skipped with the reason when it fails.
    bool open(benchmark::State& state, const Setup& setup);
    /// The renderer's scenes dropped over one frame, dropScenes(), then the game, the stage's tree and the window.
    /// Once open started; nothing before.
    void close();

    const std::string& error() const { return m_error; }

    lyr::Renderer* renderer = nullptr;
    /// The stage's default tree, or null.
    lyr::resource::Tree* tree = nullptr;
    std::unique_ptr<Game> game;

protected:
    bool fail(const std::string& reason);
    /// The program's own scenes and nodes let go of, after the renderer dropped them and before the game goes.
    virtual void dropScenes() {}

private:
    std::string m_error;
};

/// The whole game on the staged content as the program starts it (its initialisation, the loader, the title), its
/// frames run by the benchmark on a manual clock of 16 ms a frame. The program links with
/// --wrap=_ZN4Game3runEv and defines the wrapper empty, so that the start-up does not enter the main loop.
class GameStage
{
    // First: every timer the game makes reads it, so it goes last.
    lyr::os::ManualClock m_clock;
    lyr::os::ScopedClock m_scoped{&m_clock};

public:
    static constexpr int Width = 800;
    static constexpr int Height = 600;
    static constexpr double FrameMs = 16;

    GameStage();
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;
    virtual ~GameStage();

    /// Registers what the program registers, opens the window in the staged runtime's bin folder, makes and
    /// initialises the game and runs 3 s of frames (the title comes up); false, the benchmark skipped, without a
    /// window.
    bool open(benchmark::State& state);
    /// A new game started at the chapter's level (both counted from 0), until the level runs with the keys enabled
    /// and ready() holds, at most 30 s; then lives enough for any fight and the battle started with the melee key,
    /// and 200 ms of play. False, the benchmark skipped with the level's name, when it does not open.
    bool startLevel(benchmark::State& state, unsigned int chapter, unsigned int level,
                    const std::function<bool()>& ready);
    /// The game, the window, the folders the game was given.
    void close();

    /// One frame 16 ms after the last: the renderer's loop step, then the transition's threads joined.
    void frame();
    /// Frames for ms in all.
    void frames(double ms);
    /// Frames until the condition holds, at most ms; whether it holds.
    bool until(const std::function<bool()>& condition, double ms);

    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
};

} // namespace benchsupport
