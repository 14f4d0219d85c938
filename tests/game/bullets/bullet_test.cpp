// The bullet and its behaviours: the speed law, placement and geometry, the life cycle, the saved state and the
// three behaviours, on a Game without a window and a manual clock.
#include "../actortesting.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/gamehelpers.h"
#include "game/player/player.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>
#include <memory>
#include <string>

namespace
{

using game::bullets::Bullet;
using game::bullets::BulletSpeed;
using game::bullets::BulletTypeSettings;
using game::bullets::CircleAndLatchBehaviour;
using game::bullets::CrossedBehaviour;
using game::bullets::HomingBehaviour;
using lyr::Point2D;

// Checks how bullets fly, are placed, die, are saved and are steered by behaviours, and how the
// registry pools and spawns them. The base fixture sets up an 800 x 600 scene, a player at x 400
// and two bullet types; a second one registers copies of those types in the process's registry.
// Tests place a bullet with init, begin its flight with start, step the manual clock and call
// process by hand, then read sprites, body and saved state. Bullets made directly belong to the
// fixture's vector, while the registry's are reached through its pools and live list.
constexpr double kPi = 3.141592653589793;

// Leaves the amplitude at its default, so the wobble is expected to add nothing and the velocity
// is the same at any moment of the flight.
BulletSpeed constantSpeed(const Point2D& velocity)
{
    BulletSpeed speed;
    speed.constant_part = velocity;
    // A caller that wants a wobble overwrites this period together with the amplitude, as the
    // saved-bullet check does.
    speed.period_part = Point2D(1, 1);
    return speed;
}

// Compares per axis with a small tolerance, because positions and velocities that come out of a
// sine or cosine are rarely exact: sin(pi) in doubles is about 1.2e-16, not 0.
void expectPointNear(const Point2D& actual, const Point2D& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "y";
}

/// A behaviour that counts what reaches it.
class CountingBehaviour : public game::bullets::BulletBehaviour
{
public:
    explicit CountingBehaviour(int* deleted) : m_deleted(deleted) {}
    // The count is kept outside the object so that it can still be read after the behaviour is
    // gone. The int must therefore outlive the behaviour.
    ~CountingBehaviour() override { ++*m_deleted; }
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }
    const lyr::String& name() const override
    {
        // The method returns a reference, so the string has to live beyond the call; a static
        // local does that for all instances.
        static const lyr::String name("Counting");
        return name;
    }
    picojson::value serialize() override { return picojson::value(picojson::object()); }
    void restore(const picojson::value&, const lyr::Size2D&) override {}

    int pauses = 0;
    int resumes = 0;

private:
    int* m_deleted;
};

TEST(BulletSpeedLaw, WobblesEachAxisByItsOwnSine)
{
    BulletSpeed speed;
    speed.constant_part = Point2D(100, 0);
    speed.amplitude = Point2D(0, 50);
    speed.period_part = Point2D(1000, 500);
    // On y, 125 of 500 ms is a quarter period: 50 * sin(pi / 2) = 50. On x the amplitude is 0, so
    // the constant 100 is left.
    expectPointNear(speed.compute(125), Point2D(100, 50));
    expectPointNear(speed.compute(250), Point2D(100, 0));
    // Exact equality holds here because a zero amplitude times a finite sine is zero. The step of
    // 37 ms divides neither period, so the samples fall on many different phases.
    for (double t = 0; t < 2000; t += 37) {
        EXPECT_EQ(speed.compute(t).x(), 100.0);
    }
    // A period of 0 (a saved record without one) gives that axis no wobble.
    speed.amplitude = Point2D(20, 50);
    speed.period_part = Point2D(0, 500);
    // The x amplitude is now 20, so the 100 comes from skipping the axis and not from a zero
    // amplitude. A plain division by the period would give infinity and then a NaN from the sine.
    expectPointNear(speed.compute(125), Point2D(100, 50));
    speed.period_part = Point2D(0, 0);
    expectPointNear(speed.compute(125), Point2D(100, 0));
}

