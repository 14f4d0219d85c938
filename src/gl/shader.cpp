/*
 * Turns a vertex and a fragment source into one GL program, built only when use() first needs it.
 * Changing a source, an attribute location or the renderer deletes the program and clears the
 * failure mark, so the next use() builds again. A failed build is not repeated until such a
 * change. Uniform values go to whichever program is in use, so use() must come before the setters.
 * Building, using and deleting all need the renderer's context to be current.
 */
#include "gl/shader.h"

#include "gl/opengl.h"
#include "io/files.h"

#include <GL/glu.h>

namespace lyr
{

namespace
{

// A relative path that does not open is tried again next to the executable.
bool readWholeFile(const String& path, String& text)
{
    Maybe<String> read = slurp(path);
    if (!read.exists()) {
        return false;
    }
    text = read.value();
    return true;
}

} // namespace

Shader::Shader()
{
    // The host is asked for its OpenGL info right away, so with no renderer given a default host
    // must exist before a Shader is constructed.
    setRendererFields(nullptr);
}

// Copies the sources and attribute locations but not the GL program: the copy builds its own on
// first use, so neither object can delete the other's.
Shader::Shader(const Shader& other)
    : RefCountable(other),
      m_vertex_program(other.m_vertex_program),
      m_fragment_program(other.m_fragment_program),
      m_attribute_locations(other.m_attribute_locations)
{
    setRendererFields(other.m_renderer);
}

Shader& Shader::operator=(const Shader& other)
{
    if (this != &other) {
        // Must come first: the old program is deleted through this object's own entry points,
        // which are replaced below. The self-assignment test keeps a shader from throwing away its
        // own program.
        tryDestroy();
        m_upload_failed = false;
        m_vertex_program = other.m_vertex_program;
        m_fragment_program = other.m_fragment_program;
        m_attribute_locations = other.m_attribute_locations;
        m_renderer = other.m_renderer;
        m_extension_functions = other.m_extension_functions;
    }
    return *this;
}

Shader::~Shader()
{
    // A destructor must not let an exception out, as that would end the process. tryDestroy() has
    // no such catch, so the deletion is written out here.
    if (m_is_on_gpu) {
        try {
            m_extension_functions->glDeleteProgram(m_program);
        } catch (const std::logic_error&) {
            // Unreachable in practice: a program exists only when the entry points do.
        }
    }
}

void Shader::setRendererFields(GLHost* renderer)
{
    m_renderer = hostOrDefault(renderer);
    // Kept beside the renderer to save the lookup on each GL call; the two fields must change
    // together.
    m_extension_functions = m_renderer->openGLInfo()->extensionFunctions();
}

void Shader::setRenderer(GLHost* renderer)
{
    // The program belongs to the old renderer's context, so it is deleted before the fields point
    // to the new one.
    tryDestroy();
    m_upload_failed = false;
    setRendererFields(renderer);
}

void Shader::setVertexProgram(const String& text)
{
    // A linked program does not follow its source text, so it is dropped and the new text takes
    // effect at the next use().
    tryDestroy();
    m_upload_failed = false;
    m_vertex_program.setValue(text);
}

void Shader::setFragmentProgram(const String& text)
{
    tryDestroy();
    m_upload_failed = false;
    m_fragment_program.setValue(text);
}

bool Shader::loadVertexProgramFromFile(const String& path)
{
    String text;
    // A file that cannot be read leaves the current source and program untouched.
    if (!readWholeFile(path, text)) {
        return false;
    }
    setVertexProgram(text);
    return true;
}

bool Shader::loadFragmentProgramFromFile(const String& path)
{
    String text;
    if (!readWholeFile(path, text)) {
        return false;
    }
    setFragmentProgram(text);
    return true;
}

void Shader::setAttributeLocation(const String& name, unsigned int location)
{
    // GL applies attribute locations only when linking, so an already linked program has to be
    // built again.
    tryDestroy();
    m_upload_failed = false;
    // One entry per name: setting a name to 0 and later to 3 leaves just 3.
    for (auto& entry : m_attribute_locations) {
        if (entry.first == name) {
            entry.second = location;
            return;
        }
    }
    m_attribute_locations.push_back({name, location});
}

void Shader::log(int priority, const String& text, int line) const
{
    m_renderer->logLine(priority, text, __FILE__, line);
}

void Shader::tryLogGlError(const char* label)
{
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) {
        log(GLHost::LogWarning,
            String(label) + ": " + reinterpret_cast<const char*>(gluErrorString(code)), __LINE__);
    }
}

