/*
 * Gathers quads into a CPU-side vertex array and sends each run to OpenGL as one indexed triangle
 * draw. Between begin() and end(), add() appends to the current run and calls flush() when
 * function, texture or a uniform colour changes. flush() has prepareBuffers() make room in the GL
 * buffers, copies the run behind earlier ones, and draws it with either the run's own function or
 * the batch's vertex-colour program. Function, texture and scene are kept as plain pointers
 * without a reference, so they must stay alive until the run is flushed. Drawing and unload() need
 * the renderer's context to be current.
 */
#include "gl/quadbatch.h"

#include "gl/builtinshaders.h"
#include "gl/extensionfunctions.h"
#include "gl/geometries.h"
#include "gl/glheaders.h"
#include "gl/glhost.h"
#include "gl/gpuobjects.h"
#include "gl/opengl.h"
#include "gl/shader.h"
#include "gl/shaderfunction.h"

#include <GL/glu.h>

namespace lyr::os
{

namespace
{

// Position, texture coordinate and four colour channels: 2 + 2 + 4 floats, which makes a quad 32
// floats or 128 bytes. The attribute offsets in prepareBuffers() and the write order in add() both
// depend on this layout.
constexpr size_t kFloatsPerCorner = 8;
constexpr size_t kFloatsPerQuad = 4 * kFloatsPerCorner;
constexpr size_t kIndicesPerQuad = 6;

void checkError(lyr::GLHost* renderer, const char* call)
{
    // With checks off glGetError is not called at all, so an error already recorded stays there
    // for whoever asks next.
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

GLQuadBatch::GLQuadBatch(lyr::GLHost* renderer, lyr::GPUObjects* objects)
    : m_renderer(lyr::hostOrDefault(renderer)), m_objects(objects)
{
}

GLQuadBatch::~GLQuadBatch()
{
    // Releases only the functions. The buffers and the vertex array are freed by unload(), which
    // has to run earlier, while the context is still there.
    for (lyr::ShaderFunction*& function : m_vertex_color_functions) {
        lyr::RefCountable::delRefInstance(function);
        function = nullptr;
    }
}

void GLQuadBatch::begin(lyr::SceneBase* scene)
{
    // The flush comes before the scene changes because flush() applies the shader function with
    // m_scene.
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
    // Function, texture and colour can keep their old values: with no quads pending, the next
    // add() overwrites them.
    m_quads = 0;
    m_scene = nullptr;
}

bool GLQuadBatch::add(lyr::SceneBase* scene, lyr::ShaderFunction* function, lyr::Bindable* texture,
                      const lyr::AColor& color, const lyr::Rect2D& corners, const lyr::Rect2D& textureCorners)
{
    // The null test matters between walks: m_scene is null then, and a null scene would otherwise
    // match it.
    if (!scene || scene != m_scene || !function) {
        return false;
    }
    // Asked again for each quad, since a function counts as built-in only while it holds its
    // original program; a change of answer starts a new run.
    const bool vertexColors = m_objects && m_objects->hasBuiltInProgram2d(function);
    // A red quad followed by a blue one stays in one run when colours travel with the vertices,
    // and becomes two draws when the colour is a uniform.
    if (m_quads > 0 && (function != m_function || texture != m_texture || vertexColors != m_vertex_colors ||
                        (!vertexColors && !(color == m_color)))) {
        flush();
    }
    if (m_quads == 0) {
        m_function = function;
        m_texture = texture;
        m_color = color;
        m_vertex_colors = vertexColors;
    }
    const size_t at = m_quads * kFloatsPerQuad;
    // Both arrays grow together and never shrink, so m_colors has one entry for every 32 floats of
    // m_vertices and checking one size is enough.
    if (m_vertices.size() < at + kFloatsPerQuad) {
        m_vertices.resize(at + kFloatsPerQuad);
        m_colors.resize(m_quads + 1);
    }
    m_colors[m_quads] = color;
    // The colour exactly as the uniform would take it.
    float rgba[4];
    lyr::ShaderFunction::colorToUniform(color, rgba);
    float* out = m_vertices.data() + at;
    for (int i = 0; i < 4; ++i) {
        *out++ = static_cast<float>(corners[i].x());
        *out++ = static_cast<float>(corners[i].y());
        *out++ = static_cast<float>(textureCorners[i].x());
        *out++ = static_cast<float>(textureCorners[i].y());
        for (float channel : rgba) {
            *out++ = channel;
        }
    }
    ++m_quads;
    return true;
}

void GLQuadBatch::prepareBuffers(size_t quads)
{
    ExtensionFunctions* f = m_renderer->openGLInfo()->extensionFunctions();
    if (!m_on_gpu) {
        f->glGenVertexArrays(1, &m_vertex_array);
        // The vertex array must be bound first: it records the attribute layout, the vertex buffer
        // behind each attribute and the index buffer binding, so later draws only bind the vertex
        // array.
        f->glBindVertexArray(m_vertex_array);
        f->glGenBuffers(1, &m_vertex_buffer);
        f->glGenBuffers(1, &m_index_buffer);
        f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
        const GLsizei stride = static_cast<GLsizei>(kFloatsPerCorner * sizeof(float));
        f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
        f->glVertexAttribPointer(builtin_shaders::VertexColorLocation, 4, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(4 * sizeof(float)));
        f->glEnableVertexAttribArray(0);
        f->glEnableVertexAttribArray(1);
        f->glEnableVertexAttribArray(builtin_shaders::VertexColorLocation);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer);
        checkError(m_renderer, "set-up");
        m_on_gpu = true;
        // Zero capacity makes the code below allocate storage, as flush() asks for at least one
        // quad.
        m_capacity = 0;
        m_write_at = 0;
    } else {
        f->glBindVertexArray(m_vertex_array);
    }
    // With capacity 64 and the write position at 50, 10 quads fit and go to 50. 20 quads do not,
    // so writing restarts at 0 in fresh storage, and 65 quads make the capacity 128.
    if (m_write_at + quads <= m_capacity) {
        return;
    }
    m_write_at = 0;
    // The array buffer binding is not part of the vertex array, so it is set again here. New
    // storage keeps the buffer's name, which keeps the recorded attributes valid.
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    if (quads <= m_capacity) {
        // Full: fresh storage, so that no draw still reading the old one waits for the write.
        f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capacity * kFloatsPerQuad * sizeof(float)),
                        nullptr, GL_STREAM_DRAW);
        checkError(m_renderer, "glBufferData");
        return;
    }
    size_t capacity = m_capacity ? m_capacity : 64;
    while (capacity < quads) {
        capacity *= 2;
    }
    // Each quad is the strip 0, 3, 1, 2 as two triangles: (0, 3, 1) and (1, 3, 2).
    std::vector<unsigned int> indices(capacity * kIndicesPerQuad);
    // Quad 2 has base 8 and gets 8, 11, 9 and 9, 11, 10; the second triangle starts 1, 3 rather
    // than 3, 1 to keep the winding of the first. The indices depend only on a quad's position in
    // the buffer, so they are rewritten only when the capacity grows.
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
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kFloatsPerQuad * sizeof(float)), nullptr,
                    GL_STREAM_DRAW);
    checkError(m_renderer, "glBufferData");
    m_capacity = capacity;
}

