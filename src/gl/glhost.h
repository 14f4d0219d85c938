#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"

namespace lyr
{

class OpenGL;
class GPUObjects;

/// What the OpenGL layer needs of the renderer that owns it: a log, the entry points, the context's
/// drawing path, the translation offset and the size scenes are drawn at, and the shared GPU objects.
/// lyr::Renderer implements it; tests use a small host of their own.
class GLHost
{
public:
    enum LogPriority
    {
        LogInternal = 0,
        LogWarning = 4,
        LogFatal = 6
    };

    virtual ~GLHost();

    /// Writes one line to the host's log with the source file and line of the caller.
    virtual void logLine(int priority, const String& text, const char* file, int line) = 0;
    /// Version, extensions and entry points of the host's context; never null.
    virtual OpenGL* openGLInfo() = 0;
    /// True when the context is a 3.0+ compatibility context: draw with shaders and buffers.
    virtual bool drawsWithShaders() const = 0;
    /// True when the host's window and context exist.
    virtual bool hasCurrentContext() const { return false; }
    /// The offset added to every camera's translation.
    virtual Point3D translationOffset() const { return Point3D(); }
    /// Width and height of the drawing area from the host's settings.
    virtual Size2I viewSize() const { return Size2I(800, 600); }
    /// The shared geometries, camera buffers and default shaders; null when the host keeps none.
    virtual GPUObjects* gpuObjects() { return nullptr; }
    /// The number of scene nodes the host draws (the frame-rate counter uses it).
    virtual unsigned int totalSceneObjects() const { return 0; }

    /// The host used where none was given: the one the provider returns, else a quiet fallback that
    /// writes warnings and errors to standard error.
    static GLHost* instance();
    /// Installs the function that returns the process's host (the renderer singleton); null resets it.
    static void setInstanceProvider(GLHost* (*provider)());
};

/// Picks the given host, or GLHost::instance() when it is null.
inline GLHost* hostOrDefault(GLHost* host)
{
    return host ? host : GLHost::instance();
}

} // namespace lyr
