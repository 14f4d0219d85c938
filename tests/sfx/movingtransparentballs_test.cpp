// The moving transparent balls: their frame caches and look-up, the projection and size by depth, building and
// starting the balls, and their trajectories and spawning on a manual clock with the engine seeded alike.
#include "sfx/movingtransparentballs.h"

#include "core/refcountable.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "sfx/uniformdraws.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{

using Balls = sfx::MovingTransparentBalls;

// Rectangles of 48 x 48 side by side, so the index tells which frame a look-up returned:
// frameRect(2) spans x from 96 to 144.
lyr::Rect2D frameRect(double i)
{
    return lyr::Rect2D(i * 48, 0, i * 48 + 48, 48);
}

// Looks at the four corners, so one NaN or infinity in place, size or angle shows up here.
bool finite(const lyr::Rect2D& r)
{
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(r[i].x()) || !std::isfinite(r[i].y())) {
            return false;
        }
    }
    return true;
}

class BallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer.settings()->setScreenWidth(800);
        renderer.settings()->setScreenHeight(600);
        balls = lyr::makeRef<Balls>();
    }

    /// Sprite options of the size under the path, in the default tree or the given one.
    lyr::Sprite2D::Options* addFrame(const std::string& path, const lyr::Rect2D& coordinates,
                                     const lyr::Rect2D& area = lyr::Rect2D(0, 0, 48, 48),
                                     lyr::resource::Tree* tree = nullptr)
    {
        // The two rectangles serve different ends: TextureRectangle is what the look-up returns,
        // Rectangle gives the basic size of a ball.
        auto* options = new lyr::Sprite2D::Options();
        options->TextureRectangle = coordinates;
        options->Rectangle = area;
        (tree ? tree : renderer.tree(""))->root()->addResource(path, options, true);
        return options;
    }
    /// The level's values at 800 x 600, 1 s of rest.
    void configureAsContent(Balls& b)
    {
        // With these values the horizon at 440 lies 300 below the centre at 140, and the depth
        // also ends at 300, so one unit of z is one pixel of height. That keeps the numbers in the
        // tests easy to follow.
        b.setPivotPoints({60, 140}, {400, 140}, {560, 300}, 440);
        b.setCenterMaxValues(400, 300, 300);
        b.setGateLimit(80, 0, 40);
        // In order: shortest and longest flight in seconds, shortest and longest wobble period in
        // seconds, most wobbles, number of balls, most polygon sides.
        b.initMovementProperties(&renderer, 6, 12, 1.5, 4, 2, 6, 6);
        b.setSpawnLimits(3, 1);
    }
    /// Frames of 16 ms until the predicate fails or the time is over; returns the frames run.
    template <typename F>
    int frames(double milliseconds, F check)
    {
        int n = 0;
        // The clock moves before process runs, so the first frame already sees 16 ms. The
        // predicate is asked after each frame and ends the run at the first failure, leaving the
        // balls in that state for the checks that follow. 5000 ms make 313 frames.
        for (double t = 0; t < milliseconds; t += 16) {
            clock.advance(16);
            balls->process();
            ++n;
            if (!check()) {
                break;
            }
        }
        return n;
    }
    int visible() const
    {
        return static_cast<int>(std::count_if(balls->sprites().begin(), balls->sprites().end(),
                                              [](const lyr::Sprite2D* s) { return s->visible(); }));
    }

    // Members are destroyed from the last to the first: the balls go before the renderer that
    // holds their frames, and the scoped clock before the clock it points to.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::Ref<Balls> balls;
};

