// The player's shots and artifact-rocket launches: the two shooting frames, the cool-down, the start point and its
// scatter, the charm's flight start, clearing the charms, the rockets, and the missing looks and bodies, with the real
// Game, the renderer's pipeline and the engine's physics on a manual clock.
#include "../actortesting.h"
#include "../gametesting.h"

#include "game/player/omamorispritestack.h"
#include "game/player/player.h"

#include "animations/animationsinstance.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace player_shots_test
{

using game::player::Player;
using game::player::PlayerState;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Sounds = std::vector<std::string>;

/// The game's shot tuning on a window as high as its default screen.
const char* const Tuning =
    "var game = {GameplayProcess: {defaultScreenHeight: 600, defaultHorizontalSpeed: 320,"
    " maxDamageFrameTime: 250, slideKickHorizontalSpeed: 560, slideKickDuration: 400, shootOmamoriSpeed: 640,"
    " shootOmamoriCooldown: 300, shootOmamoriScatter: 0, shootOmamoriOffsetIdleX: 28, shootOmamoriOffsetIdleY: 88,"
    " shootOmamoriOffsetMoveX: 36, shootOmamoriOffsetMoveY: 84, shootOmamoriForcePower: 90}};";

class ShotsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        script(Tuning);
        gametesting::addShotLooks(renderer);
        addFrames("tavri_main/walk", {"walk_a", "walk_b"}, 400);
        player = game->player();
        scene = lyr::makeRef<lyr::Scene>();
        renderer->addScene(scene.get());
        process->createWorld();
        world = process->world();
        place();
    }
    void TearDown() override
    {
        player->killAllOmamories(world);
        player->setBodies(nullptr, nullptr);
        process->freeWorld();
        ActorTest::TearDown();
    }

    /// A fresh 64 x 96 sprite from (368, 0) in the scene and a gohei body in the world, bound to the player.
    void place(bool withGohei = true)
    {
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(sprite.get());
        gohei.reset(new lyr::p2d::Body());
        gohei->setShape(new lyr::p2d::Circle(Point2D(0, 0), 40));
        gohei->setCurrentPosition(Point2D(400, 60));
        if (withGohei) {
            world->addBodyToGroup("player_gohei", gohei.get());
        }
        player->setBodies(withGohei ? gohei.get() : nullptr, nullptr);
        player->init(sprite.get(), false);
        gameplayCalls().clear();
    }
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    PlayerState* state() const { return player->state(); }
    std::string frameName() const { return sprite->optionsName().c_str(); }
    const lyr::Vector<game::player::OmamoriStackEntry>& inFlight() const
    {
        return player->omamoriSpriteStack()->activeEntries();
    }
    Point2D lastStart() const { return inFlight().back().body->position(); }

    Player* player = nullptr;
    lyr::Ref<lyr::Scene> scene;
    lyr::p2d::World* world = nullptr;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::p2d::Body> gohei;
};

TEST_F(ShotsTest, TwoFramesThenACharmFromTheHand)
{
    player->tryShoot();
    EXPECT_EQ(frameName(), "tavri_main/tavri_idle_shoot_1");
    EXPECT_TRUE(inFlight().empty());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    after(49);
    EXPECT_TRUE(inFlight().empty());
    after(1);
    EXPECT_EQ(frameName(), "tavri_main/tavri_idle_shoot_2");
    EXPECT_EQ(gameplayCalls().sounds, Sounds{"sounds/bullet"});
    ASSERT_EQ(inFlight().size(), 1u);
    const game::player::OmamoriStackEntry& shot = inFlight()[0];
    // The standing offset from the left edge and the bottom.
    EXPECT_EQ(shot.body->position(), Point2D(368 + 28, 88));
    EXPECT_EQ(shot.body->tangentialVelocity(), Point2D(0, 640));
    EXPECT_TRUE(world->isInGroup("omamori", shot.body));
    EXPECT_EQ(shot.shot_sprite->middle(), Point2D(368 + 28, 88));
    EXPECT_TRUE(shot.shot_sprite->visible());
    EXPECT_GE(scene->findLayer(shot.shot_sprite), 0);
    EXPECT_DOUBLE_EQ(player->omamoriForcePower(), 90.0);
}

