// Saving the running level into the saved game and continuing it from there as the title menu does (through the
// level transition), on the staged game's levels, book and tuning, with a Game on a renderer without a window and a
// manual clock; saves go to a temporary folder. The kill test forks children that save in a loop and kills them.
#include "bonuskinds.h"
#include "cardkinds.h"
#include "gametesting.h"
#include "tests/support/buildpaths.h"

#include "game/artifacts/registry.h"
#include "game/bonus/bonus.h"
#include "game/bonus/bonuses.h"
#include "game/bosses/boss.h"
#include "game/bosses/bosslist.h"
#include "game/book.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bullettypesettings.h"
#include "game/bullets/bulletregistry.h"
#include "game/cards/card.h"
#include "game/cards/cards.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/defeatscreen.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/victoryscreen.h"
#include "game/jsonwriter.h"
#include "game/menu/pausemenu.h"
#include "game/natives/gamenatives.h"
#include "game/player/player.h"
#include "game/progressstatus.h"
#include "widgets/virtualkeyboard.h"

#include "animations/animationsanimations.h"
#include "custom/customclasses.h"
#include "db/dbdatabase.h"
#include "io/files.h"
#include "layouts/grid.h"
#include "os/clock.h"
#include "os/executablepath.h"
#include "p2d/body.h"
#include "p2d/world.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "font/ftfont.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Chapter
{
    using type = int32_t GameplayProcess::*;
};
struct BattleStarted
{
    using type = bool GameplayProcess::*;
};
struct Running
{
    using type = bool GameplayProcess::*;
};
struct LiveBullets
{
    using type = lyr::Vector<game::bullets::BulletRegistry::ActiveBullet> game::bullets::BulletRegistry::*;
};
struct BulletDead
{
    using type = bool game::bullets::Bullet::*;
};

} // namespace

template struct gametesting::Expose<Chapter, &GameplayProcess::m_chapter>;
template struct gametesting::Expose<BattleStarted, &GameplayProcess::m_battle_started>;
template struct gametesting::Expose<Running, &GameplayProcess::m_running>;
template struct gametesting::Expose<LiveBullets, &game::bullets::BulletRegistry::m_active>;
template struct gametesting::Expose<BulletDead, &game::bullets::Bullet::m_dead>;

namespace
{

using gametesting::Exposed;
using gametesting::LogCapture;
using lyr::Point2D;
namespace fs = std::filesystem;

/// The calls that leave a level, in order, as the wrappers below saw them.
std::vector<std::string>& leaveCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

} // namespace

// The linker sends the calls from the library to these wrappers (tests/game/CMakeLists.txt). The title screen and
// the level's loading tasks are only recorded: the change of screen and the transition's tasks are not part of
// what is tested here. Continuing queues its tasks from within its own file, where the linker leaves the call as it
// is: the trees they load are taken as loaded, and the level build uses what the test put into the default tree.
extern "C" {

game::PrefetchTaskResult __wrap__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(Game*, const lyr::String&,
                                                                                const lyr::String&)
{
    return game::PrefetchTaskResult::success();
}

void __real__ZNK4Game4saveEv(const Game*);
void __wrap__ZNK4Game4saveEv(const Game* game)
{
    leaveCalls().push_back("save");
    __real__ZNK4Game4saveEv(game);
}

void __wrap__ZN4Game19enterMainMenuScreenEv(Game*)
{
    leaveCalls().push_back("enterMainMenuScreen");
}

void __wrap__ZN15GameplayProcess28makeLoadingAndUnloadingTasksEv(GameplayProcess*)
{
    leaveCalls().push_back("makeLoadingAndUnloadingTasks");
}

void __real__ZN4game6player6Player15stopPlayerSoundEv(game::player::Player*);
void __wrap__ZN4game6player6Player15stopPlayerSoundEv(game::player::Player* player)
{
    leaveCalls().push_back("stopPlayerSound");
    __real__ZN4game6player6Player15stopPlayerSoundEv(player);
}

void __real__ZN4game6player6Player18clearPipelineTasksEv(game::player::Player*);
void __wrap__ZN4game6player6Player18clearPipelineTasksEv(game::player::Player* player)
{
    leaveCalls().push_back("clearPipelineTasks");
    __real__ZN4game6player6Player18clearPipelineTasksEv(player);
}

} // extern "C"

