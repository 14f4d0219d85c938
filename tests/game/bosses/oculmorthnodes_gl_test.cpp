// The second boss's laser beam and lightning star drawn in a window, pixels read back (on the OpenGL 3 shader path,
// or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1).
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthstar.h"
#include "game/bosses/oculmorthstatics.h"

#include "imageformats/decoders.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "../quadranttexture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>


namespace
{

using lyr::Point2D;
using lyr::Rect2D;
using RGB = std::array<int, 3>;

const RGB Black{0, 0, 0};
const RGB Red{255, 0, 0};
const RGB Green{0, 255, 0};
const RGB Blue{0, 0, 255};
const RGB White{255, 255, 255};


// x and y are window pixels as glReadPixels counts them, from the bottom left corner, so a larger
// y is higher on the screen. A test fills in the place and the expected colour, readProbes() sets
// seen during the frame, and expectProbes() compares the two afterwards.
struct Probe
{
    int x, y;
    RGB expected;
    const char* what;
    RGB seen{-1, -1, -1};
};

// A test sets up its node, fills probes and shot, then calls runOnce() and expectProbes(). The
// probes have to be in place before the frame, since the pixels are read while it runs.
class OculMorthNodesDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerTextureResourceTypes();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
        tree->root()->addResource("quadrants", gametesting::quadrantTexture(renderer), true);
        // Registers a sprite template that shows one block of the texture in a rectangle of the
        // given size. The blocks used below start and end 4 texels inside multiples of 32, which
        // keeps filtering at a sprite's edge away from the neighbouring colour. The tests expect
        // red for the head, green for the body, blue for the balls and white for the lightnings.
        const auto frame = [this](const char* name, const Rect2D& block, double width, double height) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "quadrants";
            options->TextureRectangle = block;
            options->Rectangle = Rect2D(0, 0, width, height);
            tree->root()->addResource(name, options, true);
        };
        frame("beam/top", Rect2D(4, 4, 28, 28), 32, 40);
        frame("beam/body", Rect2D(36, 4, 60, 28), 32, 16);
        frame("star/eye", Rect2D(4, 36, 28, 60), 24, 20);
        frame("star/lightning", Rect2D(36, 36, 60, 60), 8, 32);
        scene = new lyr::Scene();
        // The fixture's own reference, given back by delRef() in TearDown, keeps the raw pointer
        // usable after the renderer has let go of the scene.
        scene->addRef();
        renderer->add(scene);
        // The reading is a step of the frame because the content of a back buffer is undefined
        // once the buffers have been swapped.
        probe_step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readProbes(); }));
        probe_step->mark("test::oculmorth probes");
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::MouseCursor::renderCursorIfNeedTo",
                                         probe_step);
    }
    void TearDown() override
    {
        // SetUp can end early at its assertion, before the step was inserted, so the mark is
        // looked up first. The step goes before the runOnce() below, so that this last frame reads
        // no probes.
        if (renderer->pipeline()->contains("test::oculmorth probes")) {
            renderer->pipeline()->removeFromPipeline(probe_step, true);
        }
        renderer->clear();
        renderer->runOnce();
        scene->delRef();
        renderer->removeTree("");
        renderer->deinitRendererAfterLoop();
        // A fresh renderer, its default tree back, for the next test of the program.
        renderer->reset();
    }
    void readProbes()
    {
        // Waits until the drawing commands issued so far are complete.
        glFinish();
        for (Probe& probe : probes) {
            unsigned char rgba[4] = {};
            glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            probe.seen = {rgba[0], rgba[1], rgba[2]};
        }
        // ZELT_TEST_SCREENSHOTS names a folder that receives the picture of each probed frame.
        if (const char* folder = std::getenv("ZELT_TEST_SCREENSHOTS"); folder != nullptr && !shot.empty()) {
            std::vector<unsigned char> pixels(800 * 600 * 3);
            // Rows are packed without padding, as the buffer size of width times height times 3
            // assumes.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            lyr::imageformats::dumpToBMP(std::string(folder) + "/" + shot + ".bmp", 800, 600, 3, pixels.data());
        }
    }
    void expectProbes()
    {
        for (const Probe& probe : probes) {
            SCOPED_TRACE(std::string(probe.what) + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y));
            for (size_t i = 0; i < 3; ++i) {
                // A difference of up to 8 out of 255 per channel is accepted, which leaves room
                // for rounding and filtering but still tells the five colours apart.
                EXPECT_NEAR(probe.seen[i], probe.expected[i], 8) << "channel " << i;
            }
        }
    }

    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::pipeline::Step* probe_step = nullptr;
    std::vector<Probe> probes;
    std::string shot;
    game::bosses::OculMorthStatics statics;
};

TEST_F(OculMorthNodesDrawing, ABeamStraightDownShowsItsHeadAndBodyToTheBottomEdge)
{
    ASSERT_TRUE(statics.animations()->setBeamProperties(renderer, "beam/top", {"beam/body"}, 400, 100, 32, 4, 12, 30,
                                                        20));
    lyr::Ref<game::bosses::OculMorthBeam> beam(new game::bosses::OculMorthBeam());
    beam->setStatics(&statics);
    // The 32 wide body is centred on x 100 and covers 84 to 116, so the probe at 90 hits it and
    // the one at 140 misses. Tiles of 16 go down from 230: the fifteenth spans 6 to -10 and is the
    // one that colours y 3.
    beam->setPivotPoint(Point2D(100, 300));
    scene->add(beam.get());
    shot = "oculmorth_beam";
    // The origin at (100, 270); the head from 270 down to 230, the body tiles from 230 to the bottom edge.
    probes = {{100, 250, Red, "head"},         {100, 200, Green, "first tiles"}, {100, 3, Green, "last tile"},
              {90, 100, Green, "body width"},  {140, 100, Black, "beside the body"},
              {100, 290, Black, "above the origin"}, {300, 250, Black, "away from the beam"}};
    renderer->runOnce();
    expectProbes();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OculMorthNodesDrawing, AStarOfRadius50ShowsItsBallsAndLightnings)
{
    ASSERT_TRUE(statics.animations()->setStarProperties(renderer, "star/eye", "star/lightning", {"star/lightning"},
                                                        300));
    lyr::Ref<game::bosses::OculMorthStar> star(new game::bosses::OculMorthStar());
    scene->add(star.get());
    star->setStatics(&statics);
    star->setPivotPoint(Point2D(400, 300));
    star->setRadius(50);
    star->start();
    std::vector<Probe> expected;
    for (unsigned int i = 0; i < 5; ++i) {
        // The lightnings end at the ball centres, so blue at these points also shows that the
        // balls are drawn over them.
        const Point2D ball = star->centerForPivotBall(i);
        expected.push_back({int(ball.x()), int(ball.y()), Blue, "a ball"});
    }
    // Lightning 0 joins balls 0 and 2: its middle, away from every ball.
    const Point2D a = star->centerForPivotBall(0);
    const Point2D b = star->centerForPivotBall(2);
    expected.push_back({int((a.x() + b.x()) / 2), int((a.y() + b.y()) / 2), White, "a lightning"});
    // Balls 0 and 2 lie at (450, 300) and (360, 329), about 94.6 apart, which makes the lightning
    // 24 wide. Its axis passes about 15 from the centre and its half width is 12, so the centre
    // itself stays black.
    expected.push_back({400, 300, Black, "the centre, inside the pentagram"});
    expected.push_back({400, 400, Black, "outside the star"});
    probes = expected;
    shot = "oculmorth_star";
    renderer->runOnce();
    expectProbes();
}

} // namespace
