#pragma once

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/pointercallback.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "gl/glhost.h"
#include "gl/gpuobjects.h"
#include "os/sdl/clipboard.h"
#include "os/sdl/platformhost.h"
#include "os/threadimpl.h"
#include "render/settings.h"
#include "threads/mutex.h"

#include <atomic>
#include <functional>
#include <memory>

namespace lyr {

class FPSInterpolation;
class GLContext;
class MainLoop;
class MouseCursor;
class PrimitiveRenderer;
class SceneBase;
class SceneLayers;
class Window;
namespace db {
class Database;
}
namespace imageformats {
class Loader;
}
namespace resource {
class Error;
class Resource;
class Tree;
}
class Texture;
namespace input {
class Controls;
}
namespace log {
class Log;
}
namespace animations {
class Animations;
}
namespace pipeline {
class Pipeline;
class Step;
}

/// The engine's central object and service locator: window, OpenGL context, log, main loop, frame
/// pipeline, input controls, clipboard and settings; the OpenGL layer's host (driver information, GPU
/// object registries, frame-rate counter, primitive renderer) and the scene list; the named resource
/// trees, databases and image loaders; the SDL back-end's host. One instance per process, reached through ref().
class Renderer : public GLHost, public os::PlatformHost {
public:
    /// The process instance, created on first use (safe from any thread). Never null.
    static Renderer* ref();
    /// Deletes the process instance; registered with atexit by ref().
    static void destroyInstance();

    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer();

    /// Copies the settings and gives the window its creation size; creates nothing.
    virtual void init(const Settings& settings);
    /// Creates the window and context, runs the main loop until it stops and tears down the GPU
    /// state. Returns false when the window or context could not be set up.
    virtual bool run();
    /// Closes the window: the event dispatcher then posts Quit and stops the loop.
    virtual void quit();
    bool running() const override;
    /// The window and the context are valid.
    virtual bool hasValidContext() const;
    virtual void setWindowTitle(const lyr::String& title);
    virtual void makeFixedSize();
    virtual void makeResizeable();
    virtual void toggleFullscreen();
    lyr::Maybe<lyr::Point3D> cursorPosition() const override;
    virtual void setCursorPosition(const lyr::Point2D& p);
    virtual Settings* settings();
    virtual MouseCursor* cursor() const;
    /// Takes a reference to the cursor and releases the previous one.
    virtual void setCursor(MouseCursor* cursor);
    virtual MainLoop* mainLoop() const;
    virtual OpenGL* opengl() const;
    virtual FPSInterpolation* fpsInterpolation() const;
    /// The current frame rate of the frame-rate counter.
    virtual double fps() const;
    virtual pipeline::Pipeline* pipeline() const;
    input::Controls* controls() const override;
    /// Releases the GPU objects, destroys context and window and stops the loop (close signals).
    virtual void emergencyShutdown();
    /// Viewport and perspective projection for a client area of width x height.
    void reshape(int width, int height) override;
    virtual bool initRendererBeforeLoop();
    /// One pass of the main loop, without any set-up.
    virtual void runOnce();
    virtual void deinitRendererAfterLoop();
    virtual void initPipeline();
    virtual void cleanPipeline();
    /// Clears the colour and depth buffers and resets the model-view matrix.
    virtual void startRendering();
    /// Draws the active scenes in layer order under the rendering lock.
    virtual void renderScenes();
    /// Swaps the buffers.
    virtual void finishRendering();
    /// Fills the model-view and projection matrices (16 floats each, column-major) of the first scene's
    /// camera, which map window points on the OpenGL 3 path; false (matrices untouched) without one.
    bool cameraMatricesForMapping(float* model_view, float* projection) override;

    // The OpenGL layer's host.
    void logLine(int priority, const String& text, const char* file, int line) override;
    OpenGL* openGLInfo() override { return m_opengl; }
    bool drawsWithShaders() const override;
    bool hasCurrentContext() const override { return hasValidContext(); }
    Point3D translationOffset() const override { return m_global_translation_offset; }
    Size2I viewSize() const override { return Size2I(m_settings.width(), m_settings.height()); }
    GPUObjects* gpuObjects() override { return m_gpu_objects; }
    /// Sum of the scenes' node counts.
    unsigned int totalSceneObjects() const override;

