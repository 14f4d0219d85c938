// The bomb and its rockets on a Game without a window, on a manual clock: the picture's three stages, the volley,
// the rockets' curves, trails, colours and explosions, pause, the settings' guards, and rockets in a real physics
// world with the gameplay process's collision handlers.
#include "../gameplaytesting.h"
#include "../gametesting.h"

#include "game/bombs/bombrocket.h"
#include "game/bombs/bombs.h"
#include "game/cards/card.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/randomdraws.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using game::bombs::BombRocket;
using game::bombs::Bombs;
using gametesting::gameplayCalls;
using lyr::AColor;
using lyr::Point2D;

const AColor Red(255, 80, 80, 0);
const AColor Blue(80, 200, 255, 0);
const AColor Yellow(255, 220, 60, 0);
const AColor White(255, 255, 255, 0);
const Point2D Launch(400, 48);

class BombsTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        lyr::resource::Folder* root = renderer->tree("")->root();
        auto* texture = new lyr::Texture();
        texture->m_width = 512;
        texture->m_height = 512;
        root->addResource("test/sheet", texture, true);
        addLook("test/bomb_en", 160, 160);
        addLook("test/bomb_ru", 100, 80);
        addLook("test/look_0", 24, 24);
        addLook("test/look_1", 18, 18);
        addLook("test/look_2", 12, 12);
        addLook("test/look_3", 8, 8);
        process->recreateWorld();
        world = process->world();
        world->addGroup("rocket");
        playerSprite = lyr::makeRef<lyr::Sprite2D>();
        playerSprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(playerSprite.get());
        game->player()->init(playerSprite.get(), false);
        bombs = process->bombs();
        configure(6);
        process->incrementBomb(3);
        bombs->reset();
        gameplayCalls().clear();
    }
    void TearDown() override
    {
        bombs->markAllRocketsAsDead();
        GameplayTest::TearDown();
    }

    void addLook(const char* name, double w, double h)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "test/sheet";
        options->TextureRectangle = lyr::Rect2D(0, 0, w, h);
        options->Rectangle = lyr::Rect2D(0, 0, w, h);
        renderer->tree("")->root()->addResource(name, options, true);
    }
    /// The shipped tuning, with the test looks.
    void configure(unsigned int rockets)
    {
        bombs->setSpriteParameters({"test/bomb_en", "test/bomb_ru"}, 20, 1.5, 400, 500, 400);
        bombs->setRocketEmitProperties(600, 120);
        bombs->setRocketCount(rockets);
        bombs->setRocketPartOptions({"test/look_0", "test/look_1", "test/look_2", "test/look_3"});
        bombs->setRocketPartsCount({1, 4, 3});
        bombs->setRocketColors({Red, Blue, Yellow});
        bombs->setRocketHeadRotationPeriod(500);
        bombs->setRocketHitProximity(12);
        bombs->setRocketExplosionProperties(400, 6);
        bombs->setBezierPivotVectors({150, 0}, {-120, 0});
    }
    /// The renderer's frame (the animations) and the gameplay step of the bombs, ms later.
    void step(double ms)
    {
        clock.advance(ms);
        frame();
        if (!game->isPaused()) {
            bombs->process();
        }
    }
    void pause()
    {
        game->pause();
        bombs->pause();
    }
    void resume()
    {
        game->unpause();
        bombs->resume();
    }
    int count(const std::string& sound) const
    {
        int n = 0;
        for (const std::string& s : gameplayCalls().sounds) {
            n += s == sound ? 1 : 0;
        }
        return n;
    }
    /// A rocket launched by hand at the target, its parent's settings in force.
    BombRocket* launched(const Point2D& target, const Point2D& direction = Point2D(-1, 0))
    {
        BombRocket* rocket = bombs->rockets()[0];
        rocket->setTarget(target);
        rocket->spawn(scene, world, Launch, direction);
        return rocket;
    }
    /// A rocket's own frame, ms later.
    void fly(BombRocket* rocket, double ms)
    {
        clock.advance(ms);
        rocket->process();
    }

    lyr::p2d::World* world = nullptr;
    lyr::Ref<lyr::Sprite2D> playerSprite;
    Bombs* bombs = nullptr;
};

// --- Rockets ------------------------------------------------------------------------------------------------------