TEST_F(BallsTest, ParseDoubleFromReadsSignsDotsAndDigits)
{
    struct Case
    {
        const char* text;
        unsigned int position;
        double expected;
    };
    // Reading starts at the given position and ends at the first character that doesn't fit: 'y'
    // ends -1.5, and the second dot ends 12.5. A position past the end, a letter, a lone sign or a
    // lone dot gives 0. Position 5 of x150y350z150 is the first digit after 'y'.
    const Case cases[] = {
        {"x-1.5y", 1, -1.5}, {"x12.5.3", 1, 12.5}, {"x", 1, 0},      {"abc", 9, 0},
        {"x150y350z150", 5, 350}, {"x-", 1, 0},  {"x.", 1, 0},      {"x99999999999999999999999", 1, 1e23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // DOUBLE_EQ allows four units in the last place, which leaves room for rounding in the 23
        // digit case.
        EXPECT_DOUBLE_EQ(Balls::parseDoubleFrom(c.text, c.position), c.expected);
    }
}

TEST_F(BallsTest, CachesStoreFramesUnderTheirBucketsAndLookUpsClampToTheRanges)
{
    // Built at y / 200 and ceil(z / 100), read at y / 100 and trunc(z / 100).
    addFrame("balls/x150y350z150", frameRect(1), lyr::Rect2D(0, 0, 40, 30));
    balls->buildCoordinateCaches(&renderer, "balls");
    // The cache is nested x, y, z. The name gives x 150 / 100 = 1, y 350 / 200 = 1 and z 150 / 100
    // rounded up = 2. The y ranges are kept per x bucket and the z ranges per x and y bucket.
    ASSERT_TRUE(balls->frameCache()[1][1].contains(2));
    EXPECT_EQ(balls->frameCache()[1][1][2], frameRect(1));
    EXPECT_EQ(balls->yRanges()[1], (Balls::Range{1, 1}));
    EXPECT_EQ(balls->zRanges()[1][1], (Balls::Range{2, 2}));
    EXPECT_EQ(balls->smallestXBucket(), 1);
    EXPECT_EQ(balls->largestXBucket(), 1);
    EXPECT_EQ(balls->fetchBasicSize(), lyr::Size2D(40, 30));
    // Reading divides differently from building: y 350 / 100 = 3 is pulled back to 1, and z 150 /
    // 100 = 1 is raised to 2. The frame is found by the clamping, not by equal buckets.
    EXPECT_EQ(balls->fetchTexCoords(150, 350, 150), frameRect(1));
    // Far outside on each axis: x is raised to 1, y raised to 1 and z lowered to 2, which is again
    // the one frame there is.
    EXPECT_EQ(balls->fetchTexCoords(-50, -9999, 1e9), frameRect(1));

    // Built once: another folder changes nothing.
    addFrame("other/x0y0z0", frameRect(2));
    balls->buildCoordinateCaches(&renderer, "other");
    // The x0 frame of the other folder would have added an x bucket 0.
    EXPECT_EQ(balls->frameCache().size(), 1u);
    EXPECT_EQ(balls->fetchBasicSize(), lyr::Size2D(40, 30));
}

TEST_F(BallsTest, LookUpOfANegativeXUsesBucketZeroOrTheSmallestAndNeverPassesTheLargest)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> frames;
        double x;
        int expectedBucket;
    };
    // A negative x of -50 / 100 truncates to 0, which stays 0 where that bucket exists and rises
    // to 2 where 2 is the smallest. 120 gives 1 and rises to 2; 990 gives 9 and falls to 3. 1e300
    // must be bounded before it becomes an int, since that conversion is undefined outside the
    // range of int.
    const Case cases[] = {
        {"smallest 0, x -50", {"x0y0z0", "x100y0z0", "x200y0z0"}, -50, 0},
        {"smallest 2, x -50", {"x200y0z0", "x300y0z0"}, -50, 2},
        {"smallest 2, x 120", {"x200y0z0", "x300y0z0"}, 120, 2},
        {"largest 3, x 990", {"x200y0z0", "x300y0z0"}, 990, 3},
        {"largest 3, x 1e300", {"x200y0z0", "x300y0z0"}, 1e300, 3},
        // Without 'z' the frame sits at z bucket 0.
        {"no z", {"x100y0"}, 100, 1},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "balls" + std::to_string(folder++);
        // The caches are built once per object, so each case needs a new one. The folder is new
        // too, because the renderer's tree keeps the frames of earlier cases.
        balls = lyr::makeRef<Balls>();
        for (const char* frame : c.frames) {
            // The rectangle comes from the frame's own x, so the x300 frame holds frameRect(3) and
            // the expected bucket can be compared as a rectangle.
            const int bucket = static_cast<int>(Balls::parseDoubleFrom(frame, 1) / 100);
            addFrame(name + "/" + frame, frameRect(bucket));
        }
        balls->buildCoordinateCaches(&renderer, name);
        EXPECT_EQ(balls->fetchTexCoords(c.x, 0, 0), frameRect(c.expectedBucket));
        EXPECT_TRUE(balls->frameCache()[c.expectedBucket][0].contains(0));
    }
}

TEST_F(BallsTest, TheLaterOfTwoFramesWithOneBucketWinsAndSubtreesAreSearched)
{
    // Both fall in (0, 0, 1); the folder's list decides.
    addFrame("balls/x10y10z10", frameRect(1));
    addFrame("balls/x20y20z20", frameRect(2));
    // Only frames: other classes and subfolders count for nothing.
    renderer.tree("")->root()->addResource("balls/x300y0z0", new lyr::Texture(), true);
    addFrame("balls/deeper/x400y0z0", frameRect(4));
    const lyr::resource::Folder* folder = renderer.tree("")->root()->folder("balls");
    ASSERT_NE(folder, nullptr);
    lyr::Rect2D later;
    // The folder's order is not assumed. The loop walks the list as it stands and remembers
    // whichever of the two names comes last, since a later frame overwrites an earlier one in the
    // same bucket.
    for (auto it = folder->resourceListBegin(); it != folder->resourceListEnd(); ++it) {
        if (it->first == "x10y10z10" || it->first == "x20y20z20") {
            later = it->first == "x10y10z10" ? frameRect(1) : frameRect(2);
        }
    }
    balls->buildCoordinateCaches(&renderer, "balls");
    // A counted texture or subfolder frame would have added x bucket 3 or 4.
    EXPECT_EQ(balls->frameCache().size(), 1u);
    EXPECT_EQ(balls->fetchTexCoords(0, 0, 0), later);

    // A folder only a subtree holds.
    lyr::Ref<lyr::resource::Tree> subtree = lyr::makeRef<lyr::resource::Tree>();
    addFrame("subballs/x100y0z0", frameRect(3), lyr::Rect2D(0, 0, 48, 48), subtree.get());
    renderer.tree("")->addSubtree(subtree.get());
    // A new object, because the first one has built its caches and would ignore another folder.
    lyr::Ref<Balls> other = lyr::makeRef<Balls>();
    other->buildCoordinateCaches(&renderer, "subballs");
    EXPECT_EQ(other->fetchTexCoords(100, 0, 0), frameRect(3));
}

