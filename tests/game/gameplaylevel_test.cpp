// The level build: a fixture level database entered through the real level transition on a window, and built
// again and again on a renderer without one for the tables (enemy life, theme, completion bonus, tuning values,
// the ball's and the player's start, missing values). The collision handlers and the theme are recorded through
// the linker (gamecallspy.h).
#include "cardkinds.h"
#include "gamecallspy.h"

#include "tests/widgets/hudshown.h"
#include "gametesting.h"
#include "gamewindowtesting.h"

#include "game/artifacts/repelballforce.h"
#include "game/bonus/bonuses.h"
#include "bonuskinds.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/cards/cards.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/menu/pausemenu.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/player/player.h"
#include "widgets/hud.h"

#include "db/dbdatabase.h"
#include "font/ftfont.h"
#include "gl/camera.h"
#include "jsglue/callables.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "pipeline/delegate.h"
#include "pipeline/step.h"
#include "resource/folder.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Tag type for gametesting::Expose: its nested type is the pointer-to-member that the
// instantiation further down binds to GameplayProcess::m_chapter. It shares nothing with
// game::Chapter, the book's chapter, but the name.
struct Chapter
{
    using type = int32_t GameplayProcess::*;
};
// Same pattern for the flag that makes a build restore the saved game; LevelFixture::continuing()
// hands it out for writing.
struct Continuing
{
    using type = bool GameplayProcess::*;
};
// Tag for the flag that makes the populate and start callbacks run the act's screen in place of
// the level.
struct ScreenBeforeAct
{
    using type = bool GameplayProcess::*;
};

} // namespace

// An explicit instantiation may name a private member, because access checks do not apply to its
// arguments. It has to stand in a namespace enclosing gametesting, so the unnamed namespace is
// closed before these three lines and opened again after them.
template struct gametesting::Expose<Chapter, &GameplayProcess::m_chapter>;
template struct gametesting::Expose<Continuing, &GameplayProcess::m_continuing>;
template struct gametesting::Expose<ScreenBeforeAct, &GameplayProcess::m_screen_before_act>;

namespace
{

using gametesting::Exposed;
using gametesting::GameCall;
using gametesting::GameCallSpy;
using gametesting::LogCapture;
using lyr::Point2D;

// The level's property entries as the database file writes them.
std::string text(const std::string& value)
{
    // The value goes in without JSON escaping. A caller who wants a line break writes the JSON
    // escape, such as "\\r\\n" in C++ source, and a bare quote in the value would end the JSON
    // string early.
    return R"({"type":"lyr::String","value":")" + value + R"("})";
}
std::string flag(bool value)
{
    return std::string(R"({"type":"bool","value":)") + (value ? "true" : "false") + "}";
}
std::string integer(int value)
{
    return R"({"type":"int","value":)" + std::to_string(value) + "}";
}
std::string number(double value)
{
    // std::to_string writes a double with six decimals, so 1.5 becomes 1.500000 and anything finer
    // than a millionth is lost.
    return R"({"type":"double","value":)" + std::to_string(value) + "}";
}
std::string point(double x, double y)
{
    return R"({"type":"lyr::Point2D","value":{"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}}";
}

std::string jsonRect(double x0, double y0, double x1, double y1)
{
    // Corners run from (x0, y0) along the lower edge to (x1, y0), then up to (x1, y1) and back to
    // (x0, y1). The player test reads corner 0 of a sprite's area as the lower left one.
    auto p = [](double x, double y) { return R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}"; };
    return R"({"p1":)" + p(x0, y0) + R"(,"p2":)" + p(x1, y0) + R"(,"p3":)" + p(x1, y1) + R"(,"p4":)" + p(x0, y1) +
           "}";
}

/// A level database in the engine's file form: the scene "main", one "card_" sprite per card in a row, the ways
/// "ball_position" (one per start point) and "pivot_points_for_cards", and the properties given.
struct FixtureLevel
{
    // Number of card sprites; 0 gives an empty node list. The names are "card_0" plus the number,
    // so the usual two-digit form holds up to nine cards.
    int cards = 6;
    // Pairs of a property's name and its entry, already in JSON as text(), flag(), integer(),
    // number() or point() return it. json() copies them in the given order and does not look for
    // repeated names.
    std::vector<std::pair<std::string, std::string>> properties;
    // One "ball_position" way is written for each point, in this order, which matters because the
    // tests expect the last way that has a point to win.
    std::vector<Point2D> ballPositions = {Point2D(400, 440)};
    /// "ball_position" ways without a point, after the others.
    int emptyBallWays = 0;
    // When false the "ways" table is left out altogether, pivots included, and ballPositions and
    // emptyBallWays have no effect.
    bool ways = true;

    // Writes the whole database as text, first collecting the properties, nodes and ways in
    // strings of their own. Major ids come from one counter across the tables: the scene has 1,
    // six cards take 2 to 7, the ball's way 8 and the pivots' way 9. Minor ids start again at 1 in
    // each table.
    std::string json() const
    {
        std::string props;
        for (const auto& [name, entry] : properties) {
            props += (props.empty() ? "\"" : ",\"") + name + "\":" + entry;
        }
        std::string nodes;
        std::string pivots;
        unsigned int major = 2;
        for (int i = 0; i < cards; ++i) {
            // Cards are 40 wide and 56 high, 100 apart, with their lower edge at 400. The third
            // one (i = 2) spans 300 to 340 across and 400 to 456 up.
            const double x = 100.0 + 100 * i;
            // Counted from 1 and used three times: as the card's layer, as its minor id and as the
            // end of its name.
            const std::string id = std::to_string(i + 1);
            nodes += std::string(i == 0 ? "" : ",") + R"({"active":true,"angle":0,"area":)" +
                     jsonRect(x, 400, x + 40, 456) +
                     R"(,"color":{"a":0,"b":255,"g":255,"r":255},"flipx":false,"flipy":false,"layer":)" + id +
                     R"(,"majorid":)" + std::to_string(major++) + R"(,"minorid":)" + id + R"(,"name":"card_0)" +
                     id + R"(","options":"cards/red","scene":1,"texturecoordinates":)" + jsonRect(0, 0, 40, 56) +
                     R"(,"type":"lyr::Sprite2D","visible":true})";
            // The pivot is the card's middle: half the width is 20, and 400 + 56 / 2 is 428. For
            // the third card that is (320, 428).
            pivots += std::string(i == 0 ? "" : ",") + R"({"x":)" + std::to_string(x + 20) + R"(,"y":428})";
        }
        std::string tables = R"("scenes":[{"active":true,"layer":1,"majorid":1,"minorid":1,"name":"main",)"
                             R"("type":"lyr::Scene"}],"scenenodes":[)" +
                             nodes + "]";
        if (ways) {
            std::string list;
            unsigned int minor = 1;
            // Captures the list and both counters by reference, so a call appends one way and
            // moves the ids on for the next. The points are JSON already; an empty string gives a
            // way with an empty "waypoints" array.
            auto way = [&](const std::string& name, const std::string& points) {
                list += std::string(list.empty() ? "" : ",") + R"({"active":true,"closed":false,"majorid":)" +
                        std::to_string(major++) + R"(,"minorid":)" + std::to_string(minor++) + R"(,"name":")" + name +
                        R"(","totaltime":100,"type":"lyr::Way","waypoints":[)" + points + "]}";
            };
            for (const Point2D& p : ballPositions) {
                way("ball_position", R"({"x":)" + std::to_string(p.x()) + R"(,"y":)" + std::to_string(p.y()) + "}");
            }
            for (int i = 0; i < emptyBallWays; ++i) {
                way("ball_position", "");
            }
            way("pivot_points_for_cards", pivots);
            // The leading comma is needed here because the scene nodes come before it in the
            // tables object; without ways no comma is left dangling.
            tables += R"(,"ways":[)" + list + "]";
        }
        return R"({"properties":{)" + props + R"(},"tables":{)" + tables + "}}";
    }
};

