#include "game/game.h"

#include "game/gameplayprocess.h"

#include "log/log.h"

void Game::save() const
{
    m_gameplay_process->saveProgress();
    // Written to a temporary file beside it that replaces it only once it is whole.
    if (!m_progress_status.save("progressstatus.json")) {
        lyr::log::Log::ref()->debug("Failed to save progressstatus.json");
    }
}