TEST_F(BallsTest, ABuildThatFoundNoFramesLetsALaterOneBuild)
{
    // No folder: empty caches, and the balls take the zero rectangle.
    balls->buildCoordinateCaches(&renderer, "balls");
    EXPECT_TRUE(balls->frameCache().empty());
    // With no frame the smallest bucket lies above the largest, so there is no range to clamp to.
    // The look-up has to answer with the zero rectangle before it uses these values.
    EXPECT_EQ(balls->smallestXBucket(), INT_MAX);
    EXPECT_EQ(balls->largestXBucket(), INT_MIN);
    EXPECT_EQ(balls->fetchTexCoords(0, 0, 0), lyr::Rect2D());
    // Two balls are built without any frame, to show that set-up gets by with empty caches.
    balls->initMovementProperties(&renderer, 1, 1, 1, 1, 0, 2, 0);
    for (const lyr::Sprite2D* sprite : balls->sprites()) {
        EXPECT_EQ(sprite->textureCoordinates(), lyr::Rect2D());
    }
    // A folder without frames builds nothing either.
    renderer.tree("")->root()->addResource("balls/not/a/frame", new lyr::Sprite2D::Options(), true);
    balls->buildCoordinateCaches(&renderer, "balls");
    EXPECT_TRUE(balls->frameCache().empty());

    // The two empty builds must not count as the one build an object makes, or this frame would
    // stay unseen.
    addFrame("balls/x0y0z0", frameRect(5));
    balls->buildCoordinateCaches(&renderer, "balls");
    EXPECT_EQ(balls->fetchTexCoords(0, 0, 0), frameRect(5));
    EXPECT_EQ(balls->smallestXBucket(), 0);
}

TEST_F(BallsTest, ProjectionPivotsCentreMaxValuesAndSizeByDepth)
{
    // Components of zero or next to zero are replaced by 1, because the projection and the bounds
    // of the trajectories divide by them. The 5 is kept as it is.
    balls->setCenterMaxValues(0, 5, 0.0000001);
    EXPECT_EQ(balls->centerMaxValues(), lyr::Point3D(1, 5, 1));

    addFrame("balls/x0y0z0", frameRect(0), lyr::Rect2D(0, 0, 48, 40));
    balls->buildCoordinateCaches(&renderer, "balls");
    balls->setPivotPoints({60, 140}, {400, 140}, {560, 300}, 440);
    balls->setCenterMaxValues(400, 300, 300);
    EXPECT_EQ(balls->xPivot(), lyr::Point2D(60, 140));
    EXPECT_EQ(balls->centre(), lyr::Point2D(400, 140));
    EXPECT_EQ(balls->yPivot(), lyr::Point2D(560, 300));
    // The three axes in turn: x at its negative limit lands on the x pivot, y at its limit on the
    // y pivot, and the origin on the centre. Depth at its limit of 300 reaches the horizon height,
    // 140 + 300 = 440.
    EXPECT_TRUE(lyr::equal(balls->toGlobalCoordinates({-400, 0, 0}), lyr::Point2D(60, 140)));
    EXPECT_TRUE(lyr::equal(balls->toGlobalCoordinates({0, 300, 0}), lyr::Point2D(560, 300)));
    EXPECT_TRUE(lyr::equal(balls->toGlobalCoordinates({0, 0, 0}), lyr::Point2D(400, 140)));
    EXPECT_DOUBLE_EQ(balls->toGlobalCoordinates({0, 0, 300}).y(), 440);

    // The eye: (-mx, my, (0.5 H - (2 Xy - Cy)) mz / (H - Cy)) = (-400, 300, 80).
    const lyr::Size2D atEye = balls->getSizeForPoint({-400, 300, 80});
    EXPECT_DOUBLE_EQ(atEye.width, 48);
    EXPECT_DOUBLE_EQ(atEye.height, 40);
    const lyr::Size2D atOrigin = balls->getSizeForPoint({0, 0, 0});
    EXPECT_DOUBLE_EQ(atOrigin.width, 24);
    EXPECT_DOUBLE_EQ(atOrigin.height, 20);
    // Not clamped: past twice the eye's length it turns negative.
    EXPECT_LT(balls->getSizeForPoint({4000, -3000, -800}).width, 0);

    // A horizon at the centre's height: the basic size, and no ball is launched.
    balls->setPivotPoints({60, 140}, {400, 140}, {560, 300}, 140.0000001);
    // The depth scale divides by the horizon height less the centre's height. A difference of 1e-7
    // is treated as none, and the size falls back to the basic one.
    EXPECT_EQ(balls->getSizeForPoint({0, 0, 0}), lyr::Size2D(48, 40));
    balls->initMovementProperties(&renderer, 1, 2, 1, 2, 2, 6, 6);
    // A limit as high as the number of balls and a wait of 0.1 s: over 5 s each ball would have
    // launched if the horizon allowed it.
    balls->setSpawnLimits(6, 0.1);
    frames(5000, [this] { return visible() == 0; });
    EXPECT_EQ(visible(), 0);
    EXPECT_EQ(balls->inFlightCount(), 0u);
}

