// Pads on a Game without a window, on a manual clock: kinds registered as the scripts do, a level database built in
// the test, the engine's physics world and animations.
#include "../actortesting.h"
#include "../cardkinds.h"
#include "../gametesting.h"

#include "game/gamehelpers.h"
#include "game/pads/pad.h"
#include "game/pads/pads.h"
#include "game/progressstatus.h"

#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using game::pads::Pad;
using game::pads::Pads;
using gametesting::gameplayCalls;
using lyr::Point2D;

// Runs the pads of a level from registration to removal. The fixture gives the scripts' tuning,
// registers kinds by frame name and builds an empty level; a test then fills the node table and
// places it, which gives a pad its sprite in the scene, its body in the world's pad group and the
// animation of its current stage. Time comes from a manual clock, so shakes, cool-downs and stages
// are checked at chosen moments. Hits go straight to a pad, and later processing carries on what
// they started. The pads must let go of the scene and the world before the fixture frees them.
constexpr double pi = 3.14159265358979323846;

// Stores the scene id and the layer on the sprite itself, because placing selects and sorts the
// records by them before the sprite is in any scene. The options name doubles as the key under
// which a pad looks up its kind. The area is spread around the middle: (400, 300) with 40 x 40
// gives (380, 280)-(420, 320).
lyr::Sprite2D* addSprite(lyr::db::Table* table, const lyr::String& name, lyr::Scene* scene, unsigned int layer,
                         const lyr::String& options, const Point2D& middle, double w, double h)
{
    auto* sprite = new lyr::Sprite2D();
    sprite->setObjectName(name);
    sprite->setCachedSceneId(scene->majorId());
    sprite->setCachedLayer(layer);
    sprite->set(options);
    sprite->setArea(lyr::Rect2D(middle.x() - w / 2, middle.y() - h / 2, middle.x() + w / 2, middle.y() + h / 2));
    table->add(sprite);
    return sprite;
}

class PadsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        saved_default = ScreenResolution::defaultResolution();
        saved_actual = ScreenResolution::actualResolution();
        // With both resolutions equal the scale is 1, so pads stand where the database puts them.
        // A test that wants scaling changes only the actual resolution.
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        pads = process->pads();
        // The frames have to exist before the kinds below name them, since a round kind whose
        // first frame does not resolve is refused.
        for (const char* frame : {"bar_1", "bar_2", "glass_0", "glass_1", "glass_2", "orb_0", "orb_1", "orb_2"}) {
            gametesting::addCardFace(renderer, frame, 96, 16);
        }
        for (const char* frame : {"bumper", "idle_1", "idle_2", "plain"}) {
            gametesting::addCardFace(renderer, frame, 40, 40);
        }
        // The tuning must be set before pads->init(), which reads it; later changes count only
        // after another init(). The typeof test holds both for a game that was never declared and
        // for one set to undefined.
        script("if (typeof game === 'undefined') { game = {}; }"
               "game.GameplayProcess = {padRestitutionCoefficient: 1, padAmplitude: 6, padVibrationTime: 240,"
               "  padVibrationCount: 2, padCenterOffset: {x: 1, y: -2}, padRadius: 16};"
               "game.GameplayProcess.padIdleAnimation = new lyr.animations.OptionList();"
               "game.GameplayProcess.padIdleAnimation.setList(['idle_1', 'idle_2']);"
               "game.GameplayProcess.padIdleAnimation.setTime(600);"
               "game.GameplayProcess.padIdleAnimation.setLooped(true);");
        pads->init();
        pads->addSettingsForRectangularPads({"bar_1", "bar_2"}, 500, lyr::Rect2D(8, 0, 96, 12));
        // Life 2 goes with three stages because the damage taken picks the stage: 0 shows glass_0,
        // 1 shows glass_1, and 2 shows glass_2 while the pad dies. Each stage has its own time,
        // here 360 ms for the last.
        pads->addSettingsForDestructibleRectanglePads({{"glass_0"}, {"glass_1"}, {"glass_2"}}, {500, 500, 360},
                                                      lyr::Rect2D(0, 0, 80, 16), false, 2);
        pads->addSettingsForDestructibleRadialPads({{"bumper"}}, {300}, Point2D(2, -3), 20, true, 1);
        pads->addSettingsForDestructibleRadialPads({{"orb_0"}, {"orb_1"}, {"orb_2"}}, {100, 100, 100},
                                                   Point2D(0, 0), 10, false, 2);
        pads->setDamageCooldown(300);

        database.reset(new lyr::db::Database());
        auto* scenes = new lyr::db::Table();
        nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        // A second scene in the same database lets a test show that sprites of another scene are
        // left alone.
        other = new lyr::Scene();
        other->setObjectName("other");
        scenes->add(other);
        main = new lyr::Scene();
        main->setObjectName("main");
        scenes->add(main);

        scene.reset(new lyr::Scene());
        scene->setRenderer(renderer);
        world.reset(new lyr::p2d::World());
        // The group is made before any level is placed, as the bodies of placed pads are counted
        // and looked up in it.
        world->addGroup("pad");
    }
    void TearDown() override
    {
        // The pads leave the test's scene, animations and world before these go.
        pads->init(nullptr, nullptr, nullptr, nullptr);
        world.reset();
        scene.reset();
        database.reset();
        // The resolutions are static and outlive the fixture, so the saved values go back before
        // the next test reads them.
        ScreenResolution::setDefaultResolution(saved_default.first, saved_default.second);
        ScreenResolution::setActualResolution(saved_actual.first, saved_actual.second);
        ActorTest::TearDown();
    }

    /// A level of one pad of that options name at (400, 300), placed; the pad.
    Pad* placeOne(const lyr::String& options, double w = 40, double h = 40)
    {
        addSprite(nodes, "pad_1", main, 0, options, Point2D(400, 300), w, h);
        pads->init(database.get(), scene.get(), world.get(), nullptr);
        // Null means that nothing was placed; callers assert on it before they use the pad.
        return pads->activePads().empty() ? nullptr : pads->activePads()[0];
    }
    Pad* byName(const lyr::String& name) const
    {
        // Searches the active pads only, so a pad that was not placed, or is already gone, gives
        // null.
        for (Pad* pad : pads->activePads()) {
            if (pad->name() == name) {
                return pad;
            }
        }
        return nullptr;
    }
    void advance(double ms)
    {
        // Moves in steps of 10 ms so that animations and pads see intermediate times as in a
        // running game. The clock goes first, so the frame and the pads work with the same new
        // time. A span that is no multiple of 10 is rounded up: 25 makes three steps.
        for (double t = 0; t < ms; t += 10) {
            clock.advance(10);
            frame();
            pads->process();
        }
    }
    bool inScene(const Pad* pad) const { return scene->findLayer(pad->sprite()) >= 0; }

    lyr::Pair<double, double> saved_default;
    lyr::Pair<double, double> saved_actual;
    Pads* pads = nullptr;
    std::unique_ptr<lyr::db::Database> database;
    lyr::db::Table* nodes = nullptr;
    lyr::Scene* main = nullptr;
    lyr::Scene* other = nullptr;
    lyr::Ref<lyr::Scene> scene;
    std::unique_ptr<lyr::p2d::World> world;
};

