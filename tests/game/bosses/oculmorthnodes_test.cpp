// The second boss's laser beam and lightning star nodes in a scene of the renderer, without a window, timed by a
// manual clock.
#include "../actortesting.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthbeam.h"
#include "game/bosses/oculmorthstar.h"
#include "game/bosses/oculmorthstatics.h"

#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using game::bosses::OculMorthBeam;
using game::bosses::OculMorthStar;
using game::bosses::OculMorthStatics;
using lyr::Point2D;

constexpr double pi = 3.141592653589793;

void expectNear(const Point2D& actual, const Point2D& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Rendering places the sprites of the nodes even without a window, so the tests call render()
// directly and read positions and texture rectangles back from the sprites. Time moves only where
// a test advances the clock.
class OculMorthNodesTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        // Goes first, because the renderer used below comes from the base fixture.
        ActorTest::SetUp();
        tree = renderer->tree("");
        // A default tree that the renderer already has is reused; one is created only when there
        // is none.
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        auto* texture = new lyr::Texture();
        // The texture gets its dimensions but no image. 256 leaves room for the rightmost frame,
        // which ends at 160 + 40 + 8 = 208.
        texture->m_width = 256;
        texture->m_height = 256;
        ASSERT_TRUE(tree->root()->addResource("textures/oculmorth_nodes", texture, true));
        // Each frame's texture rectangle sits at its own x, so the frame shown can be told apart.
        addFrame("beam/top", 0, 24, 40);
        for (int i = 0; i < 4; ++i) {
            // Body frame i starts at x 30 + 20 i, so the four are told apart by 30, 50, 70 and 90.
            addFrame("beam/body_" + std::to_string(i), 30 + 20 * i, 20, 16);
        }
        // A frame of height 0, for the case where a tile does not bring the body any closer to the
        // screen edge.
        addFrame("beam/flat", 120, 20, 0);
        addFrame("star/eye", 130, 24, 20);
        for (int i = 0; i < 5; ++i) {
            addFrame("star/lightning_" + std::to_string(i), 160 + 10 * i, 8, 32);
        }
        scene = lyr::Ref<lyr::Scene>(new lyr::Scene());
        renderer->addScene(scene.get());
    }
    void TearDown() override
    {
        // The scene leaves the renderer and loses the fixture's reference while the renderer is
        // still there; the base class is torn down last.
        renderer->removeScene(scene.get());
        scene = nullptr;
        ActorTest::TearDown();
    }
    void addFrame(const std::string& name, double x, double width, double height)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/oculmorth_nodes";
        options->TextureRectangle = lyr::Rect2D(x, 0, x + width, height);
        options->Rectangle = lyr::Rect2D(0, 0, width, height);
        ASSERT_TRUE(tree->root()->addResource(name, options, true));
    }
    // Only the body frames and the cycle time vary between tests. Of the fixed numbers, 12 is the
    // collision width, and the last two are the half axes of the eye ellipse: 30 vertically and 20
    // horizontally. A test may call this again for a beam that already has the statics, and the
    // next render() shows the new settings.
    void setBeam(const lyr::Vector<lyr::String>& body, double animationTime)
    {
        ASSERT_TRUE(statics.animations()->setBeamProperties(renderer, "beam/top", body, animationTime, 100, 20, 4, 12,
                                                            30, 20));
    }
    // The left edge of the texture rectangle, which identifies the frame a sprite shows.
    double textureX(const lyr::Sprite2D* sprite) const { return sprite->textureCoordinates().p0().x(); }

    lyr::resource::Tree* tree = nullptr;
    lyr::Ref<lyr::Scene> scene;
    // Beams and stars keep using this object after setStatics(), so it has to outlive their last
    // use.
    OculMorthStatics statics;
};

