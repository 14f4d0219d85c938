#pragma once

#include "pipeline/step.h"

namespace lyr
{
class Renderer;
}

namespace lyr::p2d
{

class World;

/// Steps a world every frame by a time step taken from the renderer's frame rate.
class WorldStepTask : public lyr::pipeline::AbstractProcess
{
public:
    /// Holds a reference on the world (null allowed); the renderer is not owned (null steps by 1/60).
    WorldStepTask(World* world, Renderer* renderer);
    ~WorldStepTask() override;

    void setWorld(World* world);
    World* world() const { return m_world; }
    /// 1 / fps, or 1/60 without a renderer or when that is 200 or more.
    double stepTick() const;
    void _process() override;

private:
    Renderer* m_renderer;
    World* m_world = nullptr;
};

} // namespace lyr::p2d