/// The tuning values and hooks of the fixture's scripts: every hook appends its name and arguments to "calls".
const char* const TuningScript = R"js(
var calls = [];
function note(name, args) { calls.push(name + "(" + Array.prototype.join.call(args, ",") + ")"); }
var game = {
    GameplayProcess: {
        defaultScreenHeight: 600, maxBallSpeed: 700, topWallOffset: 40,
        ballDefaultGravity: {x: 0, y: -400}, ballRadius: 12,
        wallRotationFriction: 0.5, wallRestitutionCoefficient: 0.9,
        bossRotationFriction: 0.25, bossRestitutionCoefficient: 0.75,
        defaultPlayerSprite: "tavri_main/tavri_back_1", defaultHorizontalSpeed: 320,
        onBeforeLevelPopulated: function() { note("onBeforeLevelPopulated", arguments); },
        onLevelPopulated: function() { note("onLevelPopulated", arguments); },
        onLevelStart: function() { note("onLevelStart", arguments); },
        onLevelLeave: function() { note("onLevelLeave", arguments); }
    },
    Backgrounds: {
        init: function() { note("Backgrounds.init", arguments); },
        onLevelPopulated: function() { note("Backgrounds.onLevelPopulated", arguments); }
    },
    initActTransition: function() { note("initActTransition", arguments); },
    ActTransition: { initReferences: function() { note("ActTransition.initReferences", arguments); } }
};
)js";

/// The level build's groups, in the order they are made.
const std::vector<std::string> LevelGroups = {"boss",   "artifact_rocket", "player_gohei", "player_damage", "omamori",
                                              "bonus",  "bullet",          "rocket",       "cards",         "portal",
                                              "turret", "ball",            "pad",          "walls"};

/// The collision handlers: groups and the member each calls, in install order.
struct Handler
{
    // The two groups in the order in which the test passes them to allHandlersForGroups(), and the
    // member name under which the spy records the call.
    const char* first;
    const char* second;
    const char* member;
};
// The order is part of the expectation: entry i is compared with the world's handler i. A handler
// that is added or moved in the build has to be added or moved here too, and the counts of 20
// elsewhere in the tests adjusted.
const std::vector<Handler> Handlers = {
    {"walls", "ball", "onCollisionWallsBall"},
    {"player_gohei", "ball", "onCollisionGoheiBall"},
    {"player_damage", "ball", "onCollisionPlayerDamageBall"},
    {"walls", "omamori", "onCollisionWallsOmamori"},
    {"ball", "omamori", "onCollisionBallOmamori"},
    {"ball", "cards", "onCollisionBallCards"},
    {"artifact_rocket", "cards", "onCollisionArtifactRocketCards"},
    {"ball", "boss", "onCollisionBallBoss"},
    {"artifact_rocket", "boss", "onCollisionArtifactRocketBoss"},
    {"rocket", "boss", "onCollisionRocketBoss"},
    {"bonus", "walls", "onCollisionBonusWalls"},
    {"bonus", "player_gohei", "onCollisionBonusGohei"},
    {"bullet", "walls", "onCollisionBulletWalls"},
    {"bullet", "ball", "onCollisionBulletBall"},
    {"player_gohei", "bullet", "onCollisionGoheiBullet"},
    {"player_damage", "bullet", "onCollisionPlayerDamageBullet"},
    {"player_damage", "boss", "onCollisionPlayerDamageBoss"},
    {"rocket", "cards", "onCollisionRocketCards"},
    {"ball", "pad", "onCollisionBallPad"},
    {"ball", "portal", "onCollisionBallPortal"},
};

// Copies the engine's list into standard types, so that EXPECT_EQ can compare it with LevelGroups
// and print both on a mismatch.
std::vector<std::string> strings(const lyr::Vector<lyr::String>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// Gives nullptr both for an index past the end and for a scene that is not a lyr::Scene, which
// lets a test assert on the result instead of reading out of bounds.
lyr::Scene* sceneAt(lyr::Renderer* renderer, size_t index)
{
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    return index < scenes.size() ? dynamic_cast<lyr::Scene*>(scenes[index]) : nullptr;
}

/// What the level build needs of the game in both fixtures: the scripts, the ball's looks, the book and the
/// player's class-wide bodies (put back afterwards).
class LevelFixture
{
public:
    // Needs a finished game, as it reads the script context and the process from it. The fixtures
    // therefore call it as the last step of their SetUp. The tuning script runs before any level
    // is built, since the build reads its values and calls its hooks.
    void setUpLevels(Game* game)
    {
        m_game = game;
        process = game->gameplayProcess();
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(TuningScript, true, &error)) << error;
        // A ball sprite of 24 by 24, which the ball test finds as 12 to each side of the centre.
        // The body's radius of 12 comes separately, from ballRadius in the script.
        process->setBallParameters(24, 24, "textures/ball", "ball/overlay");
        // With default and actual resolution equal the scale is 1, so tests that leave both alone
        // can expect positions and speeds as written in the level.
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        // The box and the bodies are static members of Player and outlive the test. They have to
        // be read before the two setters below overwrite them.
        m_box = game::player::Player::gameplayIdleBoundingBoxOffset();
        m_bodies = {game::player::Player::getGoheiCollisionBodyRadius(),
                    game::player::Player::getGoheiCollisionBodyOffset(),
                    game::player::Player::getHurtCollisionBodyRadius(),
                    game::player::Player::getHurtCollisionBodyOffset()};
        // The box starts 8 from the sprite's left and is 32 wide, so its middle lies at 8 + 32 / 2
        // = 24. The player test expects both bodies there.
        game::player::Player::setGameplayBoundingBoxOffset(lyr::Rect2D(8, 0, 40, 96));
        // Striking body: radius 30, offset 60. Hurt body: radius 20, offset 25. The values differ
        // so that a test can tell the two bodies apart.
        game::player::Player::setGameplayBodyProperties(30, 60, 20, 25);
    }
    void tearDownLevels()
    {
        // Puts back what setUpLevels() saved, so it has to run after it. It touches static state
        // only and needs no game.
        game::player::Player::setGameplayBoundingBoxOffset(m_box);
        game::player::Player::setGameplayBodyProperties(m_bodies[0], m_bodies[1], m_bodies[2], m_bodies[3]);
        // The resolutions are not saved beforehand as the bodies are; both go to 0 by 0 whatever
        // they were.
        ScreenResolution::setDefaultResolution(0, 0);
        ScreenResolution::setActualResolution(0, 0);
    }

    /// Registers the fixture under the name (replacing a database of that name) and makes it the current level,
    /// the last of chapter 0.
    void addLevel(const std::string& name, const FixtureLevel& level)
    {
        // Any database under the same name is removed first, so a test can register a changed
        // level again. The level's text is parsed by the real loader, and a mistake in the JSON
        // shows up as a failed load here.
        lyr::Renderer* renderer = m_game->renderer();
        renderer->removeDatabase(name);
        auto* database = new lyr::db::Database();
        database->setRenderer(renderer);
        ASSERT_TRUE(database->load(level.json()));
        ASSERT_TRUE(renderer->addDatabase(name, database));
        game::Book& book = m_game->book();
        // The chapter is made on the first call; later calls add their levels to it.
        if (book.m_chapters.empty()) {
            book.m_chapters.push_back(game::Chapter());
        }
        // The name is appended even if the book has it already, so the list grows with each call.
        // The current level is the index of the entry just added: 0 after the first call, 2 after
        // the third.
        book.m_chapters[0].m_levels.push_back(name);
        process->setCurrentLevel(static_cast<int>(book.m_chapters[0].m_levels.size()) - 1);
    }

    // Runs code in the game's own context, where changes stay for the rest of the test; later rows
    // of a table see what earlier rows did. A failed assertion leaves this helper but not the test
    // that called it.
    void script(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(m_game->context()->eval(code, true, &error)) << error;
    }
    /// The hooks' calls so far, separated by ";".
    std::string calls() const { return m_game->evalAndGet<lyr::String>("calls.join(';')").valueOr("<none>"); }

    // Returns a reference to the process's own member, so assigning to it changes the game
    // directly, without any of the process's methods running.
    bool& continuing() { return process->*Exposed<Continuing>::member; }
    bool& screenBeforeAct() { return process->*Exposed<ScreenBeforeAct>::member; }
    int32_t& chapter() { return process->*Exposed<Chapter>::member; }

    /// Builds and starts the current level as the transition does, the old scenes cleared first.
    void buildAndStart()
    {
        // The order matters: levelIsLoaded() adds the level's scenes to the renderer, so the old
        // ones must be gone first, and levelIsReady() starts what was just built. The tests count
        // exactly two scenes afterwards.
        m_game->renderer()->clearScenes();
        process->levelIsLoaded();
        process->levelIsReady();
    }

    // Borrowed from the game and valid as long as the game lives. It is public because the tests
    // drive the process directly.
    GameplayProcess* process = nullptr;

private:
    // Not owned here; the test fixture that calls setUpLevels() holds the game.
    Game* m_game = nullptr;
    lyr::Rect2D m_box;
    // Striking radius, striking offset, hurt radius, hurt offset: the order in which
    // setGameplayBodyProperties() takes them back.
    std::vector<double> m_bodies;
};

