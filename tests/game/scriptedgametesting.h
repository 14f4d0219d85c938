#pragma once

// A Game on a renderer without a window, its script context at hand, frames driven by the renderer's pipeline on a
// manual clock, in a folder of the test's own. The fixtures of the native tables register their rows on it.

#include "gametesting.h"

#include "game/game.h"

#include "jsglue/values.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace gametesting
{

class ScriptedGameTest : public TemporaryFolder
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        game = new Game(&renderer);
    }
    void TearDown() override
    {
        delete game;
        game = nullptr;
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
    void collectGarbage()
    {
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        duk_gc(context->handle(), 0);
        duk_gc(context->handle(), 0);
    }
    void frame(double milliseconds)
    {
        clock.advance(milliseconds);
        renderer.pipeline()->run();
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    Game* game = nullptr;
};

} // namespace gametesting
