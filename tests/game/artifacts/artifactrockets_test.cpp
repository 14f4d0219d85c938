// Artifact rockets on a Game without a window, on a manual clock: the manager with a test kind beside the ball
// lightning, and ball lightnings flying through cards in a real physics world.
#include "../gameplaytesting.h"

#include "game/artifacts/artifactrockets.h"
#include "game/artifacts/balllightning.h"
#include "game/cards/card.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/gamehelpers.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "os/irrklang/irrklang.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using game::artifacts::ArtifactRocket;
using game::artifacts::ArtifactRockets;
using game::artifacts::ArtifactRocketSettings;
using game::artifacts::BallLightning;
using gametesting::gameplayCalls;
using lyr::Point2D;

constexpr double Step = 1.0 / 60.0;
const lyr::String Lightning("game::artifacts::BallLightning");

/// A rocket kind that records what reaches it and, when told to, leaves during its own process.
class TestRocket : public ArtifactRocket
{
public:
    LYR_CLASS_METADATA("test::TestRocket", game::artifacts::ArtifactRocket)

    void construct(ArtifactRockets* manager) override { m_manager = manager; }
    void init(ArtifactRockets*, const ArtifactRocketSettings& settings) override { point = settings.point; }
    void start() override { ++starts; }
    void pause() override {}
    void resume() override {}
    void process() override
    {
        ++processed;
        if (leaves) {
            m_manager->removeArtifactRocket(this);
        }
    }
    void onDamageDealt() override { ++damage; }
    void renderDebugShape() override {}
    picojson::value serialize() override
    {
        picojson::object record;
        record["x"] = picojson::value(point.x());
        return picojson::value(record);
    }
    void deserialize(const picojson::value& record, ArtifactRockets*, const lyr::Size2D&,
                     const ArtifactRocketSettings&) override
    {
        const picojson::value* x = picojson::get_property(record, "x");
        point = Point2D(x && x->is<double>() ? x->get<double>() : -1, 0);
    }
    lyr::p2d::Body* body() override { return &m_body; }
    void resetState() override { ++resets; }

    Point2D point;
    int starts = 0;
    int processed = 0;
    int damage = 0;
    int resets = 0;
    bool leaves = false;

private:
    ArtifactRockets* m_manager = nullptr;
    lyr::p2d::Body m_body;
};

const lyr::String TestKind("test::TestRocket");

class RocketsTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        lyr::resource::Tree* tree = renderer->tree("");
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("textures/rockets", texture, true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/rockets";
        options->TextureRectangle = lyr::Rect2D(0, 0, 48, 48);
        options->Rectangle = lyr::Rect2D(0, 0, 48, 48);
        tree->root()->addResource("test/lightning", options, true);
        auto* frames = new lyr::animations::OptionList();
        frames->setList({"test/lightning"});
        frames->setTime(240);
        frames->setLooped(true);
        frames->addRef();
        process->recreateWorld();
        world = process->world();
        process->createWalls();
        world->addHandler("artifact_rocket", "cards", [this](const lyr::p2d::BasicCollisionEvent& event) {
            process->onCollisionArtifactRocketCards(event);
        });
        rockets = process->artifactRockets();
        rockets->setBallLightningProperties(frames, "test/lightning", lyr::Rect2D(10, 10, 46, 46), Point2D(0, 5),
                                            "sounds/ball_hit", Point2D(0, 420));
        frames->delRef();
        rockets->registerRocketType<TestRocket>();
        rockets->init();
        settings.scene = scene;
        settings.world = world;
        gameplayCalls().clear();
    }

    ArtifactRocket* spawn(const lyr::String& name, const Point2D& at)
    {
        settings.point = at;
        rockets->spawn(name, settings);
        return rockets->liveRockets().empty() ? nullptr : rockets->liveRockets().back();
    }
    /// A physics step and the rockets' frame.
    void step()
    {
        clock.advance(1000.0 * Step);
        world->step(Step);
        rockets->process();
    }
    bool animating(lyr::animations::Instance* instance) const
    {
        return renderer->animations()->find(instance) >= 0;
    }

    lyr::p2d::World* world = nullptr;
    ArtifactRockets* rockets = nullptr;
    ArtifactRocketSettings settings;
};