// On a window with the staged core resources and fonts, the level entered through the real transition.
class LevelBuildTest : public gametesting::GameWindowTest, public LevelFixture
{
public:
    // Runs once for the suite, before any fixture object exists, and therefore before the first
    // label is made.
    static void SetUpTestSuite()
    {
        // Font sizes are built when a label first asks for them.
        lyr::freetype::Font::setMinCacheFontSize(1);
        // With both ends at 1 the range covers a single size, so little is built ahead of need.
        lyr::freetype::Font::setMaxCacheFontSize(1);
    }

    void SetUp() override
    {
        // The base class has to go first, since the lines below use its game. An assertion failing
        // inside it returns from the base method alone, so the check that follows keeps this
        // method from going on with a game that may not exist.
        GameWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadList("", "resources_core.json");
        loadList("", "fonts.json");
        gametesting::registerCardKinds(*game);
        setUpLevels(game.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: this class's changes are undone before the base class takes down
        // its own.
        tearDownLevels();
        GameWindowTest::TearDown();
    }

    /// Enters the current level through the transition, with the process's callbacks, and runs it to its end.
    void enterThroughTheTransition()
    {
        // A local copy, so that the callbacks hold the process pointer itself and not the fixture.
        GameplayProcess* p = process;
        // Taken from the book at the current index, so addLevel() must have been called before.
        const lyr::String name = game->book().m_chapters[0].m_levels[process->getCurrentLevel()];
        game->transition()->startTransition([p] { p->levelIsLoaded(); }, [p] { p->levelIsReady(); }, name, "playing",
                                            game::LTT_Fade);
        // Keyboard events coming back on are the sign that the transition has ended. The loop
        // relies on startTransition() having turned them off; if they were on here, it would not
        // run at all. It stops after 200 runs of 50 or as soon as the game has quit, so a stuck
        // transition fails instead of hanging.
        for (int i = 0; i < 200 && (!game->isKeyboardEventsEnabled() && quits == 0); ++i) {
            run(50);
        }
        ASSERT_TRUE(game->isKeyboardEventsEnabled()) << "the transition did not finish";
    }
};

// The broad check of one complete level: scenes, physics groups, walls, handlers, HUD and running
// state after the real transition. The table tests further down vary single properties and lean on
// this one for the rest.
TEST_F(LevelBuildTest, TheTransitionBuildsTheFixtureLevelAndStartsIt)
{
    FixtureLevel level;
    level.properties = {{"completion_bonus", integer(1000)}, {"ball_initial_velocity", point(0, 0)}};
    addLevel("fixture", level);
    game::player::Status* status = process->getPlayerStatus();
    // Set before the level is entered, because the HUD is filled while the level is built; the
    // same three numbers are looked for in it below.
    status->lives = 3;
    status->bombs = 2;
    status->score = 150;
    enterThroughTheTransition();

    // The background scene at layer 0, made active; the main scene at layer 1 with its own orthographic camera.
    ASSERT_EQ(renderer->scenes().size(), 2u);
    // Scenes are taken by index, background first. The size asserted just above also shows that no
    // scene of the transition is left over, which would make three.
    lyr::Scene* background = sceneAt(renderer, 0);
    lyr::Scene* main = sceneAt(renderer, 1);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(background->objectName(), "Background");
    EXPECT_TRUE(background->active());
    EXPECT_EQ(main->objectName(), "MainScene");
    EXPECT_NE(dynamic_cast<lyr::OrthographicCamera*>(main->getCamera()), nullptr);

    lyr::p2d::World* world = process->world();
    ASSERT_NE(world, nullptr);
    // Compares order as well as content, so a group that is made earlier or later than before
    // fails here too.
    EXPECT_EQ(strings(world->existingGroups()), LevelGroups);
    EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 6u);
    EXPECT_EQ(process->cards()->cards().size(), 6u);
    for (const char* group : {"player_gohei", "player_damage", "ball"}) {
        EXPECT_EQ(world->amountOfBodiesInGroup(group), 1u) << group;
    }
    // Layer 0 puts the sprite before the rest of the scene. For the ball's two sprites and the HUD
    // the checks ask only for 0 or more, meaning that they are on the scene at all.
    EXPECT_EQ(main->findLayer(process->playerSprite()), 0) << "the player's sprite comes first";
    EXPECT_GE(main->findLayer(process->ball()->sprite()), 0);
    EXPECT_GE(main->findLayer(process->ball()->overlaySprite()), 0);

    // The walls around (0, 0) to (800, 600 - 40).
    ASSERT_NE(process->walls(), nullptr);
    // Pairs of a wall's side and its position along the axis. Sorting them makes the test
    // independent of the order in which the walls were created.
    std::vector<std::pair<int, double>> bounds;
    for (lyr::p2d::Body* wall : process->walls()->bodies()) {
        const auto* bound = dynamic_cast<const lyr::p2d::Bound*>(wall->currentShape());
        ASSERT_NE(bound, nullptr);
        EXPECT_TRUE(world->isInGroup("walls", wall));
        bounds.emplace_back(bound->type(), bound->position());
    }
    // Sorts by the side's enum value. The expected list is not sorted, so it has to be written in
    // that same order: left, right, down, up. The upper wall is at 560 because topWallOffset in
    // the script takes 40 off the height of 600.
    std::sort(bounds.begin(), bounds.end());
    const std::vector<std::pair<int, double>> around = {
        {lyr::p2d::BT_LEFT, 0}, {lyr::p2d::BT_RIGHT, 800}, {lyr::p2d::BT_DOWN, 0}, {lyr::p2d::BT_UP, 560}};
    EXPECT_EQ(bounds, around);

