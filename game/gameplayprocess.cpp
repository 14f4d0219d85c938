/*
 * Builds, wires and destroys the actors, popups and widgets of the running level and drives them
 * frame by frame. The constructor creates the long-lived objects without a game; setGame has to
 * follow before init or any frame, since nearly everything else goes through m_game. Each frame
 * enters at runGameplayPipeline, whose pipeline calls runFrameStep: physics first, then the actors
 * that depend on it, then the level objects. What runs depends on three shared states: m_running,
 * m_battle_started and the game's pause. The continue menu's handlers change the player's standing
 * or leave the level.
 */
#include "game/gameplayprocess.h"

#include "game/actcompletescreen.h"
#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/artifactrockets.h"
#include "game/artifacts/repelballforce.h"
#include "game/bombs/bombs.h"
#include "game/bonus/bonuses.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/bosses/bossfactory.h"
#include "game/bosses/bosslist.h"
#include "game/bosses/bossstatics.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bulletsettings.h"
#include "game/bullets/grazeanimationstack.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/game.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/portals/portals.h"
#include "game/snow/snow.h"
#include "game/tasks/tasklist.h"
#include "game/turrets/turrets.h"
#include "sfx/movingtransparentballs.h"
#include "sfx/vesk2bossbknode.h"
#include "widgets/completionbonuspopup.h"
#include "widgets/dialogue.h"
#include "widgets/hud.h"

#include "gl/primitiverenderer.h"
#include "gl/scenebase.h"
#include "p2d/body.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "p2d/worldsteptask.h"
#include "pipeline/delegate.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

// Runs while m_game is still null, so nothing here may use the game. The menu callbacks capture
// only this and read m_game when an item is chosen, which is why they can be installed before
// setGame. The physics world is not made here either; it stays null until a level is built.
GameplayProcess::GameplayProcess()
{
    m_ball.setGameplayProcess(this);

    m_artifact_rockets = new game::artifacts::ArtifactRockets();
    m_artifact_rockets->setParent(this);

    m_background_balls = new sfx::MovingTransparentBalls();
    // Objects that are reference counted get one reference from this process, which keeps them
    // alive whatever other holders release. The destructor gives it back with delRefInstance; the
    // objects made without addRef are deleted there instead. A new member must follow one scheme
    // in both places.
    m_background_balls->addRef();

    m_bounce_solver = new lyr::p2d::BounceSolver();
    m_card_options = new game::cards::CardGlobalOptions();
    m_cards = new game::cards::Cards();
    m_bonus_options = new game::bonus::BonusGlobalOptions();
    m_bonuses = new game::bonus::Bonuses();
    m_snow = new game::snow::Snow();
    m_bombs = new game::bombs::Bombs();
    m_pads = new game::pads::Pads();
    m_portals = new game::portals::Portals();
    m_turrets = new game::turrets::Turrets();

    m_hud = new widgets::HUD();
    m_hud->addRef();
    m_completion_popup = new widgets::CompletionBonusPopup();
    m_completion_popup->addRef();

    m_pause_menu = new game::menu::PauseMenu();
    m_pause_menu->addRef();
    // Choosing this item does nothing unless a level runs and its battle has started, the same
    // state in which the frame step moves the ball and the player.
    m_pause_menu->setCallbackForItem(0, [this]() {
        if (m_running && m_battle_started) {
            togglePause();
        }
    });
    m_pause_menu->setCallbackForItem(1, [this]() { m_game->showOptionsMenu(game::CCL_InGame, true); });
    m_pause_menu->setCallbackForItem(2, [this]() { trySaveAndReturnToMainMenu(); });

    m_resolution_confirm_menu = new game::menu::ChangeResolutionConfirmMenu();
    m_resolution_confirm_menu->addRef();
    m_resolution_confirm_menu->setCallbackForItem(0, [this]() { m_game->saveAndRestartFromOptionMenu(); });
    m_resolution_confirm_menu->setCallbackForItem(1, [this]() { m_game->resetResolutionFromOptionMenu(); });

    m_continue_menu = new game::menu::ContinueMenu();
    m_continue_menu->addRef();
    m_continue_menu->setCallbackForItem(0, [this]() { continueAfterLastLife(); });
    m_continue_menu->setCallbackForItem(1, [this]() { giveUpAfterLastLife(); });

    // Takes the HUD pointer by value, so it has to be built after m_hud.
    m_artifact_manager = new game::artifacts::ArtifactManager(m_hud, this);

    // The pipeline's only step: a user process without a mark, at the end.
    auto* frameStep = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this]() { runFrameStep(); }));
    frameStep->setSource(lyr::pipeline::SS_User);
    m_pipeline.insertStep(lyr::pipeline::PIT_End, frameStep);

    m_boss_factory = new game::bosses::BossFactory();
    m_dialogue = new widgets::Dialogue();
    m_bullet_settings = new game::bullets::BulletSettings();
    // Not usable yet: it receives the bullet settings only in init.
    m_graze_stack = new game::bullets::GrazeAnimationStack();
    m_bullet_registry = new game::bullets::BulletRegistry();
    m_bullet_registry->setParent(this);
    m_boss_list = new game::bosses::BossList();
    m_act_complete_screen = new game::ActCompleteScreen();
    m_act_complete_screen->setParent(this);
    m_task_list = new game::tasks::TaskList();
    m_task_list->setParent(this);

    m_repel_parameters = new RepelBallForceParameters();

    m_boss_statics = new game::bosses::BossStatics();
    m_vesk2_node = new sfx::Vesk2BossBKNode();
    m_vesk2_node->addRef();
}