/// A level's scene with the player's sprite in it, a world with the group "bullet" and the looks of the types.
class BulletTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The resolutions are static and shared by the whole test program, so they are remembered
        // before being changed and written back in TearDown. Default and actual are then made
        // equal, which means no scaling unless a test changes one.
        defaultResolution = ScreenResolution::defaultResolution();
        actualResolution = ScreenResolution::actualResolution();
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        scene = lyr::makeRef<lyr::Scene>();
        renderer->addScene(scene.get());
        playerSprite = lyr::makeRef<lyr::Sprite2D>();
        playerSprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(playerSprite.get());
        // The world must exist before a group can be added to it. The tests later ask this group
        // whether a bullet's body is in the world.
        process->createWorld();
        process->world()->addGroup("bullet");
        gohei = body(Point2D(400, 47));
        // This is the point the homing and latching checks aim at. Moving it changes their
        // expected numbers, for example the vector (300, -80) from a circle centred on (100, 100).
        hurt = body(Point2D(400, 20));
        game->player()->setBodies(gohei.get(), hurt.get());
        game->player()->init(playerSprite.get(), false);

        lyr::resource::Folder* root = renderer->tree("")->root();
        // The looks below name this texture, and both must be in the tree before the two types are
        // built, since a type looks up its options and texture in its constructor.
        root->addResource("sheet", new lyr::Texture(), true);
        look(root, "round", 16, 24);
        look(root, "top", 12, 20);
        look(root, "middle", 12, 8);
        look(root, "bottom", 12, 10);
        simple = std::make_unique<BulletTypeSettings>(renderer, "round", lyr::AColor(1, 2, 3, 0), true);
        // The part sizes do not add up to the length by themselves: the middle look is 8 high, but
        // the middle is expected to fill the 70 that a 20-high top and a 10-high bottom leave of
        // 100.
        beam = std::make_unique<BulletTypeSettings>(renderer, "top", "middle", "bottom", lyr::AColor(4, 5, 6, 0), 12,
                                                    100, false);
    }
    void TearDown() override
    {
        // The bullets go first, while the world and the scene that hold their bodies and sprites
        // still exist. The world follows, and the base fixture is torn down after both.
        bullets.clear();
        process->freeWorld();
        ActorTest::TearDown();
        ScreenResolution::setDefaultResolution(defaultResolution.first, defaultResolution.second);
        ScreenResolution::setActualResolution(actualResolution.first, actualResolution.second);
    }

    static lyr::Ref<lyr::p2d::Body> body(const Point2D& at)
    {
        // The returned Ref keeps the body alive, so the fixture stores it for as long as the
        // player uses the body.
        lyr::Ref<lyr::p2d::Body> made(new lyr::p2d::Body());
        made->setShape(new lyr::p2d::Circle(Point2D(0, 0), 10));
        made->setCurrentPosition(at);
        return made;
    }
    static void look(lyr::resource::Folder* root, const std::string& name, double width, double height)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "sheet";
        options->Rectangle = lyr::Rect2D(0, 0, width, height);
        root->addResource(name, options, true);
    }
    /// A new bullet with the type's look, owned by the test.
    Bullet* make(BulletTypeSettings* type)
    {
        // The vector may reallocate as a test makes more bullets, but the unique_ptr elements keep
        // the bullets themselves in place, so pointers returned earlier stay valid.
        bullets.push_back(std::make_unique<Bullet>());
        bullets.back()->initFromSettings(type);
        return bullets.back().get();
    }
    /// A bullet of the type placed at the position and started.
    Bullet* fire(BulletTypeSettings* type, const Point2D& at, const BulletSpeed& speed, double angle = 0)
    {
        Bullet* bullet = make(type);
        // Placing comes before starting. The pause test does the two steps itself, because it
        // needs something to happen between them.
        bullet->init(process, at, speed, angle);
        bullet->start(process);
        return bullet;
    }
    // A negative result means that the sprite is not in the scene, and the tests use the sign as
    // their check for in or out.
    int layer(lyr::Sprite2D* sprite) const { return scene->findLayer(sprite); }
    /// The point of the bullet's own frame (angle turned) at the centre.
    static Point2D turned(const Point2D& own, double angle)
    {
        // Rotates counterclockwise with y pointing up. The own point (0, 40) turned by pi / 2
        // becomes (-40, 0), which is why a beam flying right has its top on the left.
        return Point2D(own.x() * std::cos(angle) - own.y() * std::sin(angle),
                       own.x() * std::sin(angle) + own.y() * std::cos(angle));
    }

    lyr::Pair<double, double> defaultResolution;
    lyr::Pair<double, double> actualResolution;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Sprite2D> playerSprite;
    lyr::Ref<lyr::p2d::Body> gohei;
    lyr::Ref<lyr::p2d::Body> hurt;
    std::unique_ptr<BulletTypeSettings> simple;
    std::unique_ptr<BulletTypeSettings> beam;
    /// Behaviours of the counting kind deleted so far.
    int deleted = 0;
    // Declared after the deletion counter, so it is destroyed before it, and behaviours that go
    // down with their bullets still find a live counter.
    std::vector<std::unique_ptr<Bullet>> bullets;
};

