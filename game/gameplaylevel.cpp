/*
 * Builds a level, or the screen shown before an act, in two steps. The loaded step shows the place
 * and fills a new scene and physics world from the level's database, script values and, when a
 * game is continued, the saved progress. The ready step clears the flags left by the last level,
 * fires the start hook and marks the process as running. Both steps share m_continuing, which the
 * loaders read and the ready step clears. Order matters within the build: the world has to exist
 * before the loaders add their groups and bodies to it.
 */
#include "game/gameplayprocess.h"

#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/artifactrockets.h"
#include "game/artifacts/repelballforce.h"
#include "game/bombs/bombs.h"
#include "game/bonus/bonuses.h"
#include "game/bosses/bosslist.h"
#include "game/bosses/bossstatics.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/grazeanimationstack.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/savedresolution.h"
#include "game/portals/portals.h"
#include "game/snow/snow.h"
#include "game/tasks/tasklist.h"
#include "game/turrets/turrets.h"
#include "sfx/movingtransparentballs.h"
#include "widgets/dialogue.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/hud.h"
#include "widgets/hudstyleregistry.h"

#include "core/pointercallback.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/camera.h"
#include "log/log.h"
#include "log/scope.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "p2d/worldsteptask.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "scene/way.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

using CollisionMethod = void (GameplayProcess::*)(const lyr::p2d::BasicCollisionEvent&);

// Pairs two collision groups with the method that handles a hit between their bodies;
// initCommonLevel installs each entry in the new world.
struct CollisionHandlerEntry
{
    const char* first;
    const char* second;
    CollisionMethod method;
};

/// The level's collision handlers, in the order they are installed.
const CollisionHandlerEntry CollisionHandlers[] = {
    {"walls", "ball", &GameplayProcess::onCollisionWallsBall},
    {"player_gohei", "ball", &GameplayProcess::onCollisionGoheiBall},
    {"player_damage", "ball", &GameplayProcess::onCollisionPlayerDamageBall},
    {"walls", "omamori", &GameplayProcess::onCollisionWallsOmamori},
    {"ball", "omamori", &GameplayProcess::onCollisionBallOmamori},
    {"ball", "cards", &GameplayProcess::onCollisionBallCards},
    {"artifact_rocket", "cards", &GameplayProcess::onCollisionArtifactRocketCards},
    {"ball", "boss", &GameplayProcess::onCollisionBallBoss},
    {"artifact_rocket", "boss", &GameplayProcess::onCollisionArtifactRocketBoss},
    {"rocket", "boss", &GameplayProcess::onCollisionRocketBoss},
    {"bonus", "walls", &GameplayProcess::onCollisionBonusWalls},
    {"bonus", "player_gohei", &GameplayProcess::onCollisionBonusGohei},
    {"bullet", "walls", &GameplayProcess::onCollisionBulletWalls},
    {"bullet", "ball", &GameplayProcess::onCollisionBulletBall},
    {"player_gohei", "bullet", &GameplayProcess::onCollisionGoheiBullet},
    {"player_damage", "bullet", &GameplayProcess::onCollisionPlayerDamageBullet},
    {"player_damage", "boss", &GameplayProcess::onCollisionPlayerDamageBoss},
    {"rocket", "cards", &GameplayProcess::onCollisionRocketCards},
    {"ball", "pad", &GameplayProcess::onCollisionBallPad},
    {"ball", "portal", &GameplayProcess::onCollisionBallPortal},
};

/// The bosses' pending steps of a previous level, removed from the renderer's pipeline by every level build.
const char* const BossStepMarks[] = {"ombrask_delayed_action", "ombrask_action", "oculmorth_delayed_action",
                                     "oculmorth_action", "oculmorth_sync_eyes"};

/// The name of the database of the level the process shows in the book; empty when the book has no such level.
lyr::String levelName(const GameplayProcess* process)
{
    const game::Book& book = process->game()->book();
    const GameplayPlace place = process->placeShown();
    const int chapter = place.chapter;
    const int level = place.level;
    // Indexes count from 0, so in a chapter of 5 levels the last valid one is 4, and 5 gives the
    // empty name.
    if (chapter < 0 || static_cast<size_t>(chapter) >= book.m_chapters.size()) {
        return lyr::String();
    }
    const lyr::Vector<lyr::String>& levels = book.m_chapters[chapter].m_levels;
    if (level < 0 || static_cast<size_t>(level) >= levels.size()) {
        return lyr::String();
    }
    return levels[level];
}

