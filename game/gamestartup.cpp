#include "game/game.h"

#include "game/commandline.h"
#include "game/optionsmenu.h"

#include "font/ftfont.h"
#include "io/paths.h"
#include "jsglue/callables.h"
#include "log/consoletarget.h"
#include "log/filetarget.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "sound/sound.h"
#include "threads/timer.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <string>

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

} // namespace

void Game::runWithArguments(int argc, char** argv)
{
    m_skip_loader = false;
    m_exit_on_error = false;

    const game::CommandLineOptions options = game::parseCommandLine(argc, argv);
    m_skip_loader = options.skipLoader;
    m_load_level_requested = options.loadLevelRequested;
    m_load_chapter = options.chapter;
    m_load_level = options.level;
    m_use_virtual_keyboard = options.useVirtualKeyboard;

    m_renderer->setShouldFreeTextureBuffersAfterUpload(true);

    // A restart gives the renderer a new log: it is asked for every time, never kept.
    lyr::log::Log* log = m_renderer->log();
    auto* file = new lyr::log::FileTarget(LogFormat, 0);
    file->open(lyr::util::concatPaths(lyr::os::executable_folder(), "log.txt"));
    log->addTarget(file);
    log->addTarget(new lyr::log::ConsoleTarget(LogFormat, 0, true, false));

    log->debug("Executable path is ");
    log->debug(lyr::os::executable_folder());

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
