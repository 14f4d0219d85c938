// The cards stand-in on a Game without a window: a level database built in the test, the engine's physics.
#include "../actortesting.h"
#include "../gametesting.h"
#include "tests/support/buildpaths.h"

#include "game/cards/card.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/progressstatus.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

using game::cards::Card;
using game::cards::Cards;
using gametesting::gameplayCalls;
using lyr::Point2D;

lyr::Sprite2D* addSprite(lyr::db::Table* table, const lyr::String& name, lyr::Scene* scene, unsigned int layer,
                         const lyr::String& options, const lyr::Rect2D& area)
{
    auto* sprite = new lyr::Sprite2D();
    sprite->setObjectName(name);
    sprite->setCachedSceneId(scene->minorId());
    sprite->setCachedLayer(layer);
    sprite->set(options);
    sprite->setArea(area);
    table->add(sprite);
    return sprite;
}

lyr::Rect2D cardArea(int column)
{
    return lyr::Rect2D(100.0 + 100 * column, 400, 140.0 + 100 * column, 456);
}

class CardsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        cards = process->cards();
        database.reset(new lyr::db::Database());
        auto* scenes = new lyr::db::Table();
        auto* nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        auto* other = new lyr::Scene();
        other->setObjectName("other");
        scenes->add(other);
        auto* main = new lyr::Scene();
        main->setObjectName("main");
        scenes->add(main);
        // Six cards of the main scene, entered out of layer order, two in another scene, and objects that are
        // not cards.
        const char* colours[] = {"cards/red", "cards/blue", "cards/gold"};
        const unsigned int layers[] = {5, 1, 4, 2, 6, 3};
        for (int i = 0; i < 6; ++i) {
            addSprite(nodes, "card_" + lyr::String::number(i + 1), main, layers[i], colours[i % 3], cardArea(i));
        }
        addSprite(nodes, "card_elsewhere_1", other, 0, "cards/red", cardArea(0));
        addSprite(nodes, "card_elsewhere_2", other, 7, "cards/red", cardArea(1));
        addSprite(nodes, "pad_1", main, 0, "cards/red", cardArea(2));
        auto* way = new lyr::Way();
        way->setObjectName("card_way");
        nodes->add(way);

        scene.reset(new lyr::Scene());
        world.reset(new lyr::p2d::World());
        world->addGroup("cards");
        settings.game(game.get()).scene(scene.get()).world(world.get());
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const Card* card : cards->cards()) {
            found.push_back(card->name());
        }
        return found;
    }

    Cards* cards = nullptr;
    lyr::Ref<lyr::db::Database> database;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::p2d::World> world;
    game::cards::CardSettings settings;
};

TEST_F(CardsTest, PlacesOneCardPerCardSpriteOfTheMainSceneInLayerOrder)
{
    cards->init(database.get(), settings, nullptr);
    // Layers 1 to 6 hold cards 2, 4, 6, 3, 1 and 5.
    EXPECT_EQ(names(), (std::vector<std::string>{"card_2", "card_4", "card_6", "card_3", "card_1", "card_5"}));
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 6u);
    EXPECT_EQ(scene->objectCount(), 6u);
    EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 6u);
    for (const Card* card : cards->cards()) {
        SCOPED_TRACE(card->name());
        lyr::Sprite2D* source = dynamic_cast<lyr::Sprite2D*>(database->objectByName(card->name()));
        ASSERT_NE(source, nullptr);
        // A sprite of its own, with the stored look and area, in the level's scene.
        EXPECT_NE(card->sprite(), source);
        EXPECT_EQ(card->sprite()->optionsName(), source->optionsName());
        EXPECT_EQ(card->sprite()->area(), source->area());
        EXPECT_GE(scene->findLayer(card->sprite()), 0);
        EXPECT_EQ(card->center(), source->middle());
        // A rectangle body of infinite weight over the sprite, in "cards".
        lyr::p2d::Body* body = card->body();
        EXPECT_TRUE(world->isInGroup("cards", body));
        EXPECT_TRUE(body->weight().isInfinite());
        const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(body->currentShape());
        ASSERT_NE(shape, nullptr);
        EXPECT_DOUBLE_EQ(shape->rect().width(), 40.0);
        EXPECT_DOUBLE_EQ(shape->rect().height(), 56.0);
        EXPECT_EQ(body->position(), source->middle());
        EXPECT_EQ(card->lives(), 1u);
        EXPECT_EQ(cards->cardByName(card->name()), card);
        EXPECT_EQ(cards->cardByBody(body), card);
    }
    EXPECT_EQ(cards->cardByName("card_elsewhere_1"), nullptr);
    EXPECT_EQ(cards->cardByName("pad_1"), nullptr);
    EXPECT_EQ(cards->cardByBody(nullptr), nullptr);
}