// Undoes the constructor in two ways: delRefInstance for the objects on which a reference is held,
// delete for those owned outright. Pointers are cleared after their whole group has gone, so a
// destructor run from here should not reach for its siblings through the process.
GameplayProcess::~GameplayProcess()
{
    lyr::RefCountable::delRefInstance(m_vesk2_node);
    m_vesk2_node = nullptr;

    delete m_task_list;
    delete m_act_complete_screen;
    // Goes before the bullet settings, which it was given in init.
    delete m_graze_stack;
    delete m_bullet_registry;
    delete m_bullet_settings;
    delete m_dialogue;
    delete m_bounce_solver;
    delete m_cards;
    delete m_card_options;
    delete m_bonus_options;
    delete m_snow;
    delete m_pads;
    delete m_turrets;
    delete m_portals;
    delete m_bombs;
    delete m_boss_list;
    delete m_boss_factory;
    delete m_bonuses;
    m_task_list = nullptr;
    m_act_complete_screen = nullptr;
    m_graze_stack = nullptr;
    m_bullet_registry = nullptr;
    m_bullet_settings = nullptr;
    m_dialogue = nullptr;
    m_bounce_solver = nullptr;
    m_cards = nullptr;
    m_card_options = nullptr;
    m_bonus_options = nullptr;
    m_snow = nullptr;
    m_pads = nullptr;
    m_turrets = nullptr;
    m_portals = nullptr;
    m_bombs = nullptr;
    m_boss_list = nullptr;
    m_boss_factory = nullptr;
    m_bonuses = nullptr;

    lyr::RefCountable::delRefInstance(m_pause_menu);
    lyr::RefCountable::delRefInstance(m_resolution_confirm_menu);
    lyr::RefCountable::delRefInstance(m_continue_menu);
    m_pause_menu = nullptr;
    m_resolution_confirm_menu = nullptr;
    m_continue_menu = nullptr;

    // The world is released while the process still holds its own references to the gravity and
    // repel forces; those are given up just after.
    freeWorld();
    lyr::RefCountable::delRefInstance(m_gravity_force);
    lyr::RefCountable::delRefInstance(m_repel_force);
    m_gravity_force = nullptr;
    m_repel_force = nullptr;

    lyr::RefCountable::delRefInstance(m_hud);
    lyr::RefCountable::delRefInstance(m_background_balls);
    lyr::RefCountable::delRefInstance(m_completion_popup);
    m_hud = nullptr;
    m_background_balls = nullptr;
    m_completion_popup = nullptr;

    delete m_artifact_manager;
    delete m_artifact_rockets;
    delete m_repel_parameters;
    delete m_boss_statics;
    m_artifact_manager = nullptr;
    m_artifact_rockets = nullptr;
    m_repel_parameters = nullptr;
    m_boss_statics = nullptr;
}

// The game must not be null, as its renderer is read at once. The card options and the three menus
// need only that renderer; the other objects keep to the game itself.
void GameplayProcess::setGame(Game* game)
{
    m_game = game;
    m_hud->setGame(game);
    m_cards->setGame(game);
    m_bonuses->setGame(game);
    m_card_options->setRenderer(game->renderer());
    m_pads->setGame(game);
    m_portals->setGame(game);
    m_turrets->setGame(game);
    m_snow->setGame(game);
    m_bombs->setGame(game);
    // The casts give the braced list one element type. Three different menu pointer types would
    // not let the compiler deduce it.
    for (game::menu::ButtonPopupMenu* menu : {static_cast<game::menu::ButtonPopupMenu*>(m_pause_menu),
                                              static_cast<game::menu::ButtonPopupMenu*>(m_resolution_confirm_menu),
                                              static_cast<game::menu::ButtonPopupMenu*>(m_continue_menu)}) {
        menu->setRenderer(game->renderer());
        menu->setParent(this);
    }
    m_completion_popup->setGame(game);
    m_dialogue->setGame(game);
}

