// The twenty collision handlers on the level's real physics world: the test installs them in the level build's order,
// sets two bodies on a collision course and steps the world once. The working stand-ins (player, ball, cards) act; the
// quiet ones are looked up and recorded through the linker (gameplaycalls.h).
#include "gameplaytesting.h"

#include "game/cards/card.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/portals/portal.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"

#include "p2d/body.h"
#include "p2d/collisiondetector.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/walls.h"
#include "p2d/world.h"

#include "game/bosses/bosslist.h"
#include "tests/support/testboss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

// Tag for reaching Pad::m_dying by pointer to member. The test can then set and clear the flag on
// a bare Pad, without running whatever makes a pad die in the game.
struct PadDying
{
    using type = bool game::pads::Pad::*;
};

} // namespace

// An explicit instantiation may name a member that ordinary code has no access to, which is why
// the pointer is handed over here. It stands at global scope because a template of gametesting can
// only be instantiated from a namespace that encloses it, and the unnamed one does not.
template struct gametesting::Expose<PadDying, &game::pads::Pad::m_dying>;

namespace
{

using gametesting::gameplayCalls;
using gametesting::GameplayCalls;
using lyr::Point2D;
using lyr::p2d::Body;

// One frame at 60 per second. A body at 600 units a second moves 10 units in it and one at 300
// moves 5, so the starting gaps in the tests are chosen smaller than that for the pair to meet
// within a single step.
constexpr double Step = 1.0 / 60.0;
// Compared with the captured log entry as a whole string, so a change of the solver's wording must
// be repeated here.
const char* const BounceWarning = "Failed to properly bounce ball from wall: unable to find contact points";

// Length of the velocity. The ball's speed cap limits this length, not the single components, so
// the capped results are checked through it.
double speed(const Point2D& v)
{
    return std::hypot(v.x(), v.y());
}

// Fixture that keeps one game and process for a whole test but can replace the physics world in
// the middle of it. The table tests call freshLevel before each row, then place bodies with the
// helpers, step once and read the recorder. Settings changed by a row are not put back by
// freshLevel, so a row that changes one restores it itself.
class CollisionTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        player = game->player();
        GameplaySettings* settings = process->gameplaySettings();
        // The coefficients of walls, boss, pads and strike all differ from one another, so a
        // handler that passes another pair's values to the solver fails in expectBounce.
        settings->wall_restitution = 0.9;
        settings->wall_rotation_friction = 0.25;
        settings->boss_restitution = 0.7;
        settings->boss_rotation_friction = 0.5;
        // The cap lies between the results the rows produce. A wall gives 0.9 x 600 = 540 and a
        // pad 1.25 x 600 = 750, both cut to 500, while a boss gives 0.7 x 600 = 420 and keeps its
        // speed.
        settings->max_ball_speed = 500.0;
        // The 1,500 ms of invincibility set here is the figure that the clock advances in
        // freshLevel and in the continue menu test are measured against.
        script("game.GameplayProcess.padRestitutionCoefficient = 1.25; game.GameplayProcess.maxDamageFrameTime = 250;"
               " game.GameplayProcess.maxInvincibilityTimeAfterDamage = 1500;"
               " game.GameplayProcess.deflectBallRestitutionCoefficient = 1;"
               " game.GameplayProcess.deflectBallRotationFriction = 0.1;"
               " game.GameplayProcess.defaultPunchVerticalForcePower = 300;"
               " game.GameplayProcess.defaultBallSpeedFixY = 560;");
        player->state()->reset(game.get());
        process->pads()->init();
        freshLevel();
        // Shots of the stand-in's size: 8 x 12.
        gametesting::addShotLooks(renderer, 4, 6, 8);
        // Comes after addShotLooks, since the stack is initialised from the same renderer those
        // looks were added to.
        player->omamoriSpriteStack()->init(renderer);
    }
    void TearDown() override
    {
        // The fixture's own references to the bodies are given up before the base class takes the
        // game down.
        held.clear();
        GameplayTest::TearDown();
    }

    /// A new world with its walls and the twenty handlers in the level build's order; the player's hit cool-down over;
    /// nothing recorded.
    void freshLevel()
    {
        // The world is replaced, not emptied, so the member must be fetched again at once.
        // Pointers to the earlier world or its walls must not be used after this call.
        process->recreateWorld();
        world = process->world();
        process->createWalls();
        using Handler = void (GameplayProcess::*)(const lyr::p2d::BasicCollisionEvent&);
        // The order of the table is part of what is tested. Of two events at the same time, the
        // handler installed first runs first: walls with omamori stands before ball with omamori,
        // and AShotMetTwiceInOneStepIsReturnedOnce depends on that.
        const struct
        {
            const char* first;
            const char* second;
            Handler handler;
        } handlers[] = {
            {"walls", "ball", &GameplayProcess::onCollisionWallsBall},
            {"player_gohei", "ball", &GameplayProcess::onCollisionGoheiBall},
            {"player_damage", "ball", &GameplayProcess::onCollisionPlayerDamageBall},
            {"walls", "omamori", &GameplayProcess::onCollisionWallsOmamori},
            {"ball", "omamori", &GameplayProcess::onCollisionBallOmamori},
            {"ball", "cards", &GameplayProcess::onCollisionBallCards},
            {"artifact_rocket", "cards", &GameplayProcess::onCollisionArtifactRocketCards},
            {"ball", "boss", &GameplayProcess::onCollisionBallBoss},
            {"artifact_rocket", "boss", &GameplayProcess::onCollisionArtifactRocketBoss},
            {"rocket", "boss", &GameplayProcess::onCollisionRocketBoss},
            {"bonus", "walls", &GameplayProcess::onCollisionBonusWalls},
            {"bonus", "player_gohei", &GameplayProcess::onCollisionBonusGohei},
            {"bullet", "walls", &GameplayProcess::onCollisionBulletWalls},
            {"bullet", "ball", &GameplayProcess::onCollisionBulletBall},
            {"player_gohei", "bullet", &GameplayProcess::onCollisionGoheiBullet},
            {"player_damage", "bullet", &GameplayProcess::onCollisionPlayerDamageBullet},
            {"player_damage", "boss", &GameplayProcess::onCollisionPlayerDamageBoss},
            {"rocket", "cards", &GameplayProcess::onCollisionRocketCards},
            {"ball", "pad", &GameplayProcess::onCollisionBallPad},
            {"ball", "portal", &GameplayProcess::onCollisionBallPortal},
        };
        for (const auto& h : handlers) {
            // The process and the handler are copied into locals and captured by value, because
            // the world calls the lambda long after this table and its loop variable are gone.
            GameplayProcess* p = process;
            const Handler handler = h.handler;
            world->addHandler(h.first, h.second,
                              [p, handler](const lyr::p2d::BasicCollisionEvent& event) { (p->*handler)(event); });
        }
        // Guards against a pair dropped from the table. A failure returns from freshLevel only,
        // not from the test that called it.
        ASSERT_EQ(world->amountOfHandlers(), 20u);
        // No database, scene or world is given here. A row that needs a card calls makeCard
        // afterwards, which initialises the cards again with the new world.
        process->cards()->init(nullptr, game::cards::CardSettings(), nullptr);
        game::player::Status* status = process->getPlayerStatus();
        // Two lives let a row take one hit and find 1 left without reaching the continue menu.
        status->lives = 2;
        status->continues_left = 0;
        // A card's death lowers it; the level does not end here.
        status->enemy_life = 100;
        // 3,000 ms is twice the invincibility after damage, so a hit taken in an earlier row
        // cannot shield the player in the next one.
        clock.advance(3000);
        // Last on purpose: it drops what the set-up above recorded. It also resets the answers set
        // for the look-ups, so a test must set boss_hit, pad, portal and the like after
        // freshLevel, not before.
        gameplayCalls().clear();
    }

    // Places a body whose shape the caller has already set. The extra reference in held keeps the
    // pointer valid for the checks even after the world is replaced, and it lasts until TearDown
    // or an explicit clear.
    Body* add(const char* group, Body* body, const Point2D& position, const Point2D& velocity)
    {
        held.emplace_back(body);
        body->setCurrentPosition(position);
        body->setCurrentTangentialVelocity(velocity);
        world->addBodyToGroup(group, body);
        return body;
    }
    // The shape is centred on the body's origin, so the position given is the circle's centre. The
    // weight is left at its default; a caller whose body must not give way in a bounce sets an
    // infinite one.
    Body* circle(const char* group, const Point2D& position, double radius, const Point2D& velocity = Point2D())
    {
        auto* body = new Body();
        body->setShape(new lyr::p2d::Circle(Point2D(0, 0), radius));
        return add(group, body, position, velocity);
    }
    // Sizes are half extents, so a box at y = 400 with a half height of 20 spans 380 to 420. The
    // infinite weight keeps the box in place when the ball bounces off it.
    Body* box(const char* group, const Point2D& position, double halfWidth, double halfHeight,
              const Point2D& velocity = Point2D())
    {
        auto* body = new Body();
        body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-halfWidth, -halfHeight, halfWidth, halfHeight)));
        body->setWeight(lyr::p2d::Weight::infinite());
        return add(group, body, position, velocity);
    }
    /// The level's ball: a circle of radius 10 in the group "ball".
    Body* makeBall(const Point2D& position, const Point2D& velocity)
    {
        Body* body = circle("ball", position, 10.0, velocity);
        // Being in the group "ball" is not enough: the handlers compare with the process's ball,
        // so the body must also be made that ball's body. The portal row with a foreign body
        // relies on this difference.
        process->ball()->set(nullptr, nullptr, body);
        return body;
    }
    /// One card of the level over the area, in the group "cards".
    game::cards::Card* makeCard(const lyr::Rect2D& area)
    {
        // Replaces the empty set of cards from freshLevel. It must run after freshLevel, because
        // the settings take the current world.
        lyr::Ref<lyr::db::Database> database(gametesting::cardDatabase({area}));
        game::cards::CardSettings settings;
        settings.game(game.get()).scene(scene).world(world);
        process->cards()->init(database.get(), settings, nullptr);
        EXPECT_EQ(process->cards()->cards().size(), 1u);
        return process->cards()->cards().front();
    }
    /// A shot in flight: taken from the player's stack, its sprite in the scene, its body in "omamori".
    game::player::OmamoriStackEntry shoot(const Point2D& position, const Point2D& velocity,
                                                  lyr::Scene* in = nullptr)
    {
        // Taking the entry makes it active, which is what inFlight looks for. Sprite and body are
        // placed separately, so both get the position; setting only one would leave the picture
        // and the collision shape apart. The stack must still have a free entry, as the result is
        // dereferenced.
        const game::player::OmamoriStackEntry shot = *player->omamoriSpriteStack()->take();
        shot.shot_sprite->moveTo(position);
        (in != nullptr ? in : scene)->addNode(shot.shot_sprite);
        shot.body->setCurrentPosition(position);
        shot.body->setCurrentTangentialVelocity(velocity);
        world->addBodyToGroup("omamori", shot.body);
        return shot;
    }
    // Searches the active entries by sprite. A burst shot still counts as in flight until its
    // entry goes back to the stack, although its body has already left the world.
    bool inFlight(lyr::Sprite2D* shot) const
    {
        for (const auto& entry : player->omamoriSpriteStack()->activeEntries()) {
            if (entry.shot_sprite == shot) {
                return true;
            }
        }
        return false;
    }
    // Runs the collision handlers and then applies what they scheduled, so position and velocity
    // read after it are the results and no longer the pending values.
    void step() { world->step(Step); }
    // Finds a wall by the side of its bound. The cast holds because the bodies of the level's
    // walls have Bound shapes; a null result means the level has no wall on that side.
    Body* wall(lyr::p2d::BoundType side) const
    {
        for (Body* body : process->walls()->bodies()) {
            if (static_cast<lyr::p2d::Bound*>(body->currentShape())->type() == side) {
                return body;
            }
        }
        return nullptr;
    }

    game::player::Player* player = nullptr;
    lyr::p2d::World* world = nullptr;
    std::vector<lyr::Ref<Body>> held;
};