TEST_F(CardsTest, AHitKillsACardOnce)
{
    cards->setCardHitSounds({"sounds/card_hit", "sounds/other"}, {100, 200});
    cards->init(database.get(), settings, nullptr);
    Card* card = cards->cardByName("card_3");
    ASSERT_NE(card, nullptr);
    std::vector<Card*> died;
    card->setOnDeathCallback([&](Card* dying) {
        died.push_back(dying);
        // Replacing itself while it runs.
        dying->setOnDeathCallback(nullptr);
    });

    card->takeDamage(1);
    EXPECT_TRUE(card->isDead());
    EXPECT_FALSE(card->sprite()->visible());
    EXPECT_FALSE(world->isBodyInWorld(card->body()));
    EXPECT_EQ(died, std::vector<Card*>{card});
    EXPECT_EQ(gameplayCalls().decrement_enemy_life, (std::vector<std::pair<unsigned int, bool>>{{1, true}}));
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/card_hit"});
    EXPECT_EQ(card->lives(), 0u);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 5u);

    card->takeDamage(1);
    card->takeDamage(3);
    EXPECT_EQ(died.size(), 1u);
    EXPECT_EQ(gameplayCalls().decrement_enemy_life.size(), 1u);
    EXPECT_EQ(gameplayCalls().sounds.size(), 1u);
}

TEST_F(CardsTest, AHitDuringAWorldStepTakesTheBodyOutWhenTheStepEnds)
{
    cards->init(database.get(), settings, nullptr);
    Card* card = cards->cardByName("card_1");
    lyr::Ref<lyr::p2d::Body> ball(new lyr::p2d::Body());
    ball->setShape(new lyr::p2d::Circle(Point2D(0, 0), 12));
    ball->setCurrentPosition(card->center() - Point2D(0, 40));
    ball->setCurrentTangentialVelocity(Point2D(0, 600));
    world->addBodyToGroup("ball", ball.get());
    int hits = 0;
    bool inWorldDuringStep = false;
    world->addHandler("ball", "cards", [&](const lyr::p2d::BasicCollisionEvent& event) {
        if (Card* hit = cards->cardByBody(event.m_object_2)) {
            ++hits;
            hit->takeDamage(1);
            inWorldDuringStep = world->isBodyInWorld(event.m_object_2);
        }
    });
    for (int i = 0; i < 10; ++i) {
        world->step(1.0 / 60.0);
    }
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(inWorldDuringStep);
    EXPECT_TRUE(card->isDead());
    EXPECT_FALSE(world->isBodyInWorld(card->body()));
    EXPECT_EQ(gameplayCalls().decrement_enemy_life.size(), 1u);
}

TEST_F(CardsTest, AContinuedLevelPlacesOnlyTheSavedCards)
{
    game::ProgressStatus status;
    status.m_cards.insert("card_5", game::CardState{1500, 0});
    status.m_cards.insert("card_2", game::CardState{250, 0});
    status.m_cards.insert("card_gone", game::CardState{10, 0});
    cards->init(database.get(), settings, &status);
    EXPECT_EQ(names(), (std::vector<std::string>{"card_2", "card_5"}));
    EXPECT_DOUBLE_EQ(cards->cardByName("card_2")->time(), 250.0);
    EXPECT_DOUBLE_EQ(cards->cardByName("card_5")->time(), 1500.0);
    EXPECT_EQ(scene->objectCount(), 2u);
    EXPECT_EQ(cards->getActiveCardsTotalLife(), 2u);

    // An empty saved table places none.
    game::ProgressStatus empty;
    cards->init(database.get(), settings, &empty);
    EXPECT_TRUE(cards->cards().empty());
}

