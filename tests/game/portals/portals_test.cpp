// Portals on a Game without a window, on a manual clock: kinds configured through game.Portals, a level database
// built in the test, a bound ball teleported between them; the sounds they play recorded.
#include "../actortesting.h"
#include "../gametesting.h"

#include "tests/support/countingallocator.h"

#include "game/ball.h"
#include "game/gamehelpers.h"
#include "game/portals/portal.h"
#include "game/portals/portaloptions.h"
#include "game/portals/portals.h"
#include "game/progressstatus.h"
#include "game/randomdraws.h"

#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "custom/customobject.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "plugins/jsglue/context.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Portals::pause and Portals::resume themselves; the program's recorder stands in front of them (--wrap).
void __real__ZN4game7portals7Portals5pauseEv(game::portals::Portals* self);
void __real__ZN4game7portals7Portals6resumeEv(game::portals::Portals* self);

namespace
{

using game::portals::Portal;
using game::portals::PortalOptionAnimation;
using game::portals::PortalOptions;
using game::portals::PortalOptionSpriteData;
using game::portals::Portals;
using gametesting::gameplayCalls;
using lyr::Point2D;

/// Sprite options of that name (size × size) over "textures/portals", in the renderer's default tree.
void addLook(lyr::Renderer* renderer, const lyr::String& name, double size = 48, bool withTexture = true)
{
    // The looks go into the renderer's default tree, made here if there is none yet. The kinds
    // later find them there by name, so a look counts as known from the moment it is added.
    lyr::resource::Tree* tree = renderer->tree("");
    if (tree == nullptr) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    // Looks made with a texture share this one, so it is added only when the tree does not have it
    // yet. It gets a width and height but no picture data. A look made without a texture skips
    // this and names a path that this function never adds, which gives a kind whose options exist
    // but whose texture does not.
    if (withTexture && tree->get<lyr::Texture>("textures/portals") == nullptr) {
        auto* texture = new lyr::Texture();
        texture->m_width = 256;
        texture->m_height = 256;
        tree->root()->addResource("textures/portals", texture, true);
    }
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = withTexture ? "textures/portals" : "textures/missing";
    options->TextureRectangle = lyr::Rect2D(0, 0, size, size);
    options->Rectangle = lyr::Rect2D(0, 0, size, size);
    tree->root()->addResource(name, options, true);
}

// Fixture with one fully configured kind, "gate", and an empty level. A test adds objects with
// addPortal, turns them into portals with place, binds the ball with bindBall where it needs one,
// and moves time with advance. The order matters: portals are built from what the node table holds
// when place runs, so an object added later is not seen until the next place.
class PortalsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The resolutions are static state that outlives the test, so both are kept here and put
        // back in TearDown. Equal default and actual sizes make the scale 1, so coordinates and
        // speeds in the tests can be compared as written, unless a test sets another actual size.
        saved_default = ScreenResolution::defaultResolution();
        saved_actual = ScreenResolution::actualResolution();
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        portals = process->portals();
        for (const char* name : {"ring", "cloud", "ring_small", "cloud_small", "ring_big", "cloud_big"}) {
            addLook(renderer, name);
        }
        // The schema of the level's portal objects, as the core list gives it.
        std::string parseError;
        // Three properties, each with a default: the comma-separated links, the self-targeting
        // flag and the strategy name. addPortal sets all three by these names and types and
        // expects each call to succeed, so a change here has to be made there too.
        const picojson::value json = picojson::parse_string(
            R"({"resource":"ring","schema":{"linked_portals":{"type":"lyr::String","value":""},)"
            R"("can_target_self":{"type":"bool","value":false},)"
            R"("speed_change_strategy":{"type":"lyr::String","value":""}}})",
            &parseError);
        ASSERT_TRUE(parseError.empty()) << parseError;
        auto* schema = new lyr::db::custom::Schema();
        ASSERT_TRUE(schema->load(json));
        schema->enableStoringLinks();
        ASSERT_TRUE(renderer->tree("")->root()->addResource("gate", schema, true));
        // The game's own script objects come first in the game; here only the namespace the snippet fills.
        script("if (typeof game === 'undefined') { game = {}; }");
        // Binding the natives also fills game.Portals, so this has to come before the configuring
        // script below, which calls through that object.
        std::string error;
        ASSERT_TRUE(portals->tryInitContext(*game->context(), error)) << error;
        // The numbers return in the expectations: radius 16, a resize of 200 ms down to size 10,
        // and shrinking and expanding animations of 100. The last call gives, in order, the 700 ms
        // during which a ball cannot be teleported again, the minimum speed 100, the slow-down
        // coefficient 2.5, the maximum speed 0 and the speed-up coefficient 0.5.
        script("game.Portals.setSpriteOptions('gate', 'ring', 'cloud');"
               "game.Portals.setDefaultPortalAnimation('gate', ['ring', 'ring_big'], 600);"
               "game.Portals.setDefaultCloudAnimation('gate', ['cloud', 'cloud_big'], 800);"
               "game.Portals.setShrinkPortalAnimation('gate', ['ring', 'ring_small'], 100);"
               "game.Portals.setShrinkCloudAnimation('gate', ['cloud', 'cloud_small'], 100);"
               "game.Portals.setExpandingPortalAnimation('gate', ['ring_small', 'ring'], 100);"
               "game.Portals.setExpandingCloudAnimation('gate', ['cloud_small', 'cloud'], 100);"
               "game.Portals.setBodyProperties('gate', {x: 0, y: 0}, 16);"
               "game.Portals.setResizeProperties('gate', 200, 10);"
               "game.Portals.setSounds('gate', 'sounds/in', 'sounds/out');"
               "game.Portals.setTeleportProperties(700, 100, 2.5, 0, 0.5);");

