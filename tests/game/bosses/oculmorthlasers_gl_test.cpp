// The second boss's lasers drawn in a window on a Game timed by a manual clock, pixels read back (on the OpenGL 3
// shader path, or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1): the all-eyes beams half-way through a
// period, the third single laser's two beams at the end of its sweep, and the beams' collision rectangles drawn by
// the boss's debug shapes.
#include "game/bosses/bosslist.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthalleyeslaserattack.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthlaserbeams.h"
#include "game/bosses/oculmorthsingleeyelaser.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "imageformats/decoders.h"
#include "os/clock.h"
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

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using game::bosses::OculMorth;
using game::bosses::OculMorthAllEyesLaserAttack;
using game::bosses::OculMorthSingleEyeLaser;
using lyr::Point2D;
using lyr::Rect2D;
using RGB = std::array<int, 3>;

// Colours the probes are compared with. Red and green tell the two kinds of beam tile apart, and
// black is the cleared background.
const RGB Black{0, 0, 0};
const RGB Red{255, 0, 0};
const RGB Green{0, 255, 0};

// 64 x 64: red on the left half, green on the right half.
lyr::Texture* twoColourTexture(lyr::Renderer* renderer)
{
    // Three bytes per pixel with no padding between rows: row 1, column 32 starts at byte (64 +
    // 32) * 3 = 288 and is the second row's first green pixel.
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const RGB& c = column < 32 ? Red : Green;
            for (int i = 0; i < 3; ++i) {
                pixels[size_t((row * 64 + column) * 3 + i)] = static_cast<unsigned char>(c[size_t(i)]);
            }
        }
    }
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's picture. The file is needed only until load() has returned.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zelt_oculmorth_lasers_" + std::to_string(::getpid()) + ".bmp"))
                                 .string();
    EXPECT_TRUE(lyr::imageformats::dumpToBMP(path, 64, 64, 3, pixels.data()));
    auto* texture = new lyr::Texture();
    EXPECT_TRUE(texture->load(lyr::String(path), renderer));
    std::filesystem::remove(path);
    return texture;
}

