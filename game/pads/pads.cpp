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

void Pads::addSettingsForRectangularPads(const lyr::Vector<lyr::String>& frames, double frameTime,
                                         const lyr::Rect2D& area)
{
    if (frames.empty()) {
        return;
    }
    Kind kind;
    kind.frame_lists.push_back(frames);
    kind.frame_times.push_back(frameTime);
    kind.area = area;
    m_kinds.push_back(kind);
}

void Pads::addSettingsForDestructibleRectanglePads(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                                                   const lyr::Vector<double>& frameTimes, const lyr::Rect2D& area,
                                                   bool flag, unsigned int count)
{
    Kind kind;
    kind.frame_lists = frameLists;
    kind.frame_times = frameTimes;
    kind.area = area;
    kind.destructible = true;
    kind.flag = flag;
    kind.count = count;
    m_kinds.push_back(kind);
}

void Pads::addSettingsForDestructibleRadialPads(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                                                const lyr::Vector<double>& frameTimes, const lyr::Point2D& centre,
                                                double radius, bool flag, unsigned int count)
{
    Kind kind;
    kind.frame_lists = frameLists;
    kind.frame_times = frameTimes;
    kind.centre = centre;
    kind.radius = radius;
    kind.radial = true;
    kind.destructible = true;
    kind.flag = flag;
    kind.count = count;
    m_kinds.push_back(kind);
}

} // namespace game::pads
