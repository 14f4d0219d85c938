#include "game/pads/pad.h"

namespace game::pads
{

Pad::Pad() = default;

Pad::~Pad() = default;

void Pad::onHit(const lyr::Point2D&)
{
}

} // namespace game::pads
