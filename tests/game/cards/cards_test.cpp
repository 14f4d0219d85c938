// Cards on a Game without a window, on a manual clock: a level database built in the test, the engine's physics.
#include "../actortesting.h"
#include "../cardkinds.h"
#include "../gametesting.h"
#include "tests/support/buildpaths.h"

#include "game/cards/card.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/cards/cardspriteoptions.h"
#include "game/gamehelpers.h"
#include "game/progressstatus.h"
#include "game/randomdraws.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/lightningstrike.h"
#include "game/tasks/tasklist.h"

#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "custom/customclasses.h"
#include "custom/customobject.h"
#include "custom/customschema.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "db/jsonreaders.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using game::cards::Card;
using game::cards::Cards;
using gametesting::gameplayCalls;
using lyr::Point2D;

// Runs cards against a small level database, a scene and a physics world, with time moved by the
// test. Tests of the manager pass the database and the shared settings to cards->init(), which
// turns matching objects into cards; tests of a single card build it with makeCard() and drive it
// with step(). Effects outside the card are read back from gameplayCalls() and the process's task
// list. Kinds have to be registered before cards are placed, because a card whose face does not
// resolve starts dead.
lyr::Sprite2D* addSprite(lyr::db::Table* table, const lyr::String& name, lyr::Scene* scene, unsigned int layer,
                         const lyr::String& options, const lyr::Rect2D& area)
{
    auto* sprite = new lyr::Sprite2D();
    sprite->setObjectName(name);
    sprite->setCachedSceneId(scene->majorId());
    sprite->setCachedLayer(layer);
    sprite->set(options);
    sprite->setArea(area);
    table->add(sprite);
    return sprite;
}

// Columns count from 0 and lie 100 apart, each area as large as a 40 × 56 face: column 2 spans x
// 300 to 340 and y 400 to 456.
lyr::Rect2D cardArea(int column)
{
    return lyr::Rect2D(100.0 + 100 * column, 400, 140.0 + 100 * column, 456);
}

// Counts from 1, as the card names do, so centre(n) is the middle of cardArea(n - 1): card_3 gives
// 120 + 200 = 320.
Point2D centre(int n)
{
    return Point2D(120.0 + 100 * (n - 1), 428);
}

// The corner order is kept, so comparing the lists also notices a rectangle whose corners have
// been turned or swapped.
std::vector<Point2D> corners(const lyr::Rect2D& rect)
{
    return {rect[0], rect[1], rect[2], rect[3]};
}

// The database is the source the cards are read from; scene and world are where they are placed.
// They are separate, so a test can change the level and place again into the same scene.
class CardsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        saved_default = ScreenResolution::defaultResolution();
        // Equal to the window, so both mapping factors are 1 and positions stay as the level gives
        // them. Tests of the mapping set 400 × 300 themselves.
        ScreenResolution::setDefaultResolution(800, 600);
        cards = process->cards();
        options = process->cardGlobalOptions();
        // These are the looks that the level sprites below name, so they have to resolve before
        // any card is placed.
        gametesting::registerCardKinds(*game);
        gametesting::registerCardKind(*game, "kind/three", {"face/0", "face/1", "face/2"});
        // The step lengths in the tests build on these times: a spin ends after 400 ms, and a
        // death runs three turns of 200 ms each.
        options->setHitProperties(400, 8);
        options->setDeathAnimationProperties(600, 16, 3);
        // Periods of 0 switch the idle float off, so centres can be compared exactly however far
        // the clock has moved.
        options->setRotationProperties(0, 0, 6, 4);

        database.reset(new lyr::db::Database());
        auto* scenes = new lyr::db::Table();
        nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        // This scene goes in first, so a look-up that simply took the first scene would place the
        // wrong cards.
        auto* other = new lyr::Scene();
        other->setObjectName("other");
        scenes->add(other);
        main = new lyr::Scene();
        main->setObjectName("main");
        scenes->add(main);
        // Six cards of the main scene on layers 5, 1, 4, 2, 6, 3, two in another scene, and a pad.
        const char* colours[] = {"cards/red", "cards/blue", "cards/gold"};
        // The layers disagree with the insertion order on purpose: sorted by layer the cards are
        // 2, 4, 6, 3, 1, 5, which is the order many of the tests rely on.
        const unsigned int layers[] = {5, 1, 4, 2, 6, 3};
        for (int i = 0; i < 6; ++i) {
            addSprite(nodes, "card_" + lyr::String::number(i + 1), main, layers[i], colours[i % 3], cardArea(i));
        }
        // This one has the card prefix but the wrong scene, and the pad has the right scene but
        // not the prefix. Neither may be placed.
        addSprite(nodes, "card_elsewhere_1", other, 0, "cards/red", cardArea(0));
        addSprite(nodes, "pad_1", main, 0, "cards/red", cardArea(2));

        scene.reset(new lyr::Scene());
        world.reset(new lyr::p2d::World());
        world->addGroup("cards");
        // Shared by the tests; one that needs other values works on a copy called own.
        settings.game(game.get()).scene(scene.get()).world(world.get());
    }
    void TearDown() override
    {
        ScreenResolution::setDefaultResolution(saved_default.first, saved_default.second);
        ActorTest::TearDown();
    }

    /// The card schema as the core list gives it ("life", "burst_template", "emit_lightning_strike"), named "card",
    /// over the look "cards/red".
    void addCardSchema()
    {
        std::string error;
        // The adjacent raw strings join into one JSON text. Its defaults, life 1, no template and
        // no lightning, are the ones CardSettings starts with.
        const picojson::value json = picojson::parse_string(
            R"({"resource":"cards/red","schema":{"life":{"type":"unsigned int","value":1},)"
            R"("burst_template":{"type":"lyr::String","value":""},)"
            R"("emit_lightning_strike":{"type":"bool","value":false}}})",
            &error);
        // A failed ASSERT only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(error.empty()) << error;
        auto* schema = new lyr::db::custom::Schema();
        ASSERT_TRUE(schema->load(json));
        schema->enableStoringLinks();
        // Goes into the renderer's default tree, from which the tests that use it remove it again
        // at their end.
        ASSERT_TRUE(renderer->tree("")->root()->addResource("card", schema, true));
    }

    // Gives the names in list order, so a comparison checks the placement order too.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const Card* card : cards->cards()) {
            found.push_back(card->name());
        }
        return found;
    }

    /// One card of its own, idle at the point.
    std::unique_ptr<Card> makeCard(const lyr::String& kind, unsigned int life, const Point2D& at = Point2D(100, 200))
    {
        auto card = std::make_unique<Card>();
        // The copy leaves the fixture's settings unchanged for a later call or for the manager.
        game::cards::CardSettings own = settings;
        own.center(at).options(kind).name("single");
        own.maxLife(life);
        card->init(own, *options);
        return card;
    }

    /// Advances the clock and runs one frame of the card.
    void step(Card& card, double ms)
    {
        // The clock moves first, so the frame sees the new time. A step of 0 ms runs a frame
        // without any time passing.
        clock.advance(ms);
        card.process();
    }

    lyr::Pair<double, double> saved_default;
    Cards* cards = nullptr;
    game::cards::CardGlobalOptions* options = nullptr;
    lyr::Ref<lyr::db::Database> database;
    // nodes and main point into the database and are usable only while it lives.
    lyr::db::Table* nodes = nullptr;
    lyr::Scene* main = nullptr;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::p2d::World> world;
    game::cards::CardSettings settings;
};

