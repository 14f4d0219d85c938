/*
 * Owns the objects one engine instance needs (window, context, log, controls, pipeline, main loop,
 * scenes) and carries them through a run. ref() builds the process-wide renderer on first use and
 * hooks it into the lower layers; destroyInstance undoes this at exit. init stores the settings,
 * run creates window and context, loops, and tears the GL state down again, and each pass of the
 * main loop runs the pipeline that initPipeline filled. The orders of creation and teardown
 * matter, as the objects point at one another. Resource trees, databases and texture loaders sit
 * in tables with a lock each.
 */
#include "render/renderer.h"

#include "db/dbdatabase.h"
#include "db/enginehooks.h"
#include "gl/camera.h"
#include "gl/extensionfunctions.h"
#include "gl/fpsinterpolation.h"
#include "gl/opengl.h"
#include "gl/primitiverenderer.h"
#include "gl/scenebase.h"
#include "gl/scenelayers.h"
#include "input/controls.h"
#include "input/handlers.h"
#include "log/log.h"
#include "log/scope.h"
#include "os/executablepath.h"
#include "os/sdl/messagebox.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/glcontext.h"
#include "render/mainloop.h"
#include "render/mousecursor.h"
#include "render/window.h"
#include "resource/errors.h"
#include "resource/services.h"
#include "resource/tree.h"
#include "threads/mutex.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace lyr {

