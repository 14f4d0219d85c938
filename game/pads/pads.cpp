#include "game/pads/pads.h"

#include "game/game.h"

namespace game::pads
{

Pads::Pads() = default;

Pads::~Pads() = default;

void Pads::init()
{
    if (m_game) {
        m_restitution = m_game->evalAndGet<double>("game.GameplayProcess.padRestitutionCoefficient").valueOr(0.0);
    }
}

void Pads::init(lyr::db::Database*, lyr::Scene*, lyr::p2d::World*, game::ProgressStatus*)
{
}

void Pads::process()
{
}

void Pads::pause()
{
    m_paused = true;
}

void Pads::resume()
{
    m_paused = false;
}

void Pads::reset()
{
}

void Pads::renderDebugShapes()
{
}

void Pads::save(game::ProgressStatus&) const
{
}

Pad* Pads::getByBody(lyr::p2d::Body*) const
{
    return nullptr;
}

void Pads::addSettingsForRectangularPads(const lyr::Vector<lyr::String>& frames, double, const lyr::Rect2D&)
{
    if (!frames.empty()) {
        ++m_kind_count;
    }
}

void Pads::addSettingsForDestructibleRectanglePads(const lyr::Vector<lyr::Vector<lyr::String>>&,
                                                   const lyr::Vector<double>&, const lyr::Rect2D&, bool,
                                                   unsigned int)
{
    ++m_kind_count;
}

void Pads::addSettingsForDestructibleRadialPads(const lyr::Vector<lyr::Vector<lyr::String>>&,
                                                const lyr::Vector<double>&, const lyr::Point2D&, double, bool,
                                                unsigned int)
{
    ++m_kind_count;
}

} // namespace game::pads