TEST_F(CardsTest, PlacesTheCardSpritesOfTheMainSceneInLayerOrder)
{
    cards->init(database.get(), settings, nullptr);
    // Layers 1 to 6 belong to cards 2, 4, 6, 3, 1 and 5 in turn.
    EXPECT_EQ(names(), (std::vector<std::string>{"card_2", "card_4", "card_6", "card_3", "card_1", "card_5"}));
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 6u);
    EXPECT_EQ(scene->objectCount(), 6u);
    EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 6u);
    for (const Card* card : cards->cards()) {
        SCOPED_TRACE(card->name());
        auto* source = dynamic_cast<lyr::Sprite2D*>(database->objectByName(card->name()));
        ASSERT_NE(source, nullptr);
        // The card shows a sprite of its own, so moving or fading it leaves the level object as it
        // was.
        EXPECT_NE(card->sprite(), source);
        EXPECT_EQ(card->currentFaceName(), source->optionsName());
        EXPECT_EQ(card->sprite()->middle(), source->middle());
        EXPECT_EQ(card->originalCenter(), source->middle());
        // findLayer() gives a negative number for an object that is not in the scene.
        EXPECT_GE(scene->findLayer(card->sprite()), 0);
        lyr::p2d::Body* body = card->body();
        EXPECT_TRUE(world->isInGroup("cards", body));
        // With infinite weight a collision cannot push the card; it moves only when its own code
        // moves it.
        EXPECT_TRUE(body->weight().isInfinite());
        const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(body->currentShape());
        ASSERT_NE(shape, nullptr);
        EXPECT_DOUBLE_EQ(shape->rect().width(), 40.0);
        EXPECT_DOUBLE_EQ(shape->rect().height(), 56.0);
        EXPECT_EQ(body->position(), source->middle());
        EXPECT_EQ(cards->cardByName(card->name()), card);
        EXPECT_EQ(cards->cardByBody(body), card);
        // The last component is transparency, not opacity: 0 is fully visible, and it grows while
        // a card dies.
        EXPECT_EQ(card->sprite()->color(), lyr::AColor(255, 255, 255, 0));
    }
    EXPECT_EQ(cards->cardByName("card_elsewhere_1"), nullptr);
    EXPECT_EQ(cards->cardByName("pad_1"), nullptr);
}

