#include "game/tasks/lightningstrike.h"

namespace game::tasks
{

LightningStrike::LightningStrike() = default;

LightningStrike::~LightningStrike() = default;

void LightningStrike::init(const lyr::Point2D& centre)
{
    m_centre = centre;
}

void LightningStrike::toggleStartOnResume()
{
}

void LightningStrike::initAnimations()
{
}

void LightningStrike::start()
{
}

bool LightningStrike::finished()
{
    return true;
}

} // namespace game::tasks
