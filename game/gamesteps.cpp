/*
 * Hooks the game's own work onto the end of the renderer's pipeline and chooses the first screen.
 * Repeating steps drive the theme, credits, gameplay, debug overlays and frame-rate widget, while
 * a single task runs onRenderLoopStarted once the loop is going. That task either fades to the
 * title screen or goes straight into a requested level. The flags read by the first step are kept
 * by enterState, so state changes have to go through it.
 */
#include "game/game.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/gameplayprocess.h"
#include "game/mainmenu.h"
#include "game/maintheme.h"
#include "game/player/player.h"
#include "game/storyscreen.h"
#include "widgets/fpswidget.h"

#include "gl/camera.h"
#include "log/log.h"
#include "pipeline/delegate.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/scene.h"

void Game::initRendererPipeline()
{
    using lyr::pipeline::makeFunction;
    using lyr::pipeline::PIT_End;

    insertRendererStep(PIT_End, new lyr::pipeline::Process(makeFunction([this] {
                           m_main_theme->processDecay();
                           // The flags enterState keeps: no state name is compared per frame.
                           if (m_in_credits) {
                               m_credits->processEventFrame();
                           }
                           if (m_in_playing) {
                               m_gameplay_process->runGameplayPipeline();
                           }
                       })));
    // A task, not a process: start-up of the gameplay and the first screen happens one time,
    // inside the running pipeline.
    insertRendererStep(PIT_End,
                       new lyr::pipeline::Task(lyr::pipeline::makeMethodCall(this, &Game::onRenderLoopStarted)));
    lyr::log::Log::ref()->message("Will start now");

    // Both names must match the ones enterHighscoreScreen hands to its transition, which fills the
    // table with init and then sets it going with start.
    addPopulateCallback("highscores", new lyr::util::MethodZeroArgCallback<Game, game::HighscoreTable>(
                                          &m_highscore_table, &game::HighscoreTable::init));
    addStartCallback("highscores", new lyr::util::MethodZeroArgCallback<Game, game::HighscoreTable>(
                                       &m_highscore_table, &game::HighscoreTable::start));
    m_story_screen->setup();
    m_gameplay_process->initializeCallbacks();

    insertRendererStep(PIT_End, new lyr::pipeline::Process(makeFunction([this] {
                           if (!m_debug_overlay) {
                               return;
                           }
                           const bool inStory = m_machine.isInState("story");
                           const bool inPlaying = m_machine.isInState("playing");
                           // The player's overlay is drawn in the story and while playing, the
                           // gameplay's own only while playing.
                           if (m_player) {
                               if (!inStory && !inPlaying) {
                                   return;
                               }
                               m_player->tryRenderDebugPlayerOverlay();
                           }
                           if (inPlaying) {
                               m_gameplay_process->tryRenderDebugOverlay();
                           }
                       })));
    m_debug_console->init();
    m_player->initAnimations();

    insertRendererStep(PIT_End, new lyr::pipeline::Process(makeFunction([this] { m_fps_widget->process(); })));
    m_fps_widget->init(m_renderer);
}

void Game::onRenderLoopStarted()
{
    // Comes before the branch because both ways on, the menu and the requested level, use the
    // gameplay process.
    m_gameplay_process->init();
    if (!m_load_level_requested) {
        enterTitleScreenOnGameStart();
        return;
    }
    // Straight into the requested level: the title menu is not shown, but its background is built for the options,
    // story screens and credits drawn over it.
    m_main_menu->prepareBackground();
    // Set before startNewGame, so the flag already holds while the level is being started.
    m_gameplay_process->setCommandLineStart(true);
    lyr::Scene* scene = new lyr::Scene();
    scene->setCamera(new lyr::OrthographicCamera());
    m_renderer->add(scene);
    m_gameplay_process->startNewGame(m_load_chapter, m_load_level);
    // Back to zero once used, so a later new game does not jump to the requested level again.
    m_load_chapter = 0;
    m_load_level = 0;
}

// Puts a scene with a camera into the renderer first, so the fade to the main menu does not start
// from an empty one.
void Game::enterTitleScreenOnGameStart()
{
    lyr::Scene* scene = new lyr::Scene();
    scene->setCamera(new lyr::OrthographicCamera());
    m_renderer->add(scene);
    enterMainMenuScreen();
}