TEST_F(BulletTest, SimpleAndThreePartBulletsTakeTheirShapesAndTurnAlongTheirFlight)
{
    // A 16 x 24 simple type: a circle of radius 8, a centred sprite that never turns.
    for (const Point2D& velocity : {Point2D(0, -100), Point2D(100, 0), Point2D(0, 0)}) {
        // The angle of 1.0 is passed on purpose. A simple type is expected to report 0 after a
        // frame, so a bullet that kept the given angle would fail below.
        Bullet* bullet = fire(simple.get(), Point2D(200, 300), constantSpeed(velocity), 1.0);
        const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(bullet->body()->currentShape());
        ASSERT_NE(circle, nullptr);
        // The radius is half the width, 16 / 2 = 8; half the height would be 12.
        EXPECT_EQ(circle->radius(), 8.0);
        EXPECT_EQ(bullet->mainSprite()->middle(), Point2D(200, 300));
        EXPECT_EQ(bullet->mainSprite()->size(), lyr::Size2D(16, 24));
        EXPECT_EQ(bullet->mainSprite()->color(), lyr::AColor(1, 2, 3, 0));
        bullet->process();
        EXPECT_EQ(bullet->angle(), 0.0);
        EXPECT_EQ(bullet->body()->tangentialVelocity(), velocity);
    }

    // Length 100, a 20-high top and a 10-high bottom: a middle 70 long centred at -5 on the bullet's own axis.
    struct Row
    {
        const char* name;
        Point2D velocity;
        double angle;
    };
    // The angle is the direction of flight plus a quarter turn. Down is -pi / 2 and gives 0, right
    // is 0 and gives pi / 2. A zero velocity has no direction, and its expected 3 pi / 4
    // corresponds to a fallback pointing along (1, 1).
    const Row rows[] = {
        {"down: top up", {0, -100}, 0},
        {"right: top to the left", {100, 0}, kPi / 2},
        {"standing still: the unit vector's fallback", {0, 0}, 3 * kPi / 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2D centre(300, 200);
        Bullet* bullet = fire(beam.get(), centre, constantSpeed(row.velocity));
        EXPECT_EQ(bullet->mainSprite()->size(), lyr::Size2D(12, 70));
        bullet->process();
        EXPECT_NEAR(bullet->angle(), row.angle, 1e-9);
        EXPECT_NEAR(bullet->body()->angle(), row.angle, 1e-9);
        EXPECT_NEAR(bullet->topSprite()->angle(), row.angle, 1e-9);
        // Along its own axis the beam runs from -50 to 50. The 20-high top is centred at 50 - 10 =
        // 40, the 10-high bottom at -50 + 5 = -45, and the middle fills -40 to 30, so its centre
        // is -5.
        expectPointNear(bullet->topSprite()->middle(), centre + turned(Point2D(0, 40), row.angle));
        expectPointNear(bullet->bottomSprite()->middle(), centre + turned(Point2D(0, -45), row.angle));
        expectPointNear(bullet->mainSprite()->middle(), centre + turned(Point2D(0, -5), row.angle));
    }
    const auto* rectangle = dynamic_cast<const lyr::p2d::Rectangle*>(bullets.back()->body()->currentShape());
    ASSERT_NE(rectangle, nullptr);
}

TEST_F(BulletTest, PlacingPutsTheSpritesInThePlayersSceneAndTheBodyInTheWorld)
{
    // This bullet gets no process call, so the given pi / 2 must still be its angle although it
    // flies straight down. A frame would turn it to 0.
    Bullet* bullet = fire(beam.get(), Point2D(100, 100), constantSpeed(Point2D(0, -50)), kPi / 2);
    EXPECT_FALSE(bullet->isDead());
    EXPECT_TRUE(process->world()->isInGroup("bullet", bullet->body()));
    const int top = layer(bullet->topSprite());
    EXPECT_GE(top, 0);
    // The three parts take consecutive layers in the order top, middle, bottom. Inserting them in
    // another order or with something between them breaks these checks.
    EXPECT_EQ(layer(bullet->mainSprite()), top + 1);
    EXPECT_EQ(layer(bullet->bottomSprite()), top + 2);
    EXPECT_NEAR(bullet->angle(), kPi / 2, 1e-12) << "placed at the angle it is given";
    EXPECT_NE(bullet->mainSprite()->texture(), nullptr) << "in the scene it keeps its look";
    EXPECT_NE(bullet->topSprite()->texture(), nullptr);

    // The sprites follow the body between frames, also when something else moves it.
    const Point2D before = bullet->topSprite()->middle();
    // No frame follows the move. The bullet has to shift its parts at once, here from (100, 100)
    // to (110, 90), or they would lag behind the body until the next process call.
    bullet->setCurrentPosition(Point2D(110, 90));
    expectPointNear(bullet->topSprite()->middle(), before + Point2D(10, -10));

    // A middle look that is missing: the middle stays out, both ends are in.
    BulletTypeSettings gap(renderer, "top", "none", "bottom", lyr::AColor(), 12, 60, true);
    Bullet* holed = fire(&gap, Point2D(50, 50), constantSpeed(Point2D(0, -10)));
    EXPECT_LT(layer(holed->mainSprite()), 0);
    EXPECT_GE(layer(holed->topSprite()), 0);
    EXPECT_GE(layer(holed->bottomSprite()), 0);
}

TEST_F(BulletTest, KillTakesItOutOnceAndResetLeavesItWhereItIs)
{
    Bullet* bullet = fire(beam.get(), Point2D(100, 100), constantSpeed(Point2D(0, -50)));
    // The bullet takes ownership of the raw pointer: kill, reset, a replacement and null each
    // delete it, and the counter follows that.
    bullet->setBehaviour(new CountingBehaviour(&deleted));
    bullet->kill();
    EXPECT_TRUE(bullet->isDead());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(bullet->behaviour(), nullptr);
    EXPECT_LT(layer(bullet->topSprite()), 0);
    EXPECT_LT(layer(bullet->mainSprite()), 0);
    EXPECT_LT(layer(bullet->bottomSprite()), 0);
    EXPECT_FALSE(process->world()->isInGroup("bullet", bullet->body()));
    // Killing twice must not delete the behaviour twice, so the counter has to stay at 1.
    bullet->kill();
    EXPECT_EQ(deleted, 1);

    // Placed again: in again, and a behaviour it had is gone.
    bullet->init(process, Point2D(10, 10), constantSpeed(Point2D(0, -1)), 0);
    EXPECT_GE(layer(bullet->mainSprite()), 0);
    bullet->setBehaviour(new CountingBehaviour(&deleted));
    // Reset differs from kill: it marks the bullet dead and deletes the behaviour, but it does not
    // touch the scene or the world.
    bullet->reset();
    EXPECT_TRUE(bullet->isDead());
    EXPECT_EQ(deleted, 2);
    EXPECT_GE(layer(bullet->mainSprite()), 0) << "a reset leaves the sprites";
    EXPECT_TRUE(process->world()->isInGroup("bullet", bullet->body())) << "and the body";

    // A dead bullet ignores the frame, pauses and kills.
    const Point2D at = bullet->position();
    bullet->process();
    bullet->pause();
    bullet->resume();
    // The bullet is already dead from the reset, so this kill is ignored. A kill after a reset
    // therefore does not take the sprites out; another placement makes the bullet killable again.
    bullet->kill();
    EXPECT_EQ(bullet->position(), at);
    EXPECT_GE(layer(bullet->mainSprite()), 0);

    bullet->init(process, Point2D(10, 10), constantSpeed(Point2D(0, -1)), 0);
    auto* counting = new CountingBehaviour(&deleted);
    bullet->setBehaviour(counting);
    // This call deletes the object behind the local pointer, which must not be used afterwards.
    bullet->setBehaviour(nullptr);
    EXPECT_EQ(deleted, 3) << "null removes the behaviour";
}

TEST_F(BulletTest, AStartDuringAPauseHoldsTheClockUntilTheResume)
{
    // Built with make and a separate init instead of fire, so that the game can be paused between
    // the placement and the start.
    Bullet* bullet = make(simple.get());
    bullet->init(process, Point2D(100, 300), constantSpeed(Point2D(0, -60)), 0);
    auto* behaviour = new CountingBehaviour(&deleted);
    bullet->setBehaviour(behaviour);
    game->setPaused(true);
    bullet->start(process);
    EXPECT_EQ(behaviour->pauses, 1);
    clock.advance(500);
    // The 500 ms passed while the game was paused and must not count as flown time.
    EXPECT_EQ(bullet->currentState().initial_time, 0.0);
    game->setPaused(false);
    // The count of 2 is the start's own resume plus this call, so clearing the game's pause flag
    // alone has not reached the behaviour.
    bullet->resume();
    EXPECT_EQ(behaviour->resumes, 2) << "the start resumed it first";
    clock.advance(250);
    // Of the 750 ms on the clock, the 250 after the resume count.
    EXPECT_EQ(bullet->currentState().initial_time, 250.0);

    // A saved bullet resumes from its flown time.
    BulletSpeed wobble = constantSpeed(Point2D(0, 0));
    wobble.amplitude = Point2D(10, 0);
    wobble.period_part = Point2D(4000, 1);
    Bullet* restored = make(simple.get());
    restored->init(process, Point2D(100, 300), wobble, 0);
    // The flown time is set after the placement and before the start, and the clock adds to it:
    // 2000 + 1000 gives 3000 ms. With a constant part of zero, the velocity checked below is the
    // wobble alone.
    restored->setStartTime(2000);
    restored->start(process);
    clock.advance(1000);
    restored->process();
    // sin(2 pi * 3000 / 4000) = -1.
    expectPointNear(restored->body()->tangentialVelocity(), Point2D(-10, 0));
    EXPECT_EQ(restored->currentState().initial_time, 3000.0);
}

TEST_F(BulletTest, TheBehaviourStateIsSavedWithItsNameAndRestoredByIt)
{
    Bullet* bullet = fire(simple.get(), Point2D(100, 300), constantSpeed(Point2D(0, -60)));
    EXPECT_TRUE(bullet->serializeInnerState().is<picojson::null>());
    bullet->setBehaviour(new HomingBehaviour(process, 30));
    picojson::value saved = bullet->serializeInnerState();
    // The text is compared character by character. The keys come out in alphabetical order because
    // picojson keeps an object in a sorted map, so a new key has to be inserted here at its sorted
    // place.
    EXPECT_EQ(saved.serialize(), R"({"name":"HomingBehaviour","speed_x":30})");

    struct Row
    {
        const char* name;
        const char* state;
        const char* behaviour;  // empty: none
    };
    // The rows run in order on one bullet and depend on each other: the three that keep the
    // current behaviour expect the one the circle row installed. Reordering them changes the
    // expected names.
    const Row rows[] = {
        {"homing", R"({"name":"HomingBehaviour","speed_x":12})", "HomingBehaviour"},
        {"crossed", R"({"name":"CrossedBehaviour","x_range":5,"spawn_x":1,"spawn_y":2})", "CrossedBehaviour"},
        {"circle", R"({"name":"CircleAndLatchBehaviour","radius":3})", "CircleAndLatchBehaviour"},
        {"an empty name keeps the current", R"({"name":""})", "CircleAndLatchBehaviour"},
        {"no name keeps the current", R"({"radius":9})", "CircleAndLatchBehaviour"},
        {"not an object keeps the current", "[1]", "CircleAndLatchBehaviour"},
        {"an unknown name removes it", R"({"name":"Spiral"})", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        picojson::value state;
        // The parser returns its error text, so an empty string means that the row was read
        // successfully.
        ASSERT_TRUE(picojson::parse(state, row.state).empty());
        bullet->restoreInnerState(process, state, lyr::Size2D(800, 600));
        if (*row.behaviour == '\0') {
            EXPECT_EQ(bullet->behaviour(), nullptr);
        } else {
            ASSERT_NE(bullet->behaviour(), nullptr);
            EXPECT_EQ(bullet->behaviour()->name(), row.behaviour);
        }
    }
    bullet->setBehaviour(new HomingBehaviour(process, 4));
    // A default value is JSON null, the same as a bullet without a behaviour saves. Restoring it
    // leaves the present behaviour alone, so null cannot be used to remove one.
    bullet->restoreInnerState(process, picojson::value(), lyr::Size2D(800, 600));
    EXPECT_NE(bullet->behaviour(), nullptr);
}

TEST_F(BulletTest, BehavioursMoveOrSteerTheBulletAndSaveTheirState)
{
    // Homing: the player's hurt body is at x 400.
    struct HomingRow
    {
        const char* name;
        double x;
        Point2D velocity;
    };
    // The sideways speed of 30 takes its sign from the side the player is on: from x 300 it is
    // +30, from x 500 it is -30. At equal x the positive side is chosen, and the downward speed of
    // 100 is kept.
    for (const HomingRow& row : {HomingRow{"left of the player", 300, {30, -100}},
                                 HomingRow{"right of the player", 500, {-30, -100}},
                                 HomingRow{"exactly above", 400, {30, -100}}}) {
        SCOPED_TRACE(row.name);
        Bullet* bullet = fire(simple.get(), Point2D(row.x, 300), constantSpeed(Point2D(0, -100)));
        bullet->setBehaviour(new HomingBehaviour(process, 30));
        bullet->process();
        EXPECT_EQ(bullet->body()->tangentialVelocity(), row.velocity);
    }

    // Crossed: x follows the height.
    struct CrossedRow
    {
        double range;
        double height;
        double x;
    };
    // The x moves from the spawn point by the share of the spawn height already fallen: 200 + 100
    // * (400 - 200) / 400 = 250 at height 200. At height 0 the full range is reached, and a
    // negative range leads to the left.
    for (const CrossedRow& row : {CrossedRow{100, 400, 200}, CrossedRow{100, 200, 250}, CrossedRow{100, 0, 300},
                                  CrossedRow{-100, 0, 100}}) {
        SCOPED_TRACE(std::to_string(row.range) + " at " + std::to_string(row.height));
        Bullet* bullet = fire(simple.get(), Point2D(0, row.height), constantSpeed(Point2D(0, -100)));
        bullet->setBehaviour(new CrossedBehaviour(process, Point2D(200, 400), row.range));
        bullet->process();
        expectPointNear(bullet->position(), Point2D(row.x, row.height));
        // The sprite must have moved in the same frame as the body, or it would be drawn at the
        // old x.
        EXPECT_EQ(bullet->mainSprite()->middle().x(), bullet->position().x());
    }
    Bullet* level = fire(simple.get(), Point2D(70, 80), constantSpeed(Point2D(0, -100)));
    level->setBehaviour(new CrossedBehaviour(process));
    level->process();
    EXPECT_EQ(level->position(), Point2D(70, 80)) << "spawn y 0 leaves the position";

    // Circle and latch: one turn in 1000 ms around (100, 100), then straight at the player.
    Bullet* circling = fire(simple.get(), Point2D(0, 0), constantSpeed(Point2D(0, 0)));
    // The bullet owns the behaviour from the next line on. The local pointer is kept to ask
    // whether it has latched, and is valid while the bullet holds it.
    auto* circle = new CircleAndLatchBehaviour(process, Point2D(100, 100), 50, 1000, 200);
    circling->setBehaviour(circle);
    clock.advance(250);
    circling->process();
    // 250 of 1000 ms is a quarter turn, so the point is (100 + 50 * cos(pi / 2), 100 + 50 * sin(pi
    // / 2)) = (100, 150).
    expectPointNear(circling->position(), Point2D(100, 150));
    EXPECT_FALSE(circle->isLatched());
    clock.advance(800);
    circling->process();
    // The elapsed time is now 1050 ms, past the limit of 1000. The latching frame puts the bullet
    // on the circle's centre, and the shot begins there.
    EXPECT_EQ(circling->position(), Point2D(100, 100));
    EXPECT_TRUE(circle->isLatched());
    // From the centre (100, 100) to the hurt body at (400, 20) is (300, -80), about 310.5 long.
    // Scaled to the speed of 200 it becomes roughly (193.2, -51.5).
    const Point2D towardPlayer = lyr::Point2D(300, -80) * (200 / std::hypot(300.0, 80.0));
    expectPointNear(circling->body()->tangentialVelocity(), towardPlayer);
    // The speed law itself is replaced as well as the body's velocity, so the new heading is also
    // what the bullet reports as its speed.
    expectPointNear(circling->speed().constant_part, towardPlayer);
    // Moves the bullet off its line by hand, so that a behaviour that still circled or aimed again
    // would be noticed in the next frame.
    circling->setCurrentPosition(Point2D(150, 90));
    clock.advance(100);
    circling->process();
    EXPECT_EQ(circling->position(), Point2D(150, 90)) << "later frames leave it alone";
    expectPointNear(circling->body()->tangentialVelocity(), towardPlayer);

    Bullet* instant = fire(simple.get(), Point2D(0, 0), constantSpeed(Point2D(0, 0)));
    // The clock is not advanced for this bullet: zero elapsed time has to count as reaching a
    // limit of zero, before a share of the turn is computed from it.
    auto* zero = new CircleAndLatchBehaviour(process, Point2D(10, 20), 50, 0, 100);
    instant->setBehaviour(zero);
    instant->process();
    EXPECT_TRUE(zero->isLatched()) << "a time limit of 0 latches on the first frame";
}

TEST_F(BulletTest, RestoredBehavioursRescaleSpawnPointsOnlyAndWaitForTheBattle)
{
    // The states below were saved at 800 x 600 and are restored at twice that size, so a spawn
    // point of (200, 300) becomes (400, 600). Ranges, radii and speeds keep their saved numbers.
    ScreenResolution::setActualResolution(1600, 1200);
    CrossedBehaviour crossed(process, Point2D(1, 1), 1);
    picojson::value state;
    ASSERT_TRUE(picojson::parse(state, R"({"x_range":100,"spawn_x":200,"spawn_y":300})").empty());
    crossed.restore(state, lyr::Size2D(800, 600));
    EXPECT_EQ(crossed.spawnPoint(), Point2D(400, 600));
    EXPECT_EQ(crossed.horizontalRange(), 100.0);

    CircleAndLatchBehaviour circle(process);
    ASSERT_TRUE(picojson::parse(state, R"({"spawn_point":{"x":100,"y":50},"time":600,"radius":40,"time_limit":1000,)"
                                       R"("latched":0.5,"speed":70})")
                    .empty());
    circle.restore(state, lyr::Size2D(800, 600));
    EXPECT_EQ(circle.spawnPoint(), Point2D(200, 100));
    EXPECT_EQ(circle.radius(), 40.0);
    EXPECT_EQ(circle.timeLimit(), 1000.0);
    EXPECT_EQ(circle.shotSpeed(), 70.0);
    EXPECT_TRUE(circle.isLatched()) << "a number above 1e-6 reads as true";
    EXPECT_FALSE(circle.isTimerRunning());
    // The clock moves on, but the restored timer is not running, so the saved 600 stays. After the
    // resume, 150 ms more give 750.
    clock.advance(5000);
    EXPECT_EQ(circle.time(), 600.0) << "held until the bullet starts";
    circle.resume();
    clock.advance(150);
    EXPECT_EQ(circle.time(), 750.0);

    // Absent keys read as zeros; a round trip gives the keys back.
    CircleAndLatchBehaviour empty(process);
    empty.restore(picojson::value(picojson::object()), lyr::Size2D(800, 600));
    EXPECT_EQ(empty.spawnPoint(), Point2D(0, 0));
    EXPECT_FALSE(empty.isLatched());
    // The point is written in the current resolution. A later restore must be given 1600 x 1200 as
    // the saved size; with 800 x 600 it would be doubled once more.
    EXPECT_EQ(circle.serialize().serialize(),
              R"({"latched":true,"radius":40,"spawn_point":{"x":200,"y":100},"speed":70,"time":750,"time_limit":1000})");
    HomingBehaviour homing(process, 3);
    // The behaviour was built with a speed of 3. A missing key overwrites that with 0 instead of
    // keeping it.
    homing.restore(picojson::value(picojson::object()), lyr::Size2D(800, 600));
    EXPECT_EQ(homing.sidewaysSpeed(), 0.0);
    ScreenResolution::setActualResolution(800, 600);
}

/// The registry of the gameplay process with the look of the tests' types.
class RegistryTest : public BulletTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it creates the process and the two types that
        // are copied below.
        BulletTest::SetUp();
        registry = process->bulletRegistry();
        // The registry is handed copies, because the originals stay owned by the fixture's
        // unique_ptrs and would otherwise have two owners. The order of the two calls gives star
        // index 0 and ray index 1.
        star = static_cast<int>(registry->addBulletType("star", new BulletTypeSettings(*simple)));
        ray = static_cast<int>(registry->addBulletType("ray", new BulletTypeSettings(*beam)));
    }
    game::bullets::BulletRegistry* registry = nullptr;
    int star = -1;
    int ray = -1;
};