TEST_F(CardsTest, HitsSpinSurvivorsAndKillTheLast)
{
    struct Case
    {
        const char* name;
        unsigned int life;
        std::vector<unsigned int> hits;  // each hit waits for the spin before it to end
        std::vector<std::pair<unsigned int, bool>> enemyLife;
        bool dying;
    };
    // In the second row 3 lives less 1 leave 2, so the hit of 3 is cut to 2. The reported amounts
    // then add up to the card's 3 lives, and the enemy life cannot fall by more than the card was
    // worth.
    const Case cases[] = {
        {"life 1 dies at the first hit, without a spin", 1, {1}, {{1, true}}, true},
        {"a hit of 3 with 2 life left takes 2", 3, {1, 3}, {{1, true}, {2, true}}, true},
        {"a survived hit spins", 3, {2}, {{2, true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the whole test, so calls of the row before have to go.
        gameplayCalls().clear();
        std::unique_ptr<Card> card = makeCard("kind/three", c.life);
        for (unsigned int hit : c.hits) {
            // 500 ms is longer than the 400 ms spin, so the next hit is not ignored. Before the
            // first hit it is just an idle frame.
            step(*card, 500);
            card->takeDamage(hit);
        }
        EXPECT_EQ(gameplayCalls().decrement_enemy_life, c.enemyLife);
        EXPECT_EQ(card->isDying(), c.dying);
        // No frame follows the last hit, so a survivor is still in the spin that this hit began.
        EXPECT_EQ(card->isSpinning(), !c.dying);
        // A dying card leaves the group at the hit itself, before its death animation has run.
        EXPECT_EQ(world->isInGroup("cards", card->body()), !c.dying);
        // Subtracting only the last hit is enough because the surviving row has a single one: 3 -
        // 2 = 1. A surviving row with more hits would need their sum.
        EXPECT_EQ(card->lives(), c.dying ? 0u : c.life - c.hits.back());
    }
}

TEST_F(CardsTest, AHitDuringASpinIsIgnoredEvenByTheOnHitFunction)
{
    std::unique_ptr<Card> card = makeCard("kind/three", 3);
    int onHit = 0;
    card->setOnHitCallback([&](Card*) { ++onHit; });
    card->takeDamage(1);
    step(*card, 100);
    // Only 100 of the 400 ms have passed, so this hit must change nothing: no damage, no call of
    // the function and no enemy life taken.
    card->takeDamage(1);
    EXPECT_EQ(onHit, 1);
    EXPECT_EQ(card->damageTaken(), 1u);
    EXPECT_EQ(gameplayCalls().decrement_enemy_life.size(), 1u);
    // The spin ends on the face of the new stage, its frames from the start.
    step(*card, 300);
    // 100 + 300 reaches the 400 ms exactly, and the spin ends on that frame, not on the one after.
    EXPECT_FALSE(card->isSpinning());
    EXPECT_EQ(card->currentFaceName(), "face/1");
    // The cast brings the expected pointer to the base type that animation() returns, so the two
    // addresses can be compared.
    EXPECT_EQ(card->frameAnimation()->animation(),
              static_cast<lyr::animations::Animation*>(options->spriteOptionsForCard("kind/three")->frontAnimation(1)));
    EXPECT_DOUBLE_EQ(card->frameAnimation()->startTime(), 0.0);
    // Once the spin is over the card takes hits again.
    card->takeDamage(1);
    EXPECT_EQ(onHit, 2);
}

TEST_F(CardsTest, FacesWrapWhenTheLifeExceedsThem)
{
    std::unique_ptr<Card> card = makeCard("kind/three", 4);
    // The face is the damage taken modulo 3: hits one and two show faces 1 and 2, and the third
    // gives 3 % 3 = 0, the first face again.
    const char* expected[] = {"face/1", "face/2", "face/0"};
    for (const char* face : expected) {
        card->takeDamage(1);
        // Runs the whole spin, since a hit during it would be ignored.
        step(*card, 400);
        EXPECT_EQ(card->currentFaceName(), face);
    }
    EXPECT_EQ(card->lives(), 1u);
}

TEST_F(CardsTest, TheFlipRectangleTurnsAroundTheVerticalAxis)
{
    // Face 40 × 56 at (100, 200), amplitude 8 over 400 ms.
    std::unique_ptr<Card> card = makeCard("kind/three", 3);
    card->takeDamage(1);
    // The second half's corners come top first: the picture upside down.
    struct Case
    {
        double at;
        const char* face;
        std::vector<Point2D> corners;
        bool upsideDown;
    };
    // At 100 of 400 ms the face is 28 wide instead of 40 and stands 6 higher. That fits an eighth
    // of a full turn, in whole numbers: half the width is 20 × cos 45° = 14.1, and the lift is 8 ×
    // sin 45° = 5.7. At 300 ms the outline is the same, but the next face shows.
    const Case cases[] = {
        {0, "face/0", {{80, 172}, {120, 172}, {120, 228}, {80, 228}}, false},
        {100, "face/0", {{86, 166}, {114, 166}, {114, 222}, {86, 222}}, false},
        {300, "face/1", {{86, 166}, {114, 166}, {114, 222}, {86, 222}}, true},
    };
    double now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The table holds times since the hit, while step() wants the time since the last frame:
        // 0, 100 and 200 ms.
        step(*card, c.at - now);
        now = c.at;
        EXPECT_EQ(card->currentFaceName(), c.face);
        EXPECT_EQ(corners(card->sprite()->area()), c.corners);
        EXPECT_EQ(card->sprite()->flipY(), c.upsideDown);
        // The body stays at rest while the picture turns, so the shape used for collisions does
        // not narrow with it.
        EXPECT_EQ(card->body()->position(), Point2D(100, 200));
    }
    step(*card, 100);
    // The end of the spin has to undo the flip and restore the full rectangle, or later frames
    // would start from a distorted sprite.
    EXPECT_FALSE(card->isSpinning());
    EXPECT_FALSE(card->sprite()->flipY());
    EXPECT_EQ(corners(card->sprite()->area()), (std::vector<Point2D>{{80, 172}, {120, 172}, {120, 228}, {80, 228}}));
}

TEST_F(CardsTest, TheDeathFadesAndTurnsThenStartsTheHazardsAndTheOnDeathFunction)
{
    // Two entries in the template and the lightning make the three tasks expected at the end.
    options->addBulletBurst("ring", 100, 12, 0.5, 200, "needle", "");
    options->addBulletBurst("ring", 300, 8, 0, 150, "orb", "");
    auto card = std::make_unique<Card>();
    game::cards::CardSettings own = settings;
    own.center(Point2D(300, 250)).options("kind/three").name("burst");
    own.bulletBurstTemplate("ring");
    own.emitLightningOnDeath(true);
    // No life is set, so the card has the default of 1 and the first hit kills it.
    card->init(own, *options);
    std::vector<std::string> order;
    // Records how many tasks exist when the function runs, which fixes the order: the sprite has
    // left the scene and the hazards are in the list before the function is called.
    card->setOnDeathCallback([&](Card* dying) {
        order.push_back("on death with " + std::to_string(process->taskList()->activeTasks().size()) + " tasks");
        EXPECT_FALSE(scene->findLayer(dying->sprite()) >= 0);
    });
    card->takeDamage(1);
    ASSERT_TRUE(card->isDying());
    // The hit only begins the death; hazards wait for the end of the animation.
    EXPECT_TRUE(process->taskList()->activeTasks().empty());

    // Three turns in 600 ms: the front in the first half of each, the back in the second.
    struct Frame
    {
        double at;
        const char* face;
        int transparency;
    };
    // Transparency is 255 × time / 600 with the fraction cut off: 150 ms gives 63.75, so 63. Each
    // turn lasts 200 ms, so 150 ms lies in the second half of the first turn and shows the back.
    const Frame frames[] = {{50, "face/0", 21}, {150, "face/1", 63}, {250, "face/0", 106}, {350, "face/1", 148},
                            {450, "face/0", 191}, {550, "face/1", 233}};
    double now = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.at);
        step(*card, f.at - now);
        now = f.at;
        EXPECT_EQ(card->currentFaceName(), f.face);
        EXPECT_EQ(card->sprite()->color().a(), f.transparency);
        EXPECT_FALSE(card->isDead());
    }
    EXPECT_TRUE(order.empty());
    // Brings the total to 600 ms, where the card turns from dying to dead in a single frame.
    step(*card, 50);
    EXPECT_TRUE(card->isDead());
    EXPECT_FALSE(card->isDying());
    EXPECT_EQ(order, std::vector<std::string>{"on death with 3 tasks"});
    const lyr::Vector<game::tasks::Task*>& tasks = process->taskList()->activeTasks();
    ASSERT_EQ(tasks.size(), 3u);
    // The middle where the last turn left the sprite.
    const Point2D middle = card->sprite()->middle();
    // Only x is compared with the starting place; the turn also shifts the sprite vertically, so
    // the hazards are checked against the middle it really has.
    EXPECT_DOUBLE_EQ(middle.x(), 300.0);
    // Tasks follow the order of the template's entries, with the lightning after them.
    auto* first = dynamic_cast<game::tasks::BulletBurst*>(tasks[0]);
    auto* second = dynamic_cast<game::tasks::BulletBurst*>(tasks[1]);
    auto* strike = dynamic_cast<game::tasks::LightningStrike*>(tasks[2]);
    ASSERT_TRUE(first && second && strike);
    EXPECT_EQ(first->centre(), middle);
    EXPECT_EQ(first->count(), 12u);
    EXPECT_EQ(second->bulletType(), "orb");
    EXPECT_EQ(strike->centre(), middle);
    // Dead: nothing more happens.
    step(*card, 1000);
    // Neither more time nor another hit may call the function again or start the hazards twice.
    card->takeDamage(1);
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(CardsTest, PausingFreezesOnlyTheRunningClock)
{
    options->setRotationProperties(4000, 3000, 6, 4);
    std::unique_ptr<Card> card = makeCard("kind/three", 3);
    // Idle time before the hit sets the idle timer and the spin's clock apart, so the test can
    // tell which of them a pause stops.
    step(*card, 200);
    card->takeDamage(1);
    step(*card, 100);
    const std::vector<Point2D> before = corners(card->sprite()->area());
    card->pause();
    step(*card, 1000);
    // The spin stands still; the idle timer counts on.
    EXPECT_TRUE(card->isSpinning());
    EXPECT_EQ(corners(card->sprite()->area()), before);
    // 200 + 100 + 1000 ms: the timer of the float counted through the pause, because the spin was
    // what ran when it began.
    EXPECT_DOUBLE_EQ(card->time(), 1300.0);
    card->resume();
    // The spin had used 100 ms before the pause. 299 more make 399, one short of the end, so the
    // paused 1000 ms must not have been counted.
    step(*card, 299);
    EXPECT_TRUE(card->isSpinning());
    step(*card, 1);
    EXPECT_FALSE(card->isSpinning());

    // An idle card pauses its float.
    card->pause();
    step(*card, 500);
    // 1300 + 299 + 1 = 1600. The 500 ms are missing because this time the card was idle, and its
    // float timer was the clock that stopped.
    EXPECT_DOUBLE_EQ(card->time(), 1600.0);
    card->resume();
}

TEST_F(CardsTest, TheIdleFloatCirclesWithMappedAmplitudes)
{
    // P 4000, Q 3000; amplitudes 6 and 4 on a window twice the default: 12 and 8.
    ScreenResolution::setDefaultResolution(400, 300);
    // The amplitudes are given unmapped; the doubling for the window happens inside the options.
    options->setRotationProperties(4000, 3000, 6, 4);
    struct Case
    {
        const char* name;
        double initial;
        double at;
        Point2D offset;
    };
    // The rows fit a circle whose radius swells with the inner period as (1 - cos(2πa / Q)) / 2.
    // At 1000 ms that is 0.75, so y = 8 × 0.75 = 6. At 1500 ms it is 1, so x = 12 × cos 135° =
    // -8.5 and y = 8 × sin 135° = 5.7, in whole numbers -8 and 6.
    const Case cases[] = {
        {"a = 0", 0, 0, {0, 0}},
        {"a = P/4", 0, 1000, {0, 6}},
        {"a = Q/2", 0, 1500, {-8, 6}},
        {"a saved phase goes on", 1500, 0, {-8, 6}},
        {"a saved phase goes on", 1000, 500, {-8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Card> card = makeCard("kind/three", 1);
        // The initial time is added to what the clock counts, so 1500 + 0 and 1000 + 500 have to
        // end at the same offset.
        card->setInitialTime(c.initial);
        step(*card, c.at);
        EXPECT_EQ(card->center(), Point2D(100, 200) + c.offset);
        // Picture and body follow the centre together, while the original centre stays as the
        // fixed point the offset is added to. Adding to the moving centre would let the card
        // drift.
        EXPECT_EQ(card->sprite()->middle(), card->center());
        EXPECT_EQ(card->body()->position(), card->center());
        EXPECT_EQ(card->originalCenter(), Point2D(100, 200));
    }
    // Zero periods leave the card at its place.
    options->setRotationProperties(0, 0, 6, 4);
    std::unique_ptr<Card> resting = makeCard("kind/three", 1);
    // The steps add up to 0, 700 and 2200 ms. A period of 0 used as a divisor would spoil the
    // centre with a value that is not finite.
    for (double ms : {0.0, 700.0, 1500.0}) {
        step(*resting, ms);
        EXPECT_EQ(resting->center(), Point2D(100, 200));
    }
}

TEST_F(CardsTest, ACardWithoutItsFaceIsPlacedDead)
{
    // The kind is registered, but no sprite options are stored under its face name, so the look-up
    // of the kind works and that of the face fails.
    options->setCardProperties({{"missing/face"}}, {"kind/missing"});
    std::unique_ptr<Card> card = makeCard("kind/missing", 2);
    EXPECT_TRUE(card->isDead());
    // Dead from the start, so it has 0 lives whatever life was asked for.
    EXPECT_EQ(card->lives(), 0u);
    // The card still has a body to return, but one that is in no world, so nothing can hit it.
    EXPECT_FALSE(world->isBodyInWorld(card->body()));
    EXPECT_EQ(scene->objectCount(), 0u);
    card->takeDamage(1);
    // The hit must not be reported: this card never counted towards the enemy life.
    EXPECT_TRUE(gameplayCalls().decrement_enemy_life.empty());

    // In the manager it stays in the list and the look-ups.
    addSprite(nodes, "card_7", main, 9, "kind/missing", cardArea(6));
    cards->init(database.get(), settings, nullptr);
    ASSERT_NE(cards->cardByName("card_7"), nullptr);
    EXPECT_TRUE(cards->cardByName("card_7")->isDead());
    // Six live cards and the dead one. It stays findable by name but adds nothing to the total
    // life.
    EXPECT_EQ(cards->cards().size(), 7u);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 6u);
}

TEST_F(CardsTest, OnlyTheWayPointIsCarriedToTheWindow)
{
    // A default of 400 × 300 on the 800 × 600 window: the way point doubles, the offset from it stays.
    ScreenResolution::setDefaultResolution(400, 300);
    struct Case
    {
        const char* name;
        bool way;
        Point2D expected;  // of card_1, whose middle is (120, 428)
    };
    // card_1 lies (20, 8) from the pivot at (100, 420). The pivot doubles to (200, 840) and the
    // offset is added as it is, giving (220, 848). Without a way the whole middle doubles instead.
    const Case cases[] = {
        {"anchored to the nearest pivot point", true, Point2D(2 * 100 + 20, 2 * 420 + 8)},
        {"without the way, its own middle mapped", false, Point2D(240, 856)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.way) {
            auto* way = new lyr::Way();
            way->setObjectName("pivot_points_for_cards");
            // The farther point comes first, so taking the first point of the way would fail.
            way->addPoint(Point2D(500, 500));
            way->addPoint(Point2D(100, 420));
            nodes->add(way);
        }
        cards->init(database.get(), settings, nullptr);
        EXPECT_EQ(cards->cardByName("card_1")->originalCenter(), c.expected);
        EXPECT_EQ(cards->cardByName("card_1")->sprite()->middle(), c.expected);
        // Taking the way out again leaves the next row without one.
        if (lyr::db::Object* way = database->objectByName("pivot_points_for_cards")) {
            nodes->remove(way);
        }
    }
}

TEST_F(CardsTest, CustomCardObjectsReadTheirPropertiesOrKeepTheDefaults)
{
    lyr::resource::Tree* tree = renderer->tree("");
    ASSERT_NO_FATAL_FAILURE(addCardSchema());

    struct Case
    {
        const char* name;
        bool withSchema;
        unsigned int life;
        const char* burst;
        bool lightning;
    };
    // The three rows are an object with its own values, one whose schema supplies the defaults,
    // and one with no schema at all.
    const Case cases[] = {
        {"card_custom_full", true, 3, "ring", true},
        {"card_custom_defaults", true, 1, "", false},
        {"card_custom_plain", false, 1, "", false},
    };
    unsigned int layer = 20;
    for (const Case& c : cases) {
        auto* object = new lyr::db::custom::Object();
        object->setObjectName(c.name);
        object->setCachedSceneId(main->majorId());
        object->setCachedLayer(layer++);
        if (c.withSchema) {
            object->setSchemaName("card");
            // Only the first row sets properties. The second leaves them unset, so the schema's
            // defaults are what gets read.
            if (c.life != 1) {
                ASSERT_TRUE(object->setProperty<unsigned int>("life", c.life));
                ASSERT_TRUE(object->setProperty<lyr::String>("burst_template", c.burst));
                ASSERT_TRUE(object->setProperty<bool>("emit_lightning_strike", c.lightning));
            }
        }
        object->setOptions("kind/three");
        object->setArea(lyr::Rect2D(600, 100, 640, 156));
        nodes->add(object);
    }
    cards->init(database.get(), settings, nullptr);
    // Sprites first, then the custom objects.
    ASSERT_EQ(cards->cards().size(), 9u);
    // Index 6 is the first place after the six sprites.
    EXPECT_EQ(cards->cards()[6]->name(), "card_custom_full");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Card* card = cards->cardByName(c.name);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->maxLife(), c.life);
        EXPECT_EQ(card->bulletBurstTemplate(), c.burst);
        EXPECT_EQ(card->emitsLightningOnDeath(), c.lightning);
        EXPECT_EQ(card->originalCenter(), Point2D(620, 128));
    }
    // Six sprites of one life each, then 3, 1 and 1 make 11.
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 6u + 3 + 1 + 1);
    tree->root()->removeResource("card", true);
}

