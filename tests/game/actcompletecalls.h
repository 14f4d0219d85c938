#pragma once

// What the act-complete screen asks of the game, the gameplay process and the level transition, recorded by the
// test program instead of done: the transition starts threads and fades, the level flow moves the whole game on,
// and several of them are still temporary bodies. The level flow's own test records its moves here too.
//
// The program is linked with --wrap for each operation (tests/game/CMakeLists.txt, ZELT_ACT_COMPLETE_CALLS, and
// ZELT_LEVEL_FLOW_CALLS for the level flow's test, which lets proceedToNextLevel run): every
// call from another object file reaches the wrapper of that name in actcompletecalls.cpp, which records it and never
// calls the operation itself. Three of them answer as the game does: evalInContext evaluates the text in the game's
// context, fetchSpriteOptionsByName looks the name up in the renderer's default tree (and its subtrees), and
// keyToString gives the key's name in the configured language.

#include "game/leveltransition.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace gametesting
{

struct ActCompleteCalls
{
    /// One line per call: the operation, then its arguments ("Game::playSound sounds/click").
    std::vector<std::string> calls;
    /// Sprite option names fetchSpriteOptionsByName reports as missing.
    std::set<std::string> missingOptions;
    /// What the last transition and the screen queued on it.
    std::function<void()> onClear;
    std::function<void()> onReady;
    std::vector<std::function<game::PrefetchTaskResult()>> prefetchTasks;
    std::vector<std::function<void()>> afterClearTasks;
    /// Guards calls: the after-clear tasks run on a thread of their own.
    std::mutex mutex;

    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    void clear()
    {
        take();
        missingOptions.clear();
        onClear = nullptr;
        onReady = nullptr;
        prefetchTasks.clear();
        afterClearTasks.clear();
    }
};

/// The program's one recorder.
ActCompleteCalls& actCompleteCalls();

} // namespace gametesting