    // The SDL back-end's host.
    os::WindowImpl* platformWindow() const override;
    void stopMainLoop() override;
    void pushDispatch(const std::function<void()>& function) override;

    // Scenes, drawn as layers from position 0 upward. Changes asked for while the scenes are drawn
    // are applied when the drawing ends.
    /// Binds the scene, takes a reference and appends it (once).
    void add(SceneBase* scene);
    /// As add, before `position`; null is ignored.
    void insert(SceneBase* scene, unsigned int position);
    /// Frees the scene's camera buffer, unbinds and releases it.
    void remove(SceneBase* scene);
    void clear();
    // The same four under the names scripts and older code use.
    void addScene(SceneBase* scene) { add(scene); }
    void insertScene(SceneBase* scene, unsigned int position) { insert(scene, position); }
    void removeScene(SceneBase* scene) { remove(scene); }
    void clearScenes() { clear(); }
    /// clear(), then add(scene).
    void setScene(SceneBase* scene);
    const lyr::Vector<SceneBase*>& scenes() const;
    /// Position of the scene, -1 when not listed.
    int layer(SceneBase* scene) const;
    /// Moves (or inserts) the scene to `layer` at once.
    void setLayer(SceneBase* scene, unsigned int layer);
    /// Exchanges the layers of two listed scenes by a one-shot pipeline step.
    void swapLayers(SceneBase* a, SceneBase* b);
    SceneLayers* sceneLayers() const { return m_scenes; }

    /// Replaces (and deletes) the frame-rate counter; used from the next frame.
    void setFPSInterpolation(FPSInterpolation* counter);
    PrimitiveRenderer* render() const { return m_primitive_renderer; }
    /// Replaces (and deletes) the primitive renderer.
    void setPrimitiveRenderer(PrimitiveRenderer* renderer);

    // GPU object registries and pools, shared by the scenes of this renderer.
    os::GLTexturedGeometry3D* texturedGeometry3DForPoints(unsigned int n) { return m_gpu_objects->texturedGeometry3DForPoints(n); }
    os::GLTexturedGeometry2D* texturedGeometry2DForPoints(unsigned int n) { return m_gpu_objects->texturedGeometry2DForPoints(n); }
    os::GLUntexturedGeometry3D* untexturedGeometry3DForPoints(unsigned int n) { return m_gpu_objects->untexturedGeometry3DForPoints(n); }
    os::GLUntexturedGeometry2D* untexturedGeometry2DForPoints(unsigned int n) { return m_gpu_objects->untexturedGeometry2DForPoints(n); }
    os::GLTexturedGeometry2D* takeTextured2D() const { return m_gpu_objects->takeTextured2D(); }
    os::GLTexturedGeometry3D* takeTextured3D() const { return m_gpu_objects->takeTextured3D(); }
    os::GLUntexturedGeometry2D* takeUntextured2D() const { return m_gpu_objects->takeUntextured2D(); }
    os::GLUntexturedGeometry3D* takeUntextured3D() const { return m_gpu_objects->takeUntextured3D(); }
    bool storeGeometry(os::GLTexturedGeometry2D* g) { return m_gpu_objects->storeGeometry(g); }
    bool storeGeometry(os::GLTexturedGeometry3D* g) { return m_gpu_objects->storeGeometry(g); }
    bool storeGeometry(os::GLUntexturedGeometry2D* g) { return m_gpu_objects->storeGeometry(g); }
    bool storeGeometry(os::GLUntexturedGeometry3D* g) { return m_gpu_objects->storeGeometry(g); }
    os::UBO* getNewCameraBufferObject() { return m_gpu_objects->getNewCameraBufferObject(); }
    void freeCameraBufferObject(os::UBO* buffer) { m_gpu_objects->freeCameraBufferObject(buffer); }
    void addFontGeometries(os::GLFontGeometries* g) { m_gpu_objects->addFontGeometries(g); }
    void removeFontGeometries(os::GLFontGeometries* g) { m_gpu_objects->removeFontGeometries(g); }
    ShaderFunction* defaultShaderFunctionForTextures3d() { return m_gpu_objects->defaultShaderFunctionForTextures3d(); }
    ShaderFunction* defaultShaderFunctionWithoutTextures3d() { return m_gpu_objects->defaultShaderFunctionWithoutTextures3d(); }
    ShaderFunction* defaultShaderFunctionForTextures2d() { return m_gpu_objects->defaultShaderFunctionForTextures2d(); }
    ShaderFunction* defaultShaderFunctionWithoutTextures2d() { return m_gpu_objects->defaultShaderFunctionWithoutTextures2d(); }
    FontShaderFunction* defaultFontShaderFunction() { return m_gpu_objects->defaultFontShaderFunction(); }
    FontShaderFunction* defaultFontLineShaderFunction() { return m_gpu_objects->defaultFontLineShaderFunction(); }

