// Sprites and the sprite cursor drawn by the renderer's main loop, read back with glReadPixels on the driver's path (the
// OpenGL 3 shader path, or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1).

#include "scene/scene.h"
#include "scene/mousecursorsprite.h"
#include "scene/sprite2d.h"
#include "scene/sprite3d.h"

#include "gl/gpuobjects.h"
#include "gl/quadbatch.h"
#include "gl/shader.h"
#include "gl/shaderfunction.h"
#include "gl/spritegeometrystorages.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/glcontext.h"
#include "render/mousecursor.h"
#include "render/renderer.h"
#include "render/window.h"
#include "os/sdl/windowimpl.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "texture/texture.h"
#include "imageformats/decoders.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using lyr::Point2D;
using lyr::Rect2D;
using lyr::Sprite2D;
using RGB = std::array<int, 3>;

namespace
{

const RGB Black{0, 0, 0};
const RGB Red{255, 0, 0};
const RGB Green{0, 255, 0};
const RGB Blue{0, 0, 255};
const RGB White{255, 255, 255};
const RGB Yellow{255, 255, 0};

// A 64 x 64 picture of four 32 x 32 blocks: red top left, green top right, blue bottom left, white
// bottom right (rows from the top), loaded from a BMP file as a resource list would.
lyr::Texture* quadrantTexture(lyr::Renderer* renderer)
{
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const RGB& c = row < 32 ? (column < 32 ? Red : Green) : (column < 32 ? Blue : White);
            // Pixels are packed three bytes each, row after row: row 1, column 2 starts at byte
            // (64 + 2) * 3 = 198.
            unsigned char* p = &pixels[(row * 64 + column) * 3];
            for (int i = 0; i < 3; ++i) {
                p[i] = static_cast<unsigned char>(c[i]);
            }
        }
    }
    // The process id in the name keeps test programs that run at the same time from writing over
    // each other's picture.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lyr_scene_quadrants_" + std::to_string(::getpid()) + ".bmp")).string();
    EXPECT_TRUE(lyr::imageformats::dumpToBMP(path, 64, 64, 3, pixels.data()));
    auto* texture = new lyr::Texture();
    EXPECT_TRUE(texture->load(lyr::String(path), renderer));
    // The file is gone before the texture is first drawn, so load has to read the pixels before it
    // returns.
    std::filesystem::remove(path);
    return texture;
}

// A pixel to read in the frame and the colour it should have. The position is in OpenGL window
// coordinates, with y counted upwards from the bottom edge.
struct Probe
{
    int x, y;
    RGB expected;
    std::string what;
    RGB seen{-1, -1, -1};
};