TEST_F(RegistryTest, TypesGetIndicesInOrderAndPoolsThatOnlyGrow)
{
    EXPECT_EQ(star, 0);
    EXPECT_EQ(ray, 1);
    EXPECT_EQ(registry->addBulletType("orb", new BulletTypeSettings()), 2u);
    // Kept in a variable because a refused type stays with the caller, who has to delete it after
    // the exception.
    auto* refused = new BulletTypeSettings();
    try {
        registry->addBulletType("star", refused);
        ADD_FAILURE() << "a repeated name is refused";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "star is already registered");
    }
    delete refused;
    EXPECT_EQ(registry->bulletHash("star"), 0);
    EXPECT_EQ(registry->bulletHash("orb"), 2);
    // An unknown name gives the smallest int, the same INT_MIN that takeBullet answers with null
    // below, so an unchecked look-up ends in no bullet.
    EXPECT_EQ(registry->bulletHash("none"), -2147483648);
    EXPECT_EQ(registry->typeCount(), 3u);
    EXPECT_EQ(registry->pool(star).size(), 40u);
    EXPECT_EQ(registry->takeBullet(INT_MIN), nullptr);
    // With three types the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(registry->takeBullet(3), nullptr);
    EXPECT_EQ(registry->spawnBullet(-1, Point2D(), Point2D()), nullptr);

    // 41 takes make one new bullet; 41 kills leave 41 in the pool.
    std::vector<lyr::p2d::Body*> bodies;
    for (int i = 0; i < 41; ++i) {
        Bullet* bullet = registry->takeBullet(star);
        ASSERT_NE(bullet, nullptr);
        EXPECT_TRUE(bullet->isDead()) << "taken, not yet placed";
        // The body leads to its bullet before init is called, so the registry records a bullet
        // when it is taken and not when it is placed.
        EXPECT_EQ(registry->bulletByBody(bullet->body()), bullet);
        // A taken bullet is still dead, and a dead bullet ignores kills, so each one is placed
        // before its body is stored for the kills below.
        bullet->init(process, Point2D(10 * i, 300), constantSpeed(Point2D(0, -10)), 0);
        bodies.push_back(bullet->body());
    }
    EXPECT_TRUE(registry->pool(star).empty());
    EXPECT_EQ(registry->activeBullets().size(), 41u);
    for (lyr::p2d::Body* body : bodies) {
        registry->killByBody(body);
        EXPECT_EQ(registry->bulletByBody(body), nullptr);
    }
    EXPECT_EQ(registry->pool(star).size(), 41u);
    EXPECT_TRUE(registry->activeBullets().empty());
    registry->killByBody(bodies[0]);
    EXPECT_EQ(registry->pool(star).size(), 41u) << "a second kill changes nothing";
    // This body belongs to the player and to no bullet, so the registry must ignore it. The two
    // calls after it run with nothing live.
    registry->killByBody(gohei.get());
    registry->killAllBullets();
    registry->process();
    EXPECT_EQ(registry->pool(star).size(), 41u);
}