/// The level's database; null when it is not loaded.
lyr::db::Database* levelDatabase(const GameplayProcess* process)
{
    return process->game()->renderer()->database(levelName(process));
}

/// A missing level database ends the game: logged, shown in an error box, and the main loop is asked to quit.
void reportMissingLevelDatabase(const GameplayProcess* process)
{
    const lyr::String text = fmt::format("Level database {0} is not loaded", levelName(process).c_str());
    lyr::log::Log::ref()->fatal(text);
    process->game()->renderer()->error(text, "Loading level error");
    // Control comes back from here, so each caller has to return at once itself instead of
    // building on without a database.
    process->game()->quit();
}

/// The sprite options of that name in the default tree; null when there are none.
lyr::Sprite2D::Options* spriteOptions(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer->tree("");
    return tree != nullptr ? tree->get<lyr::Sprite2D::Options>(name) : nullptr;
}

/// The rectangle of that size centred on the point.
lyr::Rect2D centredRect(const lyr::Point2D& centre, double width, double height)
{
    // For the centre (100, 50), a width of 40 and a height of 20 this gives the corners (80, 40)
    // and (120, 60).
    return lyr::Rect2D(centre.x() - width / 2, centre.y() - height / 2, centre.x() + width / 2,
                       centre.y() + height / 2);
}

/// A body of infinite weight with a circle shape centred on its position, at rest.
lyr::p2d::Body* playerBody(const lyr::Point2D& centre, double radius)
{
    auto* body = new lyr::p2d::Body();
    body->setWeight(lyr::p2d::Weight::infinite());
    // The circle lies at (0, 0) of the body's own coordinates; the position set next carries it to
    // the centre.
    body->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), radius));
    body->setCurrentPosition(centre);
    body->setCurrentAngle(0);
    body->setCurrentAngularVelocity(0);
    body->setCurrentTangentialVelocity(lyr::Point2D(0, 0));
    return body;
}

/// The enemy life of a boss level from its "boss_hps": the sum of the comma-separated whole numbers, 1 when there
/// are none or they add up to 0.
uint32_t bossLife(const lyr::String& text)
{
    lyr::String copy = text;
    copy.removeAllOccurrences("\r");
    copy.removeAllOccurrences("\n");
    // A total past the counter's range stays at its largest value rather than wrapping round to a small one.
    uint64_t life = 0;
    // For "100, 250,,abc" the split drops the empty part, the trim removes the blank before 250
    // and "abc" is passed over as no number, which leaves 350.
    for (lyr::String part : copy.split(',', lyr::String::SkipEmpty)) {
        part.trim();
        if (part.isNumeric(false)) {
            life += static_cast<uint64_t>(lyr::String::toInt(part));
        }
    }
    if (life == 0) {
        return 1;
    }
    return life > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(life);
}

/// Stores the script value in target when it is a number; otherwise target keeps its value.
void readSetting(const Game* game, const char* name, double& target)
{
    const lyr::Maybe<double> value = game->evalAndGet<double>(name);
    if (value.exists()) {
        target = value.value();
    }
}

} // namespace

void GameplayProcess::initializeCallbacks()
{
    using Callback = lyr::util::MethodZeroArgCallback<Game, GameplayProcess, GameplayProcess>;
    // Building is the populate callback of "transition" and starting is its start callback; the
    // second relies on the place that the first has noted in m_act_screen_built.
    m_game->addPopulateCallback("transition", new Callback(this, &GameplayProcess::actScreenIsLoaded));
    m_game->addStartCallback("transition", new Callback(this, &GameplayProcess::actScreenIsReady));
}

void GameplayProcess::actScreenIsLoaded()
{
    // The screens before an act are built in the order asked, each once.
    GameplayPlace place = placeAsked();
    // The front of the queue goes before the place asked for last, which is used when the queue is
    // empty.
    if (!m_act_screens_asked.empty()) {
        place = m_act_screens_asked.front();
        m_act_screens_asked.pop_front();
    }
    // Kept for actScreenIsReady: the queue's entry is gone by then, and placeAsked may name
    // another place than the one built.
    m_act_screen_built = place;
    placeIsLoaded(place);
}

void GameplayProcess::actScreenIsReady()
{
    placeIsReady(m_act_screen_built);
}

// A level is not queued as the screens before an act are. levelIsReady reads placeAsked again, so
// the answer has to stay the same between the two calls.
void GameplayProcess::levelIsLoaded()
{
    placeIsLoaded(placeAsked());
}

