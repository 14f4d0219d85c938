// Draws N sprites' quads per frame: pooled geometries and the default shader function on the shader
// path, immediate-mode quads on the fixed-function path. Reports CPU time per frame.

#include "gl/camera.h"
#include "gl/gpuobjects.h"
#include "gl/scenebase.h"
#include "gl/shaderfunction.h"

#include "gltestsupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Builds the quads once before timing, then redraws the same set each iteration, so setup and
// vertex uploads stay out of the measured frames. The shared window's opengl3() flag picks the
// path for setup, drawing and label alike. Without a valid window the run is skipped before any GL
// call is made here.
void drawSpriteQuads(benchmark::State& state)
{
    lyr::test::GLWindow& window = lyr::test::sharedWindow();
    if (!window.valid()) {
        state.SkipWithError("no display");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    lyr::test::TestHost host(window.opengl3());
    host.setHasContext(true);
    host.openGLInfo()->extensionFunctions()->tryInit();
    // Declared after the host it points to, so this reference is dropped first on return.
    lyr::Ref<lyr::SceneBase> scene = lyr::makeRef<lyr::SceneBase>();
    scene->setCamera(new lyr::OrthographicCamera(800, 600));
    scene->setRenderer(&host);

    std::vector<lyr::os::GLUntexturedGeometry2D*> quads;
    std::vector<lyr::Rect2D> areas;
    for (int i = 0; i < count; ++i) {
        // The remainders keep each 20-unit quad inside the 800 by 600 view: x is at most 779, so
        // its right edge is at most 799. For i = 22, x = 814 % 780 = 34 and y = 1166 % 580 = 6.
        const double x = (i * 37) % 780, y = (i * 53) % 580;
        areas.emplace_back(lyr::Point2D(x, y), lyr::Point2D(x + 20, y + 20));
        if (window.opengl3()) {
            quads.push_back(host.gpuObjects()->takeUntextured2D());
            quads.back()->loadToGPU();
            quads.back()->setVertices(areas.back());
        }
    }
    const lyr::AColor color(200, 100, 50);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        scene->camera()->apply();
        if (window.opengl3()) {
            lyr::ShaderFunction* function = host.gpuObjects()->defaultShaderFunctionWithoutTextures2d();
            for (auto* quad : quads) {
                // Applied and disabled around each quad, so the frame pays the per-sprite state
                // changes, not just the draws.
                function->apply(scene.get(), &color);
                quad->drawIndexedQuad();
                function->disable();
            }
        } else {
            for (const lyr::Rect2D& area : areas) {
                glColor4ub(color.r(), color.g(), color.b(), 255);
                glBegin(GL_QUADS);
                for (const lyr::Point2D& p : {area.p0(), area.p1(), area.p2(), area.p3()}) {
                    glVertex2d(p.x(), p.y());
                }
                glEnd();
            }
        }
        scene->camera()->restore();
        // Waits until GL has completed the frame, so queued work can't spill into the next
        // iteration.
        glFinish();
    }
    // Hands back what was taken from the pool; on the fixed-function path the list is empty.
    for (auto* quad : quads) {
        host.gpuObjects()->storeGeometry(quad);
    }
    state.SetLabel(window.opengl3() ? "shader path" : "fixed-function path");
}

BENCHMARK(drawSpriteQuads)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
