// Program entry up to the start-up sequence, and the sequence itself: everything loaded before the first playable
// frame, directly or behind the loader screen.
#include "game/game.h"

#include "game/commandline.h"
#include "game/console/debugconsole.h"
#include "game/gameloader.h"
#include "game/jsonwriter.h"
#include "game/loaderscreen.h"
#include "game/maintheme.h"
#include "game/optionsmenu.h"
#include "game/player/player.h"
#include "utils/resourcetransferprocess.h"
#include "widgets/fpswidget.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "font/ftfont.h"
#include "io/files.h"
#include "io/paths.h"
#include "jsglue/callables.h"
#include "log/consoletarget.h"
#include "log/filetarget.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "os/memory.h"
#include "os/sdl/sdlvideo.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "sound/sound.h"
#include "threads/thread.h"
#include "threads/timer.h"

#include <fmt/format.h>
#include <malloc.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

namespace
{

/// Time, priority, source position, subsystem, text.
const char* const LogFormat = "{0}: [{1}] {3}{2}{4}";

/// A side of the resolution as the window takes it: truncated; 0 for what no unsigned int holds.
unsigned int truncatedSide(double value)
{
    if (!std::isfinite(value) || value < 0.0 || value >= 4294967296.0) {
        return 0;
    }
    return static_cast<unsigned int>(value);
}

/// Milliseconds between two looks at the upload queue.
constexpr auto UploadPollPeriod = std::chrono::milliseconds(200);

/// The errors formatted one per line.
lyr::String formatErrors(const lyr::resource::ErrorList& errors)
{
    return lyr::resource::format(errors, "{0}", "\n");
}

/// A side of the resolution as the list names write it: truncated; 0 for what no integer holds.
long long listNameSide(double value)
{
    if (!std::isfinite(value) || value <= -9.0e18 || value >= 9.0e18) {
        return 0;
    }
    return static_cast<long long>(value);
}

/// Deletes the errors of a list when the sequence leaves, by any path.
class OwnedErrors
{
public:
    OwnedErrors() = default;
    OwnedErrors(const OwnedErrors&) = delete;
    OwnedErrors& operator=(const OwnedErrors&) = delete;
    ~OwnedErrors()
    {
        for (lyr::resource::Error* error : list) {
            delete error;
        }
    }

    lyr::resource::ErrorList list;
};

/// Joins the thread when the sequence leaves, by any path.
class JoinedThread
{
public:
    explicit JoinedThread(lyr::Thread& thread) : m_thread(thread) {}
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;
    ~JoinedThread() { m_thread.wait(); }

private:
    lyr::Thread& m_thread;
};

} // namespace

