// The ball stand-in on a Game without a window, with the engine's physics.
#include "actortesting.h"
#include "gametesting.h"

#include "game/ball.h"
#include "game/balleffects/homingballeffect.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using game::Ball;
using lyr::Point2D;

lyr::Ref<lyr::p2d::Body> ballBody(const Point2D& at, const Point2D& velocity)
{
    lyr::Ref<lyr::p2d::Body> body(new lyr::p2d::Body());
    body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 12));
    body->setCurrentPosition(at);
    body->setCurrentTangentialVelocity(velocity);
    return body;
}

void expectNear(const Point2D& actual, const Point2D& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

class BallTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        ball = process->ball();
        process->gameplaySettings()->max_ball_speed = 700;
    }

    Ball* ball = nullptr;
};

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
    const Case cases[] = {
        {"slowed when faster", SlowDown, {300, 400}, 300, 2, {150, 200}},
        {"not slowed at the limit", SlowDown, {180, 240}, 300, 2, {180, 240}},
        {"not slowed when slower", SlowDown, {0, -100}, 300, 2, {0, -100}},
        {"sped up at the limit", SpeedUp, {180, 240}, 300, 2, {360, 480}},
        {"not sped up when faster", SpeedUp, {0, 301}, 300, 2, {0, 301}},
        {"a factor of 0 counts as 1 when slowing", SlowDown, {300, 400}, 300, 0, {300, 400}},
        {"a factor of 0 counts as 1 when speeding", SpeedUp, {180, 240}, 300, 0, {180, 240}},
        {"a tiny factor counts as 1", SlowDown, {300, 400}, 300, 1e-7, {300, 400}},
        {"a negative factor turns the ball", SpeedUp, {3, 4}, 10, -2, {-6, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(400, 300), c.velocity);
        ball->set(nullptr, nullptr, body.get());
        if (c.rule == SlowDown) {
            ball->slowDownBallSpeedIfGreater(c.limit, c.factor);
        } else {
            ball->speedUpBallSpeedIfSlower(c.limit, c.factor);
        }
        expectNear(body->tangentialVelocity(), c.expected);
        // Applied at once, never scheduled.
        EXPECT_FALSE(body->willTangentialVelocityChange());
    }
    ball->set(nullptr, nullptr, nullptr);
    ball->slowDownBallSpeedIfGreater(0, 2);
    ball->speedUpBallSpeedIfSlower(1000, 2);
}

TEST_F(BallTest, LimitBallSpeedCapsAScheduledVelocity)
{
    struct Case
    {
        const char* name;
        bool scheduled;
        Point2D velocity;
        Point2D expected;
    };
    const Case cases[] = {
        {"faster than the maximum", true, {0, 900}, {0, 700}},
        {"faster, at an angle", true, {-600, -800}, {-420, -560}},
        {"slower", true, {300, 400}, {300, 400}},
        {"nothing scheduled", false, {0, 900}, {0, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(400, 300), c.scheduled ? Point2D() : c.velocity);
        if (c.scheduled) {
            body->sheduleTangentialVelocity(c.velocity);
        }
        ball->set(nullptr, nullptr, body.get());
        ball->limitBallSpeed(process->gameplaySettings());
        EXPECT_EQ(body->willTangentialVelocityChange(), c.scheduled);
        expectNear(c.scheduled ? body->nextTangentialVelocity() : body->tangentialVelocity(), c.expected);
        ball->limitBallSpeed(nullptr);
    }
}

TEST_F(BallTest, ProcessKeepsTheSpritesOnTheBodyAndBringsALostBallBack)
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
        {"below", {400, -30}, {0, -900}, true},
        {"right", {830, 300}, {10, 0}, true},
        {"above", {400, 625}, {0, 100}, true},
    };
    gametesting::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
        lyr::Ref<lyr::Sprite2D> overlay(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(0, 0, 24, 24));
        overlay->setArea(lyr::Rect2D(0, 0, 30, 30));
        lyr::Ref<lyr::p2d::Body> body = ballBody(c.at, c.velocity);
        ball->set(sprite.get(), overlay.get(), body.get());
        const size_t warnings = log.atLeast(lyr::log::WARNING).size();
        ball->process(*renderer->settings());
        const Point2D centre = c.returned ? Point2D(400, 300) : c.at;
        EXPECT_EQ(body->position(), centre);
        EXPECT_EQ(sprite->middle(), centre);
        EXPECT_EQ(overlay->middle(), centre);
        EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), warnings + (c.returned ? 1 : 0));
        // A returned ball keeps its direction at no more than the maximum speed.
        const double speed = lyr::p2d::modulo(c.velocity);
        EXPECT_EQ(body->willTangentialVelocityChange(), c.returned && speed > 700);
        if (body->willTangentialVelocityChange()) {
            expectNear(body->nextTangentialVelocity(), lyr::p2d::unit(c.velocity) * 700.0);
        }
    }
    ball->set(nullptr, nullptr, nullptr);
    ball->process(*renderer->settings());
}