TEST_F(RocketsTest, TheManagerPoolsSpawnsWalksAndRestoresItsRockets)
{
    // Built once: a second init keeps the same rockets.
    ASSERT_EQ(rockets->pool(Lightning).size(), 10u);
    ASSERT_EQ(rockets->pool(TestKind).size(), 10u);
    const ArtifactRocket* first = rockets->pool(Lightning).front();
    rockets->init();
    EXPECT_EQ(rockets->pool(Lightning).size(), 10u);
    EXPECT_EQ(rockets->pool(Lightning).front(), first);

    // Unknown kinds fire nothing.
    rockets->spawn("game::artifacts::Nothing", settings);
    EXPECT_TRUE(rockets->liveRockets().empty());

    // A rocket that leaves in its own process does not hide the one after it.
    auto* leaving = static_cast<TestRocket*>(spawn(TestKind, Point2D(1, 0)));
    auto* next = static_cast<TestRocket*>(spawn(TestKind, Point2D(2, 0)));
    ASSERT_TRUE(leaving && next);
    EXPECT_EQ(leaving->starts, 1);
    leaving->leaves = true;
    rockets->process();
    EXPECT_EQ(leaving->processed, 1);
    EXPECT_EQ(next->processed, 1);
    ASSERT_EQ(rockets->liveRockets().size(), 1u);
    EXPECT_EQ(rockets->pool(TestKind).size(), 9u);

    // Damage reaches the first live rocket of that body and nothing for another body.
    lyr::p2d::Body stranger;
    rockets->onDealtDamageByBody(&stranger);
    rockets->onDealtDamageByBody(next->body());
    EXPECT_EQ(next->damage, 1);

    // Saved with the class under "name"; a name the record holds stays.
    const picojson::value saved = rockets->serialize();
    ASSERT_TRUE(saved.is<picojson::array>());
    ASSERT_EQ(saved.get<picojson::array>().size(), 1u);
    EXPECT_EQ(saved.get<picojson::array>()[0].get("name").to_str(), "test::TestRocket");
    EXPECT_EQ(saved.get<picojson::array>()[0].get("x").get<double>(), 2.0);

    // Not an array: the live rockets stay.
    rockets->deserialize(picojson::value(picojson::object()), lyr::Size2D(800, 600), settings);
    ASSERT_EQ(rockets->liveRockets().size(), 1u);
    EXPECT_EQ(rockets->liveRockets()[0], next);

    // An element without a string "name" or of an unknown name is skipped; the others come back, not started.
    picojson::value record;
    std::string error = picojson::parse(record, R"([{"x": 5}, {"name": 3, "x": 6}, {"name": "x::Y"},
                                                     {"name": "test::TestRocket", "x": 7}, 4])");
    ASSERT_TRUE(error.empty()) << error;
    rockets->deserialize(record, lyr::Size2D(800, 600), settings);
    EXPECT_EQ(next->resets, 1) << "reset before restoring";
    ASSERT_EQ(rockets->liveRockets().size(), 1u);
    auto* restored = static_cast<TestRocket*>(rockets->liveRockets()[0]);
    EXPECT_EQ(restored->point, Point2D(7, 0));

    // reset sends every live rocket back.
    spawn(TestKind, Point2D(3, 0));
    rockets->reset();
    EXPECT_TRUE(rockets->liveRockets().empty());
    EXPECT_EQ(rockets->pool(TestKind).size(), 10u);
}

TEST_F(RocketsTest, AnEleventhBallLightningIsMadeAndAllElevenComeBackAfterTheirFlights)
{
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(spawn(Lightning, Point2D(40 + 60 * i, 100)), nullptr);
    }
    EXPECT_EQ(rockets->liveRockets().size(), 11u);
    EXPECT_TRUE(rockets->pool(Lightning).empty());
    for (int i = 0; i < 120 && !rockets->liveRockets().empty(); ++i) {
        step();
    }
    EXPECT_TRUE(rockets->liveRockets().empty());
    EXPECT_EQ(rockets->pool(Lightning).size(), 11u);
}