// A level file's life outside 1 to the bound is refused with a WARNING naming the level, the card and the value,
// and the card keeps the default life: lives near the top of the unsigned range would otherwise wrap the enemy life
// that the HUD shows and that clears the level.
TEST_F(CardsTest, ALifeOutsideItsBoundKeepsTheDefaultAndTheTotalDoesNotWrap)
{
    lyr::resource::Tree* tree = renderer->tree("");
    ASSERT_NO_FATAL_FAILURE(addCardSchema());
    // A book with one chapter and one level gives the current level a name, which the warnings
    // have to contain.
    game->book().m_chapters.resize(1);
    game->book().m_chapters[0].m_levels = {"2-1"};
    process->setCurrentLevel(0);

    struct Case
    {
        unsigned int life;
        unsigned int kept;
    };
    // Two lives of 2147483648 add up to 4294967296, which wraps to 0 in 32 bits, so a plain sum
    // would hide both. The rows 0, bound + 1 and bound test both edges.
    const Case cases[] = {{4294967295u, 1}, {2147483648u, 1}, {2147483648u, 1}, {0, 1}, {Cards::MaxCardLife + 1, 1},
                          {Cards::MaxCardLife, Cards::MaxCardLife}, {3, 3}};
    unsigned int layer = 20;
    for (const Case& c : cases) {
        auto* object = new lyr::db::custom::Object();
        // The name uses the layer before it is raised below, so each object has a name of its own
        // and the second loop can rebuild it.
        object->setObjectName("card_life_" + lyr::String::number(layer));
        object->setCachedSceneId(main->majorId());
        object->setCachedLayer(layer++);
        object->setSchemaName("card");
        ASSERT_TRUE(object->setProperty<unsigned int>("life", c.life));
        object->setOptions("kind/three");
        object->setArea(lyr::Rect2D(600, 100, 640, 156));
        nodes->add(object);
    }
    // Begins after the objects are built, so only messages from placing the cards are compared.
    gametesting::LogCapture log;
    cards->init(database.get(), settings, nullptr);
    std::vector<std::string> warnings;
    for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
        warnings.push_back(line.text);
    }
    std::vector<std::string> expected;
    unsigned int total = 6;  // the fixture's six sprite cards
    layer = 20;
    for (const Case& c : cases) {
        const std::string name = "card_life_" + std::to_string(layer++);
        SCOPED_TRACE(name);
        ASSERT_NE(cards->cardByName(name.c_str()), nullptr);
        EXPECT_EQ(cards->cardByName(name.c_str())->maxLife(), c.kept);
        total += c.kept;
        // A refused value has to leave a warning; an accepted one must not.
        if (c.kept != c.life) {
            // The bound is written out as 30 in the text, so changing MaxCardLife means changing
            // this line too.
            expected.push_back("Level 2-1, card " + name + ": a life of " + std::to_string(c.life) +
                               " is outside 1 to 30: refused");
        }
    }
    // Compares the whole list: one warning per refused card, in layer order, and no others.
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), total);
    tree->root()->removeResource("card", true);
}