TEST_F(BallsTest, BuildingTheBallsMakesDropsAndHidesThemOffScreen)
{
    addFrame("balls/x0y0z0", frameRect(3), lyr::Rect2D(0, 0, 48, 40));
    balls->buildCoordinateCaches(&renderer, "balls");
    // The values before any set-up. The sprites are made only by initMovementProperties, so the
    // list is still empty.
    EXPECT_EQ(balls->ballCount(), 6u);
    EXPECT_EQ(balls->maxSides(), 6u);
    EXPECT_EQ(balls->spawnLimit(), 2u);
    EXPECT_EQ(balls->respawnWait(), 3.0);
    EXPECT_TRUE(balls->sprites().empty());

    balls->initMovementProperties(&renderer, 1, 2, 3, 4, 5, 6, 7);
    ASSERT_EQ(balls->sprites().size(), 6u);
    // Extra references, so that sprites the balls let go of still exist and their counts can be
    // read.
    std::vector<lyr::Ref<lyr::Sprite2D>> held(balls->sprites().begin(), balls->sprites().end());
    balls->initMovementProperties(&renderer, 1, 2, 3, 4, 5, 4, 7);
    ASSERT_EQ(balls->sprites().size(), 4u);
    EXPECT_EQ(held[4]->refsCount(), 1);  // ours alone: released
    EXPECT_EQ(held[5]->refsCount(), 1);
    // Shrinking drops sprites from the end. Those that stay are the same objects, held by the
    // balls and by this test, and are not made anew.
    EXPECT_EQ(held[3]->refsCount(), 2);
    EXPECT_EQ(balls->sprites()[3], held[3].get());
    // Growing from 4 to 8 mixes kept and new sprites, and the loop expects the same resting state
    // of both kinds.
    balls->initMovementProperties(&renderer, 1, 2, 3, 4, 5, 8, 7);
    ASSERT_EQ(balls->sprites().size(), 8u);
    ASSERT_EQ(balls->ballStates().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const lyr::Sprite2D* sprite = balls->sprites()[i];
        EXPECT_EQ(std::string(sprite->textureName()), "background1_balls/texture");
        EXPECT_EQ(sprite->textureCoordinates(), frameRect(3));
        EXPECT_EQ(sprite->angle(), 0);
        // A 48 x 40 sprite centred here reaches from -120 to -72 across and from -116 to -76 down,
        // so nothing of it is on the screen.
        EXPECT_EQ(sprite->middle(), lyr::Point2D(-96, -96));
        EXPECT_EQ(sprite->size(), lyr::Size2D(48, 40));
        EXPECT_FALSE(sprite->visible());
        // A finished flight stands for a ball at rest. New balls start that way and wait for their
        // launch.
        EXPECT_TRUE(balls->ballStates()[i].flightFinished);
    }
    EXPECT_EQ(balls->inFlightCount(), 0u);
    balls->setSpriteColors(lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(balls->sprites()[7]->color(), lyr::AColor(1, 2, 3, 4));
}

TEST_F(BallsTest, StartListsEachSpriteOnceAndAppendsOneStepPerPipeline)
{
    configureAsContent(*balls);
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    lyr::Ref<lyr::Scene> other = lyr::makeRef<lyr::Scene>();
    lyr::pipeline::Pipeline pipeline;
    // Another object's step comes first: ours goes at the end.
    lyr::Ref<Balls> first = lyr::makeRef<Balls>();
    // Without a scene the step is still appended; there is just no list for the sprites to go
    // into.
    first->start(nullptr, &pipeline);

    balls->start(scene.get(), &pipeline);
    ASSERT_EQ(pipeline.userSteps().size(), 2u);
    EXPECT_EQ(pipeline.userSteps()[1]->source(), lyr::pipeline::SS_User);
    EXPECT_EQ(scene->objectCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(scene->objects()[i], balls->sprites()[i]);
        EXPECT_EQ(balls->sprites()[i]->scene(), scene.get());
    }
    // Again, as every level entry does: no second step, no sprite listed twice.
    balls->start(scene.get(), &pipeline);
    EXPECT_EQ(pipeline.userSteps().size(), 2u);
    EXPECT_EQ(scene->objectCount(), 6u);

    // The step runs process: a ball launches once the rest is over.
    balls->setSpawnLimits(1, 0.5);
    for (int i = 0; i < 200 && balls->inFlightCount() == 0; ++i) {
        clock.advance(16);
        pipeline.run();
    }
    EXPECT_EQ(balls->inFlightCount(), 1u);

    // Another scene takes the sprites; a pipeline that dropped the step gets a new one.
    balls->start(other.get(), &pipeline);
    EXPECT_EQ(other->objectCount(), 6u);
    EXPECT_EQ(balls->sprites()[0]->scene(), other.get());
    // The pipeline loses the step without the balls being told. Start therefore has to look in the
    // pipeline itself; a remembered "already started" would leave the balls without a step.
    pipeline.clearNow();
    balls->start(other.get(), &pipeline);
    EXPECT_EQ(pipeline.userSteps().size(), 1u);
    EXPECT_EQ(other->objectCount(), 6u);
    EXPECT_EQ(other->objectCount(), 6u);
    lyr::pipeline::Pipeline second;
    // A step in one pipeline doesn't stand in for one in another.
    balls->start(other.get(), &second);
    EXPECT_EQ(second.userSteps().size(), 1u);
}

// A level left: its scene goes, then its tree with the balls' texture. The balls stand still until the next start,
// and the next set-up finds the texture of the tree loaded then.
TEST_F(BallsTest, TheBallsOutliveTheirLevelsSceneAndTexture)
{
    addFrame("balls/x0y0z0", frameRect(0));
    lyr::Texture* texture = new lyr::Texture();
    // The sprites find their texture by this name in the renderer's tree, so it has to be there
    // before the balls are set up.
    renderer.tree("")->root()->addResource(Balls::textureName(), texture, true);
    balls->buildCoordinateCaches(&renderer, "balls");
    configureAsContent(*balls);
    // With a wait of 0.1 s a launch is certain by 0.3 s, and the shortest flight takes 6 s. After
    // the 1.6 s run below, balls are therefore still in the air when the scene goes.
    balls->setSpawnLimits(3, 0.1);
    lyr::pipeline::Pipeline pipeline;
    {
        lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
        renderer.addScene(scene.get());
        balls->start(scene.get(), &pipeline);
        for (int i = 0; i < 100; ++i) {
            clock.advance(16);
            pipeline.run();
        }
        ASSERT_GT(balls->inFlightCount(), 0u);
        EXPECT_EQ(balls->sprites()[0]->texture(), texture);
        renderer.removeScene(scene.get());
    }
    renderer.tree("")->root()->removeResource(Balls::textureName(), true);
    // The step stays in the pipeline and goes on running without a scene. The place is noted to
    // show that another 1.6 s of frames leave the ball where it was.
    const lyr::Point2D placed = balls->sprites()[0]->middle();
    for (int i = 0; i < 100; ++i) {
        clock.advance(16);
        pipeline.run();
    }
    EXPECT_EQ(balls->sprites()[0]->middle(), placed);

    // The next entry: a texture of the same name in the tree loaded again.
    texture = new lyr::Texture();
    renderer.tree("")->root()->addResource(Balls::textureName(), texture, true);
    // Setting up again is what makes the kept sprites look up the new texture; start alone is not
    // relied on for it.
    configureAsContent(*balls);
    lyr::Ref<lyr::Scene> next = lyr::makeRef<lyr::Scene>();
    renderer.addScene(next.get());
    balls->start(next.get(), &pipeline);
    // The step from the first level is still in the pipeline and serves the second as well.
    EXPECT_EQ(pipeline.userSteps().size(), 1u);
    for (int i = 0; i < 100 && balls->inFlightCount() == 0; ++i) {
        clock.advance(16);
        pipeline.run();
    }
    EXPECT_GT(balls->inFlightCount(), 0u);
    for (const lyr::Sprite2D* sprite : balls->sprites()) {
        EXPECT_EQ(sprite->texture(), texture);
    }
    renderer.removeScene(next.get());
}

/// Algorithm 1's draws, on a copy of the engine.
Balls::Trajectory expectedTrajectory(std::mt19937& e, const Balls& b, int* side)
{
    Balls::Trajectory t;
    const unsigned int n = std::uniform_int_distribution<unsigned int>(0, b.maxWobbles())(e);
    // Half the larger side of the basic size, 24 for a 48 x 48 frame. It limits each wobble radius
    // too.
    const double rMax = std::max(b.fetchBasicSize().width, b.fetchBasicSize().height) / 2;
    // The margin in pixels by which the ends are moved outwards: the ball's own half size plus
    // each wobble radius. With three wobbles it lies between 24 and 96.
    double extent = rMax;
    for (unsigned int i = 0; i < n; ++i) {
        t.azimuthPeriods.push_back(sfx::drawBetween(e, b.minPeriod(), b.maxPeriod()));
        t.polarPeriods.push_back(sfx::drawBetween(e, b.minPeriod(), b.maxPeriod()));
        // Both ends count, so 0, 1 and 2 sides can come up as well as polygons.
        t.sideCounts.push_back(std::uniform_int_distribution<unsigned int>(0, b.maxSides())(e));
        t.radii.push_back(sfx::drawBetween(e, 0, rMax));
        extent += t.radii.back();
    }
    t.duration = sfx::drawBetween(e, b.minDuration(), b.maxDuration());
    // Five equally likely values choose two things at once. 0 and 1 give the near kind, 2 to 4 the
    // far kind; an even value flies from right to left, an odd one from left to right.
    const int s = std::uniform_int_distribution<int>(0, 4)(e);
    *side = s;
    const lyr::Point3D m = b.centerMaxValues();
    const lyr::Point3D g = b.gateLimit();
    // Pixels of height per unit of depth, (440 - 140) / 300 = 1 with the level's values. Dividing
    // the margin by it turns pixels into depth.
    const double k = (b.horizonHeight() - b.centre().y()) / m.z();
    lyr::Point3D left, right;
    if (s >= 2) {
        // Each draw is a statement of its own, which fixes the order za, zb, ya, xb, yb. Drawing
        // inside the points further down would change which value each one gets.
        const double za = sfx::drawBetween(e, g.z(), m.z() + extent / k);
        const double zb = sfx::drawBetween(e, g.z(), m.z() + extent / k);
        const double ya = sfx::drawBetween(e, -m.y() - 2 * extent / k, -m.y());
        const double kx = (b.centre().x() - b.xPivot().x()) / m.z();
        const double xb = sfx::drawBetween(e, m.x() + extent / kx, m.x() + 2 * extent / kx);
        const double yb = sfx::drawBetween(e, m.y(), m.y() + 2 * extent / k);
        left = {-m.x(), ya, za};
        right = {xb, yb, zb};
    } else {
        // Moves the left end out by the margin in pixels. For a margin of 24, y is -24 * 300 / 160
        // = -45, and the point lands at 60 - 24 = 36 across.
        const double yL = -extent * m.y() / (b.yPivot().x() - b.centre().x());
        // The height on the screen of the left end at depth 0: 140 - 45 * 160 / 300 = 116 in the
        // same example.
        const double gL = b.xPivot().y() + yL * (b.yPivot().y() - b.centre().y()) / m.y();
        // Solves the height for the depth, so that the end lies between one margin above the top
        // and one margin below the horizon height: from -116 - 24 = -140 to 440 + 24 - 116 = 348.
        const double zL = sfx::drawBetween(e, (-gL - extent) / k, (b.horizonHeight() + extent - gL) / k);
        // The same for the right end at (480, 300), whose height at depth 0 is 300. With a margin
        // of 24 its depth runs from -324 to 164.
        const double gR = b.toGlobalCoordinates({m.x() + g.x(), m.y(), 0}).y();
        const double zR = sfx::drawBetween(e, (-gR - extent) / k, (b.horizonHeight() + extent - gR) / k);
        left = {-m.x(), yL, zL};
        right = {m.x() + g.x(), m.y(), zR};
    }
    t.start = s % 2 == 0 ? right : left;
    t.end = s % 2 == 0 ? left : right;
    return t;
}

TEST_F(BallsTest, TrajectoriesDrawInTheirOrderForEveryKindAndSide)
{
    // The basic size comes from this frame and sets the limits of the radii and the margin, so the
    // caches have to be built before any trajectory is drawn.
    addFrame("balls/x0y0z0", frameRect(0));
    balls->buildCoordinateCaches(&renderer, "balls");
    configureAsContent(*balls);
    balls->initMovementProperties(&renderer, 6, 12, 1.5, 4, 3, 6, 6);
    // Two engines with one seed: the balls draw from theirs, the expectation from the copy, and
    // they stay alike only while both make the same draws.
    balls->engine().seed(72);
    std::mt19937 copy(72);
    bool sides[5] = {};
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        int s = -1;
        const Balls::Trajectory expected = expectedTrajectory(copy, *balls, &s);
        const Balls::Trajectory got = balls->getRandomTrajectory();
        sides[s] = true;
        EXPECT_EQ(got.start, expected.start);
        EXPECT_EQ(got.end, expected.end);
        // Compared exactly, not within a tolerance, so the helper must also do its arithmetic in
        // the same steps as the code it mirrors.
        EXPECT_EQ(got.duration, expected.duration);
        EXPECT_EQ(got.azimuthPeriods, expected.azimuthPeriods);
        EXPECT_EQ(got.polarPeriods, expected.polarPeriods);
        EXPECT_EQ(got.sideCounts, expected.sideCounts);
        EXPECT_EQ(got.radii, expected.radii);
        // s = 0 flies from (mx + gx, my, zR) to (-mx, yL, zL), s = 1 the other way; the far kind from x = -mx.
        const lyr::Point3D& from = s % 2 == 0 ? got.end : got.start;
        // These are the left and the right end whichever way the ball flies.
        const lyr::Point3D& to = s % 2 == 0 ? got.start : got.end;
        EXPECT_EQ(from.x(), -400);
        if (s < 2) {
            // The near kind ends at the centre's limit plus the gate, 400 + 80, with y at its
            // limit.
            EXPECT_EQ(to.x(), 480);
            EXPECT_EQ(to.y(), 300);
            EXPECT_LT(from.y(), 0);
        } else {
            EXPECT_GT(to.x(), 400);
            // The gate's z of 40 is the lowest depth drawn for the far kind.
            EXPECT_GE(to.z(), 40);
        }
    }
    // Shows that the 60 rounds reached each of the five sides, so no branch above went untried.
    for (int s = 0; s < 5; ++s) {
        EXPECT_TRUE(sides[s]) << s;
    }
}

