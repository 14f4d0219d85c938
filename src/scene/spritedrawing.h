#pragma once

#include "gl/geometries.h"
#include "gl/gpuobjects.h"
#include "gl/shaderfunction.h"
#include "core/color.h"
#include "core/geometry2d.h"

#include <type_traits>
#include <vector>

namespace lyr
{
class Texture;

/// The quad a sprite draws with on the shader path: taken from a renderer's pool, kept while it fits
/// and given back to the pool it came from. The pool is asked whether it still exists first: after a
/// renderer reset or destruction the quad is simply forgotten (the pool deleted it).
template <typename Textured, typename Untextured>
class PooledQuad
{
public:
    PooledQuad() = default;
    PooledQuad(const PooledQuad&) = delete;
    PooledQuad& operator=(const PooledQuad&) = delete;
    ~PooledQuad() { giveBack(); }

    bool held() const { return m_geometry != nullptr; }
    bool textured() const { return m_textured; }
    Textured* texturedQuad() const { return static_cast<Textured*>(m_geometry); }
    Untextured* untexturedQuad() const { return static_cast<Untextured*>(m_geometry); }

    void giveBack()
    {
        if (m_geometry && GPUObjects::isLive(m_objects, m_serial)) {
            if (m_textured) {
                m_objects->storeGeometry(texturedQuad());
            } else {
                m_objects->storeGeometry(untexturedQuad());
            }
        }
        m_geometry = nullptr;
        m_objects = nullptr;
    }

    /// Holds a quad of the kind from these objects' pool (nothing is loaded on the GPU). True when the
    /// quad is new to the sprite.
    bool take(GPUObjects* objects, bool textured)
    {
        if (m_geometry && (m_objects != objects || m_serial != objects->serial() || m_textured != textured)) {
            giveBack();
        }
        if (m_geometry) {
            return false;
        }
        m_objects = objects;
        m_serial = objects->serial();
        m_textured = textured;
        if (textured) {
            m_geometry = takeFrom<Textured>(objects);
        } else {
            m_geometry = takeFrom<Untextured>(objects);
        }
        return true;
    }

    /// Holds a quad of the kind from these objects' pool, loaded on the GPU. True when the quad is new to
    /// the sprite or was unloaded since: everything must be uploaded again.
    bool ensure(GPUObjects* objects, bool textured)
    {
        bool fresh = take(objects, textured);
        const bool onGPU = textured ? texturedQuad()->isOnGPU() : untexturedQuad()->isOnGPU();
        if (!onGPU) {
            if (textured) {
                texturedQuad()->loadToGPU();
            } else {
                untexturedQuad()->loadToGPU();
            }
            fresh = true;
        }
        return fresh;
    }

    /// Draws the sprite alone with this quad: taken and loaded when needed, refilled where the flags say
    /// (both flags are cleared), drawn with the function or, without one, the default of its kind.
    template <typename Corners>
    void draw(GPUObjects* objects, SceneNodeBase* node, ShaderFunction* function, Bindable* texture,
              const AColor& color, const Corners& corners, const Rect2D& textureCorners,
              bool& textureCoordinatesChanged, bool& verticesChanged)
    {
        constexpr bool space = std::is_same_v<Textured, os::GLTexturedGeometry3D>;
        if (ensure(objects, texture != nullptr)) {
            textureCoordinatesChanged = true;
            verticesChanged = true;
        }
        if (texture) {
            Textured* quad = texturedQuad();
            if (textureCoordinatesChanged) {
                quad->setTextureCoordinates(textureCorners);
            }
            if (verticesChanged) {
                quad->setVertices(corners);
            }
            if (!function) {
                function = space ? objects->defaultShaderFunctionForTextures3d()
                                 : objects->defaultShaderFunctionForTextures2d();
            }
            function->apply(node, texture, &color);
            quad->drawIndexedQuad();
        } else {
            Untextured* quad = untexturedQuad();
            if (verticesChanged) {
                quad->setVertices(corners);
            }
            if (!function) {
                function = space ? objects->defaultShaderFunctionWithoutTextures3d()
                                 : objects->defaultShaderFunctionWithoutTextures2d();
            }
            function->apply(node, &color);
            quad->drawIndexedQuad();
        }
        textureCoordinatesChanged = false;
        verticesChanged = false;
        function->disable();
    }

private:
    template <typename G>
    static G* takeFrom(GPUObjects* objects)
    {
        if constexpr (std::is_same_v<G, os::GLTexturedGeometry2D>) {
            return objects->takeTextured2D();
        } else if constexpr (std::is_same_v<G, os::GLUntexturedGeometry2D>) {
            return objects->takeUntextured2D();
        } else if constexpr (std::is_same_v<G, os::GLTexturedGeometry3D>) {
            return objects->takeTextured3D();
        } else {
            return objects->takeUntextured3D();
        }
    }

    void* m_geometry = nullptr;
    GPUObjects* m_objects = nullptr;
    unsigned long long m_serial = 0;
    bool m_textured = false;
};

/// Texture coordinates in texture pixels (image corners top-left, top-right, bottom-right, bottom-left)
/// divided by the texture's size and paired with the quad's corners (bottom-left first), flips applied.
/// False, and nothing written, for a texture without a size.
bool normalizeTextureRectangle(const Rect2D& pixels, unsigned int width, unsigned int height, bool flipX,
                               bool flipY, Rect2D& normalized);
/// The normalised corner that texture corner `index` (0 to 3) lands on under the flips.
int normalizedCornerOf(int index, bool flipX, bool flipY);

/// Draws one quad on the fixed-function path in the colour (r, g, b, 255 - a): with the texture bound
/// and corner i paired with normalised texture corner i, or with 2D texturing off without a texture.
/// The GL colour and the texturing state are as before afterwards.
void drawFixedFunctionQuad(const AColor& color, Texture* texture, const Rect2D& textureCorners,
                           const Point3D (&corners)[4]);

/// The fixed-function path's batch: quads of consecutive sprites of one scene walk that share a texture are
/// drawn between one glBegin and glEnd, each quad's colour set before its first corner when it differs from
/// the one before (the vertices carry the same colour as in a single draw); the texturing state and the GL
/// colour are set and restored once. Only a scene's walk opens it; its storage is reused, so a steady frame
/// allocates nothing.
class FixedFunctionQuadBatch
{
public:
    void begin() { flush(); m_open = true; }
    void end() { flush(); m_open = false; }
    void abandon() { m_count = 0; m_open = false; }
    bool open() const { return m_open; }
    /// Appends a quad, drawing the collected ones first when the texture differs; false when closed.
    bool add(const AColor& color, Texture* texture, const Rect2D& textureCorners, const Point3D (&corners)[4]);
    void flush();

private:
    bool m_open = false;
    Texture* m_texture = nullptr;
    size_t m_count = 0;
    std::vector<double> m_data;     // per corner: s, t, x, y, z
    std::vector<AColor> m_colors;   // per quad
};

} // namespace lyr
