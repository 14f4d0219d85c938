// The second boss's star attack drawn in a window on a fixture boss: the star spinning with its lightnings, then
// falling, pixels read back; the debug overlay's balls and lightnings in (0, 255, 255) during the fall only.
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstar.h"
#include "game/bosses/oculmorthstarattack.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"
#include "tests/game/gametesting.h"

#include "gl/camera.h"
#include "gl/fpsinterpolation.h"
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
#include "../quadranttexture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>


namespace
{

// Renders a star attack in a real 800 by 600 window and checks the picture at points computed from
// the star's own geometry. The fixture builds a boss of hidden sprites, so what is seen comes from
// the star, and puts a step at the pipeline's end that copies the finished picture into memory. A
// frame moves the manual clock, then processes the attack, then runs the renderer, and the probes
// afterwards read that copy. The tag type here names a private flag of the gameplay process, which
// the setup needs to mark the battle as started.
struct BattleStarted
{
    using type = bool GameplayProcess::*;
};

} // namespace

// An explicit instantiation may name a private member, which ordinary code may not. This hands the
// member's address to Exposed, through which the setup reaches the flag.
template struct gametesting::Expose<BattleStarted, &GameplayProcess::m_battle_started>;

namespace
{

using game::bosses::OculMorthStarAttack;
using lyr::Point2D;
using lyr::Rect2D;
using RGB = std::array<int, 3>;

const RGB Black{0, 0, 0};
const RGB Blue{0, 0, 255};
const RGB White{255, 255, 255};
const RGB Cyan{0, 255, 255};


/// A frame-rate counter that always reports 50 frames a second: the fall moves 60 px a frame.
class FixedFPS : public lyr::FPSInterpolation
{
public:
    double fps() override { return 50.0; }
};

// A point in window pixels, with y counted upwards from the bottom as glReadPixels does, and the
// colour expected there. The star's coordinates are used as pixels directly.
struct Probe
{
    int x, y;
    RGB expected;
    const char* what;
};

class OculMorthStarDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerTextureResourceTypes();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        renderer->setFPSInterpolation(new FixedFPS());
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        lyr::resource::Tree* tree = renderer->tree("");
        ASSERT_NE(tree, nullptr);
        tree->root()->addResource("star_test/quadrants", gametesting::quadrantTexture(renderer), true);
        // Registers a sprite description that cuts the given block out of the quadrant texture and
        // draws it at the given size.
        const auto frame = [tree](const char* name, const Rect2D& block, double width, double height) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "star_test/quadrants";
            options->TextureRectangle = block;
            options->Rectangle = Rect2D(0, 0, width, height);
            tree->root()->addResource(name, options, true);
        };
        // This block comes out blue and the one for the lightnings white, which is how the probes
        // tell a ball from a lightning.
        frame("star_test/eye", Rect2D(4, 36, 28, 60), 24, 24);
        frame("star_test/lightning", Rect2D(36, 36, 60, 60), 8, 32);
        scene = new lyr::Scene();
        scene->setCamera(new lyr::OrthographicCamera());
        renderer->add(scene);

        // The boss's pieces: a hidden middle at (400, 400) and five hidden eyes, all in the scene.
        game::bosses::OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
        const auto sprite = [this](const Point2D& at) {
            auto* made = new lyr::Sprite2D();
            made->setArea(Rect2D(at.x() - 20, at.y() - 20, at.x() + 20, at.y() + 20));
            // Hidden, since a visible middle piece at (400, 400) would cover the centre that must
            // read black.
            made->setVisible(false);
            scene->addNode(made);
            return made;
        };
        statics->setMainSprite(sprite(Point2D(400, 400)));
        for (int i = 0; i < 5; ++i) {
            lyr::Sprite2D* eye = sprite(Point2D(300 + 50 * i, 500));
            // An extra reference for the statics' list, beside the scene's hold on the sprite.
            eye->addRef();
            statics->mutableEyes().push_back(eye);
        }
        // Asserted because the star has no pictures to draw without these resources.
        ASSERT_TRUE(statics->animations()->setStarProperties(renderer, "star_test/eye", "star_test/lightning",
                                                             {"star_test/lightning"}, 300));
        game::bosses::OculMorthStarAttackOptions options;
        options.growTime = 500;
        options.radius = 60;
        // One turn in 1000 ms, so a quarter of the time is a quarter of the turn.
        options.spinTime = 1000;
        options.turnCount = 1;
        // Longer than all the time the test lets pass, so no bullet comes due and gets into the
        // picture.
        options.bulletInterval = 10000;
        options.velocity = Point2D(60, 3000);
        // Slot 0, the same number the attack is constructed with below.
        statics->setStarAttackOptions(0, options);

        player = new lyr::Sprite2D();
        // Centred at (100, 50), to the left of the star and below it, so the drift during the fall
        // must lower the star's x.
        player->setArea(Rect2D(90, 30, 110, 70));
        player->setVisible(false);
        scene->addNode(player);
        game->player()->init(player, false);
        process->*gametesting::Exposed<BattleStarted>::member = true;

        boss = lyr::Ref<game::bosses::OculMorth>(new game::bosses::OculMorth());
        boss->setGameplayProcess(process);
        boss->setStatics(statics);
        // The boss receives the action; this raw pointer is kept for driving and questioning it.
        attack = new OculMorthStarAttack("star_attack_1", 0);
        boss->addAction(attack);
        attack->setProcess(process);

        probeStep = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readBack(); }));
        probeStep->mark("test::star probes");
        // At the end of the pipeline, so the read comes after the scene has been drawn in the same
        // frame.
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_End, probeStep);
    }
    void TearDown() override
    {
        // The boss and the player's sprite are let go before the game, and the game before the
        // renderer it was built on.
        boss = nullptr;
        game->player()->init(nullptr, false);
        game.reset();
        renderer->deinitRendererAfterLoop();
        // The renderer's new frame counter reads the default clock, not this test's, which ends with the test.
        lyr::os::ScopedClock defaultClock(nullptr);
        renderer->reset();
    }

    // Draws the overlay over the finished scene if asked to, waits for the drawing to end and
    // copies the window. The attack itself decides whether there is an overlay to draw, so during
    // the spin the call leaves no cyan.
    void readBack()
    {
        if (overlay) {
            attack->renderDebugShapes();
        }
        glFinish();
        pixels.assign(800 * 600 * 4, 0);
        // No padding between rows, which the index arithmetic in pixel relies on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // ZELT_TEST_SCREENSHOTS names a folder that receives the picture of each probed frame.
        if (const char* folder = std::getenv("ZELT_TEST_SCREENSHOTS"); folder != nullptr && !shot.empty()) {
            std::vector<unsigned char> rgb(800 * 600 * 3);
            for (size_t i = 0; i < 800 * 600; ++i) {
                for (size_t c = 0; c < 3; ++c) {
                    // Drops the fourth byte of each pixel, as the picture is written with three
                    // channels.
                    rgb[i * 3 + c] = pixels[i * 4 + c];
                }
            }
            lyr::imageformats::dumpToBMP(std::string(folder) + "/" + shot + ".bmp", 800, 600, 3, rgb.data());
        }
        // Cleared whether or not a picture was written, so a name serves a single frame.
        shot.clear();
    }
    RGB pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= 800 || y >= 600 || pixels.empty()) {
            return RGB{-1, -1, -1};
        }
        // Four bytes a pixel, rows from the bottom: (700, 100) starts at (100 * 800 + 700) * 4 =
        // 322800.
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * 800 + static_cast<size_t>(x)) * 4];
        return RGB{p[0], p[1], p[2]};
    }
    void expect(const std::vector<Probe>& probes) const
    {
        for (const Probe& probe : probes) {
            SCOPED_TRACE(std::string(probe.what) + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y));
            const RGB seen = pixel(probe.x, probe.y);
            for (size_t i = 0; i < 3; ++i) {
                // A channel may differ by 8 of 255, which leaves room for blending and rounding.
                EXPECT_NEAR(seen[i], probe.expected[i], 8) << "channel " << i;
            }
        }
    }
    /// Whether a pixel within one of the point shows the overlay's cyan (smoothed lines spread over two rows).
    bool cyanNear(const Point2D& at) const
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const RGB seen = pixel(int(at.x()) + dx, int(at.y()) + dy);
                // Accepts a faded line: (0, 127, 127) counts as cyan. The balls' blue fails for
                // want of green, and the lightnings' white for its red.
                if (seen[0] < 40 && seen[1] > 80 && seen[2] > 80) {
                    return true;
                }
            }
        }
        return false;
    }
    /// One frame: the attack's step, then the picture.
    void frame(double ms)
    {
        clock.advance(ms);
        attack->process();
        renderer->runOnce();
    }
    /// The balls in blue, a lightning's middle in white, the centre and the far side black.
    std::vector<Probe> starProbes() const
    {
        const game::bosses::OculMorthStar* star = attack->star();
        std::vector<Probe> probes;
        for (unsigned int i = 0; i < 5; ++i) {
            const Point2D ball = star->centerForPivotBall(i);
            probes.push_back({int(ball.x()), int(ball.y()), Blue, "a ball"});
        }
        const Point2D a = star->centerForPivotBall(0);
        const Point2D b = star->centerForPivotBall(2);
        // Ball 0 is joined to ball 2, not to its neighbour, so the lightning's middle lies halfway
        // between these two.
        probes.push_back({int((a.x() + b.x()) / 2), int((a.y() + b.y()) / 2), White, "a lightning"});
        const Point2D centre = star->pivotPoint();
        // The lightnings pass beside the centre. For five balls spread evenly at radius 60 their
        // middles lie about 18.5 from it, more than half of their width of 8.
        probes.push_back({int(centre.x()), int(centre.y()), Black, "the centre"});
        probes.push_back({700, 100, Black, "away from the star"});
        return probes;
    }

    lyr::os::ManualClock clock;
    // Declared after the clock it points to, so it is destroyed first and the clock outlives its
    // use.
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::Sprite2D* player = nullptr;
    lyr::Ref<game::bosses::OculMorth> boss;
    OculMorthStarAttack* attack = nullptr;
    lyr::pipeline::Step* probeStep = nullptr;
    // The last picture read, in RGBA; empty until a frame has run, which pixel checks for.
    std::vector<unsigned char> pixels;
    bool overlay = false;
    std::string shot;
};