    // Twenty handlers in the table's order, each calling its own member of the process.
    const lyr::Vector<lyr::p2d::BasicCollisionHandler*> installed = world->allHandlers();
    // Asserted, not just expected, because the loop below indexes the installed handlers with the
    // table's index.
    ASSERT_EQ(installed.size(), Handlers.size());
    // Plain bodies that belong to no world and stand for no ball or card. The references keep them
    // alive through the loop.
    lyr::Ref<lyr::p2d::Body> a(new lyr::p2d::Body());
    lyr::Ref<lyr::p2d::Body> b(new lyr::p2d::Body());
    // The bare bodies would mean nothing to the real handlers, so the calls are recorded instead
    // of carried out. The spy is shared between tests, hence the switch back after the loop.
    GameCallSpy::instance().collisionHandlersRecordOnly = true;
    for (size_t i = 0; i < Handlers.size(); ++i) {
        SCOPED_TRACE(Handlers[i].member);
        const lyr::Vector<lyr::p2d::BasicCollisionHandler*> pair =
            world->allHandlersForGroups(Handlers[i].first, Handlers[i].second);
        // One handler per pair of groups: none would mean a collision without effect, and two
        // would answer the same collision twice.
        ASSERT_EQ(pair.size(), 1u);
        EXPECT_EQ(pair[0], installed[i]);
        installed[i]->invoke(lyr::p2d::BasicCollisionEvent(a.get(), b.get(), 0));
        // Looks for the expected member by name. If a handler were wired to another entry's
        // member, the count for its own name would be 0 at this point.
        const std::vector<GameCall> recorded = GameCallSpy::instance().callsOf({Handlers[i].member});
        EXPECT_EQ(recorded.size(), 1u);
    }
    GameCallSpy::instance().collisionHandlersRecordOnly = false;

    // The HUD on the main scene with the player's values and the cards' life.
    widgets::HUD* hud = process->hud();
    // The numbers are read back from the HUD itself, not from the status, so this covers the way
    // from one to the other. An enemy life of 6 is one for each of the fixture's six cards.
    EXPECT_GE(main->findLayer(hud), 0);
    const widgets::HUD::PlayerInfo shown = hudtesting::shown(hud);
    EXPECT_EQ(shown.life, 3u);
    EXPECT_EQ(shown.bombs, 2u);
    EXPECT_EQ(shown.score, 150u);
    EXPECT_EQ(shown.enemy_life, 6u);
    // Checks the text on the label too: the HUD's own prefix followed by the count.
    EXPECT_EQ(std::string(hud->enemyLifeWidget()->countLabel()->string()), std::string(hud->layoutSettings().count_prefix) + "6");

    // Started: running, the battle waiting for its first key, the popups on the topmost scene.
    EXPECT_TRUE(process->isRunning());
    // Running and having begun the battle are separate states; a level that has just been started
    // is in the first but not yet in the second.
    EXPECT_FALSE(process->isStartedLevelBattle());
    EXPECT_FALSE(game->isPaused());
    EXPECT_EQ(process->completionBonus(), 1000);
    EXPECT_EQ(status->enemy_life, 6u);
    EXPECT_EQ(process->pauseMenu()->scene(), main);
    EXPECT_EQ(process->resolutionConfirmMenu()->scene(), main);
    // The script's 700 arrives unchanged because the window is as high as defaultScreenHeight. The
    // tuning test shows the scaling at double the height.
    EXPECT_DOUBLE_EQ(process->gameplaySettings()->max_ball_speed, 700.0);
    EXPECT_EQ(quits, 0);
}

// Three levels are registered so that the index (2) and the number the hooks get (3) differ, and
// the chapter likewise goes from 0 to 1.
TEST_F(LevelBuildTest, HooksRunInOrderWithChapterAndLevelCountedFromOne)
{
    addLevel("first", FixtureLevel());
    addLevel("second", FixtureLevel());
    addLevel("third", FixtureLevel());
    ASSERT_EQ(process->getCurrentLevel(), 2);
    // The start hook sees the flags as they were: the running flag is set and the continuing flag cleared after it.
    std::vector<std::pair<bool, bool>> flagsAtStart;
    // Makes a script function that reads the two flags at the moment it is called. It writes into
    // a local vector by reference, so the hook must not run after this test's body has ended.
    game->context()->registerCallable("noteFlags", new ::jsglue::VoidLambda<>([this, &flagsAtStart] {
                                          flagsAtStart.emplace_back(process->isRunning(), process->isContinuingGame());
                                      }),
                                      true);
    // Still notes its own call, so the list of calls compared below stays the same as with the
    // original hook.
    script("game.GameplayProcess.onLevelStart = function() { note('onLevelStart', arguments); noteFlags(); };");
    // A continued level: restored at the size it was saved.
    continuing() = true;
    // The saved size equals the current one, so nothing is rescaled. The player's (400, 48) is the
    // middle of a 64 by 96 sprite standing on the floor at the window's centre.
    game->progressStatus().m_save_resolution = lyr::Size2D(800, 600);
    game->progressStatus().m_player_position = Point2D(400, 48);
    // Has to exist before the level is entered, as it collects the lines logged from here on.
    LogCapture log;
    enterThroughTheTransition();

    EXPECT_EQ(calls(), "Backgrounds.init(1,3);onBeforeLevelPopulated(1,3);Backgrounds.onLevelPopulated(1,3);"
                       "onLevelPopulated(1,3);onLevelStart(1,3)");
    // A single entry shows that the hook ran once; its values are not yet running and still
    // continuing. The two checks after it find both flags the other way round.
    EXPECT_EQ(flagsAtStart, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_TRUE(process->isRunning());
    EXPECT_FALSE(process->isContinuingGame());
    int currentLevelLines = 0;
    for (const gametesting::Logged& line : log.lines()) {
        // The log line carries the index counted from 0, unlike the hooks' arguments. Priority and
        // text must both match for the line to count.
        currentLevelLines += line.text == "Current level: 2" && line.priority == lyr::log::DEBUG ? 1 : 0;
    }
    EXPECT_EQ(currentLevelLines, 1);
}

// Backgrounds.onLevelPopulated and GameplayProcess.onLevelPopulated are evaluated together as one
// script. An exception in the first therefore takes the second with it, while the hooks evaluated
// separately still run.
TEST_F(LevelBuildTest, TheTwoPopulatedHooksAreOneTextAndAFailingHookLeavesTheBuildGoing)
{
    addLevel("fixture", FixtureLevel());
    script("game.Backgrounds.onLevelPopulated = function() { throw new Error('no picture'); };"
           "game.GameplayProcess.onBeforeLevelPopulated = function() { throw new Error('not ready'); };");
    LogCapture log;
    buildAndStart();
    // onBeforeLevelPopulated is absent because its replacement throws without a note.
    // onLevelPopulated is absent although it was not replaced, because it comes after the throwing
    // call in the same script.
    EXPECT_EQ(calls(), "Backgrounds.init(1,1);onLevelStart(1,1)");
    int failures = 0;
    for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
        failures += line.text == "Failed to evaluate script:" ? 1 : 0;
    }
    // Two failures for the two texts evaluated; the hook that was skipped adds no third.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(renderer->scenes().size(), 2u);
    EXPECT_EQ(process->cards()->cards().size(), 6u);
    EXPECT_TRUE(process->isRunning());
}

