/*
 * Keeps text runs in OpenGL buffers and draws them as triangles. Each geometry owns a vertex array
 * with one buffer for positions and one for texture coordinates; append() fills the next geometry
 * and draw() walks the filled ones under one shader. Geometries and their buffers are reused when
 * text changes, so capacity, points to draw and number of geometries in use are tracked
 * separately. Uploads do nothing until loadToGPU() has made the buffers, and the OpenGL work needs
 * a current context.
 */
#include "gl/fontgeometries.h"

#include "gl/bindable.h"
#include "gl/extensionfunctions.h"
#include "gl/glhost.h"
#include "gl/opengl.h"
#include "gl/shaderfunction.h"

#include <GL/glu.h>

#include <stdexcept>

#include <algorithm>

namespace lyr::os
{

GLFontGeometry::GLFontGeometry(lyr::GLHost* renderer, unsigned int point_count)
    : m_renderer(hostOrDefault(renderer)),
      m_buffer_point_count(point_count),
      m_point_count(point_count),
      m_extension_functions(m_renderer->openGLInfo()->extensionFunctions())
{
}

// glGetError also clears the error it returns, so each check reports what came up since the
// previous one; an earlier unchecked call can be the real source.
void GLFontGeometry::check(const char* label) const
{
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        hostOrDefault(m_renderer)
            ->logLine(GLHost::LogWarning, String(label) + ": " + reinterpret_cast<const char*>(gluErrorString(code)),
                      __FILE__, __LINE__);
    }
}

void GLFontGeometry::check(const char* operation, const char* call) const
{
    // The message is built only for an error: a label's rebuild uploads every time its text changes.
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        hostOrDefault(m_renderer)
            ->logLine(GLHost::LogWarning,
                      String("lyr::os::GLFontGeometry::") + operation + ": " + call + ": " +
                          reinterpret_cast<const char*>(gluErrorString(code)),
                      __FILE__, __LINE__);
    }
}

// Reserves the storage, then clears it in pieces of at most 8192 bytes (1024 doubles). For 600
// points, 9600 bytes, the pieces are 8192 and 1408. It writes to whichever buffer is bound to
// GL_ARRAY_BUFFER, so the caller binds first.
void GLFontGeometry::allocateZeroed(long bytes) const
{
    // Filled from one static block of zeros: a label shown again makes its buffers without a heap allocation.
    static const double zeros[1024] = {};
    ExtensionFunctions* f = m_extension_functions;
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    for (long offset = 0; offset < bytes; offset += static_cast<long>(sizeof(zeros))) {
        const long chunk = std::min<long>(static_cast<long>(sizeof(zeros)), bytes - offset);
        f->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(chunk), zeros);
    }
}

void GLFontGeometry::loadToGPU()
{
    if (m_buffer_point_count == 0 || m_is_on_gpu) {
        return;
    }
    ExtensionFunctions* f = m_extension_functions;
    // Two doubles for each point: 6 points take 6 * 2 * 8 = 96 bytes in each buffer.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(static_cast<size_t>(m_buffer_point_count) * 2 * sizeof(double));
    f->glGenVertexArrays(1, &m_vertex_array);
    f->glBindVertexArray(m_vertex_array);
    f->glGenBuffers(1, &m_vertex_buffer);
    f->glEnableVertexAttribArray(0);
    check("lyr::os::GLFontGeometry::loadToGPU: glEnableVertexAttribArray(0)");
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    allocateZeroed(bytes);
    // The vertex array records the buffer bound at this moment as the source of attribute 0, so
    // the bind above has to come first. The same holds for attribute 1 below, and the locations
    // match those in the font vertex shader.
    f->glVertexAttribPointer(0, 2, GL_DOUBLE, GL_FALSE, 0, nullptr);
    check("lyr::os::GLFontGeometry::loadToGPU: glVertexAttribPointer");
    f->glGenBuffers(1, &m_texture_buffer);
    f->glEnableVertexAttribArray(1);
    check("lyr::os::GLFontGeometry::loadToGPU: glEnableVertexAttribArray(1)");
    f->glBindBuffer(GL_ARRAY_BUFFER, m_texture_buffer);
    allocateZeroed(bytes);
    f->glVertexAttribPointer(1, 2, GL_DOUBLE, GL_FALSE, 0, nullptr);
    check("lyr::os::GLFontGeometry::loadToGPU: glVertexAttribPointer");
    f->glDisableVertexAttribArray(1);
    check("lyr::os::GLFontGeometry::loadToGPU: glDisableVertexAttribArray(1)");
    f->glDisableVertexAttribArray(0);
    check("lyr::os::GLFontGeometry::loadToGPU: glDisableVertexAttribArray(0)");
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindVertexArray(0);
    m_is_on_gpu = true;
}

void GLFontGeometry::upload(unsigned int buffer, const lyr::Vector<double>& points, const char* operation,
                            const char* buffer_text) const
{
    // Data sent before the buffers exist is dropped, not kept for later.
    if (!m_is_on_gpu) {
        return;
    }
    // Never write past the buffer: a run longer than the buffer is cut to it.
    const size_t count = std::min<size_t>(points.size(), static_cast<size_t>(m_buffer_point_count) * 2);
    ExtensionFunctions* f = m_extension_functions;
    f->glBindVertexArray(m_vertex_array);
    check(operation, "glBindVertexArray(m_vertex_array)");
    f->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    check(operation, buffer_text);
    f->glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(double)), points.data());
    check(operation, "glBufferSubData()");
}

void GLFontGeometry::setVertices(const lyr::Vector<double>& points) const
{
    upload(m_vertex_buffer, points, "setVertices", "glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer)");
}