// Sets up a window, a resource tree, one scene and a pipeline step that reads pixels. A test fills
// probes, runs one frame and compares afterwards. Reading has to happen inside the frame, since
// the back buffer's contents are undefined once the buffers are swapped.
class SpriteDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerTextureResourceTypes();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
        tree->root()->addResource("atlas", quadrantTexture(renderer), true);
        auto* green = new Sprite2D::Options();
        green->Texture = "atlas";
        // Texture rows count from the top, so columns 32 to 64 and rows 0 to 32 pick the green
        // block.
        green->TextureRectangle = Rect2D(32, 0, 64, 32);
        green->Rectangle = Rect2D(0, 0, 100, 100);
        tree->root()->addResource("green", green, true);
        scene = new lyr::Scene();
        // The fixture's own reference keeps the scene alive when a test clears the renderer.
        // TearDown gives it back.
        scene->addRef();
        renderer->add(scene);
        probe_step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readProbes(); }));
        // The mark is how TearDown finds out whether the step is still in the pipeline.
        probe_step->mark("test::sprite probes");
        // After the cursor is drawn, before the buffers are swapped.
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::MouseCursor::renderCursorIfNeedTo",
                                         probe_step);
    }
    void TearDown() override
    {
        if (renderer->pipeline()->contains("test::sprite probes")) {
            renderer->pipeline()->removeFromPipeline(probe_step, true);
        }
        // The renderer lets go of the scene before the fixture drops its own reference.
        renderer->clear();
        renderer->runOnce();
        scene->delRef();
        renderer->removeTree("");
        renderer->deinitRendererAfterLoop();
    }

    // Runs as a pipeline step in every frame, including the one in TearDown, so probes and capture
    // must be valid whenever a frame is run.
    void readProbes()
    {
        glFinish();
        if (capture) {
            // Four bytes per pixel, 1,920,000 in all. With that format each row is a multiple of
            // four bytes, so OpenGL's default row alignment adds no padding.
            capture->assign(800 * 600 * 4, 0);
            glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, capture->data());
        }
        for (Probe& probe : probes) {
            unsigned char rgba[4] = {};
            glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            probe.seen = {rgba[0], rgba[1], rgba[2]};
        }
    }

    void expectProbes()
    {
        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.what + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y));
            for (int i = 0; i < 3; ++i) {
                // Each channel may be off by up to 8, so 247 still passes for 255.
                EXPECT_NEAR(probe.seen[i], probe.expected[i], 8) << "channel " << i;
            }
        }
    }

    // Tells which drawing path the driver gives. Pixel checks hold on both paths; checks of pooled
    // quads are limited to the shader path.
    bool shaders() const { return renderer->context()->isOpenGL3compatible(); }
    // Asked for at each use and not stored, because resetting the renderer replaces its GPU
    // objects.
    lyr::os::GLSpriteGeometryStorages* pools() const { return renderer->gpuObjects()->spriteGeometryStorages(); }

    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::pipeline::Step* probe_step = nullptr;
    std::vector<Probe> probes;
    // When set, each frame is also copied whole into this vector, which the test owns. Null turns
    // the copy off.
    std::vector<unsigned char>* capture = nullptr;
};

} // namespace

TEST_F(SpriteDrawing, AtlasPicturesAndRotatedSpritesLandOnTheRightPixels)
{
    // The whole picture on 200 x 200 pixels around (200, 300): its top-left block is at the top left.
    lyr::Ref<Sprite2D> whole(new Sprite2D("atlas", Rect2D(0, 0, 64, 64), Rect2D(100, 200, 300, 400)));
    // An atlas entry by name: the green block, 100 x 100 around (500, 150).
    lyr::Ref<Sprite2D> entry(new Sprite2D());
    // The picture is chosen further down, after the sprite has joined the scene. Its 100 x 100
    // area then spans x 450 to 550, so (500, 150) is green and (560, 150) stays black.
    entry->setMiddle(Point2D(500, 150));
    // A plain yellow bar of 200 x 20 around (600, 400), turned upright.
    lyr::Ref<Sprite2D> bar(new Sprite2D());
    bar->setArea(Rect2D(500, 390, 700, 410));
    bar->setColor(lyr::AColor(255, 255, 0));
    // A quarter turn about the middle (600, 400) makes the bar span x 590 to 610 and y 300 to 500.
    // That covers (600, 480) and (600, 320) but no longer (680, 400).
    bar->setAngle(3.141592653589793 / 2);
    scene->add(whole.get());
    scene->add(entry.get());
    scene->add(bar.get());
    entry->set("green");

    probes = {{150, 350, Red, "top left of the picture"},      {250, 350, Green, "top right of the picture"},
              {150, 250, Blue, "bottom left of the picture"},  {250, 250, White, "bottom right of the picture"},
              {50, 300, Black, "left of the picture"},         {500, 150, Green, "atlas entry"},
              {560, 150, Black, "right of the atlas entry"},   {600, 480, Yellow, "upper end of the upright bar"},
              {600, 320, Yellow, "lower end of the upright bar"}, {680, 400, Black, "where the unturned bar was"}};
    renderer->runOnce();
    expectProbes();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Moving and recolouring is drawn in the next frame.
    bar->setColor(lyr::AColor(0, 0, 255));
    // The middle moves to (500, 400) and the bar stays upright, so (500, 480) lies on it and (600,
    // 480) is free.
    bar->moveBy(Point2D(-100, 0));
    probes = {{500, 480, Blue, "moved bar"}, {600, 480, Black, "where the bar was"}};
    renderer->runOnce();
    expectProbes();
}