// Runs a real renderer and Game under a manual clock. A test sets probes, overlay and shot, then
// calls at(), and the drawn frame fills seen and magenta through probe_step, so results have to be
// read before the next at().
class OculMorthLasersDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerTextureResourceTypes();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        lyr::resource::Tree* tree = renderer->tree("");
        tree->root()->addResource("textures/oculmorth_lasers", twoColourTexture(renderer), true);
        // Registers a sprite frame cut from the shared picture: block picks the texels, width and
        // height give the drawn size.
        const auto frame = [tree](const char* name, const Rect2D& block, double width, double height) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "textures/oculmorth_lasers";
            options->TextureRectangle = block;
            options->Rectangle = Rect2D(0, 0, width, height);
            tree->root()->addResource(name, options, true);
        };
        // Columns 4 to 28 lie in the red half and 36 to 60 in the green half. Staying 4 texels
        // clear of the border at column 32 keeps texture filtering from mixing the colours, so a
        // probe can tell the beam's top tile from its body tiles.
        frame("beam/top", Rect2D(4, 4, 28, 28), 12, 20);
        frame("beam/body", Rect2D(36, 4, 60, 28), 12, 16);
        scene = new lyr::Scene();
        // The fixture holds its own reference to the scene until TearDown, which releases it after
        // the renderer has been cleared.
        scene->addRef();
        renderer->add(scene);

        game::bosses::OculMorthStatics* s = process->bossStatics()->oculMorthStatics();
        for (const Point2D& at : eyes) {
            // The eyes and circles only place the beams: not drawn.
            for (auto* list : {&s->mutableEyes(), &s->mutableMagicCircles()}) {
                // Both sprites are 40 by 40 and centred on the eye's point, so their middle is
                // that point exactly.
                auto* sprite = new lyr::Sprite2D();
                sprite->addRef();
                sprite->setArea(Rect2D(at.x() - 20, at.y() - 20, at.x() + 20, at.y() + 20));
                sprite->setVisible(false);
                scene->add(sprite);
                list->push_back(sprite);
            }
        }
        // The collision rectangles (30 wide) lie outside the drawn beams (12 wide), over the background.
        ASSERT_TRUE(s->animations()->setBeamProperties(renderer, "beam/top", {"beam/body"}, 400, 1000, 12, 2, 30, 0,
                                                       0));
        charge = lyr::Ref<lyr::animations::Rotate>(new lyr::animations::Rotate());
        charge->setTime(300);
        s->animations()->setMagicCircleChargeAnimation(charge.get(), s->magicCircles());
        *s->allEyesLaserAttackOptions() = {500, 4000, 2, 0.6, "orb", 100, 3};
        *s->singleEyeLaserOptions() = {2000, 100};

        boss = new OculMorth();
        boss->setGameplayProcess(process);
        boss->setLife(5);
        boss->setMaxLife(5);
        boss->setStatics(s);
        process->bossList()->addBoss(boss);
        all = new OculMorthAllEyesLaserAttack();
        single = new OculMorthSingleEyeLaser("laser_3", OculMorthSingleEyeLaser::BothToMiddle);
        for (game::bosses::OculMorthAction* action : {static_cast<game::bosses::OculMorthAction*>(all),
                                                      static_cast<game::bosses::OculMorthAction*>(single)}) {
            action->setProcess(process);
            boss->addAction(action);
        }
        // Far longer than the clock runs in a test. The tests start their action themselves with
        // forceExecuteAction.
        boss->setExecutionDelay(100000);

        // After the scenes are drawn: the boss's debug shapes when the overlay is on, then the read-back.
        probe_step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] {
            if (overlay) {
                process->bossList()->renderDebugShapes();
            }
            readProbes();
        }));
        probe_step->mark("test::oculmorth lasers probes");
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::MouseCursor::renderCursorIfNeedTo",
                                         probe_step);
    }
    void TearDown() override
    {
        // SetUp may have stopped at the beam properties assertion, and TearDown still runs then.
        // The step is therefore looked up by its mark before it is removed.
        if (renderer->pipeline()->contains("test::oculmorth lasers probes")) {
            renderer->pipeline()->removeFromPipeline(probe_step, true);
        }
        // The bosses go first because each points into the statics, and the statics go before the
        // game whose process hands them out.
        process->bossList()->clear();
        process->bossStatics()->reset();
        game.reset();
        renderer->clear();
        renderer->runOnce();
        scene->delRef();
        renderer->deinitRendererAfterLoop();
        // setCurrent returns the clock it replaces, so the manual clock is out of use while the
        // renderer resets and is put back for scoped_clock to end with.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
    }
    // Called by probe_step inside every drawn frame. It samples the pixel at each probe, counts
    // the magenta pixels of the whole window and saves the picture if one was asked for.
    void readProbes()
    {
        glFinish();
        seen.clear();
        for (const Point2D& probe : probes) {
            unsigned char rgba[4] = {};
            // Probes go to OpenGL unconverted: window coordinates start at the bottom left, as the
            // scene's do here, with one scene unit to a pixel.
            glReadPixels(int(probe.x()), int(probe.y()), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            seen.push_back({rgba[0], rgba[1], rgba[2]});
        }
        magenta = 0;
        std::vector<unsigned char> pixels(800 * 600 * 3);
        // Rows are written without padding, which is what the width * height * 3 buffer and the
        // stride of three below rely on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        // The outlines are smoothed: magenta over the black background, at any strength.
        for (size_t i = 0; i < pixels.size(); i += 3) {
            // An outline at half strength, about (128, 0, 128), counts. A red tile fails the blue
            // test and a green tile fails the red one, so the beams themselves add nothing.
            magenta += pixels[i] > 60 && pixels[i + 2] > 60 && pixels[i + 1] < 40 ? 1 : 0;
        }
        // ZELT_TEST_SCREENSHOTS names a folder that receives the picture of each probed frame.
        if (const char* folder = std::getenv("ZELT_TEST_SCREENSHOTS"); folder != nullptr && !shot.empty()) {
            lyr::imageformats::dumpToBMP(std::string(folder) + "/" + shot + ".bmp", 800, 600, 3, pixels.data());
        }
        // Cleared so that each name set by a test saves one frame only.
        shot.clear();
    }
    /// One drawn frame at the time (ms from the start of the action): the action's step, then the picture.
    void at(game::bosses::OculMorthAction* action, double time)
    {
        // Times count from the action's start and the clock gets only the difference: going from
        // fire + 2000 to fire + 2020 advances it by 20.
        clock.advance(time - now);
        now = time;
        action->process();
        renderer->runOnce();
    }
    void expectProbes(const std::vector<RGB>& expected, const char* what)
    {
        // A failed ASSERT leaves only this helper, but it does so before the loop could index past
        // the shorter list.
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(std::string(what) + " at " + std::to_string(int(probes[i].x())) + "," +
                         std::to_string(int(probes[i].y())));
            for (size_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(seen[i][c], expected[i][c], 8) << "channel " << c;
            }
        }
    }

    // Listed in the order of the boss's eyes and beams. The first is the top eye, which the single
    // lasers fire from.
    const std::vector<Point2D> eyes = {{400, 520}, {280, 460}, {300, 320}, {520, 460}, {500, 320}};
    // Declared before scoped_clock, which points to it, so it is built earlier and destroyed
    // later.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped_clock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::pipeline::Step* probe_step = nullptr;
    lyr::Ref<lyr::animations::Rotate> charge;
    OculMorth* boss = nullptr;
    OculMorthAllEyesLaserAttack* all = nullptr;
    OculMorthSingleEyeLaser* single = nullptr;
    bool overlay = false;
    double now = 0;
    std::vector<Point2D> probes;
    std::vector<RGB> seen;
    int magenta = 0;
    std::string shot;
};

