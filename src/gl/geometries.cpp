/*
 * Keeps small point lists and quads in OpenGL buffers and draws them through a vertex array. The
 * template holds the shared machinery: loadToGPU creates the objects, the upload functions convert
 * the caller's doubles to floats and overwrite the buffers in place, and drawWith binds the vertex
 * array around a draw call. The concrete classes add typed entry points, largely stamped out by
 * macros. Their draw functions load the geometry on demand, whereas the setters do nothing until
 * it is on the GPU. All the GL work needs a current context in which the stored object names are
 * valid.
 */
#include "gl/geometries.h"

#include "gl/extensionfunctions.h"
#include "gl/glhost.h"
#include "gl/opengl.h"

#include <GL/glu.h>

#include <atomic>
#include <vector>

namespace lyr::os
{

namespace
{

// The quad's strip order, kept in an index buffer inside each vertex array.
const GLubyte kQuadStrip[4] = {0, 3, 1, 2};

// The flag lives inside the function, so it is initialised on first use, even when that happens
// during the static initialisation of another source file.
std::atomic<bool>& errorChecksFlag()
{
#ifdef NDEBUG
    static std::atomic<bool> on{false};
#else
    static std::atomic<bool> on{true};
#endif
    return on;
}

// Rectangles and points are handed to the uploads as plain runs of doubles through
// reinterpret_cast. An extra member or padding in these types would shift the coordinates, so the
// sizes are pinned here: four corners of two doubles are 64 bytes, four of three are 96.
static_assert(sizeof(Rect<Point2<double>>) == 64, "a 2D rectangle is eight doubles");
static_assert(sizeof(Rect<Point3<double>>) == 96, "a 3D rectangle is twelve doubles");
static_assert(sizeof(Point2<double>) == 16, "a point is two doubles");

} // namespace

void setGeometryErrorChecks(bool on)
{
    // Relaxed order is enough because the flag guards no other data; a thread may just see the
    // change a little later.
    errorChecksFlag().store(on, std::memory_order_relaxed);
}

bool geometryErrorChecks()
{
    return errorChecksFlag().load(std::memory_order_relaxed);
}

template <int D, bool T>
const char* GLGeometry<D, T>::className()
{
    if constexpr (T) {
        return D == 2 ? "lyr::os::GLTexturedGeometry2D" : "lyr::os::GLTexturedGeometry3D";
    } else {
        return D == 2 ? "lyr::os::GLUntexturedGeometry2D" : "lyr::os::GLUntexturedGeometry3D";
    }
}

// Creates no GL object yet. The function table is read through m_renderer, so m_renderer has to
// stay declared before m_extension_functions in the class: members are initialised in declaration
// order, not in the order of this list.
template <int D, bool T>
GLGeometry<D, T>::GLGeometry(lyr::GLHost* renderer, unsigned int point_count)
    : m_renderer(hostOrDefault(renderer)),
      m_point_count(point_count),
      m_extension_functions(m_renderer->openGLInfo()->extensionFunctions())
{
}

// Logs a pending GL error and carries on; callers get no result. An error stays recorded until
// glGetError fetches it, so one raised by an earlier unchecked call is reported under the name of
// the call given here.
template <int D, bool T>
void GLGeometry<D, T>::check(const char* operation, const char* call) const
{
    if (!geometryErrorChecks()) {
        return;
    }
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        m_renderer->logLine(GLHost::LogWarning,
                            String(className()) + "::" + operation + ": " + call + ": " +
                                reinterpret_cast<const char*>(gluErrorString(code)),
                            __FILE__, __LINE__);
    }
}

