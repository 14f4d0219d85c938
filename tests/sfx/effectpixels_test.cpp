// The spanning and panning sprites drawn under a real window: the colours of a two-colour texture read back where
// the tiles and the quadrants put them.
#include "../game/gamewindowtesting.h"

#include "sfx/panningsprite.h"
#include "sfx/spanningsprite.h"

#include "core/refcountable.h"
#include "gl/camera.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

const gametesting::RGB Red = {255, 0, 0};
const gametesting::RGB Blue = {0, 0, 255};
const gametesting::RGB Black = {0, 0, 0};

class EffectPixels : public gametesting::GameWindowTest
{
public:
    void SetUp() override
    {
        gametesting::GameWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // 32 x 32: the left half red, the right half blue, loaded from a BMP file as a resource list would.
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool left = x < 16;
                pixels.insert(pixels.end(), {static_cast<unsigned char>(left ? 255 : 0), 0,
                                             static_cast<unsigned char>(left ? 0 : 255)});
            }
        }
        const std::string path =
            (std::filesystem::temp_directory_path() / ("zelt_effectpixels_" + std::to_string(::getpid()) + ".bmp"))
                .string();
        ASSERT_TRUE(lyr::imageformats::dumpToBMP(path, 32, 32, 3, pixels.data()));
        auto* texture = new lyr::Texture();
        const bool loaded = texture->load(lyr::String(path), renderer);
        std::filesystem::remove(path);
        ASSERT_TRUE(loaded);
        texture->m_build_mipmaps = false;
        lyr::resource::Folder* root = renderer->tree("")->root();
        ASSERT_TRUE(root->addResource("test_halves", texture, true));
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "test_halves";
        options->TextureRectangle = lyr::Rect2D(0, 0, 32, 32);
        ASSERT_TRUE(root->addResource("test_tile", options, true));
        scene = lyr::makeRef<lyr::Scene>();
        scene->setRenderer(renderer);
        scene->setCamera(new lyr::OrthographicCamera(Width, Height));
        renderer->addScene(scene.get());
    }

    void TearDown() override
    {
        if (scene) {
            scene->clear();
            renderer->removeScene(scene.get());
            scene = nullptr;
        }
        if (lyr::resource::Tree* tree = renderer->tree("")) {
            tree->root()->removeResource("test_tile", true);
            tree->root()->removeResource("test_halves", true);
        }
        gametesting::GameWindowTest::TearDown();
    }

    /// Added as the natives add it: init, the scene, then the scene's list.
    template <typename T>
    void add(T* node)
    {
        node->setScene(scene.get());
        scene->addNode(node);
    }

    /// Frames without time passing, so that the picture read back is the one of the current state.
    void settle()
    {
        frame(0);
        frame(0);
    }

    lyr::Ref<lyr::Scene> scene;
};

TEST_F(EffectPixels, TilesShowTheTextureWhereTheTableOfTilesPutsIt)
{
    struct Probe
    {
        int x;
        gametesting::RGB colour;
        const char* what;
    };
    struct Case
    {
        const char* name;
        int horizontal;
        std::vector<Probe> probes;
    };
    // The row lies from y 100 to 132; tiles as in the tile table, red on the left half of each uncut tile.
    const Case cases[] = {
        {"left anchor",
         0,
         {{14, Red, "the first tile's red half"},
          {38, Blue, "the first tile's blue half"},
          {46, Red, "the second tile"},
          {70, Blue, "the second tile's blue half"},
          {104, Blue, "the third tile's blue half"},
          {108, Red, "the cut tile at R (texture 0-4)"},
          {114, Black, "beyond R"},
          {6, Black, "before L"}}},
        {"centred anchor",
         1,
         {{11, Blue, "the cut tile at L (texture 30-32)"},
          {14, Red, "the tile 12-44"},
          {48, Red, "the anchor tile 44-76"},
          {72, Blue, "the anchor's blue half"},
          {109, Red, "the cut tile at R (texture 0-2)"},
          {112, Black, "beyond R"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<sfx::SpanningSprite> sprite(new sfx::SpanningSprite());
        sprite->init(renderer, "test_tile", lyr::Rect2D(10, 100, 110, 132));
        sprite->setHorizontalLayout(static_cast<sfx::SpanningSprite::HorizontalLayout>(c.horizontal));
        add(sprite.get());
        settle();
        screenshotOfNextFrame(std::string("spanning ") + c.name);
        for (const Probe& probe : c.probes) {
            expectNear(pixelOfNextFrame(probe.x, 116), probe.colour, 8, probe.what);
        }
        expectNear(pixelOfNextFrame(60, 96), Black, 8, "below B");
        expectNear(pixelOfNextFrame(60, 135), Black, 8, "above T");
        scene->removeNode(sprite.get());
    }
}

TEST_F(EffectPixels, APanningSpriteShowsTheSplitTextureAQuarterOfThePeriodIn)
{
    lyr::Ref<sfx::PanningSprite> sprite(new sfx::PanningSprite());
    sprite->init(renderer, "test_tile", lyr::Rect2D(100, 100, 500, 300), lyr::Point2D(1, 0), 1000);
    add(sprite.get());
    settle();
    // At phase 0 the texture spans the area once: red up to x 300, blue after.
    expectNear(pixelOfNextFrame(290, 200), Red, 8, "phase 0, left of the middle");
    expectNear(pixelOfNextFrame(310, 200), Blue, 8, "phase 0, right of the middle");
    clock.advance(250);
    settle();
    screenshotOfNextFrame("panning a quarter in");
    // A quarter in: texture 8-32 over 100-400 (red to x 200) and texture 0-8 over 400-500 (red).
    expectNear(pixelOfNextFrame(150, 200), Red, 8, "lower-left, red");
    expectNear(pixelOfNextFrame(250, 200), Blue, 8, "lower-left, blue");
    expectNear(pixelOfNextFrame(395, 200), Blue, 8, "lower-left at the split");
    expectNear(pixelOfNextFrame(405, 200), Red, 8, "lower-right at the split");
    expectNear(pixelOfNextFrame(495, 200), Red, 8, "lower-right at R");
    expectNear(pixelOfNextFrame(505, 200), Black, 8, "beyond R");
    expectNear(pixelOfNextFrame(250, 305), Black, 8, "above T");
    scene->removeNode(sprite.get());
}

} // namespace
