#include "game/game.h"

#include "game/artifacts/registry.h"
#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/defeatscreen.h"
#include "game/gameplayprocess.h"
#include "game/loaderscreen.h"
#include "game/mainmenu.h"
#include "game/maintheme.h"
#include "game/menu/bpmenustyleregistry.h"
#include "game/optionsmenu.h"
#include "game/player/player.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"
#include "game/victoryscreen.h"
#include "utils/resourcetransferprocess.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/fpswidget.h"
#include "widgets/hudstyleregistry.h"

#include "animations/animationsanimations.h"
#include "os/irrklang/irrklang.h"
#include "plugins/jsglue/jshandler.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "sound/engine.h"

#include <algorithm>

namespace
{

/// Whether the step is in one of the pipeline's three lists.
bool isInPipeline(const lyr::pipeline::Pipeline* pipeline, const lyr::pipeline::Step* step, uint64_t serial)
{
    for (const lyr::Vector<lyr::pipeline::Step*>* list :
         {&pipeline->systemStepsBeforeUser(), &pipeline->userSteps(), &pipeline->systemStepsAfterUser()}) {
        for (const lyr::pipeline::Step* present : *list) {
            // A remembered step may be gone: only the present one is read.
            if (present == step && present->serial() == serial) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

Game::Game(lyr::Renderer* renderer) : m_renderer(renderer)
{
    // Never left at the default seed: each game draws a fresh one.
    m_generator = std::mt19937(m_random_device());

    m_main_theme = new game::MainTheme();
    m_load_chapter = 0;
    m_load_level = 0;

    lyr::irrklang::Engine::eref();

    m_hud_style_registry = new widgets::HUDStyleRegistry();
    m_bp_menu_style_registry = new game::menu::BPMenuStyleRegistry();
    m_dialogue_style_registry = new widgets::DialogueStyleRegistry();

    m_highscore_table.setGame(this);

    m_main_menu = new game::MainMenu();
    m_main_menu->setGame(this);
    m_main_menu->setDatabaseName("titlescreen");

    m_options_menu = new game::OptionsMenu();
    m_options_menu->setGame(this);
    m_options_menu->setDatabaseName("options");
    m_options_menu->setRenderer(m_renderer);

    m_transition.setGame(this);

    // A changed binding re-keys the conditions the handlers hold.
    m_config.m_key_mapping.setKeyMapping(&m_key_mapping);

    m_story_screen = new game::StoryScreen();
    m_story_screen->setGame(this);

    m_player = new game::player::Player();
    m_player->setGame(this);

    m_gameplay_process = new GameplayProcess();
    m_gameplay_process->setGame(this);

    m_credits = new game::Credits();
    m_credits->setGame(this);

    m_debug_console = new game::console::DebugConsole();
    m_debug_console->setGame(this);

    m_defeat_screen = new game::DefeatScreen();
    m_defeat_screen->setGame(this);

    m_victory_screen = new game::VictoryScreen();
    m_victory_screen->setGame(this);

    m_artifact_registry = new game::artifacts::Registry();
    m_artifact_registry->setGame(this);

    // The context is a member: this reference is never released, so no release can delete it.
    m_context.addRef();

    m_fps_widget = new widgets::FPSWidget();

    m_upload_process = new utils::ResourceTransferProcess(utils::RTTT_Upload, m_renderer);
    m_unload_process = new utils::ResourceTransferProcess(utils::RTTT_Unload, m_renderer);
}

Game::~Game()
{
    // A cut scene's tree load still running (a game destroyed without shutDown) ends at once ("Shutting down")
    // while the transfer processes and the story it reaches are still there.
    if (m_story_screen->getStory3Screen()->isLoaderRunning()) {
        markShuttingDown();
        m_upload_process->close();
        m_unload_process->close();
        m_story_screen->getStory3Screen()->waitForCutsceneLoad();
    }
    // The renderer outlives the game: nothing of the game may stay reachable from it once the game's objects go.
    detachFromRenderer();

    delete m_fps_widget;
    m_fps_widget = nullptr;
    // Once appended, the transfer processes went with the pipeline or with detachFromRenderer; otherwise nobody
    // would delete them.
    if (!m_transfer_processes_appended) {
        delete m_upload_process;
        delete m_unload_process;
    }
    m_upload_process = nullptr;
    m_unload_process = nullptr;

    delete m_player;
    m_player = nullptr;

    deleteCallbacks(m_start_callbacks);
    deleteCallbacks(m_populate_callbacks);

    delete m_story_screen;
    delete m_credits;
    killLoaderScreen();
    delete m_gameplay_process;
    delete m_debug_console;
    delete m_artifact_registry;
    delete m_options_menu;
    delete m_defeat_screen;
    delete m_victory_screen;
    delete m_main_menu;
    delete m_hud_style_registry;
    delete m_bp_menu_style_registry;
    delete m_dialogue_style_registry;
    delete m_main_theme;
    m_story_screen = nullptr;
    m_credits = nullptr;
    m_gameplay_process = nullptr;
    m_debug_console = nullptr;
    m_artifact_registry = nullptr;
    m_options_menu = nullptr;
    m_defeat_screen = nullptr;
    m_victory_screen = nullptr;
    m_main_menu = nullptr;
    m_hud_style_registry = nullptr;
    m_bp_menu_style_registry = nullptr;
    m_dialogue_style_registry = nullptr;
    m_main_theme = nullptr;

    lyr::irrklang::Engine::freeInstance();
}

void Game::detachFromRenderer()
{
    lyr::Renderer* renderer = m_renderer;

    // The key-hold conditions in the lists belong to handlers the controls are about to delete.
    clearRendererControls();

    // The steps the game put into the pipeline and the steps of its scripts, one by one: the user list also holds
    // the renderer's own steps. Insertions still queued join the lists first.
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    pipeline->performQueuedActions();
    lyr::Vector<lyr::Pair<lyr::pipeline::Step*, uint64_t>> remembered;
    {
        std::lock_guard<std::mutex> lock(m_renderer_steps_mutex);
        remembered.swap(m_renderer_steps);
    }
    const auto isGames = [this, &remembered](lyr::pipeline::Step* step) {
        for (const auto& entry : remembered) {
            if (entry.first == step && entry.second == step->serial()) {
                return true;
            }
        }
        const auto* handler = dynamic_cast<const lyr::jsglue::JSHandler*>(step);
        return handler != nullptr && handler->context() == &m_context;
    };
    // Looked up afresh after every removal: a step's destructor may take others with it.
    const auto nextGameStep = [&]() -> lyr::pipeline::Step* {
        for (const lyr::Vector<lyr::pipeline::Step*>* list :
             {&pipeline->systemStepsBeforeUser(), &pipeline->userSteps(), &pipeline->systemStepsAfterUser()}) {
            for (lyr::pipeline::Step* step : *list) {
                if (isGames(step)) {
                    return step;
                }
            }
        }
        return nullptr;
    };
    while (lyr::pipeline::Step* step = nextGameStep()) {
        pipeline->removeFromPipeline(step, true);
    }

    if (lyr::animations::Animations* animations = renderer->animations()) {
        animations->clear();
    }
    renderer->clear();
    for (const lyr::String& name : renderer->databaseNames()) {
        renderer->removeDatabase(name);
    }
    // Every tree but the default one is the game's; the default tree's subtrees and resources (sounds and fonts
    // among them) go with it, and the renderer gets an empty one.
    for (const lyr::String& name : renderer->treeNames()) {
        if (!name.empty()) {
            renderer->removeTree(name);
        }
    }
    renderer->addTree("", new lyr::resource::Tree(renderer));

    for (const auto& entry : m_looped_sounds) {
        entry.second->drop();
    }
    m_looped_sounds.clear();
}

void Game::appendTransferProcesses()
{
    if (m_transfer_processes_appended) {
        return;
    }
    insertRendererStep(lyr::pipeline::PIT_End, m_upload_process);
    insertRendererStep(lyr::pipeline::PIT_End, m_unload_process);
    m_transfer_processes_appended = true;
}

lyr::pipeline::Step* Game::insertRendererStep(lyr::pipeline::PipelineInsertionType type, lyr::pipeline::Step* step)
{
    if (step == nullptr) {
        return nullptr;
    }
    // Read first: once inserted, a one-shot task may be gone before the call returns.
    const uint64_t serial = step->serial();
    lyr::pipeline::Step* inserted = m_renderer->pipeline()->insertStep(type, step);
    rememberRendererStep(step, serial);
    return inserted;
}

lyr::pipeline::Step* Game::insertRendererStep(lyr::pipeline::PipelineInsertionType type, const lyr::String& mark,
                                              lyr::pipeline::Step* step)
{
    if (step == nullptr) {
        return nullptr;
    }
    const uint64_t serial = step->serial();
    lyr::pipeline::Step* inserted = m_renderer->pipeline()->insertStep(type, mark, step);
    rememberRendererStep(step, serial);
    return inserted;
}

void Game::rememberRendererStep(lyr::pipeline::Step* step, uint64_t serial)
{
    std::lock_guard<std::mutex> lock(m_renderer_steps_mutex);
    // One-shot tasks come and go all game long: now and then the list drops those the pipeline has deleted. That
    // is safe only on the pipeline's thread between passes with nothing queued: every step remembered so far is
    // then in the lists or gone. The pointers are compared, never followed.
    lyr::pipeline::Pipeline* pipeline = m_renderer->pipeline();
    if (m_renderer_steps.size() >= m_renderer_steps_check_at && m_renderer->isOwnThread() &&
        !pipeline->changesLocked() && pipeline->queuedCount() == 0) {
        lyr::Vector<lyr::Pair<lyr::pipeline::Step*, uint64_t>> kept;
        for (const auto& entry : m_renderer_steps) {
            if (isInPipeline(pipeline, entry.first, entry.second)) {
                kept.push_back(entry);
            }
        }
        m_renderer_steps.swap(kept);
        m_renderer_steps_check_at = std::max<size_t>(64, m_renderer_steps.size() * 2);
    }
    m_renderer_steps.push_back({step, serial});
}

void Game::killLoaderScreen()
{
    delete m_loader_screen;
    m_loader_screen = nullptr;
}

void Game::addPopulateCallback(const lyr::String& databaseName, DatabaseCallback* callback)
{
    lyr::Vector<DatabaseCallback*> list = m_populate_callbacks[databaseName];
    list.push_back(callback);
    m_populate_callbacks.insert(databaseName, std::move(list));
}

void Game::addStartCallback(const lyr::String& databaseName, DatabaseCallback* callback)
{
    lyr::Vector<DatabaseCallback*> list = m_start_callbacks[databaseName];
    list.push_back(callback);
    m_start_callbacks.insert(databaseName, std::move(list));
}

void Game::runCallbacks(const DatabaseCallbacks& callbacks, const lyr::String& databaseName)
{
    // A copy: a callback may register more for the same name; those run the next time.
    const lyr::Vector<DatabaseCallback*> list = callbacks[databaseName];
    for (DatabaseCallback* callback : list) {
        callback->call(this);
    }
}

void Game::deleteCallbacks(DatabaseCallbacks& callbacks)
{
    for (auto& entry : callbacks) {
        for (DatabaseCallback* callback : entry.second) {
            delete callback;
        }
    }
    callbacks.clear();
}

game::cards::CardGlobalOptions* Game::cardGlobalOptions() const
{
    return m_gameplay_process->cardGlobalOptions();
}

game::bonus::BonusGlobalOptions* Game::bonusGlobalOptions() const
{
    return m_gameplay_process->bonusGlobalOptions();
}

lyr::Scene* Game::mainMenuBackgroundScene() const
{
    return m_main_menu->backgroundScene();
}

void Game::enableDisplayDebugConsole() const
{
    m_debug_console->setCanBeDisplayed(true);
}

void Game::disableDisplayDebugConsole() const
{
    m_debug_console->setCanBeDisplayed(false);
}

bool Game::isDisplayingDebugConsole() const
{
    return m_debug_console->isDisplayed();
}

void Game::stopTheme() const
{
    m_main_theme->stop();
}

void Game::setThemeVolume(double volume) const
{
    m_main_theme->setVolume(volume);
}

void Game::processMainThemeDecay()
{
    m_main_theme->processDecay();
}

void Game::resetResolutionFromOptionMenu() const
{
    m_options_menu->resetResolutionAndHidePopup();
}

void Game::saveAndRestartFromOptionMenu() const
{
    m_options_menu->saveAndRestartGame();
}

void Game::enterDefeatScreen() const
{
    m_defeat_screen->enterScreen();
}

void Game::enterVictoryCutScene() const
{
    m_victory_screen->enterScreen();
}

void Game::quit() const
{
    m_renderer->quit();
}

void Game::pauseIfGameplayPlaying()
{
    if (m_machine.isInState("playing")) {
        m_gameplay_process->forcePause();
    }
}

void Game::resumeIfGameplayPlaying()
{
    if (m_machine.isInState("playing")) {
        m_gameplay_process->forceUnpause();
    }
}