TEST_F(SpriteDrawing, ASpriteDrawnBeforeItsTextureExistsTurnsTexturedLater)
{
    // No resource has this name yet, so the sprite is drawn as a plain quad in its own colour.
    lyr::Ref<Sprite2D> sprite(new Sprite2D("later", Rect2D(0, 0, 32, 32), Rect2D(350, 250, 450, 350)));
    sprite->setColor(lyr::AColor(255, 0, 0));
    scene->add(sprite.get());
    probes = {{400, 300, Red, "untextured quad in the sprite's colour"}};
    renderer->runOnce();
    expectProbes();
    if (shaders()) {
        EXPECT_TRUE(sprite->holdsGeometry());
        EXPECT_FALSE(sprite->holdsTexturedGeometry());
    }

    tree->root()->addResource("later", quadrantTexture(renderer), true);
    // White lets the picture's own colours show in place of the earlier red.
    sprite->setColor(lyr::AColor(255, 255, 255));
    // Red is also what the plain quad gave. The geometry check and the white block drawn
    // afterwards tell the two cases apart.
    probes = {{400, 300, Red, "the red block of the texture"}, {400, 300, Red, "same"}};
    sprite->setTextureCoordinates(Rect2D(0, 0, 32, 32));
    renderer->runOnce();
    expectProbes();
    if (shaders()) {
        EXPECT_TRUE(sprite->holdsTexturedGeometry());
    }
    sprite->setTextureCoordinates(Rect2D(32, 32, 64, 64));
    probes = {{400, 300, White, "the white block"}};
    renderer->runOnce();
    expectProbes();
}

TEST_F(SpriteDrawing, OtherOptionsOfATexturedSpriteKeepItsQuadAndDrawTheirPicture)
{
    auto* red = new Sprite2D::Options();
    red->Texture = "atlas";
    red->TextureRectangle = Rect2D(0, 0, 32, 32);
    red->Rectangle = Rect2D(0, 0, 100, 100);
    tree->root()->addResource("red", red, true);
    lyr::Ref<Sprite2D> sprite(new Sprite2D());
    scene->add(sprite.get());
    sprite->set(*red);
    sprite->setMiddle(Point2D(400, 300));
    probes = {{400, 300, Red, "the red block"}};
    renderer->runOnce();
    expectProbes();

    // Options after options, as an animation switches frames: the same quad, the new picture.
    sprite->set(*tree->get<Sprite2D::Options>("green"));
    sprite->setMiddle(Point2D(400, 300));
    if (shaders()) {
        // Asked before the next frame is drawn, so the quad must have been kept; drawing has had
        // no chance to take a new one.
        EXPECT_TRUE(sprite->holdsTexturedGeometry());
    }
    probes = {{400, 300, Green, "the green block"}};
    renderer->runOnce();
    expectProbes();
}

