// The homing ball effect on a Game without a window, on a manual clock: its impulses toward the cards of a level
// database, its sparks, and its saved form.
#include "../gameplaytesting.h"

#include "game/ball.h"
#include "game/balleffects/homingballeffect.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/gamehelpers.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{

using game::balleffects::HomingBallEffect;
using gametesting::gameplayCalls;
using lyr::Point2D;

// Fixture with one card to the upper right of the ball and a ball whose homing effect has known
// settings. The tests call process and render themselves and move the manual clock, and nothing
// steps the physics world, so the body stays at (400, 100) and only its velocity changes.
class HomingTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The world must exist before the card settings below take its pointer.
        process->recreateWorld();
        lyr::Ref<lyr::db::Database> database(gametesting::cardDatabase({lyr::Rect2D(580, 380, 620, 436)}));
        game::cards::CardSettings settings;
        settings.game(game.get()).scene(scene).world(process->world());
        process->cards()->init(database.get(), settings, nullptr);
        auto* sprite = new lyr::Sprite2D();
        // Centred on (400, 100), the same point the body is given below.
        sprite->setArea(lyr::Rect2D(388, 88, 412, 112));
        body = new lyr::p2d::Body();
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 12));
        body->setCurrentPosition(Point2D(400, 100));
        body->setCurrentTangentialVelocity(Point2D(0, 100));
        process->ball()->set(sprite, nullptr, body);
        homing = process->ball()->homingEffect();
        // Two impulses split the 3,000 ms into three equal parts, 3000 / (2 + 1) = 1000, so they
        // fall due at 1,000 and 2,000 ms. Each adds 250 to the ball's speed.
        homing->initImpulseProperties(3000, 250, 2, "sounds/ball_hit");
        // The emission interval of 1e9 ms keeps sparks out of the impulse checks; tests about
        // sparks set their own interval.
        homing->initParticleProperties(1000, 1e9, 40, 1, -0.3, 0.3);
        // The effect sends no impulse until the battle has started.
        battleStarted() = true;
        // Drops calls recorded during the setup, so that a test counts only its own sounds.
        gameplayCalls().clear();
    }
    void TearDown() override
    {
        process->ball()->set(nullptr, nullptr, nullptr);
        GameplayTest::TearDown();
    }
    /// Steps of 100 ms from now to the main time end, noting the main times of the impulses.
    std::vector<double> run(double end)
    {
        std::vector<double> impulses;
        // The main time follows the clock between process calls. A run to 3,000 therefore makes
        // its last process call at 2,900 and leaves the loop once the clock reaches 3,000.
        while (homing->mainTime() < end && !homing->isFinished()) {
            const unsigned int before = homing->impulsesSent();
            homing->process(process, process->ball());
            if (homing->impulsesSent() != before) {
                impulses.push_back(homing->mainTime());
            }
            // Advancing after the process call lets the starting time be processed too, and makes
            // each noted time the one at which its impulse was sent.
            clock.advance(100);
        }
        return impulses;
    }

    // The same object the ball holds, so a test can set its velocity and read the result directly.
    lyr::p2d::Body* body = nullptr;
    HomingBallEffect* homing = nullptr;
};

TEST_F(HomingTest, ImpulsesTurnTheBallToTheNearestCardAtTheirTimes)
{
    homing->resetEffect();
    homing->start();
    EXPECT_EQ(run(3000), (std::vector<double>{1000, 2000}));
    // No process call was made at 3,000 ms, so the end has to follow from the elapsed time alone.
    EXPECT_TRUE(homing->isFinished());
    EXPECT_DOUBLE_EQ(homing->mainTime(), 3000);
    EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/ball_hit", "sounds/ball_hit"}));

    // Each impulse points the ball at the card's centre (600, 408) with the impulse speed added.
    homing->resetEffect();
    // The run above left the ball faster by two impulses; the check below needs the starting speed
    // of 100 again.
    body->setCurrentTangentialVelocity(Point2D(0, 100));
    homing->start();
    clock.advance(1000);
    homing->process(process, process->ball());
    // The new speed is 100 + 250 = 350, and the old upward direction is dropped entirely.
    const Point2D expected = lyr::p2d::unit(Point2D(600, 408) - Point2D(400, 100)) * 350;
    EXPECT_NEAR(body->tangentialVelocity().x(), expected.x(), 1e-9);
    EXPECT_NEAR(body->tangentialVelocity().y(), expected.y(), 1e-9);

    // Nothing before the battle or while the game is paused.
    const unsigned int sent = homing->impulsesSent();
    // This brings the main time to 2,000 ms, when the second impulse is due, so only the battle
    // flag can hold it back.
    clock.advance(1000);
    battleStarted() = false;
    homing->process(process, process->ball());
    EXPECT_EQ(homing->impulsesSent(), sent);
    battleStarted() = true;

    // No impulses: sparks alone for the whole time.
    homing->initImpulseProperties(3000, 250, 0, "");
    homing->initParticleProperties(1000, 500, 40, 1, 0, 0);
    homing->resetEffect();
    homing->start();
    EXPECT_TRUE(run(3000).empty());
    EXPECT_TRUE(homing->isFinished());
    // The first sparks are past their 1,000 ms lifetime by now but still counted: expired sparks
    // are removed in render, which this test never calls.
    EXPECT_EQ(homing->particles().size(), 5u) << "at 500 to 2,500 ms; none once finished";

    // Restored at 2,500 ms with one impulse sent: the second comes at once and the effect ends 500 ms later.
    homing->initImpulseProperties(3000, 250, 2, "");
    homing->resetEffect();
    picojson::value saved;
    ASSERT_TRUE(picojson::parse(saved, R"({"main_time": 2500, "impulses_sent": 1})").empty());
    // Comes after resetEffect, which would wipe the restored state, and before start, which
    // continues from the restored 2,500 ms. The second impulse was due at 2,000 ms, so the first
    // process call sends it.
    homing->deserialize(saved, process, lyr::Size2D(800, 600));
    homing->start();
    EXPECT_EQ(run(3000), (std::vector<double>{2500}));
    EXPECT_DOUBLE_EQ(homing->mainTime(), 3000);
}