template <int D, bool T>
void GLGeometry<D, T>::loadToGPU()
{
    if (m_is_on_gpu) {
        return;
    }
    ExtensionFunctions* f = m_extension_functions;
    f->glGenVertexArrays(1, &m_vertex_array);
    // The vertex array must be bound before the steps below, because the attribute pointers, the
    // enabled attributes and the index buffer binding are recorded in whichever vertex array is
    // current.
    f->glBindVertexArray(m_vertex_array);

    // Attribute arrays and the index buffer are state of the vertex array: set once here.
    f->glGenBuffers(1, &m_vertex_buffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer);
    {
        // This fixes the buffer's size, as later uploads use glBufferSubData, which cannot enlarge
        // it. Four points in the plane take 4 * 2 floats, or 32 bytes.
        const std::vector<float> zeros(static_cast<size_t>(m_point_count) * D, 0.0f);
        f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size() * sizeof(float)), zeros.data(),
                        GL_DYNAMIC_DRAW);
    }
    // The pointer call stores the buffer bound to GL_ARRAY_BUFFER at this moment. Attribute 0
    // therefore keeps the vertex buffer when the texture buffer is bound next. A stride of 0 means
    // tightly packed values.
    f->glVertexAttribPointer(0, D, GL_FLOAT, GL_FALSE, 0, nullptr);
    check("loadToGPU", "glVertexAttribPointer");
    f->glEnableVertexAttribArray(0);
    check("loadToGPU", "glEnableVertexAttribArray(0)");
    if constexpr (T) {
        f->glGenBuffers(1, &m_texture_buffer);
        f->glBindBuffer(GL_ARRAY_BUFFER, m_texture_buffer);
        // Texture coordinates have two components per point in the 3D kinds too, so D plays no
        // part here.
        const std::vector<float> zeros(static_cast<size_t>(m_point_count) * 2, 0.0f);
        f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size() * sizeof(float)), zeros.data(),
                        GL_DYNAMIC_DRAW);
        f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        check("loadToGPU", "glVertexAttribPointer");
        f->glEnableVertexAttribArray(1);
        check("loadToGPU", "glEnableVertexAttribArray(1)");
    }
    f->glGenBuffers(1, &m_index_buffer);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index_buffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kQuadStrip, kQuadStrip, GL_STATIC_DRAW);
    check("loadToGPU", "glBufferData(GL_ELEMENT_ARRAY_BUFFER)");
    // The vertex array is released before the index buffer. Its element buffer binding is part of
    // its state, so binding 0 to GL_ELEMENT_ARRAY_BUFFER first would detach the indices and break
    // the indexed draws.
    f->glBindVertexArray(0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_is_on_gpu = true;
}

// Deletes the GL objects and leaves the old names in the members; m_is_on_gpu marks them as stale.
// The object can be loaded again, but its buffers then start zero-filled, so the vertices have to
// be uploaded anew.
template <int D, bool T>
void GLGeometry<D, T>::unload()
{
    if (!m_is_on_gpu) {
        return;
    }
    ExtensionFunctions* f = m_extension_functions;
    f->glDeleteBuffers(1, &m_vertex_buffer);
    if constexpr (T) {
        f->glDeleteBuffers(1, &m_texture_buffer);
    }
    f->glDeleteBuffers(1, &m_index_buffer);
    f->glDeleteVertexArrays(1, &m_vertex_array);
    m_is_on_gpu = false;
}

// The count is in doubles, neither points nor bytes, and must not exceed m_point_count * D, the
// room reserved by loadToGPU. A rectangle therefore needs a geometry of at least four points.
template <int D, bool T>
void GLGeometry<D, T>::uploadPositions(long count, const double* data) const
{
    uploadAsFloats(m_vertex_buffer, count, data, "setVertices", "glBindBuffer(GL_ARRAY_BUFFER, m_vertex_buffer)");
}

// Meant for textured kinds only: in the others loadToGPU never creates m_texture_buffer and it
// stays 0.
template <int D, bool T>
void GLGeometry<D, T>::uploadTextureCoordinates(long count, const double* data) const
{
    uploadAsFloats(m_texture_buffer, count, data, "setTextureCoordinates",
                   "glBindBuffer(GL_ARRAY_BUFFER, m_texture_buffer)");
}