TEST_F(CardsTest, ContinuedLevelsAndSavedTables)
{
    // Two objects of one name: both placed, the later looked up and saved.
    addSprite(nodes, "card_2", main, 7, "cards/red", cardArea(7));
    cards->init(database.get(), settings, nullptr);
    ASSERT_EQ(cards->cards().size(), 7u);
    Card* later = cards->cardByName("card_2");
    // Layer 7 lies above all the others, so the second card_2 is last in the list, and the look-up
    // by name has to give this one.
    EXPECT_EQ(later, cards->cards().back());
    clock.advance(500);
    cards->cardByName("card_1")->takeDamage(1);  // dying: not saved
    game::ProgressStatus status;
    // An entry left from before, to show that saving replaces the table and does not add to it.
    status.m_cards.insert("stale", game::CardState{1, 1});
    cards->save(status);
    // Seven cards share six names, and the dying card_1 is left out, so five entries remain.
    EXPECT_EQ(status.m_cards.size(), 5u);
    EXPECT_FALSE(status.m_cards.contains("card_1"));
    EXPECT_FALSE(status.m_cards.contains("stale"));
    // No frame was run after the clock moved, so the time must be worked out when saving.
    EXPECT_DOUBLE_EQ(status.m_cards["card_2"].time, 500.0);

    // A continued level places the saved cards only, with their damage and float time.
    game::ProgressStatus saved;
    saved.m_cards.insert("card_5", game::CardState{1500, 0});
    saved.m_cards.insert("card_3", game::CardState{250, 0});
    // Saved, but with no object in the level: it has to be passed over.
    saved.m_cards.insert("card_gone", game::CardState{10, 0});
    cards->init(database.get(), settings, &saved);
    // The order comes from the layers, 4 before 6, and not from the order of the saved entries.
    EXPECT_EQ(names(), (std::vector<std::string>{"card_3", "card_5"}));
    EXPECT_DOUBLE_EQ(cards->cardByName("card_3")->time(), 250.0);
    EXPECT_DOUBLE_EQ(cards->cardByName("card_5")->time(), 1500.0);
    EXPECT_EQ(scene->objectCount(), 2u);
    // An empty status differs from a null one: null means a fresh level with all cards, while
    // empty means that none are left.
    game::ProgressStatus none;
    cards->init(database.get(), settings, &none);
    EXPECT_TRUE(cards->cards().empty());
}

