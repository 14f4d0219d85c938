/*
 * Advances a reference-counted world from inside a pipeline pass, sized by the renderer's frame
 * rate and skipped while the step is disabled or has no world.
 */
#include "p2d/worldsteptask.h"

#include "p2d/world.h"
#include "render/renderer.h"

namespace lyr::p2d
{

WorldStepTask::WorldStepTask(World* world, Renderer* renderer) : m_renderer(renderer)
{
    setSource(lyr::pipeline::SS_User);
    setWorld(world);
}

WorldStepTask::~WorldStepTask()
{
    setWorld(nullptr);
}

void WorldStepTask::setWorld(World* world)
{
    // The new reference is taken before the old one is dropped, so setting the world already held
    // cannot release it in between.
    if (world) {
        world->addRef();
    }
    if (m_world) {
        m_world->delRef();
    }
    m_world = world;
}

double WorldStepTask::stepTick() const
{
    constexpr double kDefault = 1.0 / 60.0;
    if (!m_renderer) {
        return kDefault;
    }
    const double x = 1.0 / m_renderer->fps();
    // NaN counts as too long as well.
    return !(x < 200) ? kDefault : x;
}

void WorldStepTask::_process()
{
    if (enabled() && m_world) {
        m_world->step(stepTick());
    }
}

} // namespace lyr::p2d
