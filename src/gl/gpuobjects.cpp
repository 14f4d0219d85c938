/*
 * Keeps the GL objects that the scenes of one renderer share and takes them down in two stages.
 * Point geometries, shaders and the quad batch are made at the first request and then reused,
 * while pooled quads go out through the take methods and come back through storeGeometry. The
 * unload methods release GL resources but keep the C++ objects, so pointers handed out earlier
 * stay valid; the destructor deletes the objects or drops the references to them. A process-wide
 * table of live instances lets the holder of a quad find out whether its pool still exists.
 */
#include "gl/gpuobjects.h"

#include "gl/builtinshaders.h"
#include "gl/fontgeometries.h"
#include "gl/glhost.h"
#include "gl/quadbatch.h"
#include "gl/shader.h"
#include "gl/shaderfunction.h"
#include "gl/spritegeometrystorages.h"
#include "gl/ubo.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace lyr
{

namespace
{

// Looks up the shared geometry for n points and makes it on a miss, so two requests for 4 points
// give the same object. The table owns its geometries until deleteAll, so callers must not delete
// the result. No lock is taken here: calls on the same table must not overlap.
template <typename T>
T* geometryForPoints(Hash<unsigned int, T*>& table, GLHost* renderer, unsigned int n)
{
    if (n == 0) {
        return nullptr;
    }
    if (T* geometry = table[n]) {
        return geometry;
    }
    T* geometry = new T(renderer, n);
    table.insert(n, geometry);
    return geometry;
}

// Entries stay in the table, so a geometry handed out earlier remains a valid object and the next
// request for its point count finds it again.
template <typename T>
void unloadAll(Hash<unsigned int, T*>& table)
{
    for (auto& entry : table) {
        entry.second->unload();
    }
}

template <typename T>
void deleteAll(Hash<unsigned int, T*>& table)
{
    for (auto& entry : table) {
        delete entry.second;
    }
    table.clear();
}

// Drops the reference taken with addRef in tryInitShaders; a shader or function that someone else
// still references lives on.
template <typename T>
void release(T*& object)
{
    RefCountable::delRefInstance(object);
    object = nullptr;
}

// Maps the address of each living GPUObjects to its serial. The address alone does not identify an
// object, because a new one may be allocated where a deleted one was.
struct LiveObjects
{
    std::mutex lock;
    std::unordered_map<const GPUObjects*, unsigned long long> serials;
    // Starts at 1 and is only incremented, so serial 0 matches no registered object.
    unsigned long long next = 1;
};

// The table is allocated once and never deleted, so a GPUObjects destroyed during static
// destruction at process exit can still remove its entry.
LiveObjects& liveObjects()
{
    static LiveObjects* const live = new LiveObjects();
    return *live;
}

unsigned long long registerLive(const GPUObjects* objects)
{
    LiveObjects& live = liveObjects();
    std::lock_guard<std::mutex> guard(live.lock);
    const unsigned long long serial = live.next++;
    live.serials[objects] = serial;
    return serial;
}

} // namespace

GPUObjects::GPUObjects(GLHost* renderer, unsigned int pool_size)
    : m_renderer(renderer), m_serial(registerLive(this)), m_sprite_geometry_storages(new os::GLSpriteGeometryStorages())
{
    m_sprite_geometry_storages->setRenderer(renderer, pool_size);
}

// Both address and serial must match. If an object with serial 1 is deleted and a new one with
// serial 2 lands on the same address, a query with serial 1 finds 2 and gets false. The pointer is
// only compared, not dereferenced, so a dangling one may be passed.
bool GPUObjects::isLive(const GPUObjects* objects, unsigned long long serial)
{
    if (!objects) {
        return false;
    }
    LiveObjects& live = liveObjects();
    std::lock_guard<std::mutex> guard(live.lock);
    auto it = live.serials.find(objects);
    return it != live.serials.end() && it->second == serial;
}

GPUObjects::~GPUObjects()
{
    {
        // The entry goes first, so isLive already answers false while the members are torn down.
        // The inner block releases the mutex before the deletes: std::mutex is not recursive, and
        // a destructor that asked isLive under it would deadlock.
        LiveObjects& live = liveObjects();
        std::lock_guard<std::mutex> guard(live.lock);
        live.serials.erase(this);
    }
    for (os::UBO* buffer : m_camera_buffers) {
        delete buffer;
    }
    m_camera_buffers.clear();
    release(m_textured3d_function);
    release(m_untextured3d_function);
    release(m_textured3d_program);
    release(m_untextured3d_program);
    release(m_textured2d_function);
    release(m_untextured2d_function);
    release(m_textured2d_program);
    release(m_untextured2d_program);
    release(m_font_function);
    release(m_font_program);
    release(m_font_line_program);
    release(m_font_line_function);
    for (os::GLFontGeometries* geometries : m_font_geometries) {
        geometries->delRef();
    }
    m_font_geometries.clear();
    deleteAll(m_textured3d_by_points);
    deleteAll(m_textured2d_by_points);
    deleteAll(m_untextured3d_by_points);
    deleteAll(m_untextured2d_by_points);
    delete m_sprite_geometry_storages;
    delete m_quad_batch;
}

os::GLTexturedGeometry3D* GPUObjects::texturedGeometry3DForPoints(unsigned int n)
{
    return geometryForPoints(m_textured3d_by_points, m_renderer, n);
}

os::GLTexturedGeometry2D* GPUObjects::texturedGeometry2DForPoints(unsigned int n)
{
    return geometryForPoints(m_textured2d_by_points, m_renderer, n);
}

os::GLUntexturedGeometry3D* GPUObjects::untexturedGeometry3DForPoints(unsigned int n)
{
    return geometryForPoints(m_untextured3d_by_points, m_renderer, n);
}

os::GLUntexturedGeometry2D* GPUObjects::untexturedGeometry2DForPoints(unsigned int n)
{
    return geometryForPoints(m_untextured2d_by_points, m_renderer, n);
}

// Const here covers only the pointer to the pools; the pool itself changes. The caller has the
// quad until it passes it to the storeGeometry overload of the same type.
os::GLTexturedGeometry2D* GPUObjects::takeTextured2D() const
{
    return m_sprite_geometry_storages->m_textured2d.take();
}

os::GLTexturedGeometry3D* GPUObjects::takeTextured3D() const
{
    return m_sprite_geometry_storages->m_textured3d.take();
}

os::GLUntexturedGeometry2D* GPUObjects::takeUntextured2D() const
{
    return m_sprite_geometry_storages->m_untextured2d.take();
}

os::GLUntexturedGeometry3D* GPUObjects::takeUntextured3D() const
{
    return m_sprite_geometry_storages->m_untextured3d.take();
}

bool GPUObjects::storeGeometry(os::GLTexturedGeometry2D* geometry)
{
    return m_sprite_geometry_storages->m_textured2d.store(geometry);
}

bool GPUObjects::storeGeometry(os::GLTexturedGeometry3D* geometry)
{
    return m_sprite_geometry_storages->m_textured3d.store(geometry);
}

bool GPUObjects::storeGeometry(os::GLUntexturedGeometry2D* geometry)
{
    return m_sprite_geometry_storages->m_untextured2d.store(geometry);
}

bool GPUObjects::storeGeometry(os::GLUntexturedGeometry3D* geometry)
{
    return m_sprite_geometry_storages->m_untextured3d.store(geometry);
}

os::UBO* GPUObjects::getNewCameraBufferObject()
{
    os::UBO* buffer = new os::UBO(m_renderer, 128);
    m_camera_buffers.push_back(buffer);
    return buffer;
}

// Only a pointer found in the list is deleted, which makes null or a buffer from another
// GPUObjects harmless. The entry is erased before the delete, so the destructor does not delete
// the buffer a second time.
void GPUObjects::freeCameraBufferObject(os::UBO* buffer)
{
    if (!buffer) {
        return;
    }
    auto it = std::find(m_camera_buffers.begin(), m_camera_buffers.end(), buffer);
    if (it == m_camera_buffers.end()) {
        return;
    }
    m_camera_buffers.erase(it);
    buffer->tryUnload();
    delete buffer;
}

// The duplicate test keeps one reference per listed entry, which removeFontGeometries or the
// destructor gives back with a single delRef.
void GPUObjects::addFontGeometries(os::GLFontGeometries* geometries)
{
    if (!geometries ||
        std::find(m_font_geometries.begin(), m_font_geometries.end(), geometries) != m_font_geometries.end()) {
        return;
    }
    geometries->addRef();
    m_font_geometries.push_back(geometries);
}

void GPUObjects::removeFontGeometries(os::GLFontGeometries* geometries)
{
    auto it = std::find(m_font_geometries.begin(), m_font_geometries.end(), geometries);
    if (!geometries || it == m_font_geometries.end()) {
        return;
    }
    m_font_geometries.erase(it);
    // Unloading comes before delRef, because that may drop the last reference and end the object's
    // life.
    geometries->unload();
    geometries->delRef();
}

// Builds the whole set under the lock, with m_textured3d_program as the sign that it is complete.
// Later calls return after one atomic load.
void GPUObjects::tryInitShaders()
{
    if (std::atomic_ref<Shader*>(m_textured3d_program).load()) {
        return;
    }
    ScopedLock guard(&m_shaders_lock);
    // A second thread may have waited at the lock while the first one built the set; without this
    // test it would build another and leak the first.
    if (m_textured3d_program) {
        return;
    }
    namespace bs = builtin_shaders;
    auto makeShader = [this](const char* vertex, const char* fragment) {
        Shader* shader = new Shader();
        shader->addRef();
        shader->setRenderer(m_renderer);
        shader->setVertexProgram(vertex);
        shader->setFragmentProgram(fragment);
        // The texture coordinate's location must not depend on the linker's choice.
        shader->setAttributeLocation(bs::TextureCoordinateAttribute, bs::TextureCoordinateLocation);
        return shader;
    };
    // Held in a local variable until the end: assigning the member now would let another thread
    // pass the unlocked test and return functions that are still null.
    Shader* textured3d = makeShader(bs::TexturedVertex3D, bs::TexturedFragment);
    m_untextured3d_program = makeShader(bs::UntexturedVertex3D, bs::PlainColorFragment);
    m_textured2d_program = makeShader(bs::TexturedVertex2D, bs::TexturedFragment);
    m_untextured2d_program = makeShader(bs::UntexturedVertex2D, bs::PlainColorFragment);
    m_font_program = makeShader(bs::FontVertex, bs::FontFragment);
    m_font_line_program = makeShader(bs::FontLineVertex, bs::PlainColorFragment);

    // A generic lambda, so that the result keeps its own type and the font functions can be
    // assigned without a cast. The addRef is the reference that the destructor releases.
    auto makeFunction = [](auto* function, Shader* shader) {
        function->setShader(shader);
        function->addRef();
        return function;
    };
    m_textured3d_function = makeFunction(new ShaderFunction(), textured3d);
    m_untextured3d_function = makeFunction(new ShaderFunction(), m_untextured3d_program);
    m_textured2d_function = makeFunction(new ShaderFunction(), m_textured2d_program);
    m_untextured2d_function = makeFunction(new ShaderFunction(), m_untextured2d_program);
    m_font_function = makeFunction(new FontShaderFunction(), m_font_program);
    m_font_line_function = makeFunction(new FontShaderFunction(), m_font_line_program);
    // Published last: the unlocked test above sees a complete set.
    std::atomic_ref<Shader*>(m_textured3d_program).store(textured3d);
}

// The pointers are borrowed: no reference is added for the caller.
Vector<Shader*> GPUObjects::defaultShaders() const
{
    return {m_textured3d_program, m_untextured3d_program, m_textured2d_program,
            m_untextured2d_program, m_font_program,         m_font_line_program};
}

// Null is refused first because the members are null too before tryInitShaders, and a null
// function would then match and be dereferenced. The program is compared as well, since setShader
// may have given the shared function another one.
bool GPUObjects::hasBuiltInProgram2d(const ShaderFunction* function) const
{
    if (!function) {
        return false;
    }
    return (function == m_textured2d_function && function->shader() == m_textured2d_program) ||
           (function == m_untextured2d_function && function->shader() == m_untextured2d_program);
}

// Building on demand means that callers need no separate set-up call. The returned function is
// borrowed; this object keeps its reference.
ShaderFunction* GPUObjects::defaultShaderFunctionForTextures3d()
{
    tryInitShaders();
    return m_textured3d_function;
}

ShaderFunction* GPUObjects::defaultShaderFunctionWithoutTextures3d()
{
    tryInitShaders();
    return m_untextured3d_function;
}

ShaderFunction* GPUObjects::defaultShaderFunctionForTextures2d()
{
    tryInitShaders();
    return m_textured2d_function;
}

ShaderFunction* GPUObjects::defaultShaderFunctionWithoutTextures2d()
{
    tryInitShaders();
    return m_untextured2d_function;
}

FontShaderFunction* GPUObjects::defaultFontShaderFunction()
{
    tryInitShaders();
    return m_font_function;
}

FontShaderFunction* GPUObjects::defaultFontLineShaderFunction()
{
    tryInitShaders();
    return m_font_line_function;
}

void GPUObjects::unloadPointGeometries()
{
    unloadAll(m_textured3d_by_points);
    unloadAll(m_textured2d_by_points);
    unloadAll(m_untextured3d_by_points);
    unloadAll(m_untextured2d_by_points);
}

// Null entries occur when no default shader was ever requested. The Shader objects themselves
// stay, so m_textured3d_program remains set and tryInitShaders does not build a second set in the
// next run.
void GPUObjects::destroyShaders()
{
    for (Shader* shader : defaultShaders()) {
        if (shader) {
            shader->tryDestroy();
        }
    }
}

void GPUObjects::unloadCameraBuffers()
{
    // The scenes keep pointing at their buffers, so the objects stay: the next write makes a new GL buffer.
    for (os::UBO* buffer : m_camera_buffers) {
        buffer->tryUnload();
    }
}

os::GLQuadBatch* GPUObjects::quadBatch()
{
    if (!m_quad_batch) {
        m_quad_batch = new os::GLQuadBatch(m_renderer, this);
    }
    return m_quad_batch;
}

// Tests the member instead of calling quadBatch(), which would create a batch just to unload it.
void GPUObjects::unloadQuadBatch()
{
    if (m_quad_batch) {
        m_quad_batch->unload();
    }
}

void GPUObjects::unloadAfterLoop()
{
    unloadPointGeometries();
    unloadQuadBatch();
    // The pooled quads' buffers and vertex arrays die with the context too: a quad that kept their
    // names would draw nothing (or another object's data) in the next run's context.
    unloadPooledQuads();
    destroyShaders();
    unloadCameraBuffers();
    for (os::GLFontGeometries* geometries : m_font_geometries) {
        geometries->unload();
    }
}

// The pools hold four different geometry types, so each gets a generic lambda. The quads stay in
// their pools and can be taken again.
void GPUObjects::unloadPooledQuads()
{
    m_sprite_geometry_storages->m_textured2d.forEach([](auto* g) { g->unload(); });
    m_sprite_geometry_storages->m_textured3d.forEach([](auto* g) { g->unload(); });
    m_sprite_geometry_storages->m_untextured2d.forEach([](auto* g) { g->unload(); });
    m_sprite_geometry_storages->m_untextured3d.forEach([](auto* g) { g->unload(); });
}

// Makes the same calls as unloadAfterLoop, except that the font geometry lists are unloaded before
// the camera buffers. A resource added to one of the two belongs in the other as well.
void GPUObjects::emergencyUnload()
{
    unloadPointGeometries();
    unloadQuadBatch();
    unloadPooledQuads();
    destroyShaders();
    for (os::GLFontGeometries* geometries : m_font_geometries) {
        geometries->unload();
    }
    unloadCameraBuffers();
}

} // namespace lyr