template <int D, bool T>
void GLGeometry<D, T>::uploadAsFloats(unsigned int buffer, long count, const double* data, const char* operation,
                                      const char* buffer_text) const
{
    // Converted in pieces on the stack: a quad is one piece.
    float converted[64];
    for (long done = 0; done < count;) {
        // The last piece may be shorter. For example, 150 doubles go out as 64, 64 and 22 values
        // at byte offsets 0, 256 and 512; a count of 0 sends nothing.
        const long n = count - done < 64 ? count - done : 64;
        for (long i = 0; i < n; ++i) {
            converted[i] = static_cast<float>(data[done + i]);
        }
        // Offset and size are measured in floats of the GPU buffer, not in the doubles of the
        // source.
        uploadRange(buffer, done * static_cast<long>(sizeof(float)), n * static_cast<long>(sizeof(float)), converted,
                    operation, buffer_text);
        done += n;
    }
}

template <int D, bool T>
void GLGeometry<D, T>::uploadRange(unsigned int buffer, long offset, long size, const void* data, const char* operation,
                                   const char* buffer_text) const
{
    ExtensionFunctions* f = m_extension_functions;
    f->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    check(operation, buffer_text);
    // GL copies the data before this returns, which lets uploadAsFloats reuse its stack array for
    // the next piece. A range beyond the allocated store is a GL error and leaves the buffer
    // unchanged.
    f->glBufferSubData(GL_ARRAY_BUFFER, offset, size, data);
    check(operation, "glBufferSubData()");
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Binding the vertex array brings back the attributes and the index buffer in one step, so draw
// only has to issue the draw call. Every error is logged under the operation drawArrays, whichever
// function was called; call_text tells the draw calls apart.
template <int D, bool T>
template <typename Draw>
void GLGeometry<D, T>::drawWith(Draw draw, const char* call_text) const
{
    ExtensionFunctions* f = m_extension_functions;
    f->glBindVertexArray(m_vertex_array);
    check("drawArrays", "glBindVertexArray(m_vertex_array)");
    draw();
    check("drawArrays", call_text);
    // Unbinding keeps later attribute or index buffer changes elsewhere from being recorded in
    // this vertex array.
    f->glBindVertexArray(0);
}

template <int D, bool T>
void GLGeometry<D, T>::drawIndexedQuad() const
{
    if (!m_is_on_gpu) {
        return;
    }
    // With an index buffer bound, the null pointer is a byte offset of 0 into it. The indices
    // reach up to 3, so the geometry needs at least four points.
    drawWith([] { glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_BYTE, nullptr); },
             "glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_BYTE, 0)");
}

// Draws all m_point_count points in buffer order, however few the last upload replaced. It does
// not test m_is_on_gpu; callers go through ensureLoaded first.
template <int D, bool T>
void GLGeometry<D, T>::drawArraysCall(unsigned int mode) const
{
    const GLsizei count = static_cast<GLsizei>(m_point_count);
    drawWith([mode, count] { glDrawArrays(mode, 0, count); }, "glDrawArrays(mode, 0, m_point_count)");
}

// Takes four indices regardless of m_point_count, and mode applies to the order 0, 3, 1, 2. As a
// triangle strip this gives the triangles 0-3-1 and 3-1-2, which share the edge between corners 1
// and 3. Callers must have loaded the geometry.
template <int D, bool T>
void GLGeometry<D, T>::drawElementsCall(unsigned int mode) const
{
    drawWith([mode] { glDrawElements(mode, 4, GL_UNSIGNED_BYTE, nullptr); },
             "glDrawElements(mode, 4, GL_UNSIGNED_BYTE, 0)");
}

template <int D, bool T>
bool GLGeometry<D, T>::ensureLoaded()
{
    if (!m_is_on_gpu) {
        loadToGPU();
    }
    return m_is_on_gpu;
}

// The member functions are defined in this source file and the header declares these
// instantiations extern, so another combination of dimension and texturing would need its own line
// here and in the header.
template class GLGeometry<2, true>;
template class GLGeometry<3, true>;
template class GLGeometry<2, false>;
template class GLGeometry<3, false>;