namespace
{

const std::string Runtime = lyrtest::paths::zeltRuntimeFolder;

void registerTypesOnce()
{
    static const bool registered = [] {
        lyr::registerSceneGraphClasses();
        lyr::layouts::registerLayoutClasses();
        lyr::db::custom::registerCustomClasses();
        lyr::animations::installIntoRenderers();
        return true;
    }();
    (void)registered;
}

bool finite(const Point2D& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

/// The staged game without a window: its book, its levels registered under the book's names, its tuning values
/// (the staged "main.js" with the natives it calls) and the player's class-wide settings of "init.js". The sprite
/// options the level build measures are put into the default tree by hand (the player 64 x 96, the ball's overlay
/// 32 x 32), since textures need a window. A manual clock times everything; saves go to the folder given.
class StagedGame
{
public:
    StagedGame(const fs::path& saveFolder, unsigned int width, unsigned int height)
    {
        registerTypesOnce();
        lyr::os::set_executable_folder(saveFolder.string());
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(width, height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        for (const char* mark : {"lyr::Renderer::startRendering", "lyr::MouseCursor::renderCursorIfNeedTo",
                                 "lyr::Renderer::finishRendering"}) {
            renderer->pipeline()->disableByMark(mark);
        }
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(width, height);
        m_box = game::player::Player::gameplayIdleBoundingBoxOffset();
        m_bodies = {game::player::Player::getGoheiCollisionBodyRadius(),
                    game::player::Player::getGoheiCollisionBodyOffset(),
                    game::player::Player::getHurtCollisionBodyRadius(),
                    game::player::Player::getHurtCollisionBodyOffset()};
        game::player::Player::setGameplayBoundingBoxOffset(lyr::Rect2D(16, 8, 48, 96));
        game::player::Player::setGameplayBodyProperties(30, 80, 24, 40);
        makeGame();
    }

    ~StagedGame()
    {
        game.reset();
        game::player::Player::setGameplayBoundingBoxOffset(m_box);
        game::player::Player::setGameplayBodyProperties(m_bodies[0], m_bodies[1], m_bodies[2], m_bodies[3]);
        ScreenResolution::setDefaultResolution(0, 0);
        ScreenResolution::setActualResolution(0, 0);
        // What the reset makes must not keep the clock.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
        lyr::os::set_executable_folder("");
    }

    /// A new Game, as a new run of the program makes it (the previous one destroyed first).
    void makeGame()
    {
        game.reset();
        renderer->clearScenes();
        auto* tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
        addOptions(tree, "tavri_main/tavri_back_1", lyr::Rect2D(0, 0, 64, 96));
        addOptions(tree, "ball/overlay", lyr::Rect2D(0, 0, 32, 32));
        if (with_shot_looks) {
            auto* texture = new lyr::Texture();
            texture->m_width = 64;
            texture->m_height = 128;
            tree->root()->addResource("textures/shots", texture, true);
            addOptions(tree, "tavri_main/omamori", lyr::Rect2D(0, 96, 8, 108), "textures/shots");
            addOptions(tree, "tavri_main/omamori_hit", lyr::Rect2D(8, 96, 32, 120), "textures/shots");
        }
        // The custom card objects' schema, as the core list gives it, with the look it names, so that the levels'
        // cards keep their lives.
        addOptions(tree, "white", lyr::Rect2D(0, 0, 4, 4));
        schemas_loaded = gametesting::addCustomSchemas(tree, Runtime + "/bin/resources/schemas.json");
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();

        lyr::jsglue::Context* context = game->context();
        // With the highscore screen's and the credits' natives, which "screens.js" calls, the story's title texts and
        // walking screens, and the look-ups and the player's natives of the looks and the artifacts.
        ok = game::natives::registerNatives(
            game.get(), context,
            {"set_ball_parameters", "enqueueJSFiles", "build_ball_caches", "query_tree_animation",
             "_game_player_set_ball_repel_field_animation", "_set_highscore_max_editable_length",
             "_set_highscore_paddings", "_set_highscore_titles", "_set_highscore_bottom_label_properties",
             "_set_highscore_screen_leaving_hints", "_set_highscore_typing_hints", "_set_highscore_inner_paddings",
             "_game_credits_set_offset", "_game_credits_set_credits_roll_properties",
             "_game_credits_set_hint_properties", "_game_credits_set_header_properties",
             "_game_credits_set_underlay_properties", "_game_credits_set_title_texts",
             "_game_credits_set_template_hints", "_game_credits_set_link_templates",
             "_story_screen_set_disclaimer_texts", "_story1_set_default_positions",
             "_story1_set_positions_for_resolutions", "_story1_set_texts", "_story2_set_default_positions",
             "_story2_set_positions_for_resolutions", "_story2_set_texts"});
        if (!ok) {
            evalError = "a native of main.js is missing";
            return;
        }
        // The two natives of the start-up that "main.js" calls for the frame-rate widget and the theme do nothing
        // here; the grouping snippet's "game" is an empty object. The gameplay's script API comes before "main.js",
        // as at start-up.
        lyr::String error;
        std::string gameplayError;
        ok = context->eval("var game = {player: {Player: {setBallRepelFieldAnimation: "
                           "_game_player_set_ball_repel_field_animation}}};"
                           " function set_fps_widget_properties() {}"
                           " function set_main_theme_decay_time() {}",
                           true, &error);
        if (ok && !process->tryInitContext(*context, gameplayError)) {
            ok = false;
            evalError = gameplayError;
            return;
        }
        // The end screens' and the on-screen keyboard's objects, which "screens.js" and "keyboard.js" dress.
        if (ok && (!game->defeatScreen()->tryInitContext(*context, gameplayError) ||
                   !game->artifactRegistry()->tryInitContext(*context, gameplayError) ||
                   !game->victoryScreen()->tryInitContext(*context, gameplayError) ||
                   !game->highscore()->keyboard()->tryInitContext(*context, gameplayError))) {
            ok = false;
            evalError = gameplayError;
            return;
        }
        ok = ok && context->eval(gametesting::readFile(Runtime + "/scripts/main.js"), true, &error);
        // Then the files it queues: the level hooks, the backgrounds, the act screen, the chapters, the looks and the
        // screens. "menus.js" dresses the title menu, whose natives this test does not register.
        for (const lyr::String& file : game->queuedScriptFiles()) {
            if (std::string(file) == "menus.js") {
                continue;
            }
            ok = ok && context->eval(gametesting::readFile(Runtime + "/scripts/" + std::string(file)), true, &error);
        }
        evalError = error;
        // The kinds the staged levels' cards name, with faces that resolve in this tree: after the looks, whose
        // kinds show faces of the chapter atlases, which this game does not load.
        gametesting::registerCardKinds(*game);
        gametesting::registerBonusKind(*game, "life");
        gametesting::registerBonusKind(*game, "bomb");

        const lyr::Maybe<game::Book> book = game::load_book(Runtime + "/bin/chapters.json");
        if (!ok || !book.exists()) {
            ok = false;
            evalError += " (or chapters.json)";
            return;
        }
        game->book() = book.value();
        for (const game::Chapter& chapter : game->book().m_chapters) {
            for (const lyr::String& name : chapter.m_levels) {
                if (renderer->database(name)) {
                    continue;
                }
                auto* database = new lyr::db::Database();
                database->setRenderer(renderer);
                // "../levels/1-1.json" is the file beside the executable's folder.
                if (!database->load(gametesting::readFile(Runtime + "/bin/" + std::string(name))) ||
                    !renderer->addDatabase(name, database)) {
                    ok = false;
                    evalError = "cannot load " + std::string(name);
                }
            }
        }
    }

    /// The window and the actual resolution (a game resumed in another window).
    void setWindow(unsigned int width, unsigned int height)
    {
        renderer->settings()->setScreenWidth(width);
        renderer->settings()->setScreenHeight(height);
        ScreenResolution::setActualResolution(width, height);
    }

    int32_t& chapter() { return process->*Exposed<Chapter>::member; }

    /// Builds and starts the level as the transition's two callbacks do, the old scenes cleared first.
    void buildLevel(int chapterIndex, int levelIndex)
    {
        chapter() = chapterIndex;
        process->setCurrentLevel(levelIndex);
        process->recordLocation(LevelLocation::levelAt(chapterIndex, levelIndex));
        renderer->clearScenes();
        process->levelIsLoaded();
        process->levelIsReady();
    }

    /// Enters the current level through the game's real level transition, driven frame by frame.
    bool enterThroughTheTransition()
    {
        GameplayProcess* p = process;
        const game::Chapter& current = game->book().m_chapters[chapter()];
        game->transition()->startTransition([p] { p->levelIsLoaded(); }, [p] { p->levelIsReady(); },
                                            current.m_levels[process->getCurrentLevel()], "playing",
                                            game::LTT_Fade);
        return driveIntoTheLevel();
    }

    /// Continues the saved game as "Continue" on the title menu does (Game::enterContinueScreen): the level found
    /// from the saved "level" and the player's standing from the saved game, entered through the transition.
    bool continueSavedGame()
    {
        game->enterContinueScreen();
        return driveIntoTheLevel();
    }

    /// Frames until the level the transition enters runs and the keys are back; false when it never runs.
    bool driveIntoTheLevel()
    {
        for (int i = 0; i < 400 && !process->isRunning(); ++i) {
            frame(50);
            game->transition()->tryJoinPrefetchThread();
            game->transition()->tryJoinAfterClearThread();
        }
        for (int i = 0; i < 100 && !game->isKeyboardEventsEnabled(); ++i) {
            frame(50);
        }
        return process->isRunning();
    }

    /// One pass of the main loop (the transition goes on only while the loop runs); the drawing steps are off.
    void frame(double ms)
    {
        clock.advance(ms);
        renderer->runOnce();
    }

    /// A shot in flight, as the player fires it.
    lyr::Sprite2D* fireShot(const Point2D& position, const Point2D& speed)
    {
        const game::player::OmamoriStackEntry* shot = game->player()->omamoriSpriteStack()->take();
        shot->body->setCurrentPosition(position);
        shot->body->setCurrentTangentialVelocity(speed);
        process->world()->addBodyToGroup("omamori", shot->body);
        shot->shot_sprite->moveTo(position);
        return shot->shot_sprite;
    }

    /// Every body of the level's world is at a finite position.
    bool worldIsFinite()
    {
        lyr::p2d::World* world = process->world();
        for (const lyr::String& group : world->existingGroups()) {
            for (lyr::p2d::Body* body : world->allBodiesInGroup(group)) {
                if (!finite(body->position())) {
                    return false;
                }
            }
        }
        return true;
    }

    // Installed before the game, so that every timer the game's objects make reads it.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    bool ok = false;
    std::string evalError;
    /// Whether makeGame gives the tree the looks of the player's shots.
    bool with_shot_looks = true;
    /// Whether makeGame found the content's custom schemas.
    bool schemas_loaded = false;

private:
    static void addOptions(lyr::resource::Tree* tree, const char* name, const lyr::Rect2D& rect,
                           const char* texture = "textures/player")
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = texture;
        options->TextureRectangle = rect;
        options->Rectangle = rect;
        tree->root()->addResource(name, options, true);
    }

    lyr::Rect2D m_box;
    std::vector<double> m_bodies;
};

/// The line that reports a failed write of the saved game (a reason may follow the name).
bool isSaveFailure(const gametesting::Logged& line)
{
    return line.text.rfind("Failed to save progressstatus.json", 0) == 0;
}

/// The saved game as the file holds it.
std::string savedText(const game::ProgressStatus& status)
{
    return std::string(game::writeCompactJson(status.toJson()));
}

class SavedGameTest : public gametesting::TemporaryFolder
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        leaveCalls().clear();
        staged = std::make_unique<StagedGame>(bin(), 800, 600);
        ASSERT_TRUE(staged->ok) << staged->evalError;
        ASSERT_TRUE(staged->schemas_loaded);
        game = staged->game.get();
        process = staged->process;
    }
    void TearDown() override
    {
        game::setFileWriter(nullptr);
        if (process) {
            liveBullets().clear();
        }
        staged.reset();
        TemporaryFolder::TearDown();
    }