// The order of the two bodies is checked too, because it differs by pair: the wall or the boss
// comes before the ball, while the ball comes before the pad or the striking body. The last of the
// three coefficients is expected to be 0 for all of them.
void expectBounce(const GameplayCalls::Bounce& bounce, Body* first, Body* second, double restitution,
                  double friction)
{
    EXPECT_EQ(bounce.first, first);
    EXPECT_EQ(bounce.second, second);
    EXPECT_DOUBLE_EQ(bounce.coefficients[0], restitution);
    EXPECT_DOUBLE_EQ(bounce.coefficients[1], friction);
    EXPECT_DOUBLE_EQ(bounce.coefficients[2], 0.0);
}

// Each row is one situation for one handler, and the number in its name is the handler's place in
// freshLevel's table. The locals are shared: setup fills them and check reads them through
// references, so "ball" and "other" may hold a rocket, a bonus or a player's body, as the groups
// in the row say.
TEST_F(CollisionTest, EachHandlerCallsItsActorAndBouncesTheBallAsItsPairAsks)
{
    game::pads::Pad pad;
    game::portals::Portal portal;
    game::bullets::Bullet bullet;
    Body* ball = nullptr;
    Body* other = nullptr;
    game::cards::Card* card = nullptr;
    game::player::OmamoriStackEntry shot;
    Point2D start;

    // Setup runs after freshLevel and before the step, check after it. An ASSERT inside either
    // leaves only that lambda, so the loop goes on with the next row.
    struct Row
    {
        const char* name;
        std::function<void()> setup;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"1 walls, ball: bounced with the wall's coefficients, capped",
         [&] { ball = makeBall(start = Point2D(15, 300), Point2D(-600, 0)); },
         [&] {
             // The ball's edge starts at x = 5 and the step carries it 10 units left, past the
             // wall at 0.
             ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
             expectBounce(gameplayCalls().bounces[0], wall(lyr::p2d::BT_LEFT), ball, 0.9, 0.25);
             EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"});
             EXPECT_EQ(gameplayCalls().sounds_playing, std::vector<bool>{true});
             // 0.9 x 600 = 540 away from the wall, capped at 500.
             EXPECT_GT(ball->tangentialVelocity().x(), 0.0);
             EXPECT_NEAR(speed(ball->tangentialVelocity()), 500.0, 1e-6);
         }},
        {"2 player_gohei, ball: a strike deflects the ball, capped",
         [&] {
             // The level's striking body does not give way.
             other = circle("player_gohei", Point2D(400, 50), 20);
             other->setWeight(lyr::p2d::Weight::infinite());
             // The striking body must be known to the player and the punch begun before the step,
             // or the handler would have no strike to deflect with.
             player->setBodies(other, nullptr);
             player->tryPerformPunch(false);
             // Raised above the incoming 600 so that the punch can be seen. With a restitution of
             // 1 the deflection alone would give 600; only the added 300 takes it to the cap of
             // 700.
             process->gameplaySettings()->max_ball_speed = 700.0;
             ball = makeBall(Point2D(400, 85), Point2D(0, -600));
         },
         [&] {
             // 600 back up plus the punch's 300, capped at 700.
             ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
             expectBounce(gameplayCalls().bounces[0], ball, other, 1.0, 0.1);
             EXPECT_GT(ball->tangentialVelocity().y(), 0.0);
             EXPECT_NEAR(speed(ball->tangentialVelocity()), 700.0, 1e-6);
             // Settings and the player's bodies outlive freshLevel, so the row puts both back for
             // those after it.
             process->gameplaySettings()->max_ball_speed = 500.0;
             player->setBodies(nullptr, nullptr);
         }},
        {"3 player_damage, ball: the player loses a life",
         [&] {
             other = circle("player_damage", Point2D(400, 50), 20);
             // The ball's lower edge is at 75 and the hurt circle's top at 70. The step of 10
             // units closes the gap of 5.
             ball = makeBall(Point2D(400, 85), Point2D(0, -600));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
             EXPECT_EQ(process->getPlayerStatus()->lives, 1u);
             EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, -600)) << "not bounced";
         }},
        {"4 walls, omamori: a shot at the top wall is returned at once, without a burst",
         [&] { shot = shoot(Point2D(400, 595), Point2D(0, 600)); },
         [&] {
             EXPECT_FALSE(lists(scene, shot.shot_sprite));
             EXPECT_FALSE(inFlight(shot.shot_sprite));
             EXPECT_FALSE(world->isBodyInWorld(shot.body));
             // The burst would be a sprite in the same scene, so an empty scene proves both that
             // the shot was taken out and that nothing replaced it.
             EXPECT_EQ(scene->objectCount(), 0u) << "no burst sprite";
             EXPECT_TRUE(gameplayCalls().sounds.empty());
         }},
        {"5 ball, omamori: the shot pushes the ball and bursts",
         [&] {
             gameplayCalls().omamori_force_power = 120.0;
             // Ball and shot approach each other by 5 units each. The ball keeps its default
             // weight, so the whole force of 120 is expected as a change of speed: -300 becomes
             // -180.
             ball = makeBall(Point2D(400, 300), Point2D(0, -300));
             shot = shoot(Point2D(400, 282), Point2D(0, 300));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"});
             EXPECT_EQ(gameplayCalls().sounds_playing, std::vector<bool>{true});
             EXPECT_DOUBLE_EQ(ball->tangentialVelocity().y(), -300.0 + 120.0);
             EXPECT_FALSE(lists(scene, shot.shot_sprite));
             EXPECT_FALSE(world->isBodyInWorld(shot.body));
             EXPECT_TRUE(lists(scene, player->omamoriSpriteStack()->hitSpriteFor(shot.shot_sprite)));
             EXPECT_TRUE(inFlight(shot.shot_sprite)) << "returned only after the burst";
         }},
        {"6 ball, cards: the card loses its life, the ball is not bounced",
         [&] {
             // The card's left edge is at 112 and the ball's right edge at 110, so the step of 10
             // units takes the ball into the card.
             card = makeCard(lyr::Rect2D(112, 280, 152, 320));
             ball = makeBall(Point2D(100, 300), Point2D(600, 0));
         },
         [&] {
             EXPECT_TRUE(card->isDying()) << "the fatal hit starts the death";
             EXPECT_EQ(gameplayCalls().decrement_enemy_life, (std::vector<std::pair<unsigned int, bool>>{{1, true}}));
             EXPECT_EQ(ball->tangentialVelocity(), Point2D(600, 0));
             EXPECT_TRUE(gameplayCalls().bounces.empty());
         }},
        {"7 artifact_rocket, cards: a live card loses its life, the rocket is told",
         [&] {
             card = makeCard(lyr::Rect2D(112, 280, 152, 320));
             other = circle("artifact_rocket", Point2D(100, 300), 5, Point2D(600, 0));
         },
         [&] {
             EXPECT_TRUE(card->isDying()) << "the fatal hit starts the death";
             EXPECT_EQ(gameplayCalls().rocket_damage, std::vector<Body*>{other});
         }},
        {"7 artifact_rocket, cards: a dead card stops nothing",
         [&] {
             card = makeCard(lyr::Rect2D(112, 280, 152, 320));
             // One point of damage is enough to start the death before the rocket arrives.
             card->takeDamage(1);
             // The body is put into the group again so that the rocket still meets it whatever the
             // death did with it. Without a collision the row would pass for the wrong reason.
             world->addBodyToGroup("cards", card->body());
             // Drops the life recorded by takeDamage above, so that the check sees only what the
             // rocket causes.
             gameplayCalls().clear();
             other = circle("artifact_rocket", Point2D(100, 300), 5, Point2D(600, 0));
         },
         [&] {
             EXPECT_TRUE(gameplayCalls().rocket_damage.empty());
             EXPECT_TRUE(gameplayCalls().decrement_enemy_life.empty());
         }},
        {"8 ball, boss: a counted hit bounces the ball with the boss's coefficients",
         [&] {
             // The recorder answers for the boss list, so this row needs only a body and no boss.
             // The rows with a listed boss leave the answer unset and go through the list itself.
             gameplayCalls().boss_hit = true;
             other = box("boss", Point2D(400, 400), 50, 20);
             ball = makeBall(start = Point2D(400, 365), Point2D(0, 600));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().boss_hits, std::vector<Body*>{other});
             ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
             expectBounce(gameplayCalls().bounces[0], other, ball, 0.7, 0.5);
             EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"});
             EXPECT_LT(ball->tangentialVelocity().y(), 0.0);
             // 0.7 x 600 = 420 is below the cap of 500, so this shows the plain coefficient.
             EXPECT_NEAR(speed(ball->tangentialVelocity()), 420.0, 1e-6);
         }},
        {"8 ball, boss: a hit the boss does not count passes without bounce or sound",
         [&] {
             gameplayCalls().boss_hit = false;
             other = box("boss", Point2D(400, 400), 50, 20);
             ball = makeBall(Point2D(400, 365), Point2D(0, 600));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().boss_hits, std::vector<Body*>{other});
             EXPECT_TRUE(gameplayCalls().bounces.empty());
             EXPECT_TRUE(gameplayCalls().sounds.empty());
             EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, 600));
         }},
        {"8 ball, boss: a listed boss's circle body that counts the hit bounces the ball with the boss's coefficients",
         [&] {
             other = circle("boss", Point2D(400, 400), 25);
             other->setWeight(lyr::p2d::Weight::infinite());
             auto* boss = new lyrtest::TestBoss();
             // The boss itself answers whether the hit counts; the next row leaves this at its
             // default to get the opposite answer.
             boss->hitAnswer = true;
             process->bossList()->addBoss(boss);
             // Links the body to the boss. The handler receives only bodies, so the list needs
             // this link to find which boss to ask.
             process->bossList()->registerBodyToBoss(other, boss);
             ball = makeBall(start = Point2D(400, 365), Point2D(0, 600));
         },
         [&] {
             ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
             expectBounce(gameplayCalls().bounces[0], other, ball, 0.7, 0.5);
             EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"});
             EXPECT_LT(ball->tangentialVelocity().y(), 0.0);
             // The list is emptied here because freshLevel does not do it, and the boss's body
             // belongs to a world about to be replaced.
             process->bossList()->clear();
         }},
        {"8 ball, boss: a listed boss that does not count the hit lets the ball pass silently",
         [&] {
             other = circle("boss", Point2D(400, 400), 25);
             other->setWeight(lyr::p2d::Weight::infinite());
             auto* boss = new lyrtest::TestBoss();
             process->bossList()->addBoss(boss);
             process->bossList()->registerBodyToBoss(other, boss);
             ball = makeBall(Point2D(400, 365), Point2D(0, 600));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().boss_hits, std::vector<Body*>{other});
             EXPECT_TRUE(gameplayCalls().bounces.empty());
             EXPECT_TRUE(gameplayCalls().sounds.empty());
             EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, 600));
             process->bossList()->clear();
         }},
        {"9 artifact_rocket, boss: the rocket is told of a counted hit",
         [&] {
             gameplayCalls().boss_hit = true;
             other = box("boss", Point2D(400, 400), 50, 20);
             // Here "ball" is the rocket. Its top edge starts at 375 + 5 = 380, just on the boss's
             // lower edge, and the step moves it 10 units in.
             ball = circle("artifact_rocket", Point2D(400, 375), 5, Point2D(0, 600));
         },
         [&] { EXPECT_EQ(gameplayCalls().rocket_damage, std::vector<Body*>{ball}); }},
        {"9 artifact_rocket, boss: nothing for a hit that does not count",
         [&] {
             gameplayCalls().boss_hit = false;
             other = box("boss", Point2D(400, 400), 50, 20);
             ball = circle("artifact_rocket", Point2D(400, 375), 5, Point2D(0, 600));
         },
         [&] { EXPECT_TRUE(gameplayCalls().rocket_damage.empty()); }},
        {"10 rocket, boss: the bomb rocket dies on a counted hit",
         [&] {
             gameplayCalls().boss_hit = true;
             other = box("boss", Point2D(400, 400), 50, 20);
             // Handler 10 covers the group "rocket", whose hits are recorded in killed_rockets.
             // The artifact rockets of handler 9 are told through rocket_damage instead.
             ball = circle("rocket", Point2D(400, 375), 5, Point2D(0, 600));
         },
         [&] { EXPECT_EQ(gameplayCalls().killed_rockets, std::vector<Body*>{ball}); }},
        {"11 bonus, walls: the bonus gets the wall's bound",
         [&] { other = circle("bonus", Point2D(400, 5), 8, Point2D(0, -300)); },
         [&] {
             ASSERT_EQ(gameplayCalls().bonus_wall_hits.size(), 1u);
             EXPECT_EQ(gameplayCalls().bonus_wall_hits[0].bonus, other);
             EXPECT_EQ(gameplayCalls().bonus_wall_hits[0].side, lyr::p2d::BT_DOWN);
             EXPECT_EQ(gameplayCalls().bonus_wall_hits[0].position, 0.0);
         }},
        {"12 bonus, player_gohei: the bonus is caught",
         [&] {
             ball = circle("player_gohei", Point2D(400, 50), 20);
             other = circle("bonus", Point2D(400, 80), 8, Point2D(0, -300));
         },
         [&] { EXPECT_EQ(gameplayCalls().bonus_catches, std::vector<Body*>{other}); }},
        {"13 bullet, walls: a bullet wholly beyond the left wall dies",
         [&] { other = box("bullet", Point2D(-6, 300), 4, 4, Point2D(-60, 0)); },
         [&] { EXPECT_EQ(gameplayCalls().killed_bullets, std::vector<Body*>{other}); }},
        {"14 bullet, ball: the ball destroys a deflectable bullet",
         [&] {
             gameplayCalls().bullet = &bullet;
             gameplayCalls().deflectable = true;
             // The bullet's top is at 284 and the ball's bottom at 290. They close by 10 units in
             // the step and overlap by 4 at its end.
             other = box("bullet", Point2D(400, 280), 4, 4, Point2D(0, 300));
             ball = makeBall(Point2D(400, 300), Point2D(0, -300));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().killed_bullets, std::vector<Body*>{other});
             EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, -300));
         }},
        {"14 bullet, ball: one that is not deflectable passes through",
         [&] {
             gameplayCalls().bullet = &bullet;
             gameplayCalls().deflectable = false;
             other = box("bullet", Point2D(400, 280), 4, 4, Point2D(0, 300));
             ball = makeBall(Point2D(400, 300), Point2D(0, -300));
         },
         [&] { EXPECT_TRUE(gameplayCalls().killed_bullets.empty()); }},
        {"15 player_gohei, bullet: the strike may deflect it",
         [&] {
             ball = circle("player_gohei", Point2D(400, 50), 20);
             other = box("bullet", Point2D(400, 76), 4, 4, Point2D(0, -300));
         },
         [&] {
             ASSERT_EQ(gameplayCalls().deflected_bullets.size(), 1u);
             EXPECT_EQ(gameplayCalls().deflected_bullets[0].first, other);
             EXPECT_EQ(gameplayCalls().deflected_bullets[0].second, process->bulletRegistry());
         }},
        {"16 player_damage, bullet: a hit, the bullet stays",
         [&] {
             ball = circle("player_damage", Point2D(400, 50), 20);
             other = box("bullet", Point2D(400, 76), 4, 4, Point2D(0, -300));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
             EXPECT_TRUE(gameplayCalls().killed_bullets.empty());
         }},
        {"17 player_damage, boss: a hit",
         [&] {
             ball = circle("player_damage", Point2D(400, 62), 20, Point2D(0, 300));
             // The box's lower edge is at 80 and the hurt circle's top at 82, so the two overlap
             // from the start while the player moves up into the boss.
             other = box("boss", Point2D(400, 100), 50, 20);
         },
         [&] { EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1}); }},
        {"18 rocket, cards: the card loses its life",
         [&] {
             card = makeCard(lyr::Rect2D(112, 280, 152, 320));
             other = circle("rocket", Point2D(100, 300), 5, Point2D(600, 0));
         },
         [&] {
             EXPECT_TRUE(card->isDying()) << "the fatal hit starts the death";
             // Unlike in row 10, the rocket is not reported as killed when it meets a card.
             EXPECT_TRUE(gameplayCalls().killed_rockets.empty());
         }},
        {"19 ball, pad: bounced with the pads' coefficient and no friction, the pad pushed towards itself",
         [&] {
             gameplayCalls().pad = &pad;
             other = box("pad", Point2D(400, 400), 50, 10);
             ball = makeBall(start = Point2D(400, 375), Point2D(0, 600));
         },
         [&] {
             // The pad, like the strike, is passed to the solver after the ball.
             ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
             expectBounce(gameplayCalls().bounces[0], ball, other, 1.25, 0.0);
             EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/pad_hit"});
             EXPECT_EQ(gameplayCalls().sounds_playing, std::vector<bool>{true});
             // The pad does not move: the push is the pad's position minus the ball's before the bounce.
             EXPECT_EQ(gameplayCalls().pad_pushes, (std::vector<std::pair<double, double>>{{0.0, 25.0}}));
             EXPECT_LT(ball->tangentialVelocity().y(), 0.0);
             EXPECT_NEAR(speed(ball->tangentialVelocity()), 500.0, 1e-6) << "1.25 x 600, capped";
         }},
        {"19 ball, pad: a dying pad lets the ball through",
         [&] {
             gameplayCalls().pad = &pad;
             // Set through the exposed member pointer. The pad is shared by the rows of this test,
             // so the check sets the flag back.
             pad.*gametesting::Exposed<PadDying>::member = true;
             other = box("pad", Point2D(400, 400), 50, 10);
             ball = makeBall(Point2D(400, 375), Point2D(0, 600));
         },
         [&] {
             EXPECT_TRUE(gameplayCalls().bounces.empty());
             EXPECT_TRUE(gameplayCalls().sounds.empty());
             EXPECT_TRUE(gameplayCalls().pad_pushes.empty());
             EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, 600));
             pad.*gametesting::Exposed<PadDying>::member = false;
         }},
        {"20 ball, portal: the ball may enter, never bounced",
         [&] {
             gameplayCalls().portal = &portal;
             // The handler looks this time up on one object and hands it to the ball's check, so
             // finding 750 in teleport_checks shows that the value was passed on unchanged.
             gameplayCalls().unteleportability_time = 750.0;
             other = circle("portal", Point2D(400, 400), 20);
             ball = makeBall(Point2D(400, 375), Point2D(0, 600));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().teleport_checks, std::vector<double>{750.0});
             ASSERT_EQ(gameplayCalls().teleports.size(), 1u);
             EXPECT_EQ(gameplayCalls().teleports[0].first, &portal);
             EXPECT_EQ(gameplayCalls().teleports[0].second, process->ball());
             EXPECT_TRUE(gameplayCalls().bounces.empty());
         }},
        {"20 ball, portal: a ball in its teleport cool-down passes through",
         [&] {
             gameplayCalls().portal = &portal;
             // The check is still made and recorded; only the teleport after it must not come.
             gameplayCalls().can_be_teleported = false;
             other = circle("portal", Point2D(400, 400), 20);
             ball = makeBall(Point2D(400, 375), Point2D(0, 600));
         },
         [&] {
             EXPECT_EQ(gameplayCalls().teleport_checks.size(), 1u);
             EXPECT_TRUE(gameplayCalls().teleports.empty());
         }},
        {"20 ball, portal: a body of the group that is not the level's ball is ignored",
         [&] {
             gameplayCalls().portal = &portal;
             // The level's ball is placed far from the portal, then a second body is added to the
             // same group without being made the process's ball. The group brings the event about,
             // and the handler has to tell the two apart by body.
             makeBall(Point2D(100, 100), Point2D());
             ball = circle("ball", Point2D(400, 375), 10, Point2D(0, 600));
             other = circle("portal", Point2D(400, 400), 20);
         },
         [&] {
             EXPECT_TRUE(gameplayCalls().teleport_checks.empty());
             EXPECT_TRUE(gameplayCalls().teleports.empty());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshLevel();
        row.setup();
        // Capturing starts after the setup, so only what the step logs counts against the row.
        gametesting::LogCapture log;
        step();
        row.check();
        EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
        if (shot.shot_sprite != nullptr) {
            // A burst's return, so that the next shot starts from an empty sky.
            clock.advance(200);
            frame();
            shot = game::player::OmamoriStackEntry();
        }
    }
}

