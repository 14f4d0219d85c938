#pragma once

// A Game on the renderer without a window, its timers on a manual clock, for the tests of the level actors.

#include "gameplaycalls.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

#include "gl/fpsinterpolation.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gametesting
{

/// A frame-rate counter that always reports the same rate.
class FixedFPS : public lyr::FPSInterpolation
{
public:
    explicit FixedFPS(double fps) : m_fixed(fps) {}
    double fps() override { return m_fixed; }

private:
    double m_fixed;
};

class ActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gameplayCalls().clear();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // 59 frames per second: a frame's step is a 60th of a second's walk.
        renderer->setFPSInterpolation(new FixedFPS(59.0));
        // Without a window the steps that draw stay off; the others run as in a frame.
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            renderer->pipeline()->disableByMark(mark);
        }
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
    }
    void TearDown() override
    {
        game.reset();
        renderer->reset();
        gameplayCalls().clear();
    }

    /// Evaluates script text in the game's context.
    void script(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << error;
    }

    /// One pass of the renderer's pipeline.
    void frame() { renderer->pipeline()->run(); }

    // Built before the game, so that every timer the game's objects make reads it.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped_clock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
};

} // namespace gametesting