TEST_F(CardsTest, PlacingAgainReusesTheCardsAndDestroysTheSurplus)
{
    cards->init(database.get(), settings, nullptr);
    // Copies the pointers, because the list itself is rebuilt when the cards are placed again.
    const std::vector<Card*> first(cards->cards().begin(), cards->cards().end());
    // Leaves card_4 dying, so reuse also has to bring a card back to life.
    cards->cardByName("card_4")->takeDamage(1);
    nodes->remove(database->objectByName("card_6"));
    nodes->remove(database->objectByName("card_5"));
    cards->init(database.get(), settings, nullptr);
    ASSERT_EQ(cards->cards().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Cards are reused by place in the list and not by name: the third object was card_6 and
        // now serves as card_3.
        EXPECT_EQ(cards->cards()[i], first[i]);
        EXPECT_FALSE(cards->cards()[i]->isDead());
    }
    // Old sprites and bodies must be gone from the scene and the world, or the counts would be
    // higher than 4.
    EXPECT_EQ(scene->objectCount(), 4u);
    EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 4u);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 4u);

    // Without the main scene or the node table, no card is placed and the old ones are dead.
    database->objectByName("main")->setObjectName("elsewhere");
    cards->init(database.get(), settings, nullptr);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 0u);
    // Without a database the result is the same as without the main scene: no live card and no
    // failure.
    cards->init(nullptr, settings, nullptr);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 0u);
}

