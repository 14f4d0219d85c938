// Turrets on a Game without a window, on a manual clock: kinds registered through the script function, a level
// database built in the test, the player's sprite as the target; the bullets they fire recorded.
#include "../actortesting.h"
#include "../cardkinds.h"
#include "../gametesting.h"

#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/gamehelpers.h"
#include "game/progressstatus.h"
#include "game/turrets/turret.h"
#include "game/turrets/turretoptions.h"
#include "game/turrets/turrets.h"

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "custom/customobject.h"
#include "custom/customschema.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using game::turrets::Turret;
using game::turrets::TurretOptions;
using game::turrets::Turrets;
using gametesting::gameplayCalls;
using lyr::Point2D;

// Needed only by the volley case where the player stands on the turret's middle, which expects pi
// / 4.
constexpr double pi = 3.14159265358979323846;

// The first call of a getter builds the animation and later calls return the same pointer, so
// properties set after that do not show. A copy takes the frames and times but not the built
// animations: its idle animation is built from the newest values, 100 ms, while the source still
// holds the one of 800 ms.
TEST(TurretOptionsTest, AnimationsAreBuiltOnceAndCopiesBuildTheirOwn)
{
    TurretOptions kind;
    kind.setIdleAnimationProperties({"idle_1", "idle_2"}, 800);
    kind.setFireAnimationProperties({"fire_1"}, 300);
    lyr::animations::Animation* idle = kind.idleAnimation();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(kind.idleAnimation(), idle);
    EXPECT_TRUE(idle->looped());
    EXPECT_FALSE(kind.fireAnimation()->looped());
    EXPECT_EQ(kind.fireAnimation()->time(), 300.0);
    // New frames wait for the next build.
    kind.setIdleAnimationProperties({"other"}, 100);
    EXPECT_EQ(kind.idleAnimation(), idle);
    TurretOptions copy(kind);
    EXPECT_NE(copy.idleAnimation(), idle);
    EXPECT_EQ(copy.idleAnimation()->time(), 100.0);
    // Assigning an options object to itself must not lose its frames.
    copy = copy;
    EXPECT_EQ(copy.idleFrames(), (lyr::Vector<lyr::String>{"other"}));
    // A reset drops the built animations but keeps the properties, so the next call builds the
    // idle one with 100 ms, not the 800 it had before.
    kind.reset();
    EXPECT_EQ(kind.idleAnimation()->time(), 100.0);
}