unsigned int Shader::tryCompileShader(unsigned int type, const String& source) const
{
    os::ExtensionFunctions* f = m_extension_functions;
    const GLuint shader = f->glCreateShader(type);
    const GLchar* text = source.c_str();
    // The null length array tells GL that the source ends at its terminating zero.
    f->glShaderSource(shader, 1, &text, nullptr);
    f->glCompileShader(shader);
    GLint status = GL_FALSE;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return shader;
    }
    // Takes up to 1023 characters of the driver's message plus the terminating zero; a longer
    // message is cut. The zero fill leaves an empty text if the driver writes nothing.
    char buffer[1024] = {0};
    f->glGetShaderInfoLog(shader, 1024, nullptr, buffer);
    log(GLHost::LogWarning,
        String("Unable to compile ") + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader with error, listed below\n" + buffer + "\nCompiled shader was:\n" + source,
        __LINE__);
    f->glDeleteShader(shader);
    // GL never uses 0 as a shader name, so the caller can test for it, and it has nothing to
    // delete.
    return 0;
}

void Shader::tryUpload()
{
    if (m_is_on_gpu || m_upload_failed) {
        return;
    }
    os::ExtensionFunctions* f = m_extension_functions;
    // A failure below is final until a source or the renderer changes: it is logged once.
    m_upload_failed = true;
    const GLuint vertex = tryCompileShader(GL_VERTEX_SHADER, m_vertex_program.value());
    if (!vertex) {
        return;
    }
    const GLuint fragment = tryCompileShader(GL_FRAGMENT_SHADER, m_fragment_program.value());
    if (!fragment) {
        // The vertex shader did compile and is not attached to a program yet, so it would leak
        // without this.
        f->glDeleteShader(vertex);
        return;
    }
    m_program = f->glCreateProgram();
    f->glAttachShader(m_program, vertex);
    f->glAttachShader(m_program, fragment);
    // Has to happen before glLinkProgram; later bindings would count only for another link.
    for (const auto& entry : m_attribute_locations) {
        f->glBindAttribLocation(m_program, entry.second, entry.first.c_str());
    }
    f->glLinkProgram(m_program);
    GLint status = GL_FALSE;
    f->glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        m_is_on_gpu = true;
        m_upload_failed = false;
    } else {
        char buffer[1024] = {0};
        f->glGetProgramInfoLog(m_program, 1024, nullptr, buffer);
        f->glDeleteProgram(m_program);
        log(GLHost::LogWarning, String("Unable to link program with error, listed below:\n") + buffer, __LINE__);
        // Back to 0, so that use() after a failed link selects no program rather than a deleted
        // one.
        m_program = 0;
    }
    // Neither shader is needed on its own after linking. While a linked program still has them
    // attached, GL only marks them and frees them when that program is deleted.
    f->glDeleteShader(vertex);
    f->glDeleteShader(fragment);
}

void Shader::use()
{
    // A missing GL entry point shows up as std::logic_error and is logged here instead of reaching
    // the drawing code. After a failed build glUseProgram is still called, so the program used
    // before does not stay active by accident.
    try {
        if (!m_is_on_gpu) {
            tryUpload();
        }
        m_extension_functions->glUseProgram(m_program);
    } catch (const std::logic_error& e) {
        log(GLHost::LogFatal, e.what(), __LINE__);
    }
}

void Shader::disable()
{
    try {
        m_extension_functions->glUseProgram(0);
    } catch (const std::logic_error& e) {
        log(GLHost::LogFatal, e.what(), __LINE__);
    }
}

void Shader::tryDestroy()
{
    // Leaves m_upload_failed alone; callers that change what gets built reset it themselves. Does
    // nothing when no program was linked.
    if (m_is_on_gpu) {
        m_extension_functions->glDeleteProgram(m_program);
        m_is_on_gpu = false;
        m_program = 0;
    }
}

// A location belongs to one linked program, so it must be looked up again after a rebuild.
int Shader::getUniformLocation(const String& name)
{
    if (name.empty() || !m_is_on_gpu) {
        return 0;
    }
    return m_extension_functions->glGetUniformLocation(m_program, name.c_str());
}

unsigned int Shader::getUniformBlockIndex(const String& name)
{
    if (name.empty() || !m_is_on_gpu) {
        // The same value GL returns for a name it does not know, so callers need only one test.
        return GL_INVALID_INDEX;
    }
    return m_extension_functions->glGetUniformBlockIndex(m_program, name.c_str());
}

void Shader::uniformBlockBinding(unsigned int block_index, unsigned int binding_point)
{
    // The binding is stored in the program object and is lost with it: after a rebuild it has to
    // be set again.
    if (m_is_on_gpu) {
        m_extension_functions->glUniformBlockBinding(m_program, block_index, binding_point);
    }
}