TEST_F(SpriteDrawing, RemovedAndDestroyedSpritesGiveTheirQuadsBack)
{
    if (!shaders()) {
        GTEST_SKIP() << "quads are pooled on the shader path only";
    }
    // Counts from before the test's own sprites, so that the checks compare differences and do not
    // depend on quads already taken.
    const size_t textured = pools()->m_textured2d.takenCount();
    const size_t plain = pools()->m_untextured2d.takenCount();
    std::vector<lyr::Ref<Sprite2D>> sprites;
    for (int i = 0; i < 10; ++i) {
        // Odd sprites use the atlas and even ones a name that is not in the tree, which gives five
        // textured and five plain quads.
        sprites.emplace_back(new Sprite2D(i % 2 ? "atlas" : "none", Rect2D(0, 0, 64, 64), Rect2D(i, i, i + 10, i + 10)));
        scene->add(sprites.back().get());
    }
    renderer->runOnce();
    EXPECT_EQ(pools()->m_textured2d.takenCount(), textured + 5);
    EXPECT_EQ(pools()->m_untextured2d.takenCount(), plain + 5);

    // Sprite 0 is plain and sprite 1 textured, so each pool gets one quad back. The counts drop at
    // once, without another frame.
    scene->remove(sprites[0].get());
    scene->remove(sprites[1].get());
    EXPECT_EQ(pools()->m_textured2d.takenCount(), textured + 4);
    EXPECT_EQ(pools()->m_untextured2d.takenCount(), plain + 4);

    // A scene that goes away with its sprites releases them; their destructors give the quads back.
    lyr::Scene* screen = new lyr::Scene();
    screen->addRef();
    renderer->add(screen);
    for (int i = 0; i < 4; ++i) {
        // The new scene holds the only reference to these sprites, so they are destroyed together
        // with it.
        screen->add(new Sprite2D("atlas", Rect2D(0, 0, 64, 64), Rect2D(0, 0, 10, 10)));
    }
    renderer->runOnce();
    // Four quads left from the first scene and four from the new one.
    EXPECT_EQ(pools()->m_textured2d.takenCount(), textured + 8);
    renderer->remove(screen);
    // The renderer has already dropped its reference. This was the last one, so the scene and its
    // four sprites go here.
    screen->delRef();
    EXPECT_EQ(pools()->m_textured2d.takenCount(), textured + 4);

    sprites.clear();
    // Clearing the vector alone frees nothing that is still listed: the scene holds its own
    // references until this call.
    scene->clear();
    EXPECT_EQ(pools()->m_textured2d.takenCount(), textured);
    EXPECT_EQ(pools()->m_untextured2d.takenCount(), plain);
}

TEST_F(SpriteDrawing, ASpriteOutlivingItsRendererResetForgetsTheOldQuad)
{
    if (!shaders()) {
        GTEST_SKIP() << "quads are pooled on the shader path only";
    }
    lyr::Ref<Sprite2D> sprite(new Sprite2D("none", Rect2D(), Rect2D(0, 0, 10, 10)));
    scene->add(sprite.get());
    renderer->runOnce();
    ASSERT_TRUE(sprite->holdsGeometry());
    // Takes the scene out of the renderer. It is added back below, and the sprite then has to get
    // a quad again by being drawn.
    renderer->clear();
    renderer->runOnce();
    scene->remove(sprite.get());  // fine: the renderer still exists
    scene->add(sprite.get());
    renderer->add(scene);
    renderer->runOnce();
    ASSERT_TRUE(sprite->holdsGeometry());
    scene->remove(sprite.get());
    scene->add(sprite.get());
    renderer->runOnce();
    // The renderer's GPU objects are replaced: the sprite must not give its quad to the freed pool.
    renderer->clear();
    renderer->runOnce();
    renderer->deinitRendererAfterLoop();
    renderer->reset();
    // The sprite still remembers a quad from the old pool. It has to drop that record without
    // touching the pool, so afterwards it holds nothing.
    sprite->tryReturnGeometry();
    EXPECT_FALSE(sprite->holdsGeometry());
    // TearDown clears the renderer, runs a frame and shuts it down, so it needs a renderer that is
    // initialised again.
    ASSERT_TRUE(renderer->initRendererBeforeLoop());
    renderer->add(scene);
}