void GameplayProcess::levelIsReady()
{
    placeIsReady(placeAsked());
}

void GameplayProcess::placeIsLoaded(const GameplayPlace& place)
{
    lyr::log::Scope scope("GameplayProcess::levelIsLoaded", __FILE__, __LINE__);
    // The place is shown first because the database lookup and the script hooks go by placeShown,
    // not by this argument.
    showPlace(place);
    if (place.screen_before_act) {
        m_game->evalInContext("game.initActTransition(); game.ActTransition.initReferences();");
        initScreenBeforeAct();
        return;
    }
    // The transition loads the database first; a script or a test can still get here without it.
    if (levelDatabase(this) == nullptr) {
        reportMissingLevelDatabase(this);
        return;
    }
    initCommonLevel();
    lyr::log::Log::ref()->debug(fmt::format("Current level: {0}", place.level));
}

// Builds the whole level in one pass and hands the finished scene to the renderer. The one early
// return, for a missing database, comes before anything has been changed.
void GameplayProcess::initCommonLevel()
{
    lyr::db::Database* database = levelDatabase(this);
    if (database == nullptr) {
        reportMissingLevelDatabase(this);
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    m_game->setPaused(false);
    // Never built paused, whatever path left the previous level.
    resumeEverything(false);

    auto* background = new lyr::Scene();
    background->setRenderer(renderer);
    background->setObjectName("Background");
    // Place 0 puts the background beneath the main scene, which is inserted at 1 when the build is
    // done.
    renderer->insert(background, 0);
    const GameplayPlace place = placeShown();
    // The scripts count chapters and levels from 1: chapter 0, level 2 is passed as init(1,3).
    m_game->evalInContext(fmt::format("game.Backgrounds.init({0},{1});", place.chapter + 1, place.level + 1));
    background->setActive(true);

    // The HUD is one object used by level after level, so it lets go of its former scene before
    // the new one takes it as a node.
    m_hud->setScene(nullptr);
    fireOnBeforeLevelPopulated();

    for (const char* mark : BossStepMarks) {
        renderer->pipeline()->removeByMarkWith(mark, true);
    }
    // Cleared after the pending steps have been removed, so that none of them is left to run for a
    // boss that has gone.
    m_boss_list->clear();

    // The new manager gets the game only once it exists.
    delete m_bonuses;
    m_bonuses = new game::bonus::Bonuses();
    m_bonuses->setGame(m_game);

    // This also happens when a game is continued.
    for (game::player::ArtifactStatus& state : m_status.artifact_states) {
        state.applied_once = false;
    }

    // These resets have to come before the loading below. In a continued game createBallForScene
    // fills the ball's effects, the artifact rockets and the tasks from the save, and a later
    // reset would throw them away.
    m_ball.reset();
    m_snow->reset();
    m_bullet_registry->reset();
    m_bombs->reset();
    m_artifact_rockets->reset();
    m_task_list->reset();

    // A value that is missing or not a number keeps the previous setting; so does the ball speed while the default
    // screen height is not a positive number.
    const lyr::Maybe<double> defaultScreenHeight =
        m_game->evalAndGet<double>("game.GameplayProcess.defaultScreenHeight");
    const lyr::Maybe<double> maxBallSpeed = m_game->evalAndGet<double>("game.GameplayProcess.maxBallSpeed");
    if (defaultScreenHeight.exists() && defaultScreenHeight.value() > 0 && maxBallSpeed.exists()) {
        // The limit grows with the screen's height: a limit of 500 written for a height of 600
        // becomes 1000 on a screen 1200 high.
        m_settings.max_ball_speed =
            maxBallSpeed.value() * (renderer->settings()->height() / defaultScreenHeight.value());
    }
    readSetting(m_game, "game.GameplayProcess.wallRotationFriction", m_settings.wall_rotation_friction);
    readSetting(m_game, "game.GameplayProcess.wallRestitutionCoefficient", m_settings.wall_restitution);
    readSetting(m_game, "game.GameplayProcess.bossRotationFriction", m_settings.boss_rotation_friction);
    readSetting(m_game, "game.GameplayProcess.bossRestitutionCoefficient", m_settings.boss_restitution);

    const lyr::Maybe<lyr::String> theme = database->getProperty<lyr::String>("theme");
    if (theme.exists()) {
        // A level with a theme but no play_theme plays it; only an explicit false holds it back,
        // and then playTheme is not called at all.
        const lyr::Maybe<bool> playTheme = database->getProperty<bool>("play_theme");
        if (!playTheme.exists() || playTheme.value()) {
            m_game->playTheme(theme.value());
        }
    }

    // Until forceStartLevelBattle sets this again, togglePause does nothing and the bomb key
    // invokes no bomb.
    m_battle_started = false;
    // createWorld overwrites the pointers to the world and its step task without looking at them,
    // so the old ones have to be freed first.
    freeWorld();
    createWorld();

    // Held here until the renderer takes it at the end of the build.
    lyr::Ref<lyr::Scene> main(new lyr::Scene());
    main->setObjectName("MainScene");
    main->setCamera(new lyr::OrthographicCamera());
    main->setRenderer(renderer);
    // The list gets its scene and world before createBallForScene, which restores the saved tasks
    // of a continued game.
    m_task_list->setSceneAndWorld(main.get(), m_world);

    if (m_continuing) {
        game::warnIfUnusableSavedResolution(m_game->progressStatus().m_save_resolution);
    }
    createPlayerForScene(main.get());
    loadCards(main.get());
    loadPortals(main.get());
    loadTurrets(main.get());
    createBallForScene(main.get());
    loadPads(main.get());
    createWalls();

    m_bombs->setIsTracingMode(false);
    // A missing is_boss_level counts as false.
    const lyr::Maybe<bool> isBossLevel = database->getProperty<bool>("is_boss_level");
    const bool bossLevel = isBossLevel.exists() && isBossLevel.value();
    if (bossLevel) {
        m_bombs->setIsTracingMode(true);
    }
    // A new game starts the snow at 0, while a continued one gets its state from the save further
    // down. A boss level without boss_hps keeps the enemy life that loadCards has set.
    if (!m_continuing) {
        m_snow->setStartTime(0);
        const lyr::Maybe<lyr::String> bossHPs = database->getProperty<lyr::String>("boss_hps");
        if (bossLevel && bossHPs.exists()) {
            m_status.enemy_life = bossLife(bossHPs.value());
        }
    }
    m_snow->setShouldEmitBullets(false);

    // Saved objects come back only now, when the world, the main scene, the player and the ball
    // they may deal with exist.
    if (m_continuing) {
        game::ProgressStatus& saved = m_game->progressStatus();
        loadOmamoriFromState();
        m_snow->loadFromState(saved.m_snow);
        loadBullets();
        loadBonuses();
        m_boss_list->deserialize(saved.m_bosses, m_boss_factory, this,
                                 game::rescalingResolution(saved.m_save_resolution));
        if (bossLevel) {
            // Saved lives below 0 (an edited save) count as none.
            m_status.enemy_life = static_cast<uint32_t>(std::max(0, m_boss_list->totalLife()));
        }
    }

    // Filled this late because the enemy life may have been set up to three times by now, by the
    // cards, by boss_hps or by the restored bosses, and the snow's time may have come from the
    // save.
    widgets::HUD::PlayerInfo info;
    info.life = m_status.lives;
    info.bombs = m_status.bombs;
    info.score = m_status.score;
    info.enemy_life = m_status.enemy_life;
    info.time = m_snow->timeToFinishLevel();
    m_hud->run(renderer, info);
    m_artifact_manager->initHUD();
    main->addNode(m_hud);

    for (const CollisionHandlerEntry& entry : CollisionHandlers) {
        const CollisionMethod method = entry.method;
        // The lambda holds its own copy of the method pointer, so it does not depend on the loop's
        // variables. The handlers are set on this world and have to be installed again for the
        // next one.
        m_world->addHandler(entry.first, entry.second,
                            [this, method](const lyr::p2d::BasicCollisionEvent& event) { (this->*method)(event); });
    }

    m_completion_bonus = database->getProperty<int>("completion_bonus").valueOr(0);

    renderer->insert(main.get(), 1);
    // The hook runs after the insertion, so the scripts find the finished main scene in the
    // renderer.
    fireOnLevelPopulated();
}

// Starts what placeIsLoaded has built. The flags of the cut scene, the menus and the completion
// popup are cleared for both kinds of place, since keyPressed chooses its branch by them.
void GameplayProcess::placeIsReady(const GameplayPlace& place)
{
    showPlace(place);
    m_graze_stack->reset();
    m_in_cut_scene = false;
    m_continue_menu_shown = false;
    m_completion_popup_shown = false;
    m_completion_popup_finished = false;
    m_graze_sounds_playing = 0;
    // A screen before an act ends here: it fires no level hook, does not set m_running and leaves
    // the menus as they are.
    if (place.screen_before_act) {
        m_continuing = false;
        runScreenBeforeAct();
        return;
    }
    fireOnLevelStart();
    // Set after the start hook, so a script run by that hook cannot count on the level being
    // marked as running.
    m_running = true;
    // Cleared only after the build, whose loaders read it to decide whether to use the save. If it
    // stayed set, the next level would be filled from the save again.
    m_continuing = false;
    const lyr::Vector<lyr::SceneBase*>& scenes = m_game->renderer()->scenes();
    lyr::Scene* topmost = scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
    // Texts and scene are set before the layouts are updated, so that the layout is worked out for
    // what the menus now show and where.
    m_pause_menu->onLanguageChanged();
    m_resolution_confirm_menu->onLanguageChanged();
    m_pause_menu->setScene(topmost);
    m_resolution_confirm_menu->setScene(topmost);
    m_pause_menu->updateLayout();
    m_resolution_confirm_menu->updateLayout();
}

void GameplayProcess::createWorld()
{
    m_world = new lyr::p2d::World();
    // This reference is the process's own; freeWorld gives it back.
    m_world->addRef();
    // These two groups are added with the world itself, while the other groups named in
    // CollisionHandlers are added by the loading steps.
    m_world->addGroup("boss");
    m_world->addGroup("artifact_rocket");
    m_world_step = new lyr::p2d::WorldStepTask(m_world, m_game->renderer());
}

// Each pointer is nulled once released, so a second call in a row does nothing.
void GameplayProcess::freeWorld()
{
    // The step task goes first because it was made with a pointer to this world.
    delete m_world_step;
    m_world_step = nullptr;
    // The walls belong to the level of this world; otherwise each level build would leave its walls behind.
    if (m_walls != nullptr) {
        m_walls->delRef();
        m_walls = nullptr;
    }
    if (m_world != nullptr) {
        m_world->delRef();
        m_world = nullptr;
    }
}

// The new world has just the two groups from createWorld: no walls, no bodies and no collision
// handlers, which a level build adds on its own.
void GameplayProcess::recreateWorld()
{
    freeWorld();
    createWorld();
}

void GameplayProcess::createWalls()
{
    const double offset = m_game->evalAndGet<double>("game.GameplayProcess.topWallOffset").valueOr(0.0);
    const lyr::Settings* settings = m_game->renderer()->settings();
    // The offset lowers the top wall: with a screen height of 600 and an offset of 50 the walls
    // are built for a height of 550.
    auto* walls = new lyr::p2d::Walls(settings->width(), settings->height() - offset, 0);
    walls->addRef();
    m_world->addGroup("walls");
    for (lyr::p2d::Body* body : walls->bodies()) {
        m_world->addBodyToGroup("walls", body);
    }
    // Nothing is released here during a level build, as freeWorld has already nulled m_walls. The
    // test serves a call made while older walls are still held.
    if (m_walls != nullptr) {
        m_walls->delRef();
    }
    m_walls = walls;
}

lyr::String GameplayProcess::getCurrentLevelName() const
{
    return levelName(this);
}

void GameplayProcess::loadCards(lyr::Scene* scene)
{
    m_world->addGroup("cards");
    game::cards::CardSettings settings;
    settings.game(m_game).scene(scene).world(m_world);
    // The saved progress goes along only while m_continuing is set, otherwise null; the pads,
    // portals and turrets below are loaded by the same rule.
    m_cards->init(levelDatabase(this), settings, m_continuing ? &m_game->progressStatus() : nullptr);
    // This stands for a level of cards. On a boss level initCommonLevel replaces it with the sum
    // from boss_hps or, in a continued game, with the total life of the restored bosses.
    m_status.enemy_life = m_cards->getActiveCardsTotalLife();
}

void GameplayProcess::loadPads(lyr::Scene* scene)
{
    m_world->addGroup("pad");
    m_pads->init(levelDatabase(this), scene, m_world, m_continuing ? &m_game->progressStatus() : nullptr);
}

void GameplayProcess::loadPortals(lyr::Scene* scene)
{
    m_world->addGroup("portal");
    m_portals->init(levelDatabase(this), scene, m_world, m_continuing ? &m_game->progressStatus() : nullptr);
    // A second step after init, so that the portals to be linked have been loaded by then.
    m_portals->fetchLinkedPortals();
}

void GameplayProcess::loadTurrets(lyr::Scene* scene)
{
    m_world->addGroup("turret");
    m_turrets->init(levelDatabase(this), scene, m_world, m_continuing ? &m_game->progressStatus() : nullptr);
}

// Called early in the build: the new background is in place, but the bosses, the bonuses and the
// physics world are still those left from before, so a script must not prepare anything in them
// for the new level.
void GameplayProcess::fireOnBeforeLevelPopulated() const
{
    const GameplayPlace place = placeShown();
    m_game->evalInContext(
        fmt::format("game.GameplayProcess.onBeforeLevelPopulated({0},{1});", place.chapter + 1, place.level + 1));
}

void GameplayProcess::fireOnLevelPopulated() const
{
    // One text: when the background's hook fails, the level's does not run.
    const GameplayPlace place = placeShown();
    m_game->evalInContext(fmt::format("game.Backgrounds.onLevelPopulated({0},{1});"
                                      "game.GameplayProcess.onLevelPopulated({0},{1});",
                                      place.chapter + 1, place.level + 1));
}

void GameplayProcess::fireOnLevelStart() const
{
    const GameplayPlace place = placeShown();
    m_game->evalInContext(
        fmt::format("game.GameplayProcess.onLevelStart({0},{1});", place.chapter + 1, place.level + 1));
}

// keyPressed calls this before proceedToNextLevel, while placeShown still names the level being
// left.
void GameplayProcess::fireOnLevelLeave() const
{
    const GameplayPlace place = placeShown();
    m_game->evalInContext(
        fmt::format("game.GameplayProcess.onLevelLeave({0},{1});", place.chapter + 1, place.level + 1));
}

void GameplayProcess::resetHUD() const
{
    // The style is dropped both in the HUD in use and in the registry; clearing just one would
    // leave the other with the former look.
    m_hud->resetStyle();
    m_game->hudStyleRegistry()->clearAppearance();
}

void GameplayProcess::resetMenuAppearances() const
{
    m_pause_menu->clearAppearance();
    m_continue_menu->clearAppearance();
    m_game->bpMenuStyleRegistry()->resetAppearance();
}

void GameplayProcess::resetDialogueAppearances() const
{
    m_dialogue->resetStyle();
    m_game->dialogueStyleRegistry()->resetAppearance();
}

void GameplayProcess::resetBossSprites() const
{
    m_boss_list->releaseSprites(m_game);
    m_boss_statics->reset();
}

// The flag picks one of two sets and does not add the bosses to the rest. False resets the pads,
// turrets, portals and cards and leaves the bosses alone; true resets the bosses and leaves those
// four. The HUD, the menus and the dialogue are reset either way.
void GameplayProcess::resetInGameSprites(bool withBosses) const
{
    if (!withBosses) {
        m_pads->reset();
        m_turrets->reset();
        m_portals->reset();
        m_cards->reset();
    }
    resetHUD();
    resetMenuAppearances();
    resetDialogueAppearances();
    if (withBosses) {
        resetBossSprites();
    }
}

void GameplayProcess::createPlayerForScene(lyr::Scene* scene) const
{
    lyr::Renderer* renderer = m_game->renderer();
    game::player::Player* player = m_game->player();
    // Without a name the player gets no bodies, as for missing options.
    const lyr::String name =
        m_game->evalAndGet<lyr::String>("game.GameplayProcess.defaultPlayerSprite").valueOr(lyr::String());

    auto* sprite = new lyr::Sprite2D();
    sprite->setScene(scene);
    sprite->setAngle(0);
    sprite->set(name);

    const lyr::Sprite2D::Options* options = spriteOptions(renderer, name);
    if (options == nullptr) {
        player->setBodies(nullptr, nullptr);
    } else {
        const double w = options->Rectangle.width();
        const double h = options->Rectangle.height();
        // A new level starts the player in the middle of the bottom edge: on a screen 800 wide, a
        // sprite 50 wide gets x0 = 375.
        double x0 = renderer->settings()->width() / 2.0 - w / 2;
        double y0 = 0;
        if (m_continuing) {
            const game::ProgressStatus& saved = m_game->progressStatus();
            const lyr::Point2D& position = saved.m_player_position;
            const lyr::Point2D rescaled = game::rescaleSavedPosition(position, saved.m_save_resolution);
            // The saved point is the sprite's centre, so a height within 0.01 of h / 2 means the
            // player stood on the floor. The test uses the value before rescaling, and y0 is then
            // exactly 0 at any resolution. With h = 90, a saved 45.005 counts as standing, while a
            // rescaled 200 for a player in the air gives 155.
            if (std::fabs(position.y() - h / 2) <= 0.01) {
                y0 = 0;
            } else {
                y0 = rescaled.y() - h / 2;
                // The sprite's height is not rescaled with the position, so a low point brought to
                // a smaller screen can put the bottom edge below the floor; it is raised to 0.
                if (y0 < 0) {
                    y0 = 0;
                }
            }
            x0 = rescaled.x() - w / 2;
        }
        sprite->setArea(lyr::Rect2D(x0, y0, x0 + w, y0 + h));

        const lyr::Rect2D box = game::player::Player::gameplayIdleBoundingBoxOffset();
        // Both bodies are centred on the idle bounding box, not on the sprite: with x0 = 375, a
        // box that starts at 10 and is 30 wide gives 400.
        const double cx = x0 + box[0].x() + box.width() / 2;
        // The player has two circles on the same vertical line. This one meets the ball, bonuses
        // and bullets in CollisionHandlers; the hurt one meets the ball, bullets and bosses and
        // leads to other handlers.
        lyr::p2d::Body* striking =
            playerBody(lyr::Point2D(cx, y0 + game::player::Player::getGoheiCollisionBodyOffset()),
                       game::player::Player::getGoheiCollisionBodyRadius());
        m_world->addGroup("player_gohei");
        m_world->addBodyToGroup("player_gohei", striking);
        lyr::p2d::Body* hurt = playerBody(lyr::Point2D(cx, y0 + game::player::Player::getHurtCollisionBodyOffset()),
                                          game::player::Player::getHurtCollisionBodyRadius());
        m_world->addGroup("player_damage");
        m_world->addBodyToGroup("player_damage", hurt);

        // Added without bodies: nothing is put into these groups here, but CollisionHandlers names
        // each of them.
        for (const char* group : {"omamori", "bonus", "bullet", "rocket"}) {
            m_world->addGroup(group);
        }
        player->setBodies(striking, hurt);
    }

    // In story mode keyPressed would pass on the movement keys and ignore shooting, bombs,
    // artifacts and the pause.
    player->setIsStoryMode(false);
    player->init(sprite, false);
    scene->addNode(sprite);
    player->runFields(renderer, scene);
}

// Settles the ball's start in rising order of priority: the middle of the screen at rest, then the
// level's database, then the save of a continued game. The same position goes to the sprite, the
// overlay and the body, so that they begin together.
void GameplayProcess::createBallForScene(lyr::Scene* scene)
{
    lyr::Renderer* renderer = m_game->renderer();
    const lyr::Point2D gravity =
        m_game->evalAndGet<lyr::Point2D>("game.GameplayProcess.ballDefaultGravity").valueOr(lyr::Point2D(0, 0));
    const double radius = m_game->evalAndGet<double>("game.GameplayProcess.ballRadius").valueOr(0.0);

    auto* sprite = new lyr::Sprite2D();
    sprite->setScene(scene);
    sprite->setTreeName("");
    sprite->setAngle(0);
    sprite->setTexureName(m_ball.texture());

    const double width = renderer->settings()->width();
    const double height = renderer->settings()->height();
    lyr::Point2D position(width / 2, height / 2);
    lyr::Point2D velocity(0, 0);
    double angularVelocity = 0;
    double angle = 0;

    if (lyr::db::Database* database = levelDatabase(this)) {
        const lyr::Pair<double, double>& defaultSize = ScreenResolution::defaultResolution();
        if (lyr::db::Table* ways = database->table("ways")) {
            // The loop does not stop at a match, so of several usable ways named "ball_position"
            // the last one counts.
            for (lyr::db::Object* object : ways->objectList()) {
                auto* way = dynamic_cast<lyr::Way*>(object);
                if (way == nullptr || way->objectName() != "ball_position" || way->wayPoints().empty()) {
                    continue;
                }
                // Both coordinates are divided by the default width, as the levels are written for.
                const lyr::Point2D& p = way->wayPoints()[0];
                position = lyr::Point2D(p.x() / defaultSize.first * width, p.y() / defaultSize.first * height);
            }
        }
        angularVelocity =
            database->getProperty<double>("ball_initial_angular_velocity").valueOr(angularVelocity);
        const lyr::Maybe<lyr::Point2D> initialVelocity = database->getProperty<lyr::Point2D>("ball_initial_velocity");
        if (initialVelocity.exists()) {
            const lyr::Point2D& v = initialVelocity.value();
            // Each axis is scaled by its own side: with a default size of 800 by 600 and a screen
            // of 1600 by 1200, (100, 50) becomes (200, 100). The angular velocity needs no
            // scaling, as a turn does not depend on the screen's size.
            velocity = lyr::Point2D(v.x() / defaultSize.first * width, v.y() / defaultSize.second * height);
        }
    }

    const game::ProgressStatus& saved = m_game->progressStatus();
    if (m_continuing) {
        angle = saved.m_ball.angle;
        angularVelocity = saved.m_ball.angle_speed;
        velocity = saved.m_ball.speed;
        position = game::rescaleSavedPosition(saved.m_ball.position, saved.m_save_resolution);
    }

    // The ball's turn is shown by the choice of frame and its flips, not by rotating the sprite.
    // That is why the sprite's angle stays 0 while the body below gets the real angle.
    const game::Ball::FrameSettings frame = m_ball.settingsForAngle(angle);
    sprite->setTextureCoordinates(frame.first);
    sprite->setFlipX(frame.second);
    sprite->setFlipY(frame.third);
    sprite->setAngle(0);
    sprite->setArea(centredRect(position, m_ball.size().width, m_ball.size().height));
    scene->addNode(sprite);

    auto* overlay = new lyr::Sprite2D();
    overlay->setScene(scene);
    overlay->setTreeName("");
    overlay->setAngle(0);
    overlay->set(m_ball.overlay());
    overlay->setAngle(0);
    if (const lyr::Sprite2D::Options* options = spriteOptions(renderer, m_ball.overlay())) {
        overlay->setArea(centredRect(position, options->Rectangle.width(), options->Rectangle.height()));
    }
    scene->addNode(overlay);

    auto* body = new lyr::p2d::Body();
    // A finite weight, unlike that of the player's bodies, lets the two forces added below move
    // the ball.
    body->setWeight(lyr::p2d::Weight::constant(1.0));
    body->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), radius));
    body->setCurrentPosition(position);
    body->setCurrentAngle(angle);
    body->setCurrentAngularVelocity(angularVelocity);

    // The ball's body holds both forces; the process holds them too, for the bonuses and the scripts, since the body
    // may go first (Ball::erase).
    lyr::RefCountable::delRefInstance(m_gravity_force);
    m_gravity_force = new lyr::p2d::Force<lyr::Point2D>(gravity);
    m_gravity_force->addRef();
    body->setCurrentTangentialVelocity(velocity);
    body->addForce(m_gravity_force);
    // The force of the last build is let go before its pointer is overwritten; otherwise each
    // level would leave one reference behind.
    lyr::RefCountable::delRefInstance(m_repel_force);
    m_repel_force = new game::artifacts::RepelBallForce(this);
    m_repel_force->addRef();
    body->addForce(m_repel_force);

    m_world->addGroup("ball");
    m_world->addBodyToGroup("ball", body);
    m_ball.set(sprite, overlay, body);

    if (m_continuing) {
        const lyr::Size2D savedSize = game::rescalingResolution(saved.m_save_resolution);
        // The effects are restored after m_ball.set, when the ball has its new sprite, overlay and
        // body to work on.
        m_ball.deserializeActiveEffects(saved.m_ball.active_effects, savedSize);
        game::artifacts::ArtifactRocketSettings rockets;
        rockets.scene = scene;
        rockets.world = m_world;
        rockets.point = lyr::Point2D(0, 0);
        m_artifact_rockets->deserialize(saved.m_artifact_rockets, savedSize, rockets);
        m_task_list->deserialize(saved.m_tasks, savedSize);
    }
}

// createBallForScene reads the size, the texture and the overlay from m_ball, so values meant for
// a level's ball have to be set before that level is built.
void GameplayProcess::setBallParameters(double width, double height, const lyr::String& texture,
                                        const lyr::String& overlay)
{
    m_ball.setParameters(width, height, texture, overlay);
}

void GameplayProcess::buildBallCache(const lyr::String& folder, const lyr::String& prefix)
{
    m_ball.buildCache(folder, prefix);
}

void GameplayProcess::startMovingBallsFromBackground(lyr::Scene* scene)
{
    // The gameplay pipeline runs only while a level runs: so do the balls.
    m_background_balls->start(scene, &m_pipeline);
}