        // The level needs two tables: "scenes" with a scene called "main", and "scenenodes" with
        // the portal objects, which start out empty. addPortal ties its objects to the main scene
        // through the scene's id.
        database.reset(new lyr::db::Database());
        auto* scenes = new lyr::db::Table();
        nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        main = new lyr::Scene();
        main->setObjectName("main");
        scenes->add(main);
        scene.reset(new lyr::Scene());
        scene->setRenderer(renderer);
        world.reset(new lyr::p2d::World());
        world->addGroup("portal");
    }
    void TearDown() override
    {
        // The ball and the portals let go of the sprites, bodies, scene and database first; only
        // then are the world, the scene and the database destroyed. The portals belong to the
        // process, not to this fixture, so they are still there after those objects are gone.
        process->ball()->set(nullptr, nullptr, nullptr);
        portals->init(nullptr, nullptr, nullptr, nullptr);
        renderer->tree("")->root()->removeResource("gate", true);
        world.reset();
        scene.reset();
        database.reset();
        ScreenResolution::setDefaultResolution(saved_default.first, saved_default.second);
        ScreenResolution::setActualResolution(saved_actual.first, saved_actual.second);
        ActorTest::TearDown();
    }

    /// A portal object of the schema with its middle at the point.
    lyr::db::custom::Object* addPortal(const lyr::String& name, const Point2D& middle, const lyr::String& links = "",
                                       bool self = false, const lyr::String& strategy = "",
                                       const lyr::String& schema = "gate", unsigned int layer = 0)
    {
        auto* object = new lyr::db::custom::Object();
        object->setObjectName(name);
        object->setSchemaName(schema);
        object->setCachedSceneId(main->majorId());
        object->setCachedLayer(layer);
        // The area is 48 across, the same as the looks: a middle of (100, 100) gives the corners
        // (76, 76) and (124, 124).
        object->setArea(lyr::Rect2D(middle.x() - 24, middle.y() - 24, middle.x() + 24, middle.y() + 24));
        // Only "gate" has a schema with these properties. An object of another schema name is
        // added bare, as a test needs for a kind that no script has configured.
        if (schema == "gate") {
            EXPECT_TRUE(object->setProperty<lyr::String>("linked_portals", links));
            EXPECT_TRUE(object->setProperty<bool>("can_target_self", self));
            EXPECT_TRUE(object->setProperty<lyr::String>("speed_change_strategy", strategy));
        }
        nodes->add(object);
        return object;
    }
    // Placement takes two steps, since a link can name a portal that comes later in the table:
    // init creates the portals, then fetchLinkedPortals turns the names into pointers. Without a
    // status the level starts fresh; with one, only portals named in its table are placed.
    void place(game::ProgressStatus* status = nullptr)
    {
        portals->init(database.get(), scene.get(), world.get(), status);
        portals->fetchLinkedPortals();
    }
    // Names in the order of the links, with repeats kept, so a test can compare the order and not
    // just the set.
    std::vector<std::string> destinationNames(const Portal* portal) const
    {
        std::vector<std::string> names;
        for (const Portal* p : portal->linkedPortals()) {
            names.push_back(p->name());
        }
        return names;
    }
    /// The level's ball, 30 across at the point with the velocity.
    game::Ball* bindBall(const Point2D& at, const Point2D& velocity)
    {
        // Sprite, overlay and body are made anew on each call and share one middle and one size:
        // 15 to each side, with a circle of radius 15. The fixture's references let a test read
        // the body's position and velocity after the teleport has changed them.
        ball_sprite = lyr::makeRef<lyr::Sprite2D>();
        ball_overlay = lyr::makeRef<lyr::Sprite2D>();
        ball_sprite->setArea(lyr::Rect2D(at.x() - 15, at.y() - 15, at.x() + 15, at.y() + 15));
        ball_overlay->setArea(lyr::Rect2D(at.x() - 15, at.y() - 15, at.x() + 15, at.y() + 15));
        ball_body = lyr::makeRef<lyr::p2d::Body>();
        ball_body->setShape(new lyr::p2d::Circle(Point2D(0, 0), 15));
        ball_body->setCurrentPosition(at);
        ball_body->setCurrentTangentialVelocity(velocity);
        game::Ball* ball = process->ball();
        ball->set(ball_sprite.get(), ball_overlay.get(), ball_body.get());
        return ball;
    }
    /// The clock moves on and the portals take their step.
    void advance(double ms)
    {
        // The order is fixed: the clock first, then the frame, then the portals, so the portals'
        // step already sees the new time. Tests that only watch the portals' animations use the
        // clock and frame() without this helper.
        clock.advance(ms);
        frame();
        portals->process();
    }

    lyr::Pair<double, double> saved_default;
    lyr::Pair<double, double> saved_actual;
    Portals* portals = nullptr;
    std::unique_ptr<lyr::db::Database> database;
    lyr::db::Table* nodes = nullptr;
    lyr::Scene* main = nullptr;
    lyr::Ref<lyr::Scene> scene;
    std::unique_ptr<lyr::p2d::World> world;
    lyr::Ref<lyr::Sprite2D> ball_sprite;
    lyr::Ref<lyr::Sprite2D> ball_overlay;
    lyr::Ref<lyr::p2d::Body> ball_body;
};