void Game::runWithArguments(int argc, char** argv)
{
    m_skip_loader = false;
    m_exit_on_error = false;
    m_exit_status = 0;

    const game::CommandLineOptions options = game::parseCommandLine(argc, argv);
    m_skip_loader = options.skipLoader;
    m_load_level_requested = options.loadLevelRequested;
    m_load_chapter = options.chapter;
    m_load_level = options.level;
    m_use_virtual_keyboard = options.useVirtualKeyboard;

    m_renderer->setShouldFreeTextureBuffersAfterUpload(true);
    lyr::os::returnLargeBlocksToSystem();

    // A restart gives the renderer a new log: it is asked for every time, never kept.
    lyr::log::Log* log = m_renderer->log();
    auto* file = new lyr::log::FileTarget(LogFormat, 0);
    const lyr::String logPath = lyr::util::concatPaths(lyr::os::executable_folder(), "log.txt");
    const bool logFileOpen = file->open(logPath);
    log->addTarget(file);
    log->addTarget(new lyr::log::ConsoleTarget(LogFormat, 0, true, false));
    if (!logFileOpen) {
        log->warning(fmt::format("The log file {0} is not written ({1}): the log goes to the console only", logPath,
                                 file->openFailure()));
    }

    log->debug("Executable path is ");
    log->debug(lyr::os::executable_folder());

    // Without a display the game would run unseen (SDL falls back to a driver without one): said before anything
    // loads, and nothing is read or written.
    std::string noDisplay;
    if (!lyr::os::acquireVideo(&noDisplay)) {
        log->fatal(noDisplay);
        m_renderer->error(noDisplay, "Unable to start game");
        m_exit_on_error = true;
        m_exit_status = 1;
        return;
    }
    lyr::os::releaseVideo();

    // A save killed between writing and renaming left its temporary file beside the executable: gone before the
    // saves are read.
    for (const char* name : {"config.json", "highscores.json", "progressstatus.json", "console_history.txt"}) {
        const int removed = game::removeLeftoverTemporaryFiles(name);
        if (removed > 0) {
            log->message(fmt::format("Removed {0} leftover temporary file(s) of {1}", removed, name));
        }
    }

    log->debug("Reading supported_resolutions list");
    const lyr::Vector<lyr::String> resolutions = loadListOfResolutions("supported_resolutions.txt");
    log->debug(fmt::format("Loaded {0} resolutions", resolutions.size()));
    m_options_menu->setPossibleResolutionsWithoutChecking(resolutions);

    // The resolution script needs them before anything else runs.
    m_context.registerCallable("setDefaultResolution",
                               new ::jsglue::VoidFunction<double, double>(&ScreenResolution::setDefaultResolution), true);
    m_context.registerCallable("setActualResolution",
                               new ::jsglue::VoidFunction<double, double>(&ScreenResolution::setActualResolution), true);
    if (!tryLoadLocalScript("resolutions.js")) {
        log->fatal("Cannot load resolutions.js");
        m_renderer->error("Unable to start game", "Cannot load resolutions.js");
        return;
    }

    lyr::resource::Factory* factory = m_renderer->tree("")->factory();
    factory->add(lyr::freetype::Font::globalMetaData()->name(), new lyr::resource::CreatorFor<lyr::freetype::Font>());
    lyr::irrklang::registerSoundType(*factory);

    log->debug("Started loading config.json");
    lyr::Timer timer;
    timer.start();
    tryLoadConfig();
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    const unsigned int width = truncatedSide(actual.first);
    const unsigned int height = truncatedSide(actual.second);
    m_options_menu->setCurrentResolution(std::to_string(width) + "X" + std::to_string(height));
    timer.stop();
    log->debug(fmt::format("Loaded config.json in {0} ms", timer.elapsed()));

    m_renderer->init(lyr::Settings(width, height, m_config.m_fullscreen, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    log->message("Renderer successfully initialized!");

    if (m_skip_loader) {
        performInitialization(false);
    } else {
        tryRunLoaderScreen();
    }
}

void Game::loadHighscores()
{
    game::GameFileReading reading;
    m_highscore_table.load("highscores.json", &reading);
    judgeSavedFile("highscores.json", reading);
    markHighscoresRead();
}

void Game::loadProgressStatus()
{
    game::GameFileReading reading;
    m_progress_status.load("progressstatus.json", m_book, &reading);
    judgeSavedFile("progressstatus.json", reading);
    markProgressStatusRead();
    // A large file's parse leaves hundreds of megabytes free in the heap: give them back.
    malloc_trim(0);
}

void Game::loadConsoleHistory()
{
    game::GameFileReading reading;
    m_debug_console->tryLoad(&reading);
    judgeSavedFile(game::console::ConsoleHistory::FileName, reading);
    // Whatever was read: from now on the exit may write the history back.
    markConsoleHistoryRead();
}

void Game::performInitialization(bool withLoader)
{
    lyr::log::Log* log = m_renderer->log();
    game::LoaderScreen* loader = withLoader ? m_loader_screen : nullptr;
    constexpr double Step = 0.05;

    lyr::String message;
    double progress = 0.0;
    lyr::Timer stepTimer;

    auto addEntry = [loader](const lyr::String& text) {
        if (loader != nullptr) {
            loader->addEntry(text);
        }
    };
    auto setFatalError = [loader](const lyr::String& text) {
        if (loader != nullptr) {
            loader->setFatalError(text);
        }
    };
    auto report = [&] { addEntry(message); };
    auto advance = [&](double share) {
        if (loader != nullptr) {
            progress += share;
            loader->setPercent(progress);
        }
    };
    auto quitting = [loader] { return loader != nullptr && loader->isQuitting(); };
    // With the loader the text becomes its fatal error (and an entry), without it the error box shows it.
    auto fail = [&](const lyr::String& text, const lyr::String& caption) {
        if (withLoader) {
            addEntry(text);
            setFatalError(text);
        } else {
            m_renderer->error(text, caption);
        }
    };
    auto elapsed = [](lyr::Timer& timer) {
        timer.stop();
        return timer.elapsed();
    };

    // 1. Highscores.
    message = "Loading highscores.json...";
    report();
    log->debug(message);
    stepTimer.start();
    loadHighscores();
    message = fmt::format("Loaded highscores.json in {0} ms", elapsed(stepTimer));
    log->debug(message);
    report();
    advance(Step);
    if (quitting()) {
        return;
    }

    // 2. The fonts load on their own thread beside the core list.
    message = "Started loading resources_core.json";
    report();
    log->debug(message);
    stepTimer.start();
    lyr::Thread fontThread(this, &Game::loadFonts);
    if (!fontThread.run()) {
        log->debug("Failed to start loading fonts");
        if (withLoader) {
            setFatalError("Unable to start loading fonts!");
        } else {
            m_renderer->error("Unable to start game", "Unable to start loading fonts!");
        }
        return;
    }
    const JoinedThread joinedFontThread(fontThread);
    if (quitting()) {
        return;
    }

    // 3. The core resource list for the actual resolution.
    lyr::resource::Tree* defaultTree = m_renderer->tree("");
    std::optional<game::LoaderLoadCallbacks> loadCallbacks;
    if (loader != nullptr) {
        loadCallbacks.emplace(defaultTree, loader, &progress);
        loadCallbacks->setMultiplier(4);
    }
    const lyr::Pair<double, double>& resolution = ScreenResolution::actualResolution();
    const std::string width = std::to_string(listNameSide(resolution.first));
    const std::string height = std::to_string(listNameSide(resolution.second));
    const lyr::String executableFolder = lyr::os::executable_folder();
    lyr::String coreList = "resources_core_" + width + "_" + height + ".json";
    if (!lyr::util::fileExists(lyr::util::concatPaths(executableFolder, coreList).c_str())) {
        log->debug(fmt::format("File {0} does not exists, attempting other file", coreList));
        coreList = "resources_core_" + height + ".json";
        if (!lyr::util::fileExists(lyr::util::concatPaths(executableFolder, coreList).c_str())) {
            log->debug(fmt::format("File {0} does not exists, attempting other file", coreList));
            coreList = "resources_core.json";
        }
    }
    OwnedErrors coreErrors;
    coreErrors.list = defaultTree->loadFromFile(coreList);
    message = fmt::format("Loaded {0} in {1} ms", coreList, elapsed(stepTimer));
    log->debug(message);
    report();

    // 4. Fonts, then the upload of the core textures.
    fontThread.wait();
    if (withLoader) {
        if (quitting()) {
            return;
        }
        advance(3 * Step);
        if (!m_fonts_loaded) {
            setFatalError("Failed to load fonts! Check if fonts.json is correct JSON file or does files from it exist "
                          "in game directory");
            return;
        }
        addEntry("Started copying fonts into main tree...");
        copyFontsToMainTree();
        addEntry("Finished copying fonts into main tree...");
        if (quitting()) {
            return;
        }
        if (coreErrors.list.empty()) {
            addEntry("Waiting for tree textures to be uploaded to GPU...");
            m_upload_process->addTaskForTreeFromOtherThread("");
            // Only the main loop drains the queue: a quit stops it, so the wait must look for one too.
            while (m_upload_process->hasTasks()) {
                if (quitting()) {
                    return;
                }
                std::this_thread::sleep_for(UploadPollPeriod);
            }
            addEntry("Done!");
            if (quitting()) {
                return;
            }
        }
    } else if (m_fonts_loaded) {
        copyFontsToMainTree();
    }

    // 5. Sounds; with the loader the load callbacks report its entries too.
    if (loadCallbacks) {
        loadCallbacks->setMultiplier(3);
    }
    message = "Started loading sounds.json";
    log->debug(message);
    report();
    stepTimer.start();
    OwnedErrors soundErrors;
    soundErrors.list = defaultTree->loadFromFile("sounds.json");
    message = fmt::format("Loaded sounds.json in {0} ms", elapsed(stepTimer));
    log->debug(message);
    report();
    if (quitting()) {
        return;
    }

    // 6. The book.
    message = "Started loading chapters.json";
    log->debug(message);
    report();
    stepTimer.start();
    if (!tryLoadBook()) {
        message = "Cannot load chapters.json";
        log->fatal(message);
        if (withLoader) {
            setFatalError(message);
            addEntry(message);
        } else {
            m_renderer->error("Unable to start game", "Cannot load chapters.json");
        }
        return;
    }
    message = fmt::format("Loaded chapters.json in {0} ms", elapsed(stepTimer));
    log->debug(message);
    report();
    advance(Step);
    if (quitting()) {
        return;
    }

    // 7. The saved game, after the book: its level is checked against the book's level count.
    message = "Loading progressstatus.json...";
    report();
    log->debug("Started loading progressstatus.json");
    stepTimer.start();
    loadProgressStatus();
    message = fmt::format("Loaded progressstatus.json in {0} ms", elapsed(stepTimer));
    log->debug(message);
    report();
    advance(Step);
    if (quitting()) {
        return;
    }

    // 8. The resource errors, reported only now.
    const lyr::String resourcesCaption = "Cannot load game resources from sounds.json and resources.json!";
    if (!coreErrors.list.empty()) {
        message = fmt::format("Failed to load {0}: {1}", coreList, formatErrors(coreErrors.list));
        log->fatal(message);
        if (withLoader) {
            addEntry(message);
            setFatalError(message);
        }
        if (soundErrors.list.empty()) {
            if (!withLoader) {
                m_renderer->error("Unable to start game", resourcesCaption);
            }
            return;
        }
    }
    if (!soundErrors.list.empty()) {
        message = fmt::format("Failed to load sounds.json: {0}", formatErrors(soundErrors.list));
        log->fatal(message);
        if (withLoader) {
            addEntry(message);
            setFatalError(message);
        } else {
            m_renderer->error("Unable to start game", resourcesCaption);
        }
        return;
    }
    if (withLoader) {
        if (quitting()) {
            return;
        }
    } else if (!m_fonts_loaded) {
        m_renderer->error("Unable to start game", resourcesCaption);
        return;
    }

    // 9. The bootstrap script and the natives "init.js" needs.
    log->debug("Running init.js");
    lyr::String error;
    if (!m_context.eval("game = {}; game.player = {}; game.player.Player = {};", true, &error)) {
        message = "Failed to evaluate game, initialization of game object " + error;
        log->fatal(message);
        fail(message, "Error!");
        return;
    }
    {
        using game::player::Player;
        ::jsglue::AbstractContext::Entry entry(&m_context, false, false);
        m_context.registerCallable(
            "set_main_theme_decay_time",
            new ::jsglue::VoidLambda<double>([this](double time) { m_main_theme->setDecayTime(time); }), true);
        m_context.registerCallable("toggle_fps", new ::jsglue::VoidLambda<>([this] { m_fps_widget->toggleDisplay(); }),
                                   true);
        m_context.registerCallable(
            "set_fps_widget_properties",
            new ::jsglue::VoidLambda<lyr::String, lyr::Point2D, unsigned int, unsigned int, lyr::AColor>(
                [this](const lyr::String& font, const lyr::Point2D& offset, unsigned int size, unsigned int reserved,
                       const lyr::AColor& color) { m_fps_widget->setProperties(font, offset, size, reserved, color); }),
            true);
        m_context.registerCallable(
            "_game_player_Player_setPlayerBoundingBoxOffsets",
            new ::jsglue::VoidLambda<lyr::Rect2D, lyr::Rect2D, lyr::Rect2D>(
                [](const lyr::Rect2D& idle, const lyr::Rect2D& moving, const lyr::Rect2D& striking) {
                    Player::setPlayerBoundingBoxOffsets(idle, moving, striking);
                }),
            true);
        m_context.registerCallable(
            "_game_player_Player_setGameplayBoundingBoxOffset",
            new ::jsglue::VoidLambda<lyr::Rect2D>(
                [](const lyr::Rect2D& offset) { Player::setGameplayBoundingBoxOffset(offset); }),
            true);
        m_context.registerCallable(
            "_game_player_Player_setGameplayBodyProperties",
            new ::jsglue::VoidLambda<double, double, double, double>(
                [](double goheiRadius, double goheiOffset, double hurtRadius, double hurtOffset) {
                    Player::setGameplayBodyProperties(goheiRadius, goheiOffset, hurtRadius, hurtOffset);
                }),
            true);
    }
    const char* const aliases[][2] = {
        {"game.player.Player.setPlayerBoundingBoxOffsets = _game_player_Player_setPlayerBoundingBoxOffsets",
         "Failed to evaluate game, initialization of game.player.Player.setPlayerBoundingBoxOffsets "},
        {"game.player.Player.setGameplayBoundingBoxOffset = _game_player_Player_setGameplayBoundingBoxOffset",
         "Failed to evaluate game, initialization of game.player.Player.setGameplayBoundingBoxOffset "},
        {"game.player.Player.setGameplayBodyProperties = _game_player_Player_setGameplayBodyProperties",
         "Failed to evaluate game, initialization of game.player.Player.setGameplayBodyProperties "},
    };
    for (const auto& alias : aliases) {
        if (!m_context.eval(alias[0], true, &error)) {
            message = alias[1] + error;
            log->fatal(message);
            fail(message, "Error!");
            return;
        }
    }

    // 10. "init.js".
    stepTimer.start();
    const lyr::Maybe<lyr::String> initScript = lyr::slurp("../scripts/init.js", m_renderer);
    if (!initScript.exists()) {
        message = "Failed to load init.js";
        log->fatal(message);
        fail(message, "Error");
        return;
    }
    if (!m_context.eval(initScript.value(), "init.js", true, &error)) {
        // Cut on purpose: the user left during loading and the worker was asked to stop.
        if (quitting() && lyr::Thread::currentStopRequested()) {
            return;
        }
        message = "Failed to evaluate init.js: " + error;
        log->fatal(message);
        fail(message, "Error");
        return;
    }
    message = fmt::format("Evaluated init.js in {0} ms", elapsed(stepTimer));
    log->debug(message);
    if (loader != nullptr) {
        progress += Step;
        addEntry(message);
        loader->setPercent(progress);
        if (quitting()) {
            return;
        }
    }

    // 11. The game's script API, "main.js" and the scripts it queues.
    if (!initContext(withLoader, &progress, 4 * Step)) {
        fail("Failed to initialize context", "Error!");
        return;
    }

    // 12. Credits and disclaimers; a missing text is no failure.
    if (quitting()) {
        return;
    }
    addEntry("Reading credits");
    tryReadCredits();
    if (quitting()) {
        return;
    }
    advance(Step);
    addEntry("Reading disclaimers");
    tryReadDisclaimers();

    // 13. The end: behind the loader its own step installs the handlers and steps once this thread has ended.
    if (withLoader) {
        addEntry("Done");
        // The last step fills the bar: the summed shares may miss 1 by a rounding error either way.
        progress = 1.0;
        if (loader != nullptr) {
            loader->setPercent(progress);
        }
        return;
    }
    initRendererControls();
    initRendererPipeline();
    log->debug("Calling run()");
    run();
}