namespace {

// Written only under instanceLock, but read by ref() without it. The release store comes after the
// constructor, so a reader sees either null or a finished renderer.
std::atomic<Renderer*> g_instance{nullptr};
// Set once the process instance was deleted at exit: late users get the GL layer's quiet host
// instead of a new renderer.
std::atomic<bool> instance_destroyed{false};
// Set on the thread that builds the process instance: the OpenGL layer asking for its default host
// meanwhile gets the quiet host instead of a second renderer.
thread_local bool constructing_instance = false;

Mutex& instanceLock()
{
    static Mutex* const lock = new Mutex();  // outlives every static destructor
    return *lock;
}

log::Log* rendererLog()
{
    return Renderer::ref()->log();
}

GLHost* rendererHost()
{
    if (instance_destroyed.load() || constructing_instance) {
        return nullptr;
    }
    return Renderer::ref();
}

resource::Tree* rendererTree(Renderer* renderer, const lyr::String& name)
{
    return (renderer != nullptr ? renderer : Renderer::ref())->tree(name);
}

lyr::String rendererExecutableFolder(Renderer* renderer)
{
    return (renderer != nullptr ? renderer : Renderer::ref())->executablePath();
}

// The lower layers reach the renderer through hooks: the log through Log::ref(), the OpenGL layer
// through GLHost::instance() and a temporary context, the resource layer through its renderer hooks.
void installServices()
{
    log::Log::setProcessLogSource(rendererLog);
    GLHost::setInstanceProvider(rendererHost);
    resource::RendererHooks hooks;
    hooks.defaultRenderer = &Renderer::ref;
    hooks.executableFolder = rendererExecutableFolder;
    hooks.tree = rendererTree;
    resource::setRendererHooks(hooks);
    db::RendererHooks db_hooks;
    db_hooks.defaultRenderer = &Renderer::ref;
    db_hooks.executableFolder = rendererExecutableFolder;
    db_hooks.addScene = [](Renderer* renderer, db::Object* object) {
        Renderer* r = renderer != nullptr ? renderer : Renderer::ref();
        // Database scenes are scene-graph scenes: objects that are also scenes.
        if (auto* scene = dynamic_cast<SceneBase*>(object)) {
            r->add(scene);
        } else if (object != nullptr) {
            r->logLine(GLHost::LogWarning, "A database object that is not a scene cannot be added to the renderer",
                       __FILE__, __LINE__);
        }
    };
    db_hooks.clearScenes = [](Renderer* renderer) { (renderer != nullptr ? renderer : Renderer::ref())->clear(); };
    db::setRendererHooks(db_hooks);
    // Driver texts asked for before any window exists come from a hidden window with its own context.
    OpenGL::setTemporaryContextMaker([](GLHost* host) -> std::function<void()> {
        // The window must exist before the context can be made for it, and is destroyed after it,
        // both on failure and in the returned function. An empty function reports failure. On
        // success the returned function owns both objects, so it must be called exactly once: not
        // calling it leaks them, and a second call would use deleted pointers.
        auto* window = new Window();
        window->setRenderer(dynamic_cast<Renderer*>(host));
        auto* context = new GLContext();
        if (!window->create() || !context->createFor(window)) {
            delete context;
            window->destroy();
            delete window;
            return {};
        }
        return [window, context] {
            context->destroy();
            delete context;
            window->destroy();
            delete window;
        };
    });
}

// Its initialiser runs installServices while the program starts, so the log and OpenGL layers can
// find a renderer without anyone having called ref() before.
const bool services_installed = (installServices(), true);

// At exit: the log, the OpenGL layer and the lower layers' hooks stop pointing at the process
// renderer, so that nothing run while it is deleted builds a new one.
void uninstallServices()
{
    log::Log::setProcessLogSource(nullptr);
    GLHost::setInstanceProvider(nullptr);
    resource::setRendererHooks(resource::RendererHooks());
    db::setRendererHooks(db::RendererHooks());
    OpenGL::setTemporaryContextMaker(nullptr);
}

std::atomic<void (*)(Renderer*)> g_default_texture_loaders{nullptr};
std::atomic<const Renderer::AnimationsProvider*> g_animations_provider{nullptr};
const char* const animationsMark = "lyr::animations::Animations::process";

// Inside ref() this runs from the constructor, with instanceLock held and g_instance still null,
// so an installer must use the renderer it is given and not ask for Renderer::ref().
void registerDefaultTextureLoaders(Renderer* renderer)
{
    if (void (*install)(Renderer*) = g_default_texture_loaders.load()) {
        install(renderer);
    }
}

// Empties a registry under its lock, then drops its references outside the lock. One that others still hold
// stops pointing at the owner, which may be going away; the last release still sees it.
template <typename T>
void releaseAll(Mutex* lock, lyr::Hash<lyr::String, T*>& table, Renderer* owner)
{
    lyr::Hash<lyr::String, T*> taken;
    {
        ScopedLock locked(lock);
        taken = std::move(table);
        table.clear();
    }
    for (auto& entry : taken) {
        T* object = entry.second;
        // The table itself held one reference, so a count above 1 means another holder. With a
        // count of 2 the object loses its renderer and lives on with 1; with a count of 1 it keeps
        // the pointer while delRef lets it go. An object since given to another renderer is left
        // as it is.
        if (object->refsCount() > 1 && object->renderer() == owner) {
            object->setRenderer(nullptr);
        }
        object->delRef();
    }
}

/// A cursor someone else still holds forgets its renderer (and takes its handlers out of the controls) when that
/// renderer lets it go.
void releaseCursor(MouseCursor* cursor, Renderer* owner)
{
    if (cursor == nullptr) {
        return;
    }
    if (cursor->renderer() == owner) {
        cursor->setRenderer(nullptr);
    }
    cursor->delRef();
}

// The SS_User source matters for cleanPipeline: initPipeline looks for these steps by mark and
// puts them back after a clear, while steps with SS_System are inserted once per pipeline and are
// expected to stay.
template <typename M>
pipeline::Step* userProcess(Renderer* renderer, M method, const char* mark)
{
    auto* step = new pipeline::Process(pipeline::makeMethodCall(renderer, method));
    step->mark(mark);
    step->setSource(pipeline::SS_User);
    return step;
}

template <typename M>
pipeline::Step* fpsProcess(Renderer* renderer, M method, const char* mark)
{
    // The counter is asked of the renderer at each run: a replaced counter is used from the next frame.
    auto* step = new pipeline::Process(pipeline::makeComposedMethodCall(renderer, &Renderer::fpsInterpolation, method));
    step->mark(mark);
    step->setSource(pipeline::SS_System);
    return step;
}

template <typename M>
pipeline::Step* systemProcess(Renderer* renderer, M method, const char* mark)
{
    auto* step = new pipeline::Process(pipeline::makeMethodCall(renderer, method));
    step->mark(mark);
    step->setSource(pipeline::SS_System);
    return step;
}

}  // namespace

Renderer* Renderer::ref()
{
    // Once the instance exists a call costs one atomic load. Otherwise the pointer is read again
    // under the lock, since another thread may have built the renderer while this one waited; the
    // mutex gives the ordering, so a relaxed load is enough there.
    Renderer* r = g_instance.load(std::memory_order_acquire);
    if (r != nullptr) {
        return r;
    }
    ScopedLock lock(&instanceLock());
    r = g_instance.load(std::memory_order_relaxed);
    if (r == nullptr) {
        (void)services_installed;
        // Repeated because a static initialiser of another source file may get here before
        // services_installed is set, and because destroyInstance takes the hooks out.
        installServices();
        instance_destroyed.store(false);
        constructing_instance = true;
        try {
            r = new Renderer();
        } catch (...) {
            constructing_instance = false;
            throw;
        }
        constructing_instance = false;
        g_instance.store(r, std::memory_order_release);
        // Registered after the constructor has finished: exit handlers and static destructors run
        // in reverse order, so statics first built during construction are still there when the
        // renderer is deleted.
        std::atexit(destroyInstance);
    }
    return r;
}