void GLFontGeometry::setTextureCoordinates(const lyr::Vector<double>& points) const
{
    upload(m_texture_buffer, points, "setTextureCoordinates", "glBindBuffer(GL_ARRAY_BUFFER, m_texture_buffer)");
}

void GLFontGeometry::draw()
{
    if (m_point_count == 0) {
        return;
    }
    if (!m_is_on_gpu) {
        if (m_buffer_point_count == 0) {
            return;
        }
        // Buffers made here hold only zeros, so the triangles have no area and nothing shows until
        // the coordinates are uploaded again.
        loadToGPU();
        if (!m_is_on_gpu) {
            return;
        }
    }
    if (m_bindable) {
        m_bindable->bind();
    }
    ExtensionFunctions* f = m_extension_functions;
    f->glBindVertexArray(m_vertex_array);
    check("lyr::os::GLFontGeometry::draw: glBindVertexArray(m_vertex_array)");
    // Attributes are enabled just for the draw and disabled after it, matching the state in which
    // loadToGPU() leaves the vertex array.
    f->glEnableVertexAttribArray(0);
    check("lyr::os::GLFontGeometry::draw: glEnableVertexAttribArray(0)");
    f->glEnableVertexAttribArray(1);
    check("lyr::os::GLFontGeometry::draw: glEnableVertexAttribArray(1)");
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_point_count));
    check("lyr::os::GLFontGeometry::draw: glDrawArrays(GL_TRIANGLES, 0, m_point_count)");
    f->glDisableVertexAttribArray(1);
    check("lyr::os::GLFontGeometry::draw: glDisableVertexAttribArray(1)");
    f->glDisableVertexAttribArray(0);
    check("lyr::os::GLFontGeometry::draw: glDisableVertexAttribArray(0)");
}

// Deletes the buffers but keeps both point counts, so a later loadToGPU() recreates them at the
// same capacity. If a wrapper throws, the flag stays set.
void GLFontGeometry::unload()
{
    if (!m_is_on_gpu) {
        return;
    }
    try {
        ExtensionFunctions* f = m_extension_functions;
        f->glDeleteBuffers(1, &m_vertex_buffer);
        f->glDeleteBuffers(1, &m_texture_buffer);
        f->glDeleteVertexArrays(1, &m_vertex_array);
        m_is_on_gpu = false;
    } catch (const std::logic_error&) {
        // Without the entry points the objects cannot be released; they die with the context.
    }
}

// Capacity grows but does not shrink. With room for 60 points, resize(24) keeps the buffers and
// draws 24, while resize(90) drops them and leaves the new ones to the next loadToGPU().
void GLFontGeometry::resize(unsigned int point_count)
{
    if (point_count > m_buffer_point_count) {
        unload();
        // unload() leaves the flag set when an entry point is missing; clearing it here makes sure
        // the larger buffers do get created.
        m_is_on_gpu = false;
        m_buffer_point_count = point_count;
    }
    m_point_count = point_count;
}

void GLFontGeometries::append(lyr::GLHost* renderer, lyr::Bindable* bindable, const lyr::Vector<double>& vertices,
                              const lyr::Vector<double>& texture_coordinates, bool has_own_color,
                              const lyr::AColor& color)
{
    // The vector holds x and y in turn, so 48 doubles make 24 points.
    const unsigned int n = static_cast<unsigned int>(vertices.size() / 2);
    // Geometries left from earlier text are reused before the list grows, which saves making new
    // buffers if the old ones are large enough.
    if (m_used < m_geometries.size()) {
        m_geometries[m_used].resize(n);
        m_geometries[m_used].setRenderer(renderer);
    } else {
        m_geometries.push_back(GLFontGeometry(renderer, n));
    }
    GLFontGeometry& geometry = m_geometries[m_used];
    geometry.setBindable(bindable);
    // Has to precede the two uploads, which would otherwise return without storing anything.
    geometry.loadToGPU();
    geometry.setVertices(vertices);
    geometry.setTextureCoordinates(texture_coordinates);
    geometry.setColor(has_own_color, color);
    ++m_used;
}

void GLFontGeometries::draw(lyr::SceneNodeBase* label, const lyr::AColor& color, const lyr::Point2D& center,
                            double angle, lyr::FontShaderFunction* shader_function)
{
    if (m_used == 0 || !shader_function) {
        return;
    }
    // The shader is set up once with the label's colour and placement; only the colour is then set
    // again for each geometry, so that one without its own does not inherit its predecessor's.
    shader_function->apply(label, &color, center, angle);
    // Geometries past m_used may still hold older text and must not be drawn.
    for (uint32_t i = 0; i < m_used && i < m_geometries.size(); ++i) {
        GLFontGeometry& geometry = m_geometries[i];
        shader_function->setColor(geometry.hasOwnColor() ? geometry.color() : color);
        geometry.draw();
    }
    shader_function->disable();
}

void GLFontGeometries::unload()
{
    // Covers geometries beyond m_used as well, since they can still own buffers.
    for (GLFontGeometry& geometry : m_geometries) {
        geometry.unload();
    }
}

void GLFontGeometries::setRenderer(lyr::GLHost* renderer)
{
    for (GLFontGeometry& geometry : m_geometries) {
        geometry.setRenderer(renderer);
    }
}

lyr::GLHost* GLFontGeometries::renderer() const
{
    return m_geometries.empty() ? nullptr : m_geometries.front().renderer();
}

lyr::Bindable* GLFontGeometries::bindable() const
{
    // Reports the first geometry's bindable only; append() can give each geometry a different one.
    return m_geometries.empty() ? nullptr : m_geometries.front().bindable();
}

} // namespace lyr::os