    fs::path savedFile() const { return bin() / "progressstatus.json"; }

    lyr::Vector<game::bullets::BulletRegistry::ActiveBullet>& liveBullets()
    {
        return process->bulletRegistry()->*Exposed<LiveBullets>::member;
    }
    /// A live three-part bullet of the registry (owned by the test), turned by the angle.
    game::bullets::Bullet* addBullet(int type, double angle, bool dead)
    {
        bullets.push_back(std::make_unique<game::bullets::Bullet>());
        game::bullets::Bullet* bullet = bullets.back().get();
        bullet->initFromSettings(&beam);
        bullet->init(process, Point2D(), game::bullets::BulletSpeed(), angle);
        bullet->*Exposed<BulletDead>::member = dead;
        liveBullets().push_back({type, bullet});
        return bullet;
    }
    /// A falling bonus of the bonus manager, or a dying one (caught).
    void addBonus(const game::BonusState& state, bool dying)
    {
        process->bonuses()->spawnBonus(state);
        ASSERT_FALSE(process->bonuses()->activeBonuses().empty());
        if (dying) {
            process->bonuses()->onPlayerHit(process->bonuses()->activeBonuses().back()->body());
        }
    }
    /// Every bonus of the level gone.
    void clearBonuses()
    {
        while (!process->bonuses()->activeBonuses().empty()) {
            process->bonuses()->killBonusByBody(process->bonuses()->activeBonuses().front()->body());
        }
    }

    std::unique_ptr<StagedGame> staged;
    Game* game = nullptr;
    GameplayProcess* process = nullptr;
    game::bullets::BulletTypeSettings beam{nullptr, "", "", "", lyr::AColor(), 4, 10, false};
    std::vector<std::unique_ptr<game::bullets::Bullet>> bullets;
};

