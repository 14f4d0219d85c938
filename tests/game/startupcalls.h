#pragma once

// Records, through the linker's --wrap (the names are the CMake list ZELT_STARTUP_CALLS), what the start-up sequence
// and the script registration hand to the loader screen and to the game's components, and lets a test steer a few
// of them: the game's run (which only appends the transfer processes), quit, input handlers and pipeline steps are
// recorded and never run, a thread can be refused its start, the font thread can be held, and a component's script
// registration can be made to fail.

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Game;

namespace game
{
class LoaderScreen;
}

namespace gametesting
{

// Tags of the private members the start-up tests reach (gametesting::Exposed, gametesting.h): the loader screen's
// quit flag and the game's loader screen.
struct LoaderQuitting
{
    using type = std::atomic<bool> game::LoaderScreen::*;
};
struct GameLoaderScreen
{
    using type = game::LoaderScreen* Game::*;
};

class StartupCalls
{
public:
    static StartupCalls& instance();

    /// Forgets the calls and every hook.
    void reset();
    void record(const std::string& call);
    /// Every call in order: "entry: <text>", "percent: <value>", "fatal: <text>", "run", "quit",
    /// "initRendererControls", "initRendererPipeline", "loadFonts ended", "performInitialization ended",
    /// "tryInitContext: <component>".
    std::vector<std::string> calls() const;
    /// The texts of the calls with that prefix ("entry: ", "fatal: "), in order, without the prefix.
    std::vector<std::string> withPrefix(const std::string& prefix) const;
    std::vector<double> percents() const;
    bool contains(const std::string& call) const;

    /// lyr::Thread::run gives false without starting anything while this answers true.
    std::function<bool()> refuseThreadStart;
    /// Runs on the loading thread after an entry was recorded.
    std::function<void(const std::string&)> afterEntry;
    /// Runs on the font thread before the fonts load.
    std::function<void()> beforeFonts;
    /// The components ("GameplayProcess", "game::MainMenu", ...) whose script registration fails with the error
    /// text "<component> refused" without running.
    std::set<std::string> failingComponents;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace gametesting
