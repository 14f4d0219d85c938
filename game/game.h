#pragma once

#include "game/book.h"
#include "game/config.h"
#include "game/configchangelocation.h"
#include "game/gamehelpers.h"
#include "game/highscoretable.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "game/progressstatus.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/pointercallback.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "hfsm/machine.h"
#include "input/keys.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "scene/sprite2d.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>

class GameplayProcess;

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Renderer;
class Scene;
class Texture;
namespace irrklang
{
class Sound;
}
} // namespace lyr

namespace utils
{
class ResourceTransferProcess;
}

namespace widgets
{
class DialogueAppearance;
class DialogueStyleRegistry;
class FPSWidget;
class HUDAppearance;
class HUDStyleRegistry;
} // namespace widgets

namespace game
{
class Credits;
class DefeatScreen;
class LoaderScreen;
class MainMenu;
class MainTheme;
class OptionsMenu;
class StoryScreen;
class VictoryScreen;
namespace artifacts
{
class Registry;
}
namespace bonus
{
class BonusGlobalOptions;
}
namespace cards
{
class CardGlobalOptions;
}
namespace console
{
class DebugConsole;
}
namespace menu
{
class BPMenuAppearance;
class BPMenuStyleRegistry;
} // namespace menu
namespace player
{
class Player;
}
} // namespace game

/// The application object of the game and the service locator through which every part of the game reaches the
/// renderer, the configuration, the chapter book, the saved game, the screens, the player, the gameplay process,
/// the script context, the style registries, sounds and random numbers. One per run of the main loop; a restart
/// builds a new one. Made, run and destroyed on the main thread.
class Game
{
public:
    /// A database callback: called with the game.
    using DatabaseCallback = lyr::util::PointerCallback<Game>;
    using DatabaseCallbacks = lyr::Hash<lyr::String, lyr::Vector<DatabaseCallback*>>;
    /// Sprite options and their texture; null members for what was not found.
    using SpriteOptionsAndTexture = lyr::Pair<lyr::Sprite2D::Options*, lyr::Texture*>;

    /// Builds the game's objects on the renderer, which must outlive the game.
    explicit Game(lyr::Renderer* renderer);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    /// Tears the game's objects down in a fixed order.
    ~Game();

    // Program entry, start-up, run and shut-down (gamestartup.cpp, gamerun.cpp, gameloader.cpp).

    /// The start-up with the program's arguments (the program path first, never examined).
    void runWithArguments(int argc, char** argv);
    /// The start-up loading; withLoader tells whether it runs on the loader screen's worker.
    void performInitialization(bool withLoader);
    /// Loads "loader_base", makes the loader screen and runs the game behind it; returns when the game ends or
    /// the loader could not start.
    void tryRunLoaderScreen();
    /// Deletes the loader screen, if any.
    void killLoaderScreen();
    /// Runs the main loop under the game's title, then saves the game's files (unless exit-on-error is set).
    void run();
    /// The saves at run's end: the console history, config.json, and the highscores and saved game when start-up
    /// read them.
    void saveFilesAtEnd();
    /// What a lost display runs before the process ends (while run runs): the shut-down sequence and run's saves,
    /// without a window or GL call.
    void onDisplayLost();
    /// Appends the upload, then the unload transfer process to the end of the renderer pipeline's user steps (run
    /// does this); the pipeline owns them from then on. The game takes them out again before it is destroyed.
    void appendTransferProcesses();
    bool areTransferProcessesAppended() const { return m_transfer_processes_appended; }
    /// Asks the renderer to leave its main loop.
    void quit() const;
    /// The handler of the window's quit event.
    void onQuit();
    /// The shut-down sequence, run once whichever way the main loop ends: marks the game as shutting down, closes
    /// both transfer processes, waits for the transition's threads and a loader thread still running, and clears
    /// the renderer's animations.
    void shutDown();
    /// Whether the game is shutting down (the main loop no longer drives frames for it). Any thread.
    bool isShuttingDown() const { return m_shutting_down.load(); }
    /// The first step of shutDown: from now on runOnMainThread refuses.
    void markShuttingDown() { m_shutting_down.store(true); }
    /// Runs the function on the main thread in the next frame and waits for it; at once on the main thread or
    /// while the game's main loop does not run (before run has appended the transfer processes, or between frames
    /// driven one by one). False, without running it, once the game is shutting down.
    bool runOnMainThread(const std::function<void()>& function);
    /// The resolutions listed in the file, each width "X" height; "800X600" when none.
    lyr::Vector<lyr::String> loadListOfResolutions(const lyr::String& fileName) const;
    /// Loads "config.json" (working directory first, then next to the executable).
    void tryLoadConfig();
    /// Writes "config.json" next to the executable with the resolution.
    void trySaveConfig(const lyr::Size2I& resolution) const;
    /// Stores the running level into the saved game and writes "progressstatus.json".
    void save() const;
    /// Clears the saved game's "valid" flag and writes "progressstatus.json".
    void invalidateAndSaveProgress();
    /// Writes "highscores.json" from the table, by start-up's verdict on the file: one that could not be kept aside
    /// is moved now or not replaced. False, with a WARNING, when nothing was written.
    bool saveHighscores() const;
    /// Writes "console_history.txt" from the console's history, by start-up's verdict on the file as
    /// saveHighscores does; nothing (false) while the history was never read.
    bool saveConsoleHistory() const;
    /// Hands the two credits texts (English, Russian) to the credits.
    void tryReadCredits() const;
    /// Hands the two disclaimer texts (English, Russian) to the story screen.
    void tryReadDisclaimers() const;