TEST_F(HomingTest, EmissionsMakeOneToNSparksSpreadBehindTheBall)
{
    struct Row
    {
        unsigned int perEmission;
        size_t least;
        size_t most;
    };
    // A setting of 0 still gives one spark, as 1 does; 4 gives from one to four.
    for (const Row& row : {Row{0, 1, 1}, Row{1, 1, 1}, Row{4, 1, 4}}) {
        SCOPED_TRACE(row.perEmission);
        homing->initParticleProperties(1000, 100, 40, row.perEmission, -0.3, 0.3);
        std::set<size_t> counts;
        // Fixed seeds make the draws repeatable, and 30 of them are enough for both the smallest
        // and the largest count to turn up.
        for (uint32_t seed = 0; seed < 30; ++seed) {
            homing->reseedGenerator(seed);
            homing->resetEffect();
            homing->start();
            // Exactly one interval, so the process call makes a single emission.
            clock.advance(100);
            homing->process(process, process->ball());
            counts.insert(homing->particles().size());
            for (const auto& particle : homing->particles()) {
                // Behind the ball (it rises): within 0.3 of straight down, at the particles' speed.
                EXPECT_LT(particle.velocity.y(), 0.0);
                EXPECT_NEAR(lyr::p2d::modulo(particle.velocity), 40.0, 1e-9);
                // The angle is measured from straight down: a velocity of (0, -40) gives 0.
                EXPECT_LE(std::fabs(std::atan2(particle.velocity.x(), -particle.velocity.y())), 0.3 + 1e-9);
            }
        }
        // The set is sorted, so its ends are the smallest and largest counts seen.
        EXPECT_EQ(*counts.begin(), row.least);
        EXPECT_EQ(*counts.rbegin(), row.most);
    }

    // The deviations in either order give the same spread on the same seed.
    std::vector<Point2D> spreads[2];
    int i = 0;
    for (const auto& deviations : {std::pair<double, double>{0.3, -0.3}, std::pair<double, double>{-0.3, 0.3}}) {
        homing->initParticleProperties(1000, 100, 40, 4, deviations.first, deviations.second);
        homing->reseedGenerator(7);
        homing->resetEffect();
        homing->start();
        clock.advance(100);
        homing->process(process, process->ball());
        for (const auto& particle : homing->particles()) {
            spreads[i].push_back(particle.velocity);
        }
        ++i;
    }
    EXPECT_EQ(spreads[0], spreads[1]);
}

