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

// game/gameplaynatives/gameplaynatives.cpp (the gameplay script API)

bool GameplayProcess::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    notBuiltYet("GameplayProcess::tryInitContext");
    return true;
}
