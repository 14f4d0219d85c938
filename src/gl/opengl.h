#pragma once

#include "core/lyrstring.h"
#include "core/tuples.h"
#include "db/dbtypename.h"

#include <functional>

namespace lyr
{
class GLHost;

namespace os
{
class ExtensionFunctions;
}

/// The driver behind a renderer: version, vendor, renderer name, shading-language version and
/// extensions, read once; and the table of OpenGL 2/3 entry points.
class OpenGL
{
public:
    /// Makes a context current for a moment when the host has none; returns the function that
    /// destroys it again, or an empty function when no context could be made.
    using TemporaryContextMaker = std::function<std::function<void()>(GLHost* host)>;

    OpenGL();
    ~OpenGL();
    OpenGL(const OpenGL&) = delete;
    OpenGL& operator=(const OpenGL&) = delete;

    void setRenderer(GLHost* renderer) { m_renderer = renderer; }
    GLHost* renderer() const { return m_renderer; }
    os::ExtensionFunctions* extensionFunctions() const { return m_extension_functions; }

    /// (major, minor); (0, 0) when the version could not be read.
    lyr::Pair<int, int> version();
    /// Major and minor as one number: minor 10 reads as .1, minor 12 as .12.
    double versionAsDouble();
    const lyr::String& versionAsString();
    const lyr::String& vendor();
    const lyr::String& rendererString();
    const lyr::String& glslShadingLanguageVersion();
    const lyr::String& extensions();
    /// Plain substring test on the extension text (a prefix of a listed name counts).
    bool supportsExtension(const lyr::String& name);

    /// Reads the driver's texts once; a failed attempt is repeated at the next query.
    void tryFetchStrings();
    /// glGetString(name) into target when the driver returns a text.
    static void trySetString(lyr::String& target, unsigned int name);

    /// "%d.%d" from the start of a version text; a field that does not convert keeps its value.
    static void parseVersion(const char* text, int& major, int& minor);
    /// The number versionAsDouble gives for a major and a minor version.
    static double versionToDouble(int major, int minor);

    /// Installs how a temporary context is made for hosts without one (the render area sets it).
    static void setTemporaryContextMaker(TemporaryContextMaker maker);

private:
    GLHost* m_renderer = nullptr;
    bool m_fetched = false;
    int m_major = 0;
    int m_minor = 0;
    lyr::String m_version;
    lyr::String m_vendor;
    lyr::String m_renderer_name;
    lyr::String m_glsl_version;
    lyr::String m_extensions;
    os::ExtensionFunctions* m_extension_functions;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::OpenGL", false, lyr::OpenGL);