// Enters one level, leaves marks in it (a bonus, an applied artifact), enters another and checks
// that neither the marks nor the old bodies come along.
TEST_F(LevelBuildTest, AnotherLevelReplacesEverythingOfThePreviousOne)
{
    addLevel("first", FixtureLevel());
    enterThroughTheTransition();
    ASSERT_EQ(process->world()->amountOfBodiesInGroup("cards"), 6u);
    gametesting::registerBonusKind(*game, "coin", 100, true);
    // The bonus exists in two places, the manager's list and the world's "bonus" group, and both
    // are checked before and after the change of level.
    process->bonuses()->spawnBonus("random", Point2D(100, 100));
    ASSERT_EQ(process->bonuses()->activeBonuses().size(), 1u);
    ASSERT_EQ(process->world()->amountOfBodiesInGroup("bonus"), 1u);
    game::player::Status* status = process->getPlayerStatus();
    // The active list holds an index into artifact_states, so the states need at least one entry.
    // The new level is expected to clear applied_once and leave the entry itself in place.
    status->active_artifacts.push_back(0);
    status->artifact_states.resize(1);
    status->artifact_states[0].applied_once = true;
    // The previous level's world, kept alive here to see what it still holds.
    lyr::Ref<lyr::p2d::World> previous(process->world());

    FixtureLevel second;
    // A different number from the first level: 6 would mean the old cards stayed, and 9 that the
    // new ones were added to them.
    second.cards = 3;
    addLevel("second", second);
    enterThroughTheTransition();

    lyr::p2d::World* world = process->world();
    ASSERT_NE(world, previous.get());
    EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 3u);
    // Handlers that had been installed on top of the old ones would make 40, and walls in the same
    // way 8.
    EXPECT_EQ(world->amountOfHandlers(), 20u);
    EXPECT_EQ(world->amountOfBodiesInGroup("walls"), 4u);
    EXPECT_EQ(world->amountOfBodiesInGroup("ball"), 1u);
    EXPECT_EQ(world->amountOfBodiesInGroup("player_gohei"), 1u);
    // The ball's body must belong to the new world alone; in two worlds at once it would be moved
    // by both.
    EXPECT_FALSE(previous->isBodyInWorld(process->ballBody()));
    EXPECT_TRUE(world->isBodyInWorld(process->ballBody()));
    EXPECT_EQ(process->bonuses()->activeBonuses().size(), 0u) << "a fresh bonus manager";
    EXPECT_EQ(world->amountOfBodiesInGroup("bonus"), 0u);
    EXPECT_FALSE(status->artifact_states[0].applied_once);
    EXPECT_EQ(status->enemy_life, 3u);
    ASSERT_EQ(renderer->scenes().size(), 2u);
    lyr::Scene* main = sceneAt(renderer, 1);
    // The sprites and the HUD hang on the new main scene, not on the one cleared during the
    // transition.
    EXPECT_EQ(process->playerSprite()->scene(), main);
    EXPECT_EQ(process->ball()->sprite()->scene(), main);
    EXPECT_EQ(process->hud()->scene(), main);
    // The old world goes with the test's reference; the game is then destroyed with the level running.
}

// Shows two properties of the clean-up: removals are queued and take effect later, and one removal
// takes away one step for its mark, not every step that has it.
TEST_F(LevelBuildTest, TheBossesPendingStepsGoAtTheNextApplicationOfQueuedChanges)
{
    addLevel("fixture", FixtureLevel());
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    // "ombrask_action" is listed twice on purpose, to see what happens to a second step with the
    // same mark.
    const std::vector<std::string> marks = {"ombrask_delayed_action", "ombrask_action", "ombrask_action",
                                            "oculmorth_delayed_action", "oculmorth_action", "oculmorth_sync_eyes"};
    for (const std::string& mark : marks) {
        // The steps do nothing when run; the test needs them for their marks and their place in
        // the pipeline.
        auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([] {}));
        step->mark(mark);
        pipeline->append(step);
    }
    // Counts the user steps with a mark, so it sees the pipeline as it stands, with queued
    // removals not yet applied.
    auto count = [pipeline](const std::string& mark) {
        int n = 0;
        for (lyr::pipeline::Step* step : pipeline->userSteps()) {
            n += step->hasMark(mark) ? 1 : 0;
        }
        return n;
    };
    buildAndStart();
    EXPECT_EQ(count("ombrask_action"), 2) << "removed only when queued changes are applied";
    // Applies the queue by hand, so that no frame has to be run and nothing else changes between
    // the two counts.
    pipeline->performQueuedActions();
    EXPECT_EQ(count("ombrask_action"), 1) << "a second step with the same mark stays";
    for (const char* mark : {"ombrask_delayed_action", "oculmorth_delayed_action", "oculmorth_action",
                             "oculmorth_sync_eyes"}) {
        EXPECT_EQ(count(mark), 0) << mark;
    }
}

TEST_F(LevelBuildTest, AMissingLevelDatabaseEndsTheGameWithoutASecondTransition)
{
    // The book is filled directly, without addLevel(), so the level has a name but no database
    // behind it.
    game->book().m_chapters.push_back(game::Chapter());
    game->book().m_chapters[0].m_levels.push_back("../levels/missing.json");
    process->setCurrentLevel(0);
    LogCapture log;
    // The message box's text comes out on stderr here. The capture has to be opened before the
    // call and closed right after it.
    testing::internal::CaptureStderr();
    process->levelIsLoaded();
    const std::string box = testing::internal::GetCapturedStderr();

    std::vector<std::string> fatal;
    for (const gametesting::Logged& line : log.atLeast(lyr::log::FATAL)) {
        fatal.push_back(line.text);
    }
    // Comparing the whole list also proves that nothing else fatal was logged.
    EXPECT_EQ(fatal, std::vector<std::string>{"Level database ../levels/missing.json is not loaded"});
    EXPECT_NE(box.find("Loading level error"), std::string::npos) << box;
    EXPECT_NE(box.find("Level database ../levels/missing.json is not loaded"), std::string::npos) << box;
    // The spy has the call to quit at once, whereas the test reads quits further down, after one
    // more frame has been run.
    EXPECT_EQ(GameCallSpy::instance().callsOf({"quit"}).size(), 1u);
    // Nothing built, and no transition started: no overlay scene, the keyboard still on.
    EXPECT_TRUE(renderer->scenes().empty());
    EXPECT_EQ(process->world(), nullptr);
    EXPECT_TRUE(game->isKeyboardEventsEnabled());
    EXPECT_EQ(calls(), "");
    frame(16);
    EXPECT_EQ(quits, 1);
}

// Calls the process's registered callbacks directly, without a transition, first with the flag set
// and then without it.
TEST_F(LevelBuildTest, TheScreenBeforeAnActRunsInsteadOfTheLevel)
{
    addLevel("fixture", FixtureLevel());
    process->initializeCallbacks();
    const Game::DatabaseCallbacks& populate = game->populateCallbacks();
    const Game::DatabaseCallbacks& start = game->startCallbacks();
    // Exactly one callback under "transition" on each side. Asserted because element 0 is called
    // below.
    ASSERT_EQ(populate["transition"].size(), 1u);
    ASSERT_EQ(start["transition"].size(), 1u);

    screenBeforeAct() = true;
    continuing() = true;
    populate["transition"][0]->call(game.get());
    start["transition"][0]->call(game.get());
    // None of the level's own hooks appear, so the act's screen takes the place of the whole build
    // and not just of a part.
    EXPECT_EQ(calls(), "initActTransition();ActTransition.initReferences()");
    EXPECT_TRUE(renderer->scenes().empty());
    EXPECT_EQ(process->world(), nullptr);
    EXPECT_FALSE(process->isRunning());
    // The continuing flag is cleared on this path as well, although no level was started.
    EXPECT_FALSE(process->isContinuingGame());

    // Without the flag the same callbacks build and start the level.
    screenBeforeAct() = false;
    populate["transition"][0]->call(game.get());
    start["transition"][0]->call(game.get());
    EXPECT_EQ(renderer->scenes().size(), 2u);
    EXPECT_TRUE(process->isRunning());
}