    // Resource trees by name; "" is the default tree. Safe from any thread: loading threads add
    // trees while the main thread looks them up.
    /// The tree registered under the name, or null.
    resource::Tree* tree(const lyr::String& name) const;
    /// A copy of the table.
    lyr::Hash<lyr::String, resource::Tree*> trees() const;
    lyr::Vector<lyr::String> treeNames() const;
    /// Holds a reference on the tree and binds it to this renderer; a tree already under the name is
    /// released. Null is ignored.
    void addTree(const lyr::String& name, resource::Tree* tree);
    /// Releases the tree under the name, if any.
    void removeTree(const lyr::String& name);
    /// Unregisters and unbinds the tree; the caller receives the renderer's reference. Null when absent.
    resource::Tree* takeTree(const lyr::String& name);
    /// The errors of loading the list file into the named tree (the caller owns them); one
    /// TreeNotFound error when no tree has the name.
    lyr::Vector<resource::Error*> loadResources(const lyr::String& file, const lyr::String& tree_name);
    /// loadResources, then the messages one per line; empty on success.
    lyr::Maybe<lyr::String> tryLoadResources(const lyr::String& file, const lyr::String& tree_name);
    /// The texture of that name in the named tree: its root folder first, then its subtrees in order;
    /// null when the tree or the texture is missing. Callers include "texture/texture.h".
    template <typename T = Texture>
    T* texture(const lyr::String& name, const lyr::String& tree_name) const
    {
        return dynamic_cast<T*>(textureResource(name, tree_name));
    }
    /// The same lookup, as a resource of class "lyr::Texture" (or derived).
    resource::Resource* textureResource(const lyr::String& name, const lyr::String& tree_name) const;

    // Databases by name; safe from any thread.
    /// The database registered under the name, or null.
    db::Database* database(const lyr::String& name);
    /// False (and no reference taken) when the name is taken; otherwise binds the database, holds a
    /// reference on it and registers it.
    bool addDatabase(const lyr::String& name, db::Database* database);
    /// Releases the database under the name, if any.
    void removeDatabase(const lyr::String& name);
    /// The names of the registered databases.
    lyr::Vector<lyr::String> databaseNames();

    // Image loaders by upper-case file extension; the renderer owns them. The default ones are
    // registered at construction and by reset.
    imageformats::Loader* textureLoader(const lyr::String& name) const;
    /// Takes ownership; a different loader under the name is deleted, the same one again changes
    /// nothing. A template so that the loader is deleted by code that links the image loaders.
    template <typename L>
    void setTextureLoader(const lyr::String& name, L* loader)
    {
        if (loader != nullptr && textureLoader(name) != loader) {
            storeTextureLoader(name, std::shared_ptr<imageformats::Loader>(loader));
        }
    }
    /// Registers the default loaders of a renderer (the image-format area's built-in ones). The loaders
    /// fill textures, so code that links the texture library installs it; it runs at construction and
    /// after every reset, and at once for the process renderer if that exists. Null removes it.
    static void setDefaultTextureLoaders(void (*install)(Renderer* renderer));

    /// The renderer's animations process (run by the step marked "lyr::animations::Animations::process"
    /// right after the scene drawing), or null when no animations library is linked.
    animations::Animations* animations() const { return m_animations; }
    /// How renderers make and free their animations process. The animations area installs it (it sits
    /// above the renderer); renderers use it at construction and after every reset, and the process
    /// renderer at once when it exists. The step is the process as a pipeline step.
    struct AnimationsProvider {
        animations::Animations* (*create)() = nullptr;
        void (*destroy)(animations::Animations*) = nullptr;
        pipeline::Step* (*step)(animations::Animations*) = nullptr;
    };
    static void setAnimationsProvider(const AnimationsProvider* provider);

    /// Back to the state after construction, keeping settings, clipboard, executable path,
    /// emergency callbacks and the global translation offset.
    void reset();