TEST_F(CardsTest, TheSavedTableHoldsTheLiveCardsWithTheirIdleTime)
{
    cards->init(database.get(), settings, nullptr);
    clock.advance(500);
    cards->cardByName("card_1")->takeDamage(1);
    cards->pause();
    EXPECT_TRUE(cards->isPaused());
    clock.advance(10000);
    cards->resume();
    clock.advance(100);
    cards->process();

    game::ProgressStatus status;
    status.m_cards.insert("stale", game::CardState{1, 1});
    cards->save(status);
    ASSERT_EQ(status.m_cards.size(), 5u);
    EXPECT_FALSE(status.m_cards.contains("card_1"));
    EXPECT_FALSE(status.m_cards.contains("stale"));
    for (const auto& entry : status.m_cards) {
        SCOPED_TRACE(entry.first);
        EXPECT_DOUBLE_EQ(entry.second.time, 600.0);
        EXPECT_EQ(entry.second.damage_taken, 0u);
    }

    // Saved and continued: the idle time goes on from there.
    cards->init(database.get(), settings, &status);
    clock.advance(50);
    EXPECT_DOUBLE_EQ(cards->cardByName("card_2")->time(), 650.0);
    EXPECT_EQ(cards->cardByName("card_1"), nullptr);
}

TEST_F(CardsTest, PlacingAgainReplacesTheCards)
{
    cards->init(database.get(), settings, nullptr);
    lyr::Ref<lyr::p2d::Body> old(cards->cardByName("card_1")->body());
    cards->init(database.get(), settings, nullptr);
    EXPECT_EQ(cards->cards().size(), 6u);
    EXPECT_EQ(scene->objectCount(), 6u);
    EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 6u);
    EXPECT_FALSE(world->isBodyInWorld(old.get()));
    EXPECT_EQ(cards->cardByBody(old.get()), nullptr);

    // The next level's scene and world are new: the old ones may be gone by then.
    scene = nullptr;
    world = nullptr;
    lyr::Ref<lyr::Scene> next(new lyr::Scene());
    settings.scene(next.get()).world(nullptr);
    cards->init(database.get(), settings, nullptr);
    EXPECT_EQ(next->objectCount(), 6u);
}

TEST_F(CardsTest, ALevelWithoutTheMainSceneOrItsNodesHasNoCards)
{
    struct Case
    {
        const char* name;
        void (*change)(lyr::db::Database*);
    };
    const Case cases[] = {
        {"no database", nullptr},
        {"no scene named main",
         [](lyr::db::Database* d) { d->objectByName("main")->setObjectName("elsewhere"); }},
        {"no table scenenodes", [](lyr::db::Database* d) { d->removeTable("scenenodes"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cards->init(database.get(), settings, nullptr);
        if (c.change) {
            c.change(database.get());
        }
        cards->init(c.change ? database.get() : nullptr, settings, nullptr);
        EXPECT_TRUE(cards->cards().empty());
        EXPECT_EQ(cards->getActiveCardsTotalLife(), 0u);
        EXPECT_EQ(scene->objectCount(), 0u);
    }
}

TEST_F(CardsTest, TargetQueries)
{
    cards->init(database.get(), settings, nullptr);
    // Centres: card_n at (120 + 100 (n - 1), 428).
    const auto centre = [](int n) { return Point2D(120.0 + 100 * (n - 1), 428); };
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(330, 0)), centre(3));
    // Halfway between card_2 and card_3: the earlier in the list (card_2 is first) wins.
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(270, 428)), centre(2));

    EXPECT_TRUE(cards->getFarthestCardsFromPoint(Point2D(0, 428), 0).empty());
    EXPECT_EQ(cards->getFarthestCardsFromPoint(Point2D(0, 428), 2), (lyr::Vector<lyr::String>{"card_6", "card_5"}));

    std::vector<Point2D> first = cards->getRandomCardsAsTarget(6, game.get());
    std::sort(first.begin(), first.end(), [](const Point2D& a, const Point2D& b) { return a.x() < b.x(); });
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(first[n - 1], centre(n)) << "every card once before any repeats";
    }
    const lyr::Vector<Point2D> more = cards->getRandomCardsAsTarget(9, game.get());
    EXPECT_EQ(more.size(), 9u);

    for (const char* name : {"card_1", "card_2", "card_3", "card_4"}) {
        cards->cardByName(name)->takeDamage(1);
    }
    // The dead are no targets.
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(0, 0)), centre(5));
    EXPECT_EQ(cards->getFarthestCardsFromPoint(Point2D(0, 428), 3), (lyr::Vector<lyr::String>{"card_6", "card_5"}));
    for (const Point2D& target : cards->getRandomCardsAsTarget(4, game.get())) {
        EXPECT_TRUE(target == centre(5) || target == centre(6));
    }
    cards->cardByName("card_5")->takeDamage(1);
    cards->cardByName("card_6")->takeDamage(1);
    EXPECT_EQ(cards->getNearestCardCenterToPoint(Point2D(7, 8)), Point2D(7, 8));
    EXPECT_TRUE(cards->getFarthestCardsFromPoint(Point2D(0, 0), 3).empty());
    EXPECT_EQ(cards->getRandomCardsAsTarget(2, game.get()), (lyr::Vector<Point2D>{{400, 300}, {400, 300}}));
}