// Gives each test an empty scene, a physics world and a level database with one scene, plus the
// registered kind "gun". A test adds turret objects with addTurret(), places them with
// turrets->init(), calls start(), and then moves time with advance(). What the turrets did is read
// from gameplayCalls().
class TurretsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The resolutions are static state that outlives the test, so they are kept here and put
        // back in TearDown().
        saved_default = ScreenResolution::defaultResolution();
        saved_actual = ScreenResolution::actualResolution();
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        turrets = process->turrets();
        gametesting::addCardFace(renderer, "gun_face", 40, 40);
        // The level object names the bullet type "orb" while the turret and its bullets carry this
        // number, so the tests compare with the number.
        orb = static_cast<int>(
            process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings()));
        // The player stands straight right of the turrets' row, at y 300.
        player = lyr::makeRef<lyr::Sprite2D>();
        // The middle is (720, 300), so a turret with its middle at (100, 300) aims at angle 0.
        player->setArea(lyr::Rect2D(700, 270, 740, 330));
        game->player()->init(player.get(), false);
        // The schema of the level's turret objects, as the core list gives it.
        std::string parseError;
        // The properties a turret object carries. addTurret() sets them with the same types as
        // declared here, so a change of a type has to be made in both places.
        const picojson::value json = picojson::parse_string(
            R"({"resource":"gun_face","schema":{"shoot_interval":{"type":"double","value":0},)"
            R"("shoot_speed":{"type":"double","value":0},"shoot_spread":{"type":"double","value":0},)"
            R"("bullet_count":{"type":"unsigned int","value":0},"bullet_type":{"type":"lyr::String","value":""},)"
            R"("shoot_sound":{"type":"lyr::String","value":""}}})",
            &parseError);
        ASSERT_TRUE(parseError.empty()) << parseError;
        auto* schema = new lyr::db::custom::Schema();
        ASSERT_TRUE(schema->load(json));
        schema->enableStoringLinks();
        // The schema goes by the name "gun", as does the kind registered below. An object is
        // placed by that name: one of schema "cannon" gets no turret.
        ASSERT_TRUE(renderer->tree("")->root()->addResource("gun", schema, true));
        std::string error;
        ASSERT_TRUE(turrets->tryInitContext(*game->context(), error));
        // The numbers the tests rest on: idle frames of 800 ms, fire frames of 300 ms, the body at
        // (20, 16) and the bullets at (20, 36) from the object's top left corner, a body radius of
        // 16, a delay of 200 ms between the start of firing and the volley, and a gap of 500 ms
        // between two fire sounds.
        script("_turrets_add_turret_options('gun', ['gun_face'], 800, ['gun_face'], 300, {x: 20, y: 16}, {x: 20, y: 36}, 16,"
       "  200, 500, 'sounds/turret_fire');");

        database.reset(new lyr::db::Database());
        auto* scenes = new lyr::db::Table();
        nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        main = new lyr::Scene();
        main->setObjectName("main");
        // addTurret() ties each object to this scene through its majorId(), so the scene is in the
        // table before any turret is.
        scenes->add(main);
        scene.reset(new lyr::Scene());
        scene->setRenderer(renderer);
        world.reset(new lyr::p2d::World());
        // The group the turrets' bodies are put in; the placing test counts them through it.
        world->addGroup("turret");
    }
    void TearDown() override
    {
        // The turrets let go of the level first, while the world, the scene and the database they
        // were placed from still exist. The resets below would otherwise leave them with dangling
        // pointers.
        turrets->init(nullptr, nullptr, nullptr, nullptr);
        renderer->tree("")->root()->removeResource("gun", true);
        world.reset();
        scene.reset();
        database.reset();
        ScreenResolution::setDefaultResolution(saved_default.first, saved_default.second);
        ScreenResolution::setActualResolution(saved_actual.first, saved_actual.second);
        ActorTest::TearDown();
    }

    /// A turret object of the schema with its middle at the point, the properties set.
    lyr::db::custom::Object* addTurret(const lyr::String& name, const lyr::String& schema, const Point2D& middle,
                                       double interval, double speed, double spread, unsigned int count,
                                       unsigned int layer = 0)
    {
        auto* object = new lyr::db::custom::Object();
        object->setObjectName(name);
        object->setSchemaName(schema);
        object->setCachedSceneId(main->majorId());
        object->setCachedLayer(layer);
        // A 40 by 40 area, the size of the face. Its top left corner, from which the kind's
        // offsets count, is the middle minus 20 on both axes: (80, 280) for a middle of (100,
        // 300).
        object->setArea(lyr::Rect2D(middle.x() - 20, middle.y() - 20, middle.x() + 20, middle.y() + 20));
        // Only the "gun" schema declares these properties. shoot_sound is left unset, so that the
        // tests see the sound of the kind.
        if (schema == "gun") {
            EXPECT_TRUE(object->setProperty<double>("shoot_interval", interval));
            EXPECT_TRUE(object->setProperty<double>("shoot_speed", speed));
            EXPECT_TRUE(object->setProperty<double>("shoot_spread", spread));
            EXPECT_TRUE(object->setProperty<unsigned int>("bullet_count", count));
            EXPECT_TRUE(object->setProperty<lyr::String>("bullet_type", "orb"));
        }
        nodes->add(object);
        return object;
    }
    // Moves time in steps of 10 ms, running a frame and then the turrets after each step, so an
    // event is seen up to 10 ms late and checks keep at least that much distance from it. A time
    // that is no multiple of 10 is rounded up: 15 gives two steps, 20 ms.
    void advance(double ms)
    {
        for (double t = 0; t < ms; t += 10) {
            clock.advance(10);
            frame();
            turrets->process();
        }
    }
    // The direction of each recorded bullet in radians, in the order they were spawned.
    std::vector<double> angles() const
    {
        std::vector<double> found;
        for (const auto& spawn : gameplayCalls().spawned_bullets) {
            found.push_back(std::atan2(spawn.velocity.y(), spawn.velocity.x()));
        }
        return found;
    }

    lyr::Pair<double, double> saved_default;
    lyr::Pair<double, double> saved_actual;
    Turrets* turrets = nullptr;
    int orb = -1;
    // Keeps the player's sprite alive for the whole test; the player is handed only the raw
    // pointer.
    lyr::Ref<lyr::Sprite2D> player;
    std::unique_ptr<lyr::db::Database> database;
    // Points into the database and is not to be used once that is reset; the same holds for main.
    lyr::db::Table* nodes = nullptr;
    lyr::Scene* main = nullptr;
    lyr::Ref<lyr::Scene> scene;
    std::unique_ptr<lyr::p2d::World> world;
};