// Shared bodies of the per-kind operations.
#define LYR_SET_VERTICES_RECT(Class, RectType, bytes) \
    void Class::setVertices(const RectType& rect) const \
    {                                                 \
        if (m_is_on_gpu) {                            \
            uploadPositions(bytes / 8, reinterpret_cast<const double*>(&rect));            \
        }                                             \
    }
// Reads m_point_count * components doubles, so the array must hold that many: 12 for four points
// in space. If the geometry is not loaded, the points are dropped rather than kept for later.
#define LYR_SET_VERTICES_ARRAY(Class, components)                                          \
    void Class::setVertices(const double* points) const                                    \
    {                                                                                      \
        if (m_is_on_gpu) {                                                                 \
            uploadPositions(static_cast<long>(m_point_count) * (components), points); \
        }                                                                                  \
    }
// Replaces only the first two points. In a geometry with more points the rest keep their earlier
// values and are still drawn.
#define LYR_SET_VERTICES_TWO_POINTS(Class)                                                  \
    void Class::setVertices(const Point2<double>& p1, const Point2<double>& p2) const      \
    {                                                                                      \
        if (m_is_on_gpu) {                                                                 \
            const double data[4] = {p1.x(), p1.y(), p2.x(), p2.y()};                        \
            uploadPositions(4, data);                                                     \
        }                                                                                  \
    }
// Both forms write (s, t) pairs. The array must hold two doubles per point, while the rectangle
// always supplies four pairs and so needs room for four points.
#define LYR_SET_TEXTURE_COORDINATES(Class)                                                       \
    void Class::setTextureCoordinates(const double* points) const                              \
    {                                                                                          \
        if (m_is_on_gpu) {                                                                     \
            uploadTextureCoordinates(static_cast<long>(m_point_count) * 2, points);          \
        }                                                                                      \
    }                                                                                          \
    void Class::setTextureCoordinates(const Rect<Point2<double>>& rect) const                  \
    {                                                                                          \
        if (m_is_on_gpu) {                                                                     \
            uploadTextureCoordinates(8, reinterpret_cast<const double*>(&rect));                                               \
        }                                                                                      \
    }
// Both functions draw m_point_count points. With a count of 2, drawLine draws exactly its line;
// with 4, GL_LINES would add a second line from the older points 2 and 3. For drawRectLines a
// count of 4 matches the corners, which the loop joins in memory order 0, 1, 2, 3 instead of the
// strip order of the index buffer.
#define LYR_DRAW_LINES(Class)                                                    \
    void Class::drawLine(const Point2<double>& p1, const Point2<double>& p2)    \
    {                                                                            \
        if (!ensureLoaded()) {                                                   \
            return;                                                              \
        }                                                                        \
        const double data[4] = {p1.x(), p1.y(), p2.x(), p2.y()};                  \
        uploadPositions(4, data);                                               \
        drawArraysCall(GL_LINES);                                                \
    }                                                                            \
    void Class::drawRectLines(const Rect<Point2<double>>& rect)                  \
    {                                                                            \
        if (!ensureLoaded()) {                                                   \
            return;                                                              \
        }                                                                        \
        uploadPositions(8, reinterpret_cast<const double*>(&rect));                                              \
        drawArraysCall(GL_LINE_LOOP);                                            \
    }

// The byte count has to match the static_assert on the rectangle type: 64 / 8 gives the 8 doubles
// to upload.
LYR_SET_VERTICES_RECT(GLTexturedGeometry2D, Rect<Point2<double>>, 64)
LYR_SET_VERTICES_ARRAY(GLTexturedGeometry2D, 2)
LYR_SET_VERTICES_TWO_POINTS(GLTexturedGeometry2D)
LYR_SET_TEXTURE_COORDINATES(GLTexturedGeometry2D)
LYR_DRAW_LINES(GLTexturedGeometry2D)

void GLTexturedGeometry2D::drawArrays(unsigned int mode, const double* points, const double* texture_coordinates)
{
    if (!ensureLoaded()) {
        return;
    }
    uploadPositions(static_cast<long>(m_point_count) * 2, points);
    // Without texture coordinates the buffer keeps what it held: zeros after loading, otherwise
    // the last upload.
    if (texture_coordinates) {
        uploadTextureCoordinates(static_cast<long>(m_point_count) * 2, texture_coordinates);
    }
    drawArraysCall(mode);
}

