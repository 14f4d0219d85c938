#pragma once

// Records the Game operations that the level transition, the loader screen and the level build call, and the
// gameplay process's collision handlers, through the linker's --wrap (the wrapped names are listed in
// tests/game/CMakeLists.txt). Each recorded call goes on to the Game's own body, except where a test replaced it
// below.

#include <functional>
#include <iosfwd>
#include <mutex>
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

    /// Forgets the calls and the replacements; the calling thread becomes the main thread.
    void reset();
    void record(const std::string& operation, const std::string& argument = std::string());
    std::vector<GameCall> calls() const;
    /// The recorded calls of these operations, in order.
    std::vector<GameCall> callsOf(const std::vector<std::string>& operations) const;
    bool isMainThread() const { return std::this_thread::get_id() == m_main; }

    /// While set, the loader's worker runs this in place of Game::performInitialization. Set it before the
    /// worker starts.
    std::function<void(Game*)> initialization;
    /// While set, the GameplayProcess::onCollision... handlers are recorded (by their names without the class)
    /// and do not run.
    bool collisionHandlersRecordOnly = false;

private:
    mutable std::mutex m_mutex;
    std::vector<GameCall> m_calls;
    std::thread::id m_main = std::this_thread::get_id();
};

std::ostream& operator<<(std::ostream& out, const GameCall& call);

} // namespace gametesting
