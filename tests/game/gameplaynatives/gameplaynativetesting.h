#pragma once

// A Game on a renderer without a window, every row of the gameplay native table on its context, timers on a manual
// clock, and the calls the style natives make of the HUD and its style registry recorded (gameplaynativecalls.h).

#include "gameplaynativecalls.h"

#include "game/game.h"
#include "game/gameplaynatives/gameplaynatives.h"
#include "game/gameplayprocess.h"

#include "../gametesting.h"

#include "jsglue/values.h"
#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametesting
{

class GameplayNativeTest : public TemporaryFolder
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        gameplayNativeCalls().clear();
        game = new Game(&renderer);
        process = game->gameplayProcess();
        gameRendererForCalls() = &renderer;
        game::gameplaynatives::registerNatives(process, game->context(), 1, 140);
    }
    void TearDown() override
    {
        delete game;
        gameRendererForCalls() = nullptr;
        gameplayNativeCalls().clear();
        TemporaryFolder::TearDown();
    }

    void run(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    /// The expression's value as a text ("<none>" when it is not one or fails).
    std::string text(const std::string& expression)
    {
        return std::string(game->evalAndGet<lyr::String>(expression).valueOr("<none>"));
    }
    /// The first line of the error the code raises ("<no error>" when it runs).
    std::string error(const std::string& code)
    {
        lyr::String message;
        if (game->context()->eval(code, true, &message)) {
            return "<no error>";
        }
        const std::string all(message);
        return all.substr(0, all.find('\n'));
    }
    template <typename T>
    void setGlobal(const char* name, T value)
    {
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        ::jsglue::PushValue<T>::perform(context, value);
        duk_put_global_string(context->handle(), name);
    }
    /// The expression's value read as T; T() when it does not read or fails.
    template <typename T>
    T value(const std::string& expression)
    {
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        const int top = context->getTop();
        T result{};
        if (context->eval(expression, false, nullptr)) {
            result = ::jsglue::GetValue<T>::perform(context, -1).valueOr(T{});
        }
        duk_set_top(context->handle(), top);
        return result;
    }
    /// The recorded calls since the last look, which empties the record.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(gameplayNativeCalls());
        return calls;
    }
    void collectGarbage()
    {
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        duk_gc(context->handle(), 0);
        duk_gc(context->handle(), 0);
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    Game* game = nullptr;
    GameplayProcess* process = nullptr;
};

/// One script call and what the receiver holds afterwards, as a text.
struct ForwardCase
{
    const char* code;
    std::vector<std::string> expected;
};

} // namespace gametesting