lyr::ShaderFunction* GLQuadBatch::vertexColorFunction(bool textured)
{
    // A reference to the array slot, so the assignment below also stores the function for later
    // calls.
    lyr::ShaderFunction*& function = m_vertex_color_functions[textured ? 1 : 0];
    if (!function) {
        namespace bs = builtin_shaders;
        auto* shader = new lyr::Shader();
        shader->setRenderer(m_renderer);
        shader->setVertexProgram(textured ? bs::VertexColorTexturedVertex2D : bs::VertexColorUntexturedVertex2D);
        shader->setFragmentProgram(textured ? bs::VertexColorTexturedFragment : bs::VertexColorPlainFragment);
        shader->setAttributeLocation(bs::TextureCoordinateAttribute, bs::TextureCoordinateLocation);
        function = new lyr::ShaderFunction();
        function->addRef();
        function->setShader(shader);  // the function holds the only reference
    }
    return function;
}

void GLQuadBatch::drawRange(size_t first, size_t quads)
{
    // With an index buffer bound the pointer is a byte offset: starting at quad 10 gives 10 * 6 *
    // 4 = 240.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * kIndicesPerQuad), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * kIndicesPerQuad * sizeof(unsigned int)));
    checkError(m_renderer, "glDrawElements");
    ++m_draw_calls;
}