TEST_F(BombsTest, RocketsAreBuiltFromTheGroupsLooksAndColouredFromTheHeadToTheTail)
{
    BombRocket* rocket = bombs->rockets()[0];
    ASSERT_EQ(rocket->parts().size(), 8u);
    // Group i shows look i + 1 over look i: the head 18 over 24, the trail 12 over 18, the tail 8 over 12.
    const std::vector<std::pair<double, double>> sizes = {{18, 24}, {12, 18}, {12, 18}, {12, 18}, {12, 18},
                                                          {8, 12},  {8, 12},  {8, 12}};
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(rocket->parts()[i].sprite->size().width, sizes[i].first) << i;
        EXPECT_EQ(rocket->parts()[i].underlay->size().width, sizes[i].second) << i;
    }
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(rocket->body()->currentShape());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius(), 12.0);

    // 8 parts: d = 2; parts 0 and 1 brighten, 2 stays white, 3 to 7 darken back (integer steps toward zero).
    rocket->setColor(Red);
    const std::vector<AColor> expected = {Red,
                                          AColor(255, 167, 167, 0),
                                          White,
                                          AColor(255, 226, 226, 0),
                                          AColor(255, 197, 197, 0),
                                          AColor(255, 168, 168, 0),
                                          AColor(255, 139, 139, 0),
                                          AColor(255, 110, 110, 0)};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rocket->parts()[i].sprite->color(), expected[i]) << i;
        EXPECT_EQ(rocket->parts()[i].underlay->color(), White) << "underlays are never coloured, " << i;
    }
    // One part: only the head.
    bombs->setRocketPartsCount({1});
    ASSERT_EQ(rocket->parts().size(), 1u);
    rocket->setColor(Blue);
    EXPECT_EQ(rocket->parts()[0].sprite->color(), Blue);
}