    /// Start-up's reading of "highscores.json" (missing or unreadable: the default table), of
    /// "progressstatus.json" (after the book; missing or unreadable: nothing to continue) and, when a script asks,
    /// of "console_history.txt" (missing or unreadable: the history as it was), each judged once (judgeSavedFile)
    /// and marked read.
    void loadHighscores();
    void loadProgressStatus();
    void loadConsoleHistory();
    // What start-up has read, so that run never overwrites a file it did not read.
    void markHighscoresRead() { m_highscores_read = true; }
    void markProgressStatusRead() { m_progress_status_read = true; }
    void markConsoleHistoryRead() { m_console_history_read = true; }
    /// Start-up's one verdict on a saved file of the player's ("config.json", "highscores.json",
    /// "progressstatus.json" or "console_history.txt") from what its reading found: the copy read (none when
    /// empty) and the copies found that could not be read, with why. Each copy that could not be read gets a
    /// WARNING naming its folder. An unreadable regular file next to the executable, which the game writes over, is
    /// kept at once under a name no file holds ("<name>.corrupt", else "<name>.corrupt.1" and on), with the WARNING
    /// naming both; one in the working folder is only reported; a device, a FIFO or a folder in its place is
    /// reported and left as it is, never replaced by a save. A file next to the executable that was not tried (a
    /// copy in the working folder was read) is judged now by the same rule. Saves never read the old file again:
    /// one that could not be moved is moved before the save, or not replaced.
    void judgeSavedFile(const lyr::String& name, const game::GameFileReading& reading);
    bool hasReadHighscores() const { return m_highscores_read; }
    bool hasReadProgressStatus() const { return m_progress_status_read; }
    bool hasReadConsoleHistory() const { return m_console_history_read; }

    // The script API (gamescript*.cpp, natives/).

    /// Registers the game's natives and classes, groups them, calls the components' registrations and loads
    /// "main.js" with the scripts it queues. withLoader: the loader screen shows the progress, which grows by
    /// share in all. False when a script could not be read or evaluated.
    bool initContext(bool withLoader, double* progress, double share);

    // Pipeline steps, screens and input (gamesteps.cpp, gamestates.cpp, gamecontrols.cpp).

    /// Installs the game's pipeline steps and finishes the components' set-up; once per game.
    void initRendererPipeline();
    /// Inserts a step into the renderer's pipeline for the game, which owns it from then on, and remembers it: the
    /// game takes it out (deleting it) before it is destroyed, if it is still there. Every step the game's parts put
    /// into the renderer's pipeline goes through here. Any thread; returns the step.
    lyr::pipeline::Step* insertRendererStep(lyr::pipeline::PipelineInsertionType type, lyr::pipeline::Step* step);
    /// The same, next to the step carrying the mark; when no step carries it, the step is deleted.
    lyr::pipeline::Step* insertRendererStep(lyr::pipeline::PipelineInsertionType type, const lyr::String& mark,
                                            lyr::pipeline::Step* step);
    /// The first-frame task: the gameplay's initialisation, then the title screen or the requested level.
    void onRenderLoopStarted();
    void enterTitleScreenOnGameStart();
    /// Installs the game's input handlers and states and enters "titlescreen"; once per game.
    void initRendererControls();

