// A grid in a scene, drawn by the renderer's main loop and read back with glReadPixels on the
// driver's path (the shader path, or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1).
// The outlines are half transparent, so an edge drawn twice is brighter than one drawn once: a
// merged cell's outline must be as bright as a single cell's.

#include "layouts/grid.h"

#include "core/refcountable.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using lyr::Rect2D;
using lyr::layouts::Grid;

namespace
{

struct Probe
{
    int x, y;
    std::string what;
    int red = -1;
    int green = -1;
};

class GridDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        scene = new lyr::Scene();
        scene->addRef();
        renderer->add(scene);
        probe_step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readProbes(); }));
        probe_step->mark("test::grid probes");
        renderer->pipeline()->append(probe_step);
    }
    void TearDown() override
    {
        if (renderer->pipeline()->contains("test::grid probes")) {
            renderer->pipeline()->removeFromPipeline(probe_step, true);
        }
        renderer->clear();
        renderer->runOnce();
        scene->delRef();
        renderer->deinitRendererAfterLoop();
    }

    void readProbes()
    {
        glFinish();
        for (Probe& probe : probes) {
            unsigned char rgba[4] = {};
            glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            probe.red = rgba[0];
            probe.green = rgba[1];
        }
    }

    lyr::Renderer* renderer = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::pipeline::Step* probe_step = nullptr;
    std::vector<Probe> probes;
};

} // namespace

TEST_F(GridDrawing, MergedCellOutlineIsDrawnOnce)
{
    // 2 x 3 slots of 100 x 100 pixels from (100, 100) to (400, 300), the left 2 x 2 merged. Edges lie on
    // pixel centres, so each covers one row or column of pixels.
    lyr::Ref<Grid> grid(new Grid());
    grid->setFixedWidth(true);
    grid->setFixedHeight(true);
    grid->setArea(Rect2D(100.5, 100.5, 400.5, 300.5));
    grid->setRows(2);
    grid->setColumns(3);
    ASSERT_TRUE(grid->merge(0, 0, 2, 2));
    grid->setRenderColor(lyr::AColor(255, 0, 0, 128));
    scene->add(grid.get());

    probes = {{100, 250, "left edge of the merged cell"},
              {150, 300, "top edge of the merged cell"},
              {250, 100, "bottom edge of the merged cell"},
              {350, 300, "top edge of a single cell"},
              {400, 250, "right edge of a single cell"},
              {300, 250, "edge shared by the merged and a single cell"},
              {350, 200, "edge shared by two single cells"},
              {200, 250, "inside the merged cell, between its columns"},
              {150, 200, "inside the merged cell, between its rows"}};
    renderer->runOnce();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(p.green, 0);
    }

    const int once = probes[3].red;
    EXPECT_GT(once, 60) << "a single cell's edge is drawn";
    EXPECT_LT(once, 200) << "the outline colour is half transparent";
    for (int i : {0, 1, 2, 4}) {
        SCOPED_TRACE(probes[i].what);
        EXPECT_NEAR(probes[i].red, once, 12);
    }
    for (int i : {5, 6}) {
        SCOPED_TRACE(probes[i].what);
        EXPECT_GT(probes[i].red, once + 30) << "an edge drawn twice is brighter";
    }
    for (int i : {7, 8}) {
        SCOPED_TRACE(probes[i].what);
        EXPECT_LT(probes[i].red, 12) << "no slot lines inside a merged cell";
    }
}