// Without a window: the level built straight from the process at any window size.
class LevelTableTest : public ::testing::Test, public LevelFixture
{
protected:
    void SetUp() override
    {
        // The engine's types have to be registered before a level's JSON can be turned into
        // objects. The helper makes repeated calls from one test after another harmless.
        gametesting::registerEngineTypesOnce();
        GameCallSpy::instance().reset();
        // The renderer is shared, not made for the test, which is why TearDown resets it instead
        // of deleting it.
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // These steps draw and need a window. With them disabled a test can still run the
        // pipeline, as the one about missing values does.
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            renderer->pipeline()->disableByMark(mark);
        }
        // The sprite options the build measures: the player 64 x 96, the ball's overlay 32 x 32.
        auto* tree = new lyr::resource::Tree(renderer);
        // The options must be in place before a level is built, since the sizes are taken from
        // them: a player 64 wide is centred in 800 at 400 - 32 = 368.
        renderer->addTree("", tree);
        addOptions(tree, "tavri_main/tavri_back_1", lyr::Rect2D(0, 0, 64, 96));
        addOptions(tree, "ball/overlay", lyr::Rect2D(0, 0, 32, 32));
        game = std::make_unique<Game>(renderer);
        gametesting::registerCardKinds(*game);
        setUpLevels(game.get());
    }
    void TearDown() override
    {
        tearDownLevels();
        // The game goes before the renderer is reset, because it was constructed on that renderer
        // and still uses it.
        game.reset();
        // What the reset makes must not keep this test's clock.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
        GameCallSpy::instance().reset();
    }

    // Texture area and sprite area get the same rectangle, so the size does not depend on which
    // one the build measures. The names are those the tuning script and setBallParameters() refer
    // to.
    static void addOptions(lyr::resource::Tree* tree, const char* name, const lyr::Rect2D& rect)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/player";
        options->TextureRectangle = rect;
        options->Rectangle = rect;
        ASSERT_TRUE(tree->root()->addResource(name, options, true));
    }

    void setWindow(unsigned int width, unsigned int height)
    {
        // Changes the renderer's settings alone. ScreenResolution holds the size a second time, so
        // tests about saved positions set that too.
        renderer->settings()->setScreenWidth(width);
        renderer->settings()->setScreenHeight(height);
    }
    /// A continued game saved at 800 x 600 with the player and the ball there.
    void saveGame(const Point2D& player, const game::BallState& ball)
    {
        // Must be called after the previous level was started and before the next build, because
        // starting a level clears the continuing flag.
        game::ProgressStatus& saved = game->progressStatus();
        saved.m_save_resolution = lyr::Size2D(800, 600);
        saved.m_player_position = player;
        saved.m_ball = ball;
        continuing() = true;
    }

    // Declared before scopedClock, which takes its address: members are constructed in this order
    // and destroyed in the reverse one.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
};

// On a boss level with "boss_hps" the life is the sum of the list, at least 1 and at most what an
// unsigned int holds. Without that property, or without the boss mark, the cards are counted.
TEST_F(LevelTableTest, TheEnemyLifeOfABossLevel)
{
    struct Row
    {
        // Serves as the trace in a failure and also as the name the level is registered under, so
        // names must differ within a table.
        const char* name;
        int cards;
        std::vector<std::pair<std::string, std::string>> properties;
        bool continued;
        unsigned int life;
    };
    // Traced: "300, 200" with CR LF gives 500, " 12,, 30 ," gives 42, and "-5,abc" has nothing
    // usable and ends at 1. Three times 2147483647 is 6442450941, past the limit, so the result
    // stays at 4294967295. The continued row gives 0, since the life then comes from the bosses
    // and the fixture has none.
    const Row rows[] = {
        {"300 and 200 with a blank and CR LF", 6, {{"is_boss_level", flag(true)}, {"boss_hps", text("300, 200\\r\\n")}},
         false, 500},
        {"a negative number and a word", 6, {{"is_boss_level", flag(true)}, {"boss_hps", text("-5,abc")}}, false, 1},
        {"empty", 6, {{"is_boss_level", flag(true)}, {"boss_hps", text("")}}, false, 1},
        {"empty parts and blanks skipped", 0, {{"is_boss_level", flag(true)}, {"boss_hps", text(" 12,, 30 ,")}},
         false, 42},
        {"zeros", 6, {{"is_boss_level", flag(true)}, {"boss_hps", text("0,0")}}, false, 1},
        {"a total past the counter saturates", 0,
         {{"is_boss_level", flag(true)}, {"boss_hps", text("2147483647,2147483647,2147483647")}}, false, 4294967295u},
        {"a boss level without it keeps the cards", 6, {{"is_boss_level", flag(true)}}, false, 6},
        {"a boss level without it and without cards", 0, {{"is_boss_level", flag(true)}}, false, 0},
        {"not a boss level", 6, {{"is_boss_level", flag(false)}, {"boss_hps", text("300")}}, false, 6},
        {"no boss mark", 6, {{"boss_hps", text("300")}}, false, 6},
        {"continued: the bosses' life", 6, {{"is_boss_level", flag(true)}, {"boss_hps", text("300")}}, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureLevel level;
        level.cards = row.cards;
        level.properties = row.properties;
        addLevel(row.name, level);
        if (row.continued) {
            saveGame(Point2D(400, 48), game::BallState());
        }
        buildAndStart();
        EXPECT_EQ(process->getPlayerStatus()->enemy_life, row.life);
        // The HUD must show the same number as the status, the saturated one included.
        EXPECT_EQ(hudtesting::shown(process->hud()).enemy_life, row.life);
    }
}

// The theme is played when the level names one and "play_theme" is true or absent. The bonus is 0
// when the level gives none.
TEST_F(LevelTableTest, TheThemeAndTheCompletionBonusOfEachLevel)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> properties;
        std::vector<GameCall> themes;
        int bonus;
    };
    // The order matters: the second row follows one with a bonus of 500 and still expects 0, which
    // shows that the value is not carried over from the previous level.
    const Row rows[] = {
        {"play_theme true", {{"theme", text("a")}, {"play_theme", flag(true)}, {"completion_bonus", integer(500)}},
         {{"playTheme", "a"}}, 500},
        {"play_theme false: nothing new, and no bonus after one", {{"theme", text("b")}, {"play_theme", flag(false)}},
         {}, 0},
        {"play_theme absent", {{"theme", text("c")}, {"completion_bonus", integer(1000)}}, {{"playTheme", "c"}}, 1000},
        {"no theme", {{"play_theme", flag(true)}}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureLevel level;
        level.properties = row.properties;
        addLevel(row.name, level);
        // Clears the calls of the previous row, so the comparison sees this build's themes alone.
        GameCallSpy::instance().reset();
        buildAndStart();
        EXPECT_EQ(GameCallSpy::instance().callsOf({"playTheme"}), row.themes);
        EXPECT_EQ(process->completionBonus(), row.bonus);
    }
}