TEST_F(BallsTest, PointsFollowTheSegmentAndWobblesTracePolygons)
{
    configureAsContent(*balls);
    Balls::Trajectory straight;
    straight.start = {-400, -50, 10};
    straight.end = {480, 300, 200};
    straight.duration = 2;
    bool finished = true;
    // Time is in milliseconds and duration in seconds, so 500 is a quarter of the way: x is -400 +
    // 880 / 4 = -180. 1999 is the last whole millisecond before the end and must not count as
    // finished.
    for (double t : {0.0, 500.0, 1999.0}) {
        const lyr::Point3D p = balls->getPointFromTrajectory(straight, t, finished);
        EXPECT_TRUE(lyr::equal(p, straight.start + (straight.end - straight.start) * (t / 2000)));
        EXPECT_FALSE(finished);
    }
    // Past the end the point is held at the end itself and is not carried further along the line.
    EXPECT_EQ(balls->getPointFromTrajectory(straight, 2500, finished), straight.end);
    EXPECT_TRUE(finished);

    // A triangle of radius 10 standing still: R 10 at a vertex (φ 0), 5 mid-edge (φ π/3); the polar angle held
    // near 0 puts R on z.
    Balls::Trajectory wobble;
    wobble.duration = 100;
    // A period of 6 s turns the azimuth by π/3 in 1000 ms. A triangle has a corner each 2π/3, so
    // that is the middle of an edge, where the radius is 10 cos(π/3) = 5.
    wobble.azimuthPeriods = {6};
    // In one second this polar angle stays so close to 0 that its cosine is 1, which lets the
    // tests read the radius straight from z.
    wobble.polarPeriods = {1e12};
    wobble.sideCounts = {3};
    wobble.radii = {10};
    EXPECT_NEAR(balls->getPointFromTrajectory(wobble, 0, finished).z(), 10, 1e-9);
    EXPECT_NEAR(balls->getPointFromTrajectory(wobble, 1000, finished).z(), 5, 1e-6);
    wobble.sideCounts = {2};  // a circle
    EXPECT_NEAR(balls->getPointFromTrajectory(wobble, 1000, finished).z(), 10, 1e-6);
    // x and y move alike: R cos φ sin θ.
    wobble.polarPeriods = {4};
    // With a polar period of 4 s the angle is π/2 after one second and its sine 1, so x is 10
    // cos(π/3) = 5.
    const lyr::Point3D p = balls->getPointFromTrajectory(wobble, 1000, finished);
    EXPECT_NEAR(p.x(), 10 * std::cos(std::numbers::pi / 3), 1e-9);
    EXPECT_EQ(p.x(), p.y());

    // No duration: the end, finished; a zero period: angle 0. Both finite.
    Balls::Trajectory zero = wobble;
    zero.end = {1, 2, 3};
    zero.duration = 0;
    // With no duration the progress would be 0 / 0, so the end is returned before any division.
    EXPECT_EQ(balls->getPointFromTrajectory(zero, 0, finished), zero.end);
    EXPECT_TRUE(finished);
    zero.duration = 1;
    zero.azimuthPeriods = {0};
    zero.polarPeriods = {0};
    const lyr::Point3D q = balls->getPointFromTrajectory(zero, 500, finished);
    EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()));
}