TEST_F(SavedGameTest, SavedAt800x600AndResumedAt1024x768)
{
    staged->buildLevel(0, 1);
    staged->fireShot(Point2D(400, 300), Point2D(0, -500));
    addBonus(game::BonusState{"life", 2, Point2D(100, 500), Point2D(5, -50)}, false);
    process->ballBody()->setCurrentPosition(Point2D(200, 150));
    process->ballBody()->setCurrentTangentialVelocity(Point2D(30, -40));
    process->ballBody()->setCurrentAngle(0.5);
    process->playerSprite()->moveTo(Point2D(200, 150));
    game->save();

    // The next run, in a larger window: the file read, the level rebuilt with a saved bullet of a type that the
    // registry does not know.
    staged->setWindow(1024, 768);
    staged->makeGame();
    game = staged->game.get();
    process = staged->process;
    ASSERT_TRUE(game->progressStatus().load(savedFile().string(), game->book()));
    ASSERT_TRUE(game->canBeContinued());
    EXPECT_EQ(game->progressStatus().m_save_resolution, lyr::Size2D(800, 600));
    // Around a saved bullet of a type that the registry does not know, two that it knows: a wobbling star and a
    // homing beam.
    game::BulletState star;
    star.position = Point2D(100, 150);
    star.type = 0;
    star.constant_part = Point2D(0, -80);
    star.amplitude = Point2D(20, 0);
    star.period_part = Point2D(1000, 1);
    star.initial_time = 2000;
    game::BulletState unknown;
    unknown.position = Point2D(10, 10);
    unknown.type = 1000;
    game::BulletState beam;
    beam.position = Point2D(400, 300);
    beam.type = 2;
    beam.constant_part = Point2D(0, -50);
    beam.angle = 0.25;
    ASSERT_TRUE(picojson::parse(beam.state, R"({"name":"HomingBehaviour","speed_x":15})").empty());
    game->progressStatus().m_bullets = {star, unknown, beam};
    ASSERT_TRUE(staged->continueSavedGame());
    ASSERT_EQ(process->getCurrentLevel(), 1);

    const lyr::Vector<game::player::OmamoriStackEntry>& shots =
        game->player()->omamoriSpriteStack()->activeEntries();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].body->position(), Point2D(512, 384));
    EXPECT_EQ(shots[0].body->tangentialVelocity(), Point2D(0, -500));
    EXPECT_TRUE(process->world()->isInGroup("omamori", shots[0].body));
    EXPECT_EQ(shots[0].shot_sprite->middle(), Point2D(512, 384));
    EXPECT_EQ(shots[0].shot_sprite->scene(), process->playerSprite()->scene());
    EXPECT_GE(process->playerSprite()->scene()->findLayer(shots[0].shot_sprite), 0);
    EXPECT_TRUE(shots[0].shot_sprite->visible());
    EXPECT_TRUE(shots[0].shot_sprite->active());

    // Its position scaled, its speed and bounce count as saved.
    const game::BonusState bonus{"life", 2, Point2D(128, 640), Point2D(5, -50)};
    ASSERT_EQ(process->bonuses()->activeBonuses().size(), 1u);
    EXPECT_EQ(process->bonuses()->activeBonuses()[0]->currentState(), bonus);
    EXPECT_TRUE(process->world()->isInGroup("bonus", process->bonuses()->activeBonuses()[0]->body()));

    // The player (centre (200, 150) of a 64 x 96 sprite) and the ball, likewise; the ball keeps its speed.
    const lyr::Rect2D player = process->playerSprite()->area();
    EXPECT_DOUBLE_EQ(player[0].x(), 256 - 32);
    EXPECT_DOUBLE_EQ(player[0].y(), 192 - 48);
    EXPECT_EQ(process->ballBody()->position(), Point2D(256, 192));
    EXPECT_EQ(process->ballBody()->tangentialVelocity(), Point2D(30, -40));
    EXPECT_DOUBLE_EQ(process->ballBody()->angle(), 0.5);

    // The unknown type is skipped; the others come back in order, rescaled, and wait for the battle.
    const lyr::Vector<game::bullets::BulletRegistry::ActiveBullet>& bullets = process->bulletRegistry()->activeBullets();
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_EQ(bullets[0].first, 0);
    EXPECT_EQ(bullets[0].second->position(), Point2D(128, 192));
    EXPECT_EQ(bullets[0].second->speed().amplitude, Point2D(20, 0));
    EXPECT_EQ(bullets[0].second->currentState().initial_time, 2000.0);
    EXPECT_EQ(bullets[1].first, 2);
    EXPECT_EQ(bullets[1].second->position(), Point2D(512, 384));
    EXPECT_DOUBLE_EQ(bullets[1].second->angle(), 0.25);
    ASSERT_NE(bullets[1].second->behaviour(), nullptr);
    EXPECT_EQ(bullets[1].second->serializeInnerState().serialize(), R"({"name":"HomingBehaviour","speed_x":15})");
    EXPECT_TRUE(process->isRunning());
}

// Without the shots' looks the pool hands out an entry of nulls: the saved shots are skipped with one warning.
TEST_F(SavedGameTest, SavedShotsWithoutTheirLooksAreSkipped)
{
    staged->buildLevel(0, 1);
    staged->fireShot(Point2D(400, 300), Point2D(0, -500));
    staged->fireShot(Point2D(200, 100), Point2D(0, -500));
    game->save();

    staged->with_shot_looks = false;
    staged->makeGame();
    game = staged->game.get();
    process = staged->process;
    ASSERT_TRUE(game->progressStatus().load(savedFile().string(), game->book()));
    ASSERT_EQ(game->progressStatus().m_omamori.size(), 2u);
    gametesting::LogCapture log;
    ASSERT_TRUE(staged->continueSavedGame());
    EXPECT_TRUE(game->player()->omamoriSpriteStack()->activeEntries().empty());
    EXPECT_EQ(process->world()->amountOfBodiesInGroup("omamori"), 0u);
    size_t warnings = 0;
    for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
        warnings += line.text.find("saved shots") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(process->isRunning());
}