TEST_F(OculMorthNodesTest, TheBeamLeavesTheEyeEllipseAndTilesItsBodyToTheEdge)
{
    setBeam({"beam/body_0", "beam/body_1", "beam/body_2", "beam/body_3"}, 400);
    lyr::Ref<OculMorthBeam> beam(new OculMorthBeam());
    beam->setStatics(&statics);
    EXPECT_EQ(beam->width(), 20) << "the first body frame's width";
    scene->addNode(beam.get());
    beam->setPivotPoint(Point2D(100, 300));

    // Angle 0 points down and angles grow counter-clockwise, so pi / 2 points to +x. The origin is
    // where the beam crosses the eye ellipse around the pivot point.
    struct Row
    {
        const char* name;
        double angle;
        Point2D origin;
        Point2D headMiddle;
        Point2D lastTileMiddle;
    };
    // Tiling goes on until a tile ends strictly past the edge. Downwards the last tile spans 6 to
    // -10, with its middle at -2. To the right the fortieth tile ends exactly at 800, which is not
    // yet past it, so one more follows with its middle at 808.
    const Row rows[] = {
        // Straight down: 40 high head from 270 to 230, tiles of 16 to the first one ending below 0.
        {"down", 0, Point2D(100, 270), Point2D(100, 250), Point2D(100, 230 - 8 - 16 * 14)},
        // Along +x: leaves at x 120, head to 160, tiles to the first ending past 800.
        {"right", pi / 2, Point2D(120, 300), Point2D(140, 300), Point2D(160 + 8 + 16 * 40, 300)},
        // Off the screen from its first tile: the head and exactly one tile.
        {"left", -pi / 2, Point2D(80, 300), Point2D(60, 300), Point2D(40 - 8, 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        beam->setPivotPoint(Point2D(100, 300));
        beam->setAngle(row.angle);
        if (std::string(row.name) == "left") {
            // With the pivot at x 60 the origin is 60 - 20 = 40, the head reaches from 40 to 0 and
            // the first tile from 0 to -16. That tile already ends off the screen, so it is also
            // the last.
            beam->setPivotPoint(Point2D(100 - 40, 300)); // the first tile ends at x -16
            expectNear(beam->origin(), Point2D(40, 300));
            beam->render();
            expectNear(beam->head()->middle(), Point2D(20, 300));
            expectNear(beam->body()->middle(), Point2D(-8, 300));
            continue;
        }
        expectNear(beam->origin(), row.origin);
        beam->render();
        expectNear(beam->head()->middle(), row.headMiddle);
        // One body sprite serves for all the tiles, so after render() it stands where the last
        // tile was placed.
        expectNear(beam->body()->middle(), row.lastTileMiddle);
        EXPECT_NEAR(beam->head()->angle(), row.angle, 1e-12);
        EXPECT_NEAR(beam->body()->size().height, 16, 1e-9);
    }
}

TEST_F(OculMorthNodesTest, TheBodyFrameFollowsThePausableTimerAndDegenerateSettingsStayInRange)
{
    setBeam({"beam/body_0", "beam/body_1", "beam/body_2", "beam/body_3"}, 400);
    lyr::Ref<OculMorthBeam> beam(new OculMorthBeam());
    beam->setStatics(&statics);
    scene->addNode(beam.get());
    beam->setPivotPoint(Point2D(100, 300));
    beam->start();
    struct Row
    {
        double advance;
        double frameX;
    };
    // Four frames over 400 ms: 0, half a cycle (frame 2), a whole cycle (frame 0 again).
    for (const Row& row : {Row{0, 30}, Row{200, 70}, Row{200, 30}, Row{100, 50}}) {
        SCOPED_TRACE(row.advance);
        // The advances add up to 0, 200, 400 and 500 ms, at 100 ms a frame. At 500 ms the second
        // cycle is 100 ms old, which gives frame 1 at x 50.
        clock.advance(row.advance);
        beam->render();
        EXPECT_EQ(textureX(beam->body()), row.frameX);
    }
    beam->pause();
    // These 150 ms must not count. After resume() the cycle goes on from 100 to 200 ms and shows
    // frame 2 at x 70; had the pause counted, it would be at 350 ms, on frame 3 at x 90.
    clock.advance(150);
    beam->render();
    EXPECT_EQ(textureX(beam->body()), 50) << "paused: the frame stays";
    beam->resume();
    clock.advance(100);
    beam->render();
    EXPECT_EQ(textureX(beam->body()), 70) << "resumed from where it stopped";

    // No cycle time: frame 0; a frame without height: one tile, and the loop ends.
    for (double time : {0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(time);
        // The timer is well past its start here, so frame 0, which is now beam/body_1 at x 50,
        // comes from the handling of the cycle time and not from an elapsed time of zero. NaN
        // needs its own case because every ordered comparison with it is false.
        setBeam({"beam/body_1", "beam/body_2"}, time);
        beam->render();
        EXPECT_EQ(textureX(beam->body()), 50);
    }
    // A tile of height 0 never moves the end of the body, so tiling until the edge is passed would
    // not finish. The single tile sits right at the end of the head, at y 230.
    setBeam({"beam/flat"}, 400);
    beam->render();
    expectNear(beam->body()->middle(), Point2D(100, 230));
}

TEST_F(OculMorthNodesTest, TheCollisionRectangleRunsFromTheOriginAcrossTheScreen)
{
    lyr::Ref<OculMorthBeam> beam(new OculMorthBeam());
    // Without a statics there is no collision width or ellipse to work from, and the result is an
    // empty rectangle instead of a failure.
    EXPECT_EQ(beam->collisionArea(), lyr::Rect2D(0, 0, 0, 0)) << "before a statics";
    setBeam({"beam/body_0"}, 400);
    beam->setStatics(&statics);
    beam->setPivotPoint(Point2D(100, 300));
    // The second argument is the rectangle handed back when the beam is in no scene, and so has no
    // screen size to reach across.
    lyr::Rect2D untouched(1, 2, 3, 4);
    EXPECT_EQ(beam->boundingAreaWithWidth(10, untouched), lyr::Rect2D(1, 2, 3, 4)) << "not in a scene";
    scene->addNode(beam.get());

    // L = 800, the collision width 12.
    const lyr::Rect2D down = beam->collisionArea();
    // The rectangle is 12 wide around x 100 and 2 L = 1600 long, more than the 1000 of the
    // diagonal of an 800 by 600 screen. The corners start at the far end, and the last two lie at
    // the origin.
    const double xs[] = {94, 106, 106, 94};
    const double ys[] = {270 - 1600, 270 - 1600, 270, 270};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectNear(down[i], Point2D(xs[i], ys[i]), 1e-3);
    }
    beam->setAngle(pi / 2);
    const lyr::Rect2D right = beam->collisionArea();
    // For the turned beam only the extent is checked, not which corner comes first. The start
    // values lie far outside the expected range, so the first corner replaces them.
    double minX = 1e9;
    double maxX = -1e9;
    double minY = 1e9;
    double maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, right[i].x());
        maxX = std::max(maxX, right[i].x());
        minY = std::min(minY, right[i].y());
        maxY = std::max(maxY, right[i].y());
    }
    // Rotated by the angle as a float: the corners within float precision of the exact ones.
    EXPECT_NEAR(minX, 120, 1e-3);
    EXPECT_NEAR(maxX, 120 + 1600, 1e-3);
    EXPECT_NEAR(minY, 294, 1e-3);
    EXPECT_NEAR(maxY, 306, 1e-3);
}