TEST_F(BallsTest, WithoutWobblesEveryFlightPointLiesOnItsSegment)
{
    addFrame("balls/x0y0z0", frameRect(0));
    balls->buildCoordinateCaches(&renderer, "balls");
    configureAsContent(*balls);
    // Most wobbles is 0, so the path is the bare segment.
    balls->initMovementProperties(&renderer, 1, 2, 1.5, 4, 0, 6, 6);
    balls->setSpawnLimits(6, 0.2);
    int checked = 0;
    // The predicate returns true each time, so all 625 frames are run and each flying ball is
    // measured in each of them.
    frames(10000, [&] {
        for (std::size_t i = 0; i < balls->ballStates().size(); ++i) {
            const Balls::BallState& state = balls->ballStates()[i];
            // A resting ball sits at no point of a trajectory, so there is nothing to measure.
            if (state.flightFinished) {
                continue;
            }
            EXPECT_TRUE(state.trajectory.radii.empty());
            // The sprite's middle is the projection of a point between the ends.
            const lyr::Point2D a = balls->toGlobalCoordinates(state.trajectory.start);
            const lyr::Point2D b = balls->toGlobalCoordinates(state.trajectory.end);
            const lyr::Point2D m = balls->sprites()[i]->middle();
            // The cross product divided by the length of the segment is the distance of the sprite
            // from the line through the ends.
            const double cross = (b.x() - a.x()) * (m.y() - a.y()) - (b.y() - a.y()) * (m.x() - a.x());
            EXPECT_NEAR(cross / a.distance(b), 0, 1e-6);
            // The line alone would also allow points beyond the ends. The two partial distances
            // add up to the whole only between them.
            EXPECT_LE(a.distance(m) + m.distance(b), a.distance(b) + 1e-6);
            ++checked;
        }
        return true;
    });
    // Without this the test would pass if no ball ever flew.
    EXPECT_GT(checked, 100);
}