// The flag is raised and the hooks are removed before the delete, so a log or GL lookup made by
// the destructor gets no renderer instead of building one. exchange empties g_instance before the
// destructor starts. The lock is held throughout, so code run by the destructor must not call
// ref().
void Renderer::destroyInstance()
{
    ScopedLock lock(&instanceLock());
    instance_destroyed.store(true);
    uninstallServices();
    delete g_instance.exchange(nullptr, std::memory_order_acq_rel);
}

// A one-shot user step: exchanges two layers at the next frame.
namespace util {

class SwapLayersTask : public pipeline::AbstractTask {
public:
    explicit SwapLayersTask(std::function<void()> swap) : m_swap(std::move(swap)) { setSource(pipeline::SS_User); }
    void _process() override { m_swap(); }

private:
    std::function<void()> m_swap;
};

}  // namespace util

Renderer::Renderer()
    : m_executable_path(os::executable_folder()), m_thread_id(os::current_thread_id())
{
    m_scenes = new SceneLayers(this);
    // The lambda reads m_pipeline when it is called, not now, so it stays right after reset() has
    // put a new pipeline in place. m_scenes itself is made once and survives reset().
    m_scenes->setFrameScheduler([this](std::function<void()> swap) {
        m_pipeline->insertStep(pipeline::PIT_End, new util::SwapLayersTask(std::move(swap)));
    });
    makeOwnedObjects();
    wire();
}

void Renderer::makeOwnedObjects()
{
    m_window = new Window();
    m_context = new GLContext();
    m_log = new log::Log();
    m_cursor = new MouseCursor();
    m_cursor->addRef();
    m_opengl = new OpenGL();
    m_main_loop = new MainLoop();
    m_fps_interpolation = new FPSInterpolation();
    m_primitive_renderer = new PrimitiveRenderer();
    m_controls = new input::Controls();
    m_pipeline = new pipeline::Pipeline();
    // The new pipeline has no steps yet; a flag left true by the previous one would make
    // initPipeline skip the system steps, and a frame would neither clear nor swap.
    m_system_steps_added = false;
    makeAnimations();
    m_gpu_objects = new GPUObjects(this);
    m_free_texture_buffers_after_upload = false;
}

void Renderer::wire()
{
    m_window->setRenderer(this);
    m_cursor->setRenderer(this);
    m_opengl->setRenderer(this);
    m_main_loop->setRenderer(this);
    registerDefaultTextureLoaders(this);
    addTree("", new resource::Tree(this));
    // The handler keeps a plain pointer to the main loop. freeCurrentState deletes the controls
    // before the loop, so the handler goes before its target.
    m_controls->add(input::HandlerTypeAndConditions(input::ET_Quit),
                    input::makeVoidMethodHandler(m_main_loop, &MainLoop::stop));
    m_thread_id = os::current_thread_id();
    initPipeline();
}

Renderer::~Renderer()
{
    // freeCurrentState still walks m_scenes, so the list is deleted after it. The callbacks are
    // owned here too and, like the scene layers object, survive reset().
    freeCurrentState();
    delete m_scenes;
    m_scenes = nullptr;
    for (auto* callback : m_emergency_shutdown_callbacks) {
        delete callback;
    }
}

void Renderer::freeCurrentState()
{
    // Cancelling the animations gives the nodes their saved states back while they still exist.
    freeAnimations();
    // The scenes leave first, while the camera buffers they give back still exist.
    for (SceneBase* scene : m_scenes->scenes()) {
        if (scene != nullptr) {
            scene->clear();
        }
    }
    m_scenes->clearNow();
    delete m_primitive_renderer;
    m_primitive_renderer = nullptr;
    // Has to come before the controls are deleted: letting the cursor go removes its mouse
    // handlers from them.
    releaseCursor(std::exchange(m_cursor, nullptr), this);
    releaseAll(&m_trees_lock, m_resource_trees, this);
    releaseAll(&m_database_lock, m_databases, this);
    delete m_pipeline;
    m_pipeline = nullptr;
    delete m_controls;
    m_controls = nullptr;
    // Nothing may read what is already gone: the GPU objects (programs, quads, font lists, camera buffers)
    // go while the context and the entry-point table they call through exist, then the context, which
    // reads its window, then the window.
    if (m_context->valid()) {
        m_context->makeCurrent();
    }
    delete m_gpu_objects;
    m_gpu_objects = nullptr;
    m_main_loop->unregisterRenderer();
    delete m_context;
    m_context = nullptr;
    delete m_window;
    m_window = nullptr;
    delete m_opengl;
    m_opengl = nullptr;
    delete m_main_loop;
    m_main_loop = nullptr;
    delete m_fps_interpolation;
    m_fps_interpolation = nullptr;
    delete m_log;
    m_log = nullptr;
}