TEST_F(RocketsTest, ABallLightningFliesThroughThreeCardsAndGoesBackToItsPoolPastTheTop)
{
    auto* lightning = static_cast<BallLightning*>(rockets->pool(Lightning).back());
    // Built from the manager's looks: the options' rectangle, opaque white, and a body centred on its position.
    EXPECT_EQ(lightning->sprite()->area(), lyr::Rect2D(0, 0, 48, 48));
    EXPECT_EQ(lightning->sprite()->color(), lyr::AColor(255, 255, 255, 0));
    const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(lightning->body()->currentShape());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->rect(), lyr::Rect2D(-18, -18, 18, 18));

    lyr::Ref<lyr::db::Database> database(gametesting::cardDatabase(
        {lyr::Rect2D(380, 200, 420, 256), lyr::Rect2D(380, 300, 420, 356), lyr::Rect2D(380, 400, 420, 456)}));
    game::cards::CardSettings cardSettings;
    cardSettings.game(game.get()).scene(scene).world(world);
    process->cards()->init(database.get(), cardSettings, nullptr);
    ASSERT_EQ(process->cards()->cards().size(), 3u);

    ASSERT_EQ(spawn(Lightning, Point2D(400, 100)), lightning);
    // Placed: the body at the position plus the offset with the manager's speed, the sprite's middle at the position.
    EXPECT_EQ(lightning->body()->position(), Point2D(400, 105));
    EXPECT_EQ(lightning->body()->tangentialVelocity(), Point2D(0, 420));
    EXPECT_EQ(lightning->sprite()->middle(), Point2D(400, 100));
    EXPECT_TRUE(lists(scene, lightning->sprite()));
    EXPECT_TRUE(world->isInGroup("artifact_rocket", lightning->body()));
    // Started: the loop plays and the instance runs.
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"});
    irrklang::ISound* loop = lightning->sound();
    ASSERT_NE(loop, nullptr);
    loop->grab();
    EXPECT_TRUE(animating(lightning->instance()));
    // An instance starts in the animations' frame.
    frame();

    // Pause and resume reach the loop and the animation.
    rockets->pause();
    EXPECT_TRUE(loop->getIsPaused());
    EXPECT_TRUE(lightning->instance()->paused());
    rockets->resume();
    EXPECT_FALSE(loop->getIsPaused());
    EXPECT_FALSE(lightning->instance()->paused());

    int frames = 0;
    while (!rockets->liveRockets().empty() && frames < 200) {
        step();
        ++frames;
        if (!rockets->liveRockets().empty()) {
            EXPECT_EQ(lightning->body()->tangentialVelocity(), Point2D(0, 420)) << "frame " << frames;
        }
    }
    // 600 - 105 + 24 of 420 a second: about 75 frames.
    EXPECT_GT(frames, 60);
    EXPECT_LT(frames, 90);
    for (game::cards::Card* card : process->cards()->cards()) {
        EXPECT_EQ(card->damageTaken(), 1u);
    }
    // Gone past the top: out of the animations, its group and the scene, its loop stopped and let go, pooled.
    EXPECT_FALSE(animating(lightning->instance()));
    EXPECT_FALSE(world->isInGroup("artifact_rocket", lightning->body()));
    EXPECT_TRUE(loop->isFinished());
    EXPECT_EQ(lightning->sound(), nullptr);
    EXPECT_EQ(lightning->sprite()->scene(), nullptr);
    EXPECT_FALSE(lists(scene, lightning->sprite()));
    EXPECT_EQ(rockets->pool(Lightning).back(), lightning);
    loop->drop();

    // Reused, it plays a fresh loop and is listed once.
    gameplayCalls().clear();
    ASSERT_EQ(spawn(Lightning, Point2D(200, 100)), lightning);
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/ball_hit"});
    ASSERT_NE(lightning->sound(), nullptr);
    EXPECT_FALSE(lightning->sound()->isFinished());
    int listed = 0;
    for (lyr::SceneNode* node : scene->objects()) {
        listed += node == lightning->sprite() ? 1 : 0;
    }
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(animating(lightning->instance()));
}