TEST_F(BallsTest, SpawnLimitsRestsAndEndsOfFlights)
{
    addFrame("balls/x0y0z0", frameRect(0));
    balls->buildCoordinateCaches(&renderer, "balls");
    configureAsContent(*balls);

    // Spawn limit 0: nothing flies; 1: never two.
    balls->setSpawnLimits(0, 0.5);
    // The run stops at the first visible ball, so the check below fails on any launch within the
    // 20 s.
    frames(20000, [this] { return visible() == 0; });
    EXPECT_EQ(visible(), 0);
    balls->setSpawnLimits(1, 0.5);
    int launches = 0;
    // Nothing has flown under the limit of 0, so the balls all start as resting.
    std::vector<bool> resting(6, true);
    frames(20000, [&] {
        for (std::size_t i = 0; i < 6; ++i) {
            // Counts the change from rest to flight, not the frames in flight, so one long flight
            // adds 1. The flag is updated only after it was compared.
            launches += resting[i] && !balls->ballStates()[i].flightFinished;
            resting[i] = balls->ballStates()[i].flightFinished;
        }
        // Ends the run at the first frame with two balls, so the state that breaks the limit is
        // still there for the check.
        return visible() <= 1 && balls->inFlightCount() <= 1;
    });
    EXPECT_LE(visible(), 1);
    EXPECT_GT(launches, 1);

    // A 2 s flight launched at three times the wait (certain) ends in the first frame at or after 2000 ms.
    balls->initMovementProperties(&renderer, 2, 2, 1.5, 4, 2, 1, 6);
    balls->setSpawnLimits(1, 1);
    // Three times the wait of 1 s makes the chance (3 - 1) * 50 = 100, so the launch needs no
    // seed.
    clock.advance(3000);
    balls->process();
    ASSERT_EQ(balls->inFlightCount(), 1u);
    EXPECT_TRUE(balls->sprites()[0]->visible());
    EXPECT_FALSE(balls->ballStates()[0].flightFinished);
    // One millisecond short of the flight's 2000, then exactly on it: the end belongs to the
    // finished side.
    clock.advance(1999);
    balls->process();
    EXPECT_TRUE(balls->sprites()[0]->visible());
    clock.advance(1);
    balls->process();
    EXPECT_TRUE(balls->ballStates()[0].flightFinished);
    EXPECT_FALSE(balls->sprites()[0]->visible());
    EXPECT_EQ(balls->inFlightCount(), 0u);
}

