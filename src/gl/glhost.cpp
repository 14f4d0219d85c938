#include "gl/glhost.h"

#include "gl/opengl.h"

#include <atomic>
#include <cstdio>

namespace lyr
{

namespace
{

// Used when no renderer was installed: errors go to standard error, nothing is drawn with shaders.
class FallbackHost : public GLHost
{
public:
    void logLine(int priority, const String& text, const char* file, int line) override
    {
        if (priority >= LogWarning) {
            std::fprintf(stderr, "%s:%d: %s\n", file, line, text.c_str());
        }
    }
    OpenGL* openGLInfo() override { return &m_opengl; }
    bool drawsWithShaders() const override { return false; }

private:
    OpenGL m_opengl;
};

std::atomic<GLHost* (*)()> g_provider{nullptr};

} // namespace

GLHost::~GLHost() = default;

GLHost* GLHost::instance()
{
    if (GLHost* (*provider)() = g_provider.load()) {
        if (GLHost* host = provider()) {
            return host;
        }
    }
    static FallbackHost fallback;
    return &fallback;
}

void GLHost::setInstanceProvider(GLHost* (*provider)())
{
    g_provider.store(provider);
}

} // namespace lyr
