#pragma once

#include "core/color.h"
#include "core/geometry2d.h"

#include <vector>

namespace lyr
{
class Bindable;
class GLHost;
class SceneBase;
class ShaderFunction;

namespace os
{
class ExtensionFunctions;

/// Collects the quads of consecutive sprites of one scene that draw with the same shader function, texture
/// and colour, and draws them with one call: the same triangles, in the same order, as one indexed strip
/// per quad would give. A scene opens the batch around its walk (begin/end); a quad of another scene, or
/// one added while no scene walks, is refused and the sprite draws alone. Its buffers grow to the largest
/// batch and are then reused: a steady frame allocates nothing.
class GLQuadBatch
{
public:
    explicit GLQuadBatch(lyr::GLHost* renderer);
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
    /// quads first when the function, texture or colour differs. False, with nothing done, when the scene
    /// does not collect now.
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
    void ensureCapacity(size_t quads);

    lyr::GLHost* m_renderer;
    lyr::SceneBase* m_scene = nullptr;
    lyr::ShaderFunction* m_function = nullptr;
    lyr::Bindable* m_texture = nullptr;
    lyr::AColor m_color;
    size_t m_quads = 0;
    std::vector<float> m_vertices;  // per corner: x, y, s, t
    size_t m_capacity = 0;          // quads the GL buffers hold
    unsigned int m_vertex_array = 0;
    unsigned int m_vertex_buffer = 0;
    unsigned int m_index_buffer = 0;
    bool m_on_gpu = false;
    unsigned long m_draw_calls = 0;
};

} // namespace os
} // namespace lyr
