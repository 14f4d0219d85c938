#include "render/renderer.h"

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
#include "threads/mutex.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>

namespace lyr {

namespace {

std::atomic<Renderer*> instance{nullptr};

Mutex& instanceLock()
{
    static Mutex* const lock = new Mutex();  // outlives every static destructor
    return *lock;
}

log::Log* rendererLog()
{
    return Renderer::ref()->log();
}

// Log::ref() reaches the renderer's log from here on; the log library itself knows nothing of the renderer.
const bool log_source_installed = (log::Log::setProcessLogSource(rendererLog), true);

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
    Renderer* r = instance.load(std::memory_order_acquire);
    if (r != nullptr) {
        return r;
    }
    ScopedLock lock(&instanceLock());
    r = instance.load(std::memory_order_relaxed);
    if (r == nullptr) {
        (void)log_source_installed;
        log::Log::setProcessLogSource(rendererLog);
        r = new Renderer();
        instance.store(r, std::memory_order_release);
        std::atexit(destroyInstance);
    }
    return r;
}

void Renderer::destroyInstance()
{
    ScopedLock lock(&instanceLock());
    delete instance.exchange(nullptr, std::memory_order_acq_rel);
}

Renderer::Renderer()
    : m_window(new Window()), m_context(new GLContext()), m_log(new log::Log()), m_cursor(new MouseCursor()),
      m_main_loop(new MainLoop()), m_controls(new input::Controls()), m_pipeline(new pipeline::Pipeline()),
      m_executable_path(os::executable_folder()), m_thread_id(os::current_thread_id())
{
    m_cursor->addRef();
    wire();
}

void Renderer::wire()
{
    m_window->setRenderer(this);
    m_cursor->setRenderer(this);
    m_main_loop->setRenderer(this);
    m_controls->add(input::HandlerTypeAndConditions(input::ET_Quit),
                    input::makeVoidMethodHandler(m_main_loop, &MainLoop::stop));
    m_thread_id = os::current_thread_id();
    initPipeline();
}

Renderer::~Renderer()
{
    freeCurrentState();
    for (auto* callback : m_emergency_shutdown_callbacks) {
        delete callback;
    }
}

void Renderer::freeCurrentState()
{
    if (m_cursor != nullptr) {
        m_cursor->delRef();
        m_cursor = nullptr;
    }
    delete m_pipeline;
    m_pipeline = nullptr;
    delete m_controls;
    m_controls = nullptr;
    delete m_window;
    m_window = nullptr;
    delete m_context;
    m_context = nullptr;
    delete m_main_loop;
    m_main_loop = nullptr;
    delete m_log;
    m_log = nullptr;
}

void Renderer::reset()
{
    freeCurrentState();
    m_window = new Window();
    m_context = new GLContext();
    m_log = new log::Log();
    m_cursor = new MouseCursor();
    m_cursor->addRef();
    m_main_loop = new MainLoop();
    m_controls = new input::Controls();
    m_pipeline = new pipeline::Pipeline();
    m_system_steps_added = false;
    m_free_texture_buffers_after_upload = false;
    m_window->setCreationSize(m_settings.width(), m_settings.height());
    wire();
}

void Renderer::init(const Settings& settings)
{
    log::Scope scope("lyr::Renderer::init", __FILE__, __LINE__, m_log, true);
    m_settings = settings;
    m_window->setCreationSize(m_settings.width(), m_settings.height());
}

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
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr) {
        m_log->lyrixInternal((lyr::String("running OpenGL ") + version).c_str(), __FILE__, __LINE__);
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

void Renderer::deinitRendererAfterLoop()
{
    log::Scope scope("lyr::Renderer::deinitRendererAfterLoop()", __FILE__, __LINE__, m_log, true);
    m_main_loop->deinitMainLoop();
    m_cursor->removeHandlersIfNeeded();
    cleanPipeline();
    m_context->destroy();
    m_window->destroy();
}

void Renderer::emergencyShutdown()
{
    for (auto* callback : m_emergency_shutdown_callbacks) {
        callback->call(this);
    }
    m_context->destroy();
    m_window->destroy();
    m_main_loop->stop();
}

void Renderer::quit()
{
    if (m_window->valid()) {
        m_window->close();
    }
}

bool Renderer::running() const { return m_main_loop->running(); }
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
    if (cursor != nullptr) {
        cursor->addRef();
    }
    if (m_cursor != nullptr) {
        m_cursor->delRef();
    }
    m_cursor = cursor;
    if (m_cursor != nullptr) {
        m_cursor->setRenderer(this);
    }
}

MainLoop* Renderer::mainLoop() const { return m_main_loop; }
pipeline::Pipeline* Renderer::pipeline() const { return m_pipeline; }
input::Controls* Renderer::controls() const { return m_controls; }

void Renderer::initPipeline()
{
    if (!m_system_steps_added) {
        m_pipeline->insertStep(pipeline::PIT_EndOfSystemStepsBeforeUser,
                               systemProcess(this, &Renderer::startRendering, "lyr::Renderer::startRendering"));
        auto* cursor_step = new pipeline::Process(
            pipeline::makeComposedMethodCall(this, &Renderer::cursor, &MouseCursor::renderCursorIfNeedTo));
        cursor_step->mark("lyr::MouseCursor::renderCursorIfNeedTo");
        cursor_step->setSource(pipeline::SS_System);
        m_pipeline->insertStep(pipeline::PIT_End, cursor_step);
        m_pipeline->insertStep(pipeline::PIT_End,
                               systemProcess(this, &Renderer::finishRendering, "lyr::Renderer::finishRendering"));
        m_system_steps_added = true;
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

void Renderer::finishRendering()
{
    m_context->swapBuffers();
}

bool Renderer::cameraMatricesForMapping(float*, float*)
{
    return false;
}

lyr::Point3D Renderer::mapToViewport(const lyr::Point2D& p)
{
    if (!hasValidContext()) {
        return lyr::Point3D(0, 0, 0);
    }
    return m_context->mapToViewport(m_window->toClient(p), m_settings.ztest());
}

void Renderer::setGlobalTranslationOffset(const lyr::Point3D& p)
{
    m_global_translation_offset = p;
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
        m_emergency_shutdown_callbacks.push_back(callback);
    }
}

}  // namespace lyr
