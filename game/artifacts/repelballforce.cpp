#include "game/artifacts/repelballforce.h"

namespace game::artifacts
{

RepelBallForce::RepelBallForce(GameplayProcess* process) : m_process(process)
{
}

RepelBallForce::~RepelBallForce() = default;

lyr::Point2D RepelBallForce::value(lyr::p2d::Body*) const
{
    return lyr::Point2D();
}

} // namespace game::artifacts