// Objects are added in the reverse of the order expected: turret_a, on layer 1, comes before
// turret_b, on layer 2. The object of an unregistered kind is passed over and does not stop the
// others.
TEST_F(TurretsTest, PlacesTheTurretObjectsOfARegisteredKind)
{
    addTurret("turret_b", "gun", Point2D(300, 300), 2000, 180, 0.5, 3, 2);
    addTurret("turret_a", "gun", Point2D(100, 300), 2000, 180, 0.5, 3, 1);
    addTurret("turret_unknown", "cannon", Point2D(500, 300), 2000, 180, 0.5, 3, 0);
    turrets->init(database.get(), scene.get(), world.get(), nullptr);
    ASSERT_EQ(turrets->activeTurrets().size(), 2u);
    const Turret* a = turrets->activeTurrets()[0];
    EXPECT_EQ(a->name(), "turret_a");
    EXPECT_EQ(a->sprite()->middle(), Point2D(100, 300));
    EXPECT_GE(scene->findLayer(a->sprite()), 0);
    EXPECT_TRUE(world->isInGroup("turret", a->body()));
    EXPECT_TRUE(a->body()->fixed());
    // The object's top left corner (80, 280) plus the kind's body offset (20, 16) gives (100,
    // 296), not the sprite's middle.
    EXPECT_EQ(a->body()->position(), Point2D(80 + 20, 280 + 16));
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(a->body()->currentShape());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius(), 16.0);
    EXPECT_EQ(a->shootInterval(), 2000.0);
    EXPECT_EQ(a->shootSpeed(), 180.0);
    EXPECT_EQ(a->bulletCount(), 3u);
    EXPECT_EQ(a->bulletType(), orb);
    EXPECT_EQ(a->shootSound(), "sounds/turret_fire");
    EXPECT_EQ(a->currentInstance(), a->idleInstance());

    // Saved and restored: only the turrets of the saved table, with their time.
    game::ProgressStatus status;
    // With a status given, a turret of the level that is missing from its table is not placed, so
    // turret_a does not come back.
    status.m_turrets.insert("turret_b", game::TurretState{1500});
    turrets->init(database.get(), scene.get(), world.get(), &status);
    ASSERT_EQ(turrets->activeTurrets().size(), 1u);
    EXPECT_EQ(turrets->activeTurrets()[0]->name(), "turret_b");
    EXPECT_EQ(turrets->activeTurrets()[0]->initialTime(), 1500.0);
    // Placing again removes the bodies of the earlier placing; otherwise the group would hold
    // three.
    EXPECT_EQ(world->amountOfBodiesInGroup("turret"), 1u);
    turrets->start();
    advance(100);
    game::ProgressStatus saved;
    turrets->save(saved);
    ASSERT_EQ(saved.m_turrets.size(), 1u);
    // The restored 1500 ms and the 100 played make 1600, give or take one step of advance().
    EXPECT_NEAR(saved.m_turrets["turret_b"].initial_time, 1600, 10);
}