// Generates each setter with the same canSet() guard, so a rejected location makes no GL call. The
// call argument uses the parameter names from the signature, which must therefore match.
#define LYR_SET_UNIFORM(signature, call)         \
    void Shader::signature                        \
    {                                             \
        if (canSet(location)) {                   \
            m_extension_functions->call;          \
        }                                         \
    }

// In the pointer forms count is the number of vectors or matrices, not of floats: setUniform3 with
// count 2 reads 6 values, and setUniformMatrix4 with count 1 reads 16. The caller's array must be
// at least that long.
LYR_SET_UNIFORM(setUniform(int location, float v0), glUniform1f(location, v0))
LYR_SET_UNIFORM(setUniform(int location, float v0, float v1), glUniform2f(location, v0, v1))
LYR_SET_UNIFORM(setUniform(int location, float v0, float v1, float v2), glUniform3f(location, v0, v1, v2))
LYR_SET_UNIFORM(setUniform(int location, float v0, float v1, float v2, float v3), glUniform4f(location, v0, v1, v2, v3))
LYR_SET_UNIFORM(setUniform(int location, int v0), glUniform1i(location, v0))
LYR_SET_UNIFORM(setUniform(int location, int v0, int v1), glUniform2i(location, v0, v1))
LYR_SET_UNIFORM(setUniform(int location, int v0, int v1, int v2), glUniform3i(location, v0, v1, v2))
LYR_SET_UNIFORM(setUniform(int location, int v0, int v1, int v2, int v3), glUniform4i(location, v0, v1, v2, v3))
LYR_SET_UNIFORM(setUniform(int location, unsigned int v0), glUniform1ui(location, v0))
LYR_SET_UNIFORM(setUniform(int location, unsigned int v0, unsigned int v1), glUniform2ui(location, v0, v1))
LYR_SET_UNIFORM(setUniform(int location, unsigned int v0, unsigned int v1, unsigned int v2),
                glUniform3ui(location, v0, v1, v2))
LYR_SET_UNIFORM(setUniform(int location, unsigned int v0, unsigned int v1, unsigned int v2, unsigned int v3),
                glUniform4ui(location, v0, v1, v2, v3))
LYR_SET_UNIFORM(setUniform1(int location, int count, const float* v), glUniform1fv(location, count, v))
LYR_SET_UNIFORM(setUniform2(int location, int count, const float* v), glUniform2fv(location, count, v))
LYR_SET_UNIFORM(setUniform3(int location, int count, const float* v), glUniform3fv(location, count, v))
LYR_SET_UNIFORM(setUniform4(int location, int count, const float* v), glUniform4fv(location, count, v))
LYR_SET_UNIFORM(setUniform1(int location, int count, const int* v), glUniform1iv(location, count, v))
LYR_SET_UNIFORM(setUniform2(int location, int count, const int* v), glUniform2iv(location, count, v))
LYR_SET_UNIFORM(setUniform3(int location, int count, const int* v), glUniform3iv(location, count, v))
LYR_SET_UNIFORM(setUniform4(int location, int count, const int* v), glUniform4iv(location, count, v))
LYR_SET_UNIFORM(setUniform1(int location, int count, const unsigned int* v), glUniform1uiv(location, count, v))
LYR_SET_UNIFORM(setUniform2(int location, int count, const unsigned int* v), glUniform2uiv(location, count, v))
LYR_SET_UNIFORM(setUniform3(int location, int count, const unsigned int* v), glUniform3uiv(location, count, v))
LYR_SET_UNIFORM(setUniform4(int location, int count, const unsigned int* v), glUniform4uiv(location, count, v))
LYR_SET_UNIFORM(setUniformMatrix2(int location, int count, bool transpose, const float* v),
                glUniformMatrix2fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix3(int location, int count, bool transpose, const float* v),
                glUniformMatrix3fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix4(int location, int count, bool transpose, const float* v),
                glUniformMatrix4fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix2x3(int location, int count, bool transpose, const float* v),
                glUniformMatrix2x3fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix3x2(int location, int count, bool transpose, const float* v),
                glUniformMatrix3x2fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix2x4(int location, int count, bool transpose, const float* v),
                glUniformMatrix2x4fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix4x2(int location, int count, bool transpose, const float* v),
                glUniformMatrix4x2fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix3x4(int location, int count, bool transpose, const float* v),
                glUniformMatrix3x4fv(location, count, transpose, v))
LYR_SET_UNIFORM(setUniformMatrix4x3(int location, int count, bool transpose, const float* v),
                glUniformMatrix4x3fv(location, count, transpose, v))

#undef LYR_SET_UNIFORM

} // namespace lyr