// Empties the scene list, trees, databases and controls and starts with fresh objects, but keeps
// the settings, texture loaders and emergency callbacks. The pipeline and main loop are deleted,
// so this must not be called from a pipeline step, an input handler or a dispatched function.
void Renderer::reset()
{
    freeCurrentState();
    makeOwnedObjects();
    m_window->setCreationSize(m_settings.width(), m_settings.height());
    wire();
}

void Renderer::init(const Settings& settings)
{
    log::Scope scope("lyr::Renderer::init", __FILE__, __LINE__, m_log, true);
    m_settings = settings;
    m_window->setCreationSize(m_settings.width(), m_settings.height());
}

// Blocks until the main loop stops. A false result means that the window or the context could not
// be made; then no loop has run and deinitRendererAfterLoop is skipped.
bool Renderer::run()
{
    log::Scope scope("lyr::Renderer::run()", __FILE__, __LINE__, m_log, true);
    const bool ready = initRendererBeforeLoop();
    if (ready) {
        m_main_loop->run(false);
        deinitRendererAfterLoop();
    }
    return ready;
}

// Does one pass without any set-up or teardown, so the caller has to call initRendererBeforeLoop
// before the first pass and deinitRendererAfterLoop after the last.
void Renderer::runOnce()
{
    m_main_loop->run(true);
}

bool Renderer::initRendererBeforeLoop()
{
    log::Scope scope("lyr::Renderer::initRendererBeforeLoop()", __FILE__, __LINE__, m_log, true);
    const bool usable = m_window->valid() || m_window->create();
    if (!usable) {
        m_log->fatal("Cannot create window\n", __FILE__, __LINE__);
    }
    if (!m_context->valid()) {
        if (!usable) {
            return false;
        }
        // The thread that creates the context becomes the renderer's own thread, whichever thread
        // constructed the renderer; isOwnThread compares with this.
        m_thread_id = os::current_thread_id();
        if (!m_context->createFor(m_window)) {
            m_log->fatal("Failed to create OpenGL context\n", __FILE__, __LINE__);
            m_window->destroy();
            return false;
        }
        m_window->initialize();
        initGLRendering();
    } else if (!usable) {
        return false;
    }
    initPipeline();
    m_cursor->insertHandlersIfNeeded();
    m_main_loop->initMainLoop();
    m_opengl->extensionFunctions()->tryInit();
    return true;
}

bool Renderer::initGLRendering()
{
    log::Scope scope("lyr::Renderer::initGLRendering()", __FILE__, __LINE__, m_log, true);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    // Equal depth passes, so of two surfaces at the same depth the one drawn later is seen; the
    // OpenGL default, GL_LESS, would keep the earlier one.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr) {
        m_log->lyrixInternal((lyr::String("running OpenGL ") + version).c_str(), __FILE__, __LINE__);
        // The hint exists from OpenGL 1.4 on, so the version text is compared by character: "2.1"
        // passes on its first digit and "1.4" on its third character, while "1.3" is left out.
        // Testing version[1] first keeps version[2] within a very short string.
        if (version[0] > '1' || (version[0] != '\0' && version[1] != '\0' && version[2] > '3')) {
            glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
        }
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    reshape(static_cast<int>(m_settings.width()), static_cast<int>(m_settings.height()));
    glFinish();
    return true;
}

void Renderer::reshape(int width, int height)
{
    log::Scope scope(fmt::format("lyr::Renderer::reshape({0}, {1})", width, height), __FILE__, __LINE__, m_log, true);
    // A minimised or collapsed client area still gets a valid projection.
    if (width <= 0) {
        width = 1;
    }
    // Also keeps the division below away from zero: a client area of 800 by 0 becomes 800 by 1,
    // with an aspect ratio of 800.
    if (height <= 0) {
        height = 1;
    }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_settings.fov(), static_cast<double>(width) / static_cast<double>(height), m_settings.znear(),
                   m_settings.zfar());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The order follows from the context's lifetime: events and the cursor are cut off first, then