TEST_F(OculMorthNodesTest, TheStarPlacesItsBallsAndStretchesItsLightningsBetweenThem)
{
    ASSERT_TRUE(statics.animations()->setStarProperties(
        renderer, "star/eye", "star/lightning_0",
        {"star/lightning_0", "star/lightning_1", "star/lightning_2", "star/lightning_3", "star/lightning_4"}, 500));
    lyr::Ref<OculMorthStar> star(new OculMorthStar());
    scene->addNode(star.get());
    star->setStatics(&statics);
    // Lightning k on frame floor(5 k / 5) = k.
    for (unsigned int k = 0; k < 5; ++k) {
        // setStatics() alone already spreads the frames over the lightnings; neither start() nor
        // render() has been called yet.
        EXPECT_EQ(textureX(star->lightnings()[k]), 160 + 10 * k);
    }
    EXPECT_EQ(star->pivotBallRadius(), 24) << "the full side of a 24 by 20 ball";

    star->setPivotPoint(Point2D(400, 300));
    struct Row
    {
        double radius;
        bool lightnings;
    };
    // The limit is 12, half of the 24 checked above. A radius just below it hides the lightnings,
    // and exactly 12 shows them, so the comparison includes the limit.
    for (const Row& row : {Row{11.9, false}, Row{12, true}, Row{50, true}}) {
        SCOPED_TRACE(row.radius);
        star->setRadius(row.radius);
        for (lyr::Sprite2D* lightning : star->lightnings()) {
            EXPECT_EQ(lightning->visible(), row.lightnings);
        }
    }
    // Radius 50 at angle 0: ball 0 to the right, ball 1 at 72 degrees counter-clockwise, rounded.
    expectNear(star->centerForPivotBall(0), Point2D(450, 300));
    // Unrounded, ball 1 would be at about (415.45, 347.55); the expected point is (415, 348).
    expectNear(star->centerForPivotBall(1),
               Point2D(std::round(400 + 50 * std::cos(2 * pi / 5)), std::round(300 + 50 * std::sin(2 * pi / 5))));
    // Valid indexes are 0 to 4; one beyond them gives the point (0, 0).
    expectNear(star->centerForPivotBall(7), Point2D(0, 0));
    // Lightning 0 joins balls 0 and 2: its middle halfway, its length their distance, its width scaled.
    const Point2D a = star->centerForPivotBall(0);
    const Point2D b = star->centerForPivotBall(2);
    const lyr::Sprite2D* lightning = star->lightnings()[0];
    expectNear(lightning->middle(), Point2D((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
    // From (450, 300) to (360, 329) the distance is about 94.56. The width keeps the 8 to 32
    // proportion of the frame, 23.64, and is rounded up to 24.
    const double n = std::hypot(b.x() - a.x(), b.y() - a.y());
    EXPECT_NEAR(lightning->size().height, n, 1e-9);
    EXPECT_NEAR(lightning->size().width, std::ceil(n * 8 / 32), 1e-9);
    // Collisions use the same area the sprite is drawn in, so they follow its stretching and
    // turning.
    EXPECT_EQ(star->collisionAreaForLightning(0), lightning->renderableArea());

    // Turning keeps the layout: every ball stays 50 from the centre.
    star->setAngle(0.3);
    for (unsigned int i = 0; i < 5; ++i) {
        const Point2D c = star->centerForPivotBall(i);
        // Rounding moves each coordinate by up to 0.5 and so a ball by at most about 0.71, hence
        // the wide tolerance.
        EXPECT_NEAR(std::hypot(c.x() - 400, c.y() - 300), 50, 1.0);
    }
}

TEST_F(OculMorthNodesTest, TheLightningsCycleAFifthApartAndStopWhilePaused)
{
    ASSERT_TRUE(statics.animations()->setStarProperties(
        renderer, "star/eye", "star/lightning_0",
        {"star/lightning_0", "star/lightning_1", "star/lightning_2", "star/lightning_3", "star/lightning_4"}, 500));
    lyr::Ref<OculMorthStar> star(new OculMorthStar());
    scene->addNode(star.get());
    star->setStatics(&statics);
    star->setRadius(50);
    star->render();
    // Rendering before start() must not move the cycle: lightning 1 is still on its frame 1, at x
    // 170.
    EXPECT_EQ(textureX(star->lightnings()[1]), 170) << "before start the frames stay as set";
    star->start();
    clock.advance(200); // two fifths of the cycle
    star->render();
    for (unsigned int k = 0; k < 5; ++k) {
        // A frame lasts 500 / 5 = 100 ms, so each lightning is two frames on. Lightning 3 wraps
        // around: (3 + 2) % 5 = 0, at x 160.
        EXPECT_EQ(textureX(star->lightnings()[k]), 160 + 10 * ((k + 2) % 5));
    }
    star->pause();
    // Time passed during the pause is left out: lightning 0 stays on frame 2 at x 180, and 100 ms
    // after resume() it reaches frame 3 at x 190.
    clock.advance(100);
    star->render();
    EXPECT_EQ(textureX(star->lightnings()[0]), 180);
    star->resume();
    clock.advance(100);
    star->render();
    EXPECT_EQ(textureX(star->lightnings()[0]), 190);
    // Called while the timer is already running, so it has to reset the elapsed time; otherwise
    // lightning 0 would still be at x 190.
    star->start();
    star->render();
    EXPECT_EQ(textureX(star->lightnings()[0]), 160) << "a new start begins the cycle anew";
}

// A plain test without the fixture: both nodes can be created and asked for their types with no
// renderer, scene or statics.
TEST(OculMorthNodes, BothAreRegisteredSceneNodeTypes)
{
    lyr::Ref<OculMorthBeam> beam(new OculMorthBeam());
    lyr::Ref<OculMorthStar> star(new OculMorthStar());
    EXPECT_EQ(beam->className(), "game::bosses::OculMorthBeam");
    EXPECT_EQ(star->className(), "game::bosses::OculMorthStar");
    for (lyr::SceneNode* node : {static_cast<lyr::SceneNode*>(beam.get()), static_cast<lyr::SceneNode*>(star.get())}) {
        EXPECT_TRUE(node->isInstanceOf("lyr::SceneNode"));
        EXPECT_TRUE(node->isInstanceOf(node->className()));
        // The nodes hold sprites as parts but do not derive from one, so a lookup by the sprite's
        // class name must not match them.
        EXPECT_FALSE(node->isInstanceOf("lyr::Sprite2D"));
    }
    // The name registered for the type has to be the same string that className() returns.
    EXPECT_EQ(lyr::db::TypeName<OculMorthBeam>::name(), "game::bosses::OculMorthBeam");
    EXPECT_EQ(lyr::db::TypeName<OculMorthStar>::baseName(), "game::bosses::OculMorthStar");
    // A pentagram has as many corners as diagonals, so the one count serves for balls and
    // lightnings alike.
    EXPECT_EQ(star->pivotBalls().size(), OculMorthStar::diagonalCount());
    for (const lyr::Sprite2D* ball : star->pivotBalls()) {
        EXPECT_TRUE(ball->visible());
    }
}

} // namespace