    /// Enters the state and recomputes the cached "credits" and "playing" flags.
    void enterState(const lyr::String& name);
    void enterMainMenuScreen();
    void enterOptionsScreen();
    void enterCreditsScreen();
    void enterHighscoreScreen();
    void enterStoryScreen();
    /// A new game from the title menu: the story first unless it was played.
    void enterGameplayScreen();
    /// A new game at the requested chapter and level (0 and 0 without a request), which are then reset.
    void startNewGame();
    void enterContinueScreen() const;
    void enterDefeatScreen() const;
    void enterVictoryCutScene() const;
    /// Shows the options menu for the location (no transition); with the flag enters "options".
    void showOptionsMenu(game::ConfigChangeLocation location, bool enterOptionsState);
    /// Hides the options menu; with the flag the previous state is entered one frame later and the debug console
    /// may be shown again.
    void hideOptionsMenu(bool returnToPreviousState);
    /// The screens follow the configured language; location 0 the running level too, 1 the popups.
    void onLanguageChanged(game::ConfigChangeLocation location) const;
    /// When the state is "playing": GameplayProcess::forcePause / forceUnpause.
    void pauseIfGameplayPlaying();
    void resumeIfGameplayPlaying();

    // Resource trees, fonts, the book and level databases (gameresources.cpp).

    /// The resource list of that name for the actual resolution.
    lyr::String resourceFileName(const lyr::String& name) const;
    /// A loading task: the tree from its resource list, registered and uploaded before it returns.
    game::PrefetchTaskResult performLoadingTree(const lyr::String& treeName, const lyr::String& listName);
    /// An unloading task; always a success.
    game::PrefetchTaskResult performUnloadingTree(const lyr::String& treeName);
    void clearListOfTreesThatCannotBeUnloaded();
    /// The font thread's body: the tree "fonts" from "fonts.json".
    void loadFonts();
    bool areFontsLoaded() const { return m_fonts_loaded; }
    /// Copies the root resources of the tree "fonts" into the default tree.
    void copyFontsToMainTree();
    /// A prefetch task: loads the database file under the name once; whether this load succeeded.
    bool prefetchLevel(const lyr::String& fileName, const lyr::String& databaseName);
    void clearPrefetchedLevel(const lyr::String& databaseName);
    void clearPrefetchedLevels(const lyr::Vector<lyr::String>& databaseNames);
    /// Fills the renderer's scenes from the database, then runs its populate callbacks.
    void populateRendererFrom(const lyr::String& databaseName);
    /// Starts the database's "autostart_groups", plays its "theme", then runs its start callbacks.
    void fireOnLoadEvents(const lyr::String& databaseName);
    /// Reads "chapters.json" (working directory first, then next to the executable); false, the book unchanged,
    /// when neither reads.
    bool tryLoadBook();

    /// Database callbacks, run in registration order; the game owns them.
    void addPopulateCallback(const lyr::String& databaseName, DatabaseCallback* callback);
    void addStartCallback(const lyr::String& databaseName, DatabaseCallback* callback);
    const DatabaseCallbacks& populateCallbacks() const { return m_populate_callbacks; }
    const DatabaseCallbacks& startCallbacks() const { return m_start_callbacks; }

    // Services (gameservices.cpp).