TEST_F(SpriteDrawing, ThreeDimensionalSpritesDrawAndGiveTheirQuadsBack)
{
    // Corners run from the bottom left to bottom right, top right and top left, all at z = 0, so
    // the probes can use the same coordinates as for flat sprites.
    const lyr::Rect3D area(lyr::Point3D(100, 100, 0), lyr::Point3D(300, 100, 0), lyr::Point3D(300, 300, 0),
                           lyr::Point3D(100, 300, 0));
    lyr::Ref<lyr::Sprite3D> picture(new lyr::Sprite3D("atlas", Rect2D(0, 0, 64, 64), area));
    lyr::Ref<lyr::Sprite3D> plain(new lyr::Sprite3D());
    plain->setRenderableArea(lyr::Rect3D(lyr::Point3D(500, 100, 0), lyr::Point3D(600, 100, 0),
                                         lyr::Point3D(600, 200, 0), lyr::Point3D(500, 200, 0)));
    plain->setColor(lyr::AColor(255, 255, 0));
    scene->add(picture.get());
    scene->add(plain.get());
    probes = {{150, 250, Red, "top left of the picture"},
              {250, 150, White, "bottom right of the picture"},
              {550, 150, Yellow, "plain 3D sprite"},
              {650, 150, Black, "beside it"}};
    renderer->runOnce();
    expectProbes();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    if (shaders()) {
        // This count includes the picture's quad, so removing the picture must lower it by exactly
        // one. Adding it back and drawing a frame brings the count up again.
        const size_t textured = pools()->m_textured3d.takenCount();
        EXPECT_TRUE(picture->holdsTexturedGeometry());
        scene->remove(picture.get());
        EXPECT_FALSE(picture->holdsGeometry());
        EXPECT_EQ(pools()->m_textured3d.takenCount(), textured - 1);
        scene->add(picture.get());
        renderer->runOnce();
        EXPECT_TRUE(picture->holdsTexturedGeometry());
        EXPECT_EQ(pools()->m_textured3d.takenCount(), textured);
    }
}

TEST_F(SpriteDrawing, ASpriteCursorIsDrawnAtTheMousePosition)
{
    auto* sprite = new Sprite2D();
    sprite->setArea(Rect2D(0, 0, 20, 20));
    sprite->setColor(lyr::AColor(255, 0, 0));
    lyr::MouseCursor* cursor = renderer->cursor();
    cursor->setImage(sprite);
    // The cursor wraps the sprite in an image object of its own; the cast checks that this is the
    // kind of image it now holds.
    ASSERT_NE(dynamic_cast<lyr::MouseCursorSprite*>(cursor->cursorImage()), nullptr);
    EXPECT_TRUE(cursor->handlersInserted());
    // The cast gives the null a type, so the overload for sprites is called, as above.
    cursor->setImage(static_cast<Sprite2D*>(nullptr));  // changes nothing
    EXPECT_EQ(dynamic_cast<lyr::MouseCursorSprite*>(cursor->cursorImage())->sprite(), sprite);

    renderer->runOnce();  // the first scene's camera has mapped a frame: window points map through it
    // Zeroes every field, so the ones not set below have a defined value.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = renderer->window()->handles()->id;
    motion.motion.x = 600;
    // The window is 600 pixels high, so 200 from the top is 600 - 200 = 400 from the bottom.
    motion.motion.y = 200;  // window pixels, y down: the scene point (600, 400)
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    probes = {{600, 400, Red, "the cursor sprite"}, {400, 300, Black, "elsewhere"}};
    renderer->runOnce();
    // If the system cursor is not hidden, the motion did not take effect, and the test reports
    // that cause instead of a wrong colour.
    if (cursor->systemCursorHidden()) {
        expectProbes();
    } else {
        ADD_FAILURE() << "the mouse never entered the window";
    }
    // The sprite is drawn in the first scene without being listed there.
    EXPECT_EQ(scene->objectCount(), 0u);
    cursor->clearCursorImage();
    probes = {{600, 400, Black, "no cursor sprite"}};
    renderer->runOnce();
    expectProbes();
}

// A custom object sets its view's scene at every draw: the same scene again keeps the sprite's quad.
TEST_F(SpriteDrawing, ItsOwnSceneAgainKeepsTheQuad)
{
    if (!shaders()) {
        GTEST_SKIP() << "quads belong to the shader path";
    }
    lyr::Ref<Sprite2D> sprite(new Sprite2D());
    sprite->set("green");
    scene->add(sprite.get());
    renderer->runOnce();
    ASSERT_TRUE(sprite->holdsTexturedGeometry());
    const size_t taken = pools()->m_textured2d.takenCount();
    // No frame runs between this call and the checks, so a quad that was given back could not have
    // been taken again unnoticed.
    sprite->setScene(scene);
    EXPECT_TRUE(sprite->holdsTexturedGeometry());
    EXPECT_EQ(pools()->m_textured2d.takenCount(), taken);
    scene->remove(sprite.get());
    EXPECT_FALSE(sprite->holdsGeometry());
}

