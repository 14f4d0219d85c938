#pragma once

#include "core/hash.h"
#include "core/vector.h"
#include "gl/geometries.h"
#include "threads/mutex.h"

namespace lyr
{
class GLHost;
class Shader;
class ShaderFunction;
class FontShaderFunction;

namespace os
{
class GLFontGeometries;
class GLQuadBatch;
class GLSpriteGeometryStorages;
class UBO;
}

/// The GPU objects a renderer shares among its scenes: one geometry per point count for each kind,
/// the sprites' quad pools, the camera buffers, the labels' font geometry lists and the six default
/// shader functions (built together at the first request).
class GPUObjects
{
public:
    /// Pools start with pool_size free quads of each kind.
    explicit GPUObjects(GLHost* renderer, unsigned int pool_size = 100);
    ~GPUObjects();
    GPUObjects(const GPUObjects&) = delete;
    GPUObjects& operator=(const GPUObjects&) = delete;

    GLHost* renderer() const { return m_renderer; }

    /// A number no other GPUObjects of the process has had.
    unsigned long long serial() const { return m_serial; }
    /// Whether the object with that address and serial still exists: holders of pooled quads ask
    /// before giving one back, since the renderer may have been reset or destroyed since.
    static bool isLive(const GPUObjects* objects, unsigned long long serial);

    /// The shared geometry for n points (made on first request); null for 0.
    os::GLTexturedGeometry3D* texturedGeometry3DForPoints(unsigned int n);
    os::GLTexturedGeometry2D* texturedGeometry2DForPoints(unsigned int n);
    os::GLUntexturedGeometry3D* untexturedGeometry3DForPoints(unsigned int n);
    os::GLUntexturedGeometry2D* untexturedGeometry2DForPoints(unsigned int n);

    /// A quad from the pool of its kind (last given back first; a new one when the pool is empty).
    os::GLTexturedGeometry2D* takeTextured2D() const;
    os::GLTexturedGeometry3D* takeTextured3D() const;
    os::GLUntexturedGeometry2D* takeUntextured2D() const;
    os::GLUntexturedGeometry3D* takeUntextured3D() const;
    /// Gives a quad back; a second give-back of the same quad is refused and logged.
    bool storeGeometry(os::GLTexturedGeometry2D* geometry);
    bool storeGeometry(os::GLTexturedGeometry3D* geometry);
    bool storeGeometry(os::GLUntexturedGeometry2D* geometry);
    bool storeGeometry(os::GLUntexturedGeometry3D* geometry);
    os::GLSpriteGeometryStorages* spriteGeometryStorages() const { return m_sprite_geometry_storages; }
    /// The batch that scenes draw consecutive default-drawn sprites with (made on first request).
    os::GLQuadBatch* quadBatch();

    /// A new 128-byte camera buffer owned by this object.
    os::UBO* getNewCameraBufferObject();
    /// Unloads and deletes a buffer made here; others are ignored.
    void freeCameraBufferObject(os::UBO* buffer);
    const Vector<os::UBO*>& cameraBuffers() const { return m_camera_buffers; }

    /// Holds a reference on the list until it is removed; null or a listed one is ignored.
    void addFontGeometries(os::GLFontGeometries* geometries);
    void removeFontGeometries(os::GLFontGeometries* geometries);
    const Vector<os::GLFontGeometries*>& fontGeometries() const { return m_font_geometries; }

    ShaderFunction* defaultShaderFunctionForTextures3d();
    ShaderFunction* defaultShaderFunctionWithoutTextures3d();
    ShaderFunction* defaultShaderFunctionForTextures2d();
    ShaderFunction* defaultShaderFunctionWithoutTextures2d();
    FontShaderFunction* defaultFontShaderFunction();
    FontShaderFunction* defaultFontLineShaderFunction();
    /// Builds the six default shaders once (programs compile at their first use).
    void tryInitShaders();
    /// The six default programs in build order; null before tryInitShaders.
    Vector<Shader*> defaultShaders() const;
    /// Whether the function is the default 2D function for textures or without textures and still holds
    /// the program built for it (the quad batch then draws its quads with colours per vertex).
    bool hasBuiltInProgram2d(const ShaderFunction* function) const;

    /// End of a run (the context goes): unload the point-count geometries and the pooled quads, destroy
    /// the programs, unload the camera buffers (scenes keep theirs) and the font geometry lists.
    void unloadAfterLoop();
    /// Emergency: the same, pooled quads first.
    void emergencyUnload();

private:
    void unloadPointGeometries();
    void unloadPooledQuads();
    void destroyShaders();
    void unloadCameraBuffers();
    void unloadQuadBatch();

    GLHost* m_renderer;
    unsigned long long m_serial;
    Hash<unsigned int, os::GLTexturedGeometry3D*> m_textured3d_by_points;
    Hash<unsigned int, os::GLTexturedGeometry2D*> m_textured2d_by_points;
    Hash<unsigned int, os::GLUntexturedGeometry3D*> m_untextured3d_by_points;
    Hash<unsigned int, os::GLUntexturedGeometry2D*> m_untextured2d_by_points;
    Shader* m_textured3d_program = nullptr;
    ShaderFunction* m_textured3d_function = nullptr;
    Shader* m_untextured3d_program = nullptr;
    ShaderFunction* m_untextured3d_function = nullptr;
    Shader* m_textured2d_program = nullptr;
    ShaderFunction* m_textured2d_function = nullptr;
    Shader* m_untextured2d_program = nullptr;
    ShaderFunction* m_untextured2d_function = nullptr;
    Shader* m_font_program = nullptr;
    FontShaderFunction* m_font_function = nullptr;
    Shader* m_font_line_program = nullptr;
    FontShaderFunction* m_font_line_function = nullptr;
    os::GLSpriteGeometryStorages* m_sprite_geometry_storages;
    os::GLQuadBatch* m_quad_batch = nullptr;
    Vector<os::GLFontGeometries*> m_font_geometries;
    Vector<os::UBO*> m_camera_buffers;
    Mutex m_shaders_lock;
};

} // namespace lyr