// The faces of a level's cards live in the level's tree, whose resources record no links; a new level unloads it
// and loads a fresh one before the cards are placed again, so placing them again must let go of the old faces
// without touching them (ASan checks).
TEST_F(CardsTest, PlacingAgainAfterTheFacesTreeWentLetsGoOfTheOldFaces)
{
    lyr::resource::Tree* root = game->renderer()->tree("");
    // Every call builds a new tree with the same resource names but new objects, as loading
    // another level does, and returns the reference that decides how long the tree lives.
    auto loadLevelTree = [&] {
        lyr::Ref<lyr::resource::Tree> level = lyr::makeRef<lyr::resource::Tree>(game->renderer());
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        level->root()->addResource("textures/level_cards", texture, true);
        auto* face = new lyr::Sprite2D::Options();
        face->Texture = "textures/level_cards";
        face->TextureRectangle = lyr::Rect2D(0, 0, 40, 56);
        face->Rectangle = lyr::Rect2D(0, 0, 40, 56);
        level->root()->addResource("level/red", face, true);
        // Hanging it below the default tree lets the usual look-up reach "level/red".
        root->addSubtree(level.get());
        return level;
    };
    // Points "cards/red", the look of card_1 and card_4, at a face that exists only in the level's
    // tree.
    options->setCardProperties({{"level/red"}}, {"cards/red"});
    // A scene that draws with the game's renderer, as the main scene does: the sprites keep the face textures.
    lyr::Ref<lyr::Scene> drawn = lyr::makeRef<lyr::Scene>();
    drawn->setRenderer(game->renderer());
    game::cards::CardSettings own = settings;
    own.scene(drawn.get());
    lyr::Ref<lyr::resource::Tree> level = loadLevelTree();
    cards->init(database.get(), own, nullptr);
    EXPECT_EQ(cards->cardByName("card_1")->sprite()->texture(), level->get<lyr::Texture>("textures/level_cards"));
    // The tree is detached first and its reference dropped next, while the cards still stand with
    // sprites made from its face. The second placing then works on cards whose old face no longer
    // exists.
    root->removeSubtree(level.get());
    level = nullptr;

    level = loadLevelTree();
    cards->init(database.get(), own, nullptr);
    ASSERT_EQ(cards->cards().size(), 6u);
    EXPECT_FALSE(cards->cardByName("card_1")->isDead());
    // The sprite must have taken the texture of the new tree, although the name is unchanged.
    EXPECT_EQ(cards->cardByName("card_1")->sprite()->texture(), level->get<lyr::Texture>("textures/level_cards"));
}

TEST_F(CardsTest, TargetQueries)
{
    cards->init(database.get(), settings, nullptr);
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(330, 0)), centre(3));
    // Halfway between card_2 and card_3: card_2 comes first in the list.
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(270, 428)), centre(2));
    // Asking for 0 cards gives none, even though live ones exist.
    EXPECT_TRUE(cards->getFarthestCardsFromPoint(Point2D(0, 428), 0).empty());
    for (const char* name : {"card_1", "card_2", "card_3", "card_4"}) {
        // These four are only dying, but they stop being targets at once.
        cards->cardByName(name)->takeDamage(1);
    }
    // Two live cards, card_6 before card_5 in the list and card_5 the farther from the right: more asked for than
    // live gives both in list order; as many or fewer, the farthest first.
    struct Farthest
    {
        unsigned int n;
        lyr::Vector<lyr::String> names;
    };
    // From x = 1000, card_5 at 520 is 480 away and card_6 at 620 only 380.
    const Farthest farthest[] = {
        {3, {"card_6", "card_5"}},
        {2, {"card_5", "card_6"}},
        {1, {"card_5"}},
    };
    for (const Farthest& f : farthest) {
        SCOPED_TRACE(f.n);
        EXPECT_EQ(cards->getFarthestCardsFromPoint(Point2D(1000, 428), f.n), f.names);
    }
    // card_1 to card_4 are nearer to the origin but no longer alive, so they are skipped.
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(0, 0)), centre(5));

    // Random targets: each live card once, then repeats, by the pick rule on the manager's generator.
    cards->seed(77);
    // A second generator with the same seed makes the same draws, so the test can predict each
    // choice. It has to draw as often as the manager, and in the same order.
    std::mt19937 expected(77);
    const lyr::Vector<Point2D> targets = cards->getRandomCardsAsTarget(5, game.get());
    lyr::Vector<Point2D> pool{centre(6), centre(5)};  // list order: card_6 (layer 3) before card_5 (layer 6)
    const lyr::Vector<Point2D> all = pool;
    ASSERT_EQ(targets.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // Once both cards have been taken from the pool, the other three targets are drawn from
        // the full list and may repeat.
        if (pool.empty()) {
            EXPECT_EQ(targets[i], all[game::pickUniform(expected, 2)]) << i;
        } else {
            const uint32_t k = game::pickUniform(expected, static_cast<uint32_t>(pool.size()));
            EXPECT_EQ(targets[i], pool[k]) << i;
            // Removing the chosen card keeps it from being drawn again before the other has had
            // its turn.
            pool.erase(pool.begin() + k);
        }
    }
    EXPECT_NE(targets[0], targets[1]);

    cards->cardByName("card_5")->takeDamage(1);
    cards->cardByName("card_6")->takeDamage(1);
    // With no live card left, the asked point itself comes back.
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(7, 8)), Point2D(7, 8));
    EXPECT_TRUE(cards->getFarthestCardsFromPoint(Point2D(0, 0), 3).empty());
    // Random targets fall back to the middle of the 800 × 600 window, still as many as were asked
    // for.
    EXPECT_EQ(cards->getRandomCardsAsTarget(2, game.get()), (lyr::Vector<Point2D>{{400, 300}, {400, 300}}));
}

