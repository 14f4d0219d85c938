#pragma once

// Records the Game operations that the level transition, the loader screen and the level build call, the
// gameplay process's collision handlers, and the calls the game's screens, steps and input handlers make, through
// the linker's --wrap (the wrapped names are listed in tests/game/CMakeLists.txt). Each recorded call goes on to its
// own body, except where a test skipped the operation or replaced it below. Operations of the Game are recorded by
// their bare names ("enterState"), the others with their class ("GameplayProcess::keyPressed").

#include "game/leveltransition.h"

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class Game;

namespace gametesting
{

struct GameCall
{
    std::string operation;
    std::string argument;

    friend bool operator==(const GameCall&, const GameCall&) = default;
};

class GameCallSpy
{
public:
    static GameCallSpy& instance();

    /// Forgets the calls, the skipped operations and the replacements; the calling thread becomes the main thread.
    void reset();
    /// Forgets the calls only.
    void clearCalls();
    void record(const std::string& operation, const std::string& argument = std::string());
    std::vector<GameCall> calls() const;
    /// The recorded calls of these operations, in order.
    std::vector<GameCall> callsOf(const std::vector<std::string>& operations) const;
    /// The names of the recorded calls, in order.
    std::vector<std::string> operations() const;
    bool isMainThread() const { return std::this_thread::get_id() == m_main; }

    /// From now on these operations are recorded without running their bodies (a result is then the neutral one,
    /// or the answer set below).
    void skip(std::initializer_list<std::string> operations);
    /// Whether a recorded call of the operation goes on to its body.
    bool runs(const std::string& operation) const;

    /// While set, the loader's worker runs this in place of Game::performInitialization. Set it before the
    /// worker starts.
    std::function<void(Game*)> initialization;
    /// While set, the GameplayProcess::onCollision... handlers are recorded (by their names without the class)
    /// and do not run.
    bool collisionHandlersRecordOnly = false;
    /// While set, Game::isDisplayingDebugConsole answers this (not recorded). Main thread.
    std::optional<bool> consoleShown;
    /// What a skipped Game::performLoadingTree gives.
    game::PrefetchTaskResult loadingTreeResult;
    /// The callbacks of the last callback-form transition and the prefetch tasks queued since the reset, kept
    /// whether or not the operations run. Main thread.
    std::function<void()> onClear;
    std::function<void()> onReady;
    std::vector<std::function<game::PrefetchTaskResult()>> prefetchTasks;

private:
    mutable std::mutex m_mutex;
    std::vector<GameCall> m_calls;
    std::set<std::string> m_skipped;
    std::thread::id m_main = std::this_thread::get_id();
};

std::ostream& operator<<(std::ostream& out, const GameCall& call);

} // namespace gametesting