    /// The sound of that name: the default tree's root folder, then each subtree; null when none.
    lyr::irrklang::Sound* findSoundSource(const lyr::String& name) const;
    /// Plays the sound once or looped, at the music volume when music is set, else at the sound volume; the
    /// playing sound, or null when no sound has that name.
    irrklang::ISound* playSound(const lyr::String& name, bool looped, bool music) const;
    /// Plays the sound as the main theme at the music volume; an unknown name is ignored.
    void playTheme(const lyr::String& name);
    /// Plays the sound looped at the sound volume under a new handle; -2147483648 when it cannot.
    int scriptedPlayLoopedSound(const lyr::String& name);
    /// Stops and forgets the looped sound of the handle; an unknown handle is ignored.
    void scriptedCancelLoopedSound(int handle);
    /// Uniform over the closed range between the bounds, in either order.
    int randomInt(int a, int b);
    /// Uniform from the smaller bound up to, not including, the larger.
    double randomDouble(double a, double b);
    /// Seeds the game's generator anew (tests compare draws with a generator of the same seed).
    void reseedGenerator(uint32_t seed)
    {
        std::lock_guard<std::mutex> lock(m_random_mutex);
        m_generator.seed(seed);
    }
    /// Evaluates the text in the game's context; a failure is logged at WARNING.
    void evalInContext(const lyr::String& text) const;
    /// The debug console's evaluation: echoes the code and logs the result or the error under the name.
    void evalWithResult(const lyr::String& code, const lyr::String& name);
    /// Reads and evaluates "../scripts/" + name; false (logged at FATAL) when it cannot be read or evaluated.
    bool tryLoadLocalScript(const lyr::String& name);
    /// Evaluates the expression in the game's context and reads its value as a T; empty on failure.
    template <typename T>
    lyr::Maybe<T> evalAndGet(const lyr::String& expression) const
    {
        return game::evalAndGet<T>(m_context, expression);
    }
    /// The sprite options of that name and their texture, from the default tree and its subtrees.
    SpriteOptionsAndTexture fetchSpriteOptionsByName(const lyr::String& name) const;
    /// fetchSpriteOptionsByName of the string the expression evaluates to.
    SpriteOptionsAndTexture fetchSpriteOptionsFromVariable(const lyr::String& expression) const;
    /// The display name of a key in the configured language.
    lyr::String keyToString(lyr::KeyboardKey key) const;
    void requestHUDAppearanceChange(const lyr::String& styleName) const;
    widgets::HUDAppearance* getHUDAppearance() const;
    game::menu::BPMenuAppearance* bpMenuAppearance(const lyr::String& styleName) const;
    widgets::DialogueAppearance* dialogueAppearance(const lyr::String& styleName) const;

    // Accessors and flags (game.cpp).

    lyr::Renderer* renderer() const { return m_renderer; }
    game::Config& config() { return m_config; }
    const game::Config& config() const { return m_config; }
    game::KeyMapping& keyMapping() { return m_key_mapping; }
    game::Book& book() { return m_book; }
    const game::Book& book() const { return m_book; }
    bool isBookEmpty() const { return m_book.m_chapters.empty(); }
    game::HighscoreTable* highscore() { return &m_highscore_table; }
    game::ProgressStatus& progressStatus() { return m_progress_status; }
    const game::ProgressStatus& progressStatus() const { return m_progress_status; }
    /// The saved game's "valid" flag.
    bool canBeContinued() const { return m_progress_status.m_valid; }
    game::LevelTransition* transition() { return &m_transition; }
    lyr::hfsm::Machine* machine() { return &m_machine; }
    lyr::jsglue::Context* context() const { return &m_context; }
    game::MainMenu* mainMenu() const { return m_main_menu; }
    game::OptionsMenu* optionsMenu() const { return m_options_menu; }
    game::StoryScreen* storyScreen() const { return m_story_screen; }
    game::player::Player* player() const { return m_player; }
    game::Credits* credits() const { return m_credits; }
    game::DefeatScreen* defeatScreen() const { return m_defeat_screen; }
    game::VictoryScreen* victoryScreen() const { return m_victory_screen; }
    GameplayProcess* gameplayProcess() const { return m_gameplay_process; }
    game::artifacts::Registry* artifactRegistry() const { return m_artifact_registry; }
    widgets::HUDStyleRegistry* hudStyleRegistry() const { return m_hud_style_registry; }
    game::menu::BPMenuStyleRegistry* bpMenuStyleRegistry() const { return m_bp_menu_style_registry; }
    widgets::DialogueStyleRegistry* dialogueStyleRegistry() const { return m_dialogue_style_registry; }
    game::MainTheme* mainTheme() const { return m_main_theme; }
    game::console::DebugConsole* debugConsole() const { return m_debug_console; }
    utils::ResourceTransferProcess* uploadProcess() const { return m_upload_process; }
    utils::ResourceTransferProcess* unloadProcess() const { return m_unload_process; }
    widgets::FPSWidget* fpsWidget() const { return m_fps_widget; }
    /// The loader screen while it exists, else null.
    game::LoaderScreen* loaderScreen() const { return m_loader_screen; }
    /// Script files queued by scripts, loaded after "main.js".
    lyr::Vector<lyr::String>& queuedScriptFiles() { return m_queued_script_files; }
    game::cards::CardGlobalOptions* cardGlobalOptions() const;
    game::bonus::BonusGlobalOptions* bonusGlobalOptions() const;
    /// The title menu's background scene.
    lyr::Scene* mainMenuBackgroundScene() const;
    /// The configured language: 0 English, 1 Russian.
    unsigned int currentLanguage() const { return m_config.m_language; }

