/*
 * Reads the driver's description strings the first time one is asked for and answers later queries
 * from the stored copies. Each getter goes through tryFetchStrings, which needs a current context
 * and borrows a temporary one if the host has none. Until a fetch succeeds, the getters return
 * empty texts and version 0.0.
 */
#include "gl/opengl.h"

#include "gl/extensionfunctions.h"
#include "gl/glhost.h"

#include <cmath>
#include <cstdio>

namespace lyr
{

namespace
{

// A function-local static is constructed at first use, so the maker can be installed even during
// another file's static initialisation. It stays empty until then.
OpenGL::TemporaryContextMaker& temporaryContextMaker()
{
    static OpenGL::TemporaryContextMaker maker;
    return maker;
}

} // namespace

OpenGL::OpenGL() : m_extension_functions(new os::ExtensionFunctions())
{
    m_extension_functions->setParent(this);
}

OpenGL::~OpenGL()
{
    delete m_extension_functions;
}

void OpenGL::setTemporaryContextMaker(TemporaryContextMaker maker)
{
    temporaryContextMaker() = std::move(maker);
}

void OpenGL::trySetString(lyr::String& target, unsigned int name)
{
    const GLubyte* text = glGetString(name);
    if (text) {
        target = reinterpret_cast<const char*>(text);
    }
}

// A text starting "4.6.0" gives 4 and 6. One that starts with letters converts nothing and leaves
// both numbers as they were.
void OpenGL::parseVersion(const char* text, int& major, int& minor)
{
    if (text) {
        std::sscanf(text, "%d.%d", &major, &minor);
    }
}

double OpenGL::versionToDouble(int major, int minor)
{
    double m = minor;
    while (m > 1.0 || std::fabs(m - 1.0) < 1e-6) {
        m /= 10.0;
    }
    return major + m;
}

void OpenGL::tryFetchStrings()
{
    if (m_fetched) {
        return;
    }
    std::function<void()> destroy_temporary;
    if (!(m_renderer && m_renderer->hasCurrentContext())) {
        if (temporaryContextMaker()) {
            destroy_temporary = temporaryContextMaker()(m_renderer);
            if (!destroy_temporary) {
                return;
            }
        } else if (!glGetString(GL_VERSION)) {
            // No way to make a context and none is current: try again at the next query.
            return;
        }
    }
    // Set only once a context is there, so the early returns above leave the next query free to
    // try again.
    m_fetched = true;
    trySetString(m_version, GL_VERSION);
    trySetString(m_vendor, GL_VENDOR);
    trySetString(m_renderer_name, GL_RENDERER);
    trySetString(m_glsl_version, GL_SHADING_LANGUAGE_VERSION);
    trySetString(m_extensions, GL_EXTENSIONS);
    parseVersion(m_version.c_str(), m_major, m_minor);
    // The temporary context has to last through the glGetString calls, so it is destroyed last.
    if (destroy_temporary) {
        destroy_temporary();
    }
}

lyr::Pair<int, int> OpenGL::version()
{
    tryFetchStrings();
    return {m_major, m_minor};
}

double OpenGL::versionAsDouble()
{
    tryFetchStrings();
    return versionToDouble(m_major, m_minor);
}

const lyr::String& OpenGL::versionAsString()
{
    tryFetchStrings();
    return m_version;
}

const lyr::String& OpenGL::vendor()
{
    tryFetchStrings();
    return m_vendor;
}

const lyr::String& OpenGL::rendererString()
{
    tryFetchStrings();
    return m_renderer_name;
}

const lyr::String& OpenGL::glslShadingLanguageVersion()
{
    tryFetchStrings();
    return m_glsl_version;
}

const lyr::String& OpenGL::extensions()
{
    tryFetchStrings();
    return m_extensions;
}

bool OpenGL::supportsExtension(const lyr::String& name)
{
    tryFetchStrings();
    return m_extensions.getOccurrence(name, 0) != -1;
}

} // namespace lyr