TEST_F(SpriteDrawing, BatchedSpritesGiveTheSamePixelsAsSpritesDrawnAlone)
{
    // Runs of sprites that share a texture, in several colours, broken by plain sprites, a 3D sprite and a
    // sprite with its own shader function; overlapping, turned, half transparent.
    std::vector<lyr::Ref<lyr::SceneNode>> nodes;
    for (int i = 0; i < 60; ++i) {
        // Consecutive sprites overlap: the order inside a batch shows.
        const double x = 50 + (i * 11) % 650, y = 50 + (i * 7) % 450;
        const Rect2D area(x, y, x + 30 + i % 7, y + 24 + i % 5);
        // Every ninth sprite, beginning with number 4, has no texture and breaks the run of
        // textured ones.
        lyr::Ref<Sprite2D> s(i % 9 == 4 ? new Sprite2D() : new Sprite2D("atlas", Rect2D(0, 0, 32, 32), area));
        s->setArea(area);
        if (i % 9 != 4) {
            // Bit 0 of i picks the column and bit 1 the row of the atlas: i = 3 gives (32, 32, 64,
            // 64), the white block.
            s->setTextureCoordinates(Rect2D((i % 2) * 32, ((i / 2) % 2) * 32, (i % 2) * 32 + 32, ((i / 2) % 2) * 32 + 32));
        }
        s->setAngle(i % 4 == 0 ? 0.1 * i : 0.0);
        s->setFlipX(i % 5 == 0);
        // White runs, then tints alternating from sprite to sprite.
        s->setColor(i % 10 < 6 ? lyr::AColor(255, 255, 255, 0)
                               : (i % 2 ? lyr::AColor(200, 100, 50, (i % 3) * 60) : lyr::AColor(60, 180, 240, 0)));
        // This is the same function the sprite would use anyway. Setting it as the sprite's own is
        // what takes it out of the batch.
        if (i == 30) {
            s->setShaderFunction(renderer->defaultShaderFunctionForTextures2d());
        }
        nodes.emplace_back(s.get());
        scene->add(s.get());
        if (i == 45) {
            lyr::Ref<lyr::Sprite3D> solid(new lyr::Sprite3D());
            solid->setRenderableArea(lyr::Rect3D(lyr::Point3D(300, 300, 0), lyr::Point3D(360, 300, 0),
                                                 lyr::Point3D(360, 340, 0), lyr::Point3D(300, 340, 0)));
            solid->setColor(lyr::AColor(0, 0, 255, 100));
            nodes.emplace_back(solid.get());
            scene->add(solid.get());
        }
    }
    renderer->runOnce();  // textures uploaded, quads taken
    std::vector<unsigned char> batched;
    capture = &batched;
    lyr::os::GLQuadBatch* batch = renderer->gpuObjects()->quadBatch();
    // The counter keeps running from frame to frame, so the draws of one frame are the difference.
    const unsigned long before = batch->drawCalls();
    renderer->runOnce();
    const unsigned long batchDraws = batch->drawCalls() - before;

    // Every sprite with the default function set as its own: each one is drawn alone.
    for (const auto& node : nodes) {
        // Skips the 3D sprite, for which the cast gives null, and sprite 30, which already has its
        // own function.
        if (auto* sprite = dynamic_cast<Sprite2D*>(node.get()); sprite && !sprite->shaderFunction()) {
            // The function has to match the sprite: one for textured quads, the other for plain
            // ones.
            sprite->setShaderFunction(sprite->texture() ? renderer->defaultShaderFunctionForTextures2d()
                                                        : renderer->defaultShaderFunctionWithoutTextures2d());
        }
    }
    std::vector<unsigned char> alone;
    capture = &alone;
    const unsigned long beforeAlone = batch->drawCalls();
    renderer->runOnce();
    // The vector is local to the test, and TearDown runs another frame that would write to it
    // after it is gone.
    capture = nullptr;
    // Sprites drawn alone bypass the batch, so its counter must not move.
    EXPECT_EQ(batch->drawCalls(), beforeAlone);
    ASSERT_EQ(batched.size(), alone.size());
    size_t differing = 0;
    for (size_t i = 0; i < batched.size(); ++i) {
        differing += batched[i] != alone[i];
    }
    // No tolerance here: batching must keep the drawing order and the blending exactly, down to
    // the last byte.
    EXPECT_EQ(differing, 0u) << "bytes that differ between the batched and the single draws";
    if (shaders()) {
        // Fewer draws than sprites, but one per run at least.
        EXPECT_GT(batchDraws, 5u);
        EXPECT_LT(batchDraws, 60u);
    }
}