// Covers the three option classes without placing a portal: when a look is searched for, what a
// failed search leaves behind, how long a replaced animation lives, and what copying carries over.
TEST_F(PortalsTest, KindsResolveLazilyShareTheirAnimationsAndCopyWithoutWhatTheyBuilt)
{
    // A fresh kind: nothing set, looped defaults over empty lists.
    {
        PortalOptions fresh;
        EXPECT_EQ(fresh.radius(), 0.0);
        EXPECT_EQ(fresh.resizeTime(), 0.0);
        EXPECT_EQ(fresh.resizeSize(), 0.0);
        EXPECT_TRUE(fresh.teleportStartSound().empty());
        EXPECT_TRUE(fresh.teleportEndSound().empty());
        EXPECT_TRUE(fresh.defaultPortalAnimation()->looped());
        EXPECT_TRUE(fresh.defaultCloudAnimation()->looped());
        EXPECT_FALSE(fresh.shrinkPortalAnimation()->looped());
        EXPECT_TRUE(fresh.defaultPortalAnimation()->list().empty());
    }
    struct Case
    {
        const char* name;
        bool lookLate;       // the look is added only after the first question
        bool textureMissing; // the options name a texture the tree lacks
        bool askBefore;      // a question is asked before the look exists
        bool resetBetween;   // reset() between the two questions
        bool found;          // what the second question gives
    };
    const Case cases[] = {
        {"configured before the tree has it, first asked after", true, false, false, false, true},
        {"a failed question is not repeated", true, false, true, false, false},
        {"a reset after a failed question looks again", true, false, true, true, true},
        {"options without their texture give null for both", false, true, false, false, false},
    };
    // All cases add to the same tree, so each gets a name of its own, "late_0", "late_1" and so
    // on. With a shared name, the look added by one case would answer the question of the next.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lyr::String name = "late_" + std::to_string(serial++);
        PortalOptionSpriteData data;
        data.setRenderer(renderer);
        data.setOptionsName(name);
        if (!c.lookLate) {
            addLook(renderer, name, 48, !c.textureMissing);
        }
        // This early question fails and the failure is remembered. That is why the second case
        // still gets null after its look has been added, while the third, which calls reset() in
        // between, finds it.
        if (c.askBefore) {
            EXPECT_EQ(data.texture(), nullptr);
        }
        if (c.lookLate) {
            addLook(renderer, name);
        }
        if (c.resetBetween) {
            data.reset();
        }
        // Texture and options stand or fall together: in the last case the options are in the
        // tree, yet options() gives null as well because their texture is missing.
        EXPECT_EQ(data.texture() != nullptr, c.found);
        EXPECT_EQ(data.options() != nullptr, c.found);
        // A copy keeps the name and renderer and looks up again itself.
        PortalOptionSpriteData copy(data);
        EXPECT_TRUE(copy.needsRebuild());
        EXPECT_EQ(copy.optionsName(), name);
        EXPECT_EQ(copy.renderer(), renderer);
        copy = data;
        EXPECT_TRUE(copy.needsRebuild());
    }
    // A new options name looks again after a failure.
    PortalOptionSpriteData data;
    // Setting another name is enough to clear a remembered failure; no reset() is needed.
    data.setRenderer(renderer);
    data.setOptionsName("nowhere");
    EXPECT_EQ(data.options(), nullptr);
    data.setOptionsName("ring");
    EXPECT_NE(data.options(), nullptr);

    // A second setter call makes a new animation; the first lives while an instance holds it.
    PortalOptions kind;
    kind.setDefaultPortalAnimation({"ring"}, 300);
    lyr::animations::OptionList* first = kind.defaultPortalAnimation();
    // Asking twice gives the same object, so instances of one kind share a single animation
    // instead of each getting its own.
    EXPECT_EQ(kind.defaultPortalAnimation(), first);
    lyr::Ref<lyr::animations::Instance> holder = lyr::makeRef<lyr::animations::Instance>();
    // The instance keeps the first animation alive past the next setter call. It also makes the
    // comparison below meaningful: while the first still exists, the second cannot be given the
    // same address.
    holder->setAnimation(first);
    kind.setDefaultPortalAnimation({"ring"}, 500);
    lyr::animations::OptionList* second = kind.defaultPortalAnimation();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->time(), 500.0);
    EXPECT_EQ(first->time(), 300.0) << "still held by the instance";
    // Copies of an animation keep its settings and hold nothing built.
    PortalOptionAnimation animation(false);
    animation.setProperties({"a", "b"}, 200);
    // Builds the source before it is copied, so the check below shows that a copy drops what was
    // built rather than finding nothing to drop.
    animation.animation();
    PortalOptionAnimation copied(animation);
    EXPECT_FALSE(copied.isBuilt());
    EXPECT_EQ(copied.frames(), (lyr::Vector<lyr::String>{"a", "b"}));
    EXPECT_EQ(copied.time(), 200.0);
    EXPECT_FALSE(copied.looped());
    // Now the target is built, so the assignment has to throw that result away and not only take
    // over the settings.
    copied.animation();
    copied = animation;
    EXPECT_FALSE(copied.isBuilt());
    // Assigning an animation to itself must not lose the settings it is about to read.
    copied = copied;
    EXPECT_EQ(copied.time(), 200.0);
}