TEST_F(SavedGameTest, WhatASaveHoldsAndWhatARestoreMakes)
{
    staged->buildLevel(0, 0);
    game::ProgressStatus& saved = game->progressStatus();
    game::player::OmamoriSpriteStack* stack = game->player()->omamoriSpriteStack();
    struct Row
    {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a dead bullet is not saved",
         [&] {
             addBullet(3, 0.25, true);
             addBullet(5, 0.5, false);
         },
         [&] {
             ASSERT_EQ(saved.m_bullets.size(), 1u);
             EXPECT_EQ(saved.m_bullets[0].type, 5);
             EXPECT_DOUBLE_EQ(saved.m_bullets[0].angle, 0.5);
             EXPECT_TRUE(saved.m_bullets[0].state.is<picojson::null>());
         }},
        {"a dying bonus is not saved",
         [&] {
             addBonus(game::BonusState{"bomb", 1, Point2D(1, 2), Point2D(3, 4)}, true);
             addBonus(game::BonusState{"life", 0, Point2D(5, 6), Point2D(7, 8)}, false);
         },
         [&] {
             const game::BonusState kept{"life", 0, Point2D(5, 6), Point2D(7, 8)};
             EXPECT_EQ(saved.m_bonuses, lyr::Vector<game::BonusState>{kept});
         }},
        {"a shot whose sprite is not active is not saved",
         [&] {
             staged->fireShot(Point2D(100, 100), Point2D(0, 600))->setActive(false);
             staged->fireShot(Point2D(300, 200), Point2D(10, 600));
         },
         [&] {
             ASSERT_EQ(saved.m_omamori.size(), 1u);
             EXPECT_EQ(saved.m_omamori[0].position, Point2D(300, 200));
             EXPECT_EQ(saved.m_omamori[0].speed, Point2D(10, 600));
         }},
        {"saving twice gives the same lists",
         [&] {
             staged->fireShot(Point2D(50, 60), Point2D(0, 600));
             addBullet(2, 1, false);
             addBonus(game::BonusState{"life", 1, Point2D(5, 6), Point2D(7, 8)}, false);
             process->cards()->cards()[0]->takeDamage(1);
             process->saveProgress();
         },
         [&] {
             const std::string first = savedText(saved);
             process->saveProgress();
             EXPECT_EQ(savedText(saved), first);
             EXPECT_EQ(saved.m_omamori.size(), 1u);
             EXPECT_EQ(saved.m_bullets.size(), 1u);
             EXPECT_EQ(saved.m_bonuses.size(), 1u);
             EXPECT_EQ(saved.m_cards.size(), process->cards()->cards().size() - 1);
         }},
        {"the first chapter's third level is level 2",
         [&] {
             game->book().m_chapters = {game::Chapter(), game::Chapter()};
             game->book().m_chapters[0].m_levels = {"a", "b", "c", "d", "e"};
             game->book().m_chapters[1].m_levels = {"f", "g"};
             staged->chapter() = 0;
             process->setCurrentLevel(2);
         },
         [&] { EXPECT_EQ(saved.m_level, 2u); }},
        {"the second level of the second chapter after a first of five is level 6",
         [&] {
             staged->chapter() = 1;
             process->setCurrentLevel(1);
         },
         [&] { EXPECT_EQ(saved.m_level, 6u); }},
        {"an artifact whose cool-down is not running is saved as (false, 0)",
         [&] {
             game::player::Status* status = process->getPlayerStatus();
             status->active_artifacts = {4, 9};
             status->artifact_states.resize(2);
             status->artifact_states[0].elapsed = 700;
             status->artifact_states[0].applied_once = false;
             status->artifact_states[0].timer.start();
             status->artifact_states[1].elapsed = 200;
             status->artifact_states[1].applied_once = true;
             status->artifact_states[1].timer.start();
             staged->clock.advance(300);
         },
         [&] {
             ASSERT_EQ(saved.m_artifact_states.size(), 2u);
             EXPECT_EQ(saved.m_artifact_states[0], (game::ArtifactSerializedState{false, 0}));
             EXPECT_EQ(saved.m_artifact_states[1], (game::ArtifactSerializedState{true, 500}));
             EXPECT_EQ(saved.m_active_artifacts, (lyr::Vector<uint32_t>{4, 9}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a level without shots, bullets or bonuses.
        while (!stack->activeEntries().empty()) {
            stack->placeIntoStack(stack->activeEntries().front().shot_sprite);
        }
        liveBullets().clear();
        clearBonuses();
        row.setUp();
        process->saveProgress();
        EXPECT_TRUE(saved.m_valid);
        row.check();
    }
    liveBullets().clear();

    // Empty saved lists restore nothing and leave the pool of shots as it was.
    game::ProgressStatus empty = saved;
    empty.m_omamori.clear();
    empty.m_bullets.clear();
    empty.m_bonuses.clear();
    empty.m_level = 0;
    staged->makeGame();
    game = staged->game.get();
    process = staged->process;
    stack = game->player()->omamoriSpriteStack();
    stack->placeIntoStack(stack->take()->shot_sprite);
    game->progressStatus() = empty;
    ASSERT_TRUE(staged->continueSavedGame());
    EXPECT_EQ(stack->entries().size(), game::player::OmamoriSpriteStack::InitialSize);
    EXPECT_TRUE(stack->activeEntries().empty());
    EXPECT_EQ(process->world()->amountOfBodiesInGroup("omamori"), 0u);
    EXPECT_TRUE(process->bonuses()->activeBonuses().empty());
}

TEST_F(SavedGameTest, TheStandingAndTheActorsAreCopiedIntoTheSavedGame)
{
    staged->buildLevel(1, 0);
    game::player::Status* status = process->getPlayerStatus();
    status->lives = 4;
    status->initial_lives = 7;
    status->bombs = 2;
    status->score = 12345;
    status->combo = 6;
    status->passive_artifacts = {1, 2};
    status->selected_artifact = 1;
    status->continues_left = 3;
    status->has_repel_field = true;
    process->ballBody()->setCurrentAngularVelocity(2.5);
    const size_t cards = process->cards()->cards().size();
    process->cards()->cards()[1]->takeDamage(1);
    game->save();

    game::ProgressStatus read;
    ASSERT_TRUE(read.load(savedFile().string(), game->book()));
    EXPECT_TRUE(read.m_valid);
    EXPECT_EQ(read.m_level, 3u) << "2-1 follows the first act's three levels";
    EXPECT_EQ(read.m_life_count, 4u);
    EXPECT_EQ(read.m_initial_life_count, 7u);
    EXPECT_EQ(read.m_bomb_count, 2u);
    EXPECT_EQ(read.m_score, 12345u);
    EXPECT_EQ(read.m_combo_count, 6u);
    EXPECT_EQ(read.m_passive_artifacts, (lyr::Vector<uint32_t>{1, 2}));
    EXPECT_EQ(read.m_current_artifact, 1u);
    EXPECT_EQ(read.m_continues, 3u);
    EXPECT_TRUE(read.m_has_repel_ball_field);
    EXPECT_EQ(read.m_save_resolution, lyr::Size2D(800, 600));
    EXPECT_EQ(read.m_player_position, process->playerSprite()->middle());
    EXPECT_EQ(read.m_ball.position, process->ballBody()->position());
    EXPECT_DOUBLE_EQ(read.m_ball.angle_speed, 2.5);
    EXPECT_TRUE(read.m_ball.active_effects.is<picojson::array>());
    EXPECT_EQ(read.m_cards.size(), cards - 1);
    EXPECT_FALSE(read.m_cards.contains(process->cards()->cards()[1]->name()));
    for (const picojson::value* piece : {&read.m_bosses, &read.m_artifact_rockets, &read.m_tasks}) {
        EXPECT_TRUE(piece->is<picojson::array>());
    }
}

TEST_F(SavedGameTest, ASaveBeforeAnyLevelKeepsWhatNoLevelHolds)
{
    // The options menu can save from play only; a save with no level built must still not fail.
    game::ProgressStatus& saved = game->progressStatus();
    saved.m_player_position = Point2D(1, 2);
    saved.m_ball.position = Point2D(3, 4);
    game->save();
    EXPECT_TRUE(saved.m_valid);
    EXPECT_EQ(saved.m_player_position, Point2D(1, 2));
    EXPECT_EQ(saved.m_ball.position, Point2D(3, 4));
    EXPECT_TRUE(fs::exists(savedFile()));
}

TEST_F(SavedGameTest, ASaveResolutionThatCannotRescaleKeepsThePositionsAsSaved)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        const char* name;
        lyr::Size2D saved;
        double scale;  // 1: taken as saved
        int warnings;
    };
    const Row rows[] = {
        {"0 x 600", lyr::Size2D(0, 600), 1, 1},
        {"-800 x 600", lyr::Size2D(-800, 600), 1, 1},
        {"NaN x 600", lyr::Size2D(nan, 600), 1, 1},
        {"800 x infinity", lyr::Size2D(800, inf), 1, 1},
        {"512 x 384: doubled", lyr::Size2D(512, 384), 2, 0},
    };
    staged->setWindow(1024, 768);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game::ProgressStatus& saved = game->progressStatus();
        saved = game::ProgressStatus();
        saved.m_valid = true;
        saved.m_save_resolution = row.saved;
        saved.m_player_position = Point2D(300, 150);
        saved.m_ball.position = Point2D(200, 100);
        saved.m_omamori = {game::OmamoriState{Point2D(400, 300), Point2D(0, -500)}};
        saved.m_bonuses = {game::BonusState{"life", 0, Point2D(100, 200), Point2D(0, -10)}};
        LogCapture log;
        ASSERT_TRUE(staged->continueSavedGame());

        int warnings = 0;
        for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
            warnings += line.text.find("save_resolution") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnings, row.warnings);
        const double s = row.scale;
        EXPECT_EQ(process->ballBody()->position(), Point2D(200 * s, 100 * s));
        EXPECT_DOUBLE_EQ(process->playerSprite()->area()[0].x(), 300 * s - 32);
        EXPECT_DOUBLE_EQ(process->playerSprite()->area()[0].y(), 150 * s - 48);
        const lyr::Vector<game::player::OmamoriStackEntry>& shots =
            game->player()->omamoriSpriteStack()->activeEntries();
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(shots.back().body->position(), Point2D(400 * s, 300 * s));
        ASSERT_FALSE(process->bonuses()->activeBonuses().empty());
        EXPECT_EQ(process->bonuses()->activeBonuses().back()->body()->position(), Point2D(100 * s, 200 * s));
        EXPECT_EQ(process->bonuses()->activeBonuses().back()->body()->tangentialVelocity(), Point2D(0, -10));
        EXPECT_TRUE(staged->worldIsFinite());
        EXPECT_TRUE(process->isRunning());
        EXPECT_EQ(process->world()->amountOfHandlers(), 20u);
    }
}