TEST_F(CardsTest, HitSoundsAreKeptAndTheOptionsHaveTheRenderer)
{
    cards->tryPlayCardHitSound();
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    cards->setCardHitSounds({"sounds/card_hit"}, {100});
    EXPECT_EQ(cards->cardHitSoundIntervals(), lyr::Vector<double>{100});
    cards->tryPlayCardHitSound();
    cards->tryPlayCardHitSound();
    EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/card_hit", "sounds/card_hit"}));

    EXPECT_EQ(process->cardGlobalOptions()->renderer(), renderer);
}

TEST_F(CardsTest, TheGamesFirstLevelPlacesEachOfItsCards)
{
    lyr::registerSceneGraphClasses();
    lyr::Ref<lyr::db::Database> level(new lyr::db::Database());
    const std::string levelFile = std::string(lyrtest::paths::zeltRuntimeFolder) + "/levels/1-1.json";
    ASSERT_TRUE(level->load(gametesting::readFile(levelFile)));
    std::vector<lyr::Sprite2D*> stored;
    for (lyr::db::Object* object : level->table("scenenodes")->objectList()) {
        auto* sprite = dynamic_cast<lyr::Sprite2D*>(object);
        if (sprite && sprite->objectName().startsWith("card_", 5)) {
            stored.push_back(sprite);
        }
    }
    ASSERT_FALSE(stored.empty());
    std::stable_sort(stored.begin(), stored.end(),
                     [](const lyr::Sprite2D* a, const lyr::Sprite2D* b) { return a->cachedLayer() < b->cachedLayer(); });

    cards->init(level.get(), settings, nullptr);
    ASSERT_EQ(cards->cards().size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const Card* card = cards->cards()[i];
        SCOPED_TRACE(card->name());
        EXPECT_EQ(card->name(), stored[i]->objectName());
        EXPECT_EQ(card->sprite()->optionsName(), stored[i]->optionsName());
        EXPECT_EQ(card->sprite()->area(), stored[i]->area());
        EXPECT_TRUE(world->isInGroup("cards", card->body()));
    }
    EXPECT_EQ(cards->getActiveCardsTotalLife(), stored.size());
}

/// Records the rectangles drawn.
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

TEST_F(CardsTest, DebugShapesAndResetOfLooks)
{
    std::vector<lyr::Rect2D> rects;
    renderer->setPrimitiveRenderer(new RecordingPrimitives(&rects));
    cards->init(database.get(), settings, nullptr);
    cards->renderDebugShapes();
    EXPECT_TRUE(rects.empty()) << "a scene outside the renderer draws nothing";

    renderer->add(scene.get());
    cards->cardByName("card_1")->takeDamage(1);
    cards->renderDebugShapes();
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0], lyr::Rect2D(200, 400, 240, 456)) << "card_2's body";

    // The looks are let go of and found again by their names.
    cards->reset();
    for (const Card* card : cards->cards()) {
        EXPECT_EQ(card->sprite()->optionsName().substr(0, 6), "cards/");
    }
    renderer->clear();
}

} // namespace