TEST_F(HomingTest, SavedSparksComeBackRescaledAndMalformedKeysReadAsZero)
{
    homing->initParticleProperties(1000, 100, 40, 1, 0, 0);
    homing->resetEffect();
    homing->start();
    clock.advance(100);
    homing->process(process, process->ball());
    clock.advance(50);
    ASSERT_EQ(homing->particles().size(), 1u);
    // A copy, because resetEffect below empties the list before the comparison.
    const HomingBallEffect::ParticleState particle = homing->particles()[0];
    const picojson::value saved = homing->serialize();
    // The spark left at 100 ms and the clock moved on 50: the main time reads 150, while the
    // emission timer, restarted by the emission, and the spark's age both read 50.
    EXPECT_DOUBLE_EQ(saved.get("main_time").get<double>(), 150);
    EXPECT_DOUBLE_EQ(saved.get("particle_time").get<double>(), 50);
    EXPECT_DOUBLE_EQ(saved.get("impulses_sent").get<double>(), 0);
    ASSERT_EQ(saved.get("states").get<picojson::array>().size(), 1u);
    EXPECT_DOUBLE_EQ(saved.get("states").get<picojson::array>()[0].get("time").get<double>(), 50);

    // Saved at 2,000 x 1,000, continued at 1,000 x 500.
    const auto actual = ScreenResolution::actualResolution();
    // Positions scale by current over saved size, here 1000 / 2000 and 500 / 1000, so both
    // coordinates halve. Velocity is not scaled.
    ScreenResolution::setActualResolution(1000, 500);
    homing->resetEffect();
    homing->deserialize(saved, process, lyr::Size2D(2000, 1000));
    // The resolution is shared beyond this test, so it is put back before an ASSERT can leave the
    // function early.
    ScreenResolution::setActualResolution(actual.first, actual.second);
    ASSERT_EQ(homing->particles().size(), 1u);
    EXPECT_DOUBLE_EQ(homing->particles()[0].point.x(), particle.point.x() / 2);
    EXPECT_DOUBLE_EQ(homing->particles()[0].point.y(), particle.point.y() / 2);
    EXPECT_EQ(homing->particles()[0].velocity, particle.velocity);
    EXPECT_DOUBLE_EQ(homing->particles()[0].age(), 50) << "its timer waits for start";
    EXPECT_DOUBLE_EQ(homing->mainTime(), 150);

    picojson::value bad;
    // A string for a number, a negative count and an object in place of an array; parse returns an
    // empty string on success, so the JSON itself is valid.
    ASSERT_TRUE(picojson::parse(bad, R"({"main_time": "x", "impulses_sent": -3, "states": {"a": 1}})").empty());
    homing->resetEffect();
    homing->deserialize(bad, process, lyr::Size2D(800, 600));
    EXPECT_EQ(homing->mainTime(), 0);
    EXPECT_EQ(homing->impulsesSent(), 0u);
    EXPECT_TRUE(homing->particles().empty());
    // An entry with an unusable point is not dropped: it becomes a spark at (0, 0).
    ASSERT_TRUE(picojson::parse(bad, R"({"states": [{"point": 3}]})").empty());
    homing->deserialize(bad, process, lyr::Size2D(800, 600));
    ASSERT_EQ(homing->particles().size(), 1u);
    EXPECT_EQ(homing->particles()[0].point, Point2D(0, 0));
}

TEST_F(HomingTest, SparksFadeAnimateAndGoAtTheirLifetime)
{
    lyr::resource::Tree* tree = renderer->tree("");
    auto* texture = new lyr::Texture();
    texture->m_width = 64;
    texture->m_height = 64;
    tree->root()->addResource("textures/sparks", texture, true);
    lyr::Vector<lyr::String> frames;
    for (int i = 0; i < 4; ++i) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/sparks";
        // Each frame gets its own 12 pixel strip of the shared texture, so the rectangle alone
        // tells which frame is showing.
        options->TextureRectangle = lyr::Rect2D(12 * i, 0, 12 * i + 12, 12);
        options->Rectangle = lyr::Rect2D(0, 0, 12, 12);
        frames.push_back("test/spark_" + lyr::String::number(i));
        tree->root()->addResource(frames.back(), options, true);
    }
    // Four frames over 400 ms give 100 ms each, repeating.
    homing->initAnimationProperties(frames, 400);
    homing->initParticleProperties(1000, 100, 40, 1, 0, 0);
    homing->resetEffect();
    scene->addNode(homing);
    homing->start();
    clock.advance(100);
    homing->process(process, process->ball());
    ASSERT_EQ(homing->particles().size(), 1u);
    lyr::Sprite2D* sprite = homing->particleSprite();

    struct Row
    {
        double age;
        const char* frame;
        int transparency;
    };
    double age = 0;
    // Frame is age / 100, rounded down, modulo 4: 420 wraps to frame 0. Transparency is 255 * age
    // / 1000, rounded down: 250 gives 63.75, so 63.
    for (const Row& row : {Row{50, "test/spark_0", 12}, Row{250, "test/spark_2", 63}, Row{420, "test/spark_0", 107},
                           Row{500, "test/spark_1", 127}}) {
        SCOPED_TRACE(row.age);
        // Ages are counted from the emission, so the clock moves only by the difference from the
        // previous row.
        clock.advance(row.age - age);
        age = row.age;
        const Point2D before = homing->particles()[0].point;
        homing->render();
        EXPECT_EQ(sprite->color().a(), row.transparency);
        EXPECT_EQ(sprite->getOptions()->TextureRectangle, renderer->tree("")->get<lyr::Sprite2D::Options>(row.frame)->TextureRectangle);
        // Moved by its velocity over a frame (59 frames a second).
        EXPECT_NEAR(homing->particles()[0].point.y() - before.y(), -40.0 / 59.0, 1e-9);
    }
    // The last row left the age at 500, so this makes 999, one short of the lifetime.
    clock.advance(499);
    homing->render();
    EXPECT_EQ(homing->particles().size(), 1u);
    clock.advance(1);
    homing->render();
    EXPECT_TRUE(homing->particles().empty()) << "gone at the frame its age reaches the lifetime";

    // No frames: sparks age and go all the same, nothing is drawn and nothing fails.
    homing->initAnimationProperties({}, 400);
    clock.advance(100);
    homing->process(process, process->ball());
    homing->render();
    // Over 1,000 ms have passed since the last emission, yet one process call makes one emission;
    // missed intervals are not made up.
    EXPECT_EQ(homing->particles().size(), 1u);
    // Cleared: out of the scene, nothing left to draw.
    homing->clear();
    EXPECT_TRUE(homing->particles().empty());
    EXPECT_FALSE(lists(scene, homing));
}

} // namespace