TEST_F(BombsTest, TheCurveItsLengthAndTheFlightTime)
{
    BombRocket* rocket = bombs->rockets()[0];
    // Control points on the segment, in order: Simpson's rule is exact.
    rocket->setCurve(Point2D(0, 0), Point2D(10, 5), Point2D(30, 15), Point2D(40, 20));
    EXPECT_NEAR(rocket->getBezierLength(), std::sqrt(40.0 * 40 + 20 * 20), 1e-9);
    EXPECT_EQ(rocket->bezierPoint(0), Point2D(0, 0));
    EXPECT_EQ(rocket->bezierPoint(1), Point2D(40, 20));

    // Straight up: the start pivot (150, 0) turns onto the side of the flight line the direction picks.
    struct Case
    {
        const char* name;
        Point2D direction;
        Point2D start;
        Point2D end;
        Point2D p1;
        Point2D p2;
    };
    const Case cases[] = {
        {"left", {-1, 0}, {150, 0}, {-120, 0}, {250, 48}, {520, 400}},
        {"right", {1, 0}, {150, 0}, {-120, 0}, {550, 48}, {280, 400}},
        // Along the line, the start pivot would land beyond the end one: the two are swapped.
        {"swapped", {1, 0}, {0, 500}, {0, 0}, {400, 400}, {400, 548}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bombs->setBezierPivotVectors(c.start, c.end);
        rocket->setTarget(Point2D(400, 400));
        rocket->spawn(scene, world, Launch, c.direction);
        EXPECT_EQ(rocket->firstControlPoint(), c.p1);
        EXPECT_EQ(rocket->secondControlPoint(), c.p2);
        rocket->kill();
    }

    // A speed of 1 or less counts as 1: 1000 ms per pixel; above it, pixels per second.
    bombs->setBezierPivotVectors({0, 0}, {0, 0});
    for (double speed : {0.0, 1.0, -5.0, 600.0}) {
        SCOPED_TRACE(speed);
        bombs->setRocketEmitProperties(speed, 120);
        rocket->setTarget(Point2D(400, 348));
        rocket->spawn(scene, world, Launch, Point2D(-1, 0));
        EXPECT_NEAR(rocket->flightTime(), speed > 1 ? 300.0 / speed * 1000 : 300.0 * 1000, 1e-6);
        rocket->kill();
    }
    // A point of no length lands at once; so does a curve of undefined points.
    rocket->setTarget(Launch);
    rocket->spawn(scene, world, Launch, Point2D(-1, 0));
    EXPECT_EQ(rocket->flightTime(), 0.001);
    rocket->kill();
    bombs->setBezierPivotVectors({NAN, 0}, {0, 0});
    rocket->setTarget(Point2D(400, 348));
    rocket->spawn(scene, world, Launch, Point2D(-1, 0));
    EXPECT_EQ(rocket->flightTime(), 0.001);
}

TEST_F(BombsTest, ARocketTrailsFliesExplodesAndDiesOnce)
{
    bombs->setBezierPivotVectors({0, 0}, {0, 0});
    BombRocket* rocket = launched(Point2D(400, 348));
    // Launched: everything at the launch point, the body in "rocket", all parts in the scene.
    for (const auto& part : rocket->parts()) {
        EXPECT_EQ(part.sprite->middle(), Launch);
        EXPECT_TRUE(lists(scene, part.sprite));
        EXPECT_TRUE(lists(scene, part.underlay));
    }
    EXPECT_TRUE(world->isInGroup("rocket", rocket->body()));
    // Underlays first from the tail, then the sprites: the head's sprite on top.
    EXPECT_LT(scene->findLayer(rocket->parts()[0].underlay), scene->findLayer(rocket->parts()[7].sprite));
    EXPECT_GT(scene->findLayer(rocket->parts()[0].sprite), scene->findLayer(rocket->parts()[1].sprite));
    EXPECT_NEAR(rocket->flightTime(), 500.0, 1e-6);

    // One frame: the head on its point, the parts without a point of their own at the oldest one (the launch).
    fly(rocket, 50);
    const Point2D head = rocket->bezierPoint(50.0 / 500.0);
    EXPECT_EQ(rocket->trail().size(), 2u);
    EXPECT_EQ(rocket->parts()[0].sprite->middle(), head);
    EXPECT_EQ(rocket->body()->position(), head);
    for (size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(rocket->parts()[i].sprite->middle(), Launch) << i;
    }
    EXPECT_NEAR(rocket->parts()[0].underlay->angle(), 50.0 / 500.0 * 2 * M_PI, 1e-9);

    // Paused: the turn, the flight and the trail stand still.
    game->pause();
    rocket->pause();
    fly(rocket, 300);
    EXPECT_EQ(rocket->parts()[0].sprite->middle(), head);
    game->unpause();
    rocket->resume();
    fly(rocket, 50);
    EXPECT_NEAR(rocket->parts()[0].underlay->angle(), 100.0 / 500.0 * 2 * M_PI, 1e-9);
    EXPECT_EQ(rocket->parts()[0].sprite->middle(), rocket->bezierPoint(0.2));

    // Newest first, never longer than the parts.
    for (int i = 0; i < 6; ++i) {
        fly(rocket, 40);
    }
    EXPECT_EQ(rocket->trail().size(), 8u);
    EXPECT_EQ(rocket->parts()[7].sprite->middle(), rocket->trail()[7]);
    EXPECT_FALSE(rocket->isExploding());

    // Within 12 pixels: the explosion, its sound, only the head left, the body still in its group.
    gameplayCalls().sounds.clear();
    fly(rocket, 150);
    ASSERT_TRUE(rocket->isExploding());
    EXPECT_EQ(count("sounds/bomb_impact"), 1);
    EXPECT_EQ(rocket->body()->tangentialVelocity(), Point2D(0, 0));
    EXPECT_TRUE(lists(scene, rocket->parts()[0].sprite));
    for (size_t i = 1; i < 8; ++i) {
        EXPECT_FALSE(lists(scene, rocket->parts()[i].sprite)) << i;
        EXPECT_FALSE(lists(scene, rocket->parts()[i].underlay)) << i;
    }
    EXPECT_TRUE(world->isInGroup("rocket", rocket->body()));
    // The head flashes: k = round(x / (400 / 6)); odd k shows the head's look, even k the underlay's size.
    fly(rocket, 70);  // k = 1
    EXPECT_EQ(rocket->parts()[0].sprite->size().width, 18.0);
    fly(rocket, 70);  // k = 2
    EXPECT_EQ(rocket->parts()[0].sprite->size().width, 24.0);
    // Paused, the flashing holds.
    game->pause();
    rocket->pause();
    fly(rocket, 70);
    game->unpause();
    rocket->process();
    EXPECT_EQ(rocket->parts()[0].sprite->size().width, 24.0);
    rocket->resume();

    // Killed while exploding: one death, and the explosion's end reports none more.
    const unsigned int dead = bombs->deadCount();
    rocket->kill();
    EXPECT_EQ(bombs->deadCount(), dead + 1);
    EXPECT_FALSE(rocket->isAlive());
    EXPECT_FALSE(world->isInGroup("rocket", rocket->body()));
    EXPECT_FALSE(lists(scene, rocket->parts()[0].sprite));
    fly(rocket, 500);
    rocket->kill();
    EXPECT_EQ(bombs->deadCount(), dead + 1);

    // Settings that would keep a rocket for ever: a proximity of 0 or undefined explodes it on arrival, an undefined
    // explosion time ends the explosion at the next frame.
    for (double proximity : {0.0, static_cast<double>(NAN)}) {
        SCOPED_TRACE(proximity);
        bombs->setRocketHitProximity(proximity);
        bombs->setRocketExplosionProperties(NAN, 6);
        rocket->spawn(scene, world, Launch, Point2D(1, 0));
        fly(rocket, 499);
        EXPECT_FALSE(rocket->isExploding());
        fly(rocket, 1);
        EXPECT_TRUE(rocket->isExploding());
        fly(rocket, 16);
        EXPECT_FALSE(rocket->isAlive());
    }
    bombs->setRocketHitProximity(12);
    bombs->setRocketExplosionProperties(400, 6);

    // Reused, also straight after being marked dead in flight: the head's look and the underlay's angle come back,
    // and every part is listed once.
    rocket->spawn(scene, world, Launch, Point2D(1, 0));
    fly(rocket, 16);
    rocket->markAsDead();
    rocket->spawn(scene, world, Launch, Point2D(1, 0));
    EXPECT_EQ(rocket->parts()[0].sprite->size().width, 18.0);
    EXPECT_EQ(rocket->parts()[0].underlay->angle(), 0.0);
    int listed = 0;
    for (lyr::SceneNode* node : scene->objects()) {
        listed += node == rocket->parts()[3].sprite ? 1 : 0;
    }
    EXPECT_EQ(listed, 1);
}

// --- The manager -------------------------------------------------------------------------------------------------

TEST_F(BombsTest, ABombShowsItsPictureClearsTheBulletsAndSendsItsVolleyOneRocketAFrame)
{
    bombs->tryInvokeBomb();
    ASSERT_TRUE(bombs->isPendingBomb());
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/bomb_start"});
    EXPECT_NE(std::find(gameplayCalls().steps.begin(), gameplayCalls().steps.end(), "BulletRegistry::killAllBullets"),
              gameplayCalls().steps.end());
    EXPECT_EQ(process->bombCount(), 3u) << "the count drops when the volley ends";
    // The picture: English frame, in the middle of the window, growing to round(1.5 x 160).
    lyr::Sprite2D* picture = bombs->bombSprite();
    EXPECT_TRUE(lists(scene, picture));
    EXPECT_EQ(picture->middle(), Point2D(400, 300));
    EXPECT_EQ(picture->size().width, 160.0);
    EXPECT_EQ(bombs->growAnimation()->endSize(), Point2D(240, 240));
    EXPECT_EQ(bombs->shrinkAnimation()->startSize(), Point2D(240, 240));
    EXPECT_EQ(bombs->growAnimation()->easing()->functionType(), lyr::animations::easing::ATTT_OutQuad);
    EXPECT_EQ(bombs->currentInstance(), bombs->growInstance());

    // A second press while pending does nothing.
    bombs->tryInvokeBomb();
    EXPECT_EQ(count("sounds/bomb_start"), 1);

    // Grow (400 ms), then the slide toward (20 + 80, 300) (500 ms): no rocket before its end.
    step(16);  // the grow's first walk
    step(400);
    EXPECT_EQ(picture->size().width, 240.0);
    EXPECT_EQ(bombs->currentInstance(), bombs->growInstance());
    step(16);
    EXPECT_EQ(bombs->currentInstance(), bombs->slideInstance());
    step(16);
    step(250);
    EXPECT_LT(picture->middle().x(), 400.0);
    EXPECT_EQ(bombs->launchedCount(), 0u);
    EXPECT_FALSE(bombs->isLaunchingAllowed());
    step(250);
    EXPECT_EQ(picture->middle(), Point2D(100, 300));
    EXPECT_EQ(picture->size().width, 160.0);
    EXPECT_EQ(bombs->launchedCount(), 0u);
    step(16);
    EXPECT_EQ(bombs->currentInstance(), bombs->fadeInstance());
    EXPECT_TRUE(bombs->isLaunchingAllowed());
    EXPECT_EQ(bombs->launchedCount(), 1u) << "the launch interval passed long ago";

    // Then one rocket per frame at most, alternating sides, each with its whoosh.
    for (int i = 0; i < 200 && bombs->isPendingBomb(); ++i) {
        const unsigned int before = bombs->launchedCount();
        step(130);
        EXPECT_LE(bombs->launchedCount(), before + 1);
        if (i == 6) {
            EXPECT_FALSE(lists(scene, picture)) << "faded out and gone";
            EXPECT_EQ(bombs->currentInstance(), nullptr);
        }
    }
    // Every rocket from the player to its target (no cards: the middle of the window), the first bowing left of its
    // flight line, the next right, and so on.
    std::vector<int> sides;
    for (const BombRocket* rocket : bombs->rockets()) {
        EXPECT_EQ(rocket->startPoint(), Launch);
        EXPECT_EQ(rocket->target(), Point2D(400, 300));
        const Point2D u = rocket->target() - rocket->startPoint();
        const Point2D side = rocket->firstControlPoint() - rocket->startPoint();
        sides.push_back(u.x() * side.y() - u.y() * side.x() > 0 ? 1 : -1);
    }
    EXPECT_EQ(sides, (std::vector<int>{1, -1, 1, -1, 1, -1}));
    EXPECT_FALSE(bombs->isPendingBomb());
    EXPECT_EQ(count("sounds/bomb_whoosh"), 6);
    EXPECT_EQ(count("sounds/bomb_impact"), 6);
    EXPECT_EQ(bombs->deadCount(), 6u);
    EXPECT_EQ(process->bombCount(), 2u);

    // With no bomb left, a press does nothing.
    process->decrementBomb(2);
    gameplayCalls().sounds.clear();
    bombs->tryInvokeBomb();
    EXPECT_FALSE(bombs->isPendingBomb());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
}

TEST_F(BombsTest, TheColourBagGivesEachColourOnceThenDrawsFromAll)
{
    configure(5);
    for (uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        bombs->reset();
        bombs->generator().seed(seed);
        std::mt19937 mirror(seed);
        bombs->tryInvokeBomb();
        std::vector<AColor> bag = {Red, Blue, Yellow};
        std::vector<AColor> expected;
        for (int i = 0; i < 3; ++i) {
            const uint32_t pick = game::pickUniform(mirror, static_cast<uint32_t>(bag.size()));
            expected.push_back(bag[pick]);
            bag.erase(bag.begin() + pick);
        }
        for (int i = 0; i < 2; ++i) {
            expected.push_back(std::vector<AColor>{Red, Blue, Yellow}[game::pickUniform(mirror, 3)]);
        }
        std::vector<AColor> heads;
        for (const BombRocket* rocket : bombs->rockets()) {
            heads.push_back(rocket->parts()[0].sprite->color());
        }
        EXPECT_EQ(heads, expected);
        EXPECT_NE(heads[0], heads[1]);
        EXPECT_NE(heads[1], heads[2]);
        EXPECT_NE(heads[0], heads[2]);
    }
    // No colours: the rockets keep theirs and nothing is drawn.
    bombs->reset();
    const std::vector<AColor> before = {bombs->rockets()[0]->parts()[0].sprite->color(),
                                        bombs->rockets()[4]->parts()[0].sprite->color()};
    bombs->setRocketColors({});
    const std::mt19937 state = bombs->generator();
    bombs->tryInvokeBomb();
    EXPECT_TRUE(bombs->isPendingBomb());
    EXPECT_TRUE(bombs->generator() == state);
    EXPECT_EQ(bombs->rockets()[0]->parts()[0].sprite->color(), before[0]);
    EXPECT_EQ(bombs->rockets()[4]->parts()[0].sprite->color(), before[1]);
}

TEST_F(BombsTest, APauseHoldsTheStageItFindsAndTheVolley)
{
    struct Case
    {
        const char* name;
        bool pauseInKeyFrame;
    };
    for (const Case& c : {Case{"during the grow", false}, Case{"in the bomb key's own frame", true}}) {
        SCOPED_TRACE(c.name);
        bombs->reset();
        bombs->tryInvokeBomb();
        if (!c.pauseInKeyFrame) {
            step(100);
        }
        pause();
        step(16);  // the grow's first walk, when paused in the key's frame
        const double width = bombs->bombSprite()->size().width;
        step(2000);
        EXPECT_EQ(bombs->currentInstance(), bombs->growInstance());
        EXPECT_EQ(bombs->bombSprite()->size().width, width);
        EXPECT_TRUE(bombs->growInstance()->paused());
        resume();
        step(16);
        EXPECT_EQ(bombs->currentInstance(), bombs->growInstance()) << "the same stage goes on";
        EXPECT_GT(bombs->bombSprite()->size().width, width);
        step(400);
        EXPECT_EQ(bombs->currentInstance(), bombs->slideInstance());
        step(16);
        step(500);
        EXPECT_FALSE(bombs->isLaunchingAllowed());
        step(16);
        ASSERT_TRUE(bombs->isLaunchingAllowed());
        ASSERT_EQ(bombs->launchedCount(), 1u);
        // A paused volley: the launch timer and the rocket stand still.
        pause();
        const Point2D head = bombs->rockets()[0]->parts()[0].sprite->middle();
        step(1000);
        EXPECT_EQ(bombs->launchedCount(), 1u);
        bombs->process();
        EXPECT_EQ(bombs->rockets()[0]->parts()[0].sprite->middle(), head);
        resume();
        step(100);
        EXPECT_EQ(bombs->launchedCount(), 1u) << "the launch timer kept its 0 ms";
        step(30);
        EXPECT_EQ(bombs->launchedCount(), 2u);
        bombs->markAllRocketsAsDead();
        EXPECT_TRUE(bombs->isPendingBomb()) << "marking them dead ends nothing";
        EXPECT_EQ(bombs->deadCount(), 0u);
    }
}

TEST_F(BombsTest, NoRocketsStayPendingUntilTheNextLevel)
{
    bombs->setRocketCount(0);
    bombs->tryInvokeBomb();
    ASSERT_TRUE(bombs->isPendingBomb());
    step(1000);
    step(1000);
    EXPECT_TRUE(bombs->isPendingBomb());
    EXPECT_EQ(process->bombCount(), 3u);
    bombs->reset();
    EXPECT_FALSE(bombs->isPendingBomb());
    EXPECT_EQ(process->bombCount(), 3u);

    // An undefined launch interval holds no rocket back.
    bombs->setRocketCount(2);
    bombs->setRocketEmitProperties(600, NAN);
    bombs->setSpriteParameters({}, 20, 1.5, 1, 1, 1);
    bombs->tryInvokeBomb();
    for (int i = 0; i < 6; ++i) {
        step(16);
    }
    EXPECT_EQ(bombs->launchedCount(), 2u);
}

TEST_F(BombsTest, FramesFollowTheLanguageAndSurviveBadLists)
{
    // One unknown name: neither the frames nor the times change (the two numbers do).
    bombs->setSpriteParameters({"test/bomb_en", "nothing"}, 30, 2, 1, 2, 3);
    EXPECT_EQ(bombs->frames().size(), 2u);
    EXPECT_EQ(bombs->growAnimation()->time(), 400.0);
    EXPECT_EQ(bombs->fadeAnimation()->time(), 400.0);
    EXPECT_EQ(bombs->slideEndX(), 30.0);
    bombs->setSpriteParameters({"test/bomb_en", "test/bomb_ru"}, 20, 1.5, 400, 500, 400);

    // The Russian interface shows frame 1.
    game->config().m_language = 1;
    bombs->tryInvokeBomb();
    EXPECT_EQ(bombs->growAnimation()->startSize(), Point2D(100, 80));
    EXPECT_EQ(bombs->growAnimation()->endSize(), Point2D(150, 120));
    EXPECT_EQ(bombs->slideMovement()->endingPoint(), Point2D(70, 300));

    // A language without a frame of its own shows frame 0.
    bombs->reset();
    bombs->setSpriteParameters({"test/bomb_en"}, 20, 1.5, 400, 500, 400);
    bombs->tryInvokeBomb();
    EXPECT_EQ(bombs->growAnimation()->startSize(), Point2D(160, 160));
    EXPECT_TRUE(lists(scene, bombs->bombSprite()));

    // No frame at all: no picture, but its stages run and the rockets leave after the slide as usual.
    bombs->reset();
    bombs->setSpriteParameters({}, 20, 1.5, 400, 500, 400);
    EXPECT_TRUE(bombs->frames().empty());
    bombs->tryInvokeBomb();
    ASSERT_TRUE(bombs->isPendingBomb());
    EXPECT_FALSE(lists(scene, bombs->bombSprite()));
    step(16);
    step(401);
    step(16);
    EXPECT_EQ(bombs->currentInstance(), bombs->slideInstance());
    EXPECT_EQ(bombs->launchedCount(), 0u);
    step(501);
    EXPECT_EQ(bombs->launchedCount(), 1u);
}

TEST_F(BombsTest, RocketsWithoutPartsAreNeverLaunched)
{
    gametesting::LogCapture log;
    const auto warnings = [&log](const std::string& text) {
        int n = 0;
        for (const gametesting::Logged& line : log.lines()) {
            n += line.priority == lyr::log::WARNING && line.text.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    };
    // Three groups need four looks: with three nothing is built, and the rockets keep their parts.
    bombs->setRocketPartOptions({"test/look_0", "test/look_1", "test/look_2"});
    EXPECT_EQ(warnings("4 part looks for 3 part groups, got 3"), 6);
    EXPECT_EQ(bombs->rockets()[0]->parts().size(), 8u);
    bombs->tryInvokeBomb();
    EXPECT_TRUE(bombs->isPendingBomb());
    bombs->reset();

    // A rocket made now has no parts: the bomb is refused with one warning.
    bombs->setRocketCount(7);
    EXPECT_TRUE(bombs->rockets()[6]->parts().empty());
    gameplayCalls().sounds.clear();
    bombs->tryInvokeBomb();
    EXPECT_FALSE(bombs->isPendingBomb());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    EXPECT_EQ(warnings("Bomb rockets have no parts"), 1);
    EXPECT_EQ(process->bombCount(), 3u);

    // Unknown looks are skipped without a word; with the four resolving, every rocket is built again.
    bombs->setRocketPartOptions({"test/look_0", "unknown", "test/look_1", "test/look_2", "test/look_3"});
    EXPECT_EQ(bombs->rocketPartOptionCount(), 4u);
    EXPECT_EQ(bombs->rockets()[6]->parts().size(), 8u);
    bombs->tryInvokeBomb();
    EXPECT_TRUE(bombs->isPendingBomb());
}

// --- In a physics world, with the gameplay process's handlers ----------------------------------------------------

TEST_F(BombsTest, ARocketCrossingACardTakesOneLifeAndFliesOnAndABossHitKillsIt)
{
    world->addHandler("rocket", "cards", [this](const lyr::p2d::BasicCollisionEvent& event) {
        process->onCollisionRocketCards(event);
    });
    lyr::Ref<lyr::db::Database> database(gametesting::cardDatabase({lyr::Rect2D(380, 200, 420, 256)}));
    game::cards::CardSettings cardSettings;
    cardSettings.game(game.get()).scene(scene).world(world);
    process->cards()->init(database.get(), cardSettings, nullptr);
    ASSERT_EQ(process->cards()->cards().size(), 1u);
    game::cards::Card* card = process->cards()->cards()[0];

    bombs->setBezierPivotVectors({0, 0}, {0, 0});
    BombRocket* rocket = launched(Point2D(400, 500));
    for (int i = 0; i < 120 && rocket->isAlive() && !rocket->isExploding(); ++i) {
        clock.advance(1000.0 / 60);
        world->step(1.0 / 60);
        rocket->process();
    }
    EXPECT_EQ(card->damageTaken(), 1u);
    EXPECT_TRUE(rocket->isExploding()) << "it flew on to its target";

    // The boss handler kills the rocket when the boss list counts the hit.
    rocket->spawn(scene, world, Launch, Point2D(-1, 0));
    lyr::Ref<lyr::p2d::Body> boss = lyr::makeRef<lyr::p2d::Body>();
    gameplayCalls().boss_hit = false;
    process->onCollisionRocketBoss(lyr::p2d::BasicCollisionEvent(rocket->body(), boss.get(), 0));
    EXPECT_TRUE(rocket->isAlive());
    gameplayCalls().boss_hit = true;
    process->onCollisionRocketBoss(lyr::p2d::BasicCollisionEvent(rocket->body(), boss.get(), 0));
    EXPECT_FALSE(rocket->isAlive());
    EXPECT_FALSE(world->isInGroup("rocket", rocket->body()));
    gameplayCalls().boss_hit.reset();
}

} // namespace
