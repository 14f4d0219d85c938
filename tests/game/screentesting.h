#pragma once

// Test-only: a renderer with its window open, the staged content's default tree (images, atlases and fonts, as
// the game loads them), the pixels of the last frame read back, and screenshots on request (LYR_SCREENSHOT_DIR).
// The tests run in the staged runtime folder's bin/.

#include "font/ftfont.h"
#include "imageformats/decoders.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "game/findindefaulttree.h"
#include "scene/sprite2doptions.h"
#include "custom/customclasses.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace screentesting
{

struct Rgb
{
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

class ScreenTest : public ::testing::Test
{
protected:
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    static void SetUpTestSuite()
    {
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        // The core list holds the custom schemas, as in the game.
        lyr::db::custom::registerCustomClasses();
        // Sizes are built when a label first asks for them, not all at loading.
        lyr::freetype::Font::setMinCacheFontSize(1);
        lyr::freetype::Font::setMaxCacheFontSize(1);
    }

    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(Width, Height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        tree = makeTree();
        renderer->addTree("", tree);
        for (const char* list : {"resources_core.json", "fonts.json"}) {
            const lyr::Maybe<lyr::String> errors = tree->tryLoadFromFile(list);
            ASSERT_FALSE(errors.exists()) << list << ": " << (errors.exists() ? errors.value() : "");
        }
        auto* probe = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readFrame(); }));
        probe->mark("test::screen pixels");
        // After everything is drawn, before the buffers are swapped.
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::MouseCursor::renderCursorIfNeedTo",
                                         probe);
    }

    void TearDown() override
    {
        renderer->pipeline()->removeByMarkWith("test::screen pixels");
        renderer->clear();
        renderer->runOnce();
        renderer->removeTree("");
        for (const std::string& name : extraTrees) {
            renderer->removeTree(name);
        }
        extraTrees.clear();
        tree = nullptr;
        renderer->deinitRendererAfterLoop();
        renderer->reset();
    }

    /// A tree whose lists may name FreeType fonts.
    lyr::resource::Tree* makeTree()
    {
        auto* made = new lyr::resource::Tree(renderer);
        made->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                             new lyr::resource::CreatorFor<lyr::freetype::Font>());
        return made;
    }

    /// Loads a list into a tree of its own, a subtree of the default tree.
    void loadSubtree(const std::string& name, const std::string& list)
    {
        lyr::resource::Tree* subtree = makeTree();
        const lyr::Maybe<lyr::String> errors = subtree->tryLoadFromFile(list);
        ASSERT_FALSE(errors.exists()) << list;
        renderer->addTree(name, subtree);
        ASSERT_TRUE(tree->addSubtree(subtree));
        extraTrees.push_back(name);
    }

    /// Runs one frame and keeps what it drew.
    void frame() { renderer->runOnce(); }

    /// The pixel at (x, y), y up from the bottom row.
    Rgb pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= Width || y >= Height || pixels.empty()) {
            return Rgb{-1, -1, -1};
        }
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * Width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    }

    /// How many pixels of the axis-aligned area pass the test.
    int count(const lyr::Rect2D& area, const std::function<bool(const Rgb&)>& test) const
    {
        int n = 0;
        forEach(area, [&](const Rgb& rgb) { n += test(rgb) ? 1 : 0; });
        return n;
    }

    /// The mean of r + g + b over the area.
    double brightness(const lyr::Rect2D& area) const
    {
        double total = 0;
        int n = 0;
        forEach(area, [&](const Rgb& rgb) {
            total += rgb.sum();
            ++n;
        });
        return n ? total / n : 0.0;
    }

    /// With LYR_SCREENSHOT_DIR set, writes the last frame there as name.bmp.
    void screenshot(const std::string& name) const
    {
        const char* folder = std::getenv("LYR_SCREENSHOT_DIR");
        if (!folder || !*folder || pixels.empty()) {
            return;
        }
        // The read-back rows run upwards; the file's run downwards.
        std::vector<unsigned char> rows(pixels.size());
        const size_t stride = static_cast<size_t>(Width) * 4;
        for (int y = 0; y < Height; ++y) {
            std::copy_n(&pixels[static_cast<size_t>(y) * stride], stride, &rows[(Height - 1 - y) * stride]);
        }
        EXPECT_TRUE(lyr::imageformats::dumpToBMP(std::string(folder) + "/" + name + ".bmp", Width, Height, 4,
                                                 rows.data()));
    }

    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    std::vector<std::string> extraTrees;
    std::vector<unsigned char> pixels;

private:
    void readFrame()
    {
        glFinish();
        pixels.assign(static_cast<size_t>(Width) * Height * 4, 0);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    void forEach(const lyr::Rect2D& area, const std::function<void(const Rgb&)>& visit) const
    {
        const int x0 = std::max(0, static_cast<int>(std::min(area[0].x(), area[2].x())));
        const int x1 = std::min(Width - 1, static_cast<int>(std::max(area[0].x(), area[2].x())));
        const int y0 = std::max(0, static_cast<int>(std::min(area[0].y(), area[2].y())));
        const int y1 = std::min(Height - 1, static_cast<int>(std::max(area[0].y(), area[2].y())));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                visit(pixel(x, y));
            }
        }
    }
};

} // namespace screentesting

namespace screentesting
{

/// A scene that looks like a level of the first chapter (needs the subtree "chapter1" loaded): its background,
/// rows of cards, the player and the ball. Built from the staged names; what is missing is left out.
inline lyr::Scene* makeLevelLikeScene(lyr::Renderer* renderer)
{
    auto* scene = new lyr::Scene();
    scene->addRef();
    // The named graphic stretched over the area; nothing when it is missing.
    const auto add = [&](const char* name, const lyr::Rect2D& area) {
        lyr::Sprite2D::Options* options = game::findInDefaultTree<lyr::Sprite2D::Options>(renderer, name);
        if (options) {
            scene->add(new lyr::Sprite2D(game::findInDefaultTree<lyr::Texture>(renderer, options->Texture),
                                         options->TextureRectangle, area));
        }
    };
    add("backgrounds/level1", lyr::Rect2D(0, 0, 800, 600));
    const char* kinds[] = {"cards/red", "cards/blue", "cards/gold"};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 9; ++column) {
            const double x = 150 + column * 56;
            const double y = 440 - row * 66;
            add(kinds[(row + column) % 3], lyr::Rect2D(x, y, x + 40, y + 56));
        }
    }
    add("player/idle", lyr::Rect2D(368, 40, 432, 136));
    scene->add(new lyr::Sprite2D("textures/ball", lyr::Rect2D(0, 0, 24, 24), lyr::Rect2D(470, 230, 494, 254)));
    renderer->add(scene);
    return scene;
}

} // namespace screentesting