TEST_F(RegistryTest, SpawnsAndSpreadsFlyAtTheirAnglesUntilSpawningIsDisabled)
{
    Bullet* single = registry->spawnBullet(ray, Point2D(100, 200), Point2D(0, -50));
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->isDead());
    single->process();
    EXPECT_EQ(single->body()->tangentialVelocity(), Point2D(0, -50));

    struct Row
    {
        const char* name;
        unsigned int count;
        double spread;
        std::vector<double> angles;
    };
    const Point2D source(100, 100);
    const Point2D target(200, 100);  // aimed along +x: a = 0
    // The spread is the whole angle between the outermost shots, so n shots lie spread / (n - 1)
    // apart: three over 1.0 are 0.5 apart. A single shot has no such step and follows the aim.
    const Row rows[] = {
        {"one ignores the spread", 1, 2.0, {0}},
        {"two at the edges", 2, kPi / 2, {-kPi / 4, kPi / 4}},
        {"three evenly", 3, 1.0, {-0.5, 0, 0.5}},
        {"none", 0, 1.0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The shots of earlier rows stay live, so counts are compared with the size before the
        // call. New bullets are appended in the order of their angles, which the index below
        // relies on.
        const size_t before = registry->activeBullets().size();
        registry->spawnBulletSpreadPointedToPoint(star, row.count, source, row.spread, 100, target);
        ASSERT_EQ(registry->activeBullets().size(), before + row.angles.size());
        for (size_t i = 0; i < row.angles.size(); ++i) {
            Bullet* bullet = registry->activeBullets()[before + i].second;
            expectPointNear(bullet->speed().constant_part,
                       Point2D(100 * std::cos(row.angles[i]), 100 * std::sin(row.angles[i])));
            EXPECT_EQ(bullet->position(), source);
        }
    }

    // Fired 50 ms late at (0, -200): 10 units on; early: behind.
    registry->spawnBulletSpreadPointedToPointWithCorrection(star, 1, Point2D(50, 50), 0, 200, Point2D(50, 0), 150, 100);
    // The lateness is the first time minus the second: 150 - 100 = 50 ms. At 200 units per second
    // that is 10 units toward the target, so y goes from 50 to 40. Swapping the times moves it
    // back to 60.
    expectPointNear(registry->activeBullets().back().second->position(), Point2D(50, 40));
    registry->spawnBulletSpreadPointedToPointWithCorrection(star, 1, Point2D(50, 50), 0, 200, Point2D(50, 0), 100, 150);
    expectPointNear(registry->activeBullets().back().second->position(), Point2D(50, 60));

    registry->disableBulletSpawn();
    const size_t live = registry->activeBullets().size();
    EXPECT_EQ(registry->spawnBullet(star, source, Point2D()), nullptr);
    registry->spawnBulletSpreadPointedToPoint(star, 3, source, 1, 100, target);
    EXPECT_EQ(registry->activeBullets().size(), live);
    EXPECT_NE(registry->takeBullet(star), nullptr) << "taking ignores the flag";
    // A reset also allows spawning again, as the next line shows.
    registry->reset();
    EXPECT_NE(registry->spawnBullet(star, source, Point2D()), nullptr);
}