    Window* window() const { return m_window; }
    GLContext* context() const { return m_context; }
    log::Log* log() const override { return m_log; }
    Clipboard* clipboard() { return &m_clipboard; }

    /// (0, 0, 0) unless window and context are valid; otherwise the scene point of a client point.
    lyr::Point3D mapToViewport(const lyr::Point2D& p) override;
    void setGlobalTranslationOffset(const lyr::Point3D& p);
    const lyr::Point3D& globalTranslationOffset() const { return m_global_translation_offset; }
    /// The folder of the running executable, without a trailing separator.
    const lyr::String& executablePath() const { return m_executable_path; }
    /// Whether the calling thread is the rendering thread.
    bool isOwnThread() const;
    /// Runs the function with the calling thread standing in for the rendering thread: isOwnThread() and the
    /// sprite pools go with it until the function returns. Only for moments no frame can run meanwhile (no loop
    /// runs, and whoever drives frames waits for the caller).
    void runAsOwnThread(const std::function<void()>& function);

    /// Modal message boxes; they return at once when nothing may wait for a user.
    void error(const lyr::String& text, const lyr::String& caption);
    void warning(const lyr::String& text, const lyr::String& caption);
    void information(const lyr::String& text, const lyr::String& caption);

    void setShouldFreeTextureBuffersAfterUpload(bool value) { m_free_texture_buffers_after_upload = value; }
    bool shouldFreeTextureBuffersAfterUpload() const { return m_free_texture_buffers_after_upload; }

    void addEmergencyShutdownCallback(void (*callback)());
    /// Takes ownership of the callback.
    void addEmergencyShutdownCallback(lyr::util::PointerCallback<Renderer>* callback);

    /// Keeps the scenes from being drawn while held (taken for the whole of renderScenes).
    void lockRendering();
    void unlockRendering();

protected:
    // Holders that know the renderer only by a forward declaration find its record by address.
    RegisteredLiveness m_liveness{this};

    /// The OpenGL state every frame relies on.
    virtual bool initGLRendering();
    void freeCurrentState();
    void wire();
    /// The objects reset() makes anew.
    void makeOwnedObjects();
    /// Unloads the GPU objects of the pools, programs, camera buffers and font geometries.
    void unloadGPUObjects(bool emergency);

    Window* m_window = nullptr;
    GLContext* m_context = nullptr;
    log::Log* m_log = nullptr;
    MouseCursor* m_cursor = nullptr;
    OpenGL* m_opengl = nullptr;
    MainLoop* m_main_loop = nullptr;
    FPSInterpolation* m_fps_interpolation = nullptr;
    SceneLayers* m_scenes = nullptr;
    PrimitiveRenderer* m_primitive_renderer = nullptr;
    input::Controls* m_controls = nullptr;
    lyr::Hash<lyr::String, resource::Tree*> m_resource_trees;  // guarded by m_trees_lock
    mutable Mutex m_trees_lock;
    lyr::Hash<lyr::String, db::Database*> m_databases;  // guarded by m_database_lock
    Mutex m_database_lock;
    void storeTextureLoader(const lyr::String& name, std::shared_ptr<imageformats::Loader> loader);

    lyr::Hash<lyr::String, std::shared_ptr<imageformats::Loader>> m_texture_loaders;  // guarded by m_loaders_lock
    mutable Mutex m_loaders_lock;
    Clipboard m_clipboard;
    pipeline::Pipeline* m_pipeline = nullptr;
    animations::Animations* m_animations = nullptr;
    pipeline::Step* m_animations_step = nullptr;  // m_animations as a step, run by the marked step
    void makeAnimations();
    void freeAnimations();
    void runAnimations();
    bool m_system_steps_added = false;
    // Filled at construction from the platform layer: every renderer of the process has the same folder,
    // and reading it once up front keeps const readers on other threads race-free.
    lyr::String m_executable_path;
    Settings m_settings;
    std::atomic<lyr::os::ThreadId> m_thread_id{0};
    lyr::Vector<lyr::util::PointerCallback<Renderer>*> m_emergency_shutdown_callbacks;
    lyr::Point3D m_global_translation_offset;
    GPUObjects* m_gpu_objects = nullptr;
    bool m_free_texture_buffers_after_upload = false;
};

}  // namespace lyr

LYR_DB_TYPENAME("lyr::Renderer", false, lyr::Renderer);