// Speeds are scaled by window height over defaultScreenHeight: 700 * 1200 / 600 = 1400. A value
// that cannot be used leaves the setting from the build before.
TEST_F(LevelTableTest, TuningValuesThatAreMissingOrNotNumbersKeepThePreviousSetting)
{
    addLevel("fixture", FixtureLevel());
    setWindow(800, 1200);
    buildAndStart();
    // Fetched once and read after every later build, so the test also relies on the process
    // keeping one settings object.
    const GameplaySettings* settings = process->gameplaySettings();
    ASSERT_DOUBLE_EQ(settings->max_ball_speed, 1400.0);

    struct Row
    {
        const char* name;
        const char* tuning;
        double maxBallSpeed;
        double wallFriction;
        double wallRestitution;
    };
    // The rows build on each other and cannot be reordered. 350 * 1200 / 600 gives 700, which then
    // survives the unusable heights even though the speed is now 100. With the height at 1200 and
    // the speed deleted it still stands, until 100 * 1200 / 1200 makes it 100. The last row
    // removes the object and changes nothing.
    const Row rows[] = {
        {"the values read", "", 1400, 0.5, 0.9},
        {"a new speed and friction", "g.maxBallSpeed = 350; g.wallRotationFriction = 0.125;", 700, 0.125, 0.9},
        {"a default height of 0", "g.defaultScreenHeight = 0; g.maxBallSpeed = 100;", 700, 0.125, 0.9},
        {"a negative default height", "g.defaultScreenHeight = -600; g.maxBallSpeed = 100;", 700, 0.125, 0.9},
        {"a default height that is a word", "g.defaultScreenHeight = 'tall'; g.maxBallSpeed = 100;", 700, 0.125, 0.9},
        {"a speed that is missing", "g.defaultScreenHeight = 1200; delete g.maxBallSpeed;", 700, 0.125, 0.9},
        {"a restitution that is a word", "g.maxBallSpeed = 100; g.wallRestitutionCoefficient = 'bouncy';", 100,
         0.125, 0.9},
        {"the whole object gone", "game.GameplayProcess = undefined;", 100, 0.125, 0.9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // g is taken afresh for each row before the row's change, so the same short name works
        // throughout, including in the last row, which replaces the object itself.
        script(std::string("var g = game.GameplayProcess; ") + row.tuning);
        buildAndStart();
        EXPECT_DOUBLE_EQ(settings->max_ball_speed, row.maxBallSpeed);
        EXPECT_DOUBLE_EQ(settings->wall_rotation_friction, row.wallFriction);
        EXPECT_DOUBLE_EQ(settings->wall_restitution, row.wallRestitution);
        EXPECT_DOUBLE_EQ(settings->boss_rotation_friction, 0.25);
        EXPECT_DOUBLE_EQ(settings->boss_restitution, 0.75);
        EXPECT_EQ(renderer->scenes().size(), 2u) << "the level is built";
    }
}

// Covers where the ball starts and how it moves: from the level's ways and properties, from the
// window's centre when there are no ways, or from the saved game.
TEST_F(LevelTableTest, TheBallStartsFromTheLevelOrFromTheSavedGame)
{
    struct Row
    {
        const char* name;
        unsigned int width, height;
        FixtureLevel level;
        bool continued;
        game::BallState saved;
        Point2D position;
        Point2D velocity;
        double angle;
        double angularVelocity;
    };
    // Builds a level from the parts a row cares about; the rest keeps FixtureLevel's defaults,
    // including the six cards.
    auto levelWith = [](std::vector<Point2D> positions, std::vector<std::pair<std::string, std::string>> properties,
                        bool ways = true, int emptyWays = 0) {
        FixtureLevel level;
        level.ballPositions = std::move(positions);
        level.properties = std::move(properties);
        level.ways = ways;
        level.emptyBallWays = emptyWays;
        return level;
    };
    game::BallState saved;
    saved.position = Point2D(100, 200);
    saved.speed = Point2D(30, -40);
    saved.angle = 0.5;
    saved.angle_speed = 2;
    // Traced at 800 x 600: a way's y of 400 becomes 400 / 800 * 600 = 300, and 300 becomes 225. At
    // 1600 x 1200 the velocity (2, 3) doubles to (4, 6), while the angular velocity stays 1.5. The
    // saved position (100, 200) doubles to (200, 400), but the saved speed (30, -40) is taken as
    // it is and the level's initial velocity is ignored.
    const Row rows[] = {
        {"y divided by the default width", 800, 600, levelWith({Point2D(400, 400)}, {}), false, {},
         Point2D(400, 300), Point2D(0, 0), 0, 0},
        {"(400, 300) at 800 x 600", 800, 600, levelWith({Point2D(400, 300)}, {}), false, {}, Point2D(400, 225),
         Point2D(0, 0), 0, 0},
        {"the last of several ways wins", 800, 600, levelWith({Point2D(100, 100), Point2D(400, 400)}, {}), false, {},
         Point2D(400, 300), Point2D(0, 0), 0, 0},
        {"a way without points is passed over", 800, 600, levelWith({Point2D(400, 400)}, {}, true, 1), false, {},
         Point2D(400, 300), Point2D(0, 0), 0, 0},
        {"no ways: the window's centre", 1600, 1200, levelWith({}, {}, false), false, {}, Point2D(800, 600),
         Point2D(0, 0), 0, 0},
        {"the velocity scaled to the window", 1600, 1200,
         levelWith({Point2D(400, 400)},
                   {{"ball_initial_velocity", point(2, 3)}, {"ball_initial_angular_velocity", number(1.5)}}),
         false, {}, Point2D(800, 600), Point2D(4, 6), 0, 1.5},
        {"continued at twice the saved size: positions doubled, speeds kept", 1600, 1200,
         levelWith({Point2D(400, 400)}, {{"ball_initial_velocity", point(2, 3)}}), true, saved, Point2D(200, 400),
         Point2D(30, -40), 0.5, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setWindow(row.width, row.height);
        // The window's size is held in two places, and both have to change together for the
        // scaling of saved positions to match the build.
        ScreenResolution::setActualResolution(row.width, row.height);
        addLevel(row.name, row.level);
        if (row.continued) {
            saveGame(Point2D(400, 48), row.saved);
        }
        buildAndStart();
        lyr::p2d::Body* body = process->ballBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->position(), row.position);
        EXPECT_EQ(body->tangentialVelocity(), row.velocity);
        EXPECT_DOUBLE_EQ(body->angle(), row.angle);
        EXPECT_DOUBLE_EQ(body->angularVelocity(), row.angularVelocity);
        EXPECT_DOUBLE_EQ(body->weight().value(), 1.0);
        const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(body->currentShape());
        ASSERT_NE(circle, nullptr);
        // The radius is 12 in the large windows as well, so the body, like the sprite, does not
        // grow with the window.
        EXPECT_DOUBLE_EQ(circle->radius(), 12.0);
        EXPECT_EQ(process->ball()->sprite()->area(),
                  lyr::Rect2D(row.position.x() - 12, row.position.y() - 12, row.position.x() + 12,
                              row.position.y() + 12));
        // The overlay has its own size, 32 by 32 from its options, and is centred on the ball: 16
        // to each side against the ball's 12.
        EXPECT_EQ(process->ball()->overlaySprite()->area(),
                  lyr::Rect2D(row.position.x() - 16, row.position.y() - 16, row.position.x() + 16,
                              row.position.y() + 16));
        ASSERT_NE(process->gravityForce(), nullptr);
        EXPECT_EQ(process->gravityForce()->value(body), Point2D(0, -400));
        EXPECT_NE(process->repelForce(), nullptr);
        EXPECT_TRUE(process->world()->isInGroup("ball", body));
    }
    // The forces outlive the ball's body.
    process->ball()->erase();
    // Gravity still gives its vector without a body, and the repelling force gives zero, so
    // neither depends on the ball once it is erased.
    EXPECT_EQ(process->gravityForce()->value(nullptr), Point2D(0, -400));
    EXPECT_EQ(process->repelForce()->value(nullptr), Point2D(0, 0));
}

// The saved position is the sprite's middle, while a row's lowerLeft is its corner; between them
// lie half the width (32) and half the height (48).
TEST_F(LevelTableTest, ThePlayerStandsCentredOrWhereTheGameWasSaved)
{
    struct Row
    {
        const char* name;
        unsigned int width, height;
        bool continued;
        Point2D saved;
        Point2D lowerLeft;
    };
    // Traced: (400, 100) saved at 800 x 600 doubles to (800, 200), and minus (32, 48) the corner
    // is (768, 152). A saved y of 48.005 is compared before scaling: it lies within 0.01 of 48, so
    // the player goes to the floor, not to 48.01. A saved 10 doubles to 20, still below 48, and
    // ends on the floor too.
    const Row rows[] = {
        {"a new level: centred, on the floor", 800, 600, false, {}, Point2D(368, 0)},
        {"a new level in a wider window", 1600, 1200, false, {}, Point2D(768, 0)},
        {"continued at twice the saved size", 1600, 1200, true, Point2D(400, 100), Point2D(768, 152)},
        {"within 0.01 of half the height: on the floor", 1600, 1200, true, Point2D(400, 48.005), Point2D(768, 0)},
        {"just past 0.01 of half the height", 800, 600, true, Point2D(400, 48.02), Point2D(368, 0.02)},
        {"rescaled below half the height: on the floor", 1600, 1200, true, Point2D(400, 10), Point2D(768, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setWindow(row.width, row.height);
        ScreenResolution::setActualResolution(row.width, row.height);
        addLevel(row.name, FixtureLevel());
        if (row.continued) {
            saveGame(row.saved, game::BallState());
        }
        buildAndStart();
        lyr::Sprite2D* sprite = process->playerSprite();
        ASSERT_NE(sprite, nullptr);
        const double x0 = row.lowerLeft.x();
        const double y0 = row.lowerLeft.y();
        const lyr::Rect2D area = sprite->area();
        EXPECT_DOUBLE_EQ(area[0].x(), x0);
        // A tolerance is needed for the row with 48.02, since 48.02 - 48 is not exactly 0.02 in
        // binary.
        EXPECT_NEAR(area[0].y(), y0, 1e-9);
        EXPECT_DOUBLE_EQ(area.width(), 64.0);
        EXPECT_DOUBLE_EQ(area.height(), 96.0);

        // Both bodies over the idle box's middle (8 + 32 / 2 from the left), of infinite weight, at rest.
        lyr::p2d::World* world = process->world();
        const lyr::Vector<lyr::p2d::Body*> striking = world->allBodiesInGroup("player_gohei");
        const lyr::Vector<lyr::p2d::Body*> hurt = world->allBodiesInGroup("player_damage");
        ASSERT_EQ(striking.size(), 1u);
        ASSERT_EQ(hurt.size(), 1u);
        // The offset is the height of the body's centre above the sprite's lower edge, as passed
        // to setGameplayBodyProperties().
        struct Expected
        {
            lyr::p2d::Body* body;
            double radius;
            double offset;
        };
        for (const Expected& e : {Expected{striking[0], 30, 60}, Expected{hurt[0], 20, 25}}) {
            EXPECT_DOUBLE_EQ(e.body->position().x(), x0 + 24);
            EXPECT_NEAR(e.body->position().y(), y0 + e.offset, 1e-9);
            EXPECT_TRUE(e.body->weight().isInfinite());
            EXPECT_EQ(e.body->tangentialVelocity(), Point2D(0, 0));
            const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(e.body->currentShape());
            ASSERT_NE(circle, nullptr);
            EXPECT_DOUBLE_EQ(circle->radius(), e.radius);
        }
        // The player's body position is that of the hurt body, not of the striking one; their
        // different offsets (25 and 60) make the check tell.
        EXPECT_EQ(process->playerBodyPosition(), hurt[0]->position());
        EXPECT_FALSE(game->player()->isStoryMode());
    }
}

// A level has to be built even if the scripts lack the player's sprite or the ball's values. The
// player then exists without collision bodies, and the other groups are filled as usual.
TEST_F(LevelTableTest, MissingPlayerAndBallValuesStillBuildTheLevel)
{
    struct Row
    {
        const char* name;
        const char* tuning;
    };
    const Row rows[] = {
        {"the player's options unknown", "g.defaultPlayerSprite = 'player/none';"},
        {"no player sprite, gravity or radius", "delete g.defaultPlayerSprite; delete g.ballDefaultGravity;"
                                                " delete g.ballRadius;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        addLevel(row.name, FixtureLevel());
        // The second row works on the object the first has already changed, so it starts with the
        // unknown sprite name and deletes it.
        script(std::string("var g = game.GameplayProcess; ") + row.tuning);
        buildAndStart();
        lyr::p2d::World* world = process->world();
        // The handlers made the player's groups, but they hold no bodies.
        for (const char* group : {"player_gohei", "player_damage", "omamori", "bonus", "bullet", "rocket"}) {
            EXPECT_EQ(world->amountOfBodiesInGroup(group), 0u) << group;
        }
        EXPECT_EQ(world->amountOfHandlers(), 20u);
        ASSERT_NE(process->playerSprite(), nullptr);
        // Without a hurt body the graze and the bullets read the sprite's middle.
        EXPECT_EQ(game->player()->hurtCollisionBody(), nullptr);
        EXPECT_EQ(process->playerBodyPosition(), process->playerSprite()->middle());
        // A few rounds of the pipeline show that the steps which read the player's position also
        // work without a hurt body.
        for (int i = 0; i < 3; ++i) {
            renderer->pipeline()->run();
        }
        EXPECT_EQ(world->amountOfBodiesInGroup("cards"), 6u);
        EXPECT_TRUE(process->isRunning());
    }
    // The second row left the ball without gravity and with a radius of 0.
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(process->ballBody()->currentShape());
    ASSERT_NE(circle, nullptr);
    // Unlike the settings in the tuning test, a missing radius or gravity does not keep the
    // earlier value: the row before had 12 and (0, -400), and here both are zero.
    EXPECT_DOUBLE_EQ(circle->radius(), 0.0);
    EXPECT_EQ(process->gravityForce()->value(process->ballBody()), Point2D(0, 0));
}

// The pointer to the eyes serves as a marker: it survives a reset without the bosses and is
// cleared by one with them.
TEST_F(LevelTableTest, ResettingTheInGameLooksReachesTheBossesOnlyWhenAsked)
{
    addLevel("fixture", FixtureLevel());
    buildAndStart();
    game::bosses::OculMorthSyncEyes syncEyes;
    game::bosses::OculMorthSyncEyes* eyes = &syncEyes;
    for (bool withBosses : {false, true}) {
        SCOPED_TRACE(withBosses ? "with the bosses" : "without the bosses");
        // Set again in each round, so the second does not depend on what the first left behind.
        process->bossStatics()->setOculMorthSyncEyes(eyes);
        process->resetInGameSprites(withBosses);
        EXPECT_EQ(process->bossStatics()->oculMorthSyncEyes(), withBosses ? nullptr : eyes);
        // Resetting the looks must not remove any cards, whichever way it is called.
        EXPECT_EQ(process->cards()->cards().size(), 6u);
    }
    // The eyes are a local object; the process must not keep a pointer to them once the test's
    // body has ended.
    process->bossStatics()->setOculMorthSyncEyes(nullptr);
}

} // namespace