TEST_F(RegistryTest, KillDetachesAResetLeavesInPlaceAndTheFramesReachEveryLiveBullet)
{
    Bullet* a = registry->spawnBullet(star, Point2D(100, 300), Point2D(0, -60));
    Bullet* b = registry->spawnBullet(ray, Point2D(200, 300), Point2D(0, -60));
    Bullet* c = registry->spawnBullet(star, Point2D(300, 300), Point2D(0, -60));
    // The middle one of three is killed, so a removal that swapped in the last element would show
    // as a changed order.
    registry->killByBody(b->body());
    ASSERT_EQ(registry->activeBullets().size(), 2u);
    EXPECT_EQ(registry->activeBullets()[0].second, a) << "the others keep their order";
    EXPECT_EQ(registry->activeBullets()[1].second, c);
    EXPECT_LT(layer(b->mainSprite()), 0);

    registry->pause();
    clock.advance(1000);
    registry->resume();
    clock.advance(500);
    registry->process();
    // The pause through the registry reached the bullet: of the 1500 ms, the 500 after the resume
    // are counted.
    EXPECT_EQ(a->currentState().initial_time, 500.0);

    registry->reset();
    EXPECT_TRUE(registry->activeBullets().empty());
    EXPECT_TRUE(a->isDead());
    EXPECT_GE(layer(a->mainSprite()), 0) << "a reset leaves the sprites";
    EXPECT_TRUE(process->world()->isInGroup("bullet", a->body()));
    EXPECT_EQ(registry->bulletByBody(a->body()), nullptr);
    // Two star bullets were taken from the 40 and both are back. The pool never ran dry, so it has
    // not grown.
    EXPECT_EQ(registry->pool(star).size(), 40u);
}

} // namespace