TEST_F(CardsTest, TheFarthestOfFiveComeFarthestFirst)
{
    cards->init(database.get(), settings, nullptr);
    // Leaves five cards whose list order is 2, 4, 3, 1, 5. The farthest from the left are 5, 4 and
    // 3, so a result in list order would fail.
    cards->cardByName("card_6")->takeDamage(1);
    EXPECT_EQ(cards->getFarthestCardsFromPoint(Point2D(0, 428), 3),
              (lyr::Vector<lyr::String>{"card_5", "card_4", "card_3"}));
}

TEST_F(CardsTest, AHitSoundWaitsForItsInterval)
{
    // Before any sound is set, a hit plays nothing.
    cards->tryPlayCardHitSound();
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    cards->setCardHitSounds({"sounds/card_hit"}, {100});
    struct Step
    {
        double advance;
        size_t played;
    };
    // The interval runs from the last time the sound played. The first plays at once, 50 and 99 ms
    // are too early, and exactly 100 ms is enough. The next try comes 10 ms after that, and the
    // last one after 110.
    const Step steps[] = {{0, 1}, {50, 1}, {49, 1}, {1, 2}, {10, 2}, {100, 3}};
    for (const Step& s : steps) {
        clock.advance(s.advance);
        cards->tryPlayCardHitSound();
        EXPECT_EQ(gameplayCalls().sounds.size(), s.played) << s.advance;
    }

    // Fewer intervals than names: the rest wait 0 ms, with one warning.
    cards->setCardHitSounds({"a", "b", "c"}, {100});
    ASSERT_EQ(cards->cardHitSounds().size(), 3u);
    EXPECT_DOUBLE_EQ(cards->cardHitSounds()[0].minimumInterval, 100.0);
    EXPECT_DOUBLE_EQ(cards->cardHitSounds()[2].minimumInterval, 0.0);
    gameplayCalls().sounds.clear();
    // The clock stands still, so each of the three calls has to find a sound that has not just
    // played.
    for (int i = 0; i < 3; ++i) {
        cards->tryPlayCardHitSound();
    }
    std::vector<std::string> played = gameplayCalls().sounds;
    // The test does not fix the order in which the sounds are picked, so the names are sorted
    // before comparing.
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(CardsTest, TheStagedLevelsPlaceEachOfTheirCardsWithItsLife)
{
    // The classes have to be known before a level file is loaded, since its objects are built by
    // class.
    lyr::registerSceneGraphClasses();
    lyr::db::custom::registerCustomClasses();
    lyr::resource::Tree* tree = renderer->tree("");
    ASSERT_NO_FATAL_FAILURE(addCardSchema());

    struct Case
    {
        const char* level;
        size_t cards;
        unsigned int totalLife;
    };
    // The second and third levels have more life than cards, so some of their cards must bring a
    // life above the default.
    const Case cases[] = {{"1-1", 12, 12}, {"1-2", 18, 24}, {"2-1", 10, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        lyr::Ref<lyr::db::Database> level(new lyr::db::Database());
        const std::string levelFile =
            std::string(lyrtest::paths::zeltRuntimeFolder) + "/levels/" + c.level + ".json";
        ASSERT_TRUE(level->load(gametesting::readFile(levelFile)));
        std::vector<std::string> expected;
        if (lyr::db::Table* table = level->table("scenenodes")) {
            for (lyr::db::Object* object : table->objectList()) {
                const lyr::String& name = object->objectName();
                if (name.startsWith("card_", 5)) {
                    expected.push_back(name);
                }
            }
        }
        // Checks the count against the table first. Otherwise a level read without its cards would
        // pass, with two empty lists being equal.
        ASSERT_EQ(expected.size(), c.cards);
        cards->init(level.get(), settings, nullptr);
        std::vector<std::string> placed = names();
        // The file's order and the layer order differ, and only the set of names matters here.
        std::sort(placed.begin(), placed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(placed, expected);
        // A card whose look does not resolve would still be listed by name but add no life, so the
        // total catches what the names miss.
        EXPECT_EQ(cards->getActiveCardsTotalLife(), c.totalLife);
    }
    tree->root()->removeResource("card", true);
}

// Stands in for the real drawing: it keeps the rectangles in the test's vector and checks the
// colour of each. The vector is only borrowed, so it has to outlive the drawing calls.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    explicit RecordingPrimitives(std::vector<lyr::Rect2D>* rects) : m_rects(rects) {}
    void rectangle(lyr::SceneBase*, const lyr::Rect2D& rect, const lyr::AColor& color, lyr::ShaderFunction*) override
    {
        EXPECT_EQ(color, lyr::AColor(0, 255, 0, 0));
        m_rects->push_back(rect);
    }

private:
    std::vector<lyr::Rect2D>* m_rects;
};

TEST_F(CardsTest, DebugShapesOfEveryCardNotDeadInARenderedScene)
{
    std::vector<lyr::Rect2D> rects;
    renderer->setPrimitiveRenderer(new RecordingPrimitives(&rects));
    cards->init(database.get(), settings, nullptr);
    // The scene is not in the renderer yet, so this call has to draw nothing although six cards
    // are live.
    cards->renderDebugShapes();
    EXPECT_TRUE(rects.empty()) << "a scene outside the renderer draws nothing";

    renderer->add(scene.get());
    cards->cardByName("card_1")->takeDamage(1);  // dying: still drawn
    cards->cardByName("card_2")->markAsDead();
    cards->renderDebugShapes();
    // Six cards less the dead card_2.
    ASSERT_EQ(rects.size(), 5u);
    // card_2 would be first in the list; with it dead, card_4 on the next layer leads, in column 3
    // from x 400 to 440.
    EXPECT_EQ(rects[0], lyr::Rect2D(400, 400, 440, 456)) << "card_4's body";
    cards->reset();
    renderer->clear();
}

} // namespace
