/*
 * Supplies do-nothing defaults for the optional steps of a boss action, leaving startExecuting to
 * the concrete action, and gathers the three times that an action with two animation instances
 * saves.
 */
#include "game/bosses/ombraskaction.h"

#include "game/game.h"

#include "animations/animationsinstance.h"
#include "render/renderer.h"

namespace game::bosses
{

OmbraskAction::OmbraskAction() = default;

OmbraskAction::~OmbraskAction() = default;

void OmbraskAction::pause()
{
}

void OmbraskAction::resume()
{
}

void OmbraskAction::start(Ombrask*, const OnFinish&)
{
}

picojson::value OmbraskAction::save() const
{
    return picojson::value(picojson::object());
}

void OmbraskAction::load(Ombrask*, const picojson::value&, const lyr::Size2D&, const OnFinish&)
{
}

void OmbraskAction::process()
{
}

void OmbraskAction::cancel(Ombrask*)
{
}

picojson::object savedActionTimes(Game* game, double globalTime, lyr::animations::Instance* main,
                                  lyr::animations::Instance* underlay)
{
    double mainTime = 0.0;
    double underlayTime = 0.0;
    // One missing pointer leaves both instance times at 0, so the pair is read together or not at
    // all; global_time is written either way. Callers with an idle action pass two null instances
    // to get zeros.
    if (main && underlay && game && game->renderer()) {
        mainTime = main->elapsedTime(game->renderer()->animations());
        underlayTime = underlay->elapsedTime(game->renderer()->animations());
    }
    picojson::object object;
    object["global_time"] = picojson::value(globalTime);
    object["main_time"] = picojson::value(mainTime);
    object["underlay_time"] = picojson::value(underlayTime);
    return object;
}

} // namespace game::bosses