TEST_F(BallsTest, TheLaunchChanceIsZeroAtTheWaitAndFiftyAtTwiceIt)
{
    configureAsContent(*balls);
    // Exactly the wait: chance 0, whatever the draw; a moment before it nothing is drawn.
    balls->initMovementProperties(&renderer, 6, 12, 1.5, 4, 2, 1, 6);
    balls->setSpawnLimits(1, 1);
    balls->engine().seed(73);
    std::mt19937 copy(73);
    // The chance in percent is (rest / wait - 1) * 50. At 999 ms the wait is not over and the
    // engine must be untouched, which comparing its state shows; at 1000 ms the chance is exactly
    // 0.
    clock.advance(999);
    balls->process();
    EXPECT_TRUE(balls->engine() == copy);
    clock.advance(1);
    balls->process();
    EXPECT_EQ(balls->inFlightCount(), 0u);
    EXPECT_FALSE(balls->sprites()[0]->visible());

    int launched = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Puts the one ball back to rest from this moment, so the 2000 ms are twice the wait in
        // each round, whatever the round before did.
        balls->initMovementProperties(&renderer, 6, 12, 1.5, 4, 2, 1, 6);
        // Seeded after the set-up, so the launch draw is the first one taken from this seed.
        balls->engine().seed(seed);
        std::mt19937 same(seed);
        clock.advance(2000);
        balls->process();
        // One ball, one frame, one draw between 0 and 100: below 50 it launches. The copy makes
        // that draw first to know the answer.
        const bool expected = sfx::drawBetween(same, 0, 100) < 50;
        EXPECT_EQ(balls->inFlightCount(), expected ? 1u : 0u);
        EXPECT_EQ(balls->sprites()[0]->visible(), expected);
        launched += expected;
    }
    // Both results have to occur among the 40 seeds, or the comparison above would hold for a
    // fixed answer too.
    EXPECT_GT(launched, 0);
    EXPECT_LT(launched, 40);
}

TEST_F(BallsTest, ZeroDurationsZeroPeriodsAndUnsetValuesGiveNoNaNAndNoStuckBall)
{
    addFrame("balls/x0y0z0", frameRect(0));
    balls->buildCoordinateCaches(&renderer, "balls");
    configureAsContent(*balls);

    // Durations of 0: the launches go on, none stays shown, none counts as in flight.
    balls->initMovementProperties(&renderer, 0, 0, 1, 2, 2, 6, 6);
    balls->setSpawnLimits(2, 0.5);
    // A flight of no length leaves no trace in the sprites, so a copy of the engine is kept: only
    // its changed state tells launches that ended at once from no launches.
    std::mt19937 untouched = balls->engine();
    frames(60000, [this] { return visible() == 0 && balls->inFlightCount() == 0; });
    EXPECT_EQ(visible(), 0);
    EXPECT_EQ(balls->inFlightCount(), 0u);
    EXPECT_FALSE(balls->engine() == untouched);  // launches were drawn
    for (const lyr::Sprite2D* sprite : balls->sprites()) {
        // Hidden sprites are measured too, since a NaN written in a launch would stay in them.
        EXPECT_TRUE(finite(sprite->area()));
    }
    // Negative durations likewise.
    balls->initMovementProperties(&renderer, -2, -1, 1, 2, 2, 6, 6);
    frames(20000, [this] { return visible() == 0 && balls->inFlightCount() == 0; });
    EXPECT_EQ(visible(), 0);

    // Zero periods and durations next to zero: finite areas.
    balls->initMovementProperties(&renderer, 0, 0.5, 0, 0, 2, 6, 6);
    frames(20000, [this] {
        for (const lyr::Sprite2D* sprite : balls->sprites()) {
            if (!finite(sprite->area())) {
                return false;
            }
        }
        return true;
    });
    for (const lyr::Sprite2D* sprite : balls->sprites()) {
        EXPECT_TRUE(finite(sprite->area()));
    }

    // Never given centre max values, or with a pivot difference of 0: nothing is launched.
    balls = lyr::makeRef<Balls>();
    balls->buildCoordinateCaches(&renderer, "balls");
    balls->setPivotPoints({60, 140}, {400, 140}, {560, 300}, 440);
    balls->initMovementProperties(&renderer, 1, 2, 1, 2, 2, 6, 6);
    balls->setSpawnLimits(6, 0.2);
    frames(5000, [this] { return visible() == 0; });
    EXPECT_EQ(visible(), 0);
    // The centre values are valid from here on, so what holds the launches back in the two cases
    // below is the pivot alone.
    balls->setCenterMaxValues(400, 300, 300);
    // The x pivot on the centre: the x axis has no length on the screen.
    balls->setPivotPoints({400, 140}, {400, 140}, {560, 300}, 440);
    frames(5000, [this] { return visible() == 0; });
    EXPECT_EQ(visible(), 0);
    // The y pivot straight below the centre: the difference in x, by which the near kind's left
    // end is worked out, is 0.
    balls->setPivotPoints({60, 140}, {400, 140}, {400, 300}, 440);
    frames(5000, [this] { return visible() == 0; });
    EXPECT_EQ(visible(), 0);
}

TEST_F(BallsTest, TenThousandFramesOfTheLevelsValuesKeepEveryVisibleBallFinite)
{
    addFrame("balls/x0y0z0", frameRect(0));
    balls->buildCoordinateCaches(&renderer, "balls");
    configureAsContent(*balls);
    balls->setSpawnLimits(3, 2);
    // A fixed seed makes a failure come back at the same frame, which the message of the assertion
    // prints.
    balls->engine().seed(74);
    int most = 0;
    int seen = 0;
    // 160 simulated seconds, long enough for many rests and flights of 6 to 12 s.
    for (int i = 0; i < 10000; ++i) {
        clock.advance(16);
        balls->process();
        for (const lyr::Sprite2D* sprite : balls->sprites()) {
            if (sprite->visible()) {
                ASSERT_TRUE(finite(sprite->area())) << i;
                // Counts the areas that were measured, so the test can't pass with no ball ever
                // shown.
                ++seen;
            }
        }
        most = std::max(most, visible());
    }
    EXPECT_GT(seen, 0);
    // The spawn limit of 3 must hold in each of the frames, not just in the last one.
    EXPECT_LE(most, 3);
}

} // namespace
