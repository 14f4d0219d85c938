// Temporary bodies of operations whose behaviour comes with a later change; each logs once that it is not built yet
// and gives a neutral answer. Grouped by the file that will hold the real body.
#include "game/actcompletescreen.h"
#include "game/config.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "game/loaderscreen.h"

#include "log/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace
{

void notBuiltYet(const char* operation)
{
    static std::mutex mutex;
    static std::set<std::string> logged;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!logged.insert(operation).second) {
            return;
        }
    }
    lyr::log::Log::ref()->warning(fmt::format("{0} is not built yet", operation));
}

} // namespace

// game/gamerun.cpp (run, shut-down and the game's files)

void Game::run()
{
    notBuiltYet("Game::run");
}

void Game::onQuit()
{
    notBuiltYet("Game::onQuit");
}

void Game::shutDown()
{
    notBuiltYet("Game::shutDown");
}

lyr::Vector<lyr::String> Game::loadListOfResolutions(const lyr::String&) const
{
    notBuiltYet("Game::loadListOfResolutions");
    return lyr::Vector<lyr::String>();
}

void Game::tryLoadConfig()
{
    notBuiltYet("Game::tryLoadConfig");
}

void Game::trySaveConfig(const lyr::Size2I&) const
{
    notBuiltYet("Game::trySaveConfig");
}

void Game::invalidateAndSaveProgress()
{
    notBuiltYet("Game::invalidateAndSaveProgress");
}

void Game::tryReadCredits() const
{
    notBuiltYet("Game::tryReadCredits");
}

void Game::tryReadDisclaimers() const
{
    notBuiltYet("Game::tryReadDisclaimers");
}

// game/gamestartup.cpp (program entry, command line and the start-up sequence)

void Game::runWithArguments(int, char**)
{
    notBuiltYet("Game::runWithArguments");
}

void Game::performInitialization(bool)
{
    notBuiltYet("Game::performInitialization");
}

// game/gameloader.cpp (the loader screen's start)

void Game::tryRunLoaderScreen()
{
    notBuiltYet("Game::tryRunLoaderScreen");
}

// game/natives/gamenatives.cpp (the game's script API)

bool Game::initContext(bool, double*, double)
{
    notBuiltYet("Game::initContext");
    return false;
}

// game/gameplaynatives/gameplaynatives.cpp (the gameplay script API)

bool GameplayProcess::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    notBuiltYet("GameplayProcess::tryInitContext");
    return true;
}