TEST_F(PadsTest, RegistersKindsAsTheScriptsGiveThem)
{
    gametesting::LogCapture log;
    struct Case
    {
        const char* name;
        std::function<void()> act;
        size_t rectangular;  // kinds owned afterwards
        size_t radial;
        std::function<bool()> holds;
    };
    // The counts are taken after the fixture's own registrations, so the cases state only what
    // they add. The cases share one set of tables and run in order; the one that changes them
    // stands last.
    const size_t r0 = pads->rectangularKinds().size();
    const size_t c0 = pads->radialKinds().size();
    const Case cases[] = {
        {"an empty name list registers nothing",
         [&] { pads->addSettingsForRectangularPads({}, 100, lyr::Rect2D(0, 0, 1, 1)); }, r0, c0,
         [&] { return pads->settingsForRectangularPads("") == nullptr; }},
        {"an empty stage list registers nothing",
         [&] {
             pads->addSettingsForDestructibleRectanglePads({}, {}, lyr::Rect2D(0, 0, 1, 1), false, 1);
             pads->addSettingsForDestructibleRadialPads({}, {}, Point2D(), 5, false, 1);
         },
         r0, c0, [] { return true; }},
        {"a round kind whose first frame does not resolve is not registered",
         [&] { pads->addSettingsForDestructibleRadialPads({{"missing"}, {"bumper"}}, {1, 2}, Point2D(), 5, true, 1); },
         r0, c0, [&] { return pads->settingsForRadialPads("missing") == nullptr; }},
        {"fewer times than stages registers nothing",
         [&] {
             // The extra name glass_x occurs nowhere else, so looking it up shows whether any part
             // of the refused kind got in. Looking up glass_0 would find the fixture's kind
             // instead.
             pads->addSettingsForDestructibleRectanglePads({{"glass_0", "glass_x"}, {"glass_1"}, {"glass_2"}},
                                                           {10, 20}, lyr::Rect2D(0, 0, 1, 1), false, 2);
         },
         r0, c0, [&] { return pads->settingsForRectangularPads("glass_x") == nullptr; }},
        {"a later kind replaces an earlier one of its name in its own table; the earlier stays owned",
         [&] {
             // The name bumper is already a round kind. Rectangular and round kinds are looked up
             // in separate tables, so both exist afterwards. The earlier bar kind loses bar_2 but
             // still answers to bar_1, which is why it has to stay owned.
             pads->addSettingsForRectangularPads({"bar_2", "bumper"}, 50, lyr::Rect2D(0, 0, 10, 10));
         },
         r0 + 1, c0,
         [&] {
             const auto* later = pads->settingsForRectangularPads("bar_2");
             return later == pads->rectangularKinds().back() && pads->settingsForRectangularPads("bar_1") != later &&
                    pads->settingsForRadialPads("bumper") != nullptr && later->options_name == "bar_2";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(pads->rectangularKinds().size(), c.rectangular);
        EXPECT_EQ(pads->radialKinds().size(), c.radial);
        EXPECT_TRUE(c.holds());
    }
    // Only the mismatch of stages and times warns. Empty lists, a missing first frame and a
    // replaced name pass without a message of this level or above.
    const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("Pad kind glass_0: 3 stages and 2 times"), std::string::npos)
        << warnings[0].text;

    // A kind that can break plays its last stage once; every other stage, and every stage of an invincible kind,
    // loops.
    const auto* glass = pads->settingsForRectangularPads("glass_0");
    ASSERT_NE(glass, nullptr);
    ASSERT_EQ(glass->stages.size(), 3u);
    EXPECT_TRUE(glass->stages[0]->looped());
    EXPECT_TRUE(glass->stages[1]->looped());
    EXPECT_FALSE(glass->stages[2]->looped());
    EXPECT_EQ(glass->stages[2]->time(), 360.0);
    EXPECT_EQ(glass->options_name, "glass_0");
    EXPECT_FALSE(glass->invincible);
    EXPECT_EQ(glass->life, 2u);
    // The bumper's single stage is also its last, yet it loops because the kind is invincible.
    EXPECT_TRUE(pads->settingsForRadialPads("bumper")->stages[0]->looped());
}

TEST_F(PadsTest, TuningIsReadFromTheScriptsAndTheIdleAnimationOnce)
{
    EXPECT_EQ(pads->restitutionCoefficient(), 1.0);
    EXPECT_EQ(pads->vibrationAmplitude(), 6.0);
    EXPECT_EQ(pads->vibrationTime(), 240.0);
    EXPECT_EQ(pads->vibrationCount(), 2.0);
    EXPECT_EQ(pads->defaultCenterOffset(), Point2D(1, -2));
    EXPECT_EQ(pads->defaultRadius(), 16.0);
    lyr::animations::OptionList* idle = pads->idleAnimation();
    ASSERT_NE(idle, nullptr);
    const auto* idleKind = pads->settingsForRadialPads("idle_1");
    ASSERT_NE(idleKind, nullptr);
    // The idle kind shares the very list that idleAnimation() returns, so this compares pointers.
    // Radius and centre offset come from the scripts' defaults, since no registration call
    // supplied them.
    EXPECT_EQ(idleKind->stages, (lyr::Vector<lyr::animations::OptionList*>{idle}));
    EXPECT_EQ(idleKind->radius, 16.0);
    EXPECT_EQ(idleKind->center_offset, Point2D(1, -2));
    EXPECT_TRUE(idleKind->invincible);

    // Missing keys keep their values, but the restitution starts again from 0; the idle animation stays the first.
    script("game.GameplayProcess = {padAmplitude: 3,"
           "  padIdleAnimation: new lyr.animations.OptionList()};");
    const size_t radial = pads->radialKinds().size();
    pads->init();
    EXPECT_EQ(pads->restitutionCoefficient(), 0.0);
    EXPECT_EQ(pads->vibrationAmplitude(), 3.0);
    EXPECT_EQ(pads->vibrationTime(), 240.0);
    EXPECT_EQ(pads->idleAnimation(), idle);
    // Reading the tuning again must not register a second idle kind, even though the scripts now
    // offer a new list.
    EXPECT_EQ(pads->radialKinds().size(), radial);

    // Without the scripts' object: logged once, and nothing but the restitution changes.
    script("game = undefined;");
    gametesting::LogCapture log;
    pads->init();
    EXPECT_EQ(pads->restitutionCoefficient(), 0.0);
    // The amplitude is still the 3 of the previous read and not the fixture's 6: a failed read
    // keeps the latest values.
    EXPECT_EQ(pads->vibrationAmplitude(), 3.0);
    EXPECT_EQ(log.atLeast(lyr::log::CRITICAL).size(), 1u);
}

TEST_F(PadsTest, PlacesThePadSpritesOfTheMainSceneWithTheirBodies)
{
    // Doubles the window against the default 800 x 600. A pad's way point is scaled, while its
    // distance from that point is kept: (110, 108) lies (10, 8) from (100, 100), so it lands at
    // (200 + 10, 200 + 8) = (210, 208).
    ScreenResolution::setActualResolution(1600, 1200);
    // One way point near every pad: only the point is carried to the window.
    auto* way = new lyr::Way();
    way->setObjectName("pivot_points_for_cards");
    for (const Point2D& point : {Point2D(100, 100), Point2D(400, 300), Point2D(600, 100), Point2D(600, 500)}) {
        way->addPoint(point);
    }
    nodes->add(way);
    // The layers 3, 1, 2, 4, 5 differ from the order of entry on purpose, so the expected list of
    // names below can tell sorting by layer from plain table order.
    addSprite(nodes, "pad_bar", main, 3, "bar_1", Point2D(110, 108), 96, 16);
    addSprite(nodes, "pad_glass", main, 1, "glass_0", Point2D(400, 300), 80, 16);
    addSprite(nodes, "pad_bumper", main, 2, "bumper", Point2D(590, 95), 40, 40);
    addSprite(nodes, "pad_plain", main, 4, "plain", Point2D(600, 500), 40, 40);
    addSprite(nodes, "pad_idle", main, 5, "idle_1", Point2D(600, 500), 40, 40);
    // This record and the next must both be skipped although their options name a pad kind: one
    // belongs to the other scene, one has a name that is not a pad's.
    addSprite(nodes, "pad_elsewhere", other, 0, "bar_1", Point2D(10, 10), 96, 16);
    addSprite(nodes, "card_1", main, 0, "bar_1", Point2D(700, 50), 96, 16);
    pads->init(database.get(), scene.get(), world.get(), nullptr);

    std::vector<std::string> names;
    for (const Pad* pad : pads->activePads()) {
        names.push_back(pad->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"pad_glass", "pad_bumper", "pad_bar", "pad_plain", "pad_idle"}));
    EXPECT_EQ(world->amountOfBodiesInGroup("pad"), 5u);

    struct Case
    {
        const char* name;
        Point2D position;  // way point × 2 + offset
        bool rectangular;
        bool hasKind;
        double width;  // the rectangle's, or the circle's radius
        double height;
        Point2D body;
    };
    // A round body sits at the sprite's middle plus the centre offset, which is not scaled with
    // the window: the bumper's (1190, 195) plus (2, -3) gives (1192, 192). The plain pad has no
    // kind and falls back to the default offset (1, -2) and radius 16.
    const Case cases[] = {
        // The bar's body rectangle (8, 0)-(96, 12): 88 × 12, from the sprite area's corner.
        {"pad_bar", Point2D(210, 208), true, true, 88, 12, Point2D(210 - 48 + 8 + 44, 208 - 8 + 0 + 6)},
        {"pad_glass", Point2D(800, 600), true, true, 80, 16, Point2D(800, 600)},
        {"pad_bumper", Point2D(1190, 195), false, true, 20, 0, Point2D(1192, 192)},
        {"pad_plain", Point2D(1200, 1000), false, false, 16, 0, Point2D(1201, 998)},
        {"pad_idle", Point2D(1200, 1000), false, true, 16, 0, Point2D(1201, 998)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pad* pad = byName(c.name);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->position(), c.position);
        EXPECT_EQ(pad->sprite()->middle(), c.position);
        EXPECT_EQ(pad->isRectangular(), c.rectangular);
        EXPECT_EQ(pad->hasKind(), c.hasKind);
        EXPECT_TRUE(inScene(pad));
        EXPECT_NE(pad->sprite()->texture(), nullptr);
        lyr::p2d::Body* body = pad->body();
        EXPECT_EQ(pads->getByBody(body), pad);
        EXPECT_TRUE(world->isInGroup("pad", body));
        EXPECT_TRUE(body->fixed());
        EXPECT_TRUE(body->weight().isInfinite());
        EXPECT_EQ(body->position(), c.body);
        if (c.rectangular) {
            // The cast gives null for a shape of another type, so the assertion checks the kind of
            // shape before its size is read.
            const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(body->currentShape());
            ASSERT_NE(shape, nullptr);
            EXPECT_DOUBLE_EQ(shape->rect().width(), c.width);
            EXPECT_DOUBLE_EQ(shape->rect().height(), c.height);
        } else {
            const auto* shape = dynamic_cast<const lyr::p2d::Circle*>(body->currentShape());
            ASSERT_NE(shape, nullptr);
            EXPECT_DOUBLE_EQ(shape->radius(), c.width);
        }
        ASSERT_NE(pad->currentInstance(), nullptr);
        // With no damage taken a pad shows its first stage; a pad of no kind shows the idle
        // animation, as checked after the loop.
        EXPECT_EQ(pad->currentInstance()->animation(), pad->getAnimationForDamageTaken(0));
        EXPECT_NE(pad->currentInstance()->animation(), nullptr);
    }
    EXPECT_EQ(byName("pad_plain")->getAnimationForDamageTaken(0), pads->idleAnimation());

    // Placing again reuses the pads by index and leaves nothing of the first placement behind.
    const size_t made = pads->allPads().size();
    pads->init(database.get(), scene.get(), world.get(), nullptr);
    EXPECT_EQ(pads->allPads().size(), made);
    EXPECT_EQ(world->amountOfBodiesInGroup("pad"), 5u);
    // Five objects and not ten: the sprites of the first placement have left the scene. Without a
    // database, as in the next call, placing only clears.
    EXPECT_EQ(scene->objectCount(), 5u);
    pads->init(nullptr, scene.get(), world.get(), nullptr);
    EXPECT_TRUE(pads->activePads().empty());
    EXPECT_EQ(world->amountOfBodiesInGroup("pad"), 0u);
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST_F(PadsTest, AContinuedLevelPlacesOnlyTheSavedPadsWithTheirDamageInAnyOrder)
{
    // Two glass pads on one layer, entered in either order; the saved table is keyed by name.
    game::ProgressStatus status;
    // The fields are the invincible flag, the lives and the damage taken. The record of pad_plain
    // holds values unlike the defaults, so it would show if it were applied.
    status.m_pads.insert("pad_a", game::PadState{false, 2, 1});
    status.m_pads.insert("pad_b", game::PadState{false, 2, 0});
    status.m_pads.insert("pad_plain", game::PadState{false, 5, 3});
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        nodes->clear();
        const char* first = order == 0 ? "pad_a" : "pad_b";
        const char* second = order == 0 ? "pad_b" : "pad_a";
        addSprite(nodes, first, main, 1, "glass_0", Point2D(200, 300), 80, 16);
        addSprite(nodes, second, main, 1, "glass_0", Point2D(400, 300), 80, 16);
        addSprite(nodes, "pad_bumper", main, 2, "bumper", Point2D(600, 300), 40, 40);
        addSprite(nodes, "pad_plain", main, 3, "plain", Point2D(600, 100), 40, 40);
        // Both glass pads are on layer 1, where the order of entry decides. This makes sure that
        // the two rounds really place them in different orders; otherwise matching records by
        // position could pass unnoticed.
        EXPECT_EQ(pads->fetchPadSprites(nodes, main->majorId())[0]->objectName(), first);
        pads->init(database.get(), scene.get(), world.get(), &status);
        ASSERT_EQ(pads->activePads().size(), 3u);
        EXPECT_EQ(byName("pad_bumper"), nullptr) << "missing from the saved table: destroyed before the save";
        const auto* glass = pads->settingsForRectangularPads("glass_0");
        Pad* a = byName("pad_a");
        Pad* b = byName("pad_b");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->damageTaken(), 1u);
        EXPECT_EQ(a->currentInstance()->animation(), glass->stages[1]);
        EXPECT_EQ(b->damageTaken(), 0u);
        EXPECT_EQ(b->currentInstance()->animation(), glass->stages[0]);
        // A pad of no kind takes no record.
        EXPECT_EQ(byName("pad_plain")->damageTaken(), 0u);
        EXPECT_EQ(byName("pad_plain")->life(), 1u);
    }

    // What the pads save is what they were given back, a pad of no kind with its defaults.
    game::ProgressStatus saved;
    // An entry with no pad behind it must vanish, so saving has to replace the table's content and
    // not merely add to it.
    saved.m_pads.insert("stale", game::PadState{});
    pads->save(saved);
    EXPECT_EQ(saved.m_pads.size(), 3u);
    EXPECT_FALSE(saved.m_pads.contains("stale"));
    EXPECT_EQ(saved.m_pads["pad_a"].damage_taken, 1u);
    EXPECT_EQ(saved.m_pads["pad_a"].lives, 2u);
    EXPECT_FALSE(saved.m_pads["pad_a"].is_invincible);
    // The level was continued from a record that said false here; true shows that the pad saved
    // its own default.
    EXPECT_TRUE(saved.m_pads["pad_plain"].is_invincible);
    // A dying pad is left out: it is gone once the level is continued.
    byName("pad_a")->onHit(Point2D(0, 1));
    EXPECT_TRUE(byName("pad_a")->isDying());
    pads->save(saved);
    EXPECT_EQ(saved.m_pads.size(), 2u);
    EXPECT_FALSE(saved.m_pads.contains("pad_a"));
}