TEST_F(ShotsTest, TheCoolDownSpacesTheShots)
{
    struct Row
    {
        const char* name;
        double wait;
        size_t shots;
    };
    const Row rows[] = {{"within the cool-down", 299, 1}, {"at its end", 300, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player->killAllOmamories(world);
        place();
        player->tryShoot(); // the first after a binding is never held back
        after(50);
        clock.advance(row.wait - 50);
        player->tryShoot();
        after(50);
        EXPECT_EQ(inFlight().size(), row.shots);
    }
    // A new binding: the first shot goes at once again.
    place();
    player->tryShoot();
    after(50);
    player->killAllOmamories(world);
    place();
    EXPECT_TRUE(player->canShoot());
}

TEST_F(ShotsTest, WalkingPausesTheWalkBetweenTheFramesAndASlideKickShootsAtOnce)
{
    playerPress(game::KMCE_Right);
    after(100);
    after(0); // the walk starts playing
    ASSERT_EQ(state()->pose, PlayerState::Walking);
    lyr::animations::Instance* walk = player->animations()->walk;
    ASSERT_EQ(player->animations()->current, walk);
    player->tryShoot();
    EXPECT_EQ(frameName(), "tavri_main/tavri_walk_shoot_1");
    EXPECT_TRUE(walk->paused());
    after(50);
    EXPECT_EQ(frameName(), "tavri_main/tavri_walk_shoot_2");
    EXPECT_FALSE(walk->paused());
    ASSERT_EQ(inFlight().size(), 1u);

    // During a slide kick: at once, no frames.
    clock.advance(300);
    ASSERT_TRUE(player->tryPerformPunch(true));
    const std::string before = frameName();
    player->tryShoot();
    EXPECT_EQ(inFlight().size(), 2u);
    EXPECT_EQ(frameName(), before);
}

TEST_F(ShotsTest, APauseHoldsTheSecondFrame)
{
    // Paused 20 ms after the first frame for 200 ms: the charm 30 ms after the resume.
    player->tryShoot();
    after(20);
    game->pause();
    player->pause();
    after(200);
    EXPECT_TRUE(inFlight().empty());
    game->unpause();
    player->resume();
    after(29);
    EXPECT_TRUE(inFlight().empty());
    after(1);
    EXPECT_EQ(inFlight().size(), 1u);

    // A task the list forgot fires during a pause: the charm 50 ms after the resume.
    player->killAllOmamories(world);
    place();
    player->tryShoot();
    player->stopPlayerAnimation(); // forgets the list: its task runs on, unpaused
    game->pause();
    player->pause();
    after(50);
    EXPECT_TRUE(inFlight().empty());
    after(500);
    EXPECT_TRUE(inFlight().empty());
    game->unpause();
    player->resume();
    after(49);
    EXPECT_TRUE(inFlight().empty());
    after(1);
    EXPECT_EQ(inFlight().size(), 1u);
}

TEST_F(ShotsTest, TheStartPointFollowsThePoseTheFacingAndTheScatter)
{
    struct Row
    {
        const char* name;
        bool flipped;
        PlayerState::Pose pose;
        Point2D expected; // scatter 0
    };
    // The sprite spans x 368 to 432 from y 0.
    const Row rows[] = {
        {"standing facing right", false, PlayerState::Standing, Point2D(368 + 28, 88)},
        {"standing facing left: from the left edge", true, PlayerState::Standing, Point2D(368 + 28, 88)},
        {"turning: the standing offset", true, PlayerState::Turning, Point2D(368 + 28, 88)},
        {"walking facing right", false, PlayerState::Walking, Point2D(368 + 36, 84)},
        {"walking facing left: from the right edge", true, PlayerState::Walking, Point2D(432 - 36, 84)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sprite->setFlipX(row.flipped);
        state()->pose = row.pose;
        for (int i = 0; i < 3; ++i) {
            player->shoot();
            EXPECT_EQ(lastStart(), row.expected);
        }
        player->killAllOmamories(world);
    }

    // Scatter 10: whole offsets from 0 to 10, every one of them over 1,000 seeded draws.
    state()->pose = PlayerState::Standing;
    sprite->setFlipX(false);
    state()->shoot_omamori_scatter = 10;
    std::srand(12345);
    std::set<double> offsets;
    for (int i = 0; i < 1000; ++i) {
        player->shoot();
        const double k = lastStart().x() - 368 - 28;
        EXPECT_EQ(k, std::round(k));
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 10);
        offsets.insert(k);
        if (inFlight().size() >= 25) {
            player->killAllOmamories(world);
        }
    }
    EXPECT_EQ(offsets.size(), 11u);
}

TEST_F(ShotsTest, KillingAllCharmsEmptiesTheSkyAndFillsThePool)
{
    game::player::OmamoriSpriteStack* pool = player->omamoriSpriteStack();
    const size_t free = pool->freeStack().size();
    player->killAllOmamories(world);
    EXPECT_EQ(pool->freeStack().size(), free) << "none in flight: nothing changes";
    for (int i = 0; i < 3; ++i) {
        player->shoot();
    }
    const lyr::Vector<game::player::OmamoriStackEntry> shots = inFlight();
    ASSERT_EQ(shots.size(), 3u);
    player->killAllOmamories(world);
    EXPECT_TRUE(inFlight().empty());
    EXPECT_EQ(pool->freeStack().size(), free);
    for (const game::player::OmamoriStackEntry& shot : shots) {
        EXPECT_LT(scene->findLayer(shot.shot_sprite), 0);
        EXPECT_FALSE(world->isBodyInWorld(shot.body));
    }
}

TEST_F(ShotsTest, RocketsLeaveLikeShotsWithoutACoolDown)
{
    player->shootArtifactRocket("game::artifacts::BallLightning");
    player->shootArtifactRocket("game::artifacts::BallLightning");
    EXPECT_EQ(frameName(), "tavri_main/tavri_idle_shoot_1");
    EXPECT_TRUE(gameplayCalls().rockets.empty());
    after(50);
    EXPECT_EQ(frameName(), "tavri_main/tavri_idle_shoot_2");
    ASSERT_EQ(gameplayCalls().rockets.size(), 2u);
    for (const auto& rocket : gameplayCalls().rockets) {
        EXPECT_EQ(rocket.class_name, "game::artifacts::BallLightning");
        EXPECT_EQ(rocket.scene, scene.get());
        EXPECT_EQ(rocket.world, world);
        EXPECT_EQ(rocket.point, Point2D(368 + 28, 88));
    }
    EXPECT_EQ(gameplayCalls().sounds, (Sounds{"sounds/bullet", "sounds/bullet"}));
    EXPECT_TRUE(inFlight().empty());

    // During a slide kick: at once.
    playerPress(game::KMCE_Right);
    after(100);
    ASSERT_TRUE(player->tryPerformPunch(true));
    gameplayCalls().clear();
    player->shootArtifactRocket("game::artifacts::BallLightning");
    EXPECT_EQ(gameplayCalls().rockets.size(), 1u);
}

TEST_F(ShotsTest, WithoutTheShotLooksOrAStrikingBodyNothingLeaves)
{
    gametesting::LogCapture log;
    // A player whose pool never found the shot looks: it hands out an entry of nulls.
    renderer->tree("")->root()->removeResource("tavri_main/omamori", true);
    {
        Player other;
        other.setGame(game.get());
        other.setBodies(gohei.get(), nullptr);
        other.init(sprite.get(), false);
        other.tryShoot();
        after(50);
        clock.advance(300);
        other.tryShoot();
        after(50);
        EXPECT_EQ(gameplayCalls().sounds, (Sounds{"sounds/bullet", "sounds/bullet"}));
        EXPECT_TRUE(other.omamoriSpriteStack()->activeEntries().empty());
        EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 1u) << "one per level";
        other.init(sprite.get(), false);
        other.shoot();
        EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 2u);
        EXPECT_TRUE(world->isInGroup("player_gohei", gohei.get()));
    }

    // A level built without the player's options: no striking body, no rocket.
    place(false);
    player->shootArtifactRocketImmediately("game::artifacts::BallLightning");
    player->shootArtifactRocket("game::artifacts::BallLightning");
    after(50);
    EXPECT_TRUE(gameplayCalls().rockets.empty());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 4u);
}

} // namespace player_shots_test
