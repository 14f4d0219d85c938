#pragma once

// A Game on the process renderer with its window open, run frame by frame on a manual clock, in the staged runtime
// folder (the test's working folder is runtime/bin). Frames can read pixels back and dump the whole picture.

#include "gamecallspy.h"

#include "game/enginetypes.h"
#include "game/game.h"

#include "animations/animationsanimations.h"
#include "custom/customclasses.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "imageformats/decoders.h"
#include "input/controls.h"
#include "layouts/grid.h"
#include "os/clock.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "render/window.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "scene/scenegraph.h"
#include "sound/sound.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gametesting
{

using RGB = std::array<int, 3>;

/// What the program registers once per process.
inline void registerEngineTypesOnce()
{
    registerEngineTypes();
}

class GameWindowTest : public ::testing::Test
{
public:
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    void SetUp() override
    {
        registerEngineTypesOnce();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(Width, Height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        probeStep = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readBack(); }));
        probeStep->mark("test::read back");
        renderer->pipeline()->append(probeStep);
        countQuits();
        GameCallSpy::instance().reset();
        game = std::make_unique<Game>(renderer);
    }

    /// A quit closes the window: the next frame delivers the Quit event, counted in quits. A game that goes clears
    /// the renderer's controls, so a test that makes another game calls this again.
    void countQuits()
    {
        quits = 0;
        renderer->controls()->add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_Quit),
                                  new lyr::input::VoidStdFunctionHandler([this] { ++quits; }));
    }

    void TearDown() override
    {
        GameCallSpy::instance().reset();
        game.reset();
        renderer->animations()->clearNow();
        renderer->deinitRendererAfterLoop();
        // What the reset makes (the frame-rate timers) must not keep this test's clock.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
    }

    /// Loads a list of the staged folder into the named tree (made and registered when missing).
    void loadList(const std::string& treeName, const std::string& list)
    {
        lyr::resource::Tree* tree = renderer->tree(treeName);
        if (!tree) {
            tree = new lyr::resource::Tree(renderer);
            tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                                 new lyr::resource::CreatorFor<lyr::freetype::Font>());
            renderer->addTree(treeName, tree);
        }
        const lyr::Maybe<lyr::String> errors = tree->tryLoadFromFile(list);
        ASSERT_FALSE(errors.exists()) << list << ": " << (errors.exists() ? errors.value() : "");
    }

    /// One frame after the clock moved on by ms.
    void frame(double ms)
    {
        clock.advance(ms);
        renderer->runOnce();
    }

    /// Frames of 50 ms for ms in all; after each the transition's threads are waited for, so that what they do
    /// lands before the next frame.
    void run(double ms)
    {
        for (double t = 0; t < ms; t += 50) {
            frame(50);
            game->transition()->tryJoinPrefetchThread();
            game->transition()->tryJoinAfterClearThread();
        }
    }

    /// The colour at the point in the picture the next frame draws.
    RGB pixelOfNextFrame(int x, int y)
    {
        probes = {{x, y}};
        frame(0);
        return seen.at(0);
    }

    void readBack()
    {
        glFinish();
        seen.clear();
        for (const std::array<int, 2>& probe : probes) {
            unsigned char rgba[4] = {};
            glReadPixels(probe[0], probe[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            seen.push_back({rgba[0], rgba[1], rgba[2]});
        }
        if (!screenshot.empty()) {
            // ZELT_TEST_SCREENSHOTS names a folder that receives the pictures the tests ask for.
            if (const char* folder = std::getenv("ZELT_TEST_SCREENSHOTS")) {
                std::vector<unsigned char> pixels(static_cast<size_t>(Width) * Height * 3);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                lyr::imageformats::dumpToBMP(std::string(folder) + "/" + screenshot + ".bmp", Width, Height, 3,
                                             pixels.data());
            }
            screenshot.clear();
        }
    }

    /// Dumps the picture the next frame draws (when ZELT_TEST_SCREENSHOTS is set).
    void screenshotOfNextFrame(const std::string& name)
    {
        screenshot = name;
        probes.clear();
        frame(0);
    }

    static void expectNear(const RGB& seen, const RGB& expected, int tolerance, const std::string& what)
    {
        SCOPED_TRACE(what);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(seen[i], expected[i], tolerance) << "channel " << i;
        }
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    lyr::pipeline::Step* probeStep = nullptr;
    int quits = 0;
    std::vector<std::array<int, 2>> probes;
    std::vector<RGB> seen;
    std::string screenshot;
};

} // namespace gametesting