bool failingWriter(const lyr::String&, const lyr::String&)
{
    return false;
}

TEST_F(SavedGameTest, SaveAndReturnLeavesForTheTitleOnlyFromARunningLevel)
{
    struct Row
    {
        const char* name;
        bool running;
        bool writeFails;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> leaving = {"save", "makeLoadingAndUnloadingTasks", "stopPlayerSound",
                                              "clearPipelineTasks", "enterMainMenuScreen"};
    const Row rows[] = {
        {"a running level", true, false, leaving},
        {"a running level whose save fails still leaves", true, true, leaving},
        {"no level running: the location and the tasks only", false, false, {"save", "makeLoadingAndUnloadingTasks"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(savedFile());
        gametesting::writeFile(savedFile(), "{\"score\":1.000000}");
        staged->buildLevel(0, 1);
        ASSERT_TRUE(process->isRunning());
        // A level that is won or lost no longer runs.
        process->*Exposed<Running>::member = row.running;
        process->*Exposed<BattleStarted>::member = true;
        process->setCommandLineStart(true);
        game->progressStatus().m_valid = false;
        game::setFileWriter(row.writeFails ? &failingWriter : nullptr);
        leaveCalls().clear();
        LogCapture log;
        process->trySaveAndReturnToMainMenu();
        game::setFileWriter(nullptr);

        EXPECT_EQ(leaveCalls(), row.calls);
        EXPECT_FALSE(process->isRunning());
        EXPECT_EQ(process->isStartedLevelBattle(), !row.running);
        EXPECT_EQ(process->isCommandLineStart(), !row.running);
        ASSERT_TRUE(process->currentLocation().exists());
        EXPECT_EQ(process->currentLocation().value(), LevelLocation::notALevel());
        // The saved game is filled whether or not it reached the disk.
        EXPECT_TRUE(game->progressStatus().m_valid);
        EXPECT_EQ(game->progressStatus().m_level, 1u);
        int failures = 0;
        for (const gametesting::Logged& line : log.lines()) {
            failures += isSaveFailure(line) ? 1 : 0;
        }
        EXPECT_EQ(failures, row.writeFails ? 1 : 0);
        const std::string file = gametesting::readFile(savedFile());
        if (row.writeFails) {
            EXPECT_EQ(file, "{\"score\":1.000000}");
        } else {
            EXPECT_EQ(file, savedText(game->progressStatus()));
        }
        // Nothing but the saved game in the folder: no temporary file stays.
        int files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(bin())) {
            files += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(files, 1);
    }
}

TEST_F(SavedGameTest, RoundTripThroughThePauseMenuTheFileAndContinue)
{
    // A level of the first chapter entered through the transition and played a little.
    staged->chapter() = 0;
    process->setCurrentLevel(1);
    process->recordLocation(LevelLocation::levelAt(0, 1));
    ASSERT_TRUE(staged->enterThroughTheTransition());
    game::player::Status* status = process->getPlayerStatus();
    status->lives = 2;
    status->bombs = 1;
    status->score = 4200;
    status->continues_left = 1;
    // Every third card is hit once: the cards of one life die, those of two (the level's custom card objects) come
    // back cracked.
    std::vector<std::string> alive;
    std::vector<std::string> cracked;
    const lyr::Vector<game::cards::Card*>& cards = process->cards()->cards();
    ASSERT_GT(cards.size(), 3u);
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i % 3 == 0) {
            cards[i]->takeDamage(1);
        }
        if (!cards[i]->isDying()) {
            alive.push_back(cards[i]->name());
        }
        if (cards[i]->isSpinning()) {
            cracked.push_back(cards[i]->name());
        }
    }
    // 1-2: twelve sprite cards of one life, then six custom card objects of two; the hits fall on 01, 04, 07, 10,
    // 13 and 16.
    EXPECT_EQ(cracked, (std::vector<std::string>{"card_13", "card_16"}));
    EXPECT_EQ(alive.size(), 14u);

    // The pause menu's third item saves and leaves (the entries as the scripts give them).
    auto* font = new lyr::freetype::Font();
    ASSERT_TRUE(font->load(Runtime + "/bin/resources/fonts/DejaVuSans.ttf"));
    game->renderer()->tree("")->root()->addResource("DejaVu Sans", font, true);
    process->pauseMenu()->setTextProperties({{"Resume"}, {"Options"}, {"Save and return to title"}}, "DejaVu Sans",
                                            26, 10, lyr::AColor(255, 255, 255, 0));
    process->pauseMenu()->setMenuItemsAnimationTime(100);
    lyr::Scene* main = process->playerSprite()->scene();
    process->pauseMenu()->tryStartOpening(main);
    for (int i = 0; i < 20 && process->pauseMenu()->isOpening(); ++i) {
        staged->frame(50);
    }
    ASSERT_TRUE(process->pauseMenu()->isShown());
    ASSERT_FALSE(process->pauseMenu()->isOpening());
    process->pauseMenu()->selectNextItem();
    process->pauseMenu()->selectNextItem();
    leaveCalls().clear();
    process->pauseMenu()->applySelectedItem();
    ASSERT_FALSE(leaveCalls().empty());
    EXPECT_EQ(leaveCalls().front(), "save");
    EXPECT_EQ(leaveCalls().back(), "enterMainMenuScreen");
    EXPECT_FALSE(process->isRunning());

    // The game closed and started again: the file read at start, the saved level continued.
    staged->makeGame();
    game = staged->game.get();
    process = staged->process;
    ASSERT_FALSE(game->canBeContinued());
    ASSERT_TRUE(game->progressStatus().load(savedFile().string(), game->book()));
    ASSERT_TRUE(game->canBeContinued());
    ASSERT_TRUE(staged->continueSavedGame());

    EXPECT_EQ(process->getCurrentChapter(), 0);
    EXPECT_EQ(process->getCurrentLevel(), 1);
    EXPECT_FALSE(process->isContinuingGame());
    status = process->getPlayerStatus();
    EXPECT_EQ(status->lives, 2u);
    EXPECT_EQ(status->bombs, 1u);
    EXPECT_EQ(status->score, 4200u);
    EXPECT_EQ(status->continues_left, 1u);
    std::vector<std::string> restored;
    for (const game::cards::Card* card : process->cards()->cards()) {
        restored.push_back(card->name());
    }
    EXPECT_EQ(restored, alive);
    std::vector<std::string> restoredCracked;
    for (const game::cards::Card* card : process->cards()->cards()) {
        if (card->damageTaken() > 0) {
            restoredCracked.push_back(card->name());
            EXPECT_EQ(card->lives(), 1u) << card->name();
        }
    }
    EXPECT_EQ(restoredCracked, cracked);
    EXPECT_EQ(process->world()->amountOfBodiesInGroup("cards"), alive.size());
    // Eight whole cards of one life, two cracked of one left and four whole of two.
    EXPECT_EQ(status->enemy_life, 8u + 2u + 4u * 2u);
}

// A save of the first boss's level whose boss, edited in the file, has a life far above its fight's maximum: the
// continued boss has that maximum (the staged scripts' tuning).
TEST_F(SavedGameTest, ASavedBossLifeAboveItsFightsMaximumIsContinuedAtIt)
{
    staged->chapter() = 0;
    process->setCurrentLevel(2);
    process->recordLocation(LevelLocation::levelAt(0, 2));
    ASSERT_TRUE(staged->enterThroughTheTransition());
    game->save();
    std::string error;
    picojson::value saved = picojson::parse_string(gametesting::readFile(savedFile()), &error);
    ASSERT_TRUE(error.empty()) << error;
    saved.get<picojson::object>()["bosses"] =
        picojson::parse_string(R"([{"name": "Ombrask", "life": 1e308, "max_life": 24, "init_state": 2}])", &error);
    gametesting::writeFile(savedFile(), saved.serialize());

    staged->makeGame();
    game = staged->game.get();
    process = staged->process;
    ASSERT_TRUE(game->progressStatus().load(savedFile().string(), game->book()));
    LogCapture log;
    staged->continueSavedGame();
    ASSERT_EQ(process->bossList()->bosses().size(), 1u);
    EXPECT_EQ(process->bossList()->bosses()[0]->life(), 24);
    EXPECT_EQ(process->bossList()->bosses()[0]->maxLife(), 24);
    std::vector<std::string> warnings;
    for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
        warnings.push_back(line.text);
    }
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Ombrask: the saved life 1e+308 is above its maximum 24 and reads as 24"),
              warnings.end());
}

