#include "gl/quadbatch.h"

#include "gl/extensionfunctions.h"
#include "gl/geometries.h"
#include "gl/glheaders.h"
#include "gl/glhost.h"
#include "gl/opengl.h"
#include "gl/shaderfunction.h"

#include <GL/glu.h>

namespace lyr::os
{

namespace
{

constexpr size_t kFloatsPerQuad = 16;
constexpr size_t kIndicesPerQuad = 6;

void checkError(lyr::GLHost* renderer, const char* call)
{
    if (!geometryErrorChecks()) {
        return;
    }
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        renderer->logLine(lyr::GLHost::LogWarning,
                          lyr::String("lyr::os::GLQuadBatch: ") + call + ": " +
                              reinterpret_cast<const char*>(gluErrorString(code)),
                          __FILE__, __LINE__);
    }
}

} // namespace

GLQuadBatch::GLQuadBatch(lyr::GLHost* renderer) : m_renderer(lyr::hostOrDefault(renderer)) {}

GLQuadBatch::~GLQuadBatch() = default;

void GLQuadBatch::begin(lyr::SceneBase* scene)
{
    flush();
    m_scene = scene;
}

void GLQuadBatch::end()
{
    flush();
    m_scene = nullptr;
}

void GLQuadBatch::abandon()
{
    m_quads = 0;
    m_scene = nullptr;
}

bool GLQuadBatch::add(lyr::SceneBase* scene, lyr::ShaderFunction* function, lyr::Bindable* texture,
                      const lyr::AColor& color, const lyr::Rect2D& corners, const lyr::Rect2D& textureCorners)
{
    if (!scene || scene != m_scene || !function) {
        return false;
    }
    if (m_quads > 0 && (function != m_function || texture != m_texture || !(color == m_color))) {
        flush();
    }
    m_function = function;
    m_texture = texture;
    m_color = color;
    const size_t at = m_quads * kFloatsPerQuad;
    if (m_vertices.size() < at + kFloatsPerQuad) {
        m_vertices.resize(at + kFloatsPerQuad);
    }
    float* out = m_vertices.data() + at;
    for (int i = 0; i < 4; ++i) {
        *out++ = static_cast<float>(corners[i].x());
        *out++ = static_cast<float>(corners[i].y());
        *out++ = static_cast<float>(textureCorners[i].x());
        *out++ = static_cast<float>(textureCorners[i].y());
    }
    ++m_quads;
    return true;
}

void GLQuadBatch::ensureCapacity(size_t quads)
{
    ExtensionFunctions* f = m_renderer->openGLInfo()->extensionFunctions();
    if (!m_on_gpu) {
        f->glGenVertexArrays(1, &m_vertex_array);
        f->glBindVertexArray(m_vertex_array);
        f->glGenBuffers(1, &m_vertex_buffer);
        f->glGenBuffers(1, &m_index_buffer);
        f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
        f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                                 reinterpret_cast<const void*>(2 * sizeof(float)));
        f->glEnableVertexAttribArray(0);
        f->glEnableVertexAttribArray(1);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer);
        checkError(m_renderer, "set-up");
        m_on_gpu = true;
        m_capacity = 0;
    } else {
        f->glBindVertexArray(m_vertex_array);
    }
    if (quads <= m_capacity) {
        return;
    }
    size_t capacity = m_capacity ? m_capacity : 64;
    while (capacity < quads) {
        capacity *= 2;
    }
    // Each quad is the strip 0, 3, 1, 2 as two triangles: (0, 3, 1) and (1, 3, 2).
    std::vector<unsigned int> indices(capacity * kIndicesPerQuad);
    for (size_t q = 0; q < capacity; ++q) {
        const unsigned int base = static_cast<unsigned int>(q * 4);
        unsigned int* out = &indices[q * kIndicesPerQuad];
        out[0] = base + 0;
        out[1] = base + 3;
        out[2] = base + 1;
        out[3] = base + 1;
        out[4] = base + 3;
        out[5] = base + 2;
    }
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                    indices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kFloatsPerQuad * sizeof(float)), nullptr,
                    GL_STREAM_DRAW);
    checkError(m_renderer, "glBufferData");
    m_capacity = capacity;
}

void GLQuadBatch::flush()
{
    if (m_quads == 0) {
        return;
    }
    const size_t quads = m_quads;
    m_quads = 0;
    ExtensionFunctions* f = m_renderer->openGLInfo()->extensionFunctions();
    if (m_texture) {
        m_function->apply(m_scene, m_texture, &m_color);
    } else {
        m_function->apply(m_scene, &m_color);
    }
    ensureCapacity(quads);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    f->glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads * kFloatsPerQuad * sizeof(float)),
                       m_vertices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * kIndicesPerQuad), GL_UNSIGNED_INT, nullptr);
    checkError(m_renderer, "glDrawElements");
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindVertexArray(0);
    m_function->disable();
    ++m_draw_calls;
}

void GLQuadBatch::unload()
{
    m_quads = 0;
    if (!m_on_gpu) {
        return;
    }
    ExtensionFunctions* f = m_renderer->openGLInfo()->extensionFunctions();
    f->glDeleteBuffers(1, &m_vertex_buffer);
    f->glDeleteBuffers(1, &m_index_buffer);
    f->glDeleteVertexArrays(1, &m_vertex_array);
    m_vertex_buffer = m_index_buffer = m_vertex_array = 0;
    m_capacity = 0;
    m_on_gpu = false;
}

} // namespace lyr::os