// The first bullet flies at the aim minus half the spread, and each further one is spread / count
// later. Three over 0.6 start at -0.3 and step by 0.2, giving -0.3, -0.1 and 0.1, so the fan does
// not reach +0.3. The aim is taken from the turret's middle, not from where the bullets start:
// from (100, 316) the angle to the player would not be 0.
TEST_F(TurretsTest, AVolleyIsAFanFromHalfTheSpreadBeforeTheAim)
{
    struct Case
    {
        const char* name;
        unsigned int count;
        double spread;
        Point2D middle;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"three over 0.6 at a player straight right", 3, 0.6, Point2D(100, 300), {-0.3, -0.1, 0.1}},
        {"one over 0.5 flies a quarter before the aim", 1, 0.5, Point2D(100, 300), {-0.25}},
        {"a player on the turret's middle gives the diagonal", 1, 0, Point2D(720, 300), {pi / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The turret and the bullets of the case before would otherwise be counted in this one.
        nodes->clear();
        gameplayCalls().clear();
        addTurret("turret_1", "gun", c.middle, 0, 180, c.spread, c.count);
        turrets->init(database.get(), scene.get(), world.get(), nullptr);
        turrets->start();
        // With an interval of 0 only the 200 ms delay has to pass before the volley.
        advance(300);
        const std::vector<double> seen = angles();
        // Stops the case before the loop indexes past the bullets seen; further ones are allowed.
        ASSERT_GE(seen.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_NEAR(seen[k], c.expected[k], 1e-9) << k;
            // The spread turns the velocity but does not change its length: each bullet keeps the
            // turret's speed of 180.
            EXPECT_NEAR(std::hypot(gameplayCalls().spawned_bullets[k].velocity.x(),
                                   gameplayCalls().spawned_bullets[k].velocity.y()),
                        180, 1e-9);
            EXPECT_EQ(gameplayCalls().spawned_bullets[k].type, orb);
            // The object's top left corner plus the kind's bullet offset (20, 36): (100, 316) for
            // a middle of (100, 300).
            EXPECT_EQ(gameplayCalls().spawned_bullets[k].position,
                      Point2D(c.middle.x() - 20 + 20, c.middle.y() - 20 + 36));
        }
    }
}

// A level file's bullet count beyond the bound (-1 reaches the game as 4294967295) is refused with a WARNING naming
// the turret and the value: the turret stays silent and the game goes on.
TEST_F(TurretsTest, ABulletCountBeyondTheBoundLeavesTheTurretSilent)
{
    struct Case
    {
        unsigned int count;
        unsigned int expected;
        std::string warning;  // empty: none
    };
    // The bound itself is allowed: 30 is kept without a warning, 31 is refused and becomes 0.
    const Case cases[] = {
        {4294967295u, 0, "Turret turret_1, bullet_count: a count of 4294967295 is outside 0 to 30: refused"},
        {4000000000u, 0, "Turret turret_1, bullet_count: a count of 4000000000 is outside 0 to 30: refused"},
        {Turret::MaxBulletCount + 1, 0, "Turret turret_1, bullet_count: a count of 31 is outside 0 to 30: refused"},
        {Turret::MaxBulletCount, Turret::MaxBulletCount, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        nodes->clear();
        gameplayCalls().clear();
        addTurret("turret_1", "gun", Point2D(100, 300), 0, 180, 0.5, c.count);
        // Captures from before init(), because the count is checked, and the warning logged, while
        // the turret is placed.
        gametesting::LogCapture log;
        turrets->init(database.get(), scene.get(), world.get(), nullptr);
        ASSERT_EQ(turrets->activeTurrets().size(), 1u);
        // Checked before a volley: an unbounded count would never let it end.
        ASSERT_EQ(turrets->activeTurrets()[0]->bulletCount(), c.expected);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].text, c.warning);
        }
        turrets->start();
        advance(300);
        // 300 ms is past the 200 ms delay, so a turret with an allowed count has fired by now.
        EXPECT_EQ(gameplayCalls().spawned_bullets.empty(), c.expected == 0);
    }
}