TEST_F(RocketsTest, ASavedBallLightningComesBackRescaledWithItsVelocityAndAnimationTime)
{
    const auto actual = ScreenResolution::actualResolution();
    ScreenResolution::setActualResolution(800, 600);
    auto* lightning = static_cast<BallLightning*>(spawn(Lightning, Point2D(400, 300)));
    ASSERT_NE(lightning, nullptr);
    lightning->body()->setCurrentTangentialVelocity(Point2D(30, 250));
    frame();
    clock.advance(100);
    const picojson::value saved = rockets->serialize();
    const picojson::value& record = saved.get<picojson::array>().at(0);
    EXPECT_EQ(record.get("name").to_str(), "game::artifacts::BallLightning");
    EXPECT_EQ(record.get("point").get("x").get<double>(), 400.0);
    EXPECT_EQ(record.get("point").get("y").get<double>(), 300.0);
    EXPECT_EQ(record.get("velocity").get("y").get<double>(), 250.0);
    EXPECT_NEAR(record.get("time").get<double>(), 100.0, 1e-6);

    ScreenResolution::setActualResolution(1600, 1200);
    rockets->deserialize(saved, lyr::Size2D(800, 600), settings);
    ScreenResolution::setActualResolution(actual.first, actual.second);
    ASSERT_EQ(rockets->liveRockets().size(), 1u);
    auto* restored = static_cast<BallLightning*>(rockets->liveRockets()[0]);
    EXPECT_EQ(restored->sprite()->middle(), Point2D(800, 600));
    EXPECT_EQ(restored->body()->position(), Point2D(800, 605));
    EXPECT_EQ(restored->body()->tangentialVelocity(), Point2D(30, 250));
    EXPECT_NEAR(restored->instance()->startTime(), 100.0, 1e-6);
    EXPECT_TRUE(lists(scene, restored->sprite()));
    // Its loop waits for the battle's start.
    EXPECT_EQ(restored->sound(), nullptr);
    rockets->start();
    EXPECT_NE(restored->sound(), nullptr);
    EXPECT_TRUE(animating(restored->instance()));

    // Missing keys read as zero; a level's reset sends it back and stops its loop.
    picojson::value bare;
    ASSERT_TRUE(picojson::parse(bare, R"([{"name": "game::artifacts::BallLightning", "point": 5}])").empty());
    rockets->deserialize(bare, lyr::Size2D(800, 600), settings);
    ASSERT_EQ(rockets->liveRockets().size(), 1u);
    restored = static_cast<BallLightning*>(rockets->liveRockets()[0]);
    EXPECT_EQ(restored->body()->tangentialVelocity(), Point2D(0, 0));
    EXPECT_EQ(restored->instance()->startTime(), 0.0);
    rockets->reset();
    EXPECT_EQ(restored->sprite()->scene(), nullptr);
    EXPECT_FALSE(lists(scene, restored->sprite()));
}

// A ball lightning in flight when the level is built anew goes back to its pool with the old world, which lets its
// body go: the frames after the build never reach that world, and fired again the lightning flies in the new one.
TEST_F(RocketsTest, ABallLightningInFlightWhenTheLevelIsBuiltAnewFliesOnlyInTheNewWorld)
{
    // The level's frames; its ball out of the way, so that it cannot end the level.
    const auto run = [this](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1000.0 * Step);
            frames(1);
            frame();
        }
    };
    const auto startBattle = [this] {
        process->world()->removeBodyFromGroup("ball", process->ballBody());
        process->forceStartLevelBattle();
        settings.scene = process->playerSprite()->scene();
        settings.world = process->world();
    };
    ASSERT_NO_FATAL_FAILURE(buildLevel());
    startBattle();
    auto* lightning = static_cast<BallLightning*>(spawn(Lightning, Point2D(600, 100)));
    ASSERT_NE(lightning, nullptr);
    run(10);
    ASSERT_EQ(rockets->liveRockets().size(), 1u) << "still in flight";
    ASSERT_EQ(lightning->body()->world(), process->world());

    ASSERT_NO_FATAL_FAILURE(buildLevel());
    EXPECT_TRUE(rockets->liveRockets().empty());
    EXPECT_EQ(lightning->body()->world(), nullptr) << "the old world let it go";
    EXPECT_EQ(lightning->sound(), nullptr);
    startBattle();
    run(10);

    ASSERT_EQ(spawn(Lightning, Point2D(600, 100)), lightning);
    EXPECT_EQ(lightning->body()->world(), process->world());
    EXPECT_TRUE(process->world()->isInGroup("artifact_rocket", lightning->body()));
    // 600 - 105 + 24 of 420 a second: about 75 frames.
    run(90);
    EXPECT_TRUE(rockets->liveRockets().empty()) << "past the top";
    EXPECT_FALSE(process->world()->isInGroup("artifact_rocket", lightning->body()));
    EXPECT_EQ(rockets->pool(Lightning).back(), lightning);
}

} // namespace