// Needs setGame to have run. The order counts: the script hook comes first, so whatever it
// configures is in place for the initialisations after it, and the bullet settings are initialised
// before the graze stack that takes them.
void GameplayProcess::init() const
{
    // Evaluated as the hook is written, without a semicolon.
    m_game->evalInContext("game.GameplayProcess.init()");
    m_bullet_settings->init(this);
    m_graze_stack->init(m_bullet_settings);
    m_artifact_rockets->init();
    m_task_list->initOnStart();
    m_resolution_confirm_menu->onLanguageChanged();
    m_resolution_confirm_menu->updateLayout();
}

void GameplayProcess::runGameplayPipeline()
{
    // Pause is not tested in this branch. The pipeline runs in a paused level too, so a step added
    // to it has to check for the pause itself, as runFrameStep does.
    if (m_running) {
        m_pipeline.run();
    } else if (m_completion_popup_shown && !m_game->isPaused()) {
        // The fatal hit on the last card completes the level as its death starts: the cards alone go on, so that
        // it spins away and vanishes under the completion popup instead of freezing at its first frame.
        m_cards->process();
    }
}

// Works in two stages. The first needs a started battle and covers physics, ball, player, bullets
// and tasks; the second needs only an unpaused game. Before the battle starts, cards, bonuses,
// bombs, pads, portals and bosses are therefore already processed while the ball and the player
// are not.
void GameplayProcess::runFrameStep()
{
    if (m_battle_started && !m_game->isPaused()) {
        if (m_world_step != nullptr) {
            // Comes before the actors so that they work with this frame's body positions and with
            // the results of this frame's collisions.
            m_world_step->process();
        }
        m_ball.process(*m_game->renderer()->settings());
        game::player::Player* player = m_game->player();
        // Shots move as physics bodies, and their sprites are only copied to the new positions
        // here. Done before the world step, the sprites would trail one frame behind. An entry
        // without a sprite or a body is skipped.
        for (const game::player::OmamoriStackEntry& shot : player->omamoriSpriteStack()->activeEntries()) {
            if (shot.shot_sprite != nullptr && shot.body != nullptr) {
                shot.shot_sprite->moveTo(shot.body->position());
            }
        }
        player->processState();
        m_snow->process();
        m_bullet_registry->process();
        m_artifact_manager->process();
        m_artifact_rockets->process();
        m_task_list->process();
        m_turrets->process();
    }
    // A collision handler or an actor above may have paused the game (the continue menu opening, for one).
    if (m_game->isPaused()) {
        return;
    }
    m_cards->process();
    m_bonuses->process();
    m_bombs->process();
    m_pads->process();
    m_portals->process();
    m_boss_list->process();
}

// Puts the player back in play after the last life: lives return to the configured count, score
// and combo to 0, and one continue is spent. The status is changed first and the HUD is then told
// the new values.
void GameplayProcess::continueAfterLastLife()
{
    const game::Config& config = m_game->config();
    m_status.lives = config.m_life_count;
    // Bombs are topped up, never taken away: with a configured count of 3, a player holding 1 gets
    // 3 and a player holding 5 keeps 5.
    m_status.bombs = std::max(m_status.bombs, config.m_bomb_count);
    m_status.score = 0;
    m_status.combo = 0;
    // The count is unsigned, so this handler relies on at least one continue being left; from 0
    // the subtraction would wrap round to 4294967295.
    m_status.continues_left = m_status.continues_left - 1;
    m_hud->onLifeUpdated(m_status.lives);
    m_hud->onBombsUpdated(m_status.bombs);
    m_hud->onScoreUpdated(0);
    // Its closing ends the pause.
    m_continue_menu->tryStartClosing(m_continue_menu->scene());
    // Cleared as soon as the closing is requested, without waiting for the menu to disappear.
    m_continue_menu_shown = false;
    m_game->player()->enterAnimatedHurtState(false);
}

// The location is recorded first, so when the tasks are made the current location is already the
// one that is no level, and the level being left is the previous one.
void GameplayProcess::giveUpAfterLastLife()
{
    recordLocation(LevelLocation::notALevel());
    makeLoadingAndUnloadingTasks();
    // Tested after the tasks are made, so the defeat screen is tried only if the level still runs
    // at that point.
    if (m_running) {
        tryEnterDefeatScreen();
    }
}

// Gives up only this process's reference, so another holder can keep the old node alive. A pointer
// taken earlier from vesk2BossBKNode() still means the old node and has to be fetched again.
void GameplayProcess::resetVesk2BossBKNode()
{
    if (m_vesk2_node != nullptr) {
        lyr::RefCountable::delRefInstance(m_vesk2_node);
    }
    m_vesk2_node = new sfx::Vesk2BossBKNode();
    m_vesk2_node->addRef();
}

