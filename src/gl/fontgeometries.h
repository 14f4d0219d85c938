#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "core/vector.h"

#include <cstdint>

namespace lyr
{
class Bindable;
class FontShaderFunction;
class GLHost;
class SceneNodeBase;

namespace os
{
class ExtensionFunctions;

/// One glyph run of a label on the GPU: triangles of 2D positions and texture coordinates (doubles).
/// Buffers only grow; GL objects are released only by unload.
class GLFontGeometry
{
public:
    GLFontGeometry(lyr::GLHost* renderer, unsigned int point_count);

    void unload();
    /// Grows the buffers when needed (dropping the old GL objects) and sets the drawn point count.
    void resize(unsigned int point_count);
    void loadToGPU();
    void setVertices(const lyr::Vector<double>& points) const;
    void setTextureCoordinates(const lyr::Vector<double>& points) const;
    void draw();

    void setRenderer(lyr::GLHost* renderer) { m_renderer = renderer; }
    lyr::GLHost* renderer() const { return m_renderer; }
    void setBindable(lyr::Bindable* bindable) { m_bindable = bindable; }
    lyr::Bindable* bindable() const { return m_bindable; }
    void setColor(bool has_own_color, const lyr::AColor& color)
    {
        m_has_own_color = has_own_color;
        m_color = color;
    }
    bool hasOwnColor() const { return m_has_own_color; }
    const lyr::AColor& color() const { return m_color; }
    uint32_t bufferPointCount() const { return m_buffer_point_count; }
    uint32_t pointCount() const { return m_point_count; }
    bool isOnGPU() const { return m_is_on_gpu; }

private:
    void check(const char* label) const;
    /// The same for a step of an operation, the message naming both.
    void check(const char* operation, const char* call) const;
    /// Gives the bound array buffer that many bytes, all zero.
    void allocateZeroed(long bytes) const;
    void upload(unsigned int buffer, const lyr::Vector<double>& points, const char* operation,
                const char* buffer_text) const;

    lyr::GLHost* m_renderer;
    unsigned int m_vertex_array = 0;
    unsigned int m_vertex_buffer = 0;
    unsigned int m_texture_buffer = 0;
    bool m_has_own_color = false;
    lyr::AColor m_color;
    uint32_t m_buffer_point_count;
    uint32_t m_point_count;
    bool m_is_on_gpu = false;
    ExtensionFunctions* m_extension_functions;
    lyr::Bindable* m_bindable = nullptr;
};

/// The glyph runs of one label, kept for reuse across rebuilds.
class GLFontGeometries : public lyr::RefCountable
{
public:
    void startRebuilding() { m_used = 0; }
    void append(lyr::GLHost* renderer, lyr::Bindable* bindable, const lyr::Vector<double>& vertices,
                const lyr::Vector<double>& texture_coordinates, bool has_own_color, const lyr::AColor& color);
    /// Draws the runs in use with the font shader function around centre and angle.
    void draw(lyr::SceneNodeBase* label, const lyr::AColor& color, const lyr::Point2D& center, double angle,
              lyr::FontShaderFunction* shader_function);
    void unload();
    void setRenderer(lyr::GLHost* renderer);
    lyr::GLHost* renderer() const;
    lyr::Bindable* bindable() const;

    uint32_t used() const { return m_used; }
    const lyr::Vector<GLFontGeometry>& geometries() const { return m_geometries; }

private:
    lyr::Vector<GLFontGeometry> m_geometries;
    uint32_t m_used = 0;
};

} // namespace os
} // namespace lyr