    void enableKeyboardEvents() { m_keyboard_events_enabled = true; }
    void disableKeyboardEvents() { m_keyboard_events_enabled = false; }
    bool isKeyboardEventsEnabled() const { return m_keyboard_events_enabled; }
    void pause() { m_paused = true; }
    void unpause() { m_paused = false; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    void toggleDebugOverlay(bool value) { m_debug_overlay = value; }
    void flipDebugOverlay() { m_debug_overlay = !m_debug_overlay; }
    void disableDebugOverlay() { m_debug_overlay = false; }
    bool isDebugOverlayEnabled() const { return m_debug_overlay; }
    void toggleRestartRequired(bool value) { m_restart_required = value; }
    bool isRestartRequired() const { return m_restart_required; }
    /// Sets the exit-on-error flag; it is never cleared.
    void toggleExitOnError() { m_exit_on_error = true; }
    bool isExitOnError() const { return m_exit_on_error; }
    /// The program's exit status: 1 when no window could be made (no display among the causes), else 0.
    int exitStatus() const { return m_exit_status; }
    bool useVirtualKeyboard() const { return m_use_virtual_keyboard; }
    bool isSkipLoader() const { return m_skip_loader; }
    bool isLoadLevelRequested() const { return m_load_level_requested; }
    unsigned int requestedChapter() const { return m_load_chapter; }
    unsigned int requestedLevel() const { return m_load_level; }
    bool isInCredits() const { return m_in_credits; }
    bool isInPlaying() const { return m_in_playing; }
    void enableDisplayDebugConsole() const;
    void disableDisplayDebugConsole() const;
    bool isDisplayingDebugConsole() const;
    void stopTheme() const;
    void setThemeVolume(double volume) const;
    void processMainThemeDecay();
    void resetResolutionFromOptionMenu() const;
    void saveAndRestartFromOptionMenu() const;

    /// A saved file start-up could not read and did not keep aside: why, and whether it may be moved aside later.
    struct UnreadSave
    {
        lyr::String why;
        bool movable = true;
    };

private:
    /// Writes "progressstatus.json" from the saved game; a failure is a WARNING.
    void saveProgressStatus() const;
    /// Why the file at the path does not read as the saved file of that name; empty when it does or is missing.
    lyr::String whyUnreadableSave(const lyr::String& name, const lyr::String& path) const;
    /// Runs the callbacks of the name on a copy of the list, in registration order.
    void runCallbacks(const DatabaseCallbacks& callbacks, const lyr::String& databaseName);
    /// Deletes every callback of the table.
    static void deleteCallbacks(DatabaseCallbacks& callbacks);
    /// Before the destructor's own steps: the renderer, which outlives the game, lets go of everything of the game
    /// (key-hold conditions, controls, the game's and its scripts' pipeline steps, animations, scenes, databases,
    /// resource trees) and the looped sounds are given back.
    void detachFromRenderer();
    /// Empties the key-mapping lists, then clears the renderer's controls; the cursor's own handlers stay.
    void clearRendererControls();
    /// Remembers a step put into the renderer's pipeline, with the serial it had.
    void rememberRendererStep(lyr::pipeline::Step* step, uint64_t serial);

    game::Book m_book;
    game::Config m_config;
    game::HighscoreTable m_highscore_table;
    game::ProgressStatus m_progress_status;
    game::MainMenu* m_main_menu = nullptr;
    game::OptionsMenu* m_options_menu = nullptr;
    game::StoryScreen* m_story_screen = nullptr;
    game::KeyMapping m_key_mapping;
    game::player::Player* m_player = nullptr;
    game::Credits* m_credits = nullptr;
    game::DefeatScreen* m_defeat_screen = nullptr;
    game::VictoryScreen* m_victory_screen = nullptr;
    GameplayProcess* m_gameplay_process = nullptr;
    game::artifacts::Registry* m_artifact_registry = nullptr;
    widgets::HUDStyleRegistry* m_hud_style_registry = nullptr;
    game::menu::BPMenuStyleRegistry* m_bp_menu_style_registry = nullptr;
    widgets::DialogueStyleRegistry* m_dialogue_style_registry = nullptr;
    lyr::hfsm::Machine m_machine;
    game::MainTheme* m_main_theme = nullptr;
    /// Changed by the transition's threads and the cut-scene loader; guarded by m_prefetched_levels_mutex.
    lyr::Hash<lyr::String, bool> m_prefetched_levels;
    std::mutex m_prefetched_levels_mutex;
    bool m_keyboard_events_enabled = true;
    game::LevelTransition m_transition;
    DatabaseCallbacks m_start_callbacks;
    DatabaseCallbacks m_populate_callbacks;
    /// The game's one script context; the constructor adds the one reference that is never released.
    mutable lyr::jsglue::Context m_context{false};
    /// Set by the font thread; read once the initialisation has waited for it.
    bool m_fonts_loaded = false;
    bool m_paused = false;
    game::console::DebugConsole* m_debug_console = nullptr;
    bool m_load_level_requested = false;
    bool m_debug_overlay = false;
    bool m_restart_required = false;
    bool m_use_virtual_keyboard = false;
    unsigned int m_load_chapter = 0;
    unsigned int m_load_level = 0;
    /// The sounds scripts started looped, by handle; one reference (grab) held on each.
    lyr::Hash<int, irrklang::ISound*> m_looped_sounds;
    /// Changed by the transition's threads, one task at a time; not locked.
    lyr::Hash<lyr::String, bool> m_trees_that_cannot_be_unloaded;
    bool m_in_credits = false;
    bool m_in_playing = false;
    random_device m_random_device;
    std::mt19937 m_generator;
    utils::ResourceTransferProcess* m_upload_process = nullptr;
    utils::ResourceTransferProcess* m_unload_process = nullptr;
    widgets::FPSWidget* m_fps_widget = nullptr;
    lyr::Vector<lyr::String> m_queued_script_files;
    lyr::Renderer* m_renderer = nullptr;
    bool m_skip_loader = false;
    game::LoaderScreen* m_loader_screen = nullptr;
    bool m_exit_on_error = false;
    int m_exit_status = 0;

    /// Whether run appended the transfer processes to the renderer's pipeline, which then owns them. Set on the main
    /// thread; runOnMainThread reads it on any thread.
    std::atomic<bool> m_transfer_processes_appended{false};
    /// Guards m_generator: the loader screen draws on the main thread while start-up scripts draw on its worker.
    std::mutex m_random_mutex;
    /// Set once by the shut-down sequence; read by any thread.
    std::atomic<bool> m_shutting_down{false};
    /// Whether shutDown has run (main thread).
    bool m_shut_down = false;
    bool m_highscores_read = false;
    bool m_progress_status_read = false;
    /// The saved files next to the executable that start-up found unreadable and did not keep aside, each with why
    /// and whether it may still be moved (a device, a FIFO or a folder is not): no save replaces one until it is
    /// moved. Filled by start-up, later used on the main thread only.
    mutable std::map<std::string, UnreadSave> m_unreadable_saves;
    bool m_console_history_read = false;
    /// The steps put into the renderer's pipeline for the game, each with its serial (a step at a recycled address
    /// is another step). Guarded by m_renderer_steps_mutex: loading threads add steps too.
    lyr::Vector<lyr::Pair<lyr::pipeline::Step*, uint64_t>> m_renderer_steps;
    /// At this many remembered steps, the ones no longer in the pipeline are forgotten.
    size_t m_renderer_steps_check_at = 64;
    std::mutex m_renderer_steps_mutex;
};
