/*
 * Draws outlines of lines, rectangles and circles in a scene, by one of two paths that the host
 * selects. With shaders, the points go through a shared geometry from GPUObjects between applying
 * and disabling a shader function; otherwise they are sent in immediate mode. Each shape computes
 * its own points and passes the drawing step as a lambda to the helper for the path. A null scene
 * draws nothing.
 */
#include "gl/primitiverenderer.h"

#include "gl/camera.h"
#include "gl/geometries.h"
#include "gl/glheaders.h"
#include "gl/glhost.h"
#include "gl/gpuobjects.h"
#include "gl/scenebase.h"
#include "gl/shaderfunction.h"

#include <cmath>
#include <vector>

namespace lyr
{

namespace
{

GLHost* hostOf(SceneBase* scene)
{
    return hostOrDefault(scene->renderer());
}

// Shader path: camera matrices into the buffer, shader function applied, draw, disabled.
template <typename Draw>
void drawWithShaders(SceneBase* scene, GLHost* host, const AColor& color, ShaderFunction* function, bool skip_setup,
                     Draw draw)
{
    GPUObjects* objects = host->gpuObjects();
    if (!objects) {
        return;
    }
    if (!function) {
        function = objects->defaultShaderFunctionWithoutTextures2d();
    }
    // When setup is skipped, the caller must already have applied a shader function and must
    // disable it afterwards. The colour has no effect then, because only apply receives it.
    if (!skip_setup) {
        if (Camera* camera = scene->camera()) {
            camera->moveMatricesIntoCameraBuffer();
        }
        function->apply(scene, &color);
    }
    draw(objects);
    if (!skip_setup) {
        function->disable();
    }
}

template <typename Vertices>
void drawImmediate(GLenum mode, const AColor& color, Vertices vertices)
{
    glDisable(GL_TEXTURE_2D);
    // Reading the colour as integers scales it to the full integer range, and glColor4iv scales it
    // back, so the caller's current colour is restored.
    GLint saved[4];
    glGetIntegerv(GL_CURRENT_COLOR, saved);
    // AColor's alpha runs opposite to OpenGL's: 0 becomes 255, fully opaque, and 255 becomes 0,
    // invisible.
    glColor4ub(color.r(), color.g(), color.b(), static_cast<GLubyte>(255 - color.a()));
    glBegin(mode);
    // Runs between glBegin and glEnd, where OpenGL accepts little more than vertex data, so the
    // callback must not change other state.
    vertices();
    glEnd();
    glColor4iv(saved);
    glEnable(GL_TEXTURE_2D);
}

void vertex(const Point2D& p)
{
    glVertex2f(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

} // namespace

void PrimitiveRenderer::line(SceneBase* scene, const Point2D& p1, const Point2D& p2, const AColor& color,
                             ShaderFunction* shader_function, bool skip_shader_setup)
{
    if (!scene) {
        return;
    }
    GLHost* host = hostOf(scene);
    if (host->drawsWithShaders()) {
        drawWithShaders(scene, host, color, shader_function, skip_shader_setup, [&](GPUObjects* objects) {
            objects->untexturedGeometry2DForPoints(2)->drawLine(p1, p2);
        });
        return;
    }
    drawImmediate(GL_LINES, color, [&] {
        vertex(p1);
        vertex(p2);
    });
}

void PrimitiveRenderer::rectangle(SceneBase* scene, const Rect2D& rect, const AColor& color,
                                  ShaderFunction* shader_function)
{
    if (!scene) {
        return;
    }
    GLHost* host = hostOf(scene);
    if (host->drawsWithShaders()) {
        drawWithShaders(scene, host, color, shader_function, false, [&](GPUObjects* objects) {
            objects->untexturedGeometry2DForPoints(4)->drawRectLines(rect);
        });
        return;
    }
    // GL_LINES takes separate pairs, so every corner is sent twice. For i = 3 the modulo gives
    // corner 0, which closes the outline.
    drawImmediate(GL_LINES, color, [&] {
        const Point2D corners[4] = {rect.p0(), rect.p1(), rect.p2(), rect.p3()};
        for (int i = 0; i < 4; ++i) {
            vertex(corners[i]);
            vertex(corners[(i + 1) % 4]);
        }
    });
}

void PrimitiveRenderer::circle(SceneBase* scene, const Point2D& center, double radius, const AColor& color,
                               unsigned int segments, ShaderFunction* shader_function)
{
    // Two points or fewer enclose no area, so such a circle is not drawn.
    if (!scene || segments <= 2) {
        return;
    }
    std::vector<double> points;
    points.reserve(static_cast<size_t>(segments) * 2);
    for (unsigned int i = 0; i < segments; ++i) {
        // With 4 segments the angles are 0, a quarter, a half and three quarters of a turn. The
        // first point is not repeated at the end, because GL_LINE_LOOP joins the last one to it.
        const double angle = i * 6.283185307179586 / segments;
        points.push_back(center.x() + radius * std::cos(angle));
        points.push_back(center.y() + radius * std::sin(angle));
    }
    GLHost* host = hostOf(scene);
    if (host->drawsWithShaders()) {
        drawWithShaders(scene, host, color, shader_function, false, [&](GPUObjects* objects) {
            // Each distinct segment count adds a geometry that GPUObjects keeps until it is
            // destroyed, so a few fixed counts cost less than constantly changing ones.
            objects->untexturedGeometry2DForPoints(segments)->drawArrays(GL_LINE_LOOP, points.data());
        });
        return;
    }
    drawImmediate(GL_LINE_LOOP, color, [&] {
        for (size_t i = 0; i < points.size(); i += 2) {
            glVertex2f(static_cast<float>(points[i]), static_cast<float>(points[i + 1]));
        }
    });
}

} // namespace lyr