TEST_F(SpriteDrawing, ConsecutiveSpritesOfOneTextureAndColourAreOneDraw)
{
    if (!shaders()) {
        GTEST_SKIP() << "the shader path batches";
    }
    std::vector<lyr::Ref<Sprite2D>> sprites;
    for (int i = 0; i < 100; ++i) {
        // Sprites are 6 wide and start 7 apart, so none overlap, and the last one ends at 99 * 7 +
        // 6 = 699, still inside the window.
        sprites.emplace_back(new Sprite2D("atlas", Rect2D(0, 0, 32, 32), Rect2D(i * 7, 10, i * 7 + 6, 16)));
        scene->add(sprites.back().get());
    }
    renderer->runOnce();
    lyr::os::GLQuadBatch* batch = renderer->gpuObjects()->quadBatch();
    struct Row
    {
        const char* what;
        std::function<void()> change;
        // Batch draws expected in one frame. A plain sprite at 10 splits the rest into 0 to 9 and
        // 11 to 99 and is a draw itself, so three. A sprite at 20 with its own function is drawn
        // outside the batch, leaving two runs.
        unsigned long draws;
    };
    lyr::Ref<lyr::Shader> builtIn;
    const Row rows[] = {
        {"one texture, one colour", [] {}, 1},
        {"a colour in the middle", [&] { sprites[50]->setColor(lyr::AColor(1, 2, 3)); }, 1},
        {"alternating tints", [&] {
             // Fifty different tints still give one draw, so with the built-in program a change of
             // colour does not end a run.
             for (size_t i = 0; i < sprites.size(); i += 2) {
                 sprites[i]->setColor(lyr::AColor(255, 160, 96, static_cast<uint8_t>(i)));
             }
         }, 1},
        {"the default function with another program takes the colour as its uniform", [&] {
             // A uniform has one value for a whole draw, so sprite 50 needs a draw of its own: 0
             // to 49, 50, and 51 to 99.
             lyr::ShaderFunction* function = renderer->defaultShaderFunctionForTextures2d();
             // Keeps the original program alive while a copy takes its place in the function.
             builtIn = lyr::Ref<lyr::Shader>(function->shader());
             function->setShader(new lyr::Shader(*builtIn));
             sprites[50]->setColor(lyr::AColor(1, 2, 3));
         }, 3},
        {"an invisible sprite does not break the run", [&] { sprites[50]->setVisible(false); }, 1},
        {"a plain sprite", [&] { sprites[10]->setTexture(nullptr); sprites[10]->setTexureName("none"); }, 3},
        {"an own shader function", [&] { sprites[20]->setShaderFunction(renderer->defaultShaderFunctionForTextures2d()); }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The program belongs to the renderer's shared function and is put back at the start of
        // the next pass, so the row that swaps it must not be the last one.
        if (builtIn) {
            renderer->defaultShaderFunctionForTextures2d()->setShader(builtIn.get());
            builtIn = nullptr;
        }
        // Undoes whatever the previous row changed on any sprite, so that each row starts from one
        // unbroken run.
        for (auto& s : sprites) {
            s->setColor(lyr::AColor(255, 255, 255));
            s->setVisible(true);
            s->setShaderFunction(nullptr);
            s->setTexureName("atlas");
        }
        row.change();
        const unsigned long before = batch->drawCalls();
        renderer->runOnce();
        EXPECT_EQ(batch->drawCalls() - before, row.draws);
    }
}
