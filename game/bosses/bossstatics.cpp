/*
 * Holds one OculMorthStatics for the current level and swaps it for a new one on reset. The
 * eye-sync process is kept inside it, and a replaced one is taken out of the pipeline first.
 */
#include "game/bosses/bossstatics.h"

#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"

namespace game::bosses
{

namespace
{

lyr::Renderer* rendererOf(const Game* game)
{
    return game != nullptr ? game->renderer() : nullptr;
}

} // namespace

BossStatics::BossStatics() : m_statics(std::make_unique<OculMorthStatics>()) {}

BossStatics::~BossStatics() = default;

void BossStatics::reset()
{
    m_statics->removeSyncEyesProcess(rendererOf(m_game));
    m_statics = std::make_unique<OculMorthStatics>();
}

bool BossStatics::tryInitContext(Game* game, lyr::jsglue::Context& context, std::string& error)
{
    m_game = game;
    return OculMorthStatics::tryInitContext(game, this, context, error);
}

void BossStatics::setOculMorthSyncEyes(OculMorthSyncEyes* process) const
{
    // Setting the same process again must not pull it out of the pipeline.
    if (process != m_statics->syncEyesProcess()) {
        m_statics->removeSyncEyesProcess(rendererOf(m_game));
    }
    m_statics->setSyncEyesProcess(process);
}

OculMorthSyncEyes* BossStatics::oculMorthSyncEyes() const
{
    return m_statics->syncEyesProcess();
}

} // namespace game::bosses