TEST_F(BallTest, TheWholeTextureAtEveryAngle)
{
    ball->setParameters(24, 24, "textures/ball", "ball/overlay");
    EXPECT_EQ(ball->size(), lyr::Size2D(24, 24));
    EXPECT_EQ(ball->texture(), "textures/ball");
    EXPECT_EQ(ball->overlay(), "ball/overlay");
    // Without the texture: the all-zero rectangle.
    EXPECT_EQ(ball->settingsForAngle(1.0), Ball::FrameSettings(lyr::Rect2D(0, 0, 0, 0), false, false));

    lyr::resource::Tree* tree = renderer->tree("");
    if (!tree) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    auto* texture = new lyr::Texture();
    texture->m_width = 24;
    texture->m_height = 32;
    ASSERT_TRUE(tree->root()->addResource("textures/ball", texture, true));
    for (double angle : {0.0, 1.0, 4.0, -1.0, 7.5}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(ball->settingsForAngle(angle), Ball::FrameSettings(lyr::Rect2D(0, 0, 24, 32), false, false));
    }
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(200, 200), Point2D());
    ball->set(sprite.get(), nullptr, body.get());
    ball->process(*renderer->settings());
    EXPECT_EQ(sprite->textureCoordinates(), lyr::Rect2D(0, 0, 24, 32));
    ball->set(nullptr, nullptr, nullptr);
}

TEST_F(BallTest, EraseTakesTheBallOutOfTheLevel)
{
    lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    lyr::Ref<lyr::Sprite2D> overlay(new lyr::Sprite2D());
    lyr::Ref<lyr::p2d::Body> body = ballBody(Point2D(400, 300), Point2D());
    scene->addNode(sprite.get());
    scene->addNode(overlay.get());
    world->addBodyToGroup("ball", body.get());
    ball->set(sprite.get(), overlay.get(), body.get());

    ball->erase();
    EXPECT_EQ(ball->body(), nullptr);
    EXPECT_EQ(ball->sprite(), nullptr);
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_FALSE(world->isBodyInWorld(body.get()));
    ball->erase();

    // Erased from a collision handler, the body leaves when the step ends; the level's scene may be gone already.
    lyr::Ref<lyr::p2d::Body> other = ballBody(Point2D(100, 100), Point2D(0, -600));
    lyr::Ref<lyr::p2d::Body> wall = ballBody(Point2D(100, 80), Point2D());
    world->addBodyToGroup("ball", other.get());
    world->addBodyToGroup("walls", wall.get());
    lyr::Ref<lyr::Sprite2D> orphan(new lyr::Sprite2D());
    {
        lyr::Ref<lyr::Scene> gone(new lyr::Scene());
        gone->addNode(orphan.get());
    }
    ball->set(orphan.get(), nullptr, other.get());
    bool inWorldDuringStep = false;
    world->addHandler("walls", "ball", [&](const lyr::p2d::BasicCollisionEvent&) {
        ball->erase();
        inWorldDuringStep = world->isBodyInWorld(other.get());
    });
    world->step(1.0 / 60.0);
    EXPECT_TRUE(inWorldDuringStep);
    EXPECT_FALSE(world->isBodyInWorld(other.get()));
}

TEST_F(BallTest, EffectsAreLeftOutButTheHomingSettingsAreKept)
{
    EXPECT_TRUE(ball->canBeTeleported(0));
    EXPECT_TRUE(ball->canBeTeleported(1e9));
    ball->playEffect("game::balleffects::HomingBallEffect");
    ball->playEffect("nothing");
    EXPECT_EQ(ball->serializeActiveEffects(), picojson::value(picojson::array()));
    ball->pause();
    EXPECT_TRUE(ball->isPaused());
    ball->resume();
    EXPECT_FALSE(ball->isPaused());

    EXPECT_EQ(ball->effect("game::balleffects::HomingBallEffect"), ball->homingEffect());
    EXPECT_EQ(ball->effect("game::balleffects::Other"), nullptr);

    using game::balleffects::HomingBallEffect;
    jsglue::Context* context = game->context();
    context->registerCallable("animation", ball->makeEffectCallable(&HomingBallEffect::initAnimationProperties), true);
    context->registerCallable("impulse", ball->makeEffectCallable(&HomingBallEffect::initImpulseProperties), true);
    context->registerCallable("particles", ball->makeEffectCallable(&HomingBallEffect::initParticleProperties), true);
    script("animation(['homing/1', 'homing/2'], 40);"
           "impulse(1.5, 2.5, 3, 'sounds/homing');"
           "particles(1, 2, 3, 4, 5, 6);");
    const HomingBallEffect* homing = ball->homingEffect();
    EXPECT_EQ(homing->frames(), (lyr::Vector<lyr::String>{"homing/1", "homing/2"}));
    EXPECT_DOUBLE_EQ(homing->frameTime(), 40.0);
    EXPECT_EQ(homing->impulseValues(), (lyr::Vector<double>{1.5, 2.5}));
    EXPECT_EQ(homing->impulseCount(), 3u);
    EXPECT_EQ(homing->impulseName(), "sounds/homing");
    EXPECT_EQ(homing->particleValues(), (lyr::Vector<double>{1, 2, 3, 5, 6}));
    EXPECT_EQ(homing->particleCount(), 4u);
}

TEST_F(BallTest, SavedEffectsAreNotRestored)
{
    gametesting::LogCapture log;
    const auto debugLines = [&]() {
        size_t count = 0;
        for (const gametesting::Logged& line : log.lines()) {
            count += line.priority == lyr::log::DEBUG ? 1 : 0;
        }
        return count;
    };
    ball->deserializeActiveEffects(picojson::value(), lyr::Size2D(800, 600));
    ball->deserializeActiveEffects(picojson::value(picojson::array()), lyr::Size2D(800, 600));
    EXPECT_EQ(debugLines(), 0u);
    picojson::value saved;
    ASSERT_TRUE(picojson::parse(saved, R"([{"name": "game::balleffects::HomingBallEffect"}])").empty());
    ball->deserializeActiveEffects(saved, lyr::Size2D(800, 600));
    EXPECT_EQ(debugLines(), 1u);
    EXPECT_EQ(ball->serializeActiveEffects(), picojson::value(picojson::array()));
}

} // namespace