TEST_F(OculMorthLasersDrawing, FiveBeamsHalfWayThroughAPeriodWithTheirCollisionRectangles)
{
    overlay = true;
    boss->forceExecuteAction("all_eyes_laser_attack");
    at(all, 0);
    EXPECT_EQ(magenta, 0) << "no rectangles while the circles charge";
    double t = 0;
    // The 300 ms charge and the 1000 ms power-up bring phase 2 soon after 1300 ms. The 5000 ms
    // limit turns an attack that hangs into a failed assertion instead of an endless loop.
    while (all->phase() != 2 && t < 5000) {
        t += 10;
        at(all, t);
    }
    ASSERT_EQ(all->phase(), 2u);
    const double fire = now;
    at(all, fire + 1000);
    EXPECT_GT(magenta, 0) << "the rectangles while the beams fire";
    // Half-way through the period every beam points straight down from its eye: body tiles below each eye.
    probes = {};
    std::vector<RGB> expected;
    for (const Point2D& eye : eyes) {
        // At y = 150 all five beams are present, as the lowest eyes are at 320. Their x values are
        // at least 20 apart, so beams 12 wide do not overlap.
        probes.push_back(Point2D(eye.x(), 150));
        expected.push_back(Green);
    }
    // Ten pixels below the top eye at 520 lies inside the 20 pixel tall top tile, hence red.
    probes.push_back(Point2D(400, 510));
    expected.push_back(Red);
    // The gaps at x 340 and 460 are 40 pixels from the nearest beam, at 300 and 500, well outside
    // its half width of 6.
    probes.push_back(Point2D(340, 150));
    expected.push_back(Black);
    probes.push_back(Point2D(460, 150));
    expected.push_back(Black);
    shot = "oculmorth_all_eyes_half_period";
    // Without the overlay no outline can tint a probed pixel, and the zero count below shows that
    // the beams' own colours are not taken for magenta.
    overlay = false;
    at(all, fire + 2000);
    expectProbes(expected, "beam");
    EXPECT_EQ(magenta, 0);

    // The collision rectangles: 10 wide about each beam.
    overlay = true;
    probes = {};
    shot = "oculmorth_all_eyes_half_period_overlay";
    at(all, fire + 2020);
    // Five beams with two edges of at least 300 pixels each give 3000. The shortest beams start
    // 320 above the floor.
    EXPECT_GT(magenta, 5 * 2 * 300) << "two long edges per beam";

    at(all, fire + 8000);
    ASSERT_EQ(all->phase(), 3u);
    at(all, fire + 8001);
    EXPECT_EQ(magenta, 0) << "none while the bullets wait";
}

TEST_F(OculMorthLasersDrawing, TheThirdSingleLaserEndsAimedAtEitherSideOfTheMiddle)
{
    boss->forceExecuteAction("laser_3");
    double t = 0;
    at(single, 0);
    while (single->phase() != 1 && t < 5000) {
        t += 10;
        at(single, t);
    }
    ASSERT_EQ(single->phase(), 1u);
    const double sweep = now;
    // Near the end of the sweep the beams run from the top eye (400, 520) almost towards (350, 0) and (450, 0).
    const double p = 1960.0 / 2000.0;
    const Point2D eye(400, 520);
    const double y = 100;
    std::vector<double> xs;
    for (const auto& [a, b] : {std::pair<double, double>(0, 350), std::pair<double, double>(800, 450)}) {
        // The sweep is linear in the angle, measured from straight down. For the left beam it runs
        // from about -0.656 to -0.096 rad, so at 0.98 it is -0.107 and x = 400 - 0.1075 * 420,
        // about 354.9.
        const double angle = game::bosses::floorAngle(eye, a) +
                             (game::bosses::floorAngle(eye, b) - game::bosses::floorAngle(eye, a)) * p;
        xs.push_back(eye.x() + std::tan(angle) * (eye.y() - y));
    }
    // A check on the computed probe itself: the line to (350, 0) passes y = 100 at about 359.6,
    // which is within 10 of 354.9.
    EXPECT_NEAR(xs[0], 400 + (350 - 400) * (520 - y) / 520, 10);
    // Both beams should be hit, with background between them at 400 and 20 pixels outside each.
    // That rules out one wide beam as well as wrongly aimed ones.
    probes = {Point2D(xs[0], y), Point2D(xs[1], y), Point2D(400, y), Point2D(xs[0] - 20, y), Point2D(xs[1] + 20, y)};
    shot = "oculmorth_single_laser_3";
    at(single, sweep + 1960);
    expectProbes({Green, Green, Black, Black, Black}, "beam");

    overlay = true;
    probes = {};
    shot = "oculmorth_single_laser_3_overlay";
    at(single, sweep + 1980);
    EXPECT_GT(magenta, 2 * 2 * 300);
    // The action is stepped before the picture is drawn, so the frame at exactly 2000 ms already
    // has no beams and no rectangles.
    at(single, sweep + 2000);
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(magenta, 0);
    EXPECT_EQ(scene->findLayer(single->beam(0)), -1);
}

} // namespace
