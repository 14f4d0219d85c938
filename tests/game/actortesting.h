#pragma once

// A Game on the renderer without a window, its timers on a manual clock, for the tests of the level actors.

#include "gameplaycalls.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "game/player/player.h"

#include "animations/animationstexture.h"
#include "input/events.h"

#include "gl/fpsinterpolation.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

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

/// Gives the renderer's default tree the looks of the player's shots: a texture and the options
/// "tavri_main/omamori" (shotWidth x shotHeight) and "tavri_main/omamori_hit" (hitSize x hitSize).
inline void addShotLooks(lyr::Renderer* renderer, double shotWidth = 8, double shotHeight = 12, double hitSize = 24)
{
    lyr::resource::Tree* tree = renderer->tree("");
    if (tree == nullptr) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    // What the tree holds already stays.
    if (tree->get<lyr::Texture>("textures/shots") == nullptr) {
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("textures/shots", texture, true);
    }
    const auto add = [tree](const char* name, const lyr::Rect2D& rect) {
        if (tree->get<lyr::Sprite2D::Options>(name) != nullptr) {
            return;
        }
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/shots";
        options->TextureRectangle = rect;
        options->Rectangle = rect;
        tree->root()->addResource(name, options, true);
    };
    add("tavri_main/omamori", lyr::Rect2D(0, 0, shotWidth, shotHeight));
    add("tavri_main/omamori_hit", lyr::Rect2D(0, 32, hitSize, 32 + hitSize));
}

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

    /// A frame animation in the renderer's default tree: the options names in turn over the time (ms).
    void addFrames(const char* name, const lyr::Vector<lyr::String>& frames, double time)
    {
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        auto* list = new lyr::animations::OptionList();
        list->setList(frames);
        list->setTime(time);
        ASSERT_TRUE(tree->root()->addResource(name, list, true));
    }

    /// The player's key handlers with the key bound to the entry.
    void playerPress(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyPressEvent event;
        event.Key = game->config().m_key_mapping.value(entry);
        game->player()->keyPressed(event);
    }
    void playerRelease(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyReleaseEvent event;
        event.Key = game->config().m_key_mapping.value(entry);
        game->player()->keyReleased(event);
    }

    // Built before the game, so that every timer the game's objects make reads it.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped_clock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
};

} // namespace gametesting