// Draws into the last scene of the renderer's list. Without a scene or a primitive renderer, the
// walls, ball and shots are skipped.
void GameplayProcess::tryRenderDebugOverlay() const
{
    lyr::Renderer* renderer = m_game->renderer();
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    lyr::SceneBase* scene = scenes.empty() ? nullptr : scenes.back();
    lyr::PrimitiveRenderer* primitives = renderer->render();
    const lyr::AColor green(0, 255, 0, 0);
    const lyr::AColor red(255, 0, 0, 0);
    if (primitives != nullptr && scene != nullptr) {
        if (m_walls != nullptr) {
            const double width = renderer->settings()->width();
            const double height = renderer->settings()->height();
            for (lyr::p2d::Body* body : m_walls->bodies()) {
                const auto* bound = dynamic_cast<const lyr::p2d::Bound*>(body->currentShape());
                if (bound == nullptr) {
                    continue;
                }
                const double position = bound->position();
                // A bound stores one coordinate, and its line's direction tells which. With almost
                // no x component the wall is vertical and the position is an x: direction (0, 1)
                // at 800 gives a line from (800, 0) to (800, height). Otherwise it is a y:
                // direction (1, 0) at 0 gives (0, 0) to (width, 0). The tolerance absorbs rounding
                // in the direction.
                if (std::fabs(bound->boundingLine().direction().x()) < 1e-6) {
                    primitives->line(scene, lyr::Point2D(position, 0), lyr::Point2D(position, height), green);
                } else {
                    primitives->line(scene, lyr::Point2D(0, position), lyr::Point2D(width, position), green);
                }
            }
        }
        if (lyr::p2d::Body* body = m_ball.body()) {
            if (const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(body->currentShape())) {
                primitives->circle(scene, circle->center(), circle->radius(), red, 8);
            }
        }
        // Only the body matters here, so a shot whose sprite is missing is still drawn, unlike in
        // the frame step, which needs both.
        for (const game::player::OmamoriStackEntry& shot : m_game->player()->omamoriSpriteStack()->activeEntries()) {
            if (shot.body == nullptr) {
                continue;
            }
            if (const auto* rectangle = dynamic_cast<const lyr::p2d::Rectangle*>(shot.body->currentShape())) {
                primitives->rectangle(scene, rectangle->rect(), green);
            }
        }
    }
    // These calls stand outside the check above and are made even when there is no scene to draw
    // into.
    m_cards->renderDebugShapes();
    m_bonuses->renderDebugShapes();
    m_bullet_registry->renderDebugShapes();
    m_bombs->renderDebugShapes();
    m_pads->renderDebugShapes();
    m_portals->renderDebugShapes();
    m_turrets->renderDebugShapes();
    m_boss_list->renderDebugShapes();
    m_artifact_rockets->renderDebugShapes();
}

void GameplayProcess::evalInGameContext(const lyr::String& text) const
{
    m_game->evalInContext(text);
}

game::bosses::Boss* GameplayProcess::tryMakeBoss(const lyr::String& name) const
{
    return m_boss_factory->tryMake(name);
}

// Reads the place shown, not the place asked, so a request that has not been built yet does not
// change the answer. An index outside the book gives an empty string: with 3 chapters, 2 is the
// last valid index, and both 3 and -1 return empty.
lyr::String GameplayProcess::getCurrentChapterSprite() const
{
    const game::Book& book = m_game->book();
    const int32_t chapter = placeShown().chapter;
    if (chapter < 0 || static_cast<size_t>(chapter) >= book.m_chapters.size()) {
        return lyr::String();
    }
    return book.m_chapters[chapter].m_sprite;
}

// Needs a world, so it may be called only once a level has been built.
void GameplayProcess::addBodyToWorldGroup(const lyr::String& group, lyr::p2d::Body* body)
{
    m_world->addBodyToGroup(group, body);
}

lyr::Sprite2D* GameplayProcess::playerSprite() const
{
    return m_game->player()->sprite();
}

// The centre of the player's physics body, which is what matters for aiming and distances; the
// sprite is reached separately through playerSprite.
lyr::Point2D GameplayProcess::playerBodyPosition() const
{
    return m_game->player()->bodyCenter();
}

void GameplayProcess::recordLocation(const LevelLocation& location)
{
    // Must come before the assignment below, or both would hold the new location. The whole Maybe
    // is copied, so after the first call the previous location is still absent; after a second
    // call it holds the first one.
    m_previous_location = m_current_location;
    m_current_location.setValue(location);
}
