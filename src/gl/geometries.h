#pragma once

#include "core/geometry2d.h"

#include <type_traits>

namespace lyr
{
class GLHost;

namespace os
{
class ExtensionFunctions;

/// Whether geometries check glGetError after their GL calls (and log what they find). On by default in debug
/// builds (the tests), off in release builds; safe from any thread.
void setGeometryErrorChecks(bool on);
bool geometryErrorChecks();

/// Vertex array and buffers of a quad or a short point list for the shader path. Positions go to
/// attribute 0, texture coordinates (textured kinds) to attribute 1; the callers' doubles are sent as
/// floats. The vertex array holds the enabled attributes and the quad's index buffer. Buffers are created
/// zero-filled by loadToGPU and refilled in place; GL objects are released only by unload.
template <int Dimensions, bool Textured>
class GLGeometry
{
public:
    GLGeometry(lyr::GLHost* renderer, unsigned int point_count);

    void loadToGPU();
    void unload();
    bool isOnGPU() const { return m_is_on_gpu; }
    unsigned int pointCount() const { return m_point_count; }
    lyr::GLHost* renderer() const { return m_renderer; }
    unsigned int vertexArray() const { return m_vertex_array; }

    /// Draws the quad from the vertex array's 4-byte index strip; nothing when the geometry is not on the GPU.
    void drawIndexedQuad() const;

protected:
    using Position = std::conditional_t<Dimensions == 2, Point2<double>, Point3<double>>;

    static const char* className();
    void check(const char* operation, const char* call) const;
    void uploadRange(unsigned int buffer, long offset, long size, const void* data, const char* operation,
                     const char* buffer_text) const;
    /// Count doubles, sent as floats.
    void uploadPositions(long count, const double* data) const;
    void uploadTextureCoordinates(long count, const double* data) const;
    void uploadAsFloats(unsigned int buffer, long count, const double* data, const char* operation,
                        const char* buffer_text) const;
    /// Binds, enables, draws with draw(), disables.
    template <typename Draw>
    void drawWith(Draw draw, const char* call_text) const;
    void drawArraysCall(unsigned int mode) const;
    void drawElementsCall(unsigned int mode) const;
    bool ensureLoaded();

    lyr::GLHost* m_renderer;
    unsigned int m_vertex_array = 0;
    unsigned int m_vertex_buffer = 0;
    unsigned int m_texture_buffer = 0;
    unsigned int m_index_buffer = 0;
    unsigned int m_point_count;
    bool m_is_on_gpu = false;
    ExtensionFunctions* m_extension_functions;
};

/// Textured quad in the plane: positions (x, y), texture coordinates (s, t).
class GLTexturedGeometry2D : public GLGeometry<2, true>
{
public:
    using GLGeometry::GLGeometry;
    void setVertices(const Rect<Point2<double>>& rect) const;
    void setVertices(const double* points) const;
    void setVertices(const Point2<double>& p1, const Point2<double>& p2) const;
    void setTextureCoordinates(const double* points) const;
    void setTextureCoordinates(const Rect<Point2<double>>& rect) const;
    void drawArrays(unsigned int mode, const double* points, const double* texture_coordinates);
    void drawArrays(unsigned int mode, const Rect<Point2<double>>& rect, const Rect<Point2<double>>& texture_rect);
    void drawLine(const Point2<double>& p1, const Point2<double>& p2);
    void drawRectLines(const Rect<Point2<double>>& rect);
};

/// Textured quad in space: positions (x, y, z), texture coordinates (s, t).
class GLTexturedGeometry3D : public GLGeometry<3, true>
{
public:
    using GLGeometry::GLGeometry;
    void setVertices(const Rect<Point3<double>>& rect) const;
    void setVertices(const double* points) const;
    void setTextureCoordinates(const double* points) const;
    void setTextureCoordinates(const Rect<Point2<double>>& rect) const;
    void drawArrays(unsigned int mode, const double* points, const double* texture_coordinates);
    void drawArrays(unsigned int mode, const Rect<Point3<double>>& rect, const Rect<Point2<double>>& texture_rect);
};

/// Plain-colour quad or point list in the plane.
class GLUntexturedGeometry2D : public GLGeometry<2, false>
{
public:
    using GLGeometry::GLGeometry;
    void setVertices(const Rect<Point2<double>>& rect) const;
    void setVertices(const double* points) const;
    void setVertices(const Point2<double>& p1, const Point2<double>& p2) const;
    void drawArrays(unsigned int mode, const double* points);
    void drawArrays(unsigned int mode, const Rect<Point2<double>>& rect);
    void drawLine(const Point2<double>& p1, const Point2<double>& p2);
    void drawRectLines(const Rect<Point2<double>>& rect);
};

/// Plain-colour quad or point list in space.
class GLUntexturedGeometry3D : public GLGeometry<3, false>
{
public:
    using GLGeometry::GLGeometry;
    void setVertices(const Rect<Point3<double>>& rect) const;
    void setVertices(const double* points) const;
    void drawArrays(unsigned int mode, const Rect<Point3<double>>& rect);
    void drawArrays(unsigned int mode, const double* points);
};

extern template class GLGeometry<2, true>;
extern template class GLGeometry<3, true>;
extern template class GLGeometry<2, false>;
extern template class GLGeometry<3, false>;

} // namespace os
} // namespace lyr