// The kill test: a child process saves two running states, A and B, in turn, until it is killed at a random moment.

/// The two states of the level; B differs in every kind of value and in the number of shots.
void setState(StagedGame& staged, bool b)
{
    GameplayProcess* process = staged.process;
    game::player::Status* status = process->getPlayerStatus();
    status->lives = b ? 1 : 3;
    status->bombs = b ? 0 : 2;
    status->score = b ? 987654 : 1200;
    status->combo = b ? 11 : 4;
    status->continues_left = b ? 0 : 2;
    process->ballBody()->setCurrentPosition(b ? Point2D(620.25, 410.5) : Point2D(100, 200));
    process->ballBody()->setCurrentTangentialVelocity(b ? Point2D(-90, 33) : Point2D(10, -20));
    game::player::OmamoriSpriteStack* stack = staged.game->player()->omamoriSpriteStack();
    while (!stack->activeEntries().empty()) {
        stack->placeIntoStack(stack->activeEntries().front().shot_sprite);
    }
    const int shots = b ? 3 : 1;
    for (int i = 0; i < shots; ++i) {
        staged.fireShot(Point2D(100 + 50 * i, 200 + 10 * i), Point2D(0, 600));
    }
}

/// Runs the body in a child process made by fork, with a copy of the test's Game and level; the child ends with
/// the body's result and never returns into the test.
pid_t forkChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 90;
        try {
            code = body();
        } catch (...) {
            code = 91;
        }
        std::_Exit(code);
    }
    return pid;
}