// One shot runs through an interval of 2000 ms, then the start of firing with its sound and fire
// animation, then a delay of 200 ms, then the volley. Time spent paused counts for none of these.
TEST_F(TurretsTest, TheScheduleCountsIntervalAndDelayAndPausesWithTheGame)
{
    addTurret("turret_1", "gun", Point2D(100, 300), 2000, 180, 0, 1);
    turrets->init(database.get(), scene.get(), world.get(), nullptr);
    Turret* turret = turrets->activeTurrets()[0];
    turrets->start();
    advance(1990);
    EXPECT_FALSE(turret->isFiring());
    // 2010 ms in all, one step past the interval. The sound comes with the start of the delay,
    // before there is a bullet.
    advance(20);
    EXPECT_TRUE(turret->isFiring());
    EXPECT_EQ(turret->currentInstance(), turret->fireInstance());
    EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/turret_fire"}));
    // Paused in the delay: the volley comes the rest of the delay after resuming.
    advance(100);
    turrets->pause();
    advance(1000);
    EXPECT_TRUE(gameplayCalls().spawned_bullets.empty());
    turrets->resume();
    // The pause came about 110 ms into the delay, so about 90 are left: 70 more are too few, and
    // the next 40 bring the volley.
    advance(70);
    EXPECT_TRUE(gameplayCalls().spawned_bullets.empty());
    advance(40);
    EXPECT_EQ(gameplayCalls().spawned_bullets.size(), 1u);
    EXPECT_FALSE(turret->isFiring());
    // The fire animation has played: idle again.
    advance(400);
    EXPECT_EQ(turret->currentInstance(), turret->idleInstance());
    // A turret of no bullets never fires.
    nodes->clear();
    gameplayCalls().clear();
    addTurret("turret_2", "gun", Point2D(100, 300), 0, 180, 0, 0);
    turrets->init(database.get(), scene.get(), world.get(), nullptr);
    turrets->start();
    // An interval of 0 would let a turret with bullets start at once; a count of 0 keeps even the
    // delay and its sound from starting.
    advance(500);
    EXPECT_FALSE(turrets->activeTurrets()[0]->isFiring());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
}

// Turrets start firing at about 1000, 1100 and 1600 ms. The second comes 100 ms after the sound,
// within the gap of 500, and is silent though it belongs to another turret; the third comes 600 ms
// after it and is heard.
TEST_F(TurretsTest, TheFireSoundIsSharedThroughItsGap)
{
    addTurret("turret_1", "gun", Point2D(100, 300), 1000, 180, 0, 1, 0);
    addTurret("turret_2", "gun", Point2D(100, 200), 1100, 180, 0, 1, 1);
    addTurret("turret_3", "gun", Point2D(100, 100), 1600, 180, 0, 1, 2);
    turrets->init(database.get(), scene.get(), world.get(), nullptr);
    turrets->start();
    advance(1200);
    EXPECT_EQ(gameplayCalls().sounds.size(), 1u) << "the second, 100 ms later, stays silent";
    advance(500);
    EXPECT_EQ(gameplayCalls().sounds.size(), 2u);
}

// A kind registered again while its turrets are in play: they keep the old kind until the next placing, and no
// frame reads freed memory (the sanitizer watches).
TEST_F(TurretsTest, AKindReplacedDuringALevelLivesUntilTheNextPlacing)
{
    addTurret("turret_1", "gun", Point2D(100, 300), 100, 180, 0, 1);
    turrets->init(database.get(), scene.get(), world.get(), nullptr);
    Turret* turret = turrets->activeTurrets()[0];
    // Stays valid after the kind is replaced below, since the turrets in play still use it.
    TurretOptions* old = turrets->turretOptions("gun");
    turrets->start();
    script("_turrets_add_turret_options('gun', ['gun_face'], 800, ['gun_face'], 300, {x: 0, y: 0}, {x: 0, y: 0}, 4,"
           "  50, 10, 'sounds/other');");
    EXPECT_NE(turrets->turretOptions("gun"), old);
    EXPECT_EQ(turrets->replacedKindCount(), 1u);
    EXPECT_EQ(turret->kind(), old);
    // The turret still fires by the old kind, 100 ms of interval and 200 of delay, and its frames
    // go on using the old kind's animations.
    advance(1000);
    EXPECT_FALSE(gameplayCalls().spawned_bullets.empty());
    turrets->reset();
    // Frames after a reset, with no turrets in play, must pass as well.
    advance(100);
    turrets->init(database.get(), scene.get(), world.get(), nullptr);
    // This placing has let go of the replaced kind, so old must not be used from here on.
    EXPECT_EQ(turrets->replacedKindCount(), 0u);
    EXPECT_EQ(turrets->activeTurrets()[0]->kind(), turrets->turretOptions("gun"));
    EXPECT_EQ(turrets->activeTurrets()[0]->shootSound(), "sounds/other");
}

} // namespace
