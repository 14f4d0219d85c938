#include "game/turrets/turrets.h"

namespace game::turrets
{

Turrets::Turrets() = default;

Turrets::~Turrets() = default;

void Turrets::init(lyr::db::Database*, lyr::Scene*, lyr::p2d::World*, game::ProgressStatus*)
{
}

void Turrets::process()
{
}

void Turrets::start()
{
}

void Turrets::pause()
{
    m_paused = true;
}

void Turrets::resume()
{
    m_paused = false;
}

void Turrets::reset()
{
}

void Turrets::renderDebugShapes()
{
}

void Turrets::save(game::ProgressStatus&) const
{
}

bool Turrets::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::turrets
