#pragma once

// Every row of the gameplay native table on a scripted Game's context, and the calls the style natives make of the
// HUD and its style registry recorded (gameplaynativecalls.h).

#include "gameplaynativecalls.h"

#include "game/gameplaynatives/gameplaynatives.h"
#include "game/gameplayprocess.h"

#include "../scriptedgametesting.h"

#include <string>
#include <vector>

namespace gametesting
{

class GameplayNativeTest : public ScriptedGameTest
{
protected:
    void SetUp() override
    {
        gameplayNativeCalls().clear();
        ScriptedGameTest::SetUp();
        process = game->gameplayProcess();
        gameRendererForCalls() = &renderer;
        game::gameplaynatives::registerNatives(process, game->context(), 1, 140);
    }
    void TearDown() override
    {
        ScriptedGameTest::TearDown();
        gameRendererForCalls() = nullptr;
        gameplayNativeCalls().clear();
    }

    /// The recorded calls since the last look, which empties the record.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(gameplayNativeCalls());
        return calls;
    }

    GameplayProcess* process = nullptr;
};

/// One script call and what the receiver holds afterwards, as a text.
struct ForwardCase
{
    const char* code;
    std::vector<std::string> expected;
};

} // namespace gametesting