void GLQuadBatch::drawByColor(size_t first, size_t quads)
{
    // Colours red, red, blue, red give three draws, of 2, 1 and 1 quads. start and end count
    // within the run, as m_colors does, while drawRange() wants positions in the vertex buffer,
    // hence first + start.
    for (size_t start = 0; start < quads;) {
        size_t end = start + 1;
        while (end < quads && m_colors[end] == m_colors[start]) {
            ++end;
        }
        if (m_texture) {
            m_function->apply(m_scene, m_texture, &m_colors[start]);
        } else {
            m_function->apply(m_scene, &m_colors[start]);
        }
        drawRange(first + start, end - start);
        m_function->disable();
        start = end;
    }
}

void GLQuadBatch::flush()
{
    if (m_quads == 0) {
        return;
    }
    const size_t quads = m_quads;
    // Reset before any GL work, so a call below that throws or comes back into flush() cannot
    // submit the same quads twice.
    m_quads = 0;
    ExtensionFunctions* f = m_renderer->openGLInfo()->extensionFunctions();
    prepareBuffers(quads);
    // Read after prepareBuffers(), which may have moved the write position back to 0.
    const size_t first = m_write_at;
    m_write_at += quads;
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    f->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kFloatsPerQuad * sizeof(float)),
                       static_cast<GLsizeiptr>(quads * kFloatsPerQuad * sizeof(float)), m_vertices.data());
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    lyr::ShaderFunction* function = m_vertex_colors ? vertexColorFunction(m_texture != nullptr) : m_function;
    // A null colour means there is no uniform to set, because each vertex already carries its own.
    if (m_texture) {
        function->apply(m_scene, m_texture, m_vertex_colors ? nullptr : &m_color);
    } else {
        function->apply(m_scene, m_vertex_colors ? nullptr : &m_color);
    }
    if (!m_vertex_colors) {
        drawRange(first, quads);
        // Asked only after apply(): a Shader compiles when first used, so before that it would not
        // be on the GPU even if its sources are good.
        function->disable();
    } else if (function->shader()->isOnGPU()) {
        drawRange(first, quads);
        function->disable();
    } else {
        // The batch's program did not build here: the run's own function, one colour at a time.
        function->disable();
        drawByColor(first, quads);
    }
    f->glBindVertexArray(0);
}

void GLQuadBatch::unload()
{
    m_quads = 0;
    // The function objects survive with their sources, so their programs can be built again at the
    // next draw.
    for (lyr::ShaderFunction* function : m_vertex_color_functions) {
        if (function && function->shader()) {
            function->shader()->tryDestroy();
        }
    }
    if (!m_on_gpu) {
        return;
    }
    ExtensionFunctions* f = m_renderer->openGLInfo()->extensionFunctions();
    f->glDeleteBuffers(1, &m_vertex_buffer);
    f->glDeleteBuffers(1, &m_index_buffer);
    f->glDeleteVertexArrays(1, &m_vertex_array);
    m_vertex_buffer = m_index_buffer = m_vertex_array = 0;
    m_capacity = 0;
    m_write_at = 0;
    m_on_gpu = false;
}

} // namespace lyr::os
