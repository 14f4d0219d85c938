// The ball on a Game without a window, with the engine's physics, on a manual clock.
#include "actortesting.h"
#include "gametesting.h"

#include "game/ball.h"
#include "game/balleffects/balleffect.h"
#include "game/balleffects/homingballeffect.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ball_test
{

using game::Ball;
using game::balleffects::BallEffect;
using lyr::Point2D;

// Builds a round body of radius 12, so its diameter of 24 matches the 24 x 24 sprite area that
// bind uses. The velocity is set as the current one, not scheduled, so
// willTangentialVelocityChange stays false until something schedules a change.
lyr::Ref<lyr::p2d::Body> ballBody(const Point2D& at, const Point2D& velocity)
{
    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 12));
    body->setCurrentPosition(at);
    body->setCurrentTangentialVelocity(velocity);
    return body;
}

// Compares each axis with an absolute tolerance of 1e-9, since scaled velocities go through square
// roots and divisions and need not be exact to the last bit.
void expectNear(const Point2D& actual, const Point2D& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

/// The texture rectangle cached for frame n: distinct for every n.
lyr::Rect2D frameRect(int n)
{
    // Even frame 0 gives (0, 0, 24, 24), so no frame can be confused with the all-zero rectangle
    // that settingsForAngle gives for an uncached one.
    return lyr::Rect2D(n, 0, n + 24, 24);
}

/// What a test effect was asked, in order, shared by all of them.
std::vector<std::string>& calls()
{
    // A function-local static outlives each test, so the fixture's SetUp has to empty it;
    // otherwise a test would see the calls of the one before.
    static std::vector<std::string> list;
    return list;
}

/// A test effect: finished after a set number of steps, saving its steps.
class StepEffect : public BallEffect
{
public:
    LYR_CLASS_METADATA("ball_test::StepEffect", game::balleffects::BallEffect)

    void note(const std::string& what) const { calls().push_back(tag + ":" + what); }
    // Takes an lyr::String so that it can also be wrapped by makeEffectCallable as a script
    // setter. It notes nothing in the call list.
    void setTag(const lyr::String& value) { tag = value; }
    void render() override {}
    void process(GameplayProcess*, game::Ball*) override
    {
        // Counted before isFinished is asked, so an effect with a lifetime of 1 is finished after
        // its first process call.
        ++steps;
        note("process");
    }
    void start() override { note("start"); }
    void pause() override { note("pause"); }
    void resume() override { note("resume"); }
    void resetEffect() override
    {
        // Starting again from 0 gives a replayed effect its full lifetime instead of leaving it
        // finished.
        steps = 0;
        note("reset");
    }
    // With lifetime 1, steps 0 gives false and steps 1 gives true. The lifetime > 0 check is
    // needed because otherwise steps >= 0 would finish an endless effect at once.
    bool isFinished() const override { return lifetime > 0 && steps >= lifetime; }
    void clear() override
    {
        note("clear");
        // The effect takes itself out of the scene here. The ball's reset does not call clear,
        // which is why effects can still be scene nodes after a reset.
        leaveScene();
    }
    picojson::value serialize() const override
    {
        picojson::object saved;
        saved["steps"] = picojson::value(static_cast<double>(steps));
        // The name is written only when a test sets one. This lets a test see both outcomes: the
        // ball fills in the class name when there is none, and keeps a name the effect wrote
        // itself.
        if (!ownName.empty()) {
            saved["name"] = picojson::value(ownName);
        }
        return picojson::value(saved);
    }
    void deserialize(const picojson::value& saved, GameplayProcess*, const lyr::Size2D&) override
    {
        // A missing or non-numeric "steps" becomes -1, a count that process and resetEffect never
        // produce, so it shows up in a comparison. The saved value must be a JSON object, as get
        // with a key requires one.
        steps = static_cast<int>(saved.get("steps").is<double>() ? saved.get("steps").get<double>() : -1);
        note("deserialize");
    }

    std::string tag = "step";
    int lifetime = 0; // steps until finished; 0: never
    int steps = 0;
    std::string ownName;
};

// Differs from its base only in class name and tag. The ball finds effects by class name, so two
// classes are needed to have two effects active at once, and the tag tells their calls apart.
class OtherEffect : public StepEffect
{
public:
    LYR_CLASS_METADATA("ball_test::OtherEffect", ball_test::StepEffect)
    OtherEffect() { tag = "other"; }
};

/// Enters test effects the way the constructor enters the homing one.
class TestBall : public Ball
{
public:
    // Entering an effect only makes it known under its class name. It joins the active list and
    // the scene later, through playEffect or deserializeActiveEffects.
    void enter(BallEffect* effect) { registerEffect(effect); }
};

// Tests use either ball, the one that belongs to the gameplay process, or a local TestBall
// connected through bind when they need their own effects or a scene.
class BallTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because process and renderer are used in the lines below.
        ActorTest::SetUp();
        calls().clear();
        ball = process->ball();
        // A known cap: the test speeds of 900 lie above it and those of 10 and 100 below it. A
        // test that needs another cap overwrites it.
        process->gameplaySettings()->max_ball_speed = 700;
        tree = renderer->tree("");
        // A tree that is already registered is reused, so after SetUp the tree pointer is set in
        // either case and addFrame can use it unchecked.
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
    }

    /// Sprite options resources folder/<name> with the rectangle of frame n.
    void addFrame(const std::string& folder, const std::string& name, int n)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->TextureRectangle = frameRect(n);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(tree->root()->addResource(folder + "/" + name, options, true));
    }
    void addFrames(const std::string& folder, int first, int last)
    {
        // Both ends are included: 0 to 179 adds 180 frames, one for each degree of a half turn.
        for (int n = first; n <= last; ++n) {
            addFrame(folder, "frame_" + std::to_string(n), n);
        }
    }

    /// A bound test ball in a scene and a world.
    void bind(TestBall& own)
    {
        own.setGameplayProcess(process);
        sprite.reset(new lyr::Sprite2D());
        overlay.reset(new lyr::Sprite2D());
        // Both areas are centred on (400, 300), the position of the body, but the overlay is 30
        // wide and the sprite 24. The different sizes show which of them a diameter was read from.
        sprite->setArea(lyr::Rect2D(388, 288, 412, 312));
        overlay->setArea(lyr::Rect2D(385, 285, 415, 315));
        scene.reset(new lyr::Scene());
        // The order matters to the layer checks: the sprite takes layer 0 and the overlay layer 1,
        // so effects played later start at layer 2.
        scene->addNode(sprite.get());
        scene->addNode(overlay.get());
        body = ballBody(Point2D(400, 300), Point2D(0, 100));
        own.set(sprite.get(), overlay.get(), body.get());
    }

    Ball* ball = nullptr;
    lyr::resource::Tree* tree = nullptr;
    // These references keep the nodes and the body alive for the whole test, so a test can still
    // inspect them after the ball has let go of them in erase.
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::Sprite2D> overlay;
    lyr::Ref<lyr::p2d::Body> body;
};

