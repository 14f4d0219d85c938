#pragma once

// Every row of the native table on a scripted Game's context, and the calls the natives make recorded
// (nativecalls.h).

#include "nativecalls.h"

#include "game/natives/gamenatives.h"

#include "../scriptedgametesting.h"

#include <string>
#include <vector>

namespace gametesting
{

class NativeTest : public ScriptedGameTest
{
protected:
    void SetUp() override
    {
        nativeCalls().clear();
        nativeCallHook() = nullptr;
        ScriptedGameTest::SetUp();
        game::natives::registerNatives(game, game->context(), 1, 111);
    }
    void TearDown() override
    {
        ScriptedGameTest::TearDown();
        nativeCallHook() = nullptr;
        nativeCalls().clear();
    }

    /// The calls recorded since the last look, which empties the record.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(nativeCalls());
        return calls;
    }
};

/// One native call with its arguments checked by the binding layer: the code and the first line of its error.
struct ArgumentCase
{
    const char* code;
    const char* expected;
};

} // namespace gametesting
