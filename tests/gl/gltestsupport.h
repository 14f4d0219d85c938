#pragma once

// Test-only: a hidden SDL window with a GL context (compatibility 3.x when the driver offers it, the
// driver's default otherwise) and a small host that records log lines.

#include "gl/extensionfunctions.h"
#include "gl/glhost.h"
#include "gl/gpuobjects.h"
#include "gl/opengl.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace lyr::test
{

struct LogLine
{
    int priority;
    std::string text;
};

class TestHost : public GLHost
{
public:
    explicit TestHost(bool shaders = false) : m_shaders(shaders) { m_opengl.setRenderer(this); }
    ~TestHost() override { m_objects.reset(); }

    void logLine(int priority, const String& text, const char*, int) override { lines.push_back({priority, text}); }
    OpenGL* openGLInfo() override { return &m_opengl; }
    bool drawsWithShaders() const override { return m_shaders; }
    bool hasCurrentContext() const override { return m_has_context; }
    Point3D translationOffset() const override { return offset; }
    Size2I viewSize() const override { return size; }
    GPUObjects* gpuObjects() override
    {
        if (!m_objects) {
            m_objects = std::make_unique<GPUObjects>(this, pool_size);
        }
        return m_objects.get();
    }
    unsigned int totalSceneObjects() const override { return scene_objects; }

    void setDrawsWithShaders(bool on) { m_shaders = on; }
    void setHasContext(bool on) { m_has_context = on; }
    int count(int priority) const
    {
        int n = 0;
        for (const auto& l : lines) {
            n += l.priority == priority;
        }
        return n;
    }
    bool contains(const std::string& part) const
    {
        for (const auto& l : lines) {
            if (l.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<LogLine> lines;
    Point3D offset;
    Size2I size{800, 600};
    unsigned int pool_size = 100;
    unsigned int scene_objects = 0;

private:
    OpenGL m_opengl;
    bool m_shaders;
    bool m_has_context = false;
    std::unique_ptr<GPUObjects> m_objects;
};

/// A hidden 800x600 window with a current context; `valid()` is false when no display is available.
class GLWindow
{
public:
    GLWindow(int width = 800, int height = 600)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_window = SDL_CreateWindow("lyr gl test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) {
            return;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            return;
        }
        int major = 0, minor = 0;
        OpenGL::parseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), major, minor);
        if (major >= 3) {
            // The same two stages as the engine's context: then a compatibility context of that version.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
            if (SDL_GLContext compat = SDL_GL_CreateContext(m_window)) {
                SDL_GL_DeleteContext(m_context);
                m_context = compat;
                m_opengl3 = true;
            }
            SDL_GL_MakeCurrent(m_window, m_context);
        }
        os::ExtensionFunctions::setDefaultLookup([](const char* name) { return SDL_GL_GetProcAddress(name); });
        glViewport(0, 0, width, height);
    }
    ~GLWindow()
    {
        if (m_context) {
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window) {
            SDL_DestroyWindow(m_window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    bool valid() const { return m_context != nullptr; }
    /// True on a 3.x compatibility context: the engine's shader path.
    bool opengl3() const { return m_opengl3; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_opengl3 = false;
};

/// The process's one test window. It stays open until exit: unloading the GL driver mid-process would
/// hide its allocations from the leak checker's suppressions.
inline GLWindow& sharedWindow()
{
    static GLWindow* window = new GLWindow();
    return *window;
}

/// RGBA of the pixel at (x, y), y up from the bottom edge.
inline std::vector<unsigned char> readPixel(int x, int y)
{
    std::vector<unsigned char> rgba(4, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace lyr::test