// Frames cover half a turn, one per whole degree, and the other half reuses them with both flips.
// An angle is brought into 0 to 360 degrees, 180 is taken off if it is reached, and the fraction
// is dropped.
TEST_F(BallTest, TheFrameOfAnAngle)
{
    EXPECT_EQ(ball->settingsForAngle(1.0), Ball::FrameSettings(lyr::Rect2D(0, 0, 0, 0), false, false))
        << "before any cache";
    addFrames("ball_frames", 0, 179);
    ball->buildCache("ball_frames", "frame_");
    // Examples: 4.0 is 229.18 degrees, less 180 is 49.18, so frame 49 flipped. -1.0 is 302.7
    // degrees after adding a full turn, so frame 122 flipped. 7.5 is 429.7 degrees, less a full
    // turn is 69.7, so frame 69 unflipped. The values around 3.1416 and just under 0 test the
    // edges, and NAN and infinity fall back to frame 0.
    const struct
    {
        double angle;
        int frame;
        bool flipped;
    } rows[] = {
        {0, 0, false},   {1.0, 57, false}, {4.0, 49, true},           {-1.0, 122, true},
        {7.5, 69, false}, {6.283185307179586, 0, false}, {3.14159, 179, false}, {3.1416, 0, true},
        {-1e-12, 179, true}, {NAN, 0, false}, {INFINITY, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        // One flag serves for both axes, because mirroring in x and in y together equals a turn by
        // 180 degrees.
        EXPECT_EQ(ball->settingsForAngle(row.angle), Ball::FrameSettings(frameRect(row.frame), row.flipped, row.flipped));
    }

    // A narrower range clamps; the frames of the first call stay cached.
    addFrames("few", 10, 20);
    ball->buildCache("few", "frame_");
    // 0.05 is 2.9 degrees, below the range, so frame 10. 1.5 is 85.9 degrees, above it, so frame
    // 20. 0.2 is 11.5 degrees, inside it, so frame 11.
    EXPECT_EQ(ball->settingsForAngle(0.05).first, frameRect(10));
    EXPECT_EQ(ball->settingsForAngle(1.5).first, frameRect(20));
    EXPECT_EQ(ball->settingsForAngle(0.2).first, frameRect(11));

    // A missing folder leaves every angle on the all-zero rectangle.
    ball->buildCache("missing", "frame_");
    for (double angle : {0.0, 0.2, 1.5, 4.0}) {
        EXPECT_EQ(ball->settingsForAngle(angle).first, lyr::Rect2D(0, 0, 0, 0));
    }
}

// The usable frames here are 0 and 7 only, which sets the range to 0 to 7 with a gap between them.
TEST_F(BallTest, BuildingTheCacheReadsOnlyOptionsWithThePrefix)
{
    addFrame("odd", "frame_7", 7);
    addFrame("odd", "frame_x", 99); // no number: frame 0
    addFrame("odd", "other_3", 50); // another prefix
    // The name fits the prefix and has a number, but the resource has another type, so frame 5 has
    // to stay uncached.
    auto* texture = new lyr::Texture();
    ASSERT_TRUE(tree->root()->addResource("odd/frame_5", texture, true)); // not sprite options
    ball->buildCache("odd", "frame_");
    EXPECT_EQ(ball->settingsForAngle(0).first, frameRect(99));
    // The added 1e-9 keeps the conversion to degrees from landing just under 7 and being cut down
    // to 6.
    EXPECT_EQ(ball->settingsForAngle(7 * 3.141592653589793 / 180 + 1e-9).first, frameRect(7));
    // 5 lies inside the range, so it is not clamped; a gap gives the all-zero rectangle rather
    // than a neighbouring frame.
    EXPECT_EQ(ball->settingsForAngle(5 * 3.141592653589793 / 180 + 1e-9).first, lyr::Rect2D(0, 0, 0, 0));
    EXPECT_EQ(ball->settingsForAngle(1.0).first, frameRect(7)) << "clamped to the highest";
}

// The expected frame is taken from settingsForAngle itself, so this test covers only how it is
// passed on to the sprites; the choice of frame is tested in TheFrameOfAnAngle.
TEST_F(BallTest, TheSpritesFollowTheBodyAndShowItsTurn)
{
    addFrames("ball_frames", 0, 179);
    ball->buildCache("ball_frames", "frame_");
    TestBall own;
    bind(own);
    // Recognisable coordinates that must survive: the overlay follows the position but never takes
    // over the ball's frame.
    overlay->setTextureCoordinates(lyr::Rect2D(1, 2, 3, 4));
    body->setCurrentPosition(Point2D(120, 80));
    // One angle from each half turn: 1.0 needs no flip, while 4.0 needs both.
    for (double angle : {1.0, 4.0}) {
        SCOPED_TRACE(angle);
        body->setCurrentAngle(angle);
        own.synchronizeBodyWithSprite();
        const Ball::FrameSettings frame = own.settingsForAngle(angle);
        EXPECT_EQ(sprite->middle(), Point2D(120, 80));
        EXPECT_EQ(overlay->middle(), Point2D(120, 80));
        EXPECT_EQ(sprite->flipX(), frame.second);
        EXPECT_EQ(sprite->flipY(), frame.third);
        EXPECT_EQ(sprite->textureCoordinates(), frame.first);
        EXPECT_EQ(overlay->textureCoordinates(), lyr::Rect2D(1, 2, 3, 4));
        EXPECT_FALSE(overlay->flipX());
        // The turn is shown by frame and flips alone. If the node were rotated as well, the ball
        // would appear to turn twice.
        EXPECT_DOUBLE_EQ(sprite->angle(), 0.0);
        EXPECT_DOUBLE_EQ(overlay->angle(), 0.0);
    }
    // Without the overlay nothing moves.
    own.set(sprite.get(), nullptr, body.get());
    // The sprite and the body are still bound, yet the sprite must stay at its old place:
    // synchronizing needs all three.
    body->setCurrentPosition(Point2D(10, 10));
    own.synchronizeBodyWithSprite();
    EXPECT_EQ(sprite->middle(), Point2D(120, 80));
}

// With a radius of 12 the allowed range is -24 to 824 in x and -24 to 624 in y, both ends
// included. The 0.001 in the cases steps just over an edge.
TEST_F(BallTest, ALostBallComesBackToTheCentre)
{
    struct Case
    {
        const char* name;
        Point2D at;
        Point2D velocity;
        bool returned;
    };
    // The radius is 12: two radii outside the 800 x 600 window is still in.
    const Case cases[] = {
        {"inside", {100, 100}, {0, 900}, false},
        {"two radii left of the window", {-24, 300}, {0, 900}, false},
        {"just past them", {-24.001, 300}, {0, 900}, true},
        {"below", {400, -24.001}, {0, -900}, true},
        {"right", {824.001, 300}, {10, 0}, true},
        {"above", {400, 624.001}, {0, 100}, true},
        {"two radii above", {400, 624}, {0, 900}, false},
    };
    std::vector<lyr::Ref<lyr::p2d::Body>> bodies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<lyr::Sprite2D> ballSprite(new lyr::Sprite2D());
        lyr::Ref<lyr::Sprite2D> ballOverlay(new lyr::Sprite2D());
        // Both start near the origin, away from the position of every case, so the middles checked
        // below can only come from process.
        ballSprite->setArea(lyr::Rect2D(0, 0, 24, 24));
        ballOverlay->setArea(lyr::Rect2D(0, 0, 30, 30));
        lyr::Ref<lyr::p2d::Body> b = ballBody(c.at, c.velocity);
        ball->set(ballSprite.get(), ballOverlay.get(), b.get());
        // Created anew for each case and after set, so the count holds just the warnings of this
        // one process call.
        gametesting::LogCapture log;
        ball->process(*renderer->settings());
        const Point2D centre = c.returned ? Point2D(400, 300) : c.at;
        EXPECT_EQ(b->position(), centre);
        EXPECT_EQ(ballSprite->middle(), centre);
        EXPECT_EQ(ballOverlay->middle(), centre);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), c.returned ? 1u : 0u);
        if (c.returned) {
            EXPECT_EQ(warnings[0].text, "Ball is out of bounds, returning it to center...");
            EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
        }
        // A returned ball keeps its direction at no more than the maximum speed.
        const double speed = lyr::p2d::modulo(c.velocity);
        // The speed is scheduled only if it has to be cut. {0, -900} comes back as {0, -700},
        // while the returned balls at speeds 10 and 100 keep their velocity and have nothing
        // scheduled.
        EXPECT_EQ(b->willTangentialVelocityChange(), c.returned && speed > 700);
        if (b->willTangentialVelocityChange()) {
            expectNear(b->nextTangentialVelocity(), lyr::p2d::unit(c.velocity) * 700.0);
        }
    }
    // With nothing bound, process has to return without touching a body or a sprite; the call
    // itself is the check.
    ball->set(nullptr, nullptr, nullptr);
    ball->process(*renderer->settings());
}