// everything with GL names is unloaded while the context exists, then the context goes, and last
// the window it was made for.
void Renderer::deinitRendererAfterLoop()
{
    log::Scope scope("lyr::Renderer::deinitRendererAfterLoop()", __FILE__, __LINE__, m_log, true);
    m_main_loop->deinitMainLoop();
    m_cursor->removeHandlersIfNeeded();
    cleanPipeline();
    unloadGPUObjects(false);
    // Textures and fonts keep their objects but not their GL names: those die with the context, and
    // the next run's context must upload them again.
    for (const auto& entry : trees()) {
        entry.second->unloadResourcesFromGPU();
    }
    m_context->destroy();
    m_window->destroy();
}

void Renderer::unloadGPUObjects(bool emergency)
{
    // Unloaded even without a context (the driver ignores the calls then): the objects must not keep
    // names of a context that is gone.
    if (m_context->valid()) {
        m_context->makeCurrent();
    }
    if (emergency) {
        m_gpu_objects->emergencyUnload();
    } else {
        m_gpu_objects->unloadAfterLoop();
    }
}

// Called from the main loop's close-signal check, before the pass reaches the pipeline. Textures
// are unloaded first, then the callbacks run with the context still there, then context and window
// go. After stop() the pass skips the pipeline and the loop ends; run() then goes on to
// deinitRendererAfterLoop, which unloads and destroys once more, so these steps have to bear being
// repeated.
void Renderer::emergencyShutdown()
{
    if (m_context->valid()) {
        m_context->makeCurrent();
    }
    for (const auto& entry : trees()) {
        entry.second->unloadResourcesFromGPU();
    }
    for (auto* callback : m_emergency_shutdown_callbacks) {
        callback->call(this);
    }
    unloadGPUObjects(true);
    m_context->destroy();
    m_window->destroy();
    m_main_loop->stop();
}

// Asks the window to close and does not stop the loop itself; that is left to the ET_Quit handler
// set in wire or to stopMainLoop. Nothing happens without a valid window.
void Renderer::quit()
{
    if (m_window->valid()) {
        m_window->close();
    }
}

bool Renderer::running() const { return m_main_loop->running(); }
os::WindowImpl* Renderer::platformWindow() const { return m_window != nullptr ? m_window->implementation() : nullptr; }
void Renderer::stopMainLoop() { m_main_loop->stop(); }
// The function runs on the loop's thread, before the pipeline of a pass. Without a running loop it
// waits in the queue, and reset() destroys it uncalled along with the old main loop.
void Renderer::pushDispatch(const std::function<void()>& function) { m_main_loop->pushDispatch(function); }
bool Renderer::hasValidContext() const { return m_window->valid() && m_context->valid(); }
void Renderer::setWindowTitle(const lyr::String& title) { m_window->setTitle(title); }
void Renderer::makeFixedSize() { m_window->makeFixedSize(); }
void Renderer::makeResizeable() { m_window->makeResizeable(); }

void Renderer::toggleFullscreen()
{
    if (m_window->fullscreen()) {
        m_window->leaveFullscreen();
    } else {
        m_window->enterFullscreen();
    }
}

lyr::Maybe<lyr::Point3D> Renderer::cursorPosition() const { return m_cursor->position(); }
void Renderer::setCursorPosition(const lyr::Point2D& p) { m_cursor->setPosition(p); }
Settings* Renderer::settings() { return &m_settings; }
MouseCursor* Renderer::cursor() const { return m_cursor; }

void Renderer::setCursor(MouseCursor* cursor)
{
    if (cursor == m_cursor) {
        return;
    }
    if (cursor != nullptr) {
        cursor->addRef();
    }
    releaseCursor(std::exchange(m_cursor, cursor), this);
    if (m_cursor != nullptr) {
        m_cursor->setRenderer(this);
    }
}

MainLoop* Renderer::mainLoop() const { return m_main_loop; }
OpenGL* Renderer::opengl() const { return m_opengl; }
FPSInterpolation* Renderer::fpsInterpolation() const { return m_fps_interpolation; }
double Renderer::fps() const { return m_fps_interpolation->fps(); }

void Renderer::setFPSInterpolation(FPSInterpolation* counter)
{
    if (counter == nullptr || counter == m_fps_interpolation) {
        return;
    }
    delete m_fps_interpolation;
    m_fps_interpolation = counter;
}