/// The temporary files interrupted saves left in the folder.
std::vector<fs::path> leftovers(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (lyr::isTemporaryFileName(entry.path().filename().string(), "progressstatus.json")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

/// The second level of the first chapter, built; A's and B's files as the game writes them.
class SaveKillTest : public gametesting::TemporaryFolder
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        staged = std::make_unique<StagedGame>(bin(), 800, 600);
        ASSERT_TRUE(staged->ok) << staged->evalError;
        staged->buildLevel(0, 1);
        for (std::string* text : {&a, &b}) {
            setState(*staged, text == &b);
            staged->game->save();
            *text = gametesting::readFile(savedFile());
        }
        ASSERT_NE(a, b);
        setState(*staged, false);
        staged->game->save();
    }
    void TearDown() override
    {
        staged.reset();
        TemporaryFolder::TearDown();
    }

    fs::path savedFile() const { return bin() / "progressstatus.json"; }

    std::unique_ptr<StagedGame> staged;
    std::string a;
    std::string b;
};

TEST_F(SaveKillTest, AKilledSaveLeavesEitherWholeFileAndContinueRebuildsIt)
{
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delay(0, 20000);
    std::uniform_int_distribution<int> savesFirst(1, 2);
    int endedAsB = 0;
    size_t mostLeftovers = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        StagedGame& game = *staged;
        // The child tells each finished save, so the kill falls inside its loop and not in the start of the
        // process; a save syncs the disk, which a busy machine can make slower than the whole window below.
        const pid_t child = forkChild([&game, &ready] {
            close(ready[0]);
            for (bool b = false;; b = !b) {
                setState(game, b);
                game.game->save();
                const char byte = b ? 'B' : 'A';
                if (write(ready[1], &byte, 1) != 1) {
                    return 1;
                }
            }
        });
        ASSERT_GT(child, 0);
        close(ready[1]);
        // After one finished save the child is writing B; after two it has written B and is writing A.
        const int waitFor = savesFirst(random);
        bool started = true;
        for (int i = 0; i < waitFor && started; ++i) {
            pollfd waiting{ready[0], POLLIN, 0};
            char byte = 0;
            started = poll(&waiting, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1;
        }
        if (started) {
            // The moment of the kill is the point of the test.
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        }
        kill(child, SIGKILL);
        close(ready[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the child did not finish a save";
        const std::string file = gametesting::readFile(savedFile());
        ASSERT_TRUE(file == a || file == b) << file;
        endedAsB += file == b ? 1 : 0;
        mostLeftovers = std::max(mostLeftovers, leftovers(bin()).size());
    }
    EXPECT_GT(endedAsB, 0) << "no child got to save B";
    RecordProperty("ended_as_B", endedAsB);
    RecordProperty("most_leftovers", static_cast<int>(mostLeftovers));

    // The next run: a leftover temporary file (one is put there in case no kill left one) is not read at start;
    // start-up's clean-up removes it.
    gametesting::writeFile(gametesting::temporaryFileOf((bin() / "progressstatus.json").string(), "Xy12ab"),
                           "{\"score\":5");
    const std::string last = gametesting::readFile(savedFile());
    staged->makeGame();
    ASSERT_TRUE(staged->ok);
    game::ProgressStatus& saved = staged->game->progressStatus();
    ASSERT_TRUE(saved.load(savedFile().string(), staged->game->book()));
    EXPECT_EQ(savedText(saved), last);
    EXPECT_GE(game::removeLeftoverTemporaryFiles("progressstatus.json"), 1);
    EXPECT_TRUE(leftovers(bin()).empty());

    // Continue rebuilds the level saved last, with its standing and its shots; saved again, it gives the same file,
    // but for the cards' clocks, which ran on through the transition's frames.
    const bool wasB = last == b;
    const game::ProgressStatus loaded = saved;
    ASSERT_TRUE(staged->continueSavedGame());
    EXPECT_EQ(staged->process->getCurrentChapter(), 0);
    EXPECT_EQ(staged->process->getCurrentLevel(), 1);
    EXPECT_EQ(staged->process->getPlayerStatus()->score, wasB ? 987654u : 1200u);
    EXPECT_EQ(staged->game->player()->omamoriSpriteStack()->activeEntries().size(), wasB ? 3u : 1u);
    EXPECT_EQ(staged->process->ballBody()->position(), wasB ? Point2D(620.25, 410.5) : Point2D(100, 200));
    staged->game->save();
    game::ProgressStatus& again = staged->game->progressStatus();
    EXPECT_EQ(gametesting::readFile(savedFile()), savedText(again));
    ASSERT_EQ(again.m_cards.size(), loaded.m_cards.size());
    for (const auto& [name, card] : loaded.m_cards) {
        auto found = again.m_cards.find(name);
        ASSERT_NE(found, again.m_cards.end()) << name;
        EXPECT_GE(found->second.time, card.time) << name;
        found->second.time = card.time;
    }
    EXPECT_EQ(savedText(again), last);
}

TEST_F(SaveKillTest, AFailingWriteLeavesTheOldFileAndRenamesNothing)
{
    // A full disk: the child may write no more than 64 bytes into any file.
    StagedGame& game = *staged;
    const pid_t child = forkChild([&game] {
        setState(game, true);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        LogCapture log;
        game.game->save();
        for (const gametesting::Logged& line : log.lines()) {
            if (isSaveFailure(line)) {
                return 0;
            }
        }
        return 1;
    });
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save was not logged";
    // A's file stays whole; no temporary file is left and nothing else was renamed.
    EXPECT_EQ(gametesting::readFile(savedFile()), a);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(bin())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"progressstatus.json"});
}

} // namespace