// Slowing divides by the factor if the speed is above the limit; speeding up multiplies by it if
// the speed is at or below the limit. The limit only decides whether the rule applies and does not
// cap the result.
TEST_F(BallTest, ScriptSpeedRules)
{
    enum Rule { SlowDown, SpeedUp };
    struct Case
    {
        const char* name;
        Rule rule;
        Point2D velocity;
        double limit;
        double factor;
        Point2D expected;
    };
    // {6, 8} has speed 10, so at limit 10 it is sped up but not slowed. {300, 400} has speed 500,
    // above 300, and becomes {150, 200}. The rows with factor 0 meet their speed condition, so it
    // is the factor that leaves them unchanged. In the last row 3 * 1e308 exceeds the range of a
    // double, and the old velocity stays.
    const Case cases[] = {
        {"sped up at the limit", SpeedUp, {6, 8}, 10, 2, {12, 16}},
        {"not slowed at the limit", SlowDown, {6, 8}, 10, 2, {6, 8}},
        {"a factor of 0 counts as 1", SlowDown, {6, 8}, 5, 0, {6, 8}},
        {"slowed when faster", SlowDown, {300, 400}, 300, 2, {150, 200}},
        {"not slowed when slower", SlowDown, {0, -100}, 300, 2, {0, -100}},
        {"not sped up when faster", SpeedUp, {0, 301}, 300, 2, {0, 301}},
        {"a factor of 0 counts as 1 when speeding", SpeedUp, {180, 240}, 300, 0, {180, 240}},
        {"a tiny factor counts as 1", SlowDown, {300, 400}, 300, 1e-7, {300, 400}},
        {"a negative factor turns the ball", SpeedUp, {3, 4}, 10, -2, {-6, -8}},
        {"an overflow is refused", SpeedUp, {3, 4}, 10, 1e308, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<lyr::p2d::Body> b = ballBody(Point2D(400, 300), c.velocity);
        // The speed rules need only the body, so no sprites are bound.
        ball->set(nullptr, nullptr, b.get());
        if (c.rule == SlowDown) {
            ball->slowDownBallSpeedIfGreater(c.limit, c.factor);
        } else {
            ball->speedUpBallSpeedIfSlower(c.limit, c.factor);
        }
        expectNear(b->tangentialVelocity(), c.expected);
        // Applied at once, never scheduled.
        EXPECT_FALSE(b->willTangentialVelocityChange());
    }
    ball->set(nullptr, nullptr, nullptr);
    // Without a body both rules have to do nothing, even with limits that a resting ball could
    // meet.
    ball->slowDownBallSpeedIfGreater(0, 2);
    ball->speedUpBallSpeedIfSlower(1000, 2);
}

// Only the velocity waiting to be applied is capped, such as one from a bounce. The current
// velocity is left alone even at 900.
TEST_F(BallTest, LimitBallSpeedCapsOnlyAScheduledVelocity)
{
    process->gameplaySettings()->max_ball_speed = 20;
    struct Case
    {
        const char* name;
        bool scheduled;
        Point2D velocity;
        Point2D expected;
    };
    // {18, 24} has speed 30, so at a cap of 20 it is scaled by 20/30 to {12, 16}, keeping its
    // direction.
    const Case cases[] = {
        {"a bounce at 30", true, {18, 24}, {12, 16}},
        {"slower", true, {3, 4}, {3, 4}},
        {"nothing scheduled", false, {0, 900}, {0, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the scheduled cases the current velocity is zero, so the cap can only work if it
        // reads the scheduled one.
        lyr::Ref<lyr::p2d::Body> b = ballBody(Point2D(400, 300), c.scheduled ? Point2D() : c.velocity);
        if (c.scheduled) {
            b->sheduleTangentialVelocity(c.velocity);
        }
        ball->set(nullptr, nullptr, b.get());
        ball->limitBallSpeed(process->gameplaySettings());
        // Capping replaces the scheduled value without cancelling it, and schedules nothing where
        // nothing was waiting.
        EXPECT_EQ(b->willTangentialVelocityChange(), c.scheduled);
        expectNear(c.scheduled ? b->nextTangentialVelocity() : b->tangentialVelocity(), c.expected);
        ball->limitBallSpeed(nullptr);
    }
    ball->set(nullptr, nullptr, nullptr);
    ball->limitBallSpeed(process->gameplaySettings());
}

// Only unpaused time counts: 100 before the pause plus 399 after it makes 499, still too early,
// and one more makes 500, which is enough. The 1000 that pass during the pause are left out.
TEST_F(BallTest, TeleportTiming)
{
    TestBall own;
    bind(own);
    EXPECT_TRUE(own.canBeTeleported(500)) << "right after set";
    own.markAsTeleported();
    clock.advance(100);
    EXPECT_FALSE(own.canBeTeleported(500));
    own.pause();
    clock.advance(1000);
    own.resume();
    EXPECT_FALSE(own.canBeTeleported(500)) << "a pause holds the timer";
    clock.advance(399);
    EXPECT_FALSE(own.canBeTeleported(500));
    clock.advance(1);
    EXPECT_TRUE(own.canBeTeleported(500));
    own.markAsTeleported();
    // set runs again inside bind and drops the mark made just before, although no time has passed.
    bind(own);
    EXPECT_TRUE(own.canBeTeleported(500)) << "a new binding is teleportable at once";
}

TEST_F(BallTest, PortalsResizeAndMoveTheBall)
{
    TestBall own;
    // Before any binding the diameter reads as 0, and the two setters that follow must have no
    // effect.
    EXPECT_DOUBLE_EQ(own.diameterSize(), 0.0);
    own.setDiameterSize(12);
    own.moveTo(Point2D(1, 1));
    bind(own);
    // This is the ball's own width, not the 30 of the overlay.
    EXPECT_DOUBLE_EQ(own.diameterSize(), 24.0);
    own.setDiameterSize(12);
    // Resizing keeps the centre: 400 and 300 each plus and minus 6. The overlay gets the same size
    // as the sprite, so its wider margin is gone.
    EXPECT_EQ(sprite->area(), lyr::Rect2D(394, 294, 406, 306));
    EXPECT_EQ(overlay->area(), lyr::Rect2D(394, 294, 406, 306));
    EXPECT_DOUBLE_EQ(own.diameterSize(), 12.0);
    own.moveTo(Point2D(50, 60));
    // The move is both applied at once and scheduled as the next position, and the sprites follow
    // without waiting for synchronizeBodyWithSprite.
    EXPECT_EQ(body->position(), Point2D(50, 60));
    EXPECT_TRUE(body->willPositionChange());
    EXPECT_EQ(body->nextPosition(), Point2D(50, 60));
    EXPECT_EQ(sprite->middle(), Point2D(50, 60));
    EXPECT_EQ(overlay->middle(), Point2D(50, 60));
}

TEST_F(BallTest, EffectsRunUntilTheyFinish)
{
    TestBall own;
    auto* once = new StepEffect();
    once->lifetime = 1;
    auto* other = new OtherEffect();
    own.enter(once);
    own.enter(other);
    bind(own);

    // Played in the opposite order to their registration, which shows that the active list follows
    // the order of play.
    own.playEffect("ball_test::OtherEffect");
    own.playEffect("ball_test::StepEffect");
    EXPECT_EQ(own.activeEffects(), (lyr::Vector<BallEffect*>{other, once}));
    // The layers are sprite 0, overlay 1, other 2 and once 3.
    EXPECT_EQ(scene->findLayer(once), 3);
    own.process(*renderer->settings());
    // Playing resets an effect before starting it. After one step, once has reached its lifetime
    // of 1 and is cleared, while other has lifetime 0 and stays.
    EXPECT_EQ(calls(), (std::vector<std::string>{"other:reset", "other:start", "step:reset", "step:start",
                                                 "other:process", "step:process", "step:clear"}));
    EXPECT_EQ(own.activeEffects(), lyr::Vector<BallEffect*>{other});
    EXPECT_LT(scene->findLayer(once), 0);

    // Played again while active: restarted, not added twice.
    calls().clear();
    own.playEffect("ball_test::OtherEffect");
    EXPECT_EQ(calls(), (std::vector<std::string>{"other:reset", "other:start"}));
    EXPECT_EQ(own.activeEffects(), lyr::Vector<BallEffect*>{other});
    // Sprite, overlay and other: the replay did not add a second node.
    EXPECT_EQ(scene->objectCount(), 3u);
    own.playEffect("nothing");
    EXPECT_EQ(own.activeEffects().size(), 1u);

    // Pause and resume in list order; reset empties the list without clearing.
    own.playEffect("ball_test::StepEffect");
    calls().clear();
    own.pause();
    own.resume();
    own.reset();
    // The missing entries matter too: the ball's reset calls neither resetEffect nor clear on the
    // effects.
    EXPECT_EQ(calls(), (std::vector<std::string>{"other:pause", "step:pause", "other:resume", "step:resume"}));
    EXPECT_TRUE(own.activeEffects().empty());
    // Both effects remain as scene nodes next to the two sprites, although the active list is
    // empty.
    EXPECT_EQ(scene->objectCount(), 4u);

    // Erase clears every active effect and takes the ball out of its scene and world.
    lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
    world->addBodyToGroup("ball", body.get());
    // Needed because the reset emptied the list. Only other is active now, so erase clears it
    // alone, even though the step effect is still in the scene.
    own.playEffect("ball_test::OtherEffect");
    calls().clear();
    own.erase();
    EXPECT_EQ(calls(), (std::vector<std::string>{"other:clear"}));
    EXPECT_EQ(own.sprite(), nullptr);
    EXPECT_EQ(own.overlaySprite(), nullptr);
    EXPECT_EQ(own.body(), nullptr);
    EXPECT_FALSE(world->isBodyInWorld(body.get()));
    EXPECT_LT(scene->findLayer(sprite.get()), 0);
    EXPECT_LT(scene->findLayer(overlay.get()), 0);
    EXPECT_TRUE(own.activeEffects().empty());
    // A second erase finds nothing bound and has to be harmless.
    own.erase();
}

// Without bind there is no process, scene or body, so both ways to activate an effect must
// decline: no call reaches the effect, and each leaves a debug line.
TEST_F(BallTest, AnUnboundBallStartsNoEffect)
{
    TestBall own;
    own.enter(new StepEffect());
    gametesting::LogCapture log;
    own.playEffect("ball_test::StepEffect");
    picojson::value saved;
    // parse returns an error text, so an empty one means success.
    ASSERT_TRUE(picojson::parse(saved, R"([{"name": "ball_test::StepEffect", "steps": 2}])").empty());
    own.deserializeActiveEffects(saved, lyr::Size2D(800, 600));
    EXPECT_TRUE(own.activeEffects().empty());
    EXPECT_TRUE(calls().empty());
    size_t debug = 0;
    for (const gametesting::Logged& line : log.lines()) {
        // Only debug lines that mention game::Ball count, so messages from other parts do not
        // disturb the total of two, one per declined request.
        debug += line.priority == lyr::log::DEBUG && line.text.find("game::Ball") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(debug, 2u);
}

TEST_F(BallTest, ActiveEffectsAreSavedAndRestoredByClassName)
{
    TestBall own;
    auto* step = new StepEffect();
    auto* other = new OtherEffect();
    own.enter(step);
    own.enter(other);
    bind(own);
    own.playEffect("ball_test::StepEffect");
    // Brings the step effect to 1 before other is played, so the two are saved with different
    // counts, 1 and 0.
    own.process(*renderer->settings());
    own.playEffect("ball_test::OtherEffect");
    other->ownName = "its own";
    picojson::value saved;
    ASSERT_TRUE(
        picojson::parse(saved, R"([{"steps": 1, "name": "ball_test::StepEffect"}, {"steps": 0, "name": "its own"}])")
            .empty());
    // Keys may stand in any order, as picojson keeps an object in a sorted map; the array order
    // must match the order of play.
    EXPECT_EQ(own.serializeActiveEffects(), saved);

    struct Case
    {
        const char* name;
        const char* saved;
        lyr::Vector<BallEffect*> active;
        int steps;
    };
    // The cases share one ball and build on each other. A saved array replaces the active list, so
    // the second case drops other. Entries without a known string name are skipped. A repeated
    // name is restored again, so the last count, 3, wins while the effect is listed once. A value
    // that is not an array changes nothing, which is why the last row repeats the result before
    // it.
    const Case cases[] = {
        {"two effects", R"([{"name": "ball_test::OtherEffect", "steps": 4}, {"name": "ball_test::StepEffect", "steps": 2}])",
         {other, step}, 2},
        {"unknown names skipped", R"([{"name": "nothing"}, 5, {"steps": 1}, {"name": 3}, {"name": "ball_test::StepEffect", "steps": 7}])",
         {step}, 7},
        {"the same one twice", R"([{"name": "ball_test::StepEffect", "steps": 1}, {"name": "ball_test::StepEffect", "steps": 3}])",
         {step}, 3},
        {"not an array", R"({"name": "ball_test::OtherEffect"})", {step}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picojson::value value;
        ASSERT_TRUE(picojson::parse(value, c.saved).empty());
        calls().clear();
        own.deserializeActiveEffects(value, lyr::Size2D(800, 600));
        EXPECT_EQ(own.activeEffects(), c.active);
        EXPECT_EQ(step->steps, c.steps);
        // Other calls, such as deserialize, are allowed here; only a start would be too early.
        for (const std::string& call : calls()) {
            EXPECT_EQ(call.find("start"), std::string::npos) << "restored effects wait for start";
        }
        for (BallEffect* effect : c.active) {
            EXPECT_GE(scene->findLayer(effect), 0);
        }
    }
    calls().clear();
    // The delayed start reaches the restored effects; by now step is the only one active.
    own.start();
    EXPECT_EQ(calls(), std::vector<std::string>{"step:start"});
}

// Covers the way from a script call through makeEffectCallable to the effect registered under the
// setter's class, which must be the same object that homingEffect returns.
TEST_F(BallTest, TheHomingSettersReachTheTableEntry)
{
    using game::balleffects::HomingBallEffect;
    EXPECT_EQ(ball->effect("game::balleffects::HomingBallEffect"), ball->homingEffect());
    EXPECT_EQ(ball->effect("game::balleffects::Other"), nullptr);
    EXPECT_EQ(HomingBallEffect::globalMetaData()->ancestors().front(), BallEffect::globalMetaData());

    jsglue::Context* context = game->context();
    context->registerCallable("animation", ball->makeEffectCallable(&HomingBallEffect::initAnimationProperties), true);
    context->registerCallable("impulse", ball->makeEffectCallable(&HomingBallEffect::initImpulseProperties), true);
    context->registerCallable("particles", ball->makeEffectCallable(&HomingBallEffect::initParticleProperties), true);
    // The six particle arguments all differ, so two swapped parameters would show. The fourth is
    // the count per emission, checked separately below because it is an unsigned integer.
    script("animation(['homing/1', 'homing/2'], 40);"
           "impulse(1.5, 2.5, 3, 'sounds/homing');"
           "particles(1, 2, 3, 4, 5, 6);");
    const HomingBallEffect* homing = ball->homingEffect();
    EXPECT_EQ(homing->frames(), (lyr::Vector<lyr::String>{"homing/1", "homing/2"}));
    EXPECT_DOUBLE_EQ(homing->cycleTime(), 40.0);
    EXPECT_DOUBLE_EQ(homing->duration(), 1.5);
    EXPECT_DOUBLE_EQ(homing->impulseSpeed(), 2.5);
    EXPECT_EQ(homing->impulseCount(), 3u);
    EXPECT_EQ(homing->impulseSound(), "sounds/homing");
    EXPECT_EQ((lyr::Vector<double>{homing->particleLifetime(), homing->emissionInterval(), homing->particleSpeed(),
                                   homing->smallestDeviation(), homing->largestDeviation()}),
              (lyr::Vector<double>{1, 2, 3, 5, 6}));
    EXPECT_EQ(homing->particlesPerEmission(), 4u);

    // A setter for a class the table does not hold: a warning, nothing else.
    TestBall own;
    // This ball never had a StepEffect entered, so the lookup by class name fails when the script
    // calls it, not when the callable is made.
    context->registerCallable("stepless", own.makeEffectCallable(&StepEffect::setTag), true);
    gametesting::LogCapture log;
    script("stepless('x');");
    const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("ball_test::StepEffect"), std::string::npos);
    EXPECT_TRUE(calls().empty());
}

} // namespace ball_test