void Renderer::setPrimitiveRenderer(PrimitiveRenderer* renderer)
{
    if (renderer == nullptr || renderer == m_primitive_renderer) {
        return;
    }
    delete m_primitive_renderer;
    m_primitive_renderer = renderer;
}
pipeline::Pipeline* Renderer::pipeline() const { return m_pipeline; }
input::Controls* Renderer::controls() const { return m_controls; }

void Renderer::initPipeline()
{
    if (!m_system_steps_added) {
        // Insertion order gives the frame its order: the counter starts before the buffers are
        // cleared, the cursor image is drawn before finishRendering swaps the buffers, and the
        // counter stops after the swap, so its time covers the whole frame.
        m_pipeline->insertStep(pipeline::PIT_EndOfSystemStepsBeforeUser,
                               fpsProcess(this, &FPSInterpolation::start, "lyr::FPSInterpolation::start"));
        m_pipeline->insertStep(pipeline::PIT_EndOfSystemStepsBeforeUser,
                               systemProcess(this, &Renderer::startRendering, "lyr::Renderer::startRendering"));
        auto* cursor_step = new pipeline::Process(
            pipeline::makeComposedMethodCall(this, &Renderer::cursor, &MouseCursor::renderCursorIfNeedTo));
        cursor_step->mark("lyr::MouseCursor::renderCursorIfNeedTo");
        cursor_step->setSource(pipeline::SS_System);
        m_pipeline->insertStep(pipeline::PIT_End, cursor_step);
        m_pipeline->insertStep(pipeline::PIT_End,
                               systemProcess(this, &Renderer::finishRendering, "lyr::Renderer::finishRendering"));
        m_pipeline->insertStep(pipeline::PIT_End,
                               fpsProcess(this, &FPSInterpolation::stop, "lyr::FPSInterpolation::stop"));
        m_system_steps_added = true;
    }
    // Checked against the steps present now: a clear still queued by a running pipeline keeps them.
    if (!m_pipeline->contains("lyr::Renderer::renderScenes")) {
        m_pipeline->insertStep(pipeline::PIT_End,
                               userProcess(this, &Renderer::renderScenes, "lyr::Renderer::renderScenes"));
    }
    // Animations run after renderScenes, so what they change is seen in the next frame. The
    // pipeline gets a wrapper that calls runAnimations, not the module's own step: after
    // freeAnimations the wrapper finds null and does nothing.
    if (m_animations_step != nullptr && !m_pipeline->contains(animationsMark)) {
        auto* step = new pipeline::Process(pipeline::makeMethodCall(this, &Renderer::runAnimations));
        step->mark(animationsMark);
        step->setSource(pipeline::SS_User);
        m_pipeline->insertStep(pipeline::PIT_AfterMarkedStep, "lyr::Renderer::renderScenes", step);
    }
}

void Renderer::cleanPipeline()
{
    m_pipeline->clear();
    initPipeline();
}

void Renderer::startRendering()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Renderer::renderScenes()
{
    m_scenes->renderScenes();
}

void Renderer::finishRendering()
{
    m_context->swapBuffers();
}

// Uses only the first scene's camera, even if other scenes have their own. On false the two arrays
// are untouched; otherwise each must have room for 16 floats.
bool Renderer::cameraMatricesForMapping(float* model_view, float* projection)
{
    const auto& list = m_scenes->scenes();
    SceneBase* first = list.empty() ? nullptr : list[0];
    Camera* camera = first != nullptr ? first->camera() : nullptr;
    if (camera == nullptr) {
        return false;
    }
    // Computed from the camera's own state: no matrix stack is read on the shader path.
    if (!camera->transformIsCached()) {
        camera->forceRecomputeMatrices();
    }
    std::memcpy(model_view, camera->modelViewMatrix(), 16 * sizeof(float));
    std::memcpy(projection, camera->projectionMatrix(), 16 * sizeof(float));
    return true;
}

void Renderer::logLine(int priority, const String& text, const char* file, int line)
{
    if (m_log != nullptr) {
        m_log->createAndBroadcast(text, static_cast<log::Priority>(priority), file, line, String());
    }
}

bool Renderer::drawsWithShaders() const
{
    return m_context->isOpenGL3compatible();
}

unsigned int Renderer::totalSceneObjects() const
{
    return m_scenes->totalSceneObjects();
}

