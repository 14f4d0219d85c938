#include "game/portals/portals.h"

namespace game::portals
{

Portals::Portals() = default;

Portals::~Portals() = default;

void Portals::init(lyr::db::Database*, lyr::Scene*, lyr::p2d::World*, game::ProgressStatus*)
{
}

void Portals::fetchLinkedPortals()
{
}

void Portals::process()
{
}

void Portals::pause()
{
    m_paused = true;
}

void Portals::resume()
{
    m_paused = false;
}

void Portals::reset()
{
}

void Portals::renderDebugShapes()
{
}

void Portals::save(game::ProgressStatus&) const
{
}

Portal* Portals::portalByBody(lyr::p2d::Body*) const
{
    return nullptr;
}

double Portals::unteleportabilityTime() const
{
    return 0.0;
}

void Portals::tryStartTeleporting(Portal*, game::Ball*)
{
}

bool Portals::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::portals