// Checks the script side in three steps: each function in game.Portals is the native one, the
// grouping snippet has exactly the expected text, and the values from SetUp arrived in the right
// fields.
TEST_F(PortalsTest, TheScriptApiReachesEachKindAndEvaluatesItsTwelveLines)
{
    for (const char* member :
         {"setSpriteOptions:_portals_set_sprite_options",
          "setDefaultPortalAnimation:_portals_set_default_portal_animation",
          "setDefaultCloudAnimation:_portals_set_default_cloud_animation",
          "setExpandingPortalAnimation:_portals_set_expanding_portal_animation",
          "setExpandingCloudAnimation:_portals_set_expanding_cloud_animation",
          "setShrinkPortalAnimation:_portals_set_shrink_portal_animation",
          "setShrinkCloudAnimation:_portals_set_shrink_cloud_animation",
          "setBodyProperties:_portals_set_body_properties", "setResizeProperties:_portals_set_resize_properties",
          "setSounds:_portals_set_sounds", "setTeleportProperties:_portals_set_teleport_properties"}) {
        // Each entry is "member:native", split at the colon. The strict comparison in the script
        // proves that both names stand for the same function object; an evaluation that fails
        // counts as false.
        const std::string pair(member);
        const std::string name = pair.substr(0, pair.find(':'));
        const std::string native = pair.substr(pair.find(':') + 1);
        EXPECT_TRUE(game->evalAndGet<bool>("game.Portals." + name + " === " + native).valueOr(false)) << name;
    }
    EXPECT_EQ(std::string(Portals::groupingSnippet()),
              "game.Portals = {};\n"
              "game.Portals.setSpriteOptions = _portals_set_sprite_options;\n"
              "game.Portals.setDefaultPortalAnimation = _portals_set_default_portal_animation;\n"
              "game.Portals.setDefaultCloudAnimation = _portals_set_default_cloud_animation;\n"
              "game.Portals.setExpandingPortalAnimation = _portals_set_expanding_portal_animation;\n"
              "game.Portals.setExpandingCloudAnimation = _portals_set_expanding_cloud_animation;\n"
              "game.Portals.setShrinkPortalAnimation = _portals_set_shrink_portal_animation;\n"
              "game.Portals.setShrinkCloudAnimation = _portals_set_shrink_cloud_animation;\n"
              "game.Portals.setBodyProperties = _portals_set_body_properties;\n"
              "game.Portals.setResizeProperties = _portals_set_resize_properties;\n"
              "game.Portals.setSounds = _portals_set_sounds;\n"
              "game.Portals.setTeleportProperties = _portals_set_teleport_properties;\n");

    // The setup's calls reached the kind "gate", with their arguments in order.
    PortalOptions* gate = portals->options("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->portalLook().optionsName(), "ring");
    EXPECT_EQ(gate->cloudLook().optionsName(), "cloud");
    EXPECT_EQ(gate->defaultPortal().frames(), (lyr::Vector<lyr::String>{"ring", "ring_big"}));
    EXPECT_EQ(gate->defaultCloud().time(), 800.0);
    EXPECT_EQ(gate->radius(), 16.0);
    EXPECT_EQ(gate->resizeTime(), 200.0);
    EXPECT_EQ(gate->resizeSize(), 10.0);
    EXPECT_EQ(gate->teleportStartSound(), "sounds/in");
    EXPECT_EQ(gate->teleportEndSound(), "sounds/out");
    // The coefficients are stored just as the script gave them, even 2.5 for slowing down. They
    // are brought into range only when a strategy is applied, where 2.5 works as 0.5.
    EXPECT_EQ(portals->unteleportabilityTime(), 700.0);
    EXPECT_EQ(portals->slowDownCoefficient(), 2.5);
    EXPECT_EQ(portals->speedUpCoefficient(), 0.5);
    // A kind is made by the first call that names it, with the game's renderer.
    EXPECT_EQ(portals->options("fresh"), nullptr);
    // This call sets only the offset and the radius, but it creates the whole kind, and its look
    // already has the renderer. Scripts may therefore call the setters of a kind in any order.
    script("game.Portals.setBodyProperties('fresh', {x: 3, y: -4}, 9);");
    ASSERT_NE(portals->options("fresh"), nullptr);
    EXPECT_EQ(portals->options("fresh")->centerOffset(), Point2D(3, -4));
    EXPECT_EQ(portals->options("fresh")->portalLook().renderer(), renderer);
    // A wrong argument count is a script error, not a crash.
    lyr::String error;
    // The failed call leaves the kind untouched: the sound set earlier is still there.
    EXPECT_FALSE(game->context()->eval("game.Portals.setSounds('gate');", true, &error));
    EXPECT_EQ(gate->teleportStartSound(), "sounds/in");
}

// Builds one small level per case and checks which portals are placed, where each leads and what
// is saved. The same Portals object serves all cases, so each placement also has to clear away the
// one before.
TEST_F(PortalsTest, PlacementLinksAndSavedTables)
{
    struct Case
    {
        const char* name;
        // A function rather than ready objects, so that a case's portals are added only when its
        // turn comes, after the table has been cleared.
        std::function<void()> build;
        bool continued;
        std::vector<std::string> placed;
        std::vector<std::vector<std::string>> destinations;
    };
    // A portal left with no usable link leads to itself, whether it had none to begin with or all
    // its links were dropped. In the last case the table lacks portal_b, so portal_a loses its
    // only link and leads to itself, while portal_c keeps just portal_a. With self-targeting on,
    // the portal comes first in its own list, before its links.
    const Case cases[] = {
        {"no links and no self-targeting lead to itself",
         [&] { addPortal("portal_a", Point2D(100, 100)); }, false, {"portal_a"}, {{"portal_a"}}},
        {"blanks and empty parts are trimmed away, an unknown name ignored",
         [&] {
             addPortal("portal_a", Point2D(100, 100), " portal_b , , portal_c, nowhere");
             addPortal("portal_b", Point2D(200, 100), "", false, "", "gate", 1);
             addPortal("portal_c", Point2D(300, 100), "portal_a", false, "", "gate", 2);
         },
         false, {"portal_a", "portal_b", "portal_c"}, {{"portal_b", "portal_c"}, {"portal_b"}, {"portal_a"}}},
        {"self-targeting plus one link gives itself and the other",
         [&] {
             addPortal("portal_a", Point2D(100, 100), "portal_b", true);
             addPortal("portal_b", Point2D(200, 100), "portal_a", false, "", "gate", 1);
         },
         false, {"portal_a", "portal_b"}, {{"portal_a", "portal_b"}, {"portal_a"}}},
        {"an object of a schema no script named is not placed",
         [&] {
             addPortal("portal_a", Point2D(100, 100), "portal_x");
             addPortal("portal_x", Point2D(200, 100), "", false, "", "unnamed", 1);
         },
         false, {"portal_a"}, {{"portal_a"}}},
        {"a continued game places what its table names; links to the others are ignored",
         [&] {
             addPortal("portal_a", Point2D(100, 100), "portal_b");
             addPortal("portal_b", Point2D(200, 100), "portal_a", false, "", "gate", 1);
             addPortal("portal_c", Point2D(300, 100), "portal_a,portal_b", false, "", "gate", 2);
         },
         true, {"portal_a", "portal_c"}, {{"portal_a"}, {"portal_a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nodes->clear();
        c.build();
        game::ProgressStatus status;
        // The status names portal_a and portal_c in every case, but it is passed on only for the
        // continued game. The other cases place portals with no status at all.
        status.m_portals.insert("portal_a", game::PortalState{});
        status.m_portals.insert("portal_c", game::PortalState{});
        place(c.continued ? &status : nullptr);
        std::vector<std::string> placed;
        for (const Portal* portal : portals->activePortals()) {
            placed.push_back(portal->name());
        }
        EXPECT_EQ(placed, c.placed);
        // Stops the test on a wrong count, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(portals->activePortals().size(), c.destinations.size());
        for (size_t i = 0; i < c.destinations.size(); ++i) {
            EXPECT_EQ(destinationNames(portals->activePortals()[i]), c.destinations[i]) << i;
        }
        // The world is shared by all cases, so the count matches only if bodies from the earlier
        // placement have left the group.
        EXPECT_EQ(world->amountOfBodiesInGroup("portal"), c.placed.size());
        // Saved: every active portal by name.
        game::ProgressStatus saved;
        // An entry that belongs to no active portal. The size check below fails if save only adds
        // to the table instead of replacing its contents.
        saved.m_portals.insert("stale", game::PortalState{});
        portals->save(saved);
        EXPECT_EQ(saved.m_portals.size(), c.placed.size());
        for (const std::string& name : c.placed) {
            EXPECT_TRUE(saved.m_portals.contains(name)) << name;
        }
    }
}

// Follows one portal from its object in the database to its sprites, body and animations at a
// screen 1.5 times the default size, and then through reset and a second placement.
TEST_F(PortalsTest, APlacedPortalShowsItsKindAnchoredToItsPivot)
{
    // A pivot at the middle: at 1200 x 900 the pivot is carried, the offset from it kept.
    ScreenResolution::setActualResolution(1200, 900);
    auto* way = new lyr::Way();
    way->setObjectName("pivot_points_for_cards");
    // The pivot (100, 100) is carried to (150, 150), and the portal's offset of (10, 0) is added
    // unscaled, giving (160, 150). Scaling the middle itself would give (165, 150), so the
    // expected point tells the two apart.
    way->addPoint(Point2D(100, 100));
    auto* ways = new lyr::db::Table();
    database->addTable("ways", ways);
    ways->add(way);
    addPortal("portal_a", Point2D(110, 100), "", false, "  invert ");
    place();
    ASSERT_EQ(portals->activePortals().size(), 1u);
    Portal* portal = portals->activePortals()[0];
    EXPECT_EQ(portal->center(), Point2D(160, 150));
    EXPECT_EQ(portal->cloudSprite()->middle(), Point2D(160, 150));
    // Neither the looks nor the body grow with the screen: the sprite stays 48 across and the
    // circle keeps radius 16.
    EXPECT_EQ(portal->portalSprite()->size(), lyr::Size2D(48, 48));
    // The blanks around the strategy name in the level are trimmed off; the object was given "
    // invert ".
    EXPECT_EQ(portal->speedChangeStrategy(), "invert");
    EXPECT_EQ(portals->portalByName("portal_a"), portal);
    EXPECT_EQ(portals->portalByBody(portal->body()), portal);
    EXPECT_EQ(portals->portalByBody(nullptr), nullptr);
    // Drawn portal first, then the cloud over it.
    EXPECT_LT(scene->findLayer(portal->portalSprite()), scene->findLayer(portal->cloudSprite()));
    EXPECT_TRUE(portal->body()->fixed());
    EXPECT_EQ(portal->body()->position(), Point2D(160, 150));
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(portal->body()->currentShape());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius(), 16.0);
    // Both default animations turn; the six instances never restore their sprite at their end.
    EXPECT_EQ(portal->currentPortalInstance(), portal->defaultPortalInstance());
    EXPECT_EQ(portal->currentCloudInstance(), portal->defaultCloudInstance());
    EXPECT_FALSE(portal->shrinkPortalInstance()->restoresStateOnFinish());
    std::set<std::string> frames;
    // Eight steps of 100 make 800 ms, longer than the 600 given for this animation, so both of its
    // frames come up.
    for (int i = 0; i < 8; ++i) {
        clock.advance(100);
        frame();
        frames.insert(portal->portalSprite()->optionsName());
    }
    EXPECT_EQ(frames, (std::set<std::string>{"ring", "ring_big"}));
    // The speeds carry by height: 100 at 600 is 150 at 900.
    EXPECT_EQ(portals->minSpeed(), 150.0);
    // reset: the looks go, a new placement finds them again.
    portals->reset();
    // After reset the portal object can still be read, but its instances no longer hold an
    // animation. The next placement makes new portals, so the portal has to be fetched from
    // activePortals() again and the old pointer must not be used.
    EXPECT_EQ(portal->defaultPortalInstance()->animation(), nullptr);
    EXPECT_EQ(portal->shrinkCloudInstance()->animation(), nullptr);
    place();
    EXPECT_NE(portals->activePortals()[0]->portalSprite()->texture(), nullptr);
}

// Both looks are required: here the portal's own look exists and only the cloud's is missing, and
// the portal is still left out, with a warning that names the portal and its kind.
TEST_F(PortalsTest, AKindWhoseLooksAreNotFoundPlacesNoPortal)
{
    script("game.Portals.setSpriteOptions('gate', 'ring', 'no_cloud');");
    addPortal("portal_a", Point2D(100, 100));
    // Capturing begins right before the placement, so exactly one warning can be demanded whatever
    // was logged during the setup.
    gametesting::LogCapture log;
    place();
    EXPECT_TRUE(portals->activePortals().empty());
    const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "Portal portal_a: the looks of kind gate are not found");
    // Without a main scene or a table nothing is placed, quietly.
    portals->init(nullptr, scene.get(), world.get(), nullptr);
    EXPECT_TRUE(portals->activePortals().empty());
}

// Resize time 200, size 10, a ball 30 across: a teleport from portal_a to portal_b on a manual clock.
TEST_F(PortalsTest, TheBallShrinksAtTheEntryAndGrowsBackAtTheDestination)
{
    addPortal("portal_a", Point2D(100, 100), "portal_b", false, "invert");
    addPortal("portal_b", Point2D(500, 100), "portal_a", false, "no_change", "gate", 1);
    place();
    Portal* a = portals->activePortals()[0];
    Portal* b = portals->activePortals()[1];
    frame();
    game::Ball* ball = bindBall(Point2D(110, 130), Point2D(0, -200));
    // A ball that has not been teleported yet may enter at once; the waiting time applies only
    // after a teleport has ended.
    ASSERT_TRUE(ball->canBeTeleported(portals->unteleportabilityTime()));
    portals->tryStartTeleporting(a, ball);
    EXPECT_EQ(gameplayCalls().sounds, (std::vector<std::string>{"sounds/in"}));
    // The ball is moved from (110, 130) to the middle of the entry as soon as the teleport starts,
    // before any time has passed.
    EXPECT_EQ(ball_body->position(), a->center());
    EXPECT_EQ(a->currentPortalInstance(), a->shrinkPortalInstance());
    EXPECT_TRUE(a->defaultPortalInstance()->paused());
    // A second touch during the teleport changes nothing.
    portals->tryStartTeleporting(b, ball);
    EXPECT_EQ(portals->runningTeleports().size(), 1u);
    EXPECT_EQ(gameplayCalls().sounds.size(), 1u);

    // Each step adds to the clock. The size goes from 30 to 10 in 200 ms, that is 0.1 per ms, so
    // it is 20 after 100 ms. At exactly 200 ms the ball is still at the entry; the frame at 201 ms
    // moves it and plays the second sound. Growing is counted from that frame, so the ball is
    // whole again at 401 ms.
    const struct
    {
        double ms;
        double diameter;
        Point2D at;
        std::vector<std::string> sounds;
    } steps[] = {
        {100, 20, a->center(), {"sounds/in"}},
        {100, 10, a->center(), {"sounds/in"}},
        {1, 10, b->center(), {"sounds/in", "sounds/out"}},
        {100, 20, b->center(), {"sounds/in", "sounds/out"}},
        {100, 30, b->center(), {"sounds/in", "sounds/out"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.diameter);
        advance(step.ms);
        EXPECT_NEAR(ball->diameterSize(), step.diameter, 0.2);
        EXPECT_EQ(ball_body->position(), step.at);
        EXPECT_EQ(gameplayCalls().sounds, step.sounds);
    }
    // Still whole and in its second phase at exactly its end: the next frame lets it go.
    ASSERT_EQ(portals->runningTeleports().size(), 1u);
    advance(1);
    EXPECT_TRUE(portals->runningTeleports().empty());
    EXPECT_EQ(ball->diameterSize(), 30.0);
    // The ball came in with (0, -200) and leaves with (0, 200). The destination's own strategy is
    // "no_change", so this result can only come from the entry.
    EXPECT_EQ(ball_body->tangentialVelocity(), Point2D(0, 200)) << "the entry's strategy, inverted";
    EXPECT_FALSE(ball->canBeTeleported(portals->unteleportabilityTime()));
    // The 700 ms run from the frame that ended the teleport, not from its start: 699 ms later the
    // ball is still refused, one more and it is accepted.
    advance(699);
    EXPECT_FALSE(ball->canBeTeleported(portals->unteleportabilityTime()));
    advance(1);
    EXPECT_TRUE(ball->canBeTeleported(portals->unteleportabilityTime()));
    // The portals' looks are back to their defaults once their own animations have played.
    for (int i = 0; i < 10; ++i) {
        clock.advance(50);
        frame();
    }
    EXPECT_EQ(a->currentPortalInstance(), a->defaultPortalInstance());
    EXPECT_EQ(b->currentPortalInstance(), b->defaultPortalInstance());
    EXPECT_EQ(b->currentCloudInstance(), b->defaultCloudInstance());
    EXPECT_FALSE(b->defaultPortalInstance()->paused());
}

// One portal is entry and destination at once, so both of its animations want the same sprites.
// They have to play one after the other: closing, then opening, then the default again.
TEST_F(PortalsTest, APortalLinkedToItselfClosesAndOpensOnItsOwnSprites)
{
    addPortal("portal_a", Point2D(100, 100));
    place();
    Portal* a = portals->activePortals()[0];
    game::Ball* ball = bindBall(Point2D(100, 120), Point2D(0, -100));
    portals->tryStartTeleporting(a, ball);
    std::vector<lyr::animations::Instance*> seen;
    // Thirty steps of 10 ms cover the two animations of 100 each and leave time for the default.
    // An instance is noted only when it differs from the last one noted, so the list holds the
    // changes and not the frames.
    for (int i = 0; i < 30; ++i) {
        clock.advance(10);
        frame();
        if (seen.empty() || seen.back() != a->currentPortalInstance()) {
            seen.push_back(a->currentPortalInstance());
        }
    }
    EXPECT_EQ(seen, (std::vector<lyr::animations::Instance*>{a->shrinkPortalInstance(), a->expandingPortalInstance(),
                                                              a->defaultPortalInstance()}));
    EXPECT_FALSE(a->defaultPortalInstance()->paused());
}

// Stops once while the ball shrinks and once while it grows. Neither size nor position may change
// during the pause, and the teleport must still finish after resume.
TEST_F(PortalsTest, APauseInEitherPhaseFreezesTheBall)
{
    addPortal("portal_a", Point2D(100, 100), "portal_b");
    addPortal("portal_b", Point2D(500, 100), "", false, "", "gate", 1);
    place();
    for (double into : {50.0, 250.0}) {
        SCOPED_TRACE(into);
        game::Ball* ball = bindBall(Point2D(100, 100), Point2D(0, -100));
        portals->tryStartTeleporting(portals->activePortals()[0], ball);
        // The second phase begins only in a step that sees more than 200 ms. For 250 the time is
        // therefore split into 201 and 49, which leaves the ball partly grown; a single step of
        // 250 would only just have started the growing.
        advance(into < 200 ? into : 201);
        if (into > 200) {
            advance(into - 201);
        }
        const double diameter = ball->diameterSize();
        const Point2D at = ball_body->position();
        portals->pause();
        // A second is far longer than either phase of 200 ms, so a pause that let time run on
        // would show in the size or the position.
        advance(1000);
        EXPECT_EQ(ball->diameterSize(), diameter);
        EXPECT_EQ(ball_body->position(), at);
        portals->resume();
        // Two steps, since one step can end only one phase. A ball stopped while shrinking needs
        // the first to reach the destination and the second to be let go.
        advance(250);
        advance(250);
        EXPECT_TRUE(portals->runningTeleports().empty());
        // Lets the 700 ms waiting time run out before the next pass teleports the ball again.
        advance(1000);
    }
}

// Calls init without fetchLinkedPortals, so the entry has an empty list of destinations. With
// place() it would lead to itself. The start must then be refused before anything happens: no
// teleport, no sound, no move.
TEST_F(PortalsTest, AnEntryWithoutDestinationsLeavesTheBallAlone)
{
    addPortal("portal_a", Point2D(100, 100));
    portals->init(database.get(), scene.get(), world.get(), nullptr);
    game::Ball* ball = bindBall(Point2D(130, 100), Point2D(0, -100));
    portals->tryStartTeleporting(portals->activePortals()[0], ball);
    EXPECT_TRUE(portals->runningTeleports().empty());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    EXPECT_EQ(ball_body->position(), Point2D(130, 100));
}

// Runs each strategy directly through applyStrategy, without a teleport: first as ranges over many
// draws, then the special cases, and last the exact draws on a fixed seed.
TEST_F(PortalsTest, SpeedChangeStrategies)
{
    // The length is 50, which gives the bounds below: a slow-down to 0.5 reaches down to 25, and a
    // speed-up to 1.5 reaches up to 75.
    const Point2D v(30, -40);
    struct Case
    {
        const char* name;
        const char* strategy;
        double slowDown, minSpeed, speedUp, maxSpeed;
        Point2D velocity;
        double lowest, highest; // the speed's range; exact for equal bounds
        bool sameDirection;
    };
    // The limits act on the result of the draw. With 0.5 the slowed speed lies between 25 and 50,
    // under the minimum of 100, so it is exactly 100 every time. A maximum of 0 is a real limit
    // and not "no limit": the speed becomes 0 and there is no direction left to compare.
    const Case cases[] = {
        {"no_change", "no_change", 0, 0, 0, 1000, v, 50, 50, true},
        {"an unknown name changes nothing", "teleport_sideways", 0, 0, 0, 1000, v, 50, 50, true},
        {"random_slowdown with 2.5 uses 0.5", "random_slowdown", 2.5, 0, 0, 1000, v, 25, 50, true},
        {"random_slowdown raises a slow ball to the minimum", "random_slowdown", 0.5, 100, 0, 1000, v, 100, 100, true},
        {"random_speedup with 0.5 uses 1.5", "random_speedup", 0, 0, 0.5, 1000, v, 50, 75, true},
        {"random_speedup with -0.5 uses 1.51", "random_speedup", 0, 0, -0.5, 1000, v, 50, 75.5, true},
        {"random_speedup with maximum 0 stops the ball", "random_speedup", 0, 0, 1.4, 0, v, 0, 0, false},
        {"random_direction keeps the length", "random_direction", 0, 0, 0, 1000, v, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are not in the order of the Case fields: each speed limit comes before its
        // coefficient.
        portals->setTeleportProperties(700, c.minSpeed, c.slowDown, c.maxSpeed, c.speedUp);
        // One draw could fall inside the range by chance, so each case is drawn fifty times.
        for (int draw = 0; draw < 50; ++draw) {
            const Point2D out = portals->applyStrategy(c.strategy, c.velocity);
            const double speed = lyr::p2d::modulo(out);
            EXPECT_GE(speed, c.lowest - 1e-9);
            EXPECT_LE(speed, c.highest + 1e-9);
            if (c.sameDirection) {
                // A cross product of 0 means the two velocities are parallel; the dot product
                // below then rules out the opposite direction.
                EXPECT_NEAR(out.x() * c.velocity.y() - out.y() * c.velocity.x(), 0.0, 1e-9);
                EXPECT_GE(out.x() * c.velocity.x() + out.y() * c.velocity.y(), 0.0);
            }
        }
    }
    EXPECT_EQ(portals->applyStrategy("invert", v), Point2D(-30, 40));
    // A ball at rest slowed down leaves along the diagonal at the minimum speed.
    portals->setTeleportProperties(700, 100, 0.5, 0, 0);
    // A velocity of zero has no direction to keep, so the diagonal is used: about 70.71 on each
    // axis, which together make the minimum speed of 100.
    const Point2D still = portals->applyStrategy("random_slowdown", Point2D(0, 0));
    EXPECT_NEAR(still.x(), 0.7071067811865476 * 100, 1e-9);
    EXPECT_NEAR(still.y(), 0.7071067811865476 * 100, 1e-9);
    // Tuning of a huge value gives no finite speed: the ball keeps its own.
    portals->setTeleportProperties(700, 0, 0, 1e308, std::nan(""));
    gametesting::LogCapture log;
    EXPECT_EQ(portals->applyStrategy("random_speedup", Point2D(3, 4)), Point2D(3, 4));
    EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 1u);

    // On a fixed seed the draws follow the rules: the destination's pick, then u from two outputs.
    addPortal("portal_a", Point2D(100, 100), "portal_b,portal_c,portal_b", false, "random_direction");
    addPortal("portal_b", Point2D(300, 100), "", false, "", "gate", 1);
    addPortal("portal_c", Point2D(500, 100), "", false, "", "gate", 2);
    place();
    Portal* a = portals->activePortals()[0];
    // Seeding comes after the placement, so both generators start from the same state. From here
    // on every draw on one side needs the same draw on the other, in the same order, or all later
    // expectations drift apart.
    portals->generator().seed(7);
    std::mt19937 twin(7);
    for (int i = 0; i < 20; ++i) {
        const Portal* expected = a->linkedPortals()[game::pickUniform(twin, 3)];
        EXPECT_EQ(a->getRandomDestination(portals->generator()), expected);
    }
    // Taken after the twenty picks, at the point the portals' own generator has reached. The
    // number becomes an angle, a share of the full turn, and the speed of 10 is kept.
    const double u = game::uniformUnit(twin);
    const Point2D out = portals->applyStrategy("random_direction", Point2D(0, 10));
    EXPECT_NEAR(out.x(), std::cos(u * 6.283185307179586) * 10, 1e-9);
    EXPECT_NEAR(out.y(), std::sin(u * 6.283185307179586) * 10, 1e-9);
}

// Counts allocations while two teleports are running. The count covers only process(), pause and
// resume: the loop does not call frame(), so what animations or drawing may allocate stays out of
// it.
TEST_F(PortalsTest, FramesOfRunningTeleportsAndAPauseAllocateNothing)
{
    for (int i = 0; i < 8; ++i) {
        // Odd portals lead to portal_0 and even ones to themselves, so the two teleports started
        // below, from portals 1 and 3, share a destination.
        addPortal("portal_" + std::to_string(i), Point2D(50 + 90 * i, 100), i % 2 ? "portal_0" : "", false, "",
                  "gate", static_cast<unsigned int>(i));
    }
    place();
    game::Ball* ball = bindBall(Point2D(50, 100), Point2D(0, -100));
    game::Ball second;
    lyr::Ref<lyr::Sprite2D> secondSprite = lyr::makeRef<lyr::Sprite2D>();
    secondSprite->setArea(lyr::Rect2D(0, 0, 30, 30));
    lyr::Ref<lyr::p2d::Body> secondBody = lyr::makeRef<lyr::p2d::Body>();
    secondBody->setShape(new lyr::p2d::Circle(Point2D(0, 0), 15));
    // A second ball beside the game's own, with no overlay. Teleports are kept per ball, so both
    // can run at the same time.
    second.set(secondSprite.get(), nullptr, secondBody.get());
    portals->tryStartTeleporting(portals->activePortals()[1], ball);
    portals->tryStartTeleporting(portals->activePortals()[3], &second);
    ASSERT_EQ(portals->runningTeleports().size(), 2u);
    clock.advance(20);
    // One step before counting starts, so what the first step may set up is not charged to the
    // later ones.
    portals->process();
    long before = lyrtest::allocationCount();
    // Together with the step before, the clock reaches 120 ms, under the 200 ms of the first
    // phase. All counted steps therefore shrink both balls, and none of them changes phase.
    for (int i = 0; i < 5; ++i) {
        clock.advance(20);
        portals->process();
        EXPECT_EQ(lyrtest::allocationCount(), before) << "frame " << i;
        // Read again on each pass, so that allocations made while reporting one failure do not
        // make the following frames fail too.
        before = lyrtest::allocationCount();
    }
    // The real operations, past the recorder this program puts in front of them.
    __real__ZN4game7portals7Portals5pauseEv(portals);
    __real__ZN4game7portals7Portals6resumeEv(portals);
    // The count was last read at the end of the loop, so this one check covers both calls.
    EXPECT_EQ(lyrtest::allocationCount(), before) << "pause and resume";
    // The ball was declared before its sprite and body, which are therefore released first at the
    // end of the scope. Unbinding here means it no longer refers to them by then.
    second.set(nullptr, nullptr, nullptr);
}

} // namespace