void Renderer::add(SceneBase* scene) { m_scenes->add(scene); }
void Renderer::insert(SceneBase* scene, unsigned int position) { m_scenes->insert(scene, position); }
void Renderer::remove(SceneBase* scene) { m_scenes->remove(scene); }
void Renderer::clear() { m_scenes->clear(); }
void Renderer::setScene(SceneBase* scene) { m_scenes->setScene(scene); }
const lyr::Vector<SceneBase*>& Renderer::scenes() const { return m_scenes->scenes(); }
int Renderer::layer(SceneBase* scene) const { return m_scenes->layer(scene); }
void Renderer::setLayer(SceneBase* scene, unsigned int layer) { m_scenes->setLayer(scene, layer); }
void Renderer::swapLayers(SceneBase* a, SceneBase* b) { m_scenes->swapLayers(a, b); }
void Renderer::lockRendering() { m_scenes->lockRendering(); }
void Renderer::unlockRendering() { m_scenes->unlockRendering(); }

// The pointer carries no reference of its own: the lock covers only the lookup, so the caller must
// make sure that the tree is not removed by another thread meanwhile. database() works the same
// way.
resource::Tree* Renderer::tree(const lyr::String& name) const
{
    ScopedLock lock(&m_trees_lock);
    return m_resource_trees[name];
}

lyr::Hash<lyr::String, resource::Tree*> Renderer::trees() const
{
    ScopedLock lock(&m_trees_lock);
    return m_resource_trees;
}

lyr::Vector<lyr::String> Renderer::treeNames() const
{
    ScopedLock lock(&m_trees_lock);
    lyr::Vector<lyr::String> names;
    for (const auto& entry : m_resource_trees) {
        names.push_back(entry.first);
    }
    return names;
}

void Renderer::addTree(const lyr::String& name, resource::Tree* tree)
{
    if (tree == nullptr) {
        return;
    }
    // Referenced before the old entry is released: re-adding a tree under its own name keeps it alive.
    tree->addRef();
    tree->setRenderer(this);
    resource::Tree* previous = nullptr;
    {
        ScopedLock lock(&m_trees_lock);
        previous = m_resource_trees[name];
        m_resource_trees.insert(name, tree);
    }
    // Released outside the lock, since this may run the tree's destructor. If the same tree is
    // added again with a count of 1, it goes to 2 above and back to 1 here.
    if (previous != nullptr) {
        previous->delRef();
    }
}

void Renderer::removeTree(const lyr::String& name)
{
    resource::Tree* previous = takeTree(name);
    if (previous != nullptr) {
        previous->delRef();
    }
}

// The table's reference passes to the caller, who must call delRef in the end, as removeTree does.
// Null means there was no entry of that name.
resource::Tree* Renderer::takeTree(const lyr::String& name)
{
    resource::Tree* taken = nullptr;
    {
        ScopedLock lock(&m_trees_lock);
        const auto it = m_resource_trees.find(name);
        if (it == m_resource_trees.end()) {
            return nullptr;
        }
        taken = it->second;
        m_resource_trees.erase(it);
    }
    taken->setRenderer(nullptr);
    return taken;
}

lyr::Vector<resource::Error*> Renderer::loadResources(const lyr::String& file, const lyr::String& tree_name)
{
    resource::Tree* target = tree(tree_name);
    if (target == nullptr) {
        return {new resource::TreeNotFound(tree_name)};
    }
    return target->loadFromFile(file);
}

resource::Resource* Renderer::textureResource(const lyr::String& name, const lyr::String& tree_name) const
{
    resource::Tree* source = tree(tree_name);
    return source != nullptr ? source->getResourceOfClass(name, "lyr::Texture") : nullptr;
}

db::Database* Renderer::database(const lyr::String& name)
{
    ScopedLock lock(&m_database_lock);
    return m_databases[name];
}

bool Renderer::addDatabase(const lyr::String& name, db::Database* database)
{
    if (database == nullptr) {
        return false;
    }
    ScopedLock lock(&m_database_lock);
    // Unlike in addTree, a taken name is refused and the present entry stays. The check comes
    // before setRenderer and addRef, so after a false result the database is unchanged and the
    // caller still has to look after it.
    if (m_databases.contains(name)) {
        return false;
    }
    database->setRenderer(this);
    database->addRef();
    m_databases.insert(name, database);
    return true;
}

lyr::Vector<lyr::String> Renderer::databaseNames()
{
    ScopedLock lock(&m_database_lock);
    lyr::Vector<lyr::String> names;
    for (const auto& entry : m_databases) {
        names.push_back(entry.first);
    }
    return names;
}

void Renderer::removeDatabase(const lyr::String& name)
{
    db::Database* removed = nullptr;
    {
        ScopedLock lock(&m_database_lock);
        const auto it = m_databases.find(name);
        if (it == m_databases.end()) {
            return;
        }
        removed = it->second;
        m_databases.erase(it);
    }
    removed->delRef();
}

