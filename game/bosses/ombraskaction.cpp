#include "game/bosses/ombraskaction.h"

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

} // namespace game::bosses