TEST_F(PadsTest, HitsShakeRoundPadsAndBreakDestructibleOnes)
{
    struct Case
    {
        const char* name;
        const char* options;
        std::function<void(Pad*)> act;
    };
    const Case cases[] = {
        {"a zero push shakes along the diagonal", "bumper",
         [&](Pad* pad) {
             // A zero vector has no direction to normalize, so the shake falls back to the unit
             // diagonal, 1/√2 in both coordinates.
             pad->onHit(Point2D(0, 0));
             EXPECT_TRUE(pad->isVibrating());
             EXPECT_EQ(pad->vibrationDirection(), Point2D(0.7071067811865476, 0.7071067811865476));
             EXPECT_TRUE(gameplayCalls().sounds.empty()) << "an invincible pad takes no damage";
             EXPECT_EQ(pad->damageTaken(), 0u);
         }},
        {"a rectangular pad never shakes", "bar_1",
         [&](Pad* pad) {
             pad->onHit(Point2D(0, -5));
             EXPECT_FALSE(pad->isVibrating());
         }},
        {"two hits 100 ms apart inside a cool-down of 500 damage once and shake twice", "orb_0",
         [&](Pad* pad) {
             pads->setDamageCooldown(500);
             pad->onHit(Point2D(3, 0));
             EXPECT_EQ(pad->damageTaken(), 1u);
             advance(100);
             // At 100 ms of 500 the cool-down holds back the damage and its sound but not the
             // shake, which starts afresh along the new push: (0, -2) becomes the unit vector (0,
             // -1).
             pad->onHit(Point2D(0, -2));
             EXPECT_EQ(pad->damageTaken(), 1u);
             EXPECT_TRUE(pad->isVibrating());
             EXPECT_EQ(pad->vibrationDirection(), Point2D(0, -1)) << "the second hit restarted the shake";
             EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/broken_glass"}));
             // The cases share one Pads object. With 500 left in place, the next case's second hit
             // after 300 ms would do no damage.
             pads->setDamageCooldown(300);
         }},
        {"life 2 of three stages: dying at the second hit, gone when the last stage has played once", "glass_0",
         [&](Pad* pad) {
             const auto* kind = pads->settingsForRectangularPads("glass_0");
             pad->onHit(Point2D(0, -1));
             EXPECT_EQ(pad->currentInstance()->animation(), kind->stages[1]);
             EXPECT_FALSE(pad->isDying());
             // Exactly the length of the cool-down: a hit counts again as soon as the full 300 ms
             // have passed.
             advance(300);
             pad->onHit(Point2D(0, -1));
             EXPECT_TRUE(pad->isDying());
             EXPECT_EQ(pad->currentInstance()->animation(), kind->stages[2]);
             EXPECT_EQ(gameplayCalls().sounds.size(), 2u);
             EXPECT_EQ(pads->getByBody(pad->body()), pad) << "still there while its last stage plays";
             // The last stage takes 360 ms. At 200 the pad is still in the scene; after the next
             // 250, at 450, it has left the scene, the world's group and the active pads.
             advance(200);
             EXPECT_TRUE(inScene(pad));
             advance(250);
             EXPECT_FALSE(inScene(pad));
             EXPECT_FALSE(world->isInGroup("pad", pad->body()));
             EXPECT_EQ(pads->getByBody(pad->body()), nullptr);
             EXPECT_TRUE(pads->activePads().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameplayCalls().clear();
        nodes->clear();
        // Pad objects are reused by index, so this may be the one the previous case damaged.
        // Placing has to reset damage and cool-down, or the first hit on the glass would not lead
        // to stage 1.
        Pad* pad = placeOne(c.options, 80, 16);
        ASSERT_NE(pad, nullptr);
        c.act(pad);
    }
}

TEST_F(PadsTest, TheShakeIsOneBumpAlongTheHit)
{
    struct Case
    {
        const char* name;
        double time;
        double count;
        double amplitude;
        std::vector<std::pair<double, double>> offsets;  // (t, expected offset along (0, 1)) after the hit
    };
    const auto bump = [](double a, double n, double T, double t) {
        // A linear fade times a linear rise makes one bump that peaks at T / 2. For A 6, N 2, T
        // 240 the raw offsets at 60, 120 and 180 ms are 3.53, 4.71 and 3.53, giving 3, 4 and 3.
        // The floor is taken on the whole coordinate, so a negative bump rounds away from 300:
        // -4.71 gives -5.
        return std::floor(300 + a * (T - t) / T * 2 * pi * t / (n * T)) - 300;
    };
    const Case cases[] = {
        {"A 6, N 2, T 240", 240, 2, 6,
         {{60, bump(6, 2, 240, 60)}, {120, bump(6, 2, 240, 120)}, {180, bump(6, 2, 240, 180)}, {240, 0}}},
        {"a vibration time of 0 puts the sprite back at once", 0, 2, 6, {{0, 0}}},
        {"a count of 0 leaves the pad where it is", 200, 0, 5, {{50, 0}, {100, 0}, {150, 0}, {200, 0}}},
        {"a negative count bumps the other way", 240, -2, 6, {{120, bump(6, -2, 240, 120)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script("game.GameplayProcess.padVibrationTime = " + std::to_string(c.time) +
               "; game.GameplayProcess.padVibrationCount = " + std::to_string(c.count) +
               "; game.GameplayProcess.padAmplitude = " + std::to_string(c.amplitude) + ";");
        // Has to come before the hit, as the changed script values reach the pads only through
        // init().
        pads->init();
        nodes->clear();
        Pad* pad = placeOne("bumper");
        ASSERT_NE(pad, nullptr);
        pad->onHit(Point2D(0, 7));
        double now = 0;
        for (const auto& [t, offset] : c.offsets) {
            // The listed times count from the hit, so the clock moves by the difference from the
            // previous one.
            clock.advance(t - now);
            now = t;
            pad->process();
            // A time or count of 0 would be a divisor in the formula; this catches an infinite or
            // undefined coordinate before the comparison does.
            EXPECT_TRUE(std::isfinite(pad->sprite()->middle().y())) << t;
            EXPECT_EQ(pad->sprite()->middle(), Point2D(400, 300 + offset)) << t;
        }
        // One millisecond past the end, whatever the case's last listed time was: the shake must
        // be over and the sprite exactly back at its base.
        clock.advance(c.time + 1 - now);
        pad->process();
        EXPECT_FALSE(pad->isVibrating());
        EXPECT_EQ(pad->sprite()->middle(), Point2D(400, 300));
    }
    // Checks the helper itself at the peak: half the fade times a quarter turn, 6 * 0.5 * pi / 2 =
    // 4.71, floored to 4.
    EXPECT_EQ(bump(6, 2, 240, 120), std::floor(6 * 0.5 * pi / 2));
}

TEST_F(PadsTest, PausingFreezesTheShakeTheCooldownAndTheStage)
{
    pads->setDamageCooldown(300);
    Pad* pad = placeOne("orb_0");
    ASSERT_NE(pad, nullptr);
    pad->onHit(Point2D(1, 0));
    advance(100);
    const Point2D shaken = pad->sprite()->middle();
    pads->pause();
    EXPECT_TRUE(pads->isPaused());
    // Longer than both the shake of 240 ms and the cool-down of 300, so either would be over if
    // the pause did not hold it.
    advance(1000);
    EXPECT_EQ(pad->sprite()->middle(), shaken);
    EXPECT_TRUE(pad->isVibrating());
    // The cool-down counted only 100 ms of its 300.
    pad->onHit(Point2D(1, 0));
    EXPECT_EQ(pad->damageTaken(), 1u);
    pads->resume();
    EXPECT_FALSE(pads->isPaused());
    // More than a whole cool-down, so the next hit counts however much had run before the pause.
    advance(310);
    pad->onHit(Point2D(1, 0));
    EXPECT_EQ(pad->damageTaken(), 2u);
}

// Writes the requested shapes down as text instead of drawing them, so a test can compare order
// and sizes in one list. The list is borrowed from the test and is not freed here. Coordinates are
// cut to whole numbers.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    explicit RecordingPrimitives(std::vector<std::string>* shapes) : m_shapes(shapes) {}
    void rectangle(lyr::SceneBase*, const lyr::Rect2D& rect, const lyr::AColor& color, lyr::ShaderFunction*) override
    {
        EXPECT_EQ(color, lyr::AColor(255, 0, 0, 0));
        m_shapes->push_back("rectangle " + std::to_string(int(rect.width())) + "x" +
                            std::to_string(int(rect.height())));
    }
    void circle(lyr::SceneBase*, const Point2D& centre, double radius, const lyr::AColor& color,
                unsigned int segments, lyr::ShaderFunction*) override
    {
        EXPECT_EQ(color, lyr::AColor(255, 0, 0, 0));
        m_shapes->push_back("circle " + std::to_string(int(centre.x())) + "," + std::to_string(int(centre.y())) +
                            " r" + std::to_string(int(radius)) + " s" + std::to_string(segments));
    }

private:
    std::vector<std::string>* m_shapes;
};

TEST_F(PadsTest, DebugShapesAreTheBodiesInRed)
{
    std::vector<std::string> shapes;
    renderer->setPrimitiveRenderer(new RecordingPrimitives(&shapes));
    addSprite(nodes, "pad_bar", main, 0, "bar_1", Point2D(100, 100), 96, 16);
    addSprite(nodes, "pad_bumper", main, 1, "bumper", Point2D(300, 300), 40, 40);
    pads->init(database.get(), scene.get(), world.get(), nullptr);
    pads->renderDebugShapes();
    // The sizes are those of the bodies, not of the sprites: 88 x 12 for the 96 x 16 bar, and a
    // circle moved by the bumper's offset to (300 + 2, 300 - 3). The bar comes first because its
    // layer is lower.
    EXPECT_EQ(shapes, (std::vector<std::string>{"rectangle 88x12", "circle 302,297 r20 s8"}));
}

} // namespace