// The last life gone, the next hit freezes the player and opens the continue menu; continuing makes the player
// invincible for the cool-down without losing a life.
TEST_F(CollisionTest, TheHitAfterTheLastLifeOpensTheContinueMenuAndContinuingProtectsThePlayer)
{
    game::player::Status* status = process->getPlayerStatus();
    // Set after SetUp has run freshLevel, which would otherwise put back 2 lives and no continues.
    status->lives = 0;
    status->continues_left = 2;
    Body* hurt = circle("player_damage", Point2D(400, 50), 20);
    // The second argument is the hurt body, the first the striking one, which this test does not
    // need.
    player->setBodies(nullptr, hurt);
    makeBall(Point2D(400, 85), Point2D(0, -600));
    step();
    // The loss is still asked for with no life left; the menu opens in place of a lower count.
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1});
    EXPECT_TRUE(process->isContinueMenuShown());
    EXPECT_FALSE(player->state()->can_move);
    EXPECT_EQ(player->velocity(), Point2D());
    // The protection comes from continuing, not from the hit that opened the menu.
    EXPECT_FALSE(player->isInvincible());

    // The first entry continues, once the popup has opened.
    settle(process->continueMenu());
    process->continueMenu()->applySelectedItem();
    EXPECT_FALSE(process->isContinueMenuShown());
    // The count is still the single call from the hit, so applying the menu entry asked for no
    // further loss.
    EXPECT_EQ(gameplayCalls().decrement_life, std::vector<unsigned int>{1}) << "no life lost";
    // Kept to compare against, so the test does not depend on how many lives a continue gives.
    const unsigned int lives = status->lives;
    EXPECT_GT(lives, 0u);
    EXPECT_TRUE(player->isInvincible());
    EXPECT_EQ(gameplayCalls().reset_time_to_finish, 1);

    // The ball on the hurt body again: nothing within the 1,500 ms, a life after them.
    clock.advance(1500);
    makeBall(Point2D(400, 85), Point2D(0, -600));
    step();
    EXPECT_EQ(status->lives, lives);
    clock.advance(1);
    makeBall(Point2D(400, 85), Point2D(0, -600));
    step();
    EXPECT_EQ(status->lives, lives - 1);
    player->setBodies(nullptr, nullptr);
}

