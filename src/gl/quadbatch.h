#pragma once

#include "core/color.h"
#include "core/geometry2d.h"

#include <vector>

namespace lyr
{
class Bindable;
class GLHost;
class GPUObjects;
class SceneBase;
class Shader;
class ShaderFunction;

namespace os
{
class ExtensionFunctions;

/// Collects the quads of consecutive sprites of one scene that draw with the same shader function and
/// texture, and draws them with one call: the same triangles, in the same order, as one indexed strip per
/// quad would give. With one of the two default 2D functions (still holding its built-in program) the colour
/// travels with the vertices and the batch draws with a program of its own that gives the same pixels, so
/// colours may differ inside a run; any other function takes the colour as its uniform and a new colour
/// starts a new run. A scene opens the batch around its walk (begin/end); a quad of another scene, or one
/// added while no scene walks, is refused and the sprite draws alone. Each run is written after the previous
/// one in the vertex buffer (new storage once it is full), never over data a draw before it still reads.
/// Its buffers grow to the largest batch and are then reused: a steady frame allocates nothing.
class GLQuadBatch
{
public:
    /// objects: whose default 2D functions may draw with colours per vertex (none when null).
    explicit GLQuadBatch(lyr::GLHost* renderer, lyr::GPUObjects* objects = nullptr);
    ~GLQuadBatch();
    GLQuadBatch(const GLQuadBatch&) = delete;
    GLQuadBatch& operator=(const GLQuadBatch&) = delete;

    /// Draws what another walk left, then collects for this scene.
    void begin(lyr::SceneBase* scene);
    /// Draws what was collected and stops collecting.
    void end();
    /// Forgets what was collected without drawing it and stops collecting (a walk that threw).
    void abandon();
    /// The scene whose walk collects, or null.
    lyr::SceneBase* scene() const { return m_scene; }

    /// Appends a quad (corners 0 to 3 with their texture corners; texture may be null). Draws the collected
    /// quads first when the function or texture differs, or the colour for a function that takes it as a
    /// uniform. False, with nothing done, when the scene does not collect now.
    bool add(lyr::SceneBase* scene, lyr::ShaderFunction* function, lyr::Bindable* texture, const lyr::AColor& color,
             const lyr::Rect2D& corners, const lyr::Rect2D& textureCorners);
    /// Draws the collected quads now.
    void flush();
    size_t pendingQuads() const { return m_quads; }
    /// Number of draw calls made so far (tests).
    unsigned long drawCalls() const { return m_draw_calls; }

    /// Releases the GL objects (the context goes); they are made again at the next draw.
    void unload();

private:
    // Binds the vertex array; grows the buffers to hold quads more after the write position, or starts
    // the vertex buffer's storage anew (and the write position at 0) when they do not fit.
    void prepareBuffers(size_t quads);
    // The batch's program for colours per vertex, made on first use.
    lyr::ShaderFunction* vertexColorFunction(bool textured);
    // Draws quads from the first, in runs of one colour through the run's function (a program that failed
    // to build).
    void drawByColor(size_t first, size_t quads);
    void drawRange(size_t first, size_t quads);

    lyr::GLHost* m_renderer;
    lyr::GPUObjects* m_objects;
    lyr::SceneBase* m_scene = nullptr;
    lyr::ShaderFunction* m_function = nullptr;
    lyr::Bindable* m_texture = nullptr;
    lyr::AColor m_color;
    bool m_vertex_colors = false;
    size_t m_quads = 0;
    std::vector<float> m_vertices;    // per corner: x, y, s, t, r, g, b, opacity
    std::vector<lyr::AColor> m_colors;  // per quad
    lyr::ShaderFunction* m_vertex_color_functions[2] = {nullptr, nullptr};  // untextured, textured; owned
    size_t m_capacity = 0;          // quads the GL buffers hold
    size_t m_write_at = 0;          // first quad of the vertex buffer no draw has read yet
    unsigned int m_vertex_array = 0;
    unsigned int m_vertex_buffer = 0;
    unsigned int m_index_buffer = 0;
    bool m_on_gpu = false;
    unsigned long m_draw_calls = 0;
};

} // namespace os
} // namespace lyr