void GLTexturedGeometry2D::drawArrays(unsigned int mode, const Rect<Point2<double>>& rect,
                                      const Rect<Point2<double>>& texture_rect)
{
    if (!ensureLoaded()) {
        return;
    }
    uploadPositions(8, reinterpret_cast<const double*>(&rect));
    uploadTextureCoordinates(8, reinterpret_cast<const double*>(&texture_rect));
    // The rectangle path draws through the index buffer, so the corners can be uploaded in memory
    // order without being rearranged.
    drawElementsCall(mode);
}

LYR_SET_VERTICES_RECT(GLTexturedGeometry3D, Rect<Point3<double>>, 96)
LYR_SET_VERTICES_ARRAY(GLTexturedGeometry3D, 3)
LYR_SET_TEXTURE_COORDINATES(GLTexturedGeometry3D)

void GLTexturedGeometry3D::drawArrays(unsigned int mode, const double* points, const double* texture_coordinates)
{
    if (!ensureLoaded()) {
        return;
    }
    // Positions and texture coordinates differ in length here: four points read 12 doubles from
    // the first array and 8 from the second.
    uploadPositions(static_cast<long>(m_point_count) * 3, points);
    if (texture_coordinates) {
        uploadTextureCoordinates(static_cast<long>(m_point_count) * 2, texture_coordinates);
    }
    drawArraysCall(mode);
}

void GLTexturedGeometry3D::drawArrays(unsigned int mode, const Rect<Point3<double>>& rect,
                                      const Rect<Point2<double>>& texture_rect)
{
    if (!ensureLoaded()) {
        return;
    }
    // Four corners of three doubles make 12 values, while the texture rectangle stays
    // two-dimensional with 8.
    uploadPositions(12, reinterpret_cast<const double*>(&rect));
    uploadTextureCoordinates(8, reinterpret_cast<const double*>(&texture_rect));
    drawElementsCall(mode);
}

LYR_SET_VERTICES_RECT(GLUntexturedGeometry2D, Rect<Point2<double>>, 64)
LYR_SET_VERTICES_ARRAY(GLUntexturedGeometry2D, 2)
LYR_SET_VERTICES_TWO_POINTS(GLUntexturedGeometry2D)
LYR_DRAW_LINES(GLUntexturedGeometry2D)

void GLUntexturedGeometry2D::drawArrays(unsigned int mode, const double* points)
{
    if (!ensureLoaded()) {
        return;
    }
    // The array must hold two doubles for each of the m_point_count points; unlike the rectangle
    // overload, this one draws them in the order given.
    uploadPositions(static_cast<long>(m_point_count) * 2, points);
    drawArraysCall(mode);
}

void GLUntexturedGeometry2D::drawArrays(unsigned int mode, const Rect<Point2<double>>& rect)
{
    if (!ensureLoaded()) {
        return;
    }
    uploadPositions(8, reinterpret_cast<const double*>(&rect));
    drawElementsCall(mode);
}

LYR_SET_VERTICES_RECT(GLUntexturedGeometry3D, Rect<Point3<double>>, 96)
LYR_SET_VERTICES_ARRAY(GLUntexturedGeometry3D, 3)

void GLUntexturedGeometry3D::drawArrays(unsigned int mode, const Rect<Point3<double>>& rect)
{
    if (!ensureLoaded()) {
        return;
    }
    // The 12 doubles fill the first four points, which are the ones the index buffer refers to.
    uploadPositions(12, reinterpret_cast<const double*>(&rect));
    drawElementsCall(mode);
}

void GLUntexturedGeometry3D::drawArrays(unsigned int mode, const double* points)
{
    if (!ensureLoaded()) {
        return;
    }
    // Three doubles are read per point, and the same number of points is then drawn in array order
    // with the caller's mode.
    uploadPositions(static_cast<long>(m_point_count) * 3, points);
    drawArraysCall(mode);
}

} // namespace lyr::os