TEST_F(OculMorthStarDrawing, TheStarSpinsWithItsLightningsThenFallsWithItsOverlay)
{
    // Enters the attack in the middle of its spin, 250 ms into 1000, so the growing phase need not
    // be played through.
    attack->load(boss.get(), picojson::parse_string("{\"current_state\": 2, \"time\": 250}"), lyr::Size2D(800, 600),
                 nullptr);
    attack->startExecuting();
    overlay = true;
    shot = "oculmorth_star_spin";
    // No time passes, so the picture shows exactly the loaded moment: pi/2 plus a quarter of 2 pi
    // is pi.
    frame(0);
    ASSERT_EQ(attack->phase(), OculMorthStarAttack::Spin);
    EXPECT_EQ(attack->star()->pivotPoint(), Point2D(400, 400));
    // A quarter of the turn: the star at pi from pi/2.
    EXPECT_NEAR(attack->star()->angle(), M_PI, 1e-9);
    expect(starProbes());
    const Point2D ball0 = attack->star()->centerForPivotBall(0);
    // Also used for the falling star below, to find the rightmost point of a ball's circle.
    const double side = attack->star()->pivotBallRadius();
    // The overlay is requested in this frame, so the missing cyan is the attack's own doing.
    EXPECT_FALSE(cyanNear(Point2D(ball0.x() + side, ball0.y()))) << "no overlay while spinning";

    // 250 and 800 make 1050 ms, past the 1000 of the spin, so the attack goes over to the fall.
    frame(800);
    ASSERT_EQ(attack->phase(), OculMorthStarAttack::Fall);
    // The star alone (the overlay's lines cross the balls' middles), then with the overlay.
    overlay = false;
    frame(17);
    ASSERT_EQ(attack->phase(), OculMorthStarAttack::Fall);
    EXPECT_LT(attack->star()->pivotPoint().y(), 400) << "falling";
    EXPECT_LT(attack->star()->pivotPoint().x(), 400) << "drifting towards the player";
    expect(starProbes());
    overlay = true;
    shot = "oculmorth_star_fall";
    frame(17);
    for (unsigned int i = 0; i < 5; ++i) {
        const Point2D ball = attack->star()->centerForPivotBall(i);
        // Tests the rim and not the middle: a point one radius to the right of the ball's centre
        // lies on its circle.
        EXPECT_TRUE(cyanNear(Point2D(ball.x() + side, ball.y()))) << "ball " << i << "'s circle";
    }
    const lyr::Rect2D lightning = attack->star()->collisionAreaForLightning(0);
    EXPECT_TRUE(cyanNear(lightning[0])) << "lightning 0's rectangle corner";
}

} // namespace
