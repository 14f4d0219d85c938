/*
 * Keeps one OpenGL uniform buffer that is created late and can be dropped and made again.
 * setSubData() creates it through tryLoadToGPU() when m_id holds no name, then fills part of it;
 * bind() attaches it for shaders, and tryUnload() returns the object to its bufferless state. m_id
 * alone tells whether a buffer exists. The GL calls need a context that is current on the calling
 * thread.
 */
#include "gl/ubo.h"

#include "gl/extensionfunctions.h"
#include "gl/glhost.h"
#include "gl/opengl.h"

#include <GL/glu.h>

#include <stdexcept>

namespace lyr::os
{

namespace
{
constexpr unsigned int NoBuffer = static_cast<unsigned int>(-1);
}

// m_extension_functions is read through m_renderer, so m_renderer must stay declared before it in
// the class.
UBO::UBO(lyr::GLHost* renderer, unsigned int size)
    : m_renderer(hostOrDefault(renderer)),
      m_size(size),
      m_extension_functions(m_renderer->openGLInfo()->extensionFunctions())
{
}

UBO::UBO(const UBO& other)
    : m_renderer(other.m_renderer),
      m_size(other.m_size),
      m_extension_functions(other.m_extension_functions),
      m_user_data(other.m_user_data)
{
}

UBO& UBO::operator=(const UBO& other)
{
    if (this != &other) {
        // The old buffer must go before m_extension_functions is replaced, since it was made
        // through the old ones; the next write makes one with the new m_size.
        tryUnload();
        m_renderer = other.m_renderer;
        m_size = other.m_size;
        m_extension_functions = other.m_extension_functions;
        m_user_data = other.m_user_data;
    }
    return *this;
}

UBO::~UBO()
{
    if (m_id != NoBuffer) {
        try {
            m_extension_functions->glDeleteBuffers(1, &m_id);
            tryLogGlError("lyr::os::UBO::~UBO: glDeleteBuffers");
        } catch (const std::logic_error&) {
            // A buffer exists only when the entry points do.
        }
    }
}

void UBO::tryLogGlError(const char* label)
{
    // Reading the error flag clears it, so a check straight after a call keeps its error from
    // showing under a later label.
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        m_renderer->logLine(GLHost::LogWarning,
                            String(label) + ": " + reinterpret_cast<const char*>(gluErrorString(code)), __FILE__,
                            __LINE__);
    }
}

void UBO::tryLoadToGPU()
{
    if (m_id != NoBuffer) {
        return;
    }
    ExtensionFunctions* f = m_extension_functions;
    GLuint id = 0;
    f->glGenBuffers(1, &id);
    m_id = id;
    tryLogGlError("lyr::os::UBO::tryLoadToGPU: glGenBuffers()");
    f->glBindBuffer(GL_UNIFORM_BUFFER, m_id);
    tryLogGlError("lyr::os::UBO::tryLoadToGPU: glBindBuffer(GL_UNIFORM_BUFFER, m_id)");
    // The null pointer reserves m_size bytes with undefined contents; setSubData() fills them.
    f->glBufferData(GL_UNIFORM_BUFFER, m_size, nullptr, GL_DYNAMIC_DRAW);
    tryLogGlError("lyr::os::UBO::tryLoadToGPU: glBufferData");
    f->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    tryLogGlError("lyr::os::UBO::tryLoadToGPU: glBindBuffer(GL_UNIFORM_BUFFER, 0)");
}

void UBO::setSubData(int offset, int size, const void* data)
{
    if (m_id == NoBuffer) {
        tryLoadToGPU();
    }
    ExtensionFunctions* f = m_extension_functions;
    f->glBindBuffer(GL_UNIFORM_BUFFER, m_id);
    tryLogGlError("lyr::os::UBO::setSubData: glBindBuffer(GL_UNIFORM_BUFFER, m_id)");
    f->glBufferSubData(GL_UNIFORM_BUFFER, offset, size, data);
    tryLogGlError("lyr::os::UBO::setSubData: glBufferSubData");
    f->glBindBuffer(GL_UNIFORM_BUFFER, 0);
    tryLogGlError("lyr::os::UBO::setSubData: glBindBuffer(GL_UNIFORM_BUFFER, 0)");
}

void UBO::bind(int offset, unsigned int binding_point)
{
    // Creates nothing: the buffer must exist already. With offset 0 and m_size 128 the shader sees
    // bytes 0 to 127.
    m_extension_functions->glBindBufferRange(GL_UNIFORM_BUFFER, binding_point, m_id, offset, m_size);
}

void UBO::tryUnload()
{
    if (m_id != NoBuffer) {
        m_extension_functions->glDeleteBuffers(1, &m_id);
        tryLogGlError("lyr::os::UBO::tryUnload: glDeleteBuffers");
        m_id = NoBuffer;
    }
    // The contents went with the buffer: the camera that wrote them last must write them again.
    m_user_data = nullptr;
}

} // namespace lyr::os
