#include "game/game.h"

#include "game/credits.h"
#include "game/gameplayprocess.h"
#include "game/mainmenu.h"
#include "game/optionsmenu.h"
#include "game/storyscreen.h"

#include "gl/camera.h"
#include "pipeline/delegate.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/scene.h"

void Game::enterState(const lyr::String& name)
{
    m_machine.enterState(name);
    // Read back from the machine, also when it refused the name: the frame step trusts these two.
    m_in_credits = m_machine.isInState("credits");
    m_in_playing = m_machine.isInState("playing");
}

void Game::enterMainMenuScreen()
{
    m_transition.startTransition([this] { m_main_menu->populate(); }, [this] { m_main_menu->start(); },
                                 "titlescreen", game::LTT_Fade);
}

void Game::enterOptionsScreen()
{
    m_debug_overlay = false;
    m_main_menu->storeCurrentItem();
    m_transition.startTransition(
        [this] {
            showOptionsMenu(game::CCL_TitleScreen, false);
            lyr::Scene* scene = new lyr::Scene();
            scene->setCamera(new lyr::OrthographicCamera());
            m_renderer->add(scene);
        },
        // The transition's end lets the console open again; the options keep it shut while they are shown.
        [this] { disableDisplayDebugConsole(); }, "options", game::LTT_Fade);
}

void Game::enterCreditsScreen()
{
    m_main_menu->storeCurrentItem();
    m_transition.addTaskForPrefetchThread([this] { return performLoadingTree("credits_base", "credits_base"); });
    m_transition.startTransition(
        [this] {
            m_renderer->add(m_main_menu->backgroundScene());
            evalInContext("game.Credits.populate();");
        },
        [this] {
            m_credits->clearSelection();
            evalInContext("game.Credits.start();");
        },
        "credits", game::LTT_Fade);
}

void Game::enterHighscoreScreen()
{
    m_main_menu->storeCurrentItem();
    m_transition.addTaskForPrefetchThread(
        [this] { return performLoadingTree("highscore_base", "highscore_base"); });
    // The highscore table's populate and start callbacks are registered under "highscores".
    m_transition.startTransition("../screens/highscores.json", "highscores", "highscores");
}

void Game::enterStoryScreen()
{
    m_paused = false;
    m_main_menu->storeCurrentItem();
    m_story_screen->toggleEnterGameOnFinish(false);
    m_story_screen->startPlaying();
}

void Game::enterGameplayScreen()
{
    m_main_menu->storeCurrentItem();
    if (m_progress_status.m_has_played_story) {
        startNewGame();
        return;
    }
    m_paused = false;
    m_story_screen->toggleEnterGameOnFinish(true);
    m_story_screen->startPlaying();
}

void Game::startNewGame()
{
    m_gameplay_process->startNewGame(m_load_chapter, m_load_level);
    // A level asked for on the command line is used once.
    m_load_chapter = 0;
    m_load_level = 0;
}

void Game::enterContinueScreen() const
{
    m_main_menu->storeCurrentItem();
    m_gameplay_process->continueGame();
}

void Game::showOptionsMenu(game::ConfigChangeLocation location, bool enterOptionsState)
{
    m_options_menu->setConfigChangeLocation(location);
    m_options_menu->show(m_renderer);
    if (enterOptionsState) {
        enterState("options");
    }
}

void Game::hideOptionsMenu(bool returnToPreviousState)
{
    m_options_menu->hide(m_renderer);
    if (!returnToPreviousState) {
        return;
    }
    // In the next pass of the pipeline: the key event that closed the menu is still being handled. The console,
    // kept shut while the menu was shown, may open again: no transition follows to allow it.
    insertRendererStep(lyr::pipeline::PIT_End,
                       new lyr::pipeline::Task(lyr::pipeline::makeFunction([this] {
                           const lyr::String previous = m_machine.previousState();
                           enterState(previous);
                           enableDisplayDebugConsole();
                       })));
}

void Game::onLanguageChanged(game::ConfigChangeLocation location) const
{
    m_options_menu->onLanguageChanged();
    m_main_menu->onLanguageChanged();
    if (location == game::CCL_InGame) {
        m_gameplay_process->onLanguageChanged();
    } else if (location == game::CCL_TitleScreen) {
        m_gameplay_process->onMenuLanguageChanged();
    }
}
