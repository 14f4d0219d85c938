#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/pointercallback.h"
#include "core/vector.h"
#include "os/sdl/clipboard.h"
#include "os/threadimpl.h"
#include "render/settings.h"
#include "threads/mutex.h"

namespace lyr {

class GLContext;
class MainLoop;
class MouseCursor;
class Window;
namespace input {
class Controls;
}
namespace log {
class Log;
}
namespace pipeline {
class Pipeline;
}

/// The engine's central object and service locator: window, OpenGL context, log, main loop, frame
/// pipeline, input controls, clipboard and settings. One instance per process, reached through ref().
class Renderer {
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
    virtual bool running() const;
    /// The window and the context are valid.
    virtual bool hasValidContext() const;
    virtual void setWindowTitle(const lyr::String& title);
    virtual void makeFixedSize();
    virtual void makeResizeable();
    virtual void toggleFullscreen();
    virtual lyr::Maybe<lyr::Point3D> cursorPosition() const;
    virtual void setCursorPosition(const lyr::Point2D& p);
    virtual Settings* settings();
    virtual MouseCursor* cursor() const;
    /// Takes a reference to the cursor and releases the previous one.
    virtual void setCursor(MouseCursor* cursor);
    virtual MainLoop* mainLoop() const;
    virtual pipeline::Pipeline* pipeline() const;
    virtual input::Controls* controls() const;
    /// Releases the GPU objects, destroys context and window and stops the loop (close signals).
    virtual void emergencyShutdown();
    /// Viewport and perspective projection for a client area of width x height.
    virtual void reshape(int width, int height);
    virtual bool initRendererBeforeLoop();
    /// One pass of the main loop, without any set-up.
    virtual void runOnce();
    virtual void deinitRendererAfterLoop();
    virtual void initPipeline();
    virtual void cleanPipeline();
    /// Clears the colour and depth buffers and resets the model-view matrix.
    virtual void startRendering();
    /// Swaps the buffers.
    virtual void finishRendering();
    /// Fills the model-view and projection matrices (16 floats each, column-major) that map window
    /// points on the OpenGL 3 path; false (matrices untouched, identity) while no scene camera exists.
    virtual bool cameraMatricesForMapping(float* model_view, float* projection);

    /// Back to the state after construction, keeping settings, clipboard, executable path,
    /// emergency callbacks and the global translation offset.
    void reset();

    Window* window() const { return m_window; }
    GLContext* context() const { return m_context; }
    log::Log* log() const { return m_log; }
    Clipboard* clipboard() { return &m_clipboard; }

    /// (0, 0, 0) unless window and context are valid; otherwise the scene point of a client point.
    lyr::Point3D mapToViewport(const lyr::Point2D& p);
    void setGlobalTranslationOffset(const lyr::Point3D& p);
    const lyr::Point3D& globalTranslationOffset() const { return m_global_translation_offset; }
    /// The folder of the running executable, without a trailing separator.
    const lyr::String& executablePath() const { return m_executable_path; }
    /// Whether the calling thread is the rendering thread.
    bool isOwnThread() const;

    /// Modal message boxes; they return at once when nothing may wait for a user.
    void error(const lyr::String& text, const lyr::String& caption);
    void warning(const lyr::String& text, const lyr::String& caption);
    void information(const lyr::String& text, const lyr::String& caption);

    void setShouldFreeTextureBuffersAfterUpload(bool value) { m_free_texture_buffers_after_upload = value; }
    bool shouldFreeTextureBuffersAfterUpload() const { return m_free_texture_buffers_after_upload; }

    void addEmergencyShutdownCallback(void (*callback)());
    /// Takes ownership of the callback.
    void addEmergencyShutdownCallback(lyr::util::PointerCallback<Renderer>* callback);

    void lockRendering() { m_rendering_lock.lock(); }
    void unlockRendering() { m_rendering_lock.unlock(); }

protected:
    /// The OpenGL state every frame relies on.
    virtual bool initGLRendering();
    void freeCurrentState();
    void wire();

    Window* m_window = nullptr;
    GLContext* m_context = nullptr;
    log::Log* m_log = nullptr;
    MouseCursor* m_cursor = nullptr;
    MainLoop* m_main_loop = nullptr;
    input::Controls* m_controls = nullptr;
    Clipboard m_clipboard;
    pipeline::Pipeline* m_pipeline = nullptr;
    bool m_system_steps_added = false;
    // Filled at construction from the platform layer: every renderer of the process has the same folder,
    // and reading it once up front keeps const readers on other threads race-free.
    lyr::String m_executable_path;
    Settings m_settings;
    lyr::os::ThreadId m_thread_id = 0;
    Mutex m_rendering_lock;
    lyr::Vector<lyr::util::PointerCallback<Renderer>*> m_emergency_shutdown_callbacks;
    lyr::Point3D m_global_translation_offset;
    bool m_free_texture_buffers_after_upload = false;
};

}  // namespace lyr
