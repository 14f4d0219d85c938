/*
 * Checks which tick a step task derives from the renderer's frame rate, and that processing the
 * task steps its world only while it is enabled. The world's last time step shows whether a step
 * happened, and its reference count shows whether the task holds it.
 */
#include "p2d/worldsteptask.h"

#include "p2d/world.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

namespace
{

class FixedRateRenderer : public lyr::Renderer
{
public:
    double fps() const override { return m_fps; }
    double m_fps = 60;
};

TEST(WorldStepTask, StepTick)
{
    FixedRateRenderer renderer;
    lyr::p2d::WorldStepTask task(nullptr, &renderer);
    struct Row
    {
        double fps;
        double tick;
    };
    // A rate of 0.01 keeps its tick of 100, but 0.004 would give 250 and falls back to 1/60, as 0
    // does.
    const Row rows[] = {{0, 1.0 / 60}, {60, 1.0 / 60}, {1000, 0.001}, {0.004, 1.0 / 60}, {0.01, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fps);
        renderer.m_fps = row.fps;
        EXPECT_DOUBLE_EQ(task.stepTick(), row.tick);
    }
    lyr::p2d::WorldStepTask noRenderer(nullptr, nullptr);
    EXPECT_EQ(noRenderer.stepTick(), 1.0 / 60);
}

TEST(WorldStepTask, StepsItsWorldWhileEnabled)
{
    lyr::Ref<lyr::p2d::World> world(new lyr::p2d::World());
    {
        lyr::p2d::WorldStepTask task(world.get(), nullptr);
        EXPECT_EQ(world->refsCount(), 2);
        EXPECT_FALSE(task.shouldBeDestroyedAfterProcessing());
        task.process();
        EXPECT_DOUBLE_EQ(world->timeStep(), 1.0 / 60);
        task.disable();
        // Leaves 0.5 behind, so that a step by the disabled task would show as 1/60.
        world->stepNow(0.5);
        task.process();
        EXPECT_EQ(world->timeStep(), 0.5);
        task.enable();
        task.process();
        EXPECT_DOUBLE_EQ(world->timeStep(), 1.0 / 60);
        task.setWorld(nullptr);
        EXPECT_EQ(world->refsCount(), 1);
        task.process();
    }
    EXPECT_EQ(world->refsCount(), 1);
}

} // namespace