imageformats::Loader* Renderer::textureLoader(const lyr::String& name) const
{
    ScopedLock lock(&m_loaders_lock);
    return m_texture_loaders[name].get();
}

void Renderer::makeAnimations()
{
    const AnimationsProvider* provider = g_animations_provider.load();
    if (provider == nullptr || m_animations != nullptr || provider->create == nullptr) {
        return;
    }
    m_animations = provider->create();
    m_animations_step = m_animations != nullptr && provider->step != nullptr ? provider->step(m_animations) : nullptr;
}

// The object is destroyed through the provider registered at this moment, so the provider has to
// stay registered until the renderers using it are gone.
void Renderer::freeAnimations()
{
    const AnimationsProvider* provider = g_animations_provider.load();
    if (m_animations != nullptr && provider != nullptr && provider->destroy != nullptr) {
        provider->destroy(m_animations);
    }
    m_animations = nullptr;
    m_animations_step = nullptr;
}

void Renderer::runAnimations()
{
    if (m_animations_step != nullptr) {
        m_animations_step->process();
    }
}

void Renderer::setAnimationsProvider(const AnimationsProvider* provider)
{
    // The provider is stored before the lock is taken, so a renderer being built in ref() is not
    // missed: it either reads the new provider itself or is already published when the lock is
    // obtained. Only a change from no provider to one reaches an existing process renderer; other
    // renderers take it up at their next reset().
    const AnimationsProvider* previous = g_animations_provider.exchange(provider);
    ScopedLock lock(&instanceLock());
    if (Renderer* r = g_instance.load()) {
        if (previous == nullptr && provider != nullptr) {
            r->makeAnimations();
            if (r->m_pipeline != nullptr) {
                r->initPipeline();
            }
        }
    }
}

void Renderer::setDefaultTextureLoaders(void (*install)(Renderer* renderer))
{
    g_default_texture_loaders.store(install);
    ScopedLock lock(&instanceLock());
    if (Renderer* r = g_instance.load()) {
        registerDefaultTextureLoaders(r);
    }
}

void Renderer::storeTextureLoader(const lyr::String& name, std::shared_ptr<imageformats::Loader> loader)
{
    std::shared_ptr<imageformats::Loader> previous;  // deleted after the lock is given back
    // Declared after previous, so it is destroyed first: the mutex is free by the time an old
    // loader's destructor runs.
    ScopedLock lock(&m_loaders_lock);
    previous = m_texture_loaders[name];
    m_texture_loaders.insert(name, std::move(loader));
}

lyr::Maybe<lyr::String> Renderer::tryLoadResources(const lyr::String& file, const lyr::String& tree_name)
{
    return resource::errorsToString(loadResources(file, tree_name));
}

lyr::Point3D Renderer::mapToViewport(const lyr::Point2D& p)
{
    // The origin stands for failure and cannot be told from a real hit there, so callers who need
    // to know must ask hasValidContext first.
    if (!hasValidContext()) {
        return lyr::Point3D(0, 0, 0);
    }
    return m_context->mapToViewport(m_window->toClient(p), m_settings.ztest());
}

void Renderer::setGlobalTranslationOffset(const lyr::Point3D& p)
{
    m_global_translation_offset = p;
    for (SceneBase* scene : m_scenes->scenes()) {
        if (scene != nullptr && scene->camera() != nullptr) {
            // Without this the cameras would go on using matrices computed with the old offset
            // until something else made them recompute.
            scene->camera()->clearTransformCache();
        }
    }
}

bool Renderer::isOwnThread() const
{
    return os::current_thread_id() == m_thread_id;
}

void Renderer::error(const lyr::String& text, const lyr::String& caption)
{
    os::MessageBoxError(text.c_str(), caption.c_str());
}

void Renderer::warning(const lyr::String& text, const lyr::String& caption)
{
    os::MessageBoxWarning(text.c_str(), caption.c_str());
}

void Renderer::information(const lyr::String& text, const lyr::String& caption)
{
    os::MessageBoxInformation(text.c_str(), caption.c_str());
}

void Renderer::addEmergencyShutdownCallback(void (*callback)())
{
    m_emergency_shutdown_callbacks.push_back(new lyr::util::FreeZeroArgCallback<Renderer>(callback));
}

void Renderer::addEmergencyShutdownCallback(lyr::util::PointerCallback<Renderer>* callback)
{
    if (callback != nullptr) {
        // Ownership passes to the renderer, whose destructor deletes each entry, so one pointer
        // must not be added twice.
        m_emergency_shutdown_callbacks.push_back(callback);
    }
}

}  // namespace lyr