// Cards never bounce the ball: touching a card and a wall in one step, the card loses its life and the wall alone
// bounces the ball.
TEST_F(CollisionTest, ACardAndAWallInOneStepBounceTheBallOffTheWallOnly)
{
    // The card spans x from 2 to 12 and the ball's left edge starts at 5, so they overlap at once.
    // The step takes that edge to -5, so the same step also meets the wall at 0.
    game::cards::Card* card = makeCard(lyr::Rect2D(2, 290, 12, 310));
    Body* ball = makeBall(Point2D(15, 300), Point2D(-600, 0));
    step();
    EXPECT_TRUE(card->isDying()) << "the fatal hit starts the death";
    // Exactly one bounce, and the next line shows that it is the wall's. A bounce from the card
    // would appear as a second entry.
    ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
    EXPECT_EQ(gameplayCalls().bounces[0].first, wall(lyr::p2d::BT_LEFT));
    EXPECT_GT(ball->tangentialVelocity().x(), 0.0);
}

// The ball stays in the field whatever brought it to a wall: every step ends with the ball's edge on the field's side
// of each wall, moving into the field after it met one, and the out-of-bounds return never comes.
TEST_F(CollisionTest, TheBallEndsEveryStepInsideTheWalls)
{
    // One start that could carry the ball out of the field, given relative to the walls so that
    // the rows do not depend on the field's size. In a field of 800 x 600, anchor (1, 0) with
    // offset (-18, 30) is the point (782, 30).
    struct Row
    {
        const char* name;
        /// Steps per second.
        double rate;
        /// Where the ball starts: a point of the walls' rectangle (0 0 its lower left corner, 1 1 its upper right
        /// one) and an offset from it.
        Point2D anchor;
        Point2D offset;
        Point2D velocity;
        /// A body the ball meets, of 80 x 64 around the anchor's point plus its offset: "boss" or "pad"; none when
        /// empty.
        const char* group;
        Point2D body;
    };
    game::pads::Pad pad;
    // In the first row the ball moves (-7.5, -24) in 1/20 s from (16, 14), to (8.5, -10) if
    // nothing stopped it, beyond both walls of the corner. In the body rows the ball has 10 units
    // free on either side, and a step of 100.
    const Row rows[] = {
        // Each wall's bounce alone keeps the ball in; the second bounce of a step leaves the first one's place, which
        // lies beyond the second wall.
        {"the lower left corner in one step of 20 fps", 20, Point2D(0, 0), Point2D(16, 14), Point2D(-150, -480), "", Point2D()},
        {"the lower right corner in one step of 10 fps", 10, Point2D(1, 0), Point2D(-18, 30), Point2D(200, -440), "", Point2D()},
        // A refused bounce: its time of impact lies too far back.
        {"beyond the left wall, moving out along it", 60, Point2D(0, 0.5), Point2D(-15, 0), Point2D(-2, 300), "", Point2D()},
        {"beyond the bottom wall, moving out", 60, Point2D(0.5, 0), Point2D(0, -12), Point2D(40, -5), "", Point2D()},
        // A step longer than the ball takes to cross the field twice, as the first step after a slow frame: the wall's
        // bounce sends it past the opposite wall by more than the field is high.
        {"straight up at the top wall in one step of 3 s", 1.0 / 3, Point2D(0.5, 1), Point2D(0, -20), Point2D(0, 500),
         "", Point2D()},
        // A body's bounce in a long step sends the ball back past the wall behind it.
        {"off a boss body beside the left wall in one step of 5 fps", 5, Point2D(0, 0.5), Point2D(20, 0),
         Point2D(500, 0), "boss", Point2D(80, 0)},
        {"off a pad beside the left wall in one step of 5 fps", 5, Point2D(0, 0.5), Point2D(20, 0), Point2D(500, 0),
         "pad", Point2D(80, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshLevel();
        // Reads the line from the wall's own bound. It must be called after freshLevel, as the
        // walls of the earlier world are gone by then.
        const auto line = [this](lyr::p2d::BoundType side) {
            return static_cast<lyr::p2d::Bound*>(wall(side)->currentShape())->position();
        };
        const double left = line(lyr::p2d::BT_LEFT);
        const double right = line(lyr::p2d::BT_RIGHT);
        const double bottom = line(lyr::p2d::BT_DOWN);
        const double top = line(lyr::p2d::BT_UP);
        const Point2D start(left + row.anchor.x() * (right - left) + row.offset.x(),
                            bottom + row.anchor.y() * (top - bottom) + row.offset.y());
        // The answers are set here because freshLevel has just cleared them. Without them the boss
        // would not count the hit, or no pad would be found, and the ball would not bounce off the
        // body.
        if (std::string(row.group) == "boss") {
            gameplayCalls().boss_hit = true;
        } else if (std::string(row.group) == "pad") {
            gameplayCalls().pad = &pad;
        }
        if (*row.group != 0) {
            // Centred on the anchor's point plus the row's offset. With the left wall at 0 the box
            // spans x from 40 to 120, and the ball at 20 has its right edge at 30.
            box(row.group,
                Point2D(left + row.anchor.x() * (right - left), bottom + row.anchor.y() * (top - bottom)) + row.body,
                40, 32);
        }
        Body* ball = makeBall(start, row.velocity);
        gametesting::LogCapture log;
        // Sixty steps, so the bounces that follow the first one are tested as well.
        for (int k = 0; k < 60; ++k) {
            SCOPED_TRACE(k);
            world->step(1.0 / row.rate);
            const Point2D at = ball->position();
            const double near = 1e-6;
            // The centre must keep the ball's radius of 10 from each line. The small tolerance
            // allows for rounding when the ball rests exactly against a wall.
            const bool inside = at.x() >= left + 10 - near && at.x() <= right - 10 + near &&
                                at.y() >= bottom + 10 - near && at.y() <= top - 10 + near;
            EXPECT_TRUE(inside) << "at (" << at.x() << ", " << at.y() << ")";
            if (!inside) {
                // Once the ball is out, the later steps would only repeat the failure.
                break;
            }
            // Runs after the position was tested, so a return to the field by this call cannot
            // hide a step that ended outside.
            process->ball()->checkOutOfBounds(process->gameplaySettings(), *renderer->settings());
        }
        // A refused bounce, as in the two rows that start beyond a wall, must not be reported as a
        // failed one.
        EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
    }
}

TEST_F(CollisionTest, AShotAtTheLeftWallIsKeptAndTheSameShotAtTheTopIsReturnedAtOnce)
{
    // The shot moves 5 units left from x = 3 and crosses the wall's line, yet it keeps its sprite,
    // its body and its place among the active entries.
    const auto shot = shoot(Point2D(3, 300), Point2D(-300, 0));
    step();
    EXPECT_TRUE(lists(scene, shot.shot_sprite));
    EXPECT_TRUE(inFlight(shot.shot_sprite));
    EXPECT_TRUE(world->isBodyInWorld(shot.body));

    // The same shot is moved rather than a new one fired, so the side of the wall is the only
    // thing that decides between being kept and being returned. Only the body is moved, since the
    // world knows nothing of the sprite.
    shot.body->setCurrentPosition(Point2D(300, 597));
    shot.body->setCurrentTangentialVelocity(Point2D(0, 300));
    step();
    EXPECT_FALSE(lists(scene, shot.shot_sprite));
    EXPECT_FALSE(inFlight(shot.shot_sprite));
    EXPECT_FALSE(world->isBodyInWorld(shot.body));
    EXPECT_EQ(scene->objectCount(), 0u) << "no burst";
    // Returned: the next shot fired is this one.
    EXPECT_EQ(player->omamoriSpriteStack()->take()->shot_sprite, shot.shot_sprite);
}

// The push is the shot's force over the ball's weight, added to the velocity the step already scheduled (before the
// cap); the burst shows at the middle of the shot's right edge for 100 ms of unpaused time, and only then can the
// shot be fired again.
TEST_F(CollisionTest, AShotPushesTheBallUpAndBurstsFor100MillisecondsOfUnpausedTime)
{
    // Takes the cap out of the way so that the sum of the velocities can be checked exactly.
    process->gameplaySettings()->max_ball_speed = 10000.0;
    gameplayCalls().omamori_force_power = 900.0;
    Body* ball = makeBall(Point2D(400, 300), Point2D(50, -300));
    // With a weight of 3 the force of 900 changes the speed by 300. A push that ignored the weight
    // would give 900.
    ball->setWeight(lyr::p2d::Weight::constant(3.0));
    // A velocity the step already scheduled is the one pushed.
    ball->sheduleTangentialVelocity(Point2D(50, -200));
    const auto shot = shoot(Point2D(400, 282), Point2D(0, 300));
    step();
    EXPECT_DOUBLE_EQ(ball->tangentialVelocity().x(), 50.0);
    // The sum starts from the scheduled -200, not from the current -300: -200 + 300 = 100.
    // Starting from the current velocity would give 0.
    EXPECT_DOUBLE_EQ(ball->tangentialVelocity().y(), -200.0 + 900.0 / 3.0);

    lyr::Sprite2D* hit = player->omamoriSpriteStack()->hitSpriteFor(shot.shot_sprite);
    ASSERT_NE(hit, nullptr);
    const lyr::Rect2D area = shot.shot_sprite->area();
    EXPECT_TRUE(lists(scene, hit));
    EXPECT_EQ(hit->middle(), Point2D(area.p2().x(), (area.p1().y() + area.p2().y()) / 2.0));
    // The shot's own sprite is switched off while the burst shows in its place.
    EXPECT_FALSE(shot.shot_sprite->active());

    // 60 ms pass before the pause and 39 after it, 99 in all. The 1,000 ms between them would end
    // the burst many times over if paused time counted.
    clock.advance(60);
    player->pause();
    clock.advance(1000);
    frame();
    EXPECT_TRUE(lists(scene, hit)) << "paused time does not count";
    EXPECT_TRUE(inFlight(shot.shot_sprite));
    player->resume();
    clock.advance(39);
    frame();
    EXPECT_TRUE(lists(scene, hit));
    // Taking an entry here checks that the burst shot is not handed out, and leaves another entry
    // active.
    EXPECT_NE(player->omamoriSpriteStack()->take()->shot_sprite, shot.shot_sprite) << "not fireable yet";
    clock.advance(1);
    frame();
    EXPECT_FALSE(lists(scene, hit));
    EXPECT_FALSE(inFlight(shot.shot_sprite));
    // The entry returned last is the one taken next, so getting this sprite shows that the shot is
    // back.
    EXPECT_EQ(player->omamoriSpriteStack()->take()->shot_sprite, shot.shot_sprite);
}

// A shot already taken back in a step, met again by a later event of the same step, is left alone: one return to the
// stack, no push, no burst.
TEST_F(CollisionTest, AShotMetTwiceInOneStepIsReturnedOnce)
{
    gameplayCalls().omamori_force_power = 900.0;
    // At the top wall and the ball at once: the wall's handler runs first (installed first, same time), and the
    // ball's finds the shot taken back.
    Body* ball = makeBall(Point2D(300, 585), Point2D());
    const auto shot = shoot(Point2D(300, 597), Point2D(0, 60));
    step();
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{}) << "no burst";
    EXPECT_EQ(ball->tangentialVelocity(), Point2D()) << "no push";
    EXPECT_FALSE(inFlight(shot.shot_sprite));
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_EQ(player->omamoriSpriteStack()->take()->shot_sprite, shot.shot_sprite);
    // The only active entry is the one just taken, so the double event left nothing behind.
    EXPECT_EQ(player->omamoriSpriteStack()->activeEntries().size(), 1u);

    // Burst by the ball at the start of a step and reaching the top wall later in it (a detector that tells the
    // times apart): the wall does not return it early, the burst returns it once.
    freshLevel();
    // Set after freshLevel, because the detector belongs to the world just made. Splitting the
    // step into samples gives the two events different times, which the first half of the test
    // does not have.
    world->setDetector(new lyr::p2d::MultisamplingCollisionDetector(4));
    // Gives back the entry taken by the check above, so that the second half starts with no shot
    // in flight.
    player->omamoriSpriteStack()->placeIntoStack(shot.shot_sprite);
    ball = makeBall(Point2D(300, 580), Point2D());
    // The shot starts at the ball's top edge, y = 590, and travels 10 units to the wall's line at
    // 600. It meets the ball first and the wall later in the same step.
    const auto burst = shoot(Point2D(300, 590), Point2D(0, 600));
    step();
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"}) << "one burst";
    EXPECT_TRUE(inFlight(burst.shot_sprite)) << "returned only by the burst";
    clock.advance(100);
    frame();
    EXPECT_FALSE(inFlight(burst.shot_sprite));
    EXPECT_EQ(player->omamoriSpriteStack()->take()->shot_sprite, burst.shot_sprite);
    // The one active entry is the shot just taken. A second return would have left a copy of it in
    // the stack.
    EXPECT_EQ(player->omamoriSpriteStack()->activeEntries().size(), 1u) << "in the stack once";
}

// The burst outlives its level: the scene that held the shot goes before the 100 ms are up (the next level is built),
// and the task still returns the shot; or the game goes with the task pending, which then never runs.
TEST_F(CollisionTest, ABurstOutlivesItsSceneAndDiesWithTheGame)
{
    gameplayCalls().omamori_force_power = 60.0;
    // A scene of its own, held only by this reference, so that the test can end it while the
    // fixture's scene stays.
    lyr::Ref<lyr::Scene> level(new lyr::Scene());
    makeBall(Point2D(400, 300), Point2D(0, -300));
    const auto shot = shoot(Point2D(400, 282), Point2D(0, 300), level.get());
    lyr::Sprite2D* hit = player->omamoriSpriteStack()->hitSpriteFor(shot.shot_sprite);
    step();
    ASSERT_TRUE(lists(level.get(), hit));
    // Drops the scene with the burst sprite still in it, then replaces the world. The pending
    // return must work with neither of them.
    level = nullptr;
    freshLevel();
    clock.advance(100);
    frame();
    EXPECT_FALSE(inFlight(shot.shot_sprite));
    // The burst sprite survives its scene because the stack still has it, and it no longer refers
    // to the scene that is gone.
    EXPECT_EQ(hit->scene(), nullptr);

    makeBall(Point2D(400, 300), Point2D(0, -300));
    shoot(Point2D(400, 282), Point2D(0, 300));
    step();
    // The bodies are released first, then the game goes with a burst pending. The process goes
    // with the game, so its pointer is cleared as well.
    held.clear();
    game.reset();
    process = nullptr;
    clock.advance(100);
    // Nothing is left to compare. The test passes if this frame, which is past the burst's end,
    // runs through without touching the destroyed game.
    frame();
}

// A burst shot waits 100 ms to go back to the stack. All shots removed within them, or the level built anew, give it
// back before then, and the wait gives back nothing more: the next two shots fired are two entries.
TEST_F(CollisionTest, AShotBurstJustBeforeAllShotsGoOrTheLevelIsBuiltAnewComesBackOnce)
{
    // The two ways by which a shot comes back while its burst still waits. Each must cancel the
    // waiting return or make it harmless.
    struct Row
    {
        const char* name;
        std::function<void()> end;
    };
    const Row rows[] = {
        {"all shots removed", [this] { player->killAllOmamories(process->world()); }},
        {"the level built anew", [this] { ASSERT_NO_FATAL_FAILURE(buildLevel()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Builds a whole level rather than the bare world of freshLevel, since one of the rows is
        // about building it anew.
        ASSERT_NO_FATAL_FAILURE(buildLevel());
        gameplayCalls().omamori_force_power = 60.0;
        game::player::OmamoriSpriteStack* stack = player->omamoriSpriteStack();
        // Just under the level's ball, flying up into it.
        const Point2D at = process->ballBody()->position() - Point2D(0, 17);
        // Placed by hand because shoot uses the fixture's own world and scene. The ones of this
        // level are asked of the process.
        const game::player::OmamoriStackEntry shot = *stack->take();
        shot.body->setCurrentPosition(at);
        shot.body->setCurrentTangentialVelocity(Point2D(0, 300));
        process->world()->addBodyToGroup("omamori", shot.body);
        shot.shot_sprite->moveTo(at);
        process->playerSprite()->scene()->addNode(shot.shot_sprite);
        process->world()->step(Step);
        // Makes sure that a burst is really waiting. Had the shot missed the ball, the rest would
        // pass without testing anything.
        ASSERT_FALSE(shot.shot_sprite->active()) << "burst";
        ASSERT_NO_FATAL_FAILURE(row.end());
        // Past the 100 ms, so a return that was still pending has had its chance to run by the end
        // of this frame.
        clock.advance(150);
        frame();

        // An entry returned twice would lie in the stack twice, and two takes in a row would hand
        // out the same sprite and body.
        const game::player::OmamoriStackEntry first = *stack->take();
        const game::player::OmamoriStackEntry second = *stack->take();
        EXPECT_NE(first.shot_sprite, second.shot_sprite);
        EXPECT_NE(first.body, second.body);
        ASSERT_EQ(stack->activeEntries().size(), 2u);
        EXPECT_NE(stack->activeEntries()[0].shot_sprite, stack->activeEntries()[1].shot_sprite);
        // A set drops repeated values, so equal sizes mean that no entry is listed as free more
        // than once, even deeper in the stack than the two just taken.
        const std::set<unsigned> free(stack->freeStack().begin(), stack->freeStack().end());
        EXPECT_EQ(free.size(), stack->freeStack().size()) << "no entry free twice";
        // Returns the two taken shots before the next row.
        player->killAllOmamories(process->world());
    }
}

TEST_F(CollisionTest, ABulletDiesOnlyOnceItLiesWhollyBeyondTheWall)
{
    // The rows go in pairs across each line, and the right wall adds the exact limit. With a half
    // width of 4, a centre at 804 puts the left edge on 800 and the bullet stays; at 805 the edge
    // is at 801 and the bullet dies.
    struct Row
    {
        const char* name;
        Point2D centre;
        bool killed;
    };
    // Bullets 8 x 8, at rest; the walls lie on x = 0 and 800, y = 0 and 600.
    const Row rows[] = {
        {"overlapping the right wall's line", Point2D(798, 300), false},
        {"touching the right wall's line from beyond", Point2D(804, 300), false},
        {"wholly beyond the right wall", Point2D(805, 300), true},
        {"overlapping the left wall's line", Point2D(2, 300), false},
        {"wholly beyond the left wall", Point2D(-5, 300), true},
        {"overlapping the top wall's line", Point2D(400, 598), false},
        {"wholly beyond the top wall", Point2D(400, 605), true},
        {"overlapping the bottom wall's line", Point2D(400, 3), false},
        {"wholly beyond the bottom wall", Point2D(400, -5), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshLevel();
        // No velocity is given, so the step judges the bullet exactly where the row puts it.
        Body* bullet = box("bullet", row.centre, 4, 4);
        step();
        EXPECT_EQ(gameplayCalls().killed_bullets, row.killed ? std::vector<Body*>{bullet} : std::vector<Body*>{});
    }
}

// The registry's own bullets (8 x 12 looks: circles of radius 4) under the level's handlers and a real world step.
TEST_F(CollisionTest, RegistryBulletsMeetTheBallTheWallsAndThePlayersHurtBody)
{
    game::bullets::BulletRegistry* registry = process->bulletRegistry();
    // The two types share their looks and differ in colour and in the last argument, true for the
    // one the ball may destroy and false for the other.
    const int star = static_cast<int>(registry->addBulletType(
        "star", new game::bullets::BulletTypeSettings(renderer, "tavri_main/omamori", lyr::AColor(1, 1, 1, 1), true)));
    const int orb = static_cast<int>(registry->addBulletType(
        "orb", new game::bullets::BulletTypeSettings(renderer, "tavri_main/omamori", lyr::AColor(1, 0, 0, 1), false)));
    struct Row
    {
        const char* name;
        int type;
        Point2D centre;
        Point2D velocity;
        const char* other;  // "ball", "player_damage" or none
        bool coolingDown;   // the player was hurt just before
        // Kept apart from "dies", because a bullet can also die without its own handler killing
        // it, as in the row where the player is hurt.
        bool killedByHandler;
        bool dies;
        unsigned int hurts;
    };
    const Point2D down(0, -300);
    const Row rows[] = {
        {"a deflectable bullet meeting the ball dies", star, Point2D(400, 280), Point2D(0, 300), "ball", false, true,
         true, 0},
        {"a bullet that is not deflectable passes the ball", orb, Point2D(400, 280), Point2D(0, 300), "ball", false,
         false, false, 0},
        {"wholly beyond the left wall it dies", orb, Point2D(-6, 300), Point2D(-60, 0), nullptr, false, true, true, 0},
        {"overlapping the left wall it stays", orb, Point2D(2, 300), Point2D(0, 0), nullptr, false, false, false, 0},
        // The hit itself clears every live bullet (the time to finish is reset); the handler kills none.
        {"on the player's hurt body it hurts", star, Point2D(400, 76), down, "player_damage", false, false, true, 1},
        {"on the hurt body of a player cooling down it flies on", star, Point2D(400, 76), down, "player_damage", true,
         false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reset comes before freshLevel, which replaces the world the old bullets were in and
        // clears the recorder afterwards.
        registry->reset();
        freshLevel();
        Body* ball = nullptr;
        if (row.other != nullptr && std::string(row.other) == "ball") {
            ball = makeBall(Point2D(400, 300), Point2D(0, -300));
        } else if (row.other != nullptr) {
            circle(row.other, Point2D(400, 50), 20);
        }
        if (row.coolingDown) {
            // A real hit starts the cool-down. The clock stands still until the step, so the
            // player is still protected when the bullet arrives. The recorder is then cleared so
            // that this hit is not counted as the bullet's.
            player->tryTakeAbstractDamage();
            gameplayCalls().clear();
        }
        game::bullets::Bullet* bullet = registry->spawnBullet(row.type, row.centre, row.velocity);
        ASSERT_NE(bullet, nullptr);
        Body* body = bullet->body();
        registry->process();
        step();
        EXPECT_EQ(gameplayCalls().killed_bullets, row.killedByHandler ? std::vector<Body*>{body} : std::vector<Body*>{});
        EXPECT_EQ(bullet->isDead(), row.dies);
        // A dead bullet must no longer be found by its body, or a later event with that body would
        // act on it again.
        EXPECT_EQ(registry->bulletByBody(body), row.dies ? nullptr : bullet);
        EXPECT_EQ(world->isBodyInWorld(body), !row.dies);
        EXPECT_EQ(registry->activeBullets().size(), row.dies ? 0u : 1u);
        EXPECT_EQ(gameplayCalls().decrement_life.size(), row.hurts);
        if (!row.dies) {
            // Neither the ball nor the protected player may slow or turn a bullet that survives.
            EXPECT_EQ(body->tangentialVelocity(), row.velocity) << "flies on";
        }
        if (ball != nullptr) {
            EXPECT_EQ(ball->tangentialVelocity(), Point2D(0, -300)) << "the ball is not bounced";
        }
    }

    // A bomb leaves no live bullet; what it killed is in the pools again.
    registry->reset();
    freshLevel();
    registry->spawnBulletSpreadPointedToPoint(star, 5, Point2D(400, 300), 1.0, 100, Point2D(400, 0));
    registry->spawnBullet(orb, Point2D(100, 100), Point2D(10, 0));
    // A copy, because the bomb empties the registry's own list and the bullets are looked at
    // afterwards. It holds the 5 of the spread and the single one.
    lyr::Vector<game::bullets::BulletRegistry::ActiveBullet> fired = registry->activeBullets();
    ASSERT_EQ(fired.size(), 6u);
    process->onBombApplied();
    EXPECT_TRUE(registry->activeBullets().empty());
    for (const auto& [type, bullet] : fired) {
        EXPECT_TRUE(bullet->isDead());
        EXPECT_FALSE(world->isBodyInWorld(bullet->body()));
    }
    EXPECT_EQ(registry->pool(star).size(), 40u);
    registry->reset();
}

// After a bounce the solver refused (no relative motion), the ball may still have a position scheduled earlier in
// the step while the pad has none: the push runs from the ball to the pad's own position, not to the origin.
TEST_F(CollisionTest, APadBounceThatSchedulesNoPadPositionPushesTowardsThePadsPosition)
{
    game::pads::Pad pad;
    gameplayCalls().pad = &pad;
    Body* padBody = box("pad", Point2D(400, 400), 50, 10);
    Body* ball = makeBall(Point2D(400, 385), Point2D());
    // Stands for a position scheduled earlier in the step. Neither body moves, so the solver
    // refuses the bounce and schedules nothing for the pad.
    ball->shedulePosition(Point2D(400, 386));
    step();
    ASSERT_EQ(gameplayCalls().bounces.size(), 1u);
    EXPECT_FALSE(padBody->willPositionChange());
    // 400 - 385 = 15, measured from the ball's position at the start of the step; the scheduled
    // 386 would give 14. Taking the pad's missing scheduled position as the origin would give
    // -385, a push the wrong way.
    EXPECT_EQ(gameplayCalls().pad_pushes, (std::vector<std::pair<double, double>>{{0.0, 15.0}}));
}

// A bounce whose contact points cannot be found is logged at WARNING; the handler skips what follows the bounce and
// the world's step goes on to its end.
TEST_F(CollisionTest, ContactPointsThatCannotBeFoundAreLoggedAndTheStepGoesOn)
{
    game::pads::Pad pad;
    struct Row
    {
        const char* name;
        const char* group;
        // Sets the answer that lets the handler get as far as its bounce. The wall's handler needs
        // none. It runs after freshLevel, which clears the answers.
        std::function<void()> arrange;
    };
    const Row rows[] = {
        {"1 walls, ball", "walls", [] {}},
        {"8 ball, boss", "boss", [] { gameplayCalls().boss_hit = true; }},
        {"19 ball, pad", "pad", [&] { gameplayCalls().pad = &pad; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshLevel();
        row.arrange();
        // A half-plane the ball overlaps and moves out of: no contact can be found.
        auto* wallBody = new Body();
        // The ball spans x from 170 to 190, wholly behind the line at 200, and moves towards it.
        // The same shape goes into each row's group, so the three handlers meet the same
        // impossible contact.
        wallBody->setShape(new lyr::p2d::Bound(lyr::p2d::BT_LEFT, 200));
        wallBody->setWeight(lyr::p2d::Weight::infinite());
        add(row.group, wallBody, Point2D(), Point2D());
        Body* ball = makeBall(Point2D(180, 300), Point2D(60, 0));
        gametesting::LogCapture log;
        EXPECT_NO_THROW(step());
        const auto warnings = log.atLeast(lyr::log::WARNING);
        // Exactly one entry, so the failure is neither swallowed nor logged twice for one event.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
        EXPECT_EQ(warnings[0].text, BounceWarning);
        // The push follows the bounce in the pad's handler, so it must be missing when the bounce
        // fails.
        EXPECT_TRUE(gameplayCalls().pad_pushes.empty());
        // 60 units a second for one step moves the ball from 180 to 181. The failed bounce neither
        // stopped the ball nor broke off the step.
        EXPECT_NEAR(ball->position().x(), 181.0, 1e-9) << "the step ended";
    }
}

} // namespace
